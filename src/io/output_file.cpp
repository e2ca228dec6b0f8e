// OutputFile: unbuffered writes through a POSIX file descriptor.
#include "io/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace veltrano {

OutputFile::~OutputFile() {
    Close();
}

bool OutputFile::Create(const std::string& name) {
    return Open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
}

bool OutputFile::OpenAppend(const std::string& name) {
    return Open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
}

bool OutputFile::Open(const std::string& name, int flags) {
    Close();
    LastError = 0;
    int fd = -1;
    do {
        fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR); // a FIFO's open waits and can be interrupted
    if (fd < 0) return Fail(errno);
    Descriptor = fd;
    return true;
}

bool OutputFile::Write(const void* data, size_t length) {
    if (Descriptor < 0) return Fail(EBADF);
    const char* next = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t written = ::write(Descriptor, next + done, length - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // write() returns 0 for a non-empty buffer only when the device takes nothing more.
            const int error = written < 0 ? errno : EIO;
            CutBack(done);
            return Fail(error);
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// A failed write leaves the file as it was before it, not ending in part of the data (a sentence
// cut short): the bytes that did fit are cut off again. Pipes and devices cannot be cut.
void OutputFile::CutBack(size_t done) {
    if (done == 0) return;
    const off_t end = ::lseek(Descriptor, 0, SEEK_CUR);
    if (end < static_cast<off_t>(done)) return;
    const off_t start = end - static_cast<off_t>(done);
    if (::ftruncate(Descriptor, start) == 0) ::lseek(Descriptor, start, SEEK_SET);
}

bool OutputFile::Sync() {
    if (Descriptor < 0) return Fail(EBADF);
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    const int result = ::fdatasync(Descriptor);
#else
    const int result = ::fsync(Descriptor);
#endif
    // EINVAL and EROFS: a pipe, socket or device, with nothing there to sync.
    if (result == 0 || errno == EINVAL || errno == EROFS) return true;
    return Fail(errno);
}

bool OutputFile::Close() {
    if (Descriptor < 0) return true;
    const int fd = Descriptor;
    Descriptor = -1;
    // Linux releases the descriptor even when close() is interrupted, so it is never retried.
    if (::close(fd) == 0 || errno == EINTR) return true;
    return Fail(errno);
}

std::string OutputFile::ErrorText() const {
    return LastError == 0 ? std::string() : std::generic_category().message(LastError);
}

bool OutputFile::Fail(int error) {
    LastError = error;
    return false;
}

} // namespace veltrano
