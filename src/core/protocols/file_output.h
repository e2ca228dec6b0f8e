// FileOutput: a file that text or bytes are written to, as the core sees it. The operating-system
// file behind it lives in io; tests put a fake in its place.
#pragma once

#include <cstddef>
#include <string>

namespace veltrano {

class FileOutput {
public:
    virtual ~FileOutput() = default;
    // Creates `name` empty (truncating what was there); false on failure.
    virtual bool Create(const std::string& name) = 0;
    // Starts a new file beside `name` that takes its place, whole, only at a successful Close();
    // until then, and when anything fails, the file under `name` stays as it was.
    virtual bool CreateReplacement(const std::string& name) = 0;
    // Hands all `length` bytes to the system, or returns false.
    virtual bool Write(const void* data, size_t length) = 0;
    // False when the close (for a replacement: putting it in place) failed; true and harmless
    // when nothing is open.
    virtual bool Close() = 0;
    // Closes without putting a replacement in place: it is removed and the old file stays. A file
    // made by Create is only closed.
    virtual void Discard() = 0;
    virtual bool IsOpen() const = 0;
    // Why the last call failed, such as "No space left on device".
    virtual std::string ErrorText() const = 0;
};

} // namespace veltrano
