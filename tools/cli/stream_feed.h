// Feeding a whole byte source through the decoder of one protocol.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "core/app/pipeline.h"
#include "core/app/protocol_kind.h"
#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"

namespace veltrano::cli {

struct Decoders {
    NmeaReader Nmea;
    BinrDecoder Binr;
    Binr2Decoder Binr2;
};

// Calls onResult(offset just after the completing byte, result) for every non-zero decoder
// result and onChunk(bytes read so far) after every chunk. False on a read error.
// `decoders` is Decoders or anything else with the three decoders under the same names.
template <typename DecoderSet, typename OnResult, typename OnChunk>
bool FeedAll(ByteSource& source, ProtocolKind protocol, DecoderSet& decoders, OnResult&& onResult,
             OnChunk&& onChunk, std::string& error) {
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t base = 0;
    auto run = [&](auto& decoder) {
        for (;;) {
            const long n = source.Read(buffer.data(), buffer.size(), error);
            if (n < 0) return false;
            if (n == 0) return true;
            const uint8_t* bytes = buffer.data();
            if constexpr (requires(size_t used) { decoder.FeedRun(bytes, 0, used); }) {
                const auto count = static_cast<size_t>(n);
                for (size_t i = 0; i < count;) {
                    size_t used = 0;
                    const int result = decoder.FeedRun(bytes + i, count - i, used);
                    i += used;
                    if (result != 0) onResult(base + i, result);
                }
            } else {
                for (long i = 0; i < n; ++i) {
                    const int result = decoder.FeedByte(bytes[i]);
                    if (result != 0) onResult(base + static_cast<uint64_t>(i) + 1, result);
                }
            }
            base += static_cast<uint64_t>(n);
            onChunk(base);
        }
    };
    switch (protocol) {
    case kProtocolBinr:
        return run(decoders.Binr);
    case kProtocolBinr2:
        return run(decoders.Binr2);
    case kProtocolNmea:
    default:
        return run(decoders.Nmea);
    }
}

// A pipeline's decoders as FeedAll takes them, fed through the pipeline's own operations.
struct PipelineDecoders {
    struct NmeaRuns {
        Pipeline& Pipe;
        int FeedRun(const uint8_t* data, size_t n, size_t& used) {
            return Pipe.FeedNmeaRun(data, n, used);
        }
    };
    struct BinaryBytes {
        Pipeline& Pipe;
        ProtocolKind Protocol;
        int FeedByte(uint8_t b) { return Pipe.FeedByte(Protocol, b); }
    };
    NmeaRuns Nmea;
    BinaryBytes Binr;
    BinaryBytes Binr2;
};

template <typename OnResult, typename OnChunk>
bool FeedAll(ByteSource& source, ProtocolKind protocol, Pipeline& pipe, OnResult&& onResult,
             OnChunk&& onChunk, std::string& error) {
    PipelineDecoders decoders{{pipe}, {pipe, kProtocolBinr}, {pipe, kProtocolBinr2}};
    return FeedAll(source, protocol, decoders, std::forward<OnResult>(onResult),
                   std::forward<OnChunk>(onChunk), error);
}

} // namespace veltrano::cli
