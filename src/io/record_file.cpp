// Record file creation, writing and reopening.
#include "record_file.h"

namespace veltrano {

bool RecordFile::Create(const std::string& name) {
    Close();
    File = std::fopen(name.c_str(), "wb");
    return File != nullptr;
}

bool RecordFile::Reopen(const std::string& name) {
    Close();
    File = std::fopen(name.c_str(), "ab");
    return File != nullptr;
}

void RecordFile::Close() {
    if (File) std::fclose(File);
    File = nullptr;
}

size_t RecordFile::Write(const uint8_t* data, size_t length) {
    if (!File || length == 0) return 0;
    return std::fwrite(data, 1, length, File);
}

} // namespace veltrano
