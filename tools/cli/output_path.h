// Where a command writes its file: the checks convert, export and report share, and a
// progress line for long inputs.
#pragma once

#include <cstdint>
#include <string>

#include "commands.h"

namespace veltrano::cli {

bool SameFile(const std::string& a, const std::string& b);
bool PathExists(const std::string& path);

// Refuses (with a message naming `command`) to overwrite the input, or a file beside it that
// was not named with -o, unless --force was given.
bool OutputAllowed(const char* command, const CommandArgs& args, const std::string& output);

// "\r<verb> <path>: N%" on standard error, for big inputs and only where a person watches.
class ProgressLine {
public:
    ProgressLine(const char* verb, std::string path, uint64_t size);
    void Update(uint64_t bytes);
    void Finish();

private:
    const char* Verb;
    std::string Path;
    uint64_t Size;
    bool Shown;
    int Percent = -1;
};

} // namespace veltrano::cli
