#pragma once

#include "TestPatience.h"

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// The second user's process of an end-to-end test (zpchat-e2e-client): its
// own app home, commands on its standard input, one JSON answer per command
// on its standard output, its log (standard error) in a file of the home.
// The process dies with the test process.
class ClientProcess {
public:
    ClientProcess(const std::string& program, const std::vector<std::string>& args, const std::string& home);
    // Asks it to quit, waits a few seconds, then kills it.
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    void send(const nlohmann::json& command);
    // The next answer when a whole line has arrived; never blocks.
    std::optional<nlohmann::json> poll();
    // Sends the command and has `runUntil` (the caller's loop, taking a
    // predicate) run until its answer comes; nullopt when none came.
    template <typename RunUntil>
    std::optional<nlohmann::json> ask(const nlohmann::json& command, RunUntil&& runUntil) {
        send(command);
        std::optional<nlohmann::json> answer;
        runUntil([&] { return (answer = poll()).has_value(); });
        return answer;
    }
    // Asks it to quit and waits for it; its exit status (-1 when it had to
    // be killed).
    int quit(double seconds = kPatienceSeconds);

    const std::string& home() const { return home_; }
    std::string logText() const;

private:
    std::string home_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string input_;
};
