// Output checks and the progress line of the file-writing commands.
#include "output_path.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace veltrano::cli {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

bool OutputAllowed(const char* command, const CommandArgs& args, const std::string& output) {
    if (SameFile(args.Path, output)) {
        std::fprintf(stderr, "veltrano-cli %s: the output %s would overwrite the input\n", command,
                     output.c_str());
        return false;
    }
    // A file beside the input may be the only copy of an earlier output or a log of its own.
    if (args.Output.empty() && !args.Force && PathExists(output)) {
        std::fprintf(stderr,
                     "veltrano-cli %s: %s exists; give --force to replace it or -o OUT to "
                     "write elsewhere\n",
                     command, output.c_str());
        return false;
    }
    return true;
}

ProgressLine::ProgressLine(const char* verb, std::string path, uint64_t size)
    : Verb(verb), Path(std::move(path)), Size(size),
      Shown(isatty(STDERR_FILENO) && size > (64u << 20)) {}

void ProgressLine::Update(uint64_t bytes) {
    if (!Shown) return;
    const int percent = static_cast<int>(bytes * 100 / Size);
    if (percent == Percent) return;
    Percent = percent;
    std::fprintf(stderr, "\r%s %s: %d%%", Verb, Path.c_str(), percent);
}

void ProgressLine::Finish() {
    if (Shown) std::fputs("\n", stderr);
}

} // namespace veltrano::cli
