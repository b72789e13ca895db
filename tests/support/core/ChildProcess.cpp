/*
 * Finds, starts and watches child processes for fixtures that run real servers, and adds two small
 * helpers that probe a loopback port and cut a log down to its end. A caller resolves a program's
 * path, passes it as argv[0] to the spawn, then polls the returned pid until the child has been
 * reaped. The functions share no state. Since the child leads its own process group, its pid also
 * names the group to signal.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zpchat::testing {

std::string findExecutable(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::stringstream in(dirs + ":/usr/sbin:/sbin");
    std::string dir;
    while (std::getline(in, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// vfork: a copy of this process's page tables (a sanitizer build maps a
// great deal) is the larger part of a fork's cost; the child only makes
// system calls on values prepared here before it runs the program.
pid_t spawnInGroup(const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const char* output = outputFile.c_str();

    pid_t pid = ::vfork();
    if (pid < 0) throw std::runtime_error(std::string("vfork failed: ") + std::strerror(errno));
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; a changed parent
        // pid shows that case.
        if (::getppid() != parent) ::_exit(127);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        int out = ::open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid); // also done by the child; whichever runs first
    return pid;
}

bool waitForChild(pid_t pid, double seconds, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // ECHILD means there is no such child left to wait for, so it counts as exited, with no
        // status stored. The look comes before the deadline check, so even 0 seconds gives one.
        pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool loopbackPortAccepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

std::string lastLines(const std::string& text, std::size_t lines) {
    std::size_t pos = text.size();
    // The closing newline uses up the first search, hence lines + 1 rounds: "a\nb\nc\n" with 2
    // lines stops at index 1 and gives "\nb\nc\n", leading newline included.
    for (std::size_t seen = 0; pos > 0 && seen <= lines; ++seen) {
        pos = text.rfind('\n', pos - 1);
        if (pos == std::string::npos) return text;
    }
    return text.substr(pos);
}

} // namespace zpchat::testing
