// veltrano-sim: a GNSS receiver simulator on a pseudo-terminal, a TCP port or a file.
#include <cstdio>
#include <string>

#include "live_link.h"
#include "receiver_model.h"
#include "recording_writer.h"
#include "sim_options.h"

#ifndef VELTRANO_VERSION
#define VELTRANO_VERSION "0"
#endif

int main(int argc, char** argv) {
    using namespace veltrano::sim;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::puts("veltrano-sim " VELTRANO_VERSION);
            return 0;
        }
    }
    std::string error;
    bool help = false;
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
    ReceiverModel model(*options, [](const std::string& line) {
        std::fprintf(stderr, "veltrano-sim: %s\n", line.c_str());
        std::fflush(stderr);
    });
    if (options->Output == OutputKind::File) {
        const auto size = static_cast<uint64_t>(options->SizeMb * 1048576.0);
        const RecordingResult r = WriteRecording(model, options->OutPath, options->DurationS, size);
        if (!r.Ok) {
            std::fprintf(stderr, "veltrano-sim: %s\n", r.Error.c_str());
            return 1;
        }
        std::fprintf(stderr, "veltrano-sim: wrote %llu bytes, %lld epochs to %s\n",
                     static_cast<unsigned long long>(r.Bytes), static_cast<long long>(r.Epochs),
                     options->OutPath.c_str());
        return 0;
    }
    LiveLink link(*options, model);
    return link.Run();
}
