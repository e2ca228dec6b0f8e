// Test entry: GoogleTest, then an offscreen QApplication that all widget tests share.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include "app/process_setup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + "/veltrano-gui-tests-runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    veltrano::PrepareProcess();
    QApplication app(argc, argv);
    veltrano::SettleProcess();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font("Liberation Sans");
    font.setPointSize(8);
    QApplication::setFont(font);
    return RUN_ALL_TESTS();
}
