// ReviewStrip: the seek strip under the main window's buttons at work: the index the run builds
// of the played recording as the strip's span, the time of the solution the panels show, jumps
// asked for on the strip, and whether it takes them.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace veltrano {

class ReceiverRun;
class SeekBar;

class ReviewStrip : public QObject {
    Q_OBJECT

public:
    // `recording`: the name in the main window's file line; `say`: its info line.
    ReviewStrip(SeekBar& bar, ReceiverRun& run, std::function<std::string()> recording,
                std::function<void(const QString&)> say, QObject* parent);

    // Plays on from the first solution at or after `timeS`; false when there is nothing to
    // jump in (no playback, nothing indexed yet).
    bool JumpTo(double timeS);
    // The time of the solution the panels show in a review, as the strip shows it.
    std::optional<double> PlayedTime() const;
    // UTC time of day of the solution the panels show, s; none since the run or a jump began.
    void SolutionShown(std::optional<double> timeOfDay) { ShownTimeOfDay = timeOfDay; }
    // ", index N%" for the info line while a big file is being indexed.
    QString IndexNote() const;
    // The strip follows the action state: usable while playing or paused.
    void ReviewStateChanged();

private:
    void ShowIndexProgress();
    int IndexPercent() const;
    // The strip takes jumps: while a recording plays or pauses, or stopped with its index.
    bool SeekUsable() const;
    void ShowPlayedTime();

    SeekBar& Bar;
    ReceiverRun& Run;
    std::function<std::string()> Recording;
    std::function<void(const QString&)> Say;
    std::optional<double> ShownTimeOfDay;
    QTimer* SeekBarTimer = nullptr;
};

} // namespace veltrano
