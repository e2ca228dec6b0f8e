// TNtripForm: layout, settings, and the client's side: connection, status, sourcetable and the
// corrections' way to the receiver.
#include "gui/ntrip/ntrip_form.h"

#include <QFrame>

#include "core/app/settings.h"
#include "core/ntrip/ntrip_url.h"
#include "gui/app/veltrano.h"
#include "gui/ntrip/sourcetable_dialog.h"
#include "gui/panels/dialog_helpers.h"
#include "io/secret_file.h"
#include "io/stream_server.h"

namespace veltrano {

namespace {

// Form width in pixels: sections are inset 4 pixels on each side (kWidth - 8) and the message
// label 8 (kWidth - 16).
constexpr int kWidth = 433;
// Height of every one-line field; the sourcetable button beside the caster field is given 2 pixels
// more.
constexpr int kFieldHeight = 20;

// Puts the label 3 pixels below the row's y, so its 14-pixel-high text sits level with a
// kFieldHeight field placed at the same y.
QLabel* Caption(QWidget* parent, const char* text, int x, int y, int width) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y + 3, width, 14);
    return label;
}

// Makes a Widget owned by `parent` through Qt's parent-child tree, gives it an object name so it
// can be found by name, and gives it an absolute geometry in the parent's coordinates.
template <typename Widget> Widget* Field(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A line edit that shows masked characters instead of the text typed.
QLineEdit* PasswordField(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = Field<QLineEdit>(parent, name, geometry);
    edit->setEchoMode(QLineEdit::Password);
    // No input method sees what is typed.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

// A raised panel across the form; the rows built inside it use coordinates relative to the panel,
// not to the form.
QFrame* Section(QWidget* parent, int y, int height) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(4, y, kWidth - 8, height);
    return frame;
}

} // namespace

// Lays out the client section (y 20 to 106) and the share section (y 108 to 192), then the message
// label under them at y 194.
TNtripForm::TNtripForm(Veltrano& owner)
    : TFrameForm(owner, "NtripForm", "NTRIP", QSize(kWidth, 228), Kind::Docked),
      NtripPassword({"ntrip-password", SecretFilePath("ntrip_password"), "NTRIP password",
                     kNtripPasswordVariable}),
      CasterPassword({"caster-password", SecretFilePath("caster_password"), "Caster password",
                      kCasterPasswordVariable}) {
    // The rows must exist before the connections and the two calls at the end, since ShowStatus
    // and ShowPasswordState use StatusLabel, ConnectButton, UrlEdit, GgaSpin and both password
    // edits.
    BuildClientRows();
    BuildShareRows();
    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName("MessageLabel");
    MessageLabel->setGeometry(8, 194, kWidth - 16, 30);
    MessageLabel->setWordWrap(true);

    // The status line is rebuilt both on client status changes and when the run reports forwarded
    // corrections.
    connect(Owner.Ntrip, &NtripClient::StatusChanged, this, &TNtripForm::ShowStatus);
    connect(Owner.Run.get(), &ReceiverRun::CorrectionsForwarded, this, &TNtripForm::ShowStatus);
    connect(Owner.Run.get(), &ReceiverRun::RoverFix, this, &TNtripForm::RoverPosition);
    // Sourcetables are read through TableClient, a client separate from Owner.Ntrip.
    connect(&TableClient, &NtripClient::SourcetableReady, this, &TNtripForm::ShowTable);
    // Turns the button back on, which SourcetableButtonClick turned off while the request was out.
    connect(&TableClient, &NtripClient::SourcetableFailed, this, [this](const QString& error) {
        SourcetableButton->setEnabled(true);
        ShowMessage("Sourcetable not read: " + error);
    });
    // A store may finish loading later, so the placeholders are refreshed whenever either store
    // reports Loaded.
    for (SecretStore* store : {&NtripPassword, &CasterPassword})
        connect(store, &SecretStore::Loaded, this, &TNtripForm::ShowPasswordState);
    ShowStatus();
    ShowPasswordState();
}

