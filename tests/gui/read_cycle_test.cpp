// The playback thread: piece sizes at both paces, the end of the file, pause, terminate.
#include <QObject>

#include <unistd.h>

#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "io/read_cycle.h"

namespace veltrano {
namespace {

using test::RunUntil;

struct Played {
    std::vector<size_t> Pieces;
    std::vector<uint8_t> Bytes;
    bool Finished = false;
};

class ReadCycleTest : public testing::Test {
protected:
    std::unique_ptr<TReadCycle> Start(size_t length, bool normalPace) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        Source = bytes;
        const std::string path = Dir.filePath("play.dat").toStdString();
        test::WriteBytes(path, bytes);
        auto file = std::make_unique<PlaybackFile>();
        EXPECT_TRUE(file->Open(path));
        EXPECT_EQ(file->Length(), static_cast<int64_t>(length));
        auto thread = std::make_unique<TReadCycle>(
            &Context, std::move(file), normalPace,
            [this](const uint8_t* data, size_t n) {
                Result.Pieces.push_back(n);
                Result.Bytes.insert(Result.Bytes.end(), data, data + n);
                if (OnPiece) OnPiece();
            },
            [this](TReadCycle*) { Result.Finished = true; });
        thread->start();
        return thread;
    }

    QTemporaryDir Dir;
    QObject Context;
    Played Result;
    std::vector<uint8_t> Source;
    std::function<void()> OnPiece;
};

TEST_F(ReadCycleTest, NormalPaceHandsOverTenBytesAtATime) {
    auto thread = Start(105, true);
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    EXPECT_EQ(Result.Pieces, (std::vector<size_t>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5}));
    EXPECT_EQ(Result.Bytes, Source);
}

TEST_F(ReadCycleTest, FastPaceEndsOnlyAfterAnEmptyReadWhenTheLengthIsAMultipleOfTheBlock) {
    auto thread = Start(2 * 32768, false);
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    std::vector<size_t> expected;
    for (int block = 0; block < 2; ++block) {
        expected.insert(expected.end(), 16, 2048);
        expected.push_back(0); // the piece loop ends with the first short piece
    }
    expected.push_back(0); // the read that finds the end
    EXPECT_EQ(Result.Pieces, expected);
    EXPECT_EQ(Result.Bytes, Source);
}

TEST_F(ReadCycleTest, PaceChangeTakesEffectWithTheNextRead) {
    TReadCycle* raw = nullptr;
    OnPiece = [&] {
        if (Result.Pieces.size() == 3) raw->SetNormalPace(false);
    };
    auto thread = Start(40000, true);
    raw = thread.get();
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    ASSERT_GE(Result.Pieces.size(), 5u);
    EXPECT_EQ(Result.Pieces[3], 2048u); // continues from byte 30 with large blocks
    EXPECT_EQ(Result.Bytes, Source);
}

TEST_F(ReadCycleTest, SuspendStopsBeforeTheNextPieceAndTerminateEndsAfterResume) {
    TReadCycle* raw = nullptr;
    OnPiece = [&] {
        if (Result.Pieces.size() == 2) raw->Suspend();
    };
    auto thread = Start(1000, true);
    raw = thread.get();
    ASSERT_TRUE(RunUntil([&] { return Result.Pieces.size() >= 2; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(Result.Pieces.size(), 2u);
    raw->Resume();
    raw->Terminate();
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    EXPECT_LT(Result.Bytes.size(), Source.size());
}

// At fast pace the pieces of a block go over in one call; a pause taken in a piece still holds
// back the next piece of the same block, and the block goes on from there after the resume.
TEST_F(ReadCycleTest, SuspendInsideAFastBlockHoldsBackItsNextPiece) {
    TReadCycle* raw = nullptr;
    OnPiece = [&] {
        if (Result.Pieces.size() == 5) raw->Suspend();
    };
    auto thread = Start(40000, false);
    raw = thread.get();
    ASSERT_TRUE(RunUntil([&] { return Result.Pieces.size() >= 5; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(Result.Pieces.size(), 5u);
    raw->Resume();
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    std::vector<size_t> expected(16, 2048);
    expected.push_back(0); // the first block ends with its empty piece
    expected.insert(expected.end(), {2048, 2048, 2048, 40000 - 32768 - 3 * 2048});
    EXPECT_EQ(Result.Pieces, expected);
    EXPECT_EQ(Result.Bytes, Source);
}

// A seek inside a piece drops the rest of the block read before it; the next piece starts at
// the new place, backwards or forwards, and a paused thread stays paused until resumed.
TEST_F(ReadCycleTest, SeekHandsOverFromTheNewPlaceOnly) {
    TReadCycle* raw = nullptr;
    std::vector<size_t> starts; // where each piece began in the file
    size_t next = 0;
    OnPiece = [&] {
        const size_t n = Result.Pieces.back();
        starts.push_back(next);
        next += n;
        if (Result.Pieces.size() == 3) {
            raw->Seek(30000); // forwards, from inside the first block
            next = 30000;
        } else if (Result.Pieces.size() == 6) {
            raw->Seek(100); // backwards
            next = 100;
            raw->Suspend();
        }
    };
    auto thread = Start(40000, false);
    raw = thread.get();
    ASSERT_TRUE(RunUntil([&] { return Result.Pieces.size() >= 6; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(Result.Pieces.size(), 6u) << "paused after the seek";
    raw->Resume();
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    // Pieces 4..6 came from 30000 on, and after them the file from 100 to its end.
    std::vector<uint8_t> expected(Source.begin(), Source.begin() + 3 * 2048);
    expected.insert(expected.end(), Source.begin() + 30000, Source.begin() + 30000 + 3 * 2048);
    expected.insert(expected.end(), Source.begin() + 100, Source.end());
    EXPECT_EQ(Result.Bytes, expected);
}

TEST_F(ReadCycleTest, SeekAfterTheLastReadGoesOnInsteadOfEnding) {
    TReadCycle* raw = nullptr;
    bool sought = false;
    OnPiece = [&] {
        // The short last piece of the file: a seek back from it plays the tail again.
        if (!sought && Result.Bytes.size() == Source.size()) {
            sought = true;
            raw->Seek(990);
        }
    };
    auto thread = Start(1000, false);
    raw = thread.get();
    ASSERT_TRUE(RunUntil([&] { return Result.Finished; }));
    std::vector<uint8_t> expected = Source;
    expected.insert(expected.end(), Source.begin() + 990, Source.end());
    EXPECT_EQ(Result.Bytes, expected);
}

TEST(PlaybackFileTest, LengthBeyondTwoGibibytes) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("big.b2").toStdString();
    { std::ofstream out(path, std::ios::binary); }
    const int64_t length = (int64_t{3} << 30) + 5;
    ASSERT_EQ(truncate(path.c_str(), length), 0);
    PlaybackFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Length(), length);
}

TEST(PlaybackFileTest, MissingFileOrFolderDoesNotOpen) {
    QTemporaryDir dir;
    PlaybackFile file;
    EXPECT_FALSE(file.Open(dir.filePath("none.dat").toStdString()));
    EXPECT_FALSE(file.Open(dir.path().toStdString()));
}

} // namespace
} // namespace veltrano
