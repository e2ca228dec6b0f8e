// Real-time serving on a pseudo-terminal (openpty) or on 127.0.0.1 (one client at a time).
#include "live_link.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace veltrano::sim {

namespace {

// Only the signal handler sets this, and Run's loop ends once it is nonzero; sig_atomic_t keeps
// the handler's write whole.
volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

// A read or write on a non-blocking descriptor fails with EAGAIN instead of waiting; ServiceInput
// and Send both take that as "nothing more for now".
void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

uint8_t LiveLink::LineNoiseByte(SimRandom& random) {
    // Bytes sampled at the wrong rate are mostly runs of zeros and ones around a few bits.
    static constexpr uint8_t kNoise[] = {0x00, 0x80, 0xF8, 0xFE, 0xE0, 0x78, 0xFC, 0x1E,
                                         0x9E, 0x86, 0x06, 0x98, 0xC0, 0x3C, 0xF0, 0x66};
    // Each byte is drawn on its own, indexed by the generator's next value modulo the table
    // length.
    return kNoise[random.Next() % sizeof kNoise];
}

// Noise gets its own seed derived from Options.Seed, so the same seed gives the same noise bytes
// from run to run.
LiveLink::LiveLink(const SimOptions& options, ReceiverModel& model)
    : Options(options), Model(model), Noise(options.Seed ^ 0xA11CE5ull) {}

// ClosePty also unlinks Options.LinkPath, so the link is gone after a normal exit.
LiveLink::~LiveLink() {
    ClosePty();
    if (Client >= 0) close(Client);
    if (Listener >= 0) close(Listener);
}

bool LiveLink::OpenPty() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&Master, &slave, name, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "veltrano-sim: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return false;
    }
    // Raw line from the start; the program sets its own rate and parity on the slave.
    WriteLineSettings(slave, Model.Baud() ? Model.Baud() : 115200, false);
    close(slave); // held by nobody: the master then sees when a program opens and closes it
    // With a non-blocking master, Send loses output instead of stalling the epoch clock when the
    // program does not read.
    SetNonBlocking(Master);
    SlavePath = name;
    // Any existing file at the link path is removed first, because symlink fails on an existing
    // name; a failed link is only reported, and serving goes on.
    if (!Options.LinkPath.empty()) {
        unlink(Options.LinkPath.c_str());
        if (symlink(SlavePath.c_str(), Options.LinkPath.c_str()) != 0)
            std::fprintf(stderr, "veltrano-sim: cannot link %s: %s\n", Options.LinkPath.c_str(),
                         std::strerror(errno));
    }
    // The slave path is flushed at once, so whoever reads standard output gets it before any epoch
    // is served.
    std::printf("%s\n", SlavePath.c_str());
    std::fflush(stdout);
    // A new pty starts with no peer and an unknown line state, so the next NotePeer and LineOk
    // calls log afresh.
    PeerPresent = false;
    LineState = -1;
    return true;
}

void LiveLink::ClosePty() {
    if (Master < 0) return;
    close(Master);
    Master = -1;
    NoteLinkUp(false);
    if (!Options.LinkPath.empty()) unlink(Options.LinkPath.c_str());
}

bool LiveLink::OpenTcp() {
    Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Listener < 0) return false;
    const int yes = 1;
    // Lets a restarted run bind the same port while connections from an earlier run are still
    // winding down.
    setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Options.TcpPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never reachable from outside
    if (bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(Listener, 4) != 0) {
        std::fprintf(stderr, "veltrano-sim: cannot listen on 127.0.0.1:%u: %s\n", Options.TcpPort,
                     std::strerror(errno));
        return false;
    }
    // With TcpPort 0 the kernel picks a free port; getsockname reads back the real one, so the
    // printed address can be used.
    socklen_t length = sizeof address;
    getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("127.0.0.1:%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return true;
}

// NoteLinkUp(false) turns the drop timer off until the next client connects.
void LiveLink::CloseClient(const char* why) {
    if (Client < 0) return;
    close(Client);
    Client = -1;
    NoteLinkUp(false);
    std::fprintf(stderr, "veltrano-sim: client %s\n", why);
}