void TNtripForm::BuildClientRows() {
    QFrame* client = Section(this, 20, 86);
    Caption(client, "Caster:", 6, 4, 44);
    UrlEdit = Field<QLineEdit>(client, "UrlEdit", QRect(50, 4, 250, kFieldHeight));
    UrlEdit->setPlaceholderText("ntrip://user@host:2101/MOUNT");
    SourcetableButton =
        Field<QPushButton>(client, "SourcetableButton", QRect(306, 3, 113, kFieldHeight + 2));
    SourcetableButton->setText("Sourcetable...");

    Caption(client, "Password:", 6, 28, 54);
    PasswordEdit = PasswordField(client, "PasswordEdit", QRect(60, 28, 120, kFieldHeight));
    Caption(client, "Version:", 188, 28, 44);
    VersionBox = Field<QComboBox>(client, "VersionBox", QRect(232, 28, 52, kFieldHeight));
    // Index 0 is version 1.0 and index 1 is 2.0; ApplySettings and StoreSettings translate between
    // these indexes and the numbers 1 and 2.
    VersionBox->addItems({"1.0", "2.0"});
    VersionBox->setCurrentIndex(1);
    Caption(client, "GGA every", 292, 28, 54);
    GgaSpin = Field<QSpinBox>(client, "GgaSpin", QRect(346, 28, 52, kFieldHeight));
    // Seconds from 0 to 3600; at 0 the box shows "off" instead of the number.
    GgaSpin->setRange(0, 3600);
    // A default-constructed Settings supplies the starting value until ApplySettings replaces it.
    GgaSpin->setValue(Settings{}.NtripGgaEvery);
    GgaSpin->setSpecialValueText("off");
    GgaSpin->setToolTip("Seconds between the position reports the caster asks for; 0: none");
    Caption(client, "s", 402, 28, 12);

    ConnectButton = Field<QPushButton>(client, "ConnectButton", QRect(6, 53, 90, 24));
    ConnectButton->setText("&Connect");
    StatusLabel = Field<QLabel>(client, "StatusLabel", QRect(102, 50, 318, 32));
    StatusLabel->setWordWrap(true);

    connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(); });
    connect(SourcetableButton, &QPushButton::clicked, this, [this] { SourcetableButtonClick(); });
}

void TNtripForm::BuildShareRows() {
    QFrame* share = Section(this, 108, 84);
    Caption(share, "Share on:", 6, 4, 50);
    AddressEdit = Field<QLineEdit>(share, "AddressEdit", QRect(58, 4, 110, kFieldHeight));
    AddressEdit->setToolTip("127.0.0.1: this computer only; 0.0.0.0: every network");
    Caption(share, "Port:", 176, 4, 28);
    PortSpin = Field<QSpinBox>(share, "PortSpin", QRect(204, 4, 64, kFieldHeight));
    PortSpin->setRange(1, 65535);
    Caption(share, "Max clients:", 278, 4, 64);
    MaxClientsSpin = Field<QSpinBox>(share, "MaxClientsSpin", QRect(344, 4, 50, kFieldHeight));
    MaxClientsSpin->setRange(1, 100);

    Caption(share, "Caster mount:", 6, 28, 72);
    MountEdit = Field<QLineEdit>(share, "MountEdit", QRect(78, 28, 80, kFieldHeight));
    MountEdit->setPlaceholderText("none: raw");
    MountEdit->setToolTip("Empty: the raw stream to every client; a name: an NTRIP caster");
    Caption(share, "User:", 166, 28, 28);
    CasterUserEdit = Field<QLineEdit>(share, "CasterUserEdit", QRect(194, 28, 80, kFieldHeight));
    CasterUserEdit->setPlaceholderText("anyone");
    Caption(share, "Password:", 282, 28, 52);
    CasterPasswordEdit =
        PasswordField(share, "CasterPasswordEdit", QRect(334, 28, 85, kFieldHeight));

    ShareButton = Field<QPushButton>(share, "ShareButton", QRect(6, 53, 90, 24));
    ShareButton->setText("&Start sharing");
    ClientsLabel = Field<QLabel>(share, "ClientsLabel", QRect(102, 57, 300, 16));

    // The share fields start from the defaults of a fresh Settings, and the client count from
    // zero, until ApplySettings runs.
    const Settings defaults;
    AddressEdit->setText(QString::fromStdString(defaults.ServeAddress));
    PortSpin->setValue(defaults.ServePort);
    MaxClientsSpin->setValue(defaults.ServeMaxClients);
    ShowClients(0);

    connect(ShareButton, &QPushButton::clicked, this, [this] { ShareButtonClick(); });
    // Without a stream server the share rows are still built, but the client count and server
    // events are never updated.
    if (StreamServer* server = Owner.Share) {
        connect(server, &StreamServer::ClientsChanged, this, &TNtripForm::ShowClients);
        connect(server, &StreamServer::Event, this, &TNtripForm::ShowMessage);
    }
}

