// RecordFile: the raw record file, written unchanged and reopened at intervals so that little
// of a recording waits in write buffers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace veltrano {

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { Close(); }

    // Creates `name` empty for binary writing; false if it cannot be created.
    bool Create(const std::string& name);
    // Closes the file and opens `name` again for appending; false (and closed) if that fails.
    bool Reopen(const std::string& name);
    void Close();
    bool IsOpen() const { return File != nullptr; }

    // Bytes written; fewer than given when the disk is full. Nothing is written while closed.
    size_t Write(const uint8_t* data, size_t length);

private:
    std::FILE* File = nullptr;
};

} // namespace veltrano
