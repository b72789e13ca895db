/*
 * Plays the server side of one XMPP connection at a time on a loopback port, so that a test can
 * dictate what a client receives and inspect what it sends. A single background thread accepts,
 * negotiates TLS, login and resource binding, then executes queued commands while recording the
 * client's bytes. Public methods run on the test's thread and meet it only through the
 * mutex-guarded fields of Impl and an eventfd that interrupts its poll(). Commands are accepted
 * only while a session is bound, so a test waits for the session before sending.
 */
#include "ScriptedXmppServer.h"

#include "RunLoop.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Stops inside the opening quote of the id attribute; streamHeader() supplies the value and
// finishes the tag. The stream element itself stays open, as XMPP requires for the life of the
// stream.
constexpr std::string_view kStreamHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' version='1.0' xml:lang='en' id='";

// With number 3 and domain "test" the tag ends in id='scripted-3' from='test'>.
std::string streamHeader(const std::string& domain, int number) {
    return std::string(kStreamHeader) + "scripted-" + std::to_string(number) + "' from='" + domain +
           "'>";
}

// Removes and returns what precedes and includes the end of the first
// <stream:stream ...> opening tag; empty while it has not fully arrived.
std::string takeStreamHeader(std::string& inbox) {
    const auto start = inbox.find("<stream:stream");
    if (start == std::string::npos) return {};
    const auto end = inbox.find('>', start);
    if (end == std::string::npos) return {};
    std::string header = inbox.substr(0, end + 1);
    inbox.erase(0, end + 1);
    return header;
}

// Removes and returns the first complete <name ...>...</name> or <name .../>
// element (and whatever text came before it); empty while it is incomplete.
std::string takeElement(std::string& inbox, const std::string& name) {
    std::size_t start = 0;
    for (;;) {
        start = inbox.find("<" + name, start);
        if (start == std::string::npos) return {};
        // The character after the name tells <iq ...> from a longer name that merely starts with
        // "iq". If it has not arrived yet, neither can be decided, so the caller gets an empty
        // string and reads more.
        const char after = start + 1 + name.size() < inbox.size() ? inbox[start + 1 + name.size()] : '\0';
        if (after == '\0') return {};
        if (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\n') break;
        start += 1;
    }
    const auto tagEnd = inbox.find('>', start);
    if (tagEnd == std::string::npos) return {};
    std::size_t end = tagEnd + 1;
    // A slash right before '>' means the element is self-closing and ends there. Otherwise the
    // first closing tag of that name ends it, and until that tag arrives the inbox is left
    // untouched.
    if (inbox[tagEnd - 1] != '/') {
        const std::string closing = "</" + name + ">";
        const auto close = inbox.find(closing, tagEnd);
        if (close == std::string::npos) return {};
        end = close + closing.size();
    }
    std::string element = inbox.substr(start, end - start);
    inbox.erase(0, end);
    return element;
}

// The value of `name` in the element's opening tag ("" when absent).
std::string attributeOf(const std::string& element, const std::string& name) {
    const auto tagEnd = element.find('>');
    for (const char quote : {'"', '\''}) {
        // The leading space keeps "id" from matching the tail of a longer attribute name such as
        // "xml:id". A match beyond tagEnd belongs to a child element or text and is skipped.
        const std::string key = " " + name + "=" + quote;
        const auto at = element.find(key);
        if (at == std::string::npos || at > tagEnd) continue;
        const auto begin = at + key.size();
        const auto end = element.find(quote, begin);
        if (end != std::string::npos) return element.substr(begin, end - begin);
    }
    return {};
}

// Finds only a child whose opening tag has no attributes, and returns its raw text with entities
// left undecoded. The 2 added to the name's length covers '<' and '>': for "resource" the text
// begins 10 characters after the tag's start.
std::string textOf(const std::string& element, const std::string& child) {
    const auto open = element.find("<" + child + ">");
    if (open == std::string::npos) return {};
    const auto begin = open + child.size() + 2;
    const auto end = element.find("</" + child + ">", begin);
    if (end == std::string::npos) return {};
    return element.substr(begin, end - begin);
}

// The user a SASL PLAIN <auth> names: authzid NUL authcid NUL password.
std::string plainUser(const std::string& auth) {
    const auto begin = auth.find('>');
    const auto end = auth.find("</auth>");
    if (begin == std::string::npos || end == std::string::npos || end <= begin) return "user";
    std::string encoded = auth.substr(begin + 1, end - begin - 1);
    std::vector<unsigned char> decoded(encoded.size() + 4);
    // EVP_DecodeBlock counts '=' padding as zero bytes. NUL "anna" NUL "pw" is 8 bytes but gives n
    // = 9; the extra zero falls after the password, so the name is unaffected. Here first is 0 and
    // second is 5, and the 4 characters between them are "anna".
    const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                                  static_cast<int>(encoded.size()));
    if (n <= 0) return "user";
    const std::string text(reinterpret_cast<const char*>(decoded.data()), static_cast<std::size_t>(n));
    const auto first = text.find('\0');
    if (first == std::string::npos) return "user";
    const auto second = text.find('\0', first + 1);
    std::string user = text.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                          : second - first - 1);
    // A client may log in with a full JID; only the part before '@' is kept, because the bind
    // answer appends the domain itself.
    if (const auto at = user.find('@'); at != std::string::npos) user.resize(at);
    return user.empty() ? "user" : user;
}

