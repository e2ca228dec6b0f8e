// Test helper: this process's resident memory, for tests that a hostile peer cannot make the
// program hold what it sends.
#pragma once

#include <unistd.h>

#include <cstdio>

namespace veltrano::test {

// Resident bytes now (from /proc/self/statm); -1 when it cannot be read.
inline long long ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    long long size = 0;
    long long resident = -1;
    if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

} // namespace veltrano::test
