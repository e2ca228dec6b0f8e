// veltrano-sim: a GNSS receiver simulator on a pseudo-terminal, a TCP port or a file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "live_link.h"
#include "receiver_model.h"
#include "recording_writer.h"
#include "sim_options.h"

#ifndef VELTRANO_VERSION
// Used when the build does not define the version.
#define VELTRANO_VERSION "0"
#endif

int main(int argc, char** argv) {
    using namespace veltrano::sim;
    // --version is checked before parsing, so it answers even when other arguments would fail to
    // parse.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::puts("veltrano-sim " VELTRANO_VERSION);
            return 0;
        }
    }
    std::string error;
    bool help = false;
    // Help is tested before the result, so asking for help exits 0 whatever else the arguments
    // hold; a parse failure exits 2 after printing the usage.
    const std::optional<SimOptions> options = ParseSimOptions(argc, argv, error, help);
    if (help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "veltrano-sim: %s\n", error.c_str());
        std::fputs(SimUsage().c_str(), stderr);
        return 2;
    }
    // The model reports its messages through this callback, one prefixed line each on standard
    // error.
    ReceiverModel model(*options, [](const std::string& line) {
        std::fprintf(stderr, "veltrano-sim: %s\n", line.c_str());
        std::fflush(stderr);
    });
    // The truth goes out line by line as the events happen, so that a live run can be read
    // while it lasts and a killed one keeps what it had.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> truth(nullptr, std::fclose);
    if (!options->TruthPath.empty()) {
        // "w" truncates any existing truth file.
        truth.reset(std::fopen(options->TruthPath.c_str(), "w"));
        if (!truth) {
            std::fprintf(stderr, "veltrano-sim: cannot create %s: %s\n", options->TruthPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    bool truthOk = true;
    // Every event is logged to standard error. With a truth file it also becomes one flushed JSON
    // line, and any print or flush failure is recorded in truthOk for the exit code.
    model.Injections().SetSink([&](const TruthEvent& event) {
        std::fprintf(stderr, "veltrano-sim: injected %s from %s%s%s\n",
                     InjectKindName(event.What.Kind), event.Start.c_str(),
                     event.End.empty() ? "" : " to ", event.End.c_str());
        if (truth && (std::fprintf(truth.get(), "%s\n", TruthLine(event).c_str()) < 0 ||
                      std::fflush(truth.get()) != 0))
            truthOk = false;
    });
    // Finish comes first, so events still open reach the sink before the file closes; release
    // hands the FILE to fclose, so the unique_ptr does not close it a second time.
    auto finishTruth = [&]() {
        model.Injections().Finish();
        if (truth && std::fclose(truth.release()) != 0) truthOk = false;
        if (!truthOk)
            std::fprintf(stderr, "veltrano-sim: cannot write %s\n", options->TruthPath.c_str());
        return truthOk;
    };
    if (options->Output == OutputKind::File) {
        // SizeMb counts mebibytes: 1.5 gives 1572864 bytes.
        const auto size = static_cast<uint64_t>(options->SizeMb * 1048576.0);
        const RecordingResult r = WriteRecording(model, options->OutPath, options->DurationS, size);
        // The truth is finished even when the recording failed; a recording error then decides the
        // exit code.
        const bool truthWritten = finishTruth();
        if (!r.Ok) {
            std::fprintf(stderr, "veltrano-sim: %s\n", r.Error.c_str());
            return 1;
        }
        std::fprintf(stderr, "veltrano-sim: wrote %llu bytes, %lld epochs to %s\n",
                     static_cast<unsigned long long>(r.Bytes), static_cast<long long>(r.Epochs),
                     options->OutPath.c_str());
        return truthWritten ? 0 : 1;
    }
    LiveLink link(*options, model);
    const int status = link.Run();
    // This reads as (truth ok or status nonzero) ? status : 1. A failed truth file turns a clean
    // exit into 1, and a nonzero status from Run is kept as it is.
    return finishTruth() || status != 0 ? status : 1;
}
