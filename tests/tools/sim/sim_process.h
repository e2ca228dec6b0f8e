// Test helper: runs veltrano-sim as a child process, reads the lines it prints (the TCP
// address, or each device path it serves on), keeps its log (standard error) in a file when
// asked, and stops it by its process id; listens on a program-side descriptor with the time of
// each read.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace veltrano::sim::test {

class SimProcess {
public:
    // Without `logPath` the log goes to /dev/null. `program` runs another of our programs
    // (veltrano-cli record) the same way.
    explicit SimProcess(std::vector<std::string> args, std::string logPath = {},
                        std::string program = VELTRANO_SIM)
        : LogPath(std::move(logPath)) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int devnull =
            LogPath.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                            : open(LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(devnull);
        Out = out[0];
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() {
        Stop();
        if (Out >= 0) close(Out);
    }

    void Stop() {
        if (Pid <= 0) return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

    // Sends `signal` and waits for the end: the exit status, or 128 + the signal that ended
    // the process; -1 when it was not running.
    int End(int signal) {
        if (Pid <= 0) return -1;
        kill(Pid, signal);
        return Wait();
    }

    // Waits for the process to end by itself; its status as End gives it.
    int Wait() {
        if (Pid <= 0) return -1;
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The log written so far (empty without a log file).
    std::string Log() const {
        std::string text;
        const int fd = LogPath.empty() ? -1 : open(LogPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        close(fd);
        return text;
    }

    // The next line of standard output, waiting at most `timeoutMs`; empty on timeout.
    std::string NextLine(int timeoutMs = 3000) {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            pollfd p{Out, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return {};
            char c;
            if (read(Out, &c, 1) != 1) return {};
            line.push_back(c);
        }
        line.pop_back();
        return line;
    }

private:
    std::string LogPath;
    pid_t Pid = -1;
    int Out = -1;
};

// What a program side heard while listening.
struct Reception {
    struct Read {
        int64_t AtMs; // since listening began
        size_t Size;
    };
    std::vector<uint8_t> Bytes;
    std::vector<Read> Reads;
    int64_t ClosedAtMs = -1; // end of file, reset or hang-up; -1 while open

    bool Closed() const { return ClosedAtMs >= 0; }
};

// Reads from `fd` for `ms` milliseconds, until `enough` bytes or until the other side closes.
inline Reception Listen(int fd, int ms, size_t enough = static_cast<size_t>(-1)) {
    using Clock = std::chrono::steady_clock;
    Reception r;
    const auto start = Clock::now();
    const auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    while (r.Bytes.size() < enough) {
        const int64_t left = ms - sinceStart();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        uint8_t buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            r.ClosedAtMs = sinceStart();
            break;
        }
        r.Bytes.insert(r.Bytes.end(), buffer, buffer + n);
        r.Reads.push_back({sinceStart(), static_cast<size_t>(n)});
    }
    return r;
}

inline std::vector<uint8_t> ReadFor(int fd, int ms, size_t enough = static_cast<size_t>(-1)) {
    return Listen(fd, ms, enough).Bytes;
}

} // namespace veltrano::sim::test
