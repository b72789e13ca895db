/*
 * Drives libstrophe from the main run loop: socket watches and timers call pump(), which runs
 * libstrophe's loop without waiting, and the static callbacks lead back to their Impl. An attempt
 * starts in startAttempt() and reaches streamReady(), or ends through streamEnded() or giveUp() in
 * finish(), which fails the waiting requests and may arm a retry. Incoming stanzas are parsed
 * again, matched with the waiting requests and gathered into a batch that a posted task delivers
 * outside libstrophe's calls. Connections that ended are set aside and released once libstrophe's
 * loop has returned.
 */
#include "XmppStream.h"

#include "Log.h"
#include "RunLoop.h"
#include "XmppStreamCertificate.h"
#include "XmppStanza.h"

#include <strophe.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

// Rounds of libstrophe's loop one turn runs at most while each finds work
// (reads what the TLS layer holds decrypted, a buffer a round); the rest
// waits for the next turn.
constexpr int kMaxRoundsPerTurn = 64;
// After a clean close is asked for, how long the server has to end the
// stream before the socket is cut.
constexpr double kCloseGrace = 2.5;
constexpr const char* kSaslNs = "urn:ietf:params:xml:ns:xmpp-sasl";

// Seconds on the steady clock, so that a change of the system time does not distort deadlines and
// ping times.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string cstr(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

struct XmppStream::Impl {
    // A request waiting for its reply. The reply, the time-out or the end of the stream takes the
    // entry out of the map, so the callback runs once at most.
    struct PendingIq {
        IqCallback callback;
        TimerToken timer;
    };

    XmppStream& owner;
    Config cfg;
    xmpp_log_t log{};
    xmpp_ctx_t* ctx = nullptr;

    xmpp_conn_t* conn = nullptr;         // the current attempt or stream
    std::vector<xmpp_conn_t*> closing;   // given up; their events are ignored
    std::vector<xmpp_conn_t*> finished;  // ended; released after run_once returns
    std::map<xmpp_conn_t*, int> sockets; // descriptor of each connection

    State state = State::Disconnected;
    // The socket of each connection, watched for reading, and for writing
    // while it connects or has output queued.
    std::map<xmpp_conn_t*, FdWatchToken> watches;
    TimerToken pumpSoon;
    TimerToken closeTimer;
    TimerToken connectTimer;
    TimerToken reconnectTimer;
    TimerToken pingTimer;
    int attempts = 0;
    // Position in cfg.reconnectDelays. It goes back to 0 when a stream is ready or connect() is
    // called, not when a mere TCP connection succeeds.
    size_t retryIndex = 0;
    // The last failure logged, and how many times it came again since: a
    // server that stays away is logged once, not at every retry.
    std::string lastFailure;
    int failureRepeats = 0;
    // What the current attempt has shown so far, gathered from several callbacks. startAttempt()
    // clears these fields and streamEnded() weighs them to name the cause.
    bool securedSeen = false;
    bool certRefused = false;
    std::string certProblem;
    std::string saslFailure;
    std::string tlsProblem;
    int connectErrno = 0;
    bool malformedInput = false;
    int tlsReadError = 0;
    bool destroying = false;
    // Set while pump() runs; a nested call then sets pumpAgain instead of entering libstrophe's
    // loop a second time.
    bool pumping = false;
    bool pumpAgain = false;
    // Counts libstrophe's passes over its timed handlers: two in one
    // round of its loop when the round found something to do, one when
    // it found nothing.
    bool countingPasses = false;
    int passes = 0;

    // Arrived and not yet delivered: one batch, delivered by one posted task.
    std::vector<std::function<void()>> arrived;
    // While set, stanzas are still read and replies matched, but their callbacks wait in
    // `arrived`.
    bool deliveryHeld = false;

    // Keyed by stanza id, or by a made-up key for a request sent without one.
    std::map<std::string, PendingIq> pending;
    std::string idPrefix;
    uint64_t nextId = 1;
    uint64_t nextPing = 1;

    // Posted tasks hold this weakly; once it is reset they do nothing, which lets them capture the
    // raw `this`.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Leads from a connection to its Impl for onSockopt, which gets no user data. Entries must go
    // before the connection is released, or they would point to freed memory.
    static std::map<xmpp_conn_t*, Impl*>& registry() {
        static std::map<xmpp_conn_t*, Impl*> map;
        return map;
    }

    static std::map<xmpp_ctx_t*, Impl*>& contexts() {
        static std::map<xmpp_ctx_t*, Impl*> map;
        return map;
    }

