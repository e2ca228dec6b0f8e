// Record file creation, writing and the periodic safe point.
#include "record_file.h"

#include <cerrno>
#include <system_error>

namespace veltrano {

bool RecordFile::Create(const std::string& name) {
    Close();
    FailedError = 0;
    return File.Create(name) || Fail();
}

bool RecordFile::Write(const uint8_t* data, size_t length) {
    if (!File.IsOpen()) return false;
    return File.Write(data, length) || Fail();
}

bool RecordFile::Reopen(const std::string& name) {
    if (!File.IsOpen()) return false;
    if (!File.Sync() || !File.Close()) return Fail();
    return File.OpenAppend(name) || Fail();
}

bool RecordFile::Close() {
    if (!File.IsOpen()) return true;
    if (!File.Sync()) return Fail();
    return File.Close() || Fail();
}

std::string RecordFile::FailureText() const {
    if (FailedError == 0) return {};
    if (FailedError == ENOSPC || FailedError == EDQUOT) return "Disk is full";
    return "File write error: " + std::generic_category().message(FailedError);
}

bool RecordFile::Fail() {
    FailedError = File.Error();
    File.Close();
    return false;
}

} // namespace veltrano
