// SeekIndexer: builds a recording's seek index on a thread of its own while the recording
// plays, so that a 2 GiB file is reviewable without a wait; the index is read while it grows.
#pragma once

#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/review/seek_index.h"

namespace veltrano {

class SeekIndexer : public QThread {
    Q_OBJECT

public:
    SeekIndexer(std::string path, ProtocolKind protocol, QObject* parent = nullptr);
    ~SeekIndexer() override; // stops reading and waits

    void Cancel() { Cancelled.store(true); }

    struct Span {
        double First = 0, Last = 0; // seconds on the recording's clock
        size_t Solutions = 0;
        bool Dated = false;
    };
    // What is indexed so far; nothing before the first solution.
    std::optional<Span> Indexed() const;
    // The first solution at or after `timeS` among those indexed so far.
    std::optional<SeekPoint> Find(double timeS) const;
    // The time of the last indexed solution whose bytes begin before `offset`: what the panels
    // show once the bytes before `offset` are read.
    std::optional<double> TimeAt(uint64_t offset) const;

    int64_t BytesRead() const { return Read.load(); }
    int64_t Length() const { return FileLength.load(); }
    bool Complete() const { return Done.load(); }
    // Why indexing stopped early (the file could not be read); empty otherwise.
    std::string Failure() const;

signals:
    // A few times a second while indexing, and once at the end.
    void Progressed();

protected:
    void run() override;

private:
    std::string Path;
    mutable std::mutex Lock; // guards Builder and Problem
    SeekIndexBuilder Builder;
    std::string Problem;
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Done{false};
    std::atomic<int64_t> Read{0};
    std::atomic<int64_t> FileLength{0};
};

} // namespace veltrano