    Impl(XmppStream& o, Config c) : owner(o), cfg(std::move(c)) {
        if (cfg.domain.empty()) {
            const auto at = cfg.jid.find('@');
            const auto slash = cfg.jid.find('/');
            cfg.domain = cfg.jid.substr(at == std::string::npos ? 0 : at + 1,
                                        slash == std::string::npos ? std::string::npos
                                                                   : slash - (at + 1));
        }
        xmpp_initialize();
        // Writes to a socket the server has reset must fail, not kill us.
        struct sigaction current {};
        // Only the default action is replaced; a handler the process has installed itself stays.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
        log.handler = &Impl::onLog;
        log.userdata = this;
        ctx = xmpp_ctx_new(nullptr, &log);
        contexts()[ctx] = this;
        std::random_device rd;
        // Ids look like "zs4821-7". The random part makes it unlikely that a reply meant for
        // another stream's request matches one of ours.
        idPrefix = "zs" + std::to_string(rd() % 100000) + "-";
        registerSecret(cfg.password);
        // With a period of 0 the handler is due at each pass over the timed handlers, which is
        // what runRound() counts.
        xmpp_global_timed_handler_add(ctx, &Impl::onPass, 0, this);
    }

    // Callbacks of requests still waiting are dropped without being called. Resetting `alive`
    // first disarms the tasks already posted, and `destroying` keeps libstrophe's last events from
    // reaching the owner.
    ~Impl() {
        destroying = true;
        alive.reset();
        xmpp_global_timed_handler_delete(ctx, &Impl::onPass);
        pumpSoon.reset();
        closeTimer.reset();
        connectTimer.reset();
        reconnectTimer.reset();
        pingTimer.reset();
        watches.clear();
        pending.clear();
        if (conn) closing.push_back(conn);
        conn = nullptr;
        for (auto* c : closing) cutSocket(c);
        // The sockets are shut down, so libstrophe sees their end at once.
        const double deadline = realNow() + 0.3;
        // Waits 0.3 seconds at most for the cut connections to report their end. onConnection()
        // moves them from `closing` to `finished` even during destruction, and reap() then
        // releases them.
        while (!closing.empty() && realNow() < deadline) {
            xmpp_run_once(ctx, 10);
            reap();
        }
        // Connections that reported no end in time are released all the same, because the context
        // they belong to is freed next.
        for (auto* c : closing) {
            registry().erase(c);
            xmpp_conn_release(c);
        }
        reap();
        contexts().erase(ctx);
        xmpp_ctx_free(ctx);
        // Comes after the context is freed, since libstrophe can log until then.
        unregisterSecret(cfg.password);
    }

    // ---- libstrophe callbacks ------------------------------------------

    static void onLog(void* userdata, xmpp_log_level_t level, const char* area, const char* msg) {
        auto* self = static_cast<Impl*>(userdata);
        const std::string_view text(msg ? msg : "");
        // Failures are picked out before the filters below, because streamEnded() needs them even
        // when the line itself is not logged.
        self->noteLogLine(cstr(area), text);
        if (text.find(kSaslNs) != std::string_view::npos &&
            text.find("<failure") != std::string_view::npos)
            self->noteSaslFailure(text);
        // What we send during authentication carries credentials.
        if (text.find("<auth") != std::string_view::npos ||
            text.find("<response") != std::string_view::npos)
            return;
        if (level < XMPP_LEVEL_WARN && !platform::logger().should_log(spdlog::level::debug)) return;
        // What people wrote stays out of the log.
        const std::string shown = xmppstanza::withBodiesHidden(text);
        if (level >= XMPP_LEVEL_WARN)
            ZPLOG_WARN("libstrophe {}: {}", area ? area : "", shown);
        else
            ZPLOG_DEBUG("libstrophe {}: {}", area ? area : "", shown);
    }

    // libstrophe 0.12 reports some failures only in its log: a refused TCP
    // connection (the handler then gets error 0) and TLS that could not start.
    void noteLogLine(const std::string& area, std::string_view text) {
        static constexpr std::string_view kConnectFailed = "connection failed, error ";
        if (auto p = text.find(kConnectFailed); p != std::string_view::npos && area == "xmpp")
            connectErrno = std::atoi(std::string(text.substr(p + kConnectFailed.size())).c_str());
        if (text.find("TLS is not supported") != std::string_view::npos ||
            text.find("Couldn't start TLS") != std::string_view::npos ||
            text.find("SSL_CTX_load_verify_locations() failed") != std::string_view::npos) {
            // The first problem is kept; later lines are often only its consequences.
            if (tlsProblem.empty()) tlsProblem = std::string(text);
        }
        // After a parse error libstrophe sends <invalid-xml/> but keeps the
        // stream open, and its parser refuses everything that follows.
        if (area == "xmpp" && text.starts_with("parse error")) malformedInput = true;
        // A failed TLS read reaches the handler as OpenSSL's error code in
        // place of an errno.
        static constexpr std::string_view kTlsReadFailed = "Unrecoverable TLS error, ";
        if (area == "xmpp" && text.starts_with(kTlsReadFailed))
            tlsReadError = std::atoi(std::string(text.substr(kTlsReadFailed.size())).c_str());
    }

