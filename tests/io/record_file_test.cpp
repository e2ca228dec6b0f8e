// The record file and the unbuffered output file under it: bytes reach the system at once, and
// a full disk or a file-size limit fails the write that hits it, with a message for the user.
#include "io/output_file.h"
#include "io/record_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/file_size_limit.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

std::vector<uint8_t> Chunk(size_t length, uint8_t first) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() /
                 ("veltrano_record_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    fs::path Folder;
};

// Another reader sees each write as soon as it returns: nothing waits in a buffer of ours.
TEST_F(RecordFileTest, WrittenBytesAreVisibleBeforeClose) {
    const fs::path path = Folder / "rec.dat";
    {
        std::ofstream old(path);
        old << "an earlier recording that Create must drop";
    }
    RecordFile record;
    ASSERT_TRUE(record.Create(path.string()));
    EXPECT_EQ(ReadFile(path), "");
    const auto first = Chunk(100, 1);
    ASSERT_TRUE(record.Write(first.data(), first.size()));
    EXPECT_EQ(ReadFile(path), Text(first));

    // The safe point appends at the end, and the next write follows the earlier ones.
    ASSERT_TRUE(record.Reopen(path.string()));
    const auto second = Chunk(50, 9);
    ASSERT_TRUE(record.Write(second.data(), second.size()));
    EXPECT_EQ(ReadFile(path), Text(first) + Text(second));
    EXPECT_TRUE(record.Close());
    EXPECT_TRUE(record.Close()); // nothing open
    EXPECT_FALSE(record.IsOpen());
    EXPECT_EQ(record.FailureText(), "");
}

TEST_F(RecordFileTest, FullDiskFailsTheFirstWrite) {
    RecordFile record;
    ASSERT_TRUE(record.Create("/dev/full"));
    const auto chunk = Chunk(10, 0);
    EXPECT_FALSE(record.Write(chunk.data(), chunk.size()));
    EXPECT_EQ(record.FailureText(), "Disk is full");
    EXPECT_FALSE(record.IsOpen());
    EXPECT_FALSE(record.Write(chunk.data(), chunk.size()));
    EXPECT_FALSE(record.Reopen("/dev/full"));
    EXPECT_EQ(record.FailureText(), "Disk is full");
}

// A write that crosses the process's file-size limit fails; the chunks before it are whole in
// the file and nothing of the failing one is.
TEST_F(RecordFileTest, FileSizeLimitFailsTheWriteThatCrossesIt) {
    const fs::path path = Folder / "rec.dat";
    const std::vector<std::vector<uint8_t>> chunks = {Chunk(4000, 1), Chunk(4000, 2),
                                                      Chunk(4000, 3), Chunk(4000, 4)};
    RecordFile record;
    ASSERT_TRUE(record.Create(path.string()));
    std::string expected;
    {
        const test::FileSizeLimit limit(10000);
        ASSERT_TRUE(limit.Active());
        ASSERT_TRUE(record.Write(chunks[0].data(), chunks[0].size()));
        ASSERT_TRUE(record.Write(chunks[1].data(), chunks[1].size()));
        expected = Text(chunks[0]) + Text(chunks[1]);
        EXPECT_FALSE(record.Write(chunks[2].data(), chunks[2].size()));
        EXPECT_FALSE(record.Write(chunks[3].data(), chunks[3].size()));
    }
    EXPECT_EQ(record.FailureText(), "File write error: File too large");
    EXPECT_FALSE(record.Reopen(path.string()));
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(RecordFileTest, OpenFailuresAreReported) {
    RecordFile record;
    EXPECT_FALSE(record.Create((Folder / "no such folder" / "rec.dat").string()));
    EXPECT_EQ(record.FailureText(), "File write error: No such file or directory");
    EXPECT_TRUE(record.Close());

    const fs::path path = Folder / "rec.dat";
    ASSERT_TRUE(record.Create(path.string()));
    EXPECT_EQ(record.FailureText(), "");
    EXPECT_FALSE(record.Reopen((Folder / "gone" / "rec.dat").string()));
    EXPECT_FALSE(record.IsOpen());
}

TEST(OutputFileTest, ReportsTheSystemError) {
    OutputFile out;
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_EQ(out.Error(), EBADF);
    ASSERT_TRUE(out.Create("/dev/full"));
    EXPECT_EQ(out.Error(), 0);
    EXPECT_FALSE(out.Write("x", 1));
    EXPECT_EQ(out.Error(), ENOSPC);
    EXPECT_EQ(out.ErrorText(), "No space left on device");
    EXPECT_TRUE(out.Sync()); // a device without storage counts as synced
    EXPECT_TRUE(out.Close());
    EXPECT_FALSE(out.IsOpen());
}

} // namespace
} // namespace veltrano
