// Cutting a recording at the first epoch of each period, without losing or doubling a byte.
#include "run/record_rotation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/app/file_names.h"
#include "core/app/pipeline.h"
#include "core/app/protocol_switch.h"
#include "core/protocols/nmea_file_writer.h"
#include "io/record_file.h"

namespace veltrano {

namespace {

// An epoch longer than this is no epoch: its start is given up rather than held in memory.
constexpr size_t kMaxTail = size_t{16} * 1024 * 1024;
// What is kept for a first dated epoch that is slow to come.
constexpr size_t kUndatedTail = size_t{1024} * 1024;

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

RecordRotation::RecordRotation(RotationPlan plan, ProtocolKind protocol, bool withNmea)
    : Plan(std::move(plan)), Protocol(protocol), WithNmea(withNmea) {
    const std::string standard = LooksOf(protocol)->DefaultFileName;
    const size_t dot = standard.find('.');
    Extension = dot == std::string::npos ? std::string() : standard.substr(dot);
}

std::string RecordRotation::FreeName(int64_t periodStart) {
    // A station started again within the period goes on in the next free number.
    for (int sequence = 1;; ++sequence) {
        std::string path = StationFilePath(Plan.Dir, Plan.Name, periodStart, Extension, sequence);
        if (!Exists(path) && !(WithNmea && Exists(NmeaFileNameBeside(path)))) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
            if (error) {
                Failure = "Cannot make the folder " +
                          std::filesystem::path(path).parent_path().string() + ": " +
                          error.message();
                return {};
            }
            return path;
        }
    }
}

std::string RecordRotation::FirstFile(int64_t utcNow) {
    const int64_t period = PeriodStart(Plan.Period, utcNow);
    Cutter.emplace(Plan.Period, Protocol, period);
    Cuts.clear();
    Tail.clear();
    Written = FileStart = TailStart = 0;
    Current = FreeName(period);
    return Current;
}

void RecordRotation::Take(const Pipeline& pipe, size_t used, const PipelineStep& step,
                          int64_t utcNow, NmeaFileWriter& nmea) {
    if (!Cutter) return;
    if (const std::optional<RotationCut> cut = Cutter->Take(pipe, Written + used, step, utcNow)) {
        const std::string name = FreeName(cut->PeriodStart);
        if (name.empty()) return; // the recording goes on in the file it is in
        if (nmea.IsOpen()) {
            // A file that goes whole to the new name takes its NMEA file along, open as it
            // is; else this epoch's sentences, still held, go with the epoch.
            std::error_code error;
            if (cut->Offset <= FileStart && TailStart <= FileStart)
                std::filesystem::rename(NmeaFileNameBeside(Current), NmeaFileNameBeside(name),
                                        error);
            if (!(cut->Offset <= FileStart && TailStart <= FileStart) || error)
                nmea.CutTo(NmeaFileNameBeside(name));
        }
        Cuts.push_back({cut->Offset, name, cut->DateFromComputer});
    }
    if (step.Solution) nmea.MarkEpochStart();
}

bool RecordRotation::Write(RecordFile& file, const uint8_t* data, size_t length,
                           uint64_t totalAfter) {
    const uint64_t base = Written;
    size_t at = 0;
    for (const PendingCut& cut : Cuts) {
        if (cut.Offset > base + at) {
            const auto before = static_cast<size_t>(std::min<uint64_t>(cut.Offset - base, length));
            if (before > at && !file.Write(data + at, before - at)) return false;
            KeepTail(data + at, before - at);
            at = before;
        }
        if (!Cut(file, cut)) return false;
    }
    Cuts.clear();
    if (!file.Append(data + at, length - at, totalAfter)) return false;
    KeepTail(data + at, length - at);
    return true;
}

void RecordRotation::KeepTail(const uint8_t* data, size_t length) {
    Written += length;
    if (!Cutter || Plan.Period == RotationPeriod::None) return;
    Tail.insert(Tail.end(), data, data + length);
    // Until the first dated epoch what came may still move to the file that epoch names; a
    // receiver that never dates its epochs keeps no more than a little of it.
    const bool trim = Cutter->Dated() || Tail.size() > kUndatedTail;
    const uint64_t start = trim ? std::max(Cutter->EpochStart(), TailStart) : TailStart;
    if (start > TailStart) {
        const auto drop = static_cast<size_t>(std::min<uint64_t>(start - TailStart, Tail.size()));
        Tail.erase(Tail.begin(), Tail.begin() + static_cast<std::ptrdiff_t>(drop));
        TailStart += drop;
    }
    if (Tail.size() > kMaxTail) {
        Tail.clear();
        TailStart = Written;
    }
}

bool RecordRotation::Cut(RecordFile& file, const PendingCut& cut) {
    // What of the new period is written already (an epoch that began in an earlier chunk);
    // before the bytes still held, the cut can only fall where they start.
    const uint64_t offset = std::clamp(cut.Offset, std::max(TailStart, FileStart), Written);
    const std::string old = Current;
    const uint64_t keep = offset - FileStart;
    if (!file.Close() || !file.Create(cut.Name)) {
        Failure = file.FailureText();
        return false;
    }
    const size_t moved = static_cast<size_t>(Written - offset);
    if (moved > 0 && !file.Write(Tail.data() + (Tail.size() - moved), moved)) {
        Failure = file.FailureText();
        return false;
    }
    // Only now, with the bytes safe in the new file, the old one gives them up.
    std::error_code error;
    if (keep == 0) {
        std::filesystem::remove(old, error);
    } else if (moved > 0) {
        std::filesystem::resize_file(old, keep, error);
    }
    if (error) {
        Failure = "Cannot cut " + old + ": " + error.message();
        return false;
    }
    if (WithNmea && keep == 0) {
        // The NMEA file of an empty recording holds nothing either.
        const std::string nmea = NmeaFileNameBeside(old);
        if (std::filesystem::file_size(nmea, error) == 0 && !error)
            std::filesystem::remove(nmea, error);
    }
    Current = cut.Name;
    FileStart = offset;
    if (Rotated) Rotated(keep == 0 ? std::string() : old, Current, cut.DateFromComputer);
    return true;
}

} // namespace veltrano
