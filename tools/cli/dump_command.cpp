// veltrano-cli dump: every non-zero decoder result as one JSON object per line.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "command_line.h"
#include "json_writer.h"
#include "record_json.h"
#include "stream_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kDumpUsage =
    "usage: veltrano-cli dump [--protocol nmea|binr|binr2] [--summary] FILE\n"
    "\n"
    "Feeds FILE (a recording, a device such as /dev/ttyUSB0, a TCP server tcp://HOST:PORT,\n"
    "or - for standard input) through the decoder of its protocol and prints one JSON object\n"
    "per line for every result: \"offset\" (the byte offset just after the completing byte),\n"
    "\"result\" (the sentence kind, the message ID, or -1 for a rejected sentence or frame)\n"
    "and, for accepted messages, their content.\n"
    "\n";

} // namespace

int RunDump(int argc, char** argv) {
    CommandArgs args;
    CommandLine line("dump", kDumpUsage);
    AddInputOptions(line, args);
    line.Table.Options.push_back(SummaryOption(args));
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const auto exit = ResolveInput(line, args)) return *exit;
    const std::string& path = args.Path;
    const ProtocolKind protocol = args.Protocol;
    const bool summary = args.Summary;

    ByteSource source;
    std::string error;
    if (!source.Open(path, error)) {
        std::fprintf(stderr, "veltrano-cli dump: %s\n", error.c_str());
        return kExitFailure;
    }

    // Signals are caught only for live sources, since a file ends by itself. A stop makes Read
    // return 0, so the summary and the last records still get printed.
    if (source.IsLive()) ByteSource::StopOnSignals();
    auto decoders = std::make_unique<Pipeline>();
    JsonWriter json(stdout);
    // A std::map keeps the summary lines in ascending order of result.
    std::map<int, uint64_t> counts;
    uint64_t total = 0;
    // In summary mode each result only bumps its count, and no record is built.
    auto onOne = [&](uint64_t offset, int result) {
        if (summary) {
            ++counts[result];
            return;
        }
        json.Begin(offset, result);
        // An RTCM 3 frame is given by its message number alone.
        if (result > 0 && protocol != kProtocolRtcm3) {
            if (protocol == kProtocolNmea)
                json.Fields("fields", decoders->Nmea().LastLine());
            else if (protocol == kProtocolBinr)
                WriteBinrRecord(json, result, decoders->Binr());
            else
                WriteBinr2Record(json, result, decoders->Binr2());
        }
        json.End();
    };
    // A run of rejected bytes is one record each, as they would come one at a time.
    auto onResult = [&](uint64_t offset, int result, uint32_t count) {
        // A run of count rejected bytes ending at offset gives one record per byte. With offset
        // 100 and count 3, the records are at 98, 99 and 100.
        for (uint32_t k = count; k > 0; --k)
            onOne(offset + 1 - k, result);
    };
    auto onChunk = [&](uint64_t bytes) {
        // The last byte total handed to the chunk callback is the one the summary reports as
        // "bytes".
        total = bytes;
        if (source.IsLive() && !summary) json.Flush(); // a live port shows results as they come
    };
    const bool ok = FeedAll(source, protocol, *decoders, onResult, onChunk, error);
    if (summary) {
        for (const auto& [result, count] : counts) {
            json.Raw("{\"result\":" + std::to_string(result) +
                     ",\"count\":" + std::to_string(count) + "}\n");
        }
        json.Raw("{\"bytes\":" + std::to_string(total) + "}\n");
    }
    // Output is flushed before the read result is looked at, so what was decoded still appears
    // when reading fails. A write failure is reported first.
    if (!json.Flush()) {
        std::fputs("veltrano-cli dump: cannot write the output\n", stderr);
        return kExitFailure;
    }
    if (!ok) {
        std::fprintf(stderr, "veltrano-cli dump: %s\n", error.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace veltrano::cli
