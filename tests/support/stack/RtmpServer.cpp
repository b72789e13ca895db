/*
 * Runs one nginx child per object out of a scratch folder that holds its configuration, pid file
 * and logs. pid_ carries the state: positive while a child has not been reaped, -1 otherwise. The
 * constructor picks a port and writes the configuration before start() launches nginx with it, and
 * does both again when start() reports the port as taken. stop() asks nginx to end and falls back
 * on kill(); the logs stay on disk after the exit and feed the error messages.
 */
#include "RtmpServer.h"

#include "ChildProcess.h"
#include "FileSystem.h"
#include "ProsodyServer.h"
#include "RtmpConfig.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The first try is included, so the port changes at most twice.
constexpr int kPortAttempts = 3;

// A missing file reads as empty text, which start() relies on: before the first run there is
// neither a log nor a pid file.
std::string readText(const std::string& path) { return platform::FileSystem::readFile(path).value_or(""); }

} // namespace

RtmpServer::RtmpServer(Options options) : options_(std::move(options)), folder_("zpchat-rtmp") {
    if (zpchat::testing::findExecutable("nginx").empty())
        throw std::runtime_error("nginx is not installed (nginx-light, see scripts/install-deps)");
    // Checked up front, so that a missing module gives a message naming the package and not a
    // failed start.
    if (::access(devserver::kRtmpModulePath, R_OK) != 0)
        throw std::runtime_error(std::string("nginx's RTMP module is not installed: no ") + devserver::kRtmpModulePath +
                                 " (libnginx-mod-rtmp, see scripts/install-deps)");
    port_ = ProsodyServer::freeLoopbackPort();
    writeConfig();
    // Nobody knows the port before the first start: when another process
    // took it, the server moves to another one.
    for (int attempt = 1; options_.startNow; ++attempt) {
        try {
            start();
            break;
        } catch (const PortTaken&) {
            // Only a taken port is worth another try; other errors leave the constructor at once.
            if (attempt == kPortAttempts) throw;
            // The port is written in the configuration, so the file has to be rewritten before the
            // next start().
            port_ = ProsodyServer::freeLoopbackPort();
            writeConfig();
        }
    }
}

// Stops nginx first, so that its last log lines are in the output printed for a failed test.
RtmpServer::~RtmpServer() {
    try {
        stop();
    } catch (...) {
    }
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "RTMP server folder kept for the failed test: %s\n--- end of its log ---\n%s\n",
                     folder().c_str(), logTail(60).c_str());
        folder_.keep();
    }
}

std::string RtmpServer::applicationUrl() const { return devserver::rtmpApplicationUrl("127.0.0.1", port_); }

void RtmpServer::writeConfig() const {
    devserver::RtmpConfig config;
    config.writtenBy = "the stack's test fixture for one test server";
    config.folder = folder();
    config.port = port_;
    config.publishCheckUrl = options_.publishCheckUrl;
    if (!devserver::writeRtmpConfig(config, configFile()))
        throw std::runtime_error("RTMP server fixture: cannot write " + configFile());
}

void RtmpServer::start() {
    if (running()) return;
    const std::string errorLog = folder_.pathOf("error.log");
    // The log may hold text from earlier runs. Searching from its old size, say byte 500, keeps an
    // old "Address already in use" from being blamed on this start.
    const std::size_t logOffset = readText(errorLog).size();
    // The child leads its own process group, so a signal to -pid_ also reaches nginx's workers.
    pid_ = zpchat::testing::spawnInGroup({zpchat::testing::findExecutable("nginx"), "-p", folder(), "-c", configFile(),
                                          "-e", errorLog},
                                         folder_.pathOf("nginx.out"));
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(kPatienceSeconds);
    for (;;) {
        int status = 0;
        // A wait of 0 only polls. It also reaps an exited child, so pid_ must be cleared before
        // the throw.
        if (zpchat::testing::waitForChild(pid_, 0, &status)) {
            pid_ = -1;
            const std::string log = readText(errorLog);
            const std::string reason = "nginx exited before listening on 127.0.0.1:" + std::to_string(port_) +
                                       "; end of its log:\n" + logTail();
            if (log.find("Address already in use", logOffset) != std::string::npos) throw PortTaken(reason);
            throw std::runtime_error(reason);
        }
        // nginx writes its pid once it holds its sockets: another process
        // may have taken the free port, so a connect alone says nothing.
        if (std::stoll("0" + readText(folder_.pathOf("nginx.pid"))) == pid_ &&
            zpchat::testing::loopbackPortAccepts(port_))
            return;
        if (SteadyClock::now() >= deadline) {
            // Leaves no half-started nginx behind, and lets a later start() begin anew.
            kill();
            throw std::runtime_error("nginx did not listen on 127.0.0.1:" + std::to_string(port_) + " in time; end of its log:\n" +
                                     logTail());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RtmpServer::stop() {
    if (!running()) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    if (zpchat::testing::waitForChild(pid_, kPatienceSeconds, &status))
        pid_ = -1;
    else
        kill();
}

void RtmpServer::kill() {
    if (!running()) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    // pid_ is kept on this failure, so running() still tells that a child is there.
    if (!zpchat::testing::waitForChild(pid_, kPatienceSeconds, &status))
        throw std::runtime_error("nginx (pid " + std::to_string(pid_) + ") survived SIGKILL");
    pid_ = -1;
}

std::string RtmpServer::logText() const {
    std::string text = readText(folder_.pathOf("error.log"));
    const std::string out = readText(folder_.pathOf("nginx.out"));
    // The heading appears only when nginx wrote something outside its error log.
    if (!out.empty()) text += "\n--- nginx stdout/stderr ---\n" + out;
    return text;
}

std::string RtmpServer::logTail(std::size_t lines) const { return zpchat::testing::lastLines(logText(), lines); }
