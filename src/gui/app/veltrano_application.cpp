// Application object with the exception box.
#include "gui/app/veltrano_application.h"

#include <QMessageBox>

#include <exception>

namespace veltrano {

VeltranoApplication::VeltranoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VeltranoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // All event delivery goes through this try block, so an exception thrown by any handler
        // ends up here.
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown exception");
    }
    // Reached only after an exception: the event counts as unhandled, and the program carries on.
    return false;
}

void VeltranoApplication::ShowException(const char* what) {
    // The box has no parent window. The what() text is decoded with the local 8-bit encoding.
    QMessageBox::critical(nullptr, "VELTRANO", QString::fromLocal8Bit(what));
}

} // namespace veltrano
