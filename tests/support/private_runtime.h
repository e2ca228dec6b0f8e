// A private runtime folder for Qt where the environment has none (CI, a bench run from a
// script): Qt warns without one and wants it owner-only.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace veltrano::test {

// `name`: the folder under the temporary directory that stands in for XDG_RUNTIME_DIR.
inline void UsePrivateRuntimeDir(const char* name) {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QString runtime = QDir::tempPath() + "/" + name;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
}

} // namespace veltrano::test
