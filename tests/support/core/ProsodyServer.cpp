/*
 * Runs a real Prosody server for tests as a child process in its own group. Construction prepares
 * a scratch folder with a certificate, a configuration and accounts, then normally starts the
 * server, moving to another port if the chosen one gets taken. Readiness is judged from the
 * server's log together with a trial connection, and control is by signals to the group. The pid
 * and the paused flag carry the state between calls: the pid goes back to -1 once the exit has
 * been seen.
 */
#include "ProsodyServer.h"
#include "ChildProcess.h"
#include "XmppAccounts.h"
#include "TestPaths.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Prosody listens within about a second and stops at once; the bounds are
// for a loaded machine (a wait ends as soon as its process is done).
constexpr double kStartTimeout = kPatienceSeconds;
constexpr double kStopTimeout = kPatienceSeconds;

std::string requireExecutable(const std::string& name) {
    std::string found = zpchat::testing::findExecutable(name);
    if (found.empty())
        throw std::runtime_error("Prosody is not installed: no '" + name +
                                 "' in PATH (install the prosody package, see scripts/install-deps)");
    return found;
}

constexpr int kStartAttempts = 3;

// A file that cannot be opened reads as empty, so before the first run the log's size counts as 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string certificateFolderFor(const std::vector<std::string>& names) {
    std::string joined;
    // The newline keeps lists apart that would join to the same text, such as {"ab", "c"} and
    // {"a", "bc"}. Within a run, the same names in the same order give the same folder.
    for (const auto& n : names) joined += n + "\n";
    return TestCertificate::temporaryFolder() + "/prosody-" +
           std::to_string(std::hash<std::string>{}(joined));
}

} // namespace

ProsodyServer::ProsodyServer() : ProsodyServer(Options{}) {}

ProsodyServer::ProsodyServer(Options options) : options_(std::move(options)), folder_("zpchat-prosody") {
    // Called only for its check, so that a missing program is reported before anything is
    // prepared; start() looks the path up again.
    requireExecutable("prosody");
    std::filesystem::create_directories(dataFolder());
    if (options_.certificate) {
        certificate_ = *options_.certificate;
    } else {
        std::vector<std::string> names = {options_.domain, mucDomain(), "localhost", "127.0.0.1"};
        // The domain already stands first in the list, so the second "localhost" at index 2 is
        // taken out.
        if (options_.domain == "localhost") names.erase(names.begin() + 2);
        certificate_ = TestCertificate::create(certificateFolderFor(names), names);
    }
    port_ = freeLoopbackPort();
    writeConfig();
    try {
        for (const auto& user : options_.users) addUser(user.name, user.password);
        // The free port is only known free when it was picked: a process
        // may take it before Prosody binds it. Then the first start moves to
        // another port (nobody knows this one yet); restarts keep theirs.
        for (int attempt = 1; options_.startNow; ++attempt) {
            try {
                start();
                break;
            } catch (const PortTaken&) {
                // Attempts 1 and 2 move to a new port and the third failure is passed on. Only
                // PortTaken is retried; other errors leave the loop at once.
                if (attempt == kStartAttempts) throw;
                port_ = freeLoopbackPort();
                writeConfig();
            }
        }
    } catch (const std::exception& e) {
        // A throwing constructor skips this class's destructor but still destroys folder_, so the
        // folder must be marked as kept here. The rethrow makes every failure a plain
        // runtime_error with the folder in its text.
        folder_.keep();
        throw std::runtime_error(std::string(e.what()) + "\n(Prosody folder kept: " + folder() + ")");
    }
}

ProsodyServer::~ProsodyServer() {
    // stop() throws when the process outlives even SIGKILL, and an exception must not leave a
    // destructor. The block below then makes one last bounded attempt.
    try {
        if (running()) stop();
    } catch (...) {
    }
    if (running()) {
        signalGroup(SIGKILL);
        int status = 0;
        zpchat::testing::waitForChild(pid_, kStopTimeout, &status);
        pid_ = -1;
    }
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "Prosody folder kept for the failed test: %s\n--- end of %s ---\n%s\n",
                     folder().c_str(), logFile().c_str(), logTail(60).c_str());
        folder_.keep();
    }
}

