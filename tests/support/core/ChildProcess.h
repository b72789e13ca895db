#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// What the fixtures that run a real server as a child process share
// (ProsodyServer, the stack's RtmpServer).
namespace zpchat::testing {

// An executable in PATH (then /usr/sbin and /sbin, where Debian puts
// servers); empty when there is none.
std::string findExecutable(const std::string& name);

// Runs `argv` (argv[0] a path) with stdout and stderr appended to
// `outputFile` and stdin from /dev/null, in its own process group, killed if
// this process dies. Returns the child's pid; throws std::runtime_error
// when it cannot be started.
pid_t spawnInGroup(const std::vector<std::string>& argv, const std::string& outputFile);

// Waits up to `seconds` for `pid`; true when it exited (status in *status).
bool waitForChild(pid_t pid, double seconds, int* status);

// Whether a TCP connection to 127.0.0.1:port is accepted now.
bool loopbackPortAccepts(int port);

// The last `lines` lines of `text` (all of it when it has fewer).
std::string lastLines(const std::string& text, std::size_t lines);

} // namespace zpchat::testing
