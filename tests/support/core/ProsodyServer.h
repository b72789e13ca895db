#pragma once

#include "ProsodyConfig.h"
#include "TestCertificate.h"
#include "TestPaths.h"

#include <sys/types.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A real Prosody XMPP server for a test or a suite, on a free loopback port.
//
// The configuration is the local server stack's (devserver::ProsodyConfig),
// written from scratch into a temporary folder that also holds the
// server's data, pidfile and log. TLS is required on the client port and
// the certificate is made for the run by TestCertificate (clients trust
// caFile()). Users' account records are written into the server's data
// (devserver::writeProsodyAccount), before it starts or while it runs.
// Our own server modules, the stack's (prosody-modules) and the tests'
// (tests/support/prosody-modules), are loaded by name; "zin_ack" always
// is, and "zin_room_identity" is on the multi-user-chat component unless
// Options::roomIdentity is false.
//
// Prosody runs in the foreground as a child process in its own process group.
// start() (and the constructor, unless told otherwise) returns once the
// client port accepts TCP connections, and throws std::runtime_error with the
// reason and the end of the server log when Prosody is missing or does not
// come up in time.
//
// The destructor stops the server and removes the folder, except when the
// current test has failed: then the folder is kept and its path and the end
// of the log are printed.
class ProsodyServer {
public:
    // Thrown by start() when Prosody started but another process had taken
    // its client port.
    struct PortTaken : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    struct User {
        std::string name;
        std::string password;
    };

    struct Options {
        std::string domain = "localhost";
        // Users registered before the first start.
        std::vector<User> users;
        // Extra modules of the main host, ours or Prosody's (names without "mod_").
        std::vector<std::string> modules;
        // Extra modules of the multi-user-chat component.
        std::vector<std::string> mucModules;
        // mod_zin_room_identity on the multi-user-chat component: nicknames
        // are the members' own user ids, rooms show real JIDs, and the room
        // names each stored message's real sender. Off for a plain Prosody.
        bool roomIdentity = true;
        // mod_zin_room_control for the rooms' managers only, as the stack
        // has it (devserver::ProsodyConfig::roomControl).
        bool roomControl = false;
        // The whole stack's archiving, receipts, redelivery and archive
        // feed (LocalStack).
        std::optional<devserver::ProsodyConfig::Stack> stack;
        // A certificate of our own (e.g. made for another name); by default
        // one is made for the domain, its MUC host, "localhost" and 127.0.0.1.
        std::optional<TestCertificate::Files> certificate;
        // Lines appended verbatim to the global section of the configuration.
        std::vector<std::string> extraConfig;
        // "debug" logs every stanza; "info" is quieter.
        std::string logLevel = "debug";
        bool startNow = true;
    };

    struct AckBatch {
        std::string jid;              // bare JID of the sender
        std::vector<std::string> ids; // acknowledged message ids, in the order sent
    };

    ProsodyServer();
    explicit ProsodyServer(Options options);
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Starts the server (no-op when running) and waits until the port accepts.
    void start();
    // SIGTERM to the process group, then waits for the exit (SIGKILL if it
    // takes too long).
    void stop();
    // SIGKILL to the process group, and reaps it.
    void kill();
    // stop() (when running) and start() on the same port and data folder.
    void restart();
    // SIGSTOP / SIGCONT: while paused the kernel still completes TCP
    // handshakes on the port, but nothing is ever answered.
    void pause();
    void resume();
    bool running() const { return pid_ > 0; }

    // Registers a user, or gives one a new password. Works while the server
    // runs as well: the internal account store is read from disk at each
    // login. Throws std::runtime_error for a name or password refused.
    void addUser(const std::string& name, const std::string& password);

    // Where clients connect (Prosody listens on 127.0.0.1 only).
    const std::string& host() const { return host_; }
    const std::string& domain() const { return options_.domain; }
    std::string mucDomain() const { return "muc." + options_.domain; }
    int port() const { return port_; }
    const std::string& caFile() const { return certificate_.caCertificate; }
    const TestCertificate::Files& certificate() const { return certificate_; }
    const std::string& folder() const { return folder_.path(); }
    std::string dataFolder() const { return folder_.pathOf("data"); }
    std::string configFile() const { return folder_.pathOf("prosody.cfg.lua"); }
    std::string logFile() const { return folder_.pathOf("prosody.log"); }
    std::string jid(const std::string& user) const { return user + "@" + options_.domain; }

    // The server log so far (with what Prosody wrote to stdout/stderr).
    std::string logText() const;
    // The batched acknowledgements recorded by mod_zin_ack, oldest first.
    std::vector<AckBatch> ackBatches() const;

    // A loopback TCP port that was free a moment ago.
    static int freeLoopbackPort();

private:
    void writeConfig() const;
    bool portAccepts() const;
    // True when the log written since `offset` says the client port could
    // not be bound (another process took the free port in between).
    bool clientPortTaken(std::size_t offset) const;
    bool clientPortBound(std::size_t offset) const;
    bool waitForExit(double seconds);
    void signalGroup(int sig) const;
    std::string logTail(std::size_t lines = 40) const;

    Options options_;
    std::string host_ = "127.0.0.1";
    zpchat::testing::ScratchFolder folder_;
    TestCertificate::Files certificate_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool paused_ = false;
};
