// Record file creation, writing and the periodic safe point.
#include "io/record_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/app/action_state.h"

namespace veltrano {

bool RecordFile::Create(const std::string& name) {
    // Closing first syncs and shuts a file still open from an earlier recording; FailedError is
    // cleared after that close, so a failure recorded by it does not carry over to the new file.
    Close();
    FailedError = 0;
    Name = name;
    return File.Create(name) || Fail();
}

bool RecordFile::Append(const uint8_t* data, size_t length, uint64_t totalAfter) {
    // Reopen runs only after the write succeeded and only when RecordReopenDue accepts the running
    // total; it always reopens under the name given to Create.
    return Write(data, length) && (!RecordReopenDue(totalAfter) || Reopen(Name));
}

void RecordFile::Discard() {
    Close();
    std::error_code ignored;
    // Only a file that exists and is still zero bytes long is removed. Errors go to `ignored`, so
    // a failing check leaves the file in place rather than throwing.
    if (!Name.empty() && std::filesystem::is_regular_file(Name, ignored) &&
        std::filesystem::file_size(Name, ignored) == 0) {
        std::filesystem::remove(Name, ignored);
    }
}

bool RecordFile::Write(const uint8_t* data, size_t length) {
    if (!File.IsOpen()) return false;
    return File.Write(data, length) || Fail();
}

bool RecordFile::Reopen(const std::string& name) {
    if (!File.IsOpen()) return false;
    // Syncing before the close makes the safe point cover every byte written so far.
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
    // The errno is taken before closing, so FailureText reports the failing call. Once closed,
    // Write and Reopen return false at their IsOpen check.
    FailedError = File.Error();
    File.Close();
    return false;
}

} // namespace veltrano
