// Test helper: runs veltrano-sim as a child process, reads the first line it prints (the
// device path or the TCP address) and stops it by its process id.
#pragma once

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace veltrano::sim::test {

class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
        args.insert(args.begin(), VELTRANO_SIM);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, VELTRANO_SIM, &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(devnull);
        Out = out[0];
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        if (Out >= 0) close(Out);
    }

    // The first line of standard output, waiting at most `timeoutMs`; empty on timeout.
    std::string FirstLine(int timeoutMs = 3000) {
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
    pid_t Pid = -1;
    int Out = -1;
};

// Reads from `fd` for `ms` milliseconds (or until `enough` bytes), returns what arrived.
inline std::vector<uint8_t> ReadFor(int fd, int ms, size_t enough = static_cast<size_t>(-1)) {
    std::vector<uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (bytes.size() < enough) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        uint8_t buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

} // namespace veltrano::sim::test
