// Owner-only secret files, checked on the open file so the mode cannot change between check and
// read.
#include "io/secret_file.h"
#include "io/output_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrano {

namespace {

// Only this many bytes are looked at, so a longer file yields a line taken from its first 4096
// bytes.
constexpr ssize_t kMaxSecretFileBytes = 4096;

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString SecretFilePath(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/veltrano/" +
           name;
}

std::optional<std::string> ReadSecretFile(const QString& path, bool* warned) {
    if (path.isEmpty()) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO in the file's place must not hang the caller.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> secret;
    // Type and mode come from fstat on the descriptor already open, not from the path. A FIFO, a
    // directory or any other non-regular file gives nullopt without a warning.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The mask keeps the setuid, setgid and sticky bits too, so for example 04600 is rejected
        // like 0644: only exactly 0600 or 0400 pass.
        const mode_t mode = info.st_mode & 07777;
        if (mode == 0600 || mode == 0400) {
            QByteArray bytes(kMaxSecretFileBytes, '\0');
            const ssize_t n = ::read(fd, bytes.data(), kMaxSecretFileBytes);
            if (n > 0) {
                // Only the first line is kept, with blanks on both ends trimmed: "key \r\nrest"
                // gives "key". A first line that is empty or blank gives nullopt.
                const QByteArray line = bytes.left(n).split('\n').front().trimmed();
                if (!line.isEmpty()) secret = line.toStdString();
            }
        } else if (warned == nullptr || !*warned) {
            std::fprintf(stderr,
                         "veltrano: %s ignored: it must be readable by its owner only "
                         "(chmod 600)\n",
                         name.constData());
            if (warned != nullptr) *warned = true;
        }
    }
    ::close(fd);
    return secret;
}

bool WriteSecretFile(const QString& path, const std::string& secret, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is set to 0700 only when it is made here; an existing folder keeps its mode.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            if (error) *error = "cannot make the folder " + folder;
            return false;
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // A new file made owner-only from its first byte, then put in place whole.
    OutputFile out;
    out.SetFileMode(0600);
    // The trailing newline makes the secret the file's only line, which is what ReadSecretFile
    // reads back.
    const std::string text = secret + "\n";
    if (!out.CreateReplacement(QFile::encodeName(path).toStdString()) ||
        !out.Write(text.data(), text.size()) || !out.Close()) {
        // The error is read before Discard, so the message names the step that failed: creating,
        // writing or closing.
        const int failure = out.Error();
        out.Discard();
        if (error) *error = path + ": " + Reason(failure);
        return false;
    }
    return true;
}

} // namespace veltrano
