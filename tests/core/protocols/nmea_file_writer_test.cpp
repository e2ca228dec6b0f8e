// The NMEA file writer: what reaches its output and when, and how a failure is reported.
#include "core/protocols/nmea_file_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "core/protocols/binr_decoder.h"
#include "core/protocols/nmea_sentences.h"

namespace veltrano {
namespace {

using namespace std::chrono_literals;

// What the fake output saw; the test keeps it, the writer owns the output.
struct OutputLog {
    std::string Name;
    std::string Content;
    int Writes = 0;
    bool Open = false;
    bool Replacement = false; // made by CreateReplacement
    bool Placed = false;      // a replacement closed, so put in its file's place
    bool Discarded = false;
};

// An output in memory that fails where told: its creation, its Nth write, or its close.
class FakeOutput : public FileOutput {
public:
    struct Faults {
        bool Create = false;
        int Write = 0; // 1-based number of the failing write, 0 for none
        bool Close = false;
    };
    FakeOutput(OutputLog& log, Faults faults) : Log(log), Fail(faults) {}

    bool Create(const std::string& name) override {
        if (Fail.Create) return Error("Permission denied");
        Log = OutputLog{name, "", Log.Writes, true};
        return true;
    }
    bool CreateReplacement(const std::string& name) override {
        if (!Create(name)) return false;
        Log.Replacement = true;
        return true;
    }
    bool Write(const void* data, size_t length) override {
        if (++Log.Writes == Fail.Write) return Error("No space left on device");
        Log.Content.append(static_cast<const char*>(data), length);
        return true;
    }
    bool Close() override {
        if (!Log.Open) return true;
        Log.Open = false;
        if (Fail.Close) return Error("Input/output error");
        Log.Placed = Log.Replacement;
        return true;
    }
    void Discard() override {
        Log.Discarded = Log.Open;
        Log.Open = false;
    }
    bool IsOpen() const override { return Log.Open; }
    std::string ErrorText() const override { return Text; }

private:
    bool Error(const char* text) {
        Text = text;
        return false;
    }

    OutputLog& Log;
    Faults Fail;
    std::string Text;
};

class NmeaFileWriterTest : public ::testing::Test {
protected:
    void Use(FakeOutput::Faults faults = {}) {
        Writer.SetOutput(std::make_unique<FakeOutput>(Log, faults));
    }
    std::string Gga() const {
        std::string text;
        AppendBinrGga(text, *Decoder);
        return text;
    }
    std::string Rmc() const {
        std::string text;
        AppendBinrRmc(text, *Decoder);
        return text;
    }

