// TerminationSignals: SIGTERM, SIGHUP and SIGINT as an ordinary event of the main thread, so
// that a logout, a shutdown or Ctrl-C ends the program as its own Stop and Close would: the
// run stopped, the files closed, the settings saved.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace veltrano {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // `received` runs on the thread that created this object, once per signal delivered,
    // with the signal's number. Only one instance may exist at a time.
    explicit TerminationSignals(std::function<void(int signal)> received);
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    // Puts the default actions back.
    ~TerminationSignals() override;

    // False when the handlers could not be installed (the signals then act as by default).
    bool Installed() const { return Notifier != nullptr; }

private:
    void Drain();

    std::function<void(int)> Received;
    QSocketNotifier* Notifier = nullptr;
};

} // namespace veltrano
