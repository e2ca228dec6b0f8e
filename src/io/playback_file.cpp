// Opening and reading a played file; fseeko/ftello keep lengths beyond 2 GiB.
#include "io/playback_file.h"

#include <sys/stat.h>

namespace veltrano {

bool PlaybackFile::Open(const std::string& name) {
    Close();
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return false;
    struct stat info {};
    // A folder opens for reading on Linux but is no recording.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return false;
    }
    File = file;
    FileLength = static_cast<int64_t>(info.st_size);
    return true;
}

void PlaybackFile::Close() {
    if (File) std::fclose(File);
    File = nullptr;
}

size_t PlaybackFile::Read(uint8_t* buffer, size_t size) {
    if (!File) return 0;
    return std::fread(buffer, 1, size, File);
}

bool PlaybackFile::Seek(int64_t offset) {
    if (!File) return false;
    if (offset < 0) offset = 0;
    if (offset > FileLength) offset = FileLength;
    return fseeko(File, static_cast<off_t>(offset), SEEK_SET) == 0;
}

} // namespace veltrano
