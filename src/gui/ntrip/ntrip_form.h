// TNtripForm: the "NTRIP" window: corrections from a caster for the receiver (address, password,
// version, GGA interval, the sourcetable, the connection's status) and the sharing of the
// receiver's stream with other programs, raw or as a one-mountpoint caster.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>
#include <optional>

#include "core/app/protocol_kind.h"
#include "core/ntrip/sourcetable.h"
#include "gui/app/frame_form.h"
#include "gui/app/secret_store.h"
#include "io/ntrip_client.h"

namespace veltrano {

class SourcetableDialog;

class TNtripForm : public TFrameForm {
    Q_OBJECT

public:
    // Environment variables whose password, when set, wins over the stored one.
    static constexpr const char* kNtripPasswordVariable = "VELTRANO_NTRIP_PASSWORD";
    static constexpr const char* kCasterPasswordVariable = "VELTRANO_CASTER_PASSWORD";

    explicit TNtripForm(Veltrano& owner);

    void ApplySettings(const Settings& settings) override;
    void StoreSettings(Settings& settings) const override;

    // Shows the window under `anchor` (the control panel), or hides it when it is shown.
    void ToggleUnder(const QWidget& anchor);

    // Client: connects to the address's mountpoint, or disconnects.
    void ConnectButtonClick();
    // Fetches the caster's sourcetable and lists its streams, nearest first.
    void SourcetableButtonClick();
    // The recorded receiver's newest fix (the run gives it to the caster's GGA and the shared
    // station): the sourcetable's order and the status line follow it.
    void RoverPosition(double latitudeDeg, double longitudeDeg);
    // The protocol the receiver speaks: the shared caster's sourcetable names it when the
    // stream carries no RTCM 3.
    void StreamProtocol(ProtocolKind protocol) { SharedProtocol = protocol; }

    // Server: starts or stops sharing the receiver's stream.
    void ShareButtonClick();

    QLineEdit* UrlEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QComboBox* VersionBox = nullptr; // "1.0", "2.0"
    QSpinBox* GgaSpin = nullptr;
    QPushButton* SourcetableButton = nullptr;
    QPushButton* ConnectButton = nullptr;
    QLabel* StatusLabel = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QSpinBox* PortSpin = nullptr;
    QSpinBox* MaxClientsSpin = nullptr;
    QLineEdit* MountEdit = nullptr;
    QLineEdit* CasterUserEdit = nullptr;
    QLineEdit* CasterPasswordEdit = nullptr;
    QPushButton* ShareButton = nullptr;
    QLabel* ClientsLabel = nullptr;
    // Password storage, refusals and the server's last event, for the user.
    QLabel* MessageLabel = nullptr;
    // The list of the last fetched sourcetable while it is open.
    QPointer<SourcetableDialog> Sourcetable;

    SecretStore NtripPassword;
    SecretStore CasterPassword;

private:
    void BuildClientRows();
    void BuildShareRows();
    // The client's request from the controls; nullopt with the reason shown when it cannot be.
    std::optional<NtripClientSettings> ClientSettings(bool forTable);
    // A typed password is stored for the next time and used now; else the stored one.
    std::string TakePassword(QLineEdit* edit, SecretStore& store);
    void ShowStatus();
    void ShowTable(const veltrano::Sourcetable& table);
    void ShowPasswordState();
    void ShowClients(int count);
    void ShowMessage(const QString& text);
    void EnableShareFields(bool enabled);

    NtripClient TableClient; // the sourcetable's fetch, apart from the running stream
    std::optional<RoverDegrees> Rover;
    ProtocolKind SharedProtocol = kProtocolNmea;
};

} // namespace veltrano
