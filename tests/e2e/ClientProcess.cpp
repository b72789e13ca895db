/*
 * Runs a helper program as a child process and talks to it in lines of JSON over two pipes. The
 * constructor forks and execs it with its own home folder; after that, send writes one command per
 * line and poll takes whole lines from what has arrived, keeping the rest in a buffer. quit asks
 * the child to end, waits, kills it if it is late, and clears the process id, which is how the
 * destructor knows that nothing is left to stop.
 */
#include "ClientProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

ClientProcess::ClientProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::string& home)
    : home_(home) {
    // The child opens its log inside this folder, so it has to exist before the fork.
    std::filesystem::create_directories(home_);
    int in[2], out[2];
    // Close-on-exec drops the original pipe ends in the new program, while the copies dup2 makes
    // on 0 and 1 stay open. Otherwise the child would hold the write end of its own input and
    // never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("client process: no pipe: ") + std::strerror(errno));
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // These pointers lead into the strings of argv, which must not change or go away before the
    // exec.
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    const std::string log = home_ + "/client.log";
    const pid_t parent = ::getpid();
    // Made before the fork: the child of a threaded process may only make
    // async-signal-safe calls until it execs.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZPCHAT_HOME=", 12) != 0) env.emplace_back(*e);
    env.push_back("ZPCHAT_HOME=" + home_);
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error(std::string("client process: fork failed: ") + std::strerror(errno));
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is not sent for a parent that died before prctl ran. A changed parent
        // id reveals that case, and the child leaves at once.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        // The log is appended to, so a second process with the same home keeps the earlier text.
        // If it cannot be opened, standard error stays the one inherited from the test.
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (err >= 0) ::dup2(err, 2);
        ::execve(cargs[0], cargs.data(), cenv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Only the reading end is made non-blocking, which poll relies on. Writes may still wait while
    // the pipe is full.
    toChild_ = in[1];
    fromChild_ = out[0];
    ::fcntl(fromChild_, F_SETFL, ::fcntl(fromChild_, F_GETFL) | O_NONBLOCK);
}

ClientProcess::~ClientProcess() {
    if (pid_ > 0) quit(5.0);
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
}

void ClientProcess::send(const nlohmann::json& command) {
    const std::string line = command.dump() + "\n";
    std::size_t sent = 0;
    // A write may take only part of the line or be interrupted by a signal, so the loop goes on
    // from the first unsent byte.
    while (sent < line.size()) {
        const ssize_t n = ::write(toChild_, line.data() + sent, line.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("client process: cannot write a command");
        sent += static_cast<std::size_t>(n);
    }
}

std::optional<nlohmann::json> ClientProcess::poll() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        // This ends the loop both when nothing is waiting and when the child has closed its end.
        // Lines already buffered are still handed out.
        if (n <= 0) break;
        input_.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = input_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    const std::string line = input_.substr(0, end);
    input_.erase(0, end + 1);
    // One line is returned per call; if two came together, the second waits for the next call. A
    // line that is not JSON gives a discarded value, not an exception, and still counts as an
    // answer.
    return nlohmann::json::parse(line, nullptr, false);
}

int ClientProcess::quit(double seconds) {
    if (pid_ <= 0) return -1;
    try {
        // The child may already have ended, so a failed write is ignored and the wait below
        // settles the matter.
        send({{"op", "quit"}});
    } catch (...) {
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) break;
        // After the kill, the blocking waitpid collects the child so that no zombie stays.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The id is cleared once the child is collected, as the system may give that number to another
    // process.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ClientProcess::logText() const {
    std::ifstream in(home_ + "/client.log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
