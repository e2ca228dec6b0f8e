// veltrano-cli convert: the NMEA file that binary playback writes, from a BINR or BINR2 file.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "core/app/file_names.h"
#include "core/app/pipeline.h"
#include "core/protocols/nmea_file_writer.h"
#include "io/output_file.h"
#include "output_path.h"
#include "stream_feed.h"

namespace veltrano::cli {

namespace {

constexpr const char* kConvertUsage =
    "usage: veltrano-cli convert [--protocol binr|binr2] [--force] FILE [-o OUT]\n"
    "\n"
    "Decodes the BINR or BINR2 recording FILE and writes the NMEA sentences that playback\n"
    "writes beside it: GGA, RMC, GSA and the RMS sentence for every solution, GSV for every\n"
    "satellite message and the version sentence. Prints the output path and the counts.\n"
    "\n";

// Keeps the input's folder and replaces only the file name. "logs/run.dat" becomes "logs/" joined
// with GeneratedNmeaFileName("run.dat").
std::string DefaultOutputPath(const std::string& input) {
    const std::filesystem::path path(input);
    return (path.parent_path() / GeneratedNmeaFileName(path.filename().string())).string();
}

// The output path: -o OUT, or the default beside the input; an exit status when there is none.
std::optional<int> ChooseOutput(const CommandArgs& args, std::string& output) {
    const std::string& path = args.Path;
    // The protocol is checked before any output path is chosen. Any protocol that is not binary is
    // reported as either NMEA or RTCM 3, and either one ends with the usage exit status.
    if (!IsBinaryProtocol(args.Protocol)) {
        std::fprintf(
            stderr, "veltrano-cli convert: '%s' is %s; convert reads BINR or BINR2 recordings\n",
            path.c_str(), args.Protocol == kProtocolNmea ? "NMEA already" : "RTCM 3 corrections");
        return kExitUsage;
    }
    output = args.Output;
    if (output.empty()) {
        // Standard input has no folder to put a default output beside, so -o is required.
        if (path == "-") {
            std::fputs("veltrano-cli convert: reading standard input needs -o OUT\n", stderr);
            return kExitUsage;
        }
        output = DefaultOutputPath(path);
    }
    return std::nullopt;
}

struct ConvertCounts {
    uint64_t Frames = 0;
    uint64_t Errors = 0;
};

// Feeds the whole input through the pipeline's dispatch rows, which write the NMEA file.
bool FeedThrough(ByteSource& source, const std::string& path, ProtocolKind protocol, Pipeline& pipe,
                 ConvertCounts& counts, std::string& error) {
    // A negative result is a rejection covering count bytes, and all of them are added to Errors.
    // Any other result counts as one frame and is dispatched, which is how the NMEA file gets
    // written.
    auto onResult = [&](uint64_t, int result, uint32_t count) {
        if (result < 0) {
            counts.Errors += count;
            return;
        }
        ++counts.Frames;
        pipe.Dispatch(protocol, result, false);
    };
    // For a stream Size() is 0.
    ProgressLine progress("converting", path, source.Size());
    const bool ok = FeedAll(
        source, protocol, pipe, onResult, [&](uint64_t bytes) { progress.Update(bytes); }, error);
    progress.Finish();
    return ok;
}

} // namespace

int RunConvert(int argc, char** argv) {
    CommandArgs args;
    CommandLine line("convert", kConvertUsage);
    AddInputOptions(line, args,
                    "binr or binr2; by default taken from the file name (.b2: binr2, .dat: binr)");
    line.Table.Add({OutputOption(args, "output file, replaced when complete; by default FILE's "
                                       "name up to its\nfirst dot + \"nme\", in FILE's folder, "
                                       "which is never replaced unless\n--force is given"),
                    ForceOption(args)});
    // Order matters: options first, then the protocol (from --protocol or the name), then the
    // output path. All of this happens before the input is opened.
    if (const auto exit = line.Parse(argc, argv)) return *exit;
    if (const auto exit = ResolveInput(line, args)) return *exit;
    std::string output;
    if (const auto exit = ChooseOutput(args, output)) return *exit;

    ByteSource source;
    std::string error;
    if (!source.Open(args.Path, error)) {
        std::fprintf(stderr, "veltrano-cli convert: %s\n", error.c_str());
        return kExitFailure;
    }
    // The output is checked only once the input has opened.
    if (!OutputAllowed("convert", args, output)) return kExitFailure;
    // The program's own dispatch rows write the file, as a playback outside synchronisation.
    auto pipe = std::make_unique<Pipeline>();
    NmeaFileWriter& writer = pipe->NmeaFile;
    writer.SetOutput(std::make_unique<OutputFile>());
    // An earlier output stays whole until the new one is complete.
    if (!writer.OpenNmeaFileReplacement(output)) {
        std::fprintf(stderr, "veltrano-cli convert: cannot create %s: %s\n", output.c_str(),
                     writer.ErrorText().c_str());
        return kExitFailure;
    }

    ConvertCounts counts;
    const bool ok = FeedThrough(source, args.Path, args.Protocol, *pipe, counts, error);
    if (!ok) {
        // After a failed read the partial replacement is thrown away.
        writer.DiscardNmeaFile();
        std::fprintf(stderr, "veltrano-cli convert: %s\n", error.c_str());
        return kExitFailure;
    }
    // Closing completes the replacement; a failure there is reported with the writer's error text.
    const bool written = writer.CloseNmeaFile();
    if (!written) {
        std::fprintf(stderr, "veltrano-cli convert: %s: %s\n", output.c_str(),
                     writer.ErrorText().c_str());
        return kExitFailure;
    }
    std::printf("%s\n", output.c_str());
    std::printf("frames: %llu, errors: %llu, sentences written: %llu\n",
                static_cast<unsigned long long>(counts.Frames),
                static_cast<unsigned long long>(counts.Errors),
                static_cast<unsigned long long>(writer.SentencesWritten()));
    return kExitOk;
}

} // namespace veltrano::cli
