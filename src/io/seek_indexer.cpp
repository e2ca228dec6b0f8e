// SeekIndexer: the file read in 256 KiB blocks, each fed under the lock the readers take.
#include "io/seek_indexer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

#include "io/playback_file.h"

namespace veltrano {

namespace {

constexpr size_t kBlock = size_t{256} * 1024;
constexpr qint64 kProgressEveryMs = 200;

} // namespace

SeekIndexer::SeekIndexer(std::string path, ProtocolKind protocol, QObject* parent)
    : QThread(parent), Path(std::move(path)), Builder(protocol) {}

SeekIndexer::~SeekIndexer() {
    Cancel();
    wait();
}

void SeekIndexer::run() {
    PlaybackFile file;
    if (!file.Open(Path)) {
        std::lock_guard<std::mutex> guard(Lock);
        Problem = "cannot read " + Path;
        Done.store(true);
        emit Progressed();
        return;
    }
    FileLength.store(file.Length());
    std::vector<uint8_t> block(kBlock);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (!Cancelled.load()) {
        const size_t got = file.Read(block.data(), block.size());
        if (got > 0) {
            std::lock_guard<std::mutex> guard(Lock);
            Builder.Feed(std::span(block.data(), got));
        }
        Read.fetch_add(static_cast<int64_t>(got));
        if (got < block.size()) break;
        if (sinceProgress.elapsed() >= kProgressEveryMs) {
            sinceProgress.restart();
            emit Progressed();
        }
    }
    Done.store(!Cancelled.load());
    emit Progressed();
}

std::optional<SeekIndexer::Span> SeekIndexer::Indexed() const {
    std::lock_guard<std::mutex> guard(Lock);
    const std::vector<SeekPoint>& points = Builder.Points();
    if (points.empty()) return std::nullopt;
    return Span{points.front().TimeS, points.back().TimeS, points.size(), Builder.Dated()};
}

std::optional<SeekPoint> SeekIndexer::Find(double timeS) const {
    std::lock_guard<std::mutex> guard(Lock);
    return FindSeekPoint(Builder.Points(), timeS);
}

std::optional<double> SeekIndexer::TimeAt(uint64_t offset) const {
    std::lock_guard<std::mutex> guard(Lock);
    const std::vector<SeekPoint>& points = Builder.Points();
    // The last solution whose bytes began before `offset`: a point starting exactly there is
    // the next one, not yet read (binary protocols start it right after the message that
    // completed the one before).
    const auto after =
        std::lower_bound(points.begin(), points.end(), offset,
                         [](const SeekPoint& p, uint64_t o) { return p.Offset < o; });
    if (after == points.begin()) return std::nullopt;
    return std::prev(after)->TimeS;
}

std::string SeekIndexer::Failure() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Problem;
}

} // namespace veltrano
