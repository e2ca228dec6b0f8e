// The record and NMEA files when names collide and writes fail: the NMEA file never takes the
// run's own file, its failures are said (also at the user's Stop) while the run goes on, a full
// record file ends the recording with every byte before the failing write, a timer start whose
// link fails leaves no file, and settings that cannot be written leave the old file whole.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "io/link_test_support.h"
#include "owner_fixture.h"
#include "support/file_size_limit.h"

namespace veltrano {
namespace {

using test::RunUntil;
using test::Text;

// Adds to the owner fixture a fast playback of a named file to its end and a listing of the data
// files left in the test folder. An ASSERT inside these void helpers returns only from the helper,
// so the calling test goes on after a failure here.
class RecordFaultsTest : public test::OwnerTest {
protected:
    // Plays `name` fast to the end.
    void PlayFast(const QString& name) {
        Main->FileLabel->setText(name);
        // The rewind button with true starts a fast playback of the labelled file; the check below
        // makes sure the run really entered Ff before waiting for it to stop.
        Main->RewindButtonClick(true);
        ASSERT_EQ(Owner->Run->State(), ActionState::Ff);
        ASSERT_TRUE(WaitForStop());
    }
    // The record, NMEA and binary files in the folder.
    QStringList DataFiles() const {
        // QDir::Files leaves out folders, so a folder made to block a name never shows up in this
        // list.
        return QDir(Dir.path()).entryList({"*.nme", "*.dat", "*.b2"}, QDir::Files);
    }
};

// Gives the system's message text for an errno value, so the expected info texts match whatever
// wording the platform uses.
std::string Reason(int error) {
    return std::generic_category().message(error);
}

TEST_F(RecordFaultsTest, PlaybackNeverWritesItsNmeaFileOverTheFilePlayed) {
    struct Case {
        const char* Legend;
        ProtocolKind Protocol;
        const char* Sample;
        const char* Played;
        const char* LinkToPlayed; // another name of the played file, or none
        const char* NmeaFile;
    };
    // Each case plays a file whose plain NMEA name would land on the played bytes: either it is
    // the played file itself or it is a link to it. In both cases the sentences must go to a name
    // with _nmea added instead.
    const Case cases[] = {
        {"binr data under an NMEA name", kProtocolBinr, "demo.dat", "rec.nme", nullptr,
         "rec_nmea.nme"},
        {"the NMEA name links to the played file", kProtocolBinr2, "demo.b2", "run.b2", "run.nme",
         "run_nmea.nme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Legend);
        SelectProtocol(c.Protocol);
        const std::vector<uint8_t> bytes = test::SampleHead(c.Sample, 60000);
        test::WriteBytes(Path(c.Played), bytes);
        // A relative link target is resolved from the link's own folder, so the link points at the
        // played file next to it.
        if (c.LinkToPlayed) std::filesystem::create_symlink(c.Played, Path(c.LinkToPlayed));

        PlayFast(c.Played);
        EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
        // The played file must be unchanged byte for byte, which shows that the NMEA writer never
        // opened it for writing.
        EXPECT_EQ(test::ReadBytes(Path(c.Played)), bytes);
        const std::string nmea = Text(test::ReadBytes(Path(c.NmeaFile)));
        EXPECT_NE(nmea.find("GGA,"), std::string::npos);
        EXPECT_TRUE(nmea.ends_with("\r\n"));
        EXPECT_EQ(Main->InfoLabel->text(), QString("NMEA file: ") + c.NmeaFile);
    }
}

TEST_F(RecordFaultsTest, RecordingUnderAnNmeaNameKeepsItsRawDataApartFromTheNmeaFile) {
    test::FakeLink& link = UseFakeLink();
    struct Case {
        ProtocolKind Protocol;
        const char* Sample;
    };
    for (const Case& c : {Case{kProtocolBinr, "demo.dat"}, Case{kProtocolBinr2, "demo.b2"}}) {
        SCOPED_TRACE(c.Sample);
        SelectProtocol(c.Protocol);
        Main->FileLabel->setText("site.nme");
        Main->RecordButtonClick(true);
        ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
        // The recording adds kStamp to the name before its extension, so the name to expect is
        // built the same way.
        const std::string name = std::string("site") + kStamp + ".nme";
        EXPECT_EQ(Main->FileLabel->text().toStdString(), name);
        EXPECT_TRUE(link.IsOpen());

        const std::vector<uint8_t> bytes = test::SampleHead(c.Sample, 40000);
        Feed(bytes, 1000);
        Main->StopButtonClick(true);
        EXPECT_EQ(test::ReadBytes(Path(QString::fromStdString(name))), bytes);
        // The raw record already takes the .nme name, so the sentences get _nmea added and the two
        // files stay apart.
        const std::string nmeaName = std::string("site") + kStamp + "_nmea.nme";
        EXPECT_NE(Text(test::ReadBytes(Path(QString::fromStdString(nmeaName)))).find("GGA,"),
                  std::string::npos);
        EXPECT_EQ(Main->InfoLabel->text().toStdString(), "NMEA file: " + nmeaName);
    }
}

TEST_F(RecordFaultsTest, TimerStartsWhoseLinkFailsLeaveNoFile) {
    test::FakeLink& link = UseFakeLink();
    // Every open of the fake link fails, so no start by the timer can reach recording.
    link.OpenSucceeds = false;
    for (const ProtocolKind protocol : {kProtocolNmea, kProtocolBinr, kProtocolBinr2}) {
        SelectProtocol(protocol);
        // The timer tries again every second of its start minute.
        for (int second = 0; second < 3; ++second) {
            // The clock shows 10:15:00, :01 and :02 in turn, so each call is a fresh retry within
            // the same start minute.
            Owner->Clock = [second] { return test::MakeTime(2017, 10, 23, 10, 15, second); };
            Owner->Run->StartByTimer();
            EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
        }
    }
    // No NMEA, record or binary file may be left behind by any of the nine failed starts.
    EXPECT_EQ(DataFiles(), QStringList());
}

TEST_F(RecordFaultsTest, NmeaFileThatCannotBeCreatedIsSaidAndThePlaybackGoesOn) {
    SelectProtocol(kProtocolBinr2);
    const std::vector<uint8_t> bytes = test::SampleHead("demo.b2", 60000);
    test::WriteBytes(Path("run.b2"), bytes);
    // The NMEA name for run.b2 is run.nme; a folder with that name makes its creation fail with
    // EISDIR.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("run.nme"));

    PlayFast("run.b2");
    // All bytes are still counted, which shows the playback went on after the NMEA file failed.
    EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
    EXPECT_EQ(Main->InfoLabel->text().toStdString(), "NMEA file error: " + Reason(EISDIR));
}

TEST_F(RecordFaultsTest, NmeaFileThatCannotBeCreatedIsSaidAndTheRecordingGoesOn) {
    UseFakeLink();
    SelectProtocol(kProtocolBinr2);
    Main->FileLabel->setText("site.b2");
    // Blocks the stamped NMEA name that this recording will choose, while the raw record name
    // stays free.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QString("site") + kStamp + ".nme"));
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    const std::vector<uint8_t> bytes = test::SampleHead("demo.b2", 40000);
    Feed(bytes, 1000);
    EXPECT_EQ(Owner->Run->State(), ActionState::Rec);
    EXPECT_EQ(Main->InfoLabel->text().toStdString(), "NMEA file error: " + Reason(EISDIR));
    Main->StopButtonClick(false);
    // The raw record holds every fed byte even though the NMEA file could never be created.
    EXPECT_EQ(test::ReadBytes(Path(QString("site") + kStamp + ".b2")), bytes);
}

TEST_F(RecordFaultsTest, NmeaFileOnAFullDiskIsSaidAndThePlaybackEndsNormally) {
    SelectProtocol(kProtocolBinr2);
    const std::vector<uint8_t> bytes = test::SampleHead("demo.b2", 200000);
    test::WriteBytes(Path("rec.b2"), bytes);
    // Writes to /dev/full fail with ENOSPC, so the NMEA file for rec.b2 opens but fills at once.
    std::filesystem::create_symlink("/dev/full", Path("rec.nme"));

    PlayFast("rec.b2");
    EXPECT_EQ(Owner->Run->ReceivedBytes(), bytes.size());
    // The run still ends in STOP as at a normal end, with the NMEA fault reported only in the info
    // label.
    EXPECT_EQ(Main->ActionLabel->text(), "STOP");
    EXPECT_EQ(Main->InfoLabel->text().toStdString(), "NMEA file error: " + Reason(ENOSPC));
    EXPECT_EQ(test::ReadBytes(Path("rec.b2")), bytes);
}

TEST_F(RecordFaultsTest, NmeaFileThatFailsWhenTheUserStopsTheRecordingIsSaid) {
    UseFakeLink();
    SelectProtocol(kProtocolBinr2);
    Main->FileLabel->setText("site.b2");
    std::filesystem::create_symlink("/dev/full", Path(QString("site") + kStamp + ".nme"));
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    // A few solutions: their sentences wait in memory until the file is closed.
    const std::vector<uint8_t> bytes = test::SampleHead("demo.b2", 4000);
    Feed(bytes, 1000);
    // No failure is shown yet, because nothing has been written to the full device so far.
    EXPECT_EQ(Main->InfoLabel->text(), "Receive...");
    Main->StopButtonClick(true);
    // The error only shows when Stop closes the NMEA file and the sentences held back are written.
    EXPECT_EQ(Main->InfoLabel->text().toStdString(), "NMEA file error: " + Reason(ENOSPC));
    EXPECT_EQ(test::ReadBytes(Path(QString("site") + kStamp + ".b2")), bytes);
}

TEST_F(RecordFaultsTest, RecordWriteThatFailsEndsTheRecordingWithEveryEarlierByteOnDisk) {
    UseFakeLink();
    Main->FileLabel->setText("rec.nme");
    Main->RecordButtonClick(true);
    ASSERT_EQ(Owner->Run->State(), ActionState::Rec);
    // The name is read after the start because the recording has already added its stamp.
    const std::string name = Main->FileLabel->text().toStdString();
    constexpr size_t kChunk = 1000;
    std::vector<uint8_t> accepted;
    {
        // The fifth chunk would cross the limit half-way: none of it may stay in the file.
        test::FileSizeLimit limit(4 * kChunk + kChunk / 2);
        // The limit holds only inside this block, so the file is read back without it.
        ASSERT_TRUE(limit.Active());
        for (uint32_t chunk = 0; chunk < 10 && Owner->Run->State() == ActionState::Rec; ++chunk) {
            const std::vector<uint8_t> bytes = test::Pattern(kChunk, chunk + 1);
            Owner->Run->Incoming(bytes.data(), bytes.size());
            // A chunk counts as accepted only when the recording survives its write. With a
            // 4500-byte limit, chunks 1 to 4 bring the file to 4000 bytes; chunk 5 would take it
            // to 5000, fails with EFBIG and ends the run.
            if (Owner->Run->State() == ActionState::Rec)
                accepted.insert(accepted.end(), bytes.begin(), bytes.end());
        }
    }
    EXPECT_EQ(Owner->Run->State(), ActionState::Stop);
    EXPECT_EQ(Main->InfoLabel->text().toStdString(), "File write error: " + Reason(EFBIG));
    EXPECT_EQ(accepted.size(), 4 * kChunk);
    // None of the 500 bytes of the fifth chunk that would have fitted may stay in the file.
    EXPECT_EQ(test::ReadBytes(Path(QString::fromStdString(name))), accepted);
}

TEST_F(RecordFaultsTest, SettingsThatCannotBeWrittenAreSaidAndTheOldFileStaysWhole) {
    const std::string old = "[Checked]\r\nPositionCheckBox=1\r\n";
    test::WriteBytes(Path("veltrano.ini"), {old.begin(), old.end()});
    Main->LoadSettings();
    {
        // Half the size of the old file is too small for the settings to be written in full, so
        // the save must fail.
        test::FileSizeLimit limit(old.size() / 2);
        ASSERT_TRUE(limit.Active());
        Main->SaveSettings();
    }
    EXPECT_EQ(Main->InfoLabel->text(), "Settings not saved: cannot write " +
                                           QDir::current().absoluteFilePath("veltrano.ini"));
    // The failed save leaves the old contents intact, with nothing cut short.
    EXPECT_EQ(Text(test::ReadBytes(Path("veltrano.ini"))), old);
    // The failed save also leaves no other file next to the settings file.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"veltrano.ini"});
}

} // namespace
} // namespace veltrano