    std::unique_ptr<BinrDecoder> Decoder = std::make_unique<BinrDecoder>();
    OutputLog Log;
    NmeaFileWriter Writer;
};

TEST_F(NmeaFileWriterTest, WritesOnlyWhileOpen) {
    Use();
    Writer.WriteBinrGga(*Decoder); // nothing open: nothing happens
    EXPECT_TRUE(Writer.CloseNmeaFile());
    ASSERT_TRUE(Writer.OpenNmeaFile("run.nme"));
    EXPECT_EQ(Log.Name, "run.nme");
    Writer.WriteBinrGga(*Decoder);
    Writer.WriteBinrRmc(*Decoder);
    EXPECT_EQ(Writer.SentencesWritten(), 2u);
    EXPECT_TRUE(Writer.CloseNmeaFile());
    EXPECT_FALSE(Log.Open);
    Writer.WriteBinrGsa(*Decoder);
    EXPECT_EQ(Log.Content, Gga() + Rmc());
    EXPECT_EQ(Writer.TakeFailure(), std::nullopt);
    EXPECT_FALSE(Writer.WriteFailed());
}

TEST_F(NmeaFileWriterTest, OpenFailureIsReportedOnce) {
    const struct {
        const char* Legend;
        bool HasOutput;
        const char* Reason;
    } kCases[] = {
        {"no output", false, "no output"},
        {"creation fails", true, "Permission denied"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Legend);
        NmeaFileWriter writer;
        if (c.HasOutput)
            writer.SetOutput(std::make_unique<FakeOutput>(Log, FakeOutput::Faults{true}));
        EXPECT_FALSE(writer.OpenNmeaFile("run.nme"));
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.ErrorText(), c.Reason);
        EXPECT_EQ(writer.TakeFailure(), c.Reason);
        EXPECT_EQ(writer.TakeFailure(), std::nullopt);
        EXPECT_FALSE(writer.CloseNmeaFile());
    }
}

TEST_F(NmeaFileWriterTest, FirstWriteFailureEndsTheWriting) {
    Use({.Write = 2});
    ASSERT_TRUE(Writer.OpenNmeaFile("run.nme"));
    Writer.WriteBinrGga(*Decoder);
    Writer.Flush();
    EXPECT_EQ(Writer.TakeFailure(), std::nullopt);
    Writer.WriteBinrRmc(*Decoder);
    Writer.Flush();
    EXPECT_TRUE(Writer.WriteFailed());
    EXPECT_FALSE(Log.Open);
    EXPECT_EQ(Writer.TakeFailure(), "No space left on device");
    EXPECT_EQ(Writer.TakeFailure(), std::nullopt);

    Writer.WriteBinrGsa(*Decoder);
    Writer.Flush();
    EXPECT_EQ(Log.Writes, 2);
    EXPECT_FALSE(Writer.CloseNmeaFile());
    EXPECT_EQ(Writer.TakeFailure(), std::nullopt);
    EXPECT_EQ(Writer.ErrorText(), "No space left on device");
    EXPECT_EQ(Log.Content, Gga());

    // A new file starts clean.
    ASSERT_TRUE(Writer.OpenNmeaFile("next.nme"));
    Writer.WriteBinrGga(*Decoder);
    EXPECT_TRUE(Writer.CloseNmeaFile());
    EXPECT_EQ(Log.Content, Gga());
    EXPECT_EQ(Writer.ErrorText(), "");
}

TEST_F(NmeaFileWriterTest, CloseFailureIsReported) {
    Use({.Close = true});
    ASSERT_TRUE(Writer.OpenNmeaFile("run.nme"));
    Writer.WriteBinrGga(*Decoder);
    EXPECT_FALSE(Writer.CloseNmeaFile());
    EXPECT_EQ(Log.Content, Gga());
    EXPECT_EQ(Writer.TakeFailure(), "Input/output error");
}

// A regenerated file takes its name only when closed whole: a failure or a discard leaves the
// old one, and a discard hands nothing more over.
TEST_F(NmeaFileWriterTest, AReplacementIsPutInPlaceOnlyWhenClosedWhole) {
    Use();
    ASSERT_TRUE(Writer.OpenNmeaFileReplacement("run.nme"));
    EXPECT_TRUE(Log.Replacement);
    Writer.WriteBinrGga(*Decoder);
    Writer.DiscardNmeaFile();
    EXPECT_TRUE(Log.Discarded);
    EXPECT_FALSE(Log.Placed);
    EXPECT_EQ(Log.Content, "");
    EXPECT_TRUE(Writer.CloseNmeaFile());
    EXPECT_FALSE(Log.Placed);

    ASSERT_TRUE(Writer.OpenNmeaFileReplacement("run.nme"));
    Writer.WriteBinrGga(*Decoder);
    EXPECT_TRUE(Writer.CloseNmeaFile());
    EXPECT_TRUE(Log.Placed);
    EXPECT_EQ(Log.Content, Gga());

    Log = OutputLog{};
    Use({.Write = 2});
    ASSERT_TRUE(Writer.OpenNmeaFileReplacement("run.nme"));
    Writer.WriteBinrGga(*Decoder);
    Writer.Flush();
    EXPECT_FALSE(Log.Discarded);
    Writer.WriteBinrRmc(*Decoder);
    Writer.Flush();
    EXPECT_TRUE(Log.Discarded);
    EXPECT_FALSE(Writer.CloseNmeaFile());
    EXPECT_FALSE(Log.Placed);
}

// Text waits until its oldest byte is a second old, or until Flush or close.
TEST_F(NmeaFileWriterTest, HandsTextOverOnceASecond) {
    std::chrono::steady_clock::time_point now{};
    Writer.SetClock([&now] { return now; });
    Use();
    ASSERT_TRUE(Writer.OpenNmeaFile("run.nme"));
    Writer.WriteBinrGga(*Decoder);
    now += 999ms;
    Writer.WriteBinrRmc(*Decoder);
    EXPECT_EQ(Log.Writes, 0);
    now += 1ms;
    Writer.WriteBinrGga(*Decoder);
    EXPECT_EQ(Log.Writes, 1);
    EXPECT_EQ(Log.Content, Gga() + Rmc() + Gga());

    // The second counts from the first byte after a hand-over.
    now += 10s;
    Writer.WriteBinrRmc(*Decoder);
    now += 500ms;
    Writer.WriteBinrGga(*Decoder);
    EXPECT_EQ(Log.Writes, 1);
    Writer.Flush();
    EXPECT_EQ(Log.Writes, 2);
    Writer.Flush(); // nothing waits
    EXPECT_EQ(Log.Writes, 2);
    EXPECT_EQ(Log.Content, Gga() + Rmc() + Gga() + Rmc() + Gga());
}

// A fast stream goes out in blocks of just over 16 KiB, whatever the clock says.
TEST_F(NmeaFileWriterTest, HandsTextOverPast16KiB) {
    const std::chrono::steady_clock::time_point now{};
    Writer.SetClock([now] { return now; });
    Use();
    ASSERT_TRUE(Writer.OpenNmeaFile("run.nme"));
    std::string all;
    while (Log.Writes == 0) {
        EXPECT_LE(all.size(), 16384u);
        Writer.WriteBinrGga(*Decoder);
        all += Gga();
    }
    EXPECT_GT(Log.Content.size(), 16384u);
    EXPECT_EQ(Log.Content, all);
    Writer.WriteBinrRmc(*Decoder);
    EXPECT_TRUE(Writer.CloseNmeaFile());
    EXPECT_EQ(Log.Writes, 2);
    EXPECT_EQ(Log.Content, all + Rmc());
}

} // namespace
} // namespace veltrano
