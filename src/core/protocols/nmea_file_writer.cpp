// The generated NMEA file: opening, closing, buffering and writing the sentences.
#include "core/protocols/nmea_file_writer.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/protocols/nmea_sentences.h"

namespace veltrano {

namespace {

// Large enough that a fast playback writes in few system calls, small enough to lose little.
constexpr size_t kHandOverBytes = size_t{16} * 1024;
constexpr std::chrono::seconds kHandOverAge{1};

} // namespace

NmeaFileWriter::NmeaFileWriter() : Now(&std::chrono::steady_clock::now) {}

NmeaFileWriter::~NmeaFileWriter() {
    // Closing here hands over what waits and puts a replacement in place.
    CloseNmeaFile();
}

void NmeaFileWriter::SetOutput(std::unique_ptr<FileOutput> output) {
    // The old output gets its waiting sentences before it is dropped.
    CloseNmeaFile();
    Output = std::move(output);
}

void NmeaFileWriter::SetClock(Clock clock) {
    Now = std::move(clock);
}

bool NmeaFileWriter::OpenNmeaFile(const std::string& name) {
    return Open(name, false);
}

bool NmeaFileWriter::OpenNmeaFileReplacement(const std::string& name) {
    return Open(name, true);
}

bool NmeaFileWriter::Open(const std::string& name, bool replacement) {
    CloseNmeaFile();
    // All failure state is reset here, but Untaken is kept, so a failure not yet taken still
    // reports after a reopen.
    Pending.clear();
    EpochMark = 0;
    Sentences = 0;
    Failed = false;
    Error.clear();
    if (!Output) {
        Fail("no output");
        return false;
    }
    if (!(replacement ? Output->CreateReplacement(name) : Output->Create(name))) {
        Fail(Output->ErrorText());
        return false;
    }
    // One append may go past the threshold before the hand-over, hence the extra room.
    Pending.reserve(kHandOverBytes + 1024);
    return true;
}

bool NmeaFileWriter::CloseNmeaFile() {
    if (IsOpen()) {
        // Moving the mark to the end lets HandOver pass everything, even while holding.
        EpochMark = Pending.size();
        HandOver();
        // HandOver discards the output when it fails.
        if (Output->IsOpen() && !Output->Close()) Fail(Output->ErrorText());
    }
    // Failed stays set until the next Open, so repeated calls keep returning false.
    return !Failed;
}

void NmeaFileWriter::DiscardNmeaFile() {
    Pending.clear();
    if (Output) Output->Discard();
}

bool NmeaFileWriter::IsOpen() const {
    return Output && Output->IsOpen();
}

void NmeaFileWriter::Flush() {
    if (IsOpen()) HandOver();
}

std::optional<std::string> NmeaFileWriter::TakeFailure() {
    // The reason is returned and cleared at once, so each failure is reported once.
    return std::exchange(Untaken, std::nullopt);
}

template <typename Decoder>
void NmeaFileWriter::Write(void (*append)(std::string&, const Decoder&), const Decoder& d) {
    if (!IsOpen()) return;
    const auto now = Now();
    const size_t start = Pending.size();
    // The age is measured from the oldest waiting byte, so the time is set only when the buffer
    // was empty.
    if (start == 0) PendingSince = now;
    append(Pending, d);
    // Counting line feeds in the new text counts the sentences: a solution write adds four.
    Sentences += static_cast<uint64_t>(
        std::count(Pending.begin() + static_cast<std::ptrdiff_t>(start), Pending.end(), '\n'));
    if (Pending.size() > kHandOverBytes || now - PendingSince >= kHandOverAge) HandOver();
}

void NmeaFileWriter::HandOver() {
    // Holding, the epoch being read waits for its file.
    const size_t ready = Holding ? EpochMark : Pending.size();
    if (ready == 0) return;
    if (!Output->Write(Pending.data(), ready)) Fail(Output->ErrorText());
    // Even when the write failed, the bytes are dropped; the output is then discarded and further
    // writes stop.
    Pending.erase(0, ready);
    // What is left is the epoch being read, which now starts at 0.
    EpochMark = 0;
}

void NmeaFileWriter::HoldEpochs(bool hold) {
    Holding = hold;
    EpochMark = Pending.size();
}

void NmeaFileWriter::MarkEpochStart() {
    EpochMark = Pending.size();
}

bool NmeaFileWriter::CutTo(const std::string& name) {
    if (!IsOpen()) return false;
    // Sentences from the mark on belong to the next file, and the truncated Pending holds only the
    // earlier epochs.
    std::string next = Pending.substr(EpochMark);
    Pending.resize(EpochMark);
    if (!CloseNmeaFile()) return false;
    // Open clears Pending, so the next epoch was moved out first and is put back after.
    if (!Open(name, false)) return false;
    Pending = std::move(next);
    // The kept sentences start a new age in the new file.
    PendingSince = Now();
    return true;
}

void NmeaFileWriter::Fail(const std::string& reason) {
    // Only the first failure since opening is recorded.
    if (Failed) return;
    Failed = true;
    Error = reason.empty() ? "write failed" : reason;
    Untaken = Error;
    if (Output) Output->Discard();
}

void NmeaFileWriter::WriteBinrGga(const BinrDecoder& d) {
    // Each writer passes its sentence builder to the shared Write template.
    Write(&AppendBinrGga, d);
}
void NmeaFileWriter::WriteBinrRmc(const BinrDecoder& d) {
    Write(&AppendBinrRmc, d);
}
void NmeaFileWriter::WriteBinrGsa(const BinrDecoder& d) {
    Write(&AppendBinrGsa, d);
}
void NmeaFileWriter::WriteBinrRms(const BinrDecoder& d) {
    Write(&AppendBinrRms, d);
}
void NmeaFileWriter::WriteBinrGsv(const BinrDecoder& d) {
    Write(&AppendBinrGsv, d);
}
void NmeaFileWriter::WriteBinrVersion(const BinrDecoder& d) {
    Write(&AppendBinrVersion, d);
}
void NmeaFileWriter::WriteBinrSolution(const BinrDecoder& d) {
    Write(&AppendBinrSolution, d);
}
void NmeaFileWriter::WriteBinr2Gga(const Binr2Decoder& d) {
    Write(&AppendBinr2Gga, d);
}
void NmeaFileWriter::WriteBinr2Rmc(const Binr2Decoder& d) {
    Write(&AppendBinr2Rmc, d);
}
void NmeaFileWriter::WriteBinr2Gsa(const Binr2Decoder& d) {
    Write(&AppendBinr2Gsa, d);
}
void NmeaFileWriter::WriteBinr2Rms(const Binr2Decoder& d) {
    Write(&AppendBinr2Rms, d);
}
void NmeaFileWriter::WriteBinr2Gsv(const Binr2Decoder& d) {
    Write(&AppendBinr2Gsv, d);
}
void NmeaFileWriter::WriteBinr2Version(const Binr2Decoder& d) {
    Write(&AppendBinr2Version, d);
}
void NmeaFileWriter::WriteBinr2Solution(const Binr2Decoder& d) {
    Write(&AppendBinr2Solution, d);
}

} // namespace veltrano
