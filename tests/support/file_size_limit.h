// Test helper: lowers the largest file size this process may write (RLIMIT_FSIZE) for one scope,
// with SIGXFSZ ignored so a write past it fails with EFBIG instead of ending the process.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace veltrano::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &Old) != 0) return;
        rlimit lowered = Old;
        lowered.rlim_cur = bytes;
        Applied = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        if (Applied) setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

    bool Active() const { return Applied; }

private:
    rlimit Old{};
    bool Applied = false;
    void (*OldHandler)(int) = SIG_DFL;
};

} // namespace veltrano::test
