// Owner-only secret files, checked on the open file so the mode cannot change between check and
// read.
#include "io/secret_file.h"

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

constexpr ssize_t kMaxSecretFileBytes = 4096;

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const mode_t mode = info.st_mode & 07777;
        if (mode == 0600 || mode == 0400) {
            QByteArray bytes(kMaxSecretFileBytes, '\0');
            const ssize_t n = ::read(fd, bytes.data(), kMaxSecretFileBytes);
            if (n > 0) {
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
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            if (error) *error = "cannot make the folder " + folder;
            return false;
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // A new file made owner-only from its first byte, then put in place whole.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    ::unlink(temporary.constData());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = path + ": " + Reason(errno);
        return false;
    }
    const bool written = WriteAll(fd, secret + "\n") && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        const int failure = written ? errno : writeError;
        ::unlink(temporary.constData());
        if (error) *error = path + ": " + Reason(failure);
        return false;
    }
    return true;
}

} // namespace veltrano