// Work handed to the server's thread. A Close with bytes writes them and shuts TLS down properly;
// a Close without bytes drops the connection with no closing tag or TLS close alert.
struct Command {
    enum class Kind { Send, Close } kind;
    std::string bytes;
};

// Thrown on the server's thread when the connection is gone or the server stops.
struct ConnectionEnded {};

} // namespace

struct ScriptedXmppServer::Impl {
    Options options;
    int listenFd = -1;
    int wakeFd = -1;
    int port = 0;
    SSL_CTX* tlsContext = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Guards the fields from commands to received, which both threads touch. It is not recursive,
    // so no method may call queue() or endConnection() while holding it.
    mutable std::mutex mutex;
    std::deque<Command> commands;
    // True from the bind answer until endConnection(). The counters below only grow, across all
    // connections, whereas received is replaced when a new session is bound and stays readable
    // after one ends.
    bool sessionUp = false;
    int sessions = 0;
    int streams = 0;
    int pings = 0;
    std::string received;

    // The connection being served; the server's thread only.
    int fd = -1;
    SSL* tls = nullptr;
    std::string inbox;

    // Starts the thread last, once the context, the sockets and the port are ready for serve(). A
    // constructor that throws gets no destructor call, so each failure path releases what was
    // already acquired.
    explicit Impl(Options o) : options(std::move(o)) {
        if (options.certificate.serverCertificate.empty())
            options.certificate = TestCertificate::forLocalhost();
        // A client may go while we write; that must not end the process.
        struct sigaction current {};
        // Needed for TLS, since SSL_write goes through a plain write without MSG_NOSIGNAL. Only
        // the default disposition is replaced; a handler installed by the test program stays.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);

        tlsContext = SSL_CTX_new(TLS_server_method());
        if (!tlsContext ||
            SSL_CTX_use_certificate_chain_file(tlsContext,
                                               options.certificate.serverCertificate.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tlsContext, options.certificate.serverKey.c_str(),
                                        SSL_FILETYPE_PEM) != 1) {
            if (tlsContext) SSL_CTX_free(tlsContext);
            throw std::runtime_error("scripted XMPP server: cannot load the certificate");
        }
        // Partial writes let SSL_write return after part of a long text, so writeAll() can advance
        // through it. The second mode lets a retried write pass a different buffer address.
        SSL_CTX_set_mode(tlsContext, SSL_MODE_ENABLE_PARTIAL_WRITE |
                                         SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

        // Non-blocking, so that accept4() returns at once when wait() was ended by a wake-up
        // instead of a client. The port in addr is 0, which makes the kernel pick a free one;
        // getsockname() then reports it.
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd, 4) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (listenFd >= 0) ::close(listenFd);
            SSL_CTX_free(tlsContext);
            throw std::runtime_error("scripted XMPP server: cannot listen");
        }
        port = ntohs(addr.sin_port);
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        thread = std::thread([this] { serve(); });
    }

    ~Impl() {
        // The flag must be set before the wake-up, or the thread could wake, see nothing to do and
        // sleep again. The join comes before the descriptors and the context are released because
        // the thread uses them until it ends.
        stopping = true;
        wake();
        thread.join();
        ::close(wakeFd);
        ::close(listenFd);
        SSL_CTX_free(tlsContext);
    }

    // Adds to the eventfd's counter, which keeps poll() from sleeping even if the thread is not
    // waiting yet. Several wake-ups may merge into one, so the reader must look for all pending
    // work.
    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    void queue(Command command) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Without a session the command is dropped rather than saved, so it cannot leak into
            // the next connection.
            if (!sessionUp) return;
            commands.push_back(std::move(command));
        }
        wake();
    }

    // ---- the server's thread -------------------------------------------

    // Waits for `events` on `socket`, or a command. Throws when stopping.
    void wait(int socket, short events) {
        for (;;) {
            if (stopping) throw ConnectionEnded{};
            pollfd fds[2] = {{socket, events, 0}, {wakeFd, POLLIN, 0}};
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw ConnectionEnded{};
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] auto r = ::read(wakeFd, &count, sizeof count);
                if (stopping) throw ConnectionEnded{};
                return;
            }
            // Also true for POLLERR and POLLHUP, which poll() reports unasked; the caller's next
            // read or write then finds out what happened.
            if (fds[0].revents) return;
        }
    }

    // Serves connections in turn; further clients wait in the listen backlog. ConnectionEnded
    // unwinds from any depth of the conversation to here, and the loop goes on to the next client
    // unless stopping is set.
    void serve() {
        while (!stopping) {
            try {
                wait(listenFd, POLLIN);
                const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (client < 0) continue;
                fd = client;
                converse();
            } catch (const ConnectionEnded&) {
            }
            // Runs after a normal end as well, where converse() may already have cleaned up. That
            // is harmless because endConnection() leaves tls null and fd at -1.
            endConnection(false);
        }
    }

    // Clears the session flag and the commands under one lock, so queue() cannot slip a command in
    // between. An orderly end sends the TLS close alert before the socket closes.
    void endConnection(bool orderly) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            sessionUp = false;
            commands.clear();
        }
        if (tls) {
            if (orderly) SSL_shutdown(tls);
            SSL_free(tls);
            tls = nullptr;
        }
        if (fd >= 0) ::close(fd);
        fd = -1;
        inbox.clear();
    }

    // Reads what is there (waiting for something) into the inbox.
    void readSome() {
        char buf[16384];
        for (;;) {
            if (tls) {
                const int n = SSL_read(tls, buf, sizeof buf);
                if (n > 0) {
                    inbox.append(buf, static_cast<std::size_t>(n));
                    return;
                }
                const int err = SSL_get_error(tls, n);
                // TLS may need to write in order to read, and the reverse, so the wait follows
                // what OpenSSL asks for rather than the direction of the call. writeAll() and
                // startTls() do the same.
                if (err == SSL_ERROR_WANT_READ) wait(fd, POLLIN);
                else if (err == SSL_ERROR_WANT_WRITE) wait(fd, POLLOUT);
                else throw ConnectionEnded{};
            } else {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n > 0) {
                    inbox.append(buf, static_cast<std::size_t>(n));
                    return;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) wait(fd, POLLIN);
                else throw ConnectionEnded{};
            }
        }
    }

    void writeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            if (tls) {
                // The cap of 1 << 20 bytes keeps the length within int, which SSL_write takes; the
                // loop sends the rest.
                const int n = SSL_write(tls, bytes.data(), static_cast<int>(std::min<std::size_t>(
                                                              bytes.size(), 1 << 20)));
                if (n > 0) {
                    bytes.remove_prefix(static_cast<std::size_t>(n));
                    continue;
                }
                const int err = SSL_get_error(tls, n);
                if (err == SSL_ERROR_WANT_WRITE) wait(fd, POLLOUT);
                else if (err == SSL_ERROR_WANT_READ) wait(fd, POLLIN);
                else throw ConnectionEnded{};
            } else {
                const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
                else if (n < 0 && (errno == EAGAIN || errno == EINTR)) wait(fd, POLLOUT);
                else throw ConnectionEnded{};
            }
        }
    }

    // Tries take on the inbox before reading, since the client may have sent several elements at
    // once and waiting for more could then block forever. An empty result means incomplete.
    template <typename Take>
    std::string readUntil(Take take) {
        for (;;) {
            std::string got = take(inbox);
            if (!got.empty()) return got;
            readSome();
        }
    }

    // Runs three times in a full login: on connecting, after TLS and after authentication, as XMPP
    // restarts the stream at each step. The first client thus sees ids scripted-1 to scripted-3,
    // and the next continues at scripted-4.
    void openStream(const std::string& features) {
        readUntil(takeStreamHeader);
        int number;
        {
            std::lock_guard<std::mutex> lock(mutex);
            number = ++streams;
        }
        writeAll(streamHeader(options.domain, number) + "<stream:features>" + features +
                 "</stream:features>");
    }

    void startTls() {
        inbox.clear(); // nothing follows <starttls/> before <proceed/>
        tls = SSL_new(tlsContext);
        if (!tls) throw ConnectionEnded{};
        SSL_set_fd(tls, fd);
        for (;;) {
            const int rc = SSL_accept(tls);
            if (rc == 1) return;
            const int err = SSL_get_error(tls, rc);
            if (err == SSL_ERROR_WANT_READ) wait(fd, POLLIN);
            else if (err == SSL_ERROR_WANT_WRITE) wait(fd, POLLOUT);
            else throw ConnectionEnded{};
        }
    }

    // Takes the client from plain TCP to a bound session, strictly in the order TLS, login, bind.
    // Each step waits for the client's element before answering, and a lost connection leaves by
    // exception.
    void converse() {
        openStream("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>");
        readUntil([](std::string& in) { return takeElement(in, "starttls"); });
        writeAll("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        startTls();

        openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                   "<mechanism>PLAIN</mechanism></mechanisms>");
        const std::string auth = readUntil([](std::string& in) { return takeElement(in, "auth"); });
        if (options.refuseAuthentication) {
            writeAll("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/><text>" +
                     options.failureText + "</text></failure>");
            // The client closes its stream; close ours and go.
            while (inbox.find("</stream:stream>") == std::string::npos) readSome();
            writeAll("</stream:stream>");
            endConnection(true);
            return;
        }
        const std::string user = plainUser(auth);
        writeAll("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");

        openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>");
        // Requests that come before the bind get an empty result under their own id, so a client
        // that awaits each answer can proceed. The bind request ends the loop.
        for (;;) {
            const std::string iq = readUntil([](std::string& in) { return takeElement(in, "iq"); });
            const std::string id = attributeOf(iq, "id");
            if (iq.find("urn:ietf:params:xml:ns:xmpp-bind") != std::string::npos) {
                std::string resource = textOf(iq, "resource");
                if (resource.empty()) resource = "scripted";
                writeAll("<iq type='result' id='" + id +
                         "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>" + user + "@" +
                         options.domain + "/" + resource + "</jid></bind></iq>");
                break;
            }
            writeAll("<iq type='result' id='" + id + "'/>");
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            sessionUp = true;
            ++sessions;
            // Bytes that arrived right behind the bind request already belong to the session.
            // Storing them under the same lock that raises sessionUp means a test that sees the
            // session up never reads the previous session's text.
            received = inbox;
        }
        inbox.clear();
        runSession();
    }

    // The bound session, run by the test: its commands in order, the
    // client's bytes recorded.
    void runSession() {
        char buf[16384];
        for (;;) {
            // Decrypted bytes may wait inside TLS, unseen by poll().
            for (;;) {
                const int n = SSL_read(tls, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    // The closing tag is 16 characters long and may be split between two reads, so
                    // the search starts 16 characters before the new data. With 100 characters
                    // recorded it starts at 84, not at the beginning of a growing text.
                    const std::size_t from = received.size() > 16 ? received.size() - 16 : 0;
                    received.append(buf, static_cast<std::size_t>(n));
                    if (received.find("</stream:stream>", from) != std::string::npos) {
                        // Goes to the front so that the client's close is answered before any
                        // queued sends, which endConnection() then discards.
                        commands.push_front({Command::Kind::Close, "</stream:stream>"});
                        break;
                    }
                    continue;
                }
                const int err = SSL_get_error(tls, n);
                if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) break;
                throw ConnectionEnded{};
            }
            // Empties the queue before waiting again, because one wake-up may stand for several
            // commands. The lock is released before writing, so the test can queue more while a
            // slow write is in progress.
            for (;;) {
                Command command;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (commands.empty()) break;
                    command = std::move(commands.front());
                    commands.pop_front();
                }
                if (command.kind == Command::Kind::Close) {
                    if (!command.bytes.empty()) {
                        writeAll(command.bytes);
                        endConnection(true);
                    } else {
                        endConnection(false);
                    }
                    return;
                }
                writeAll(command.bytes);
            }
            // A queued command ends this wait as well as client data, and either way the loop
            // looks at both again.
            wait(fd, POLLIN);
        }
    }
};