    // Turns a logged failure element into a short message: a "not-authorized" child with the text
    // "Bad password" gives "not-authorized: Bad password". The 10 added below is the length of the
    // closing tag. XML that does not parse gives the general "authentication failed".
    void noteSaslFailure(std::string_view text) {
        const auto begin = text.find("<failure");
        const auto endTag = text.find("</failure>", begin);
        std::string xml;
        if (endTag != std::string_view::npos)
            xml = std::string(text.substr(begin, endTag + 10 - begin));
        else
            xml = std::string(text.substr(begin)); // <failure .../> alone
        std::string condition, description;
        if (auto el = XmlElement::parse(xml)) {
            for (const auto& child : el->children()) {
                if (child.name() == "text")
                    description = child.text();
                else if (condition.empty())
                    condition = child.name();
            }
        }
        saslFailure = condition.empty() ? "authentication failed" : condition;
        if (!description.empty()) saslFailure += ": " + description;
    }

    // Called with a pointer to the descriptor when a connection opens a socket. A later address
    // overwrites the descriptor noted before, so cutSocket() acts on the latest one. Libstrophe's
    // own keepalive callback still sets its options on the socket.
    static int onSockopt(xmpp_conn_t* c, void* sock) {
        const int fd = *static_cast<int*>(sock);
        auto it = registry().find(c);
        if (it != registry().end()) {
            Impl* self = it->second;
            self->sockets[c] = fd;
            self->watchSocket(c, fd);
        }
        return xmpp_sockopt_cb_keepalive(c, sock);
    }

    // Returning 1 keeps the handler installed.
    static int onPass(xmpp_ctx_t*, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (self->countingPasses) ++self->passes;
        return 1;
    }

    // libstrophe hands this handler no user data and (in 0.12) no
    // connection; the certificate's context leads back to the stream, whose
    // current connection is the one in its TLS handshake.
    static int onCertFail(const xmpp_tlscert_t* cert, const char* errormsg) {
        xmpp_ctx_t* c = xmpp_tlscert_get_ctx(cert);
        auto it = contexts().find(c);
        // A context that is not in the table has no stream to judge for it, so the certificate is
        // refused.
        if (it == contexts().end()) return 0;
        return it->second->judgeRefusedCertificate(cert, cstr(errormsg)) ? 1 : 0;
    }

    static void onConnection(xmpp_conn_t* c, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        const bool ended = event == XMPP_CONN_DISCONNECT || event == XMPP_CONN_FAIL;
        // This part runs for connections already given up too, since reap() relies on it to
        // release them. The release cannot happen here, because libstrophe is still using the
        // connection.
        if (ended) {
            self->closing.erase(std::remove(self->closing.begin(), self->closing.end(), c),
                                self->closing.end());
            if (std::find(self->finished.begin(), self->finished.end(), c) ==
                self->finished.end())
                self->finished.push_back(c);
        }
        // Events of a connection that was given up stop here, so they cannot disturb the attempt
        // that followed it.
        if (self->destroying || c != self->conn) return;
        if (ended)
            self->streamEnded(error, streamError);
        else if (event == XMPP_CONN_CONNECT)
            self->streamReady();
    }

    static int onStanza(xmpp_conn_t* c, xmpp_stanza_t* stanza, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        // Stanzas count only once streamReady() has accepted the certificate's names and set the
        // state.
        if (!self->destroying && c == self->conn && self->state == State::Connected)
            self->incoming(stanza);
        return 1;
    }

    // ---- certificates ----------------------------------------------------

    std::vector<std::string> certificateNames(const xmpp_tlscert_t* cert) const {
        // Joins libstrophe's list, which ends at the first null, with the names read from the PEM
        // text. A name found both ways appears twice, which does not matter for matching.
        std::vector<std::string> names;
        for (size_t i = 0;; ++i) {
            const char* n = xmpp_tlscert_get_dnsname(cert, i);
            if (!n) break;
            names.emplace_back(n);
        }
        for (auto& n : XmppStreamCertificate::subjectAltNames(cstr(xmpp_tlscert_get_pem(cert))))
            names.push_back(std::move(n));
        return names;
    }

    bool namesAcceptable(const std::vector<std::string>& names) const {
        // One match is enough, with the host or with one of the configured exceptions.
        if (XmppStreamCertificate::namesCover(names, cfg.host)) return true;
        for (const auto& e : cfg.peerNameExceptions)
            if (XmppStreamCertificate::namesCover(names, e)) return true;
        return false;
    }

