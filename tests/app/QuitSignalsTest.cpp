// SIGTERM and SIGINT end a process set up as the executable sets itself up
// (the quit signals, then SDL's events through a headless desktop window),
// whether its main loop is idle or stuck in one long task; and the
// executable itself leaves its loop on either signal.
#include "DesktopWindow.h"
#include "QuitSignals.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TestPaths.h"
#include "TestRun.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

ZPCHAT_TEST_TIME_LIMIT("QuitSignals", 60);

namespace {

// Far above the one second the process has, so that a loaded machine does
// not fail the case; a process that ignores the signal never ends at all.
constexpr double kEndLimitSeconds = 15;

// How a child ended.
struct Ending {
    bool ended = false;
    bool exited = false;
    int code = -1;
};

// Waits for the child to end, at most `seconds`; a child still there is
// killed (and reported as not ended).
Ending waitForEnd(pid_t child, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Ending ending;
    ending.ended = true;
    ending.exited = WIFEXITED(status);
    ending.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ending;
}

// Blocks until one byte arrives on `fd` (the child is ready), at most 20 s.
bool waitForByte(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) return false;
    char byte = 0;
    return ::read(fd, &byte, 1) == 1;
}

// The child: the quit signals, a headless desktop window, then either an
// idle loop or a task that never returns; exits 0 when its loop comes back.
[[noreturn]] void runChild(int readyFd, bool busy) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto& loop = platform::RunLoop::main();
    const platform::FdWatchToken quit = platform::QuitSignals::install(loop);
    auto window = std::make_shared<platform::Window>(platform::Screen::bounds());
    platform::DesktopWindow::Options options;
    options.headless = true;
    platform::DesktopWindow desktop(window, options);
    if (!desktop.open()) ::_exit(3);
    desktop.start();
    loop.post([readyFd, busy] {
        const char byte = 1;
        if (::write(readyFd, &byte, 1) != 1) ::_exit(4);
        // A layout that takes forever.
        volatile unsigned long spin = 0;
        while (busy) spin = spin + 1;
    });
    loop.run();
    desktop.stop();
    ::_exit(0);
}

struct QuitCase {
    const char* name;
    int signal;
    bool busy;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitSignals : public ::testing::TestWithParam<QuitCase> {};

} // namespace

TEST_P(QuitSignals, EndTheProcessWhileItsLoopIsIdleOrBusy) {
    const QuitCase& c = GetParam();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        runChild(ready[1], c.busy);
    }
    ::close(ready[1]);
    const bool started = waitForByte(ready[0]);
    ::close(ready[0]);
    if (started) ::kill(child, c.signal);
    const Ending ending = waitForEnd(child, kEndLimitSeconds);
    ASSERT_TRUE(started);
    ASSERT_TRUE(ending.ended) << "the process outlived the signal";
    ASSERT_TRUE(ending.exited);
    // An idle loop comes back and the process goes its ordinary way out;
    // a busy one is ended by the watchdog with 128 + the signal.
    EXPECT_EQ(ending.code, c.busy ? 128 + c.signal : 0);
}

INSTANTIATE_TEST_SUITE_P(SignalsAndLoops, QuitSignals,
                         ::testing::Values(QuitCase{"TermIdle", SIGTERM, false}, QuitCase{"TermBusy", SIGTERM, true},
                                           QuitCase{"IntIdle", SIGINT, false}, QuitCase{"IntBusy", SIGINT, true}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

namespace {

// Starts the executable without a display; its standard error comes back
// through `errFd`.
pid_t startZpchat(const std::filesystem::path& home, int& errFd) {
    int err[2];
    if (::pipe(err) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addclose(&actions, err[1]);
    const std::string program = (zpchat::testing::buildDir() / "app/zpchat").string();
    const std::string homeVar = "HOME=" + home.string();
    const char* argv[] = {program.c_str(), nullptr};
    const char* envp[] = {"SDL_VIDEODRIVER=offscreen", "ZPCHAT_SCREEN=phone58", homeVar.c_str(), "XDG_DATA_HOME=",
                          "XDG_CACHE_HOME=", "XDG_CONFIG_HOME=", nullptr};
    std::string path = "PATH=";
    if (const char* p = std::getenv("PATH")) path += p;
    std::vector<const char*> env(std::begin(envp), std::end(envp) - 1);
    env.push_back(path.c_str());
    if (const char* o = std::getenv("ASAN_OPTIONS")) {
        static std::string asan;
        asan = std::string("ASAN_OPTIONS=") + o;
        env.push_back(asan.c_str());
    }
    env.push_back(nullptr);
    pid_t pid = -1;
    char** arguments = const_cast<char**>(argv);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, const_cast<char**>(env.data())) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    errFd = err[0];
    return pid;
}

// Reads `fd` until `line` has appeared, at most 60 s.
bool waitForText(int fd, const std::string& line) {
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen.find(line) == std::string::npos) {
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        char bytes[512];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) return false;
        seen.append(bytes, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

TEST(QuitSignalsExecutable, LeavesItsLoopOnTermAndInt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto home = std::filesystem::temp_directory_path() /
                          ("zpchat-quit-home-" + std::to_string(::getpid()) + "-" + std::to_string(signal));
        std::filesystem::create_directories(home);
        int errFd = -1;
        const pid_t child = startZpchat(home, errFd);
        ASSERT_GT(child, 0);
        // Printed just before the loop runs.
        const bool running = waitForText(errFd, "running headless");
        if (running) ::kill(child, signal);
        // The loop itself takes the signal and says so.
        const bool stopping = running && waitForText(errFd, "quit signals: signal " + std::to_string(signal));
        const Ending ending = waitForEnd(child, running ? kEndLimitSeconds : 1);
        ::close(errFd);
        std::filesystem::remove_all(home);
        ASSERT_TRUE(running);
        EXPECT_TRUE(stopping);
        ASSERT_TRUE(ending.ended);
        EXPECT_TRUE(ending.exited);
        // The usual way out (0), or, on a machine too busy to finish it
        // within the second it has, the stop that follows (128 + signal).
        EXPECT_TRUE(ending.code == 0 || ending.code == 128 + signal) << ending.code;
    }
}
