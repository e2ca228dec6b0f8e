// FeedByte throughput of the three decoders on realistic streams, with a count of heap
// allocations made while decoding (the per-byte path must make none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/protocols/binr2_decoder.h"
#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_reader.h"
#include "core/review/seek_index.h"
#include "support/hand_built_streams.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

} // namespace

// Replaces the global allocator so that every new expression in the process is counted. A
// zero-byte request is turned into one byte because malloc(0) may return null, which would
// otherwise be thrown as bad_alloc.
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every block came from malloc in the replaced operator new, so it is released with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The sized form ignores the size and frees like the unsized one.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace fs = std::filesystem;
// 8 << 20 = 8,388,608 bytes, the least length of each benchmark stream.
constexpr size_t kStreamSize = 8u << 20;

// A missing or unreadable file gives an empty string, which BinaryStream treats like an absent
// one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Appends whole copies of unit until kStreamSize is reached, so the stream ends on a unit boundary
// and overshoots by less than one unit. For example, a 3,000,000-byte unit gives 9,000,000 bytes.
// The reserve covers that overshoot, and an empty unit returns at once so the loop cannot run
// forever.
std::vector<uint8_t> Repeat(const std::string& unit) {
    std::vector<uint8_t> out;
    if (unit.empty()) return out;
    out.reserve(kStreamSize + unit.size());
    while (out.size() < kStreamSize)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// The real receiver logs without their comment lines, end to end.
std::vector<uint8_t> NmeaStream() {
    std::string all;
    // directory_iterator gives no set order, so the files' order in the stream may differ between
    // systems.
    for (const auto& entry : fs::directory_iterator(fs::path(VELTRANO_TEST_DATA) / "nmea-logs")) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') all += line + "\n";
    }
    return Repeat(all);
}

// The bundled demo recording when there is one, else the hand-built test stream.
std::vector<uint8_t> BinaryStream(const char* sample, const veltrano::Bytes& fallback) {
    const fs::path path = fs::path(VELTRANO_SAMPLES) / sample;
    std::string unit = fs::exists(path) ? ReadFile(path) : std::string();
    // An empty file counts as absent as well.
    if (unit.empty()) unit.assign(fallback.begin(), fallback.end());
    return Repeat(unit);
}

// One decoder is kept across passes, so its state runs on from the end of one pass into the next.
// Only the byte loop sits between the two counter reads, so allocations counts what FeedByte made,
// summed over all passes, and 0 is the expected result.
template <typename Decoder> void Feed(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    Decoder decoder;
    int64_t results = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = gAllocations.load(std::memory_order_relaxed);
        for (const uint8_t b : bytes)
            results += decoder.FeedByte(b) != 0;
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // Average nonzero FeedByte results per pass, divided by the stream's decimal megabytes. For
    // example, 40,000 results per pass over 8,388,608 bytes give about 4,768.
    state.counters["results_per_MB"] = static_cast<double>(results) /
                                       static_cast<double>(state.iterations()) /
                                       (static_cast<double>(bytes.size()) / 1e6);
    state.counters["allocations"] = static_cast<double>(allocations);
}

void BM_NmeaReader(benchmark::State& state) {
    // The static stream is built once, on the first call, before the timed loop starts.
    static const std::vector<uint8_t> bytes = NmeaStream();
    Feed<veltrano::NmeaReader>(state, bytes);
}

void BM_BinrDecoder(benchmark::State& state) {
    static const std::vector<uint8_t> bytes =
        BinaryStream("demo.dat", veltrano::test::HandBuiltBinr());
    Feed<veltrano::BinrDecoder>(state, bytes);
}

void BM_Binr2Decoder(benchmark::State& state) {
    static const std::vector<uint8_t> bytes =
        BinaryStream("demo.b2", veltrano::test::HandBuiltBinr2());
    Feed<veltrano::Binr2Decoder>(state, bytes);
}

// The seek index a review builds in the background: every solution's time and start.
void SeekIndex(benchmark::State& state, veltrano::ProtocolKind protocol,
               const std::vector<uint8_t>& bytes) {
    // A fresh builder on each pass means the index is built from nothing every time.
    size_t points = 0;
    for (auto _ : state) {
        veltrano::SeekIndexBuilder builder(protocol);
        builder.Feed(bytes);
        points = builder.Points().size();
        benchmark::DoNotOptimize(points);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    // Uses only the last pass's point count, per decimal megabyte of input.
    state.counters["solutions_per_MB"] =
        static_cast<double>(points) / (static_cast<double>(bytes.size()) / 1e6);
}

void BM_SeekIndexNmea(benchmark::State& state) {
    static const std::vector<uint8_t> bytes = NmeaStream();
    SeekIndex(state, veltrano::kProtocolNmea, bytes);
}

void BM_SeekIndexBinr2(benchmark::State& state) {
    static const std::vector<uint8_t> bytes =
        BinaryStream("demo.b2", veltrano::test::HandBuiltBinr2());
    SeekIndex(state, veltrano::kProtocolBinr2, bytes);
}

BENCHMARK(BM_NmeaReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekIndexNmea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekIndexBinr2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinrDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Binr2Decoder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
