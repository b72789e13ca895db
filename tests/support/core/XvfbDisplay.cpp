/*
 * Settles one X display name for the process. The first call that succeeds takes the name from
 * DISPLAY or, when that is unset or empty, forks an Xvfb whose output goes to a log in a scratch
 * folder; later calls return the stored name. A start has two waits, each with its own deadline:
 * for the display number on a pipe, then for the display's socket in the file system. The server
 * object owns the child and the folder, and its destructor ends the child.
 */
#include "XvfbDisplay.h"

#include "TestPaths.h"
#include "TestPatience.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zpchat::testing {

namespace {

using XvfbClock = std::chrono::steady_clock;

// The Xvfb this process started; stopped when the process exits.
class XvfbServer {
public:
    XvfbServer() : folder_("zpchat-xvfb") {}
    ~XvfbServer() { stop(); }

    std::string start();

private:
    void stop();
    std::string output() const {
        std::ifstream in(folder_.pathOf("xvfb.log"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Reads the display number Xvfb writes once it accepts connections.
    std::string readDisplayNumber(int fd);

    // Outlives the child: the destructor's body stops the server before the folder that holds its
    // log is destroyed.
    ScratchFolder folder_;
    pid_t pid_ = -1;
};

std::string XvfbServer::start() {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; the child lifts it
    // from its own copy of the write end just before the exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("Xvfb: no pipe");
    const std::string logPath = folder_.pathOf("xvfb.log");
    // The server writes the display number to the pipe's write end, the one
    // fd it inherits (made before the fork: the child only calls what is
    // safe between fork and exec).
    const std::string fdText = std::to_string(pipeFds[1]);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::string("Xvfb: fork failed: ") + std::strerror(errno));
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no death signal would come;
        // a changed parent pid shows that case.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::fcntl(pipeFds[1], F_SETFD, 0);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string number;
    try {
        number = readDisplayNumber(pipeFds[0]);
    } catch (...) {
        ::close(pipeFds[0]);
        folder_.keep();
        stop();
        throw;
    }
    ::close(pipeFds[0]);
    // Connections go through the display's socket.
    const std::string socket = "/tmp/.X11-unix/X" + number;
    const auto deadline = XvfbClock::now() + std::chrono::duration<double>(kPatienceSeconds);
    struct stat info {};
    // A throw from this loop leaves the child running; the destructor of the object that
    // ensureXDisplay() holds stops it.
    while (::stat(socket.c_str(), &info) != 0) {
        if (XvfbClock::now() >= deadline) {
            folder_.keep();
            throw std::runtime_error("Xvfb: no socket " + socket + "\n" + output());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ":" + number;
}

std::string XvfbServer::readDisplayNumber(int fd) {
    const auto deadline = XvfbClock::now() + std::chrono::duration<double>(kPatienceSeconds);
    std::string text;
    for (;;) {
        // Only a whole line counts, as a read may bring part of the number: "9" then "9\n" gives
        // "99", and start() returns ":99".
        if (auto end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - XvfbClock::now());
        if (left.count() <= 0) throw std::runtime_error("Xvfb: no display within the time limit\n" + output());
        pollfd wait{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline decides.
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero is the end of the pipe: the parent has closed its own write end, so this means the
        // child's is gone too.
        if (n <= 0) throw std::runtime_error("Xvfb ended before it took a display\n" + output());
        text.append(buffer, static_cast<size_t>(n));
    }
}

void XvfbServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = XvfbClock::now() + std::chrono::duration<double>(kPatienceSeconds);
    int status = 0;
    // Zero means still running. The child's pid (now reaped) or an error ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (XvfbClock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

} // namespace

std::string ensureXDisplay() {
    static std::string display;
    if (!display.empty()) return display;
    if (const char* set = std::getenv("DISPLAY"); set && *set) {
        display = set;
        return display;
    }
    static std::unique_ptr<XvfbServer> server;
    auto started = std::make_unique<XvfbServer>();
    display = started->start();
    // Stored only after a successful start. If start() throws, display stays empty and the next
    // call tries again.
    server = std::move(started);
    ::setenv("DISPLAY", display.c_str(), 1);
    return display;
}

} // namespace zpchat::testing