    // libstrophe checks the name against the JID's domain; a mismatch is
    // forgiven when the certificate names the host we connected to. Every
    // other verification error stands.
    bool judgeRefusedCertificate(const xmpp_tlscert_t* cert, const std::string& error) {
        // The texts are compared whole, so an error worded in another way counts as a real
        // refusal.
        const bool nameOnly = error == "hostname mismatch" || error == "IP address mismatch" ||
                              error == "email address mismatch";
        if (nameOnly && namesAcceptable(certificateNames(cert))) return true;
        // streamEnded() looks at this flag first, so the refusal is reported as the cause whatever
        // error the closed connection gives.
        certRefused = true;
        if (certProblem.empty())
            certProblem = "server certificate refused: " + error + " (" +
                          cstr(xmpp_tlscert_get_string(cert, XMPP_CERT_SUBJECT)) + ")";
        return false;
    }

    // ---- driving -----------------------------------------------------------

    // A new socket of `c` (a connection tries one address after another):
    // it is watched from the start, for writing too while it connects.
    void watchSocket(xmpp_conn_t* c, int fd) {
        // There is one entry for a connection, so the socket of the next address takes the place
        // of the one before.
        watches[c] = RunLoop::main().watchFd(fd, kFdRead | kFdWrite, [this](unsigned) { pump(); });
    }

    // What each socket is watched for now: reading always, writing while
    // the connection is under way or output waits.
    void updateWatches() {
        for (auto& [c, token] : watches) {
            const auto& w = token.get();
            if (!w) continue;
            // An idle socket is nearly always writable; watching it for writing with nothing
            // queued would wake the run loop again and again.
            const bool wantsWrite = xmpp_conn_is_connecting(c) || xmpp_conn_send_queue_len(c) > 0;
            w->setEvents(kFdRead | (wantsWrite ? kFdWrite : kFdNone));
        }
    }

    // One round of libstrophe's loop without waiting; whether it found
    // anything to do (a socket ready, or decrypted input the TLS layer
    // holds, which no descriptor shows).
    bool runRound() {
        passes = 0;
        countingPasses = true;
        xmpp_run_once(ctx, 0);
        countingPasses = false;
        return passes > 1;
    }

    // Runs libstrophe until it finds nothing more to do, within limits: 8 passes of 64 rounds, 512
    // rounds in all, before the run loop gets its turn. A call from inside libstrophe's callbacks
    // only asks for one more pass.
    void pump() {
        if (pumping) {
            pumpAgain = true;
            return;
        }
        pumping = true;
        int rounds = 0;
        bool more = false;
        do {
            pumpAgain = false;
            // A round reads one buffer: rounds go on while they find work,
            // so that input the TLS layer decrypted ahead is not left there.
            int i = 0;
            while (i < kMaxRoundsPerTurn && runRound()) ++i;
            more = i == kMaxRoundsPerTurn;
            // Noted while the attempt is under way, so that streamEnded() can tell a login that
            // failed over TLS from TLS that never came up.
            if (conn && state == State::Connecting && xmpp_conn_is_secured(conn))
                securedSeen = true;
            // The log callback only sets the flag. Giving up waits until libstrophe's loop has
            // returned, so that the connection is not cut while its input is being parsed.
            if (malformedInput && conn) {
                malformedInput = false;
                giveUp(DisconnectReason::StreamError,
                       "invalid-xml: the server sent XML that does not parse", true);
            }
        } while (pumpAgain && ++rounds < 8);
        pumping = false;
        reap();
        updateWatches();
        // Still busy: the rest on the next turn, after the loop's other work.
        if (more || pumpAgain) schedulePump();
    }

    void schedulePump() {
        if (pumpSoon) return;
        pumpSoon = RunLoop::main().postAfter(0, [this] { pump(); });
    }

    // Must run outside libstrophe's loop, as it releases connections. The watch goes before the
    // release, since updateWatches() asks libstrophe about each connection that has one.
    void reap() {
        auto done = std::move(finished);
        finished.clear();
        for (auto* c : done) {
            registry().erase(c);
            sockets.erase(c);
            watches.erase(c);
            xmpp_conn_release(c);
        }
        // With nothing left to close, the cut-off planned by giveUp() has no purpose.
        if (closing.empty()) closeTimer.reset();
    }

    // Shutting the socket down leaves the descriptor open and in libstrophe's hands; libstrophe
    // then reads the end and reports the disconnect in its usual way. Without a known descriptor,
    // libstrophe is asked to disconnect.
    void cutSocket(xmpp_conn_t* c) {
        auto it = sockets.find(c);
        if (it != sockets.end() && it->second >= 0)
            ::shutdown(it->second, SHUT_RDWR);
        else
            xmpp_disconnect(c);
    }

