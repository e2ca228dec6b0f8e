// OutputFile: unbuffered writes through a POSIX file descriptor, in place or as a replacement.
#include "io/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace veltrano {

namespace {

constexpr int kLinkHops = 40; // as the kernel's own limit for a path

// The file a name stands for: a link is followed to the file it points to (which may not exist
// yet), so replacing it keeps the link.
std::filesystem::path LinkTarget(std::filesystem::path path, std::error_code& error) {
    for (int hops = 0; hops < kLinkHops; ++hops) {
        const auto type = std::filesystem::symlink_status(path, error).type();
        if (type == std::filesystem::file_type::not_found) error.clear(); // a new file
        if (error || type != std::filesystem::file_type::symlink) break;
        const std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// A rename is on the storage only once its folder is.
int SyncFolder(const std::filesystem::path& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int result = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return result;
}

} // namespace

OutputFile::~OutputFile() {
    if (Temporary.empty())
        Close();
    else
        Discard();
}

bool OutputFile::Create(const std::string& name) {
    return Open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
}

bool OutputFile::OpenAppend(const std::string& name) {
    return Open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
}

bool OutputFile::CreateReplacement(const std::string& name) {
    namespace fs = std::filesystem;
    if (Descriptor >= 0 || !Temporary.empty()) Discard();
    LastError = 0;
    std::error_code error;
    const fs::path target = LinkTarget(name, error);
    if (error) return Fail(error.value());
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) return Fail(EISDIR);
    // A device or a pipe (/dev/stdout, a FIFO) is written as it is: a rename would take its name.
    if (exists && !S_ISREG(old.st_mode)) return Create(target.string());
    std::random_device random;
    const std::string hidden = std::string(1, '.').append(target.filename().string()) + ".part";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // O_EXCL: never write through a file that is there already, whoever made it.
        const fs::path temporary = target.parent_path() / (hidden + std::to_string(random()));
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                   FileMode != 0 ? FileMode : 0666);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return Fail(errno);
        if (FileMode != 0 || exists) ::fchmod(fd, FileMode != 0 ? FileMode : old.st_mode & 07777);
        Descriptor = fd;
        Target = target.string();
        Temporary = temporary.string();
        return true;
    }
    return Fail(EEXIST);
}

bool OutputFile::Open(const std::string& name, int flags) {
    if (!Temporary.empty()) Discard();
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
    if (!Temporary.empty()) return PutInPlace();
    if (Descriptor < 0) return true;
    const int fd = Descriptor;
    Descriptor = -1;
    // Linux releases the descriptor even when close() is interrupted, so it is never retried.
    if (::close(fd) == 0 || errno == EINTR) return true;
    return Fail(errno);
}

// Synced before the rename: otherwise a crash soon after can leave the name on an empty file.
bool OutputFile::PutInPlace() {
    int error = Descriptor < 0 ? EBADF : 0;
    if (error == 0 && !Sync()) error = LastError;
    if (Descriptor >= 0) {
        if (::close(Descriptor) != 0 && errno != EINTR && error == 0) error = errno;
        Descriptor = -1;
    }
    if (error == 0 && ::rename(Temporary.c_str(), Target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(Temporary.c_str());
    } else {
        error = SyncFolder(std::filesystem::path(Target).parent_path());
    }
    Temporary.clear();
    Target.clear();
    return error == 0 || Fail(error);
}

void OutputFile::Discard() {
    if (Descriptor >= 0) ::close(Descriptor);
    Descriptor = -1;
    if (!Temporary.empty()) ::unlink(Temporary.c_str());
    Temporary.clear();
    Target.clear();
}

std::string OutputFile::ErrorText() const {
    return LastError == 0 ? std::string() : std::generic_category().message(LastError);
}

bool OutputFile::Fail(int error) {
    LastError = error;
    return false;
}

bool ReplaceFileContents(const std::string& path, std::string_view text, std::string& error) {
    OutputFile out;
    const bool ok =
        out.CreateReplacement(path) && out.Write(text.data(), text.size()) && out.Close();
    if (!ok) {
        error = path + ": " + out.ErrorText();
        out.Discard();
    }
    return ok;
}

} // namespace veltrano
