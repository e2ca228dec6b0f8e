// The NTRIP window against casters and a receiver on 127.0.0.1: the corrections reach the
// receiver only while it is recorded, the receiver's bytes are shared as they came, its first
// fix goes to the caster as GGA, the sourcetable fills the address, and no password reaches
// veltrano.ini.
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "core/app/settings.h"
#include "core/geo/units.h"
#include "gui/ntrip/ntrip_form.h"
#include "gui/ntrip/sourcetable_dialog.h"
#include "gui_test_support.h"
#include "io/ntrip_client.h"
#include "io/secret_file.h"
#include "io/stream_server.h"
#include "owner_fixture.h"

namespace veltrano {
namespace {

using test::RunUntil;

constexpr const char* kCasterPassword = "pw-Secret-771";

// The receiver at the far end of the TCP link: takes the program's connection and keeps what
// the program sends it.
struct TestReceiver {
    // Port 0 lets the system choose a free local port; tests hand serverPort() to the main
    // window's TCP entry so Record connects here.
    TestReceiver() { EXPECT_TRUE(Server.listen(QHostAddress::LocalHost, 0)); }
    bool Accept() {
        // Waits at most 5000 ms for the program's connection and returns false on timeout, so the
        // caller's ASSERT stops the test instead of reading from a null peer.
        if (!RunUntil([&] { return Server.hasPendingConnections(); }, 5000)) return false;
        Peer = Server.nextPendingConnection();
        return Peer != nullptr;
    }
    // Appends whatever arrived since the previous call, so repeated calls inside RunUntil build up
    // the whole stream; before Accept there is no peer and the bytes held so far (none) come back.
    QByteArray& Got() {
        if (Peer) Received += Peer->readAll();
        return Received;
    }
    QTcpServer Server;
    // Taken from nextPendingConnection, which makes the socket a child of Server, so it goes away
    // with the receiver.
    QTcpSocket* Peer = nullptr;
    QByteArray Received;
};

// A port that was free a moment ago, for the window's port box.
quint16 FreePort() {
    // The probe closes when it leaves scope, which frees the port again; another process could
    // still take it before the window binds it.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// Adds the NTRIP window to the owner fixture and turns the secret store off for both passwords, so
// the tests can look for the password files under SecretFilePath.
class NtripFormTest : public test::OwnerTest {
protected:
    void SetUp() override {
        OwnerTest::SetUp();
        Form = Owner->NtripForm.get();
        Form->NtripPassword.UseSecretStore = false;
        Form->CasterPassword.UseSecretStore = false;
        // Clearing files left by an earlier test makes every QFileInfo::exists wait below depend
        // on this test alone; EnvironmentPasswordWins writes its own file after this.
        QFile::remove(SecretFilePath("ntrip_password"));
        QFile::remove(SecretFilePath("caster_password"));
    }
    // A caster with one mountpoint, TEST, that asks for a user and password.
    void StartCaster(StreamServer& caster) {
        StreamServerSettings settings;
        // Mountpoint TEST, user rover and kCasterPassword, which match CasterUrl's user and
        // default mountpoint.
        settings.Caster = CasterSettings{"TEST", "rover", kCasterPassword};
        QString error;
        // An ASSERT in a void helper leaves only the helper, so a failed Listen is reported but
        // the calling test goes on.
        ASSERT_TRUE(caster.Listen(settings, &error)) << error.toStdString();
        // The sourcetable test expects this position in its row, and 2.2 km to a rover at 52.50 N
        // 13.40 E.
        caster.SetStationPosition(52.52, 13.40);
    }
    QString CasterUrl(quint16 port, const char* mount = "TEST") const {
        return QString("ntrip://rover@127.0.0.1:%1/%2").arg(port).arg(mount);
    }
    std::string Status() const { return Form->StatusLabel->text().toStdString(); }

    TNtripForm* Form = nullptr;
};

TEST_F(NtripFormTest, CorrectionsReachTheReceiverOnlyWhileRecording) {
    StreamServer caster;
    StartCaster(caster);
    Form->UrlEdit->setText(CasterUrl(caster.Port()));
    Form->PasswordEdit->setText(kCasterPassword);
    Form->ConnectButton->click();
    // What was typed is kept owner-only, and not in the field.
    EXPECT_TRUE(Form->PasswordEdit->text().isEmpty());
    const QString passwordFile = SecretFilePath("ntrip_password");
    // The file can appear after the click returns, so the check waits up to 5000 ms before reading
    // its mode.
    ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(passwordFile); }, 5000));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(passwordFile).constData(), &info), 0);
    // Masks the permission bits only; 0600 is read and write for the owner and nothing for group
    // or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The last status text is printed if the wait runs out, which shows how the connection ended.
    ASSERT_TRUE(RunUntil([&] { return Status().starts_with("connected"); })) << Status();
    ASSERT_TRUE(RunUntil([&] { return caster.ClientCount() == 1; }));
    // Until a recording runs, the status names both gaps: corrections are held, and no fix exists
    // to send as GGA.
    EXPECT_NE(Status().find("not recording: corrections not sent"), std::string::npos);
    EXPECT_NE(Status().find("no fix for GGA yet"), std::string::npos);
    const std::string before = "\xD3 before the recording";
    // Published before any recording, so the program holds these bytes; the wait compares the held
    // count with this block's size.
    caster.Publish(reinterpret_cast<const uint8_t*>(before.data()), before.size());
    ASSERT_TRUE(RunUntil([&] { return Owner->Run->CorrectionsHeld() == before.size(); }))
        << Owner->Run->CorrectionsHeld();

    TestReceiver receiver;
    // Points the main window's port entry at the receiver, so Record opens a TCP link to it.
    test::SelectTcpEntry(*Main, receiver.Server.serverPort());
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_TRUE(receiver.Accept());
    const std::string during = "\xD3 while recording \x00\xFF";
    caster.Publish(reinterpret_cast<const uint8_t*>(during.data()), during.size());
    ASSERT_TRUE(
        RunUntil([&] { return receiver.Got().contains(QByteArray::fromStdString(during)); }));
    // Bytes held before the recording are not passed on when it starts: only what arrives while
    // recording reaches the receiver.
    EXPECT_FALSE(receiver.Got().contains(QByteArray::fromStdString(before)));
    // The sent count covers exactly the block published while recording, no held bytes.
    EXPECT_EQ(Owner->Run->CorrectionsSent(), during.size());
    // The "not recording" part of the status goes once recording runs; it may take an update,
    // hence the wait.
    EXPECT_TRUE(RunUntil([&] { return Status().find("not recording") == std::string::npos; }));

    Main->StopButtonClick(true);
    const std::string after = "\xD3 after the recording";
    caster.Publish(reinterpret_cast<const uint8_t*>(after.data()), after.size());
    // After Stop, corrections are held again: the held count grows by after's size on top of
    // before's.
    ASSERT_TRUE(
        RunUntil([&] { return Owner->Run->CorrectionsHeld() == before.size() + after.size(); }));
    EXPECT_EQ(Owner->Run->CorrectionsSent(), during.size());
    EXPECT_FALSE(receiver.Got().contains(QByteArray::fromStdString(after)));

    // A second click on Connect disconnects; the status reads "off" at once, while the caster sees
    // its client go only later.
    Form->ConnectButton->click();
    EXPECT_EQ(Status(), "off");
    EXPECT_TRUE(RunUntil([&] { return caster.ClientCount() == 0; }));
}

