#pragma once

#include "TestCertificate.h"

#include <memory>
#include <string>

// A loopback XMPP server that plays a fixed script, for tests that need a
// server to say what a real one never would.
//
// It listens on 127.0.0.1 (a free port) and serves one client connection at
// a time on its own thread: stream header and features asking for STARTTLS,
// <proceed/>, the TLS handshake with the run's certificate (naming
// "localhost" and 127.0.0.1), SASL with PLAIN only (every <auth> succeeds,
// or fails when the options say so), the stream restart, resource binding
// (the JID bound is the authenticated user at the domain with the resource
// asked for). From then on the session is the test's: sendRaw() writes any
// bytes into the TLS stream, closeConnection() drops the connection, and
// everything the client sends is recorded. The server reads the client's
// XML by looking for the strings it expects, not by parsing it. When the
// client closes its stream the server closes too; a later connection gets
// the whole script again.
//
// Every method may be called from any thread; sendRaw() and
// closeConnection() run on the server's thread in the order called, on the
// session of that moment, and are dropped when there is none.
// waitFor...() pump the main run loop (so a client driven by it makes
// progress) until the condition holds or the real-time bound passes.
class ScriptedXmppServer {
public:
    struct Options {
        std::string domain = "localhost";
        // Answer every <auth> with a <failure> (not-authorized, this text).
        bool refuseAuthentication = false;
        std::string failureText = "scripted refusal";
        // Empty: TestCertificate::forLocalhost().
        TestCertificate::Files certificate;
    };

    ScriptedXmppServer();
    explicit ScriptedXmppServer(Options options);
    // Stops the thread and closes every socket.
    ~ScriptedXmppServer();
    ScriptedXmppServer(const ScriptedXmppServer&) = delete;
    ScriptedXmppServer& operator=(const ScriptedXmppServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int port() const;
    std::string domain() const;
    std::string caFile() const;
    // "<user>@<domain>"
    std::string jid(const std::string& user) const;

    // True while a bound session is up.
    bool sessionUp() const;
    // Bound sessions so far.
    int sessionCount() const;
    // What the client sent on the current (or last) session after binding,
    // as decrypted text.
    std::string received() const;

    void sendRaw(std::string bytes);
    // Sends a ping (an IQ get with a fresh id) after what was sent before;
    // returns its id. A client reads its stream in order, so once it has
    // answered the ping (pingAnswered) it has handled everything before it.
    std::string sendPing();
    bool pingAnswered(const std::string& id) const;
    // Closes the socket without closing the stream or TLS.
    void closeConnection();

    bool waitForSession(double seconds);
    bool waitForReceived(const std::string& needle, double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