    void post(std::function<void()> fn) {
        std::weak_ptr<bool> guard = alive;
        RunLoop::main().post([guard, fn = std::move(fn)] {
            if (guard.lock()) fn();
        });
    }

    // ---- connection life -------------------------------------------------

    void startAttempt() {
        // The findings of the attempt before are cleared here; a leftover certificate or login
        // failure would be reported as the cause of this attempt's end.
        reconnectTimer.reset();
        ++attempts;
        securedSeen = false;
        certRefused = false;
        certProblem.clear();
        saslFailure.clear();
        tlsProblem.clear();
        connectErrno = 0;
        malformedInput = false;
        tlsReadError = 0;
        conn = xmpp_conn_new(ctx);
        // Must come before the connect call, which can open the socket and so call onSockopt()
        // before it returns.
        registry()[conn] = this;
        xmpp_conn_set_jid(conn, cfg.jid.c_str());
        xmpp_conn_set_pass(conn, cfg.password.c_str());
        if (!cfg.caFile.empty()) xmpp_conn_set_cafile(conn, cfg.caFile.c_str());
        // TLS is required, so a server that does not offer it gets no login. Stream management is
        // off, so a reconnect starts a new session and does not resume the old one.
        xmpp_conn_set_flags(conn, XMPP_CONN_FLAG_MANDATORY_TLS | XMPP_CONN_FLAG_DISABLE_SM);
        xmpp_conn_set_certfail_handler(conn, &Impl::onCertFail);
        xmpp_conn_set_sockopt_callback(conn, &Impl::onSockopt);
        // The three null filters let stanzas of any namespace, name and type through; incoming()
        // does the sorting.
        xmpp_handler_add(conn, &Impl::onStanza, nullptr, nullptr, nullptr, this);
        state = State::Connecting;
        // Covers the whole way to a ready stream, TLS and login included, not just the TCP
        // connection. streamReady() and finish() drop the timer.
        connectTimer = RunLoop::main().postAfter(cfg.connectTimeout, [this] {
            if (state == State::Connecting)
                giveUp(DisconnectReason::Timeout, "no stream within the connect time-out", true);
        });
        const int rc = xmpp_connect_client(conn, cfg.host.c_str(),
                                           static_cast<unsigned short>(cfg.port),
                                           &Impl::onConnection, this);
        if (rc != XMPP_EOK) {
            xmpp_conn_t* failed = conn;
            // The table entries, the watch included, are dropped before the release, as reap()
            // does for connections that ended. finish() then arms the retry.
            conn = nullptr;
            registry().erase(failed);
            sockets.erase(failed);
            watches.erase(failed);
            xmpp_conn_release(failed);
            finish(DisconnectReason::ConnectionRefused, "could not connect to " + cfg.host, true);
        }
    }

    void streamReady() {
        std::vector<std::string> names;
        if (xmpp_tlscert_t* cert = xmpp_conn_get_peer_cert(conn)) {
            names = certificateNames(cert);
            xmpp_tlscert_free(cert);
        }
        // Libstrophe accepts a certificate for the JID's domain, while this check asks for the
        // host or an exception. A certificate that names only the domain therefore ends the
        // attempt when the host is a different name. A missing certificate is judged as an empty
        // list of names.
        if (!namesAcceptable(names)) {
            std::string list;
            for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
            giveUp(DisconnectReason::TlsFailed,
                   "server certificate does not name " + cfg.host + " (names: " + list + ")",
                   true);
            return;
        }
        state = State::Connected;
        connectTimer.reset();
        retryIndex = 0;
        if (!lastFailure.empty())
            ZPLOG_INFO("xmpp stream {}: connected again ({} more failed attempt{} after the one logged)", cfg.jid,
                       failureRepeats, failureRepeats == 1 ? "" : "s");
        lastFailure.clear();
        failureRepeats = 0;
        // An interval of 0 or less turns pings off.
        if (cfg.pingInterval > 0)
            pingTimer = RunLoop::main().scheduleTimer(cfg.pingInterval, true, [this] { ping(); });
        // Posted, because libstrophe's loop is still on the stack here. The callback is copied
        // before the call, so that the owner may replace onConnected from inside it.
        post([this] {
            auto cb = owner.onConnected;
            if (cb) cb();
        });
    }