// A wrong password ends in the caster's refusal, shown in red; the password is never shown.
TEST_F(NtripFormTest, RefusedLoginIsShownWithoutThePassword) {
    StreamServer caster;
    StartCaster(caster);
    Form->UrlEdit->setText(CasterUrl(caster.Port()));
    Form->PasswordEdit->setText("wrong-Guess-4");
    Form->ConnectButton->click();
    // The refusal comes back from the caster asynchronously, so the test waits for the status to
    // begin with "error".
    ASSERT_TRUE(RunUntil([&] { return Status().starts_with("error"); })) << Status();
    EXPECT_EQ(Status().find("wrong-Guess-4"), std::string::npos);
    // The status label's text colour must be pure red for an error.
    EXPECT_EQ(Form->StatusLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

// Each case is applied in turn to the same form; every Connect must leave the client inactive and
// put the case's fragment into the message label.
TEST_F(NtripFormTest, AddressesAndSharingFieldsThatCannotWorkAreRefused) {
    const struct {
        const char* Legend;
        const char* Url;
        const char* Said;
    } kCases[] = {
        {"another scheme", "http://127.0.0.1:2101/TEST", "ntrip://"},
        {"no mountpoint", "ntrip://rover@127.0.0.1:2101/", "no mountpoint"},
        {"password in the address", "ntrip://rover:pw@127.0.0.1/TEST", "password on its own"},
        {"port out of range", "ntrip://127.0.0.1:70000/TEST", "port"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        Form->UrlEdit->setText(c.Url);
        Form->ConnectButton->click();
        // Refused before any connection is tried, so Active is already false right after the
        // click.
        EXPECT_FALSE(Owner->Ntrip->Active());
        EXPECT_TRUE(Form->MessageLabel->text().contains(c.Said))
            << Form->MessageLabel->text().toStdString();
    }

    const struct {
        const char* Legend;
        const char* Address;
        const char* Mount;
        const char* User;
        const char* Said;
    } kShareCases[] = {
        {"not an address", "localhost", "", "", "not an IP address"},
        {"user without password", "127.0.0.1", "BASE", "share", "needs a password"},
        {"mountpoint with a blank", "127.0.0.1", "BA SE", "", "Caster:"},
    };
    // Each share case sets all three fields, so no value carries over from the case before; the
    // caster password edit is never filled in this test.
    for (const auto& c : kShareCases) {
        SCOPED_TRACE(c.Legend);
        Form->AddressEdit->setText(c.Address);
        Form->MountEdit->setText(c.Mount);
        Form->CasterUserEdit->setText(c.User);
        Form->ShareButton->click();
        EXPECT_FALSE(Owner->Share->Listening());
        EXPECT_TRUE(Form->MessageLabel->text().contains(c.Said))
            << Form->MessageLabel->text().toStdString();
    }
}

// The receiver's bytes go to a caster client of the shared stream exactly as they came, and the
// receiver's first fix goes to the correction caster as GGA at once.
TEST_F(NtripFormTest, ReceiverBytesAreSharedAndItsFixGoesToTheCaster) {
    // A caster that answers any request with a stream and keeps what the client sends.
    QTcpServer gga;
    // A bare server stands in for the correction caster; it records everything the program writes
    // to it.
    ASSERT_TRUE(gga.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* ggaPeer = nullptr;
    QByteArray ggaSent;
    bool answered = false;
    // Only the latest connection is kept in ggaPeer; the lambdas capture the test's locals by
    // reference, and those outlive the server.
    QObject::connect(&gga, &QTcpServer::newConnection, [&] {
        ggaPeer = gga.nextPendingConnection();
        QObject::connect(ggaPeer, &QTcpSocket::readyRead, [&] {
            ggaSent += ggaPeer->readAll();
            // Answers once, after the blank line that ends the request header; later reads only
            // accumulate, so the GGA sentences the program sends show up in ggaSent.
            if (!answered && ggaSent.contains("\r\n\r\n")) {
                answered = true;
                ggaPeer->write("ICY 200 OK\r\n\r\n");
            }
        });
    });
    Form->UrlEdit->setText(QString("ntrip://127.0.0.1:%1/NEAR").arg(gga.serverPort()));
    Form->VersionBox->setCurrentIndex(0);
    Form->ConnectButton->click();
    ASSERT_TRUE(RunUntil([&] { return Status().starts_with("connected"); })) << Status();

    const quint16 sharePort = FreePort();
    Form->PortSpin->setValue(sharePort);
    Form->MountEdit->setText("BASE");
    Form->CasterUserEdit->setText("share");
    Form->CasterPasswordEdit->setText("share-Pw-9");
    Form->ShareButton->click();
    // The message label's text is printed if sharing did not start, since it holds the reason.
    ASSERT_TRUE(Owner->Share->Listening()) << Form->MessageLabel->text().toStdString();
    EXPECT_EQ(Form->ClientsLabel->text(), "0 clients");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, sharePort);
    ASSERT_TRUE(client.waitForConnected(5000));
    // Basic authorization is the base64 of "user:password", here the share user and password typed
    // above.
    client.write("GET /BASE HTTP/1.0\r\nUser-Agent: NTRIP test\r\nAuthorization: Basic " +
                 QByteArray("share:share-Pw-9").toBase64() + "\r\n\r\n");
    QByteArray shared;
    // Reads until the first line end, the caster's reply line.
    ASSERT_TRUE(RunUntil([&] {
        shared += client.readAll();
        return shared.contains("\r\n");
    })) << Form->MessageLabel->text().toStdString();
    // A 1.0 caster's answer is one line; the stream follows it.
    ASSERT_TRUE(shared.startsWith("ICY 200 OK\r\n")) << shared.toStdString();
    // Drops the reply line and its line end so shared holds only streamed bytes: for "ICY 200
    // OK\r\n" indexOf gives 10 and 12 characters go.
    shared.remove(0, shared.indexOf("\r\n") + 2);
    EXPECT_EQ(Form->ClientsLabel->text(), "1 client");

    // The position comes from the solutions the statistic accepts for the plot.
    Main->StatisticCheckBox->setChecked(true);
    Main->VisualCheckBox->setChecked(true);
    TestReceiver receiver;
    test::SelectTcpEntry(*Main, receiver.Server.serverPort());
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    ASSERT_TRUE(receiver.Accept());
    // The first 30000 bytes of the NMEA sample, written in 30 pieces of 1000 bytes so they arrive
    // over several reads.
    const std::vector<uint8_t> sample = test::SampleHead("demo_nmea.nme", 30000);
    const QByteArray sent(reinterpret_cast<const char*>(sample.data()),
                          static_cast<qsizetype>(sample.size()));
    for (qsizetype at = 0; at < sent.size(); at += 1000)
        receiver.Peer->write(sent.mid(at, 1000));
    // Waits for at least as many bytes as were sent; the equality check then rules out extra,
    // missing or reordered bytes.
    ASSERT_TRUE(RunUntil([&] {
        shared += client.readAll();
        return shared.size() >= sent.size();
    })) << shared.size();
    EXPECT_EQ(shared, sent);

    // The first fix is sent to the correction caster as GGA; waiting for "GGA," in what the fake
    // caster received proves it.
    ASSERT_TRUE(RunUntil([&] { return ggaSent.contains("GGA,"); })) << ggaSent.toStdString();
    EXPECT_EQ(Status().find("no fix"), std::string::npos) << Status();
    // The first fix's latitude, ddmm.mmmm, as the pipeline took it.
    const QByteArray line = ggaSent.mid(ggaSent.indexOf("GGA,"));
    // The line starts at "GGA,", so fields[0] is "GGA", fields[2] the latitude and fields[3] its
    // hemisphere; the size check guards those indexes.
    const QList<QByteArray> fields = line.left(line.indexOf('\r')).split(',');
    ASSERT_GT(fields.size(), 5);
    const double ddmm = fields[2].toDouble();
    // ddmm.mmmm to degrees: 4805.364 gives 48 + 5.364 / 60 = 48.0894.
    const double latitude = std::floor(ddmm / 100) + std::fmod(ddmm, 100) / 60;
    EXPECT_NEAR(latitude, 48.0894, 0.001) << line.toStdString();
    EXPECT_EQ(fields[3], "N");
    Main->StopButtonClick(true);

    // A second click on Share stops it, and the clients label reads "not sharing" again.
    Form->ShareButton->click();
    EXPECT_FALSE(Owner->Share->Listening());
    EXPECT_EQ(Form->ClientsLabel->text(), "not sharing");
}

// The shared caster's sourcetable names the protocol the main window's receiver speaks.
TEST_F(NtripFormTest, SharedCasterNamesTheReceiversProtocol) {
    // Picked before sharing starts, so the caster's sourcetable is built for BINR2.
    SelectProtocol(kProtocolBinr2);
    const quint16 sharePort = FreePort();
    Form->PortSpin->setValue(sharePort);
    Form->MountEdit->setText("BASE");
    Form->ShareButton->click();
    ASSERT_TRUE(Owner->Share->Listening()) << Form->MessageLabel->text().toStdString();
    const std::vector<uint8_t> sample = test::SampleHead("demo.b2", 20000);
    Owner->Share->Publish(sample.data(), sample.size());

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, sharePort);
    ASSERT_TRUE(client.waitForConnected(5000));
    // A request for "/" with no mountpoint asks for the sourcetable; reading goes on until
    // ENDSOURCETABLE.
    client.write("GET / HTTP/1.0\r\nUser-Agent: NTRIP test\r\n\r\n");
    QByteArray table;
    ASSERT_TRUE(RunUntil([&] {
        table += client.readAll();
        return table.contains("ENDSOURCETABLE");
    })) << table.toStdString();
    const qsizetype str = table.indexOf("STR;BASE;");
    ASSERT_GE(str, 0) << table.toStdString();
    // From "STR;BASE;" to its line end; split on ';' the fields are STR, BASE, then two more, and
    // the fourth must be "BINR2". value(3) gives an empty array when the record is short, so the
    // check fails instead of crashing.
    const QByteArray record = table.mid(str, table.indexOf("\r\n", str) - str);
    EXPECT_EQ(record.split(';').value(3), "BINR2") << record.toStdString();
    Form->ShareButton->click();
}

TEST_F(NtripFormTest, SourcetablePutsTheChosenMountpointIntoTheAddress) {
    StreamServer caster;
    StartCaster(caster);
    // The rover sits 0.02° of latitude south of the station, about 0.02 × 111.2 km ≈ 2.2 km, as
    // the distance column expects.
    Form->RoverPosition(52.50, 13.40);
    // An empty mountpoint makes Sourcetable ask the caster for its list.
    Form->UrlEdit->setText(CasterUrl(caster.Port(), ""));
    Form->SourcetableButton->click();
    // The dialog exists only once the sourcetable has arrived; on failure the message label tells
    // why.
    ASSERT_TRUE(RunUntil([&] { return !Form->Sourcetable.isNull(); }))
        << Form->MessageLabel->text().toStdString();
    QTableWidget* table = Form->Sourcetable->Table;
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "TEST");
    EXPECT_EQ(table->item(0, 3)->text(), "52.52 N 13.40 E");
    EXPECT_EQ(table->item(0, 5)->text(), "2.2 km");
    // Accepting the dialog writes the chosen row's mountpoint into the address, giving back the
    // full TEST address.
    Form->Sourcetable->accept();
    EXPECT_EQ(Form->UrlEdit->text(), CasterUrl(caster.Port()));
}

// The window's keys go to veltrano.ini and come back; the passwords do not.
TEST_F(NtripFormTest, SettingsRoundTripWithoutPasswords) {
    Main->LoadSettings();
    // Nothing listens there: the connection is refused and tried again later.
    const std::string url = "ntrip://rover@127.0.0.1:" + std::to_string(FreePort()) + "/NEAR1";
    Settings wanted;
    wanted.NtripUrl = url;
    wanted.NtripVersion = 1;
    wanted.NtripGgaEvery = 0;
    wanted.ServeAddress = "0.0.0.0";
    wanted.ServePort = 5010;
    wanted.ServeMaxClients = 12;
    wanted.CasterMount = "BASE";
    wanted.CasterUser = "share";
    Form->ApplySettings(wanted);
    Settings shown;
    Form->StoreSettings(shown);
    // Applying settings and storing them back must give the same Settings, so every key
    // round-trips through the window's fields.
    EXPECT_EQ(shown, wanted);

    Form->PasswordEdit->setText("client-Pw-1");
    Form->ConnectButton->click(); // keeps the typed password
    // The first click connects and keeps the typed password; the second disconnects. Share is
    // clicked twice the same way.
    Form->ConnectButton->click();
    Form->CasterPasswordEdit->setText("caster-Pw-2");
    Form->PortSpin->setValue(FreePort());
    Form->AddressEdit->setText("127.0.0.1");
    Form->ShareButton->click();
    Form->ShareButton->click();
    // Both password files must exist before the check that the settings file leaves them out.
    ASSERT_TRUE(RunUntil([&] {
        return QFileInfo::exists(SecretFilePath("ntrip_password")) &&
               QFileInfo::exists(SecretFilePath("caster_password"));
    }));
    // Secret() still returns what was typed, although the edits have been cleared.
    EXPECT_EQ(Form->NtripPassword.Secret(), "client-Pw-1");
    EXPECT_EQ(Form->CasterPassword.Secret(), "caster-Pw-2");
    // The saved file must hold the address and user keys but neither password.
    Main->SaveSettings();
    QFile saved(Main->SettingsFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains(QByteArray::fromStdString("NtripUrl=" + url)));
    EXPECT_TRUE(text.contains("CasterUser=share"));
    EXPECT_FALSE(text.contains("client-Pw-1"));
    EXPECT_FALSE(text.contains("caster-Pw-2"));
    // Removes the settings file so no later test reads it.
    QFile::remove(Main->SettingsFile());
}

// The environment's password wins over the stored one.
TEST_F(NtripFormTest, EnvironmentPasswordWins) {
    QString error;
    // The stored password differs from the caster's, so a successful connection proves the
    // environment variable's value was used.
    ASSERT_TRUE(WriteSecretFile(SecretFilePath("ntrip_password"), "stored-Pw", &error));
    qputenv(TNtripForm::kNtripPasswordVariable, kCasterPassword);
    StreamServer caster;
    StartCaster(caster);
    Form->UrlEdit->setText(CasterUrl(caster.Port()));
    Form->ConnectButton->click();
    const bool connected = RunUntil([&] { return Status().starts_with("connected"); });
    // Unset before the checks, so a failure here does not leave the variable set for later tests.
    qunsetenv(TNtripForm::kNtripPasswordVariable);
    EXPECT_TRUE(connected) << Status();
    // The environment value is not written back: the stored password stays as it was.
    EXPECT_EQ(Form->NtripPassword.Secret(), "stored-Pw");
}

} // namespace
} // namespace veltrano
