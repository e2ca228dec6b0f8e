// Test entry for the tests that need an X display: a private Xvfb server (unless DISPLAY names
// one already), then the xcb QApplication that all these tests share.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gui/map/tile_scheme.h"
#include "support/qt_test_app.h"

#ifdef VELTRANO_SANITIZED
// The OpenGL driver and the web engine keep memory to the end, so leaks are not checked in this
// binary; said from inside it, because test discovery runs it outside ctest's environment.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

pid_t XvfbPid = -1;

// Starts Xvfb on a free display number, which it reports through a pipe (-displayfd), so that
// test processes run in parallel never race for the same display.
bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    XvfbPid = fork();
    if (XvfbPid < 0) return false;
    if (XvfbPid == 0) {
        // The server goes with the test process, also when that one crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void StopXvfb() {
    if (XvfbPid <= 0) return;
    kill(XvfbPid, SIGTERM);
    waitpid(XvfbPid, nullptr, 0);
}

bool ListingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (ListingOnly(argc, argv)) return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", "xcb");
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && !StartXvfb()) {
        std::fprintf(stderr, "display tests: cannot start Xvfb\n");
        return 1;
    }
    veltrano::RegisterTileScheme();
    const int result = veltrano::test::RunQtTests(argc, argv, "veltrano-display-tests-runtime");
    StopXvfb();
    return result;
}