// Compares the rate and parity the program last set on the slave with the model's. TCP mode, or a
// failed read, counts as in step. Only a change of LineState is logged, so a steady mismatch is
// reported once; setting LineState to -1 elsewhere forces the next call to log again.
bool LiveLink::LineOk() {
    if (Master < 0) return true;
    LineSettings line;
    if (!ReadLineSettings(Master, line)) return true;
    const bool ok = Model.LineMatches(line.Baud, line.OddParity);
    if (static_cast<int>(ok) != LineState) {
        LineState = ok ? 1 : 0;
        if (ok) {
            std::fprintf(stderr, "veltrano-sim: program side at %u baud%s: line in step\n",
                         line.Baud, line.OddParity ? " odd parity" : "");
        } else {
            std::fprintf(stderr,
                         "veltrano-sim: program side at %u baud%s, receiver at %u baud%s: "
                         "the program hears noise\n",
                         line.Baud, line.OddParity ? " odd parity" : "", Model.Baud(),
                         Model.OddParity() ? " odd parity" : "");
        }
    }
    return ok;
}

void LiveLink::Send(const Bytes& bytes) {
    if (bytes.empty()) return;
    const int fd = Master >= 0 ? Master : Client;
    // On a pty with no program holding the slave, the output is discarded.
    if (fd < 0 || (Master >= 0 && !PeerPresent)) return;
    Bytes noise;
    const Bytes* out = &bytes;
    // On a mismatched line the program gets as many noise bytes as the real output had.
    if (Master >= 0 && !LineOk()) {
        noise.resize(bytes.size());
        for (uint8_t& b : noise)
            b = LineNoiseByte(Noise);
        out = &noise;
    }
    size_t done = 0;
    while (done < out->size()) {
        // The socket path uses MSG_NOSIGNAL, so a closed peer gives an error instead of SIGPIPE.
        const ssize_t n = Master >= 0
                              ? write(fd, out->data() + done, out->size() - done)
                              : send(fd, out->data() + done, out->size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The program does not read: a receiver does not wait, the bytes are lost.
            DroppedBytes += out->size() - done;
            return;
        }
        // Any other result, including a zero-byte write, closes a TCP client; on the pty the rest
        // of the bytes are just abandoned.
        if (Client >= 0) CloseClient("gone");
        return;
    }
}

// Drains fd until a read would block. Each chunk goes to the model, and its reply goes out at once
// through Send, with the same line check.
void LiveLink::ServiceInput(int fd) {
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // At the wrong rate the receiver hears only garbage: it takes nothing in.
            if (Master >= 0 && !LineOk()) continue;
            Send(Model.Receive(buffer, static_cast<size_t>(n)));
            // A command may have changed the receiver's rate; LineState -1 makes the next LineOk
            // log whether the program side matches now.
            if (const auto baud = Model.TakeBaudChange()) {
                std::fprintf(stderr, "veltrano-sim: receiver now at %u baud\n", *baud);
                LineState = -1;
            }
            continue;
        }
        // A zero-byte read on the socket means the client closed; on the master it only ends the
        // drain.
        if (n == 0 && fd == Client) CloseClient("disconnected");
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && fd == Client) CloseClient("gone");
        return;
    }
}

// Only a change is acted on: it is logged, the line state is reset, and the drop timer starts or
// stops.
void LiveLink::NotePeer(bool present) {
    if (present == PeerPresent) return;
    PeerPresent = present;
    std::fprintf(stderr, "veltrano-sim: program %s %s\n", present ? "opened" : "closed",
                 SlavePath.c_str());
    LineState = -1;
    NoteLinkUp(present);
}

void LiveLink::NoteLinkUp(bool up) {
    // The start time is taken only on a down-to-up change, so repeated up reports keep the first
    // time.
    if (up && !LinkUp) LinkUpSince = Clock::now();
    LinkUp = up;
}

