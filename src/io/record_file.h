// RecordFile: the raw record file, written unchanged straight to the system and synced at the
// periodic reopen, so a crash loses at most what the kernel had not yet stored.
#pragma once

#include <cstdint>
#include <string>

#include "io/output_file.h"

namespace veltrano {

class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { Close(); }

    // Creates `name` empty for writing; false if it cannot be created.
    bool Create(const std::string& name);
    // True only when every byte reached the system. After a failure the file is closed and
    // nothing more is written; it holds every byte of the writes before the failing one.
    bool Write(const uint8_t* data, size_t length);
    // The periodic safe point: syncs, closes and opens `name` again for appending at its end.
    // False (and closed) on any failure, also when a write failed before.
    bool Reopen(const std::string& name);
    // A received chunk: written, and when the total after it (bytes since the recording
    // began) is at a safe point, the file is reopened under the name it was created with.
    // False on any failure, as Write and Reopen.
    bool Append(const uint8_t* data, size_t length, uint64_t totalAfter);
    // A recording that never started: closed, and removed while it is still empty.
    void Discard();
    // Syncs and closes; false when either failed. True with nothing open.
    bool Close();
    bool IsOpen() const { return File.IsOpen(); }

    // The info-line message for the last failure: "Disk is full" or "File write error: ...".
    std::string FailureText() const;

private:
    bool Fail();

    OutputFile File;
    std::string Name;    // as created
    int FailedError = 0; // errno of the last failure, 0 when none
};

} // namespace veltrano
