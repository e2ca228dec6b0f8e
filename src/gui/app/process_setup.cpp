// Process-wide settings around the application object.
#include "gui/app/process_setup.h"

#include <QCoreApplication>

#include <clocale>
#include <unistd.h>

namespace veltrano {

void PrepareProcess() {
    // Qt takes this attribute only when it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A value the user already set is left as it is.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void SettleProcess() {
    // Only numeric formatting is reset; the other locale categories keep the user's settings.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace veltrano