ScriptedXmppServer::ScriptedXmppServer() : ScriptedXmppServer(Options{}) {}

ScriptedXmppServer::ScriptedXmppServer(Options options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is complete, so that destroying impl_ runs ~Impl and joins the thread.
ScriptedXmppServer::~ScriptedXmppServer() = default;

// Needs no lock, like domain(), caFile() and jid(): these values are set before the thread starts
// and do not change afterwards.
int ScriptedXmppServer::port() const { return impl_->port; }

std::string ScriptedXmppServer::domain() const { return impl_->options.domain; }

std::string ScriptedXmppServer::caFile() const { return impl_->options.certificate.caCertificate; }

std::string ScriptedXmppServer::jid(const std::string& user) const {
    return user + "@" + impl_->options.domain;
}

bool ScriptedXmppServer::sessionUp() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->sessionUp;
}

int ScriptedXmppServer::sessionCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->sessions;
}

std::string ScriptedXmppServer::received() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

// The bytes go out verbatim, so malformed or partial XML can be sent too. Returns before they are
// written, and does nothing without a session.
void ScriptedXmppServer::sendRaw(std::string bytes) {
    impl_->queue({Command::Kind::Send, std::move(bytes)});
}

// The lock ends before sendRaw(), which takes the same mutex in queue(). An id is returned even if
// no session is up and the ping is dropped.
std::string ScriptedXmppServer::sendPing() {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = "scripted-ping-" + std::to_string(++impl_->pings);
    }
    sendRaw("<iq type='get' id='" + id + "'><ping xmlns='urn:xmpp:ping'/></iq>");
    return id;
}

bool ScriptedXmppServer::pingAnswered(const std::string& id) const {
    // Only the client's answer carries the ping's id.
    const std::string text = received();
    return text.find("id=\"" + id + "\"") != std::string::npos || text.find("id='" + id + "'") != std::string::npos;
}

// Empty bytes select the abrupt close; sends queued earlier are still written first.
void ScriptedXmppServer::closeConnection() { impl_->queue({Command::Kind::Close, {}}); }

bool ScriptedXmppServer::waitForSession(double seconds) {
    return platform::RunLoop::main().runUntil([this] { return sessionUp(); }, seconds);
}

// Searches the whole record of the latest session, so text that arrived before the call counts as
// well. Each check copies the record under the lock, and the server's thread keeps adding to it in
// between.
bool ScriptedXmppServer::waitForReceived(const std::string& needle, double seconds) {
    return platform::RunLoop::main().runUntil(
        [&] { return received().find(needle) != std::string::npos; }, seconds);
}
