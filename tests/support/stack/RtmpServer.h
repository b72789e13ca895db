#pragma once

#include "TestPaths.h"

#include <sys/types.h>

#include <stdexcept>
#include <string>

// The stack's RTMP server for a test: nginx with Debian's RTMP module, its
// configuration (devserver::RtmpConfig) written from scratch into a
// temporary folder that also holds its pid file, error log and output, on
// a free loopback port. Anyone may play applicationUrl() + "/<name>"; a
// publish is first posted to Options::publishCheckUrl (the API server's
// LiveStreams check) and refused unless that answers 2xx.
//
// nginx runs in the foreground as a child process in its own process
// group. start() (and the constructor, unless told otherwise) returns once
// the port accepts TCP connections, and throws std::runtime_error with the
// reason and the end of the error log when nginx or the module is missing
// or nginx does not come up in time.
//
// The destructor stops the server and removes the folder, except when the
// current test has failed: then the folder is kept and its path and the end
// of the log are printed.
class RtmpServer {
public:
    // Thrown by start() when nginx could not bind the port (another process
    // took it after it was picked).
    struct PortTaken : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    struct Options {
        // Where nginx posts each publish for a verdict; it holds the stack's
        // secret, so the configuration file is readable by its owner only.
        std::string publishCheckUrl;
        bool startNow = true;
    };

    explicit RtmpServer(Options options);
    ~RtmpServer();
    RtmpServer(const RtmpServer&) = delete;
    RtmpServer& operator=(const RtmpServer&) = delete;

    // Starts nginx (no-op when running) and waits until the port accepts.
    void start();
    // SIGTERM (nginx's fast stop) to the process group, then waits for
    // the exit (SIGKILL if it takes too long).
    void stop();
    // SIGKILL to the process group, and reaps it: connections are cut.
    void kill();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    // "rtmp://127.0.0.1:<port>/live".
    std::string applicationUrl() const;
    const std::string& folder() const { return folder_.path(); }
    std::string configFile() const { return folder_.pathOf("nginx.conf"); }
    // The error log and what nginx wrote to stdout/stderr.
    std::string logText() const;

private:
    void writeConfig() const;
    std::string logTail(std::size_t lines = 40) const;

    Options options_;
    zpchat::testing::ScratchFolder folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};
