// VeltranoApplication: the application object; an exception that escapes an event handler is
// shown in a message box and the program goes on.
#pragma once

#include <QApplication>

namespace veltrano {

class VeltranoApplication : public QApplication {
    Q_OBJECT

public:
    VeltranoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The standard exception box.
    static void ShowException(const char* what);
};

} // namespace veltrano