// Example: with DropAfterS 30 and a link that came up at t, the link drops at t + 30 s. A negative
// DropAfterS disables the drop, and after one drop Dropped keeps it off.
LiveLink::Clock::time_point LiveLink::DropDue() const {
    if (Dropped || !LinkUp || Options.DropAfterS < 0) return Clock::time_point::max();
    return LinkUpSince + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(Options.DropAfterS));
}

// Returns false only when reopening the pty fails, and Run then exits with code 1.
bool LiveLink::Drop() {
    Dropped = true;
    if (Client >= 0) {
        CloseClient("dropped (--drop-after)");
        return true;
    }
    if (Master < 0) return true;
    // The program sees the hang-up on its side; a replugged device comes back under a new
    // name, printed on standard output like the first one.
    const std::string old = SlavePath;
    // ClosePty unlinks the link path, and OpenPty links it again to the new slave and prints the
    // new name.
    ClosePty();
    if (!OpenPty()) return false;
    std::fprintf(stderr, "veltrano-sim: hung up %s (--drop-after), now serving on %s\n",
                 old.c_str(), SlavePath.c_str());
    return true;
}

// Each pass does one thing: it drops the link when that is due, sends the next epoch when that is
// due, or polls the inputs until the earlier of the two deadlines.
int LiveLink::Run() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // With SIGPIPE ignored, a write to a vanished peer fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    if (Options.Output == OutputKind::Pty ? !OpenPty() : !OpenTcp()) return 1;

    // The first epoch is due at once. Later ones step by the model's interval from this base, so
    // processing time does not make the schedule drift.
    Clock::time_point due = Clock::now();
    while (!StopRequested) {
        const Clock::time_point now = Clock::now();
        if (now >= DropDue()) {
            if (!Drop()) return 1;
            continue;
        }
        if (now >= due) {
            const Bytes epoch = Model.NextEpoch();
            if (Master >= 0) {
                pollfd p{Master, POLLIN, 0};
                // A zero-timeout poll reads the hang-up flag, so the peer state is current just
                // before the epoch goes out.
                if (poll(&p, 1, 0) >= 0) NotePeer((p.revents & POLLHUP) == 0);
            }
            Send(epoch);
            due += std::chrono::milliseconds(Model.IntervalMs());
            if (due < now) due = now; // after a stall, go on from now instead of catching up
            continue;
        }
        const Clock::time_point wake = std::min(due, DropDue());
        // Rounded up to whole milliseconds so poll does not wake early and spin; e.g. 2.3 ms left
        // waits 3 ms.
        const int wait =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wake - now).count());
        pollfd fds[2] = {};
        int count = 0;
        // In pty mode only the master is watched; in TCP mode the listener is watched, plus the
        // client when there is one.
        if (Master >= 0) {
            fds[count++] = {Master, POLLIN, 0};
        } else {
            if (Client >= 0) fds[count++] = {Client, POLLIN, 0};
            fds[count++] = {Listener, POLLIN, 0};
        }
        const int ready = poll(fds, static_cast<nfds_t>(count), wait);
        // A timeout, or a poll cut short by a signal, goes back to the top, where StopRequested
        // and both deadlines are checked.
        if (ready <= 0) continue;
        for (int i = 0; i < count; ++i) {
            const pollfd& p = fds[i];
            if (p.fd == Master) {
                NotePeer((p.revents & POLLHUP) == 0);
                if (p.revents & POLLIN) ServiceInput(Master);
                // Without a program on the slave the master reports hang-up at once: wait for
                // the next epoch instead of spinning.
                if (!PeerPresent) std::this_thread::sleep_for(due - Clock::now());
            } else if (p.fd == Listener && (p.revents & POLLIN)) {
                const int fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) continue;
                if (Client >= 0) {
                    close(fd); // one client at a time
                    std::fprintf(stderr, "veltrano-sim: second client refused\n");
                    continue;
                }
                Client = fd;
                SetNonBlocking(Client);
                NoteLinkUp(true);
                std::fprintf(stderr, "veltrano-sim: client connected\n");
            } else if (p.fd == Client && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                ServiceInput(Client);
            }
        }
    }
    return 0;
}

} // namespace veltrano::sim
