// PlaybackFile: a recorded file opened for reading, with its 64-bit length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace veltrano {

class PlaybackFile {
public:
    PlaybackFile() = default;
    PlaybackFile(const PlaybackFile&) = delete;
    PlaybackFile& operator=(const PlaybackFile&) = delete;
    ~PlaybackFile() { Close(); }

    // Opens `name` (relative to the current directory) for binary reading; false if it cannot.
    bool Open(const std::string& name);
    void Close();
    bool IsOpen() const { return File != nullptr; }

    // Bytes read, fewer than asked at the end of the file or on a read error.
    size_t Read(uint8_t* buffer, size_t size);

    // The next read starts at `offset` (clamped to the file); false when the file refuses.
    bool Seek(int64_t offset);

    int64_t Length() const { return FileLength; } // bytes, taken when opened

private:
    std::FILE* File = nullptr;
    int64_t FileLength = 0;
};

} // namespace veltrano
