// NmeaFileWriter: the NMEA text file written beside binary playback or recording.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/protocols/file_output.h"

namespace veltrano {

class BinrDecoder;
class Binr2Decoder;

// Sentences gather in memory and go to the output in blocks: when more than 16 KiB wait, when
// the oldest waiting byte is a second old, on Flush() and on CloseNmeaFile(). The first failure
// discards the output (a replacement is removed, a file written in place keeps what it got) and
// ends the writing until the next open.
class NmeaFileWriter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    NmeaFileWriter();
    NmeaFileWriter(const NmeaFileWriter&) = delete;
    NmeaFileWriter& operator=(const NmeaFileWriter&) = delete;
    ~NmeaFileWriter();

    // The file the sentences go to; an open file is closed first. Without one nothing opens.
    void SetOutput(std::unique_ptr<FileOutput> output);
    // Replaces steady_clock::now for the one-second rule (tests).
    void SetClock(Clock clock);

    // Opens (truncating) the file; false when it cannot be opened. An open file is closed first.
    // What is written is in the file at once: a recording's NMEA file survives a crash.
    bool OpenNmeaFile(const std::string& name);
    // As OpenNmeaFile, but the sentences go to a new file that takes `name`'s place only at
    // CloseNmeaFile(): a file regenerated from a recording replaces the old one only complete.
    bool OpenNmeaFileReplacement(const std::string& name);
    // Hands what waits to the output and closes it (a replacement takes its file's place); false
    // when anything failed since opening.
    bool CloseNmeaFile();
    // Ends the writing without putting a replacement in place: the old file stays as it was.
    void DiscardNmeaFile();
    bool IsOpen() const;
    // Hands what waits to the output now; called once a second so a quiet stream holds nothing
    // longer than that.
    void Flush();

    // Each writer appends its sentences; nothing happens while no file is open.
    void WriteBinrGga(const BinrDecoder& d);
    void WriteBinrRmc(const BinrDecoder& d);
    void WriteBinrGsa(const BinrDecoder& d);
    void WriteBinrRms(const BinrDecoder& d);
    void WriteBinrGsv(const BinrDecoder& d);
    void WriteBinrVersion(const BinrDecoder& d);
    // GGA, RMC, GSA and the RMS sentence of one solution, in that order, as one write.
    void WriteBinrSolution(const BinrDecoder& d);
    void WriteBinr2Gga(const Binr2Decoder& d);
    void WriteBinr2Rmc(const Binr2Decoder& d);
    void WriteBinr2Gsa(const Binr2Decoder& d);
    void WriteBinr2Rms(const Binr2Decoder& d);
    void WriteBinr2Gsv(const Binr2Decoder& d);
    void WriteBinr2Version(const Binr2Decoder& d);
    void WriteBinr2Solution(const Binr2Decoder& d);

    // A file that may be cut between epochs: the sentences of the epoch being read stay here
    // until the next one starts (MarkEpochStart), so that CutTo can move them to the next file.
    void HoldEpochs(bool hold);
    // The sentences written from here on belong to the next epoch.
    void MarkEpochStart();
    // Closes the file after the sentences of the epochs before the mark and opens `name`
    // (truncating) with those after it; false (the failure taken as any other) when either
    // failed.
    bool CutTo(const std::string& name);

    uint64_t SentencesWritten() const { return Sentences; }
    // True once creating, writing or closing failed since the file was opened.
    bool WriteFailed() const { return Failed; }
    // Why the first failure since opening happened; empty when none.
    std::string ErrorText() const { return Error; }
    // The reason of a failure not yet taken, once; std::nullopt until the next failure.
    std::optional<std::string> TakeFailure();

private:
    template <typename Decoder>
    void Write(void (*append)(std::string&, const Decoder&), const Decoder& d);
    bool Open(const std::string& name, bool replacement);
    void HandOver();
    void Fail(const std::string& reason);

    std::unique_ptr<FileOutput> Output;
    Clock Now;
    std::string Pending;  // sentences not yet handed over
    size_t EpochMark = 0; // holding epochs: where the epoch being read starts in Pending
    bool Holding = false;
    std::chrono::steady_clock::time_point PendingSince; // when the oldest of them was added
    uint64_t Sentences = 0;
    bool Failed = false;
    std::string Error;
    std::optional<std::string> Untaken;
};

} // namespace veltrano