namespace {

// Whether a loopback TCP port can be bound now; with port 0, the port the
// system picked (0 when none).
int prosodyServerBindLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("free port: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t len = sizeof addr;
    int bound = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        bound = ntohs(addr.sin_port);
    ::close(fd);
    return bound;
}

// The low end of the system's range of ports for outgoing connections.
int prosodyServerEphemeralLow() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    // 0 when the range cannot be read, which makes freeLoopbackPort() fall back to a port the
    // system picks.
    return range >> low ? low : 0;
}

} // namespace

// Below the range the system takes outgoing connections' source ports
// from: while a restart has the port unbound, no connection of any process
// can take it (one from that range could). Another fixture picking in the
// same span is the only rival, and it checks by binding too.
int ProsodyServer::freeLoopbackPort() {
    constexpr int kFirst = 10000;
    const int last = prosodyServerEphemeralLow() - 1;
    // With a range starting at 32768, ports 10000 to 32767 are drawn at random. With one starting
    // at 10500 only 499 lie between the ends, too few to avoid clashes, and the system picks
    // instead, as it does after 200 failed draws.
    if (last - kFirst >= 1000) {
        static std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> pick(kFirst, last);
        for (int attempt = 0; attempt < 200; ++attempt) {
            const int port = pick(random);
            if (prosodyServerBindLoopback(port) == port) return port;
        }
    }
    const int port = prosodyServerBindLoopback(0);
    if (port == 0) throw std::runtime_error("free port: bind failed");
    return port;
}

// Writes the whole file from the current members, so it has to run again after port_ changes and
// before the next start().
void ProsodyServer::writeConfig() const {
    devserver::ProsodyConfig config;
    config.writtenBy = "the test fixture for one test server";
    config.folder = folder();
    const auto source = zpchat::testing::sourceDir();
    config.pluginPaths = {(source / "prosody-modules").string(), (source / "tests/support/prosody-modules").string()};
    // start() learns from this log whether the port was bound, so a level given in the options
    // must still let the "Activated service" lines through.
    config.logLevel = options_.logLevel.empty() ? "debug" : options_.logLevel;
    config.domain = options_.domain;
    config.host = host_;
    config.port = port_;
    config.certificateFolder = certificate_.folder;
    config.serverKey = certificate_.serverKey;
    config.serverCertificate = certificate_.serverCertificate;
    config.roomIdentity = options_.roomIdentity;
    config.roomControl = options_.roomControl;
    config.stack = options_.stack;
    config.modules = options_.modules;
    config.mucModules = options_.mucModules;
    config.extraLines = options_.extraConfig;
    if (!devserver::writeProsodyConfig(config, configFile()))
        throw std::runtime_error("Prosody fixture: cannot write " + configFile());
}

void ProsodyServer::addUser(const std::string& name, const std::string& password) {
    std::string error;
    if (!devserver::writeProsodyAccount(dataFolder(), name, options_.domain, password, &error))
        throw std::runtime_error("Prosody fixture: user " + name + " not registered: " + error);
}

bool ProsodyServer::portAccepts() const { return zpchat::testing::loopbackPortAccepts(port_); }

bool ProsodyServer::clientPortTaken(std::size_t offset) const {
    // Only text past the offset counts; a line left by an earlier run in the same log would
    // otherwise answer for this one.
    const std::string log = readFile(logFile());
    return log.size() > offset && log.find("Activated service 'c2s' on no ports", offset) != std::string::npos;
}

// Another process may hold the port (it was only free when it was picked),
// so a connect alone does not say that this Prosody listens: its log must.
bool ProsodyServer::clientPortBound(std::size_t offset) const {
    const std::string log = readFile(logFile());
    const std::string line = "Activated service 'c2s' on [127.0.0.1]:" + std::to_string(port_);
    return log.size() > offset && log.find(line, offset) != std::string::npos;
}