    void streamEnded(int error, xmpp_stream_error_t* se) {
        const bool wasConnected = state == State::Connected;
        if (conn && xmpp_conn_is_secured(conn)) securedSeen = true;
        conn = nullptr;
        // The handler gets 0 for a refused TCP connection; the number read from the log takes its
        // place.
        if (error == 0) error = connectErrno;
        // The tests below run from the most specific cause to the least: certificate, stream
        // error, login failure, TLS read, errno, TLS start. The order matters because one failure
        // can leave several marks, and because the reason decides in finish() whether to retry.
        DisconnectReason reason = DisconnectReason::Other;
        std::string message;
        if (certRefused) {
            reason = DisconnectReason::TlsFailed;
            message = certProblem;
        } else if (se) {
            std::string condition;
            if (se->stanza) {
                // The condition is the first child element other than "text": a "conflict" child
                // with the text "Replaced" gives "conflict: Replaced".
                for (xmpp_stanza_t* ch = xmpp_stanza_get_children(se->stanza); ch;
                     ch = xmpp_stanza_get_next(ch)) {
                    const std::string name = cstr(xmpp_stanza_get_name(ch));
                    if (xmpp_stanza_is_tag(ch) && name != "text") {
                        condition = name;
                        break;
                    }
                }
            }
            if (condition.empty()) condition = "undefined-condition";
            message = condition;
            if (se->text && *se->text) message += ": " + std::string(se->text);
            reason = se->type == XMPP_SE_CONFLICT ? DisconnectReason::Conflict
                                                  : DisconnectReason::StreamError;
        } else if (!wasConnected && !saslFailure.empty()) {
            reason = DisconnectReason::AuthenticationFailed;
            message = saslFailure;
        } else if (tlsReadError != 0 && error == tlsReadError) {
            // 6 is SSL_ERROR_ZERO_RETURN: the peer closed the TLS session.
            message = error == 6 ? "the server closed the TLS session"
                                 : "connection lost (TLS read failed, SSL error " +
                                       std::to_string(error) + ")";
        } else if (error == ECONNREFUSED) {
            reason = DisconnectReason::ConnectionRefused;
            message = std::strerror(error);
        } else if (error == ETIMEDOUT) {
            reason = DisconnectReason::Timeout;
            message = std::strerror(error);
        } else if (!wasConnected && !securedSeen && !tlsProblem.empty()) {
            reason = DisconnectReason::TlsFailed;
            message = tlsProblem;
        } else if (!wasConnected && error == 0 && securedSeen) {
            // A server that closes without an error after TLS came up, but before the stream was
            // ready, is taken to have refused the login. finish() does not retry after this
            // reason.
            reason = DisconnectReason::AuthenticationFailed;
            message = "authentication failed";
        } else {
            // An error of 0 has no system message of its own, so a plain text stands in for it.
            message = error ? std::strerror(error) : "stream closed";
        }
        finish(reason, message, true);
    }

    // Abandons the current connection (its own events are ignored from now
    // on) and reports `reason`.
    void giveUp(DisconnectReason reason, const std::string& message, bool mayRetry) {
        if (conn) {
            xmpp_conn_t* c = conn;
            // Clearing `conn` first makes onConnection() ignore what this connection still
            // reports. A new attempt can start while the old connection is still closing.
            conn = nullptr;
            closing.push_back(c);
            // Only a requested end of a ready stream is closed cleanly. In the other cases the
            // socket is cut at once, as the server may no longer answer.
            if (state == State::Connected && reason == DisconnectReason::Requested) {
                xmpp_disconnect(c); // a clean close of the stream
                // A server that does not end its side in time is cut off.
                closeTimer = RunLoop::main().postAfter(kCloseGrace, [this] {
                    for (auto* closed : closing) cutSocket(closed);
                    pump();
                });
            } else {
                cutSocket(c);
            }
            // What is queued (the stream's end) goes out, the end of the
            // socket is read, on the next turn.
            schedulePump();
        }
        finish(reason, message, mayRetry);
    }

    // A failure the same as the last one goes to the debug log only.
    void logEnd(DisconnectReason reason, const std::string& message) {
        if (reason == DisconnectReason::Requested) {
            ZPLOG_INFO("xmpp stream {}: {} ({})", cfg.jid, reasonName(reason), message);
            lastFailure.clear();
            failureRepeats = 0;
            return;
        }
        std::string line = std::string(reasonName(reason)) + " (" + message + ")";
        // Three equal failures in a row give one info line and two debug lines, with the counts 1
        // and 2; the next success then reports 2 more failed attempts.
        if (line == lastFailure) {
            ++failureRepeats;
            ZPLOG_DEBUG("xmpp stream {}: {} again ({} times since it was logged)", cfg.jid, line, failureRepeats);
            return;
        }
        if (failureRepeats > 0)
            ZPLOG_INFO("xmpp stream {}: {} (the failure before it came {} more times)", cfg.jid, line,
                       failureRepeats);
        else
            ZPLOG_INFO("xmpp stream {}: {}", cfg.jid, line);
        lastFailure = std::move(line);
        failureRepeats = 0;
    }

