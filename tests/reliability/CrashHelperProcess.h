#pragma once

// The helper of the crash tests (zpchat_crash_helper serve ...), started once
// per test with posix_spawn. It forks a fresh process of its mode (a "life")
// each time it is asked, before it has started any thread or touched any
// state, so every life starts as a new process of the app would, without
// paying for loading the program each time; the test kills a life with
// SIGKILL and the helper reaps it.
//
// The helper's stdout is a pipe to the test: "started <pid>", then the lines
// of that life (one a step it reached), then "ended <pid>" once it is dead
// and reaped. Its stderr and that of its lives is appended to a log file.

#include "TestPaths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

class CrashHelperProcess {
public:
    // `args` after "serve": the mode and its options. The environment is the
    // test's own (ZPCHAT_HOME included).
    CrashHelperProcess(const std::vector<std::string>& args, std::string logPath) : logPath_(std::move(logPath)) {
        int out[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        readFd_ = out[0];
        writeFd_ = in[1];
        // A helper that died must fail the test, not kill it on the next write.
        ::signal(SIGPIPE, SIG_IGN);
        ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        const std::string helper = (zpchat::testing::executableDir() / "zpchat_crash_helper").string();
        std::vector<std::string> all{helper, "serve"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, helper.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        if (rc != 0) {
            ::close(readFd_);
            ::close(writeFd_);
            throw std::runtime_error("cannot start " + helper + ": " + std::strerror(rc));
        }
    }
    ~CrashHelperProcess() {
        if (lifePid_ > 0) ::kill(lifePid_, SIGKILL);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        ::close(readFd_);
        ::close(writeFd_);
    }
    CrashHelperProcess(const CrashHelperProcess&) = delete;
    CrashHelperProcess& operator=(const CrashHelperProcess&) = delete;

    // The read end of the report pipe (non-blocking), for a run-loop watch
    // that calls readAvailable().
    int reportFd() const { return readFd_; }
    const std::string& logPath() const { return logPath_; }

    // Starts a life; its process id, or -1 when the helper did not start one
    // within `seconds`.
    pid_t startLife(double seconds = 30.0) {
        if (lifePid_ > 0 || ::write(writeFd_, "start\n", 6) != 6) return -1;
        const std::size_t from = lines_.size();
        for (std::size_t at = from;; ++at) {
            const auto line = lineAt(at, seconds);
            if (!line) return -1;
            if (line->rfind("started ", 0) == 0) {
                lifePid_ = static_cast<pid_t>(std::stol(line->substr(8)));
                lifeStart_ = at + 1;
                lifeEnded_ = false;
                return lifePid_;
            }
        }
    }
    pid_t lifePid() const { return lifePid_; }

    // SIGKILL to the running life; true once the helper has reaped it.
    bool killLife(double seconds = 30.0) {
        if (lifePid_ <= 0) return true;
        ::kill(lifePid_, SIGKILL);
        const auto deadline = deadlineAfter(seconds);
        while (!lifeEnded()) {
            if (!waitForLines(lines_.size() + 1, deadline)) break;
        }
        return lifeEnded_;
    }

    // Whether the current life has ended (killed, or on its own).
    bool lifeEnded() {
        if (lifePid_ <= 0) return true;
        for (std::size_t at = lifeStart_; at < lines_.size(); ++at)
            if (lines_[at] == "ended " + std::to_string(lifePid_)) {
                lifeEnd_ = at;
                lifeEnded_ = true;
                lifePid_ = -1;
                return true;
            }
        return false;
    }

    // The lines of the current (or the last) life so far.
    std::vector<std::string> lifeLines() const {
        const std::size_t end = lifeEnded_ ? lifeEnd_ : lines_.size();
        return {lines_.begin() + static_cast<std::ptrdiff_t>(std::min(lifeStart_, end)),
                lines_.begin() + static_cast<std::ptrdiff_t>(end)};
    }
    // Waits (on the pipe, at most `seconds`) for the current life's line at
    // `index`; nullopt when the life ends first or the time is up.
    std::optional<std::string> lifeLineAt(std::size_t index, double seconds = 30.0) {
        const auto deadline = deadlineAfter(seconds);
        for (;;) {
            const auto now = lifeLines();
            if (index < now.size()) return now[index];
            if (lifeEnded() || !waitForLines(lines_.size() + 1, deadline)) return std::nullopt;
        }
    }

    // Reads what the pipe holds now, without waiting; false once the
    // helper has closed it.
    bool readAvailable() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(readFd_, buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, static_cast<std::size_t>(n));
                std::size_t at;
                while ((at = pending_.find('\n')) != std::string::npos) {
                    lines_.push_back(pending_.substr(0, at));
                    pending_.erase(0, at + 1);
                }
                continue;
            }
            if (n == 0) eof_ = true;
            else if (errno == EINTR) continue;
            return !eof_;
        }
    }

    // The end of the log file.
    std::string logTail(std::size_t count = 40) const {
        std::ifstream in(logPath_);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) all.push_back(line);
        std::ostringstream out;
        for (std::size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i) out << all[i] << "\n";
        return out.str();
    }

private:
    static std::chrono::steady_clock::time_point deadlineAfter(double seconds) {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    std::optional<std::string> lineAt(std::size_t index, double seconds) {
        const auto deadline = deadlineAfter(seconds);
        if (!waitForLines(index + 1, deadline)) return std::nullopt;
        return lines_[index];
    }
    // Waits on the pipe until there are `count` lines, the pipe closes or
    // the deadline passes.
    bool waitForLines(std::size_t count, std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const bool open = readAvailable();
            if (lines_.size() >= count) return true;
            if (!open) return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{readFd_, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }

    std::string logPath_;
    pid_t pid_ = -1;
    int readFd_ = -1;
    int writeFd_ = -1;
    bool eof_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
    pid_t lifePid_ = -1;
    std::size_t lifeStart_ = 0;
    std::size_t lifeEnd_ = 0;
    bool lifeEnded_ = false;
};
