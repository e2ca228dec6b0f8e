// The application that the widget and display test runners share: a private runtime folder,
// the program's process settings, its style and font; then every test.
#pragma once

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gui/app/process_setup.h"
#include "support/private_runtime.h"

namespace veltrano::test {

// `runtimeName`: the folder under the temporary directory that stands in for XDG_RUNTIME_DIR
// when the environment has none.
inline int RunQtTests(int& argc, char** argv, const char* runtimeName) {
    UsePrivateRuntimeDir(runtimeName);
    // The user's own settings, map key file and tile cache stay out of reach: each run starts
    // with empty ones.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    PrepareProcess();
    QApplication app(argc, argv);
    SettleProcess();
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font("Liberation Sans");
    font.setPointSize(8);
    QApplication::setFont(font);
    return RUN_ALL_TESTS();
}

} // namespace veltrano::test
