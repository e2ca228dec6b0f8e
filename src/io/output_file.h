// OutputFile: a file written straight to the kernel through a POSIX descriptor, with no buffer of
// its own, so a crash of the program loses nothing that Write accepted and every failure shows
// at the call that caused it. As a replacement it is written beside the file it replaces and
// renamed over it only once complete and on the storage.
#pragma once

#include <string>
#include <string_view>

#include "core/protocols/file_output.h"

namespace veltrano {

class OutputFile : public FileOutput {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A replacement not closed by then is discarded.
    ~OutputFile() override;

    // Each open closes what was open before (ignoring that close's result; a replacement open
    // before is discarded).
    bool Create(const std::string& name) override;
    // Writes to a new hidden file in `name`'s folder (".NAME.part" and a random number). A link
    // at `name` stays: the file it points to is the one replaced. The new file takes the old
    // one's permissions. A device or pipe under `name` is written directly.
    bool CreateReplacement(const std::string& name) override;
    // The permission bits a replacement gets from its first byte, in place of the old file's
    // (for a secret: 0600 whatever the old file allowed); 0, the default, keeps the old file's.
    void SetFileMode(unsigned mode) { FileMode = mode; }
    // Opens `name` for writing at its end, creating it when missing.
    bool OpenAppend(const std::string& name);
    // Retries interrupted and short writes until every byte is written. On an error the bytes
    // of this call that were written are cut off again where the file allows it.
    bool Write(const void* data, size_t length) override;
    // Asks the kernel to put the written data on the storage. A file that cannot be synced (a
    // pipe, a character device) counts as synced.
    bool Sync();
    // A replacement is synced, closed, renamed over its target and the folder synced, so that
    // after a crash the name holds the old file or the new one, whole; on any failure the new
    // file is removed.
    bool Close() override;
    void Discard() override;
    bool IsOpen() const override { return Descriptor >= 0; }

    // errno of the last failure, 0 when none.
    int Error() const { return LastError; }
    std::string ErrorText() const override;

private:
    bool Open(const std::string& name, int flags);
    bool PutInPlace();
    void CutBack(size_t done);
    bool Fail(int error);

    int Descriptor = -1;
    int LastError = 0;
    std::string Target;    // what a replacement replaces; empty for a file written in place
    std::string Temporary; // the replacement's own name until it is renamed
    unsigned FileMode = 0;
};

// Replaces `path` with `text` through an OutputFile replacement; false
// with "PATH: reason" in `error`, the old file left whole.
bool ReplaceFileContents(const std::string& path, std::string_view text, std::string& error);

} // namespace veltrano
