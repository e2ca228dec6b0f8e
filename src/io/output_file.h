// OutputFile: a file written straight to the kernel through a POSIX descriptor, with no buffer of
// its own, so a crash of the program loses nothing that Write accepted and every failure shows
// at the call that caused it.
#pragma once

#include <string>

#include "core/protocols/file_output.h"

namespace veltrano {

class OutputFile : public FileOutput {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;

    // Each open closes what was open before (ignoring that close's result).
    bool Create(const std::string& name) override;
    // Opens `name` for writing at its end, creating it when missing.
    bool OpenAppend(const std::string& name);
    // Retries interrupted and short writes until every byte is written. On an error the bytes
    // of this call that were written are cut off again where the file allows it.
    bool Write(const void* data, size_t length) override;
    // Asks the kernel to put the written data on the storage. A file that cannot be synced (a
    // pipe, a character device) counts as synced.
    bool Sync();
    bool Close() override;
    bool IsOpen() const override { return Descriptor >= 0; }

    // errno of the last failure, 0 when none.
    int Error() const { return LastError; }
    std::string ErrorText() const override;

private:
    bool Open(const std::string& name, int flags);
    void CutBack(size_t done);
    bool Fail(int error);

    int Descriptor = -1;
    int LastError = 0;
};

} // namespace veltrano
