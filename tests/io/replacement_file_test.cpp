// Files replaced whole or not at all: a replacement is written beside its file and takes the
// name only once complete; a failure (a file-size limit stands in for a full disk), a discard or
// a process ending midway leaves the old file as it was and nothing beside it.
#include "core/app/ini_file.h"
#include "io/output_file.h"
#include "io/secret_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/file_size_limit.h"
#include "support/text_file.h"

namespace veltrano {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

class ReplacementFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("veltrano_replace_" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }
    long Entries() const { return std::distance(fs::directory_iterator(Folder), {}); }
    void Put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path Folder;
};

TEST_F(ReplacementFileTest, FailedWriteKeepsTheOldFileAndLeavesNothingBeside) {
    const fs::path path = Folder / "old.gpx";
    const std::string old(17111, 'o');
    Put(path, old);
    const std::string large(102400, 'n');
    std::string error;
    {
        const test::FileSizeLimit limit(65536);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(ReplaceFileContents(path.string(), large, error));
    }
    EXPECT_EQ(error, path.string() + ": File too large");
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Entries(), 1);

    ASSERT_TRUE(ReplaceFileContents(path.string(), large, error));
    EXPECT_EQ(ReadFile(path), large);
    EXPECT_EQ(Entries(), 1);
}

// The name keeps the old file until Close; a discard or an unclosed replacement leaves it.
TEST_F(ReplacementFileTest, TheNameChangesOnlyAtClose) {
    const fs::path path = Folder / "demo.nme";
    Put(path, "complete\n");
    {
        OutputFile out;
        ASSERT_TRUE(out.CreateReplacement(path.string()));
        ASSERT_TRUE(out.Write("part", 4));
        EXPECT_EQ(ReadFile(path), "complete\n");
        EXPECT_EQ(Entries(), 2);
        out.Discard();
        EXPECT_EQ(Entries(), 1);
        ASSERT_TRUE(out.CreateReplacement(path.string()));
        ASSERT_TRUE(out.Write("part", 4));
    } // destroyed without a close, as by an error path
    EXPECT_EQ(ReadFile(path), "complete\n");
    EXPECT_EQ(Entries(), 1);

    OutputFile out;
    ASSERT_TRUE(out.CreateReplacement(path.string()));
    ASSERT_TRUE(out.Write("new\n", 4));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadFile(path), "new\n");
    EXPECT_EQ(Entries(), 1);
}

TEST_F(ReplacementFileTest, KeepsLinksAndPermissions) {
    const fs::path target = Folder / "kept.ini";
    const fs::path link = Folder / "veltrano.ini";
    Put(target, "[Old]\r\n");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target.filename(), link);
    IniFile ini;
    ini.Set("Port", "tcp_host", "example");
    std::string error;
    ASSERT_TRUE(ReplaceFileContents(link.string(), ini.Serialize(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(target), ini.Serialize());
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(), 2);
}

// A secret replaces a file others could read with one only its owner reads.
TEST_F(ReplacementFileTest, ASecretFileIsOwnerOnlyWhateverTheOldOneWas) {
    const fs::path path = Folder / "ntrip_password";
    Put(path, "old\n");
    ::chmod(path.c_str(), 0644);
    QString error;
    ASSERT_TRUE(WriteSecretFile(QString::fromStdString(path.string()), "new-Pw", &error))
        << error.toStdString();
    EXPECT_EQ(ReadFile(path), "new-Pw\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(), 1);
}

TEST_F(ReplacementFileTest, UnwritablePlacesAreReported) {
    std::string error;
    const fs::path missing = Folder / "no such folder" / "veltrano.ini";
    EXPECT_FALSE(ReplaceFileContents(missing.string(), "x", error));
    EXPECT_EQ(error, missing.string() + ": No such file or directory");
    EXPECT_FALSE(ReplaceFileContents(Folder.string(), "x", error));
    EXPECT_EQ(error, Folder.string() + ": Is a directory");
    EXPECT_EQ(Entries(), 0);
}

} // namespace
} // namespace veltrano
