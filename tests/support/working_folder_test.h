// Test fixture: a fresh folder of the test's own, made the working folder while it runs (files
// named after a receiver go to the working folder, as a user's would).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltrano::test {

class WorkingFolderTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() /
              ("veltrano-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Dir);
    }
    void TearDown() override {
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Dir);
    }

    // The files of the folder with this extension, by name.
    std::vector<std::filesystem::path> Files(const std::string& extension) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(Dir))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path Dir;
    std::filesystem::path Previous;
};

} // namespace veltrano::test
