#include "XmppAccounts.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace devserver {

namespace {
constexpr double kTimeoutSeconds = 30.0;

// Runs `prosodyctl --config <config> <command...>`, which asks for a
// password on its standard input: the password is written there, twice
// (prosodyctl reads it and its retyping), and never appears among the
// process's arguments.
bool runProsodyctlWithPassword(const std::string& prosodyctl, const std::string& config,
                               const std::vector<std::string>& command, const std::string& password,
                               const std::string& logFile, std::string* error) {
    if (password.empty() || password.find_first_of("\r\n") != std::string::npos) {
        *error = "the XMPP password is empty or holds a line break";
        return false;
    }
    std::vector<std::string> args = {prosodyctl, "--config", config};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe for prosodyctl: ") + std::strerror(errno);
        return false;
    }
    const std::string answers = password + "\n" + password + "\n";
    // Far below a pipe's capacity: written whole before the tool starts.
    const bool written = ::write(input[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
    ::close(input[1]);
    if (!written) {
        ::close(input[0]);
        *error = std::string("cannot write to prosodyctl's pipe: ") + std::strerror(errno);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    if (rc != 0) {
        *error = "cannot run " + prosodyctl + ": " + std::strerror(rc);
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kTimeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            *error = std::string("waiting for prosodyctl: ") + std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            *error = "prosodyctl did not finish in time";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "prosodyctl failed (see " + logFile + ")";
        return false;
    }
    return true;
}

} // namespace

bool registerXmppAccount(const std::string& prosodyctl, const std::string& config,
                         const std::string& user, const std::string& domain,
                         const std::string& password, const std::string& logFile,
                         std::string* error) {
    // Without the password argument prosodyctl asks for it.
    return runProsodyctlWithPassword(prosodyctl, config, {"register", user, domain}, password, logFile, error);
}

bool changeXmppPassword(const std::string& prosodyctl, const std::string& config, const std::string& user,
                        const std::string& domain, const std::string& password, const std::string& logFile,
                        std::string* error) {
    return runProsodyctlWithPassword(prosodyctl, config, {"passwd", user + "@" + domain}, password, logFile,
                                     error);
}

} // namespace devserver
