// Test fixture: one veltrano-cli command run as a whole process in a working folder of its own,
// its status lines kept in a log file the test reads and waits on.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/working_folder_test.h"
#include "tools/sim/sim_process.h"

namespace veltrano::test {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class CliProcessTest : public WorkingFolderTest {
protected:
    explicit CliProcessTest(std::string command) : Command(std::move(command)) {}

    // Starts `veltrano-cli COMMAND args`; its status lines go to Dir/COMMAND.log.
    std::unique_ptr<sim::test::SimProcess> Start(std::vector<std::string> args) {
        args.insert(args.begin(), Command);
        return std::make_unique<sim::test::SimProcess>(std::move(args), LogPath().string(),
                                                       VELTRANO_CLI);
    }
    std::filesystem::path LogPath() const { return Dir / (Command + ".log"); }
    std::string Log() const { return ReadText(LogPath()); }
    // Waits until the log holds `text`.
    bool LogHas(const std::string& text, int ms = 10000) const {
        for (int waited = 0; waited < ms; waited += 20) {
            if (Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string Command;
};

} // namespace veltrano::test
