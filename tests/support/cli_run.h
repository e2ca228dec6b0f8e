// Test helper: veltrano-cli as a whole process in a folder of its own per test, and the file
// and line helpers its tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/hand_built_streams.h"
#include "support/text_file.h"

namespace veltrano::test {

struct CliRun {
    int Exit;
    std::string Out;
    std::string Err;
};

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("veltrano_cli_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Runs veltrano-cli with `args` (already shell-quoted where needed).
    CliRun Cli(const std::string& args, const std::string& input = "") {
        const std::filesystem::path out = Dir / "stdout.txt";
        const std::filesystem::path err = Dir / "stderr.txt";
        std::string command = std::string("'") + VELTRANO_CLI + "' " + args + " >'" + out.string() +
                              "' 2>'" + err.string() + "'";
        if (!input.empty()) command += " <'" + input + "'";
        const int status = std::system(command.c_str());
        return {WEXITSTATUS(status), ReadFile(out), ReadFile(err)};
    }

    std::filesystem::path Dir;
};

} // namespace veltrano::test