void TNtripForm::ApplySettings(const Settings& s) {
    UrlEdit->setText(QString::fromStdString(s.NtripUrl));
    // A stored version of 1 selects 1.0; any other value, 2 included, selects 2.0.
    VersionBox->setCurrentIndex(s.NtripVersion == 1 ? 0 : 1);
    GgaSpin->setValue(s.NtripGgaEvery);
    AddressEdit->setText(QString::fromStdString(s.ServeAddress));
    PortSpin->setValue(s.ServePort);
    MaxClientsSpin->setValue(s.ServeMaxClients);
    MountEdit->setText(QString::fromStdString(s.CasterMount));
    CasterUserEdit->setText(QString::fromStdString(s.CasterUser));
    // The secret store is asked only where a password is wanted: unlocking it may ask the user.
    std::string error;
    const std::optional<NtripUrl> url = ParseNtripUrl(s.NtripUrl, error);
    if (url && !url->User.empty()) NtripPassword.Load();
    if (!s.CasterUser.empty()) CasterPassword.Load();
}

// Text fields are trimmed on the way out; passwords are not kept in Settings but go to the secret
// stores through TakePassword.
void TNtripForm::StoreSettings(Settings& s) const {
    s.NtripUrl = UrlEdit->text().trimmed().toStdString();
    s.NtripVersion = VersionBox->currentIndex() == 0 ? 1 : 2;
    s.NtripGgaEvery = GgaSpin->value();
    s.ServeAddress = AddressEdit->text().trimmed().toStdString();
    s.ServePort = PortSpin->value();
    s.ServeMaxClients = MaxClientsSpin->value();
    s.CasterMount = MountEdit->text().trimmed().toStdString();
    s.CasterUser = CasterUserEdit->text().trimmed().toStdString();
}

// Opening places the form's top-left corner at the anchor's lower-left corner, computed from the
// anchor's x, y and height.
void TNtripForm::ToggleUnder(const QWidget& anchor) {
    if (isVisible()) {
        hide();
        return;
    }
    move(anchor.x(), anchor.y() + anchor.height());
    show();
}

// Text is set only when it differs, so repeated identical messages cause no update.
void TNtripForm::ShowMessage(const QString& text) {
    if (MessageLabel->text() != text) MessageLabel->setText(text);
}

// The edits themselves stay empty; only the placeholder tells whether a password is stored
// ("stored") or not ("none").
void TNtripForm::ShowPasswordState() {
    const struct {
        QLineEdit* Edit;
        const SecretStore& Store;
    } fields[] = {{PasswordEdit, NtripPassword}, {CasterPasswordEdit, CasterPassword}};
    for (const auto& f : fields)
        f.Edit->setPlaceholderText(f.Store.HasSecret() ? "stored" : "none");
}

// An empty field means the stored secret, or "" when there is none. Typed text is returned at once
// for this use while the save runs on its own; its callback shows the store's message and
// refreshes the placeholders.
std::string TNtripForm::TakePassword(QLineEdit* edit, SecretStore& store) {
    const std::string typed = edit->text().toStdString();
    if (typed.empty()) return store.Secret().value_or("");
    // Never kept in the field: what was typed is not shown back.
    edit->clear();
    store.Save(typed, [this](bool, const QString& message) {
        ShowMessage(message);
        ShowPasswordState();
    });
    return typed;
}

std::optional<NtripClientSettings> TNtripForm::ClientSettings(bool forTable) {
    std::string error;
    const std::optional<NtripUrl> url =
        ParseNtripUrl(UrlEdit->text().trimmed().toStdString(), error);
    if (!url) {
        ShowMessage("Caster address: " + QString::fromStdString(error));
        return std::nullopt;
    }
    if (!forTable && url->Mountpoint.empty()) {
        ShowMessage("Caster address: no mountpoint; pick one from the sourcetable");
        return std::nullopt;
    }
    NtripClientSettings settings;
    settings.Request.Host = url->Host;
    settings.Request.Port = url->Port;
    settings.Request.Mountpoint = url->Mountpoint;
    settings.Request.User = url->User;
    settings.Request.Password = TakePassword(PasswordEdit, NtripPassword);
    settings.Request.Version =
        VersionBox->currentIndex() == 0 ? NtripVersion::V1 : NtripVersion::V2;
    settings.GgaEveryS = GgaSpin->value();
    return settings;
}