    // The common end of attempts and streams. Stanzas that have already arrived stay in their
    // batch and are still delivered.
    void finish(DisconnectReason reason, const std::string& message, bool mayRetry) {
        state = State::Disconnected;
        connectTimer.reset();
        pingTimer.reset();
        // Moved out first, so that the map is empty before any callback can send a new request.
        // The callbacks are posted ahead of onDisconnected.
        auto failed = std::move(pending);
        pending.clear();
        for (auto& [id, p] : failed) {
            p.timer.reset();
            if (p.callback)
                post([cb = std::move(p.callback)] { cb(std::nullopt); });
        }
        logEnd(reason, message);
        post([this, reason, message] {
            auto cb = owner.onDisconnected;
            if (cb) cb(reason, message);
        });
        const bool retry = mayRetry && reason != DisconnectReason::Requested &&
                           reason != DisconnectReason::AuthenticationFailed &&
                           reason != DisconnectReason::Conflict && !cfg.reconnectDelays.empty();
        if (retry) {
            // With delays of 1, 5 and 30, the retries wait 1, 5, 30 and then 30 again: the index
            // stops at the last entry.
            const double delay =
                cfg.reconnectDelays[std::min(retryIndex, cfg.reconnectDelays.size() - 1)];
            ++retryIndex;
            // Armed before the posted onDisconnected runs, so the owner sees reconnectPending()
            // there and can stop the retry with disconnect().
            reconnectTimer = RunLoop::main().postAfter(delay, [this] {
                if (state == State::Disconnected) startAttempt();
            });
        }
    }

    // ---- stanzas -----------------------------------------------------------

    void incoming(xmpp_stanza_t* stanza) {
        const std::string name = cstr(xmpp_stanza_get_name(stanza));
        if (name != "message" && name != "presence" && name != "iq") return;
        char* buf = nullptr;
        size_t len = 0;
        if (xmpp_stanza_to_text(stanza, &buf, &len) != XMPP_EOK) return;
        std::string text(buf, len);
        // The text was allocated by libstrophe and has to go back through its own free function;
        // the string above holds a copy.
        xmpp_free(ctx, buf);
        // Re-read into the process's stanza context so that the element does
        // not depend on this stream's libstrophe context.
        auto element = XmlElement::parse(text);
        if (!element) return;
        if (name == "iq") {
            const std::string type = element->type();
            auto it = pending.find(element->id());
            // Requests from the other side go on to onIq even when their id equals a waiting one.
            // So do replies that match nothing, such as one that comes after its time-out.
            if ((type == "result" || type == "error") && it != pending.end()) {
                auto cb = std::move(it->second.callback);
                // The entry goes now, though the callback runs later with the batch: the time-out
                // must not report a failure for a reply that is already here.
                pending.erase(it);
                if (cb) arrive([cb = std::move(cb), el = *element] { cb(el); });
                return;
            }
        }
        // The handler is looked up at delivery, so a change made by an earlier stanza's callback
        // counts for this one.
        arrive([this, name, el = *element] {
            std::function<void(const XmlElement&)> cb =
                name == "message" ? owner.onMessage
                                  : (name == "presence" ? owner.onPresence : owner.onIq);
            if (cb) cb(el);
        });
    }

    // Everything that arrives before the posted delivery runs joins its
    // batch, in order.
    void arrive(std::function<void()> fn) {
        // Only the stanza that opens a batch posts the delivery. While delivery is held nothing is
        // posted; holdDelivery(false) does that.
        const bool first = arrived.empty();
        arrived.push_back(std::move(fn));
        if (first && !deliveryHeld) post([this] { deliverArrived(); });
    }

    void deliverArrived() {
        // Holding and releasing can leave two deliveries posted for one batch; the second finds
        // nothing and returns.
        if (deliveryHeld || arrived.empty()) return;
        // Taken out first, so that stanzas arriving during the callbacks open a new batch with a
        // delivery of its own. A hold set by one of the callbacks does not stop the rest of this
        // batch.
        auto batch = std::move(arrived);
        arrived.clear();
        std::weak_ptr<bool> guard = alive;
        // Copied while the owner still exists, since a callback in the batch may destroy it and
        // the end must still be reported.
        const auto end = owner.onDeliveryEnd;
        if (owner.onDeliveryBegin) owner.onDeliveryBegin();
        for (auto& fn : batch) {
            if (!guard.lock()) break; // a callback destroyed the stream
            fn();
        }
        if (end) end();
    }

    bool sendText(const std::string& xml) {
        if (state != State::Connected || !conn) return false;
        // This only queues the text; pump() then tries to write it at once. True means that
        // libstrophe has taken the stanza, not that the server has it.
        xmpp_send_raw(conn, xml.data(), xml.size());
        pump();
        return true;
    }

