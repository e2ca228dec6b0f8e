// Recording output with a large stdio buffer.
#include "recording_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace veltrano::sim {

// Writes the greeting first, then epochs one at a time, until a limit is reached or a write fails;
// the result counts every byte and epoch written, the greeting included in the bytes.
RecordingResult WriteRecording(ReceiverModel& model, const std::string& path, double durationS,
                               uint64_t sizeBytes) {
    RecordingResult result;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        result.Error = "cannot create " + path + ": " + std::strerror(errno);
        return result;
    }
    // The 1 MiB buffer must stay alive until fclose has flushed it; the unique_ptr frees it only
    // when the function returns, after fclose.
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    std::setvbuf(file, buffer.get(), _IOFBF, 1 << 20);
    auto put = [&](const Bytes& bytes) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            return false;
        result.Bytes += bytes.size();
        return true;
    };
    bool ok = put(model.Greeting());
    // Half up; the duration is never negative.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    const auto limitMs = static_cast<int64_t>(durationS * 1000.0 + 0.5);
    while (ok) {
        if (sizeBytes > 0 && result.Bytes >= sizeBytes) break;
        // The epoch is made before the time check, so the one whose ElapsedMs reaches the limit is
        // generated but not written or counted.
        const Bytes epoch = model.NextEpoch();
        if (durationS > 0 && model.ElapsedMs() >= limitMs) break;
        ok = put(epoch);
        ++result.Epochs;
    }
    // fclose flushes the buffered bytes, so a write failure may only show here; errno then
    // describes it.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        result.Error = "cannot write " + path + ": " + std::strerror(errno);
        return result;
    }
    result.Ok = true;
    return result;
}

} // namespace veltrano::sim
