// RecordRotation: a recording cut into files by the data's own clock. The raw bytes are
// written as they come (a kill loses nothing read); when an epoch turns out to start a new
// period, the bytes of that epoch already written move to the new file and the old one is cut
// back to the epoch's start, so the files joined are the stream unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/protocol_kind.h"
#include "core/station/rotation.h"

namespace veltrano {

class Pipeline;
struct PipelineStep;
class NmeaFileWriter;
class RecordFile;

class RecordRotation {
public:
    // `withNmea`: the NMEA file beside binary data is kept too (its name is checked as free).
    RecordRotation(RotationPlan plan, ProtocolKind protocol, bool withNmea);

    // The first file for the computer's clock now: the period's name, with the first sequence
    // number that names no file there yet; its folder is made. Empty (FailureText set) when the
    // folder cannot be made.
    std::string FirstFile(int64_t utcNow);

    // A decoder result of the recorded chunk about to be written; `used` is the chunk's bytes
    // up to the end of its message. At
    // an epoch that starts a new period the NMEA file (`nmea`, when open) moves on at once;
    // the raw file does at the next Write.
    void Take(const Pipeline& pipe, size_t used, const PipelineStep& step, int64_t utcNow,
              NmeaFileWriter& nmea);
    // The chunk's bytes, the stream's next ones, into `file` and the files the cuts start;
    // `totalAfter` as RecordFile::Append takes it. False on a failure (FailureText).
    bool Write(RecordFile& file, const uint8_t* data, size_t length, uint64_t totalAfter);

    const std::string& CurrentFile() const { return Current; }
    std::string FailureText() const { return Failure; }

    // A file was closed at a period's end (`closed` empty when it held nothing and was
    // removed) and `opened` took its place; `dateFromComputer`: the epoch had only a time of
    // day.
    std::function<void(const std::string& closed, const std::string& opened, bool dateFromComputer)>
        Rotated;

private:
    struct PendingCut {
        uint64_t Offset;
        std::string Name;
        bool DateFromComputer;
    };
    std::string FreeName(int64_t periodStart);
    bool Cut(RecordFile& file, const PendingCut& cut);
    void KeepTail(const uint8_t* data, size_t length);

    RotationPlan Plan;
    ProtocolKind Protocol;
    bool WithNmea;
    std::optional<EpochCutter> Cutter; // from the first file on
    std::string Extension;
    std::string Current;
    std::string Failure;
    std::vector<PendingCut> Cuts;
    uint64_t Written = 0;   // stream bytes written so far
    uint64_t FileStart = 0; // stream offset of the current file's first byte
    // The bytes since the epoch being read started: what a cut may move to the next file.
    std::vector<uint8_t> Tail;
    uint64_t TailStart = 0;
};

} // namespace veltrano
