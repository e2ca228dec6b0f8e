// Feeding a whole byte source through the pipeline's decoder of one protocol.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "core/app/pipeline.h"
#include "core/app/protocol_kind.h"

namespace veltrano::cli {

// Calls onResult(offset just after the completing byte, result, count) for every non-zero
// decoder result (count > 1: that many rejected bytes in a row, ending at offset) and
// onChunk(bytes read so far) after every chunk. False on a read error.
template <typename OnResult, typename OnChunk>
bool FeedAll(ByteSource& source, ProtocolKind protocol, Pipeline& pipe, OnResult&& onResult,
             OnChunk&& onChunk, std::string& error) {
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t base = 0;
    for (;;) {
        const long n = source.Read(buffer.data(), buffer.size(), error);
        if (n < 0) return false;
        if (n == 0) return true;
        pipe.FeedDecoder(protocol, std::span(buffer.data(), static_cast<size_t>(n)),
                         [&](size_t used, int result, uint32_t count) {
                             onResult(base + used, result, count);
                             return true;
                         });
        base += static_cast<uint64_t>(n);
        onChunk(base);
    }
}

} // namespace veltrano::cli
