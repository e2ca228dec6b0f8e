// Main window: the file named on the command line or dropped on the window, which selects the
// protocol by its name; the settings are read at the first show.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "core/app/file_names.h"
#include "gui/app/main_form.h"
#include "gui/app/veltrano.h"

namespace veltrano {

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!StartupDone) {
        StartupDone = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    OpenStartupFile(Owner.StartupArguments);
}

void TMainForm::OpenStartupFile(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        LoadSettings();
        return;
    }
    // The settings are those of the folder the program starts in (or the user's), never a
    // file lying beside the recording: that one may come from someone else.
    LoadSettings();
    const QFileInfo file(arguments.front());
    QDir::setCurrent(file.absolutePath());
    const std::string name = file.fileName().toStdString();
    const auto protocol = ProtocolFromFileName(name);
    if (!protocol) return;
    ProtComboBox->setCurrentIndex(*protocol);
    Owner.Run->Use.Protocol = *protocol;
    ApplyProtocolLooks();
    FileLabel->setText(file.fileName());
    RewindButtonClick(false);
    if (Owner.Run->State() == ActionState::Ff) StartupRun = Owner.Run->RunNumber();
}

void TMainForm::AcceptDroppedFile(const QString& path) {
    const QFileInfo file(path.left(259));
    QDir::setCurrent(file.absolutePath());
    const auto protocol = ProtocolFromFileName(file.fileName().toStdString());
    if (!protocol) return;
    ProtComboBox->setCurrentIndex(*protocol);
    Owner.Run->Use.Protocol = *protocol;
    ApplyProtocolLooks();
    FileLabel->setText(file.fileName());
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    AcceptDroppedFile(urls.front().toLocalFile());
    event->acceptProposedAction();
}

} // namespace veltrano