void ProsodyServer::start() {
    if (running()) return;
    // Measured before the spawn, so that everything the new process logs lies beyond it.
    const std::size_t logOffset = readFile(logFile()).size();
    std::vector<std::string> argv = {requireExecutable("prosody"), "--config", configFile(), "-F"};
    pid_ = zpchat::testing::spawnInGroup(argv, folder_.pathOf("prosody.out"));
    paused_ = false;

    const auto deadline = Clock::now() + std::chrono::duration<double>(kStartTimeout);
    for (;;) {
        if (clientPortBound(logOffset) && portAccepts()) return;
        int status = 0;
        // waitpid has reaped the child here, so its pid may be reused by the system and must be
        // forgotten before anything can signal it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("Prosody exited before listening on 127.0.0.1:" +
                                     std::to_string(port_) + "; end of its log:\n" + logTail());
        }
        // Prosody goes on running without its client port, so it has to be ended here; the
        // separate exception type lets the constructor try another port.
        if (clientPortTaken(logOffset)) {
            kill();
            throw PortTaken("Prosody could not bind 127.0.0.1:" + std::to_string(port_) +
                            " (taken by another process); end of its log:\n" + logTail());
        }
        if (Clock::now() >= deadline) {
            kill();
            throw std::runtime_error("Prosody did not listen on 127.0.0.1:" + std::to_string(port_) +
                                     " within " + std::to_string(static_cast<int>(kStartTimeout)) +
                                     " s; end of its log:\n" + logTail());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ProsodyServer::signalGroup(int sig) const {
    // A negative pid addresses the whole group. Without the check, a pid_ of -1 would turn into
    // process 1.
    if (pid_ > 0) ::kill(-pid_, sig);
}

bool ProsodyServer::waitForExit(double seconds) {
    int status = 0;
    if (!zpchat::testing::waitForChild(pid_, seconds, &status)) return false;
    pid_ = -1;
    paused_ = false;
    return true;
}

void ProsodyServer::stop() {
    if (!running()) return;
    signalGroup(SIGTERM);
    // A stopped process cannot act on SIGTERM. The signal stays pending and takes effect once
    // SIGCONT lets the process run, so a paused server also ends in an orderly way.
    if (paused_) signalGroup(SIGCONT);
    if (!waitForExit(kStopTimeout)) kill();
}

void ProsodyServer::kill() {
    if (!running()) return;
    signalGroup(SIGKILL);
    if (!waitForExit(kStopTimeout))
        throw std::runtime_error("Prosody (pid " + std::to_string(pid_) + ") survived SIGKILL");
}

void ProsodyServer::restart() {
    // Port, configuration and data folder stay as they are, so clients can reconnect to the same
    // address and find the same accounts.
    stop();
    start();
}

void ProsodyServer::pause() {
    if (!running()) throw std::logic_error("Prosody fixture: pause() while not running");
    // The kernel still completes connections to the listening socket while the process is stopped,
    // so clients meet a silent server and not a refused connection.
    signalGroup(SIGSTOP);
    paused_ = true;
}

void ProsodyServer::resume() {
    if (!running()) throw std::logic_error("Prosody fixture: resume() while not running");
    signalGroup(SIGCONT);
    paused_ = false;
}

std::string ProsodyServer::logText() const {
    std::string text = readFile(logFile());
    // The output file is opened for appending at each spawn, so it holds the output of all runs so
    // far.
    std::string out = readFile(folder_.pathOf("prosody.out"));
    if (!out.empty()) text += "\n--- prosody stdout/stderr ---\n" + out;
    return text;
}

// Counts back over the joined text, so the process's own output, which stands last, takes up the
// lines first.
std::string ProsodyServer::logTail(std::size_t lines) const { return zpchat::testing::lastLines(logText(), lines); }

std::vector<ProsodyServer::AckBatch> ProsodyServer::ackBatches() const {
    std::vector<AckBatch> batches;
    std::istringstream in(readFile(dataFolder() + "/zin_ack.log"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        AckBatch batch;
        // A line is a jid, a space and ids separated by commas: "anna 5,,7" gives the jid "anna"
        // with ids 5 and 7. A line without a space is all jid and gives a batch with no ids; a
        // missing file gives no batches.
        std::size_t space = line.find(' ');
        batch.jid = line.substr(0, space);
        if (space != std::string::npos) {
            std::stringstream ids(line.substr(space + 1));
            std::string id;
            while (std::getline(ids, id, ','))
                if (!id.empty()) batch.ids.push_back(id);
        }
        batches.push_back(std::move(batch));
    }
    return batches;
}