// Acts as a toggle: an active client is stopped. Otherwise the run's correction counts are cleared
// before the new start, and any earlier message is wiped.
void TNtripForm::ConnectButtonClick() {
    NtripClient& client = *Owner.Ntrip;
    if (client.Active()) {
        client.Stop();
        ShowStatus();
        return;
    }
    const std::optional<NtripClientSettings> settings = ClientSettings(false);
    if (!settings) return;
    ShowMessage({});
    Owner.Run->ClearCorrectionCounts();
    client.Start(*settings);
    ShowStatus();
}

// Starts from the client's own status text and adds notes; for example, an active client, a run
// not recording, GGA every 10 s and no fix yet give "<status>; not recording: corrections not
// sent; no fix for GGA yet". Only the Failed phase is shown in red, and the caster field is locked
// while the client is active.
void TNtripForm::ShowStatus() {
    const NtripClient& client = *Owner.Ntrip;
    const NtripClientStatus status = client.Status();
    QString text = QString::fromStdString(NtripStatusText(status));
    if (client.Active() && Owner.Run->State() != ActionState::Rec)
        text += "; not recording: corrections not sent";
    // GGA comes from the positions the plot accepts; until one comes a network sends nothing.
    if (client.Active() && GgaSpin->value() > 0 && !Rover) text += "; no fix for GGA yet";
    if (StatusLabel->text() != text) StatusLabel->setText(text);
    SetLabelColour(StatusLabel,
                   status.Phase == NtripPhase::Failed ? QColor(255, 0, 0) : QColor(Qt::black));
    ConnectButton->setText(client.Active() ? "&Disconnect" : "&Connect");
    UrlEdit->setEnabled(!client.Active());
}

// Only the first fix changes the status line (it removes the "no fix" note), so later fixes just
// update Rover, which the sourcetable order also uses.
void TNtripForm::RoverPosition(double latitudeDeg, double longitudeDeg) {
    const bool first = !Rover;
    Rover = RoverDegrees{latitudeDeg, longitudeDeg};
    if (first) ShowStatus();
}

// The button stays off while the request is out; ShowTable or the failure handler turns it back
// on. When the request cannot even be started, the button is left on.
void TNtripForm::SourcetableButtonClick() {
    const std::optional<NtripClientSettings> settings = ClientSettings(true);
    if (!settings) return;
    if (!TableClient.FetchSourcetable(*settings)) {
        ShowMessage("Sourcetable not asked for: " +
                    QString::fromStdString(TableClient.Status().Error));
        return;
    }
    SourcetableButton->setEnabled(false);
    ShowMessage("Reading the sourcetable...");
}

// Any earlier dialog is deleted later, and a new one is built from the table's rows, given the
// rover position when there is one; WA_DeleteOnClose frees it once it closes.
void TNtripForm::ShowTable(const veltrano::Sourcetable& table) {
    SourcetableButton->setEnabled(true);
    ShowMessage(QString::number(table.Streams.size()) + " streams in the sourcetable" +
                (Rover ? ", nearest first." : "."));
    if (Sourcetable) Sourcetable->deleteLater();
    Sourcetable = new SourcetableDialog(SourcetableRows(table, Rover), this);
    Sourcetable->setAttribute(Qt::WA_DeleteOnClose);
    // On accept the caster field is parsed again at that moment, so edits made while the dialog
    // was open are kept and only the mountpoint is replaced. If the field no longer parses or
    // nothing was chosen, it is left alone.
    connect(Sourcetable, &QDialog::accepted, this, [this, dialog = Sourcetable] {
        std::string error;
        std::optional<NtripUrl> url = ParseNtripUrl(UrlEdit->text().trimmed().toStdString(), error);
        const std::string chosen = dialog ? dialog->Chosen() : std::string();
        if (!url || chosen.empty()) return;
        url->Mountpoint = chosen;
        UrlEdit->setText(QString::fromStdString(NtripUrlText(*url)));
    });
    // open() shows the dialog window-modal and returns at once; the choice arrives later through
    // the accepted signal.
    Sourcetable->open();
}

} // namespace veltrano
