// Test fixture: a fresh folder of the test's own, made the working folder while it runs (files
// named after a receiver go to the working folder, as a user's would).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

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

    std::filesystem::path Dir;
    std::filesystem::path Previous;
};

} // namespace veltrano::test
