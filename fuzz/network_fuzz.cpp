// Fuzzes one of the parsers of network input with its check from network_checks.h; the build
// makes one target per parser and names its check in NETWORK_CHECK.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "network_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = veltrano::fuzz::NETWORK_CHECK(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
