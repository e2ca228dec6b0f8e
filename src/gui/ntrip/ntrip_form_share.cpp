// TNtripForm: the sharing of the receiver's stream, raw or as a one-mountpoint caster.
#include <QHostAddress>

#include <initializer_list>

#include "core/ntrip/ntrip_request.h"
#include "gui/app/veltrano.h"
#include "gui/ntrip/ntrip_form.h"
#include "io/stream_server.h"

namespace veltrano {

// When the server is not listening the label reads "not sharing" whatever the count; while
// listening, 1 gives "1 client", and 0 or 3 give "0 clients" or "3 clients".
void TNtripForm::ShowClients(int count) {
    const StreamServer& server = *Owner.Share;
    ClientsLabel->setText(!server.Listening() ? QString("not sharing")
                          : count == 1        ? QString("1 client")
                                              : QString::number(count) + " clients");
}

// Greys out all six share settings while sharing, so the fields always show what the listening
// server uses; the Share button stays enabled so that it can stop.
void TNtripForm::EnableShareFields(bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             AddressEdit, PortSpin, MaxClientsSpin, MountEdit, CasterUserEdit, CasterPasswordEdit})
        widget->setEnabled(enabled);
}

// Toggles sharing. When listening, it closes the server and restores the button, fields and count.
// Otherwise it builds the settings, and any refusal shows its reason and returns with the server
// still closed.
void TNtripForm::ShareButtonClick() {
    StreamServer& server = *Owner.Share;
    if (server.Listening()) {
        server.Close();
        ShareButton->setText("&Start sharing");
        EnableShareFields(true);
        ShowClients(0);
        return;
    }
    StreamServerSettings settings;
    // QHostAddress takes only a numeric address here, so a host name is refused.
    if (!settings.Address.setAddress(AddressEdit->text().trimmed())) {
        ShowMessage("Share on: not an IP address");
        return;
    }
    settings.Port = static_cast<quint16>(PortSpin->value());
    settings.MaxClients = MaxClientsSpin->value();
    const std::string mount = MountEdit->text().trimmed().toStdString();
    // An empty mountpoint shares the raw stream with no caster settings; a non-empty one makes the
    // server a caster with that single mountpoint.
    if (!mount.empty()) {
        CasterSettings caster;
        caster.Mountpoint = mount;
        caster.Protocol = ProtocolName(SharedProtocol);
        caster.User = CasterUserEdit->text().trimmed().toStdString();
        // Both checks run first, and only the first non-empty error is shown, with the
        // mountpoint's ahead of the user's.
        for (const std::string& error :
             {CheckNtripMountpoint(caster.Mountpoint), CheckNtripUser(caster.User)}) {
            if (!error.empty()) {
                ShowMessage("Caster: " + QString::fromStdString(error));
                return;
            }
        }
        // A password is needed only when a user is given; an empty password, typed or stored,
        // refuses the start.
        if (!caster.User.empty()) {
            caster.Password = TakePassword(CasterPasswordEdit, CasterPassword);
            if (caster.Password.empty()) {
                ShowMessage("Caster: a user needs a password");
                return;
            }
        }
        settings.Caster = std::move(caster);
    }
    QString error;
    // On failure the button text and enabled fields stay as they were, so the user can correct
    // them and try again.
    if (!server.Listen(settings, &error)) {
        ShowMessage("Not sharing: " + error);
        return;
    }
    ShowMessage(mount.empty() ? "Sharing the receiver's stream."
                              : "Sharing the receiver's stream as mountpoint " +
                                    QString::fromStdString(mount) + ".");
    ShareButton->setText("&Stop sharing");
    EnableShareFields(false);
    // Takes the count from the server itself rather than assuming 0.
    ShowClients(server.ClientCount());
}

} // namespace veltrano