    std::string sendIq(XmlElement iq, double timeout, IqCallback callback, bool matchReply) {
        if (state != State::Connected) {
            // The failure is posted, so the callback does not run before sendIq() has returned.
            if (callback) post([cb = std::move(callback)] { cb(std::nullopt); });
            return {};
        }
        std::string id = iq.id();
        if (id.empty() && matchReply) {
            id = idPrefix + std::to_string(nextId++);
            iq.setId(id);
        }
        // XML does not allow the character \x01, so no reply's id can equal such a key. A request
        // without an id therefore ends by its time-out or with the stream.
        const std::string key = id.empty() ? "\x01noid-" + std::to_string(nextId++) : id;
        // With an id the entry is made even without a callback, so that the reply is consumed here
        // and does not reach onIq.
        if (callback || !id.empty()) {
            PendingIq p;
            p.callback = std::move(callback);
            p.timer = RunLoop::main().postAfter(timeout, [this, key] {
                // Looked up again by key, because the entry may have been answered or failed in
                // the meantime.
                auto it = pending.find(key);
                if (it == pending.end()) return;
                auto cb = std::move(it->second.callback);
                pending.erase(it);
                if (cb) cb(std::nullopt);
            });
            // Must come before the send: sendText() pumps, and the reply could be read in that
            // same call.
            pending[key] = std::move(p);
        }
        sendText(iq.toString());
        return id;
    }

    void ping() {
        if (state != State::Connected) return;
        XmlElement iq = XmlElement::iq("get", idPrefix + "ping" + std::to_string(nextPing++),
                                       cfg.domain);
        iq.addChild("ping", "urn:xmpp:ping");
        const double sentAt = realNow();
        // Without a reply time-out of its own, a ping may wait for one whole interval.
        const double timeout = cfg.pingReplyTimeout > 0 ? cfg.pingReplyTimeout : cfg.pingInterval;
        sendIq(iq, timeout, [this, sentAt](std::optional<XmlElement> reply) {
            // An error reply counts as well, since it proves that the server answers. The time
            // measured runs until delivery, so it includes any time the batch was held.
            if (reply) {
                auto cb = owner.onPingReply;
                if (cb) cb(realNow() - sentAt);
            } else if (state == State::Connected) {
                auto cb = owner.onPingTimeout;
                if (cb) cb();
            }
        }, true);
    }
};

XmppStream::XmppStream(Config config) : impl_(std::make_unique<Impl>(*this, std::move(config))) {}

XmppStream::~XmppStream() = default;

const XmppStream::Config& XmppStream::config() const { return impl_->cfg; }

void XmppStream::connect() {
    // During the wait for a retry the state is Disconnected, so this call starts an attempt at
    // once; startAttempt() drops the waiting timer.
    if (impl_->state != State::Disconnected) return;
    impl_->retryIndex = 0;
    impl_->startAttempt();
}

void XmppStream::disconnect() {
    // Dropped before the state is checked, as a retry can be waiting while the stream is
    // disconnected. In that case onDisconnected is not called again.
    impl_->reconnectTimer.reset();
    if (impl_->state == State::Disconnected) return;
    impl_->giveUp(DisconnectReason::Requested, "disconnect requested", false);
}

XmppStream::State XmppStream::state() const { return impl_->state; }

int XmppStream::attemptCount() const { return impl_->attempts; }

bool XmppStream::reconnectPending() const { return static_cast<bool>(impl_->reconnectTimer); }

bool XmppStream::send(const XmlElement& stanza) { return impl_->sendText(stanza.toString()); }

void XmppStream::holdDelivery(bool held) {
    impl_->deliveryHeld = held;
    // Delivery is posted and does not run inside this call, so the caller can finish its own work
    // first.
    if (!held && !impl_->arrived.empty()) impl_->post([impl = impl_.get()] { impl->deliverArrived(); });
}

// Counts replies to requests too, as they wait in the same batch.
std::size_t XmppStream::undeliveredCount() const { return impl_->arrived.size(); }

std::string XmppStream::sendIq(XmlElement iq, double timeout, IqCallback callback,
                               bool matchReply) {
    return impl_->sendIq(std::move(iq), timeout, std::move(callback), matchReply);
}

// These texts are part of the line that logEnd() compares to recognise a repeated failure.
const char* XmppStream::reasonName(DisconnectReason reason) {
    switch (reason) {
    case DisconnectReason::Requested: return "requested";
    case DisconnectReason::ConnectionRefused: return "connection refused";
    case DisconnectReason::Timeout: return "time-out";
    case DisconnectReason::AuthenticationFailed: return "authentication failed";
    case DisconnectReason::Conflict: return "conflict";
    case DisconnectReason::StreamError: return "stream error";
    case DisconnectReason::TlsFailed: return "TLS failed";
    case DisconnectReason::Other: return "other";
    }
    return "?";
}

} // namespace platform
