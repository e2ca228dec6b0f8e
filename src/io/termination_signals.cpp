// Signal handlers that only write the signal's number into a pipe; a socket notifier reads
// it on the main thread, where anything may be done.
#include "io/termination_signals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace veltrano {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};
int PipeEnds[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // Nothing to do if the pipe is full: a signal is already waiting to be read.
    [[maybe_unused]] const ssize_t written = ::write(PipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> received)
    : Received(std::move(received)) {
    if (PipeEnds[0] >= 0) return;
    if (::pipe(PipeEnds) != 0) return;
    for (const int end : PipeEnds) {
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume, so a write of the record file is not cut short.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    Notifier = new QSocketNotifier(PipeEnds[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

TerminationSignals::~TerminationSignals() {
    if (!Notifier) return;
    for (const int signal : kSignals)
        ::signal(signal, SIG_DFL);
    delete Notifier;
    for (int& end : PipeEnds) {
        ::close(end);
        end = -1;
    }
}

void TerminationSignals::Drain() {
    unsigned char number = 0;
    while (::read(PipeEnds[0], &number, 1) == 1) {
        if (Received) Received(number);
    }
}

} // namespace veltrano
