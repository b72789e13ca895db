/*
 * Drives one connection as a state machine: connect() starts a non-blocking socket, and from then
 * on the run loop's readiness calls move step_ from Connecting through Plain, Handshake,
 * Authenticating and Binding to Bound. Input goes from readAll() to parse(), which cuts the byte
 * stream into stanzas for stanza() to act on by the current step; output collects in out_ until
 * flush() can write it. The caller sets the callbacks, calls connect() and watches isConnected()
 * or failed(), since nothing blocks or reports back directly. An error on the way ends in fail(),
 * which releases the connection and is final.
 */
#pragma once

// A bare XMPP client for load on the local stack: STARTTLS, SASL PLAIN,
// a bound resource, then stanzas in and out, all on the main run loop's
// poll() (libstrophe waits with select(), which ends at descriptor 1023,
// and loads the system's certificate store for every connection). One TLS
// context serves every client. Only what the load needs: no stream
// management, no reconnection.

#include "RunLoop.h"
#include "XmlElement.h"

#include <expat.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class BareXmppClient {
public:
    struct Config {
        std::string host;
        int port = 0;
        // Used three times: as the stream's "to", as the name the server's certificate must carry,
        // and in the JID. It need not match host.
        std::string domain;
        std::string user; // the JID's local part
        std::string resource;
        std::string password;
    };

    // The TLS context of every client: the stack's CA only, its name checked.
    static std::shared_ptr<SSL_CTX> makeTlsContext(const std::string& caFile) {
        std::shared_ptr<SSL_CTX> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
        if (!ctx || SSL_CTX_load_verify_locations(ctx.get(), caFile.c_str(), nullptr) != 1)
            throw std::runtime_error("bare xmpp: cannot load " + caFile);
        // A client context does not insist on a valid certificate by default; with this, a chain
        // the CA does not vouch for, or a wrong name, fails the handshake.
        SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
        // A write that OpenSSL asks to repeat may come from another address, because out_ can be
        // reallocated when text is appended in between. Without this mode the repeat is refused as
        // a bad retry.
        SSL_CTX_set_mode(ctx.get(), SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        return ctx;
    }

    BareXmppClient(Config config, std::shared_ptr<SSL_CTX> tls) : config_(std::move(config)), tls_(std::move(tls)) {}
    // The run loop's callback and the parser's user data both hold this object's address, so it
    // must stay where it was built.
    BareXmppClient(const BareXmppClient&) = delete;
    BareXmppClient& operator=(const BareXmppClient&) = delete;
    ~BareXmppClient() { close(); }

    // Called from inside parse(), which goes on using the client afterwards: a handler may send,
    // but must not destroy the client.
    std::function<void(const platform::XmlElement&)> onMessage;
    std::function<void(const platform::XmlElement&)> onPresence;

    // Put together from the configuration, not read from the server's bind reply.
    std::string jid() const { return config_.user + "@" + config_.domain + "/" + config_.resource; }
    bool isConnected() const { return step_ == Step::Bound; }
    bool failed() const { return step_ == Step::Failed; }
    const std::string& problem() const { return problem_; }

    // For a fresh client, once. Success here only means the attempt has begun.
    void connect() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return fail("socket: " + std::string(std::strerror(errno)));
        // Small stanzas go out at once instead of waiting to be merged with later ones.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(config_.port));
        ::inet_pton(AF_INET, config_.host.c_str(), &addr.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS)
            return fail("connect: " + std::string(std::strerror(errno)));
        step_ = Step::Connecting;
        // A socket becomes writable when its connection attempt ends, well or badly; onReady()
        // then asks which.
        watch_ = platform::RunLoop::main().watchFd(fd_, platform::kFdWrite, [this](unsigned ready) { onReady(ready); });
    }

    // For use once isConnected(). Text sent while connecting would wait in out_ and go out ahead
    // of the stream header.
    void send(const platform::XmlElement& stanza) { write(stanza.toString()); }

private:
    enum class Step { Idle, Connecting, Plain, Handshake, Authenticating, Binding, Bound, Failed };

    void fail(const std::string& why) {
        // The first cause is kept; errors that follow from it do not replace it.
        if (problem_.empty()) problem_ = why;
        close();
        // Set after close(), which leaves step_ alone. Loops further up the call stack test for
        // Failed to stop touching what was just released.
        step_ = Step::Failed;
    }

    // Can run repeatedly, as each handle is reset once released. The watch goes first so that the
    // loop does not poll a closed descriptor, and the descriptor is closed separately because
    // SSL_free leaves one given by SSL_set_fd open.
    void close() {
        if (watch_) watch_->cancel();
        watch_.reset();
        if (ssl_) SSL_free(ssl_);
        ssl_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (parser_) XML_ParserFree(parser_);
        parser_ = nullptr;
    }

    // Runs once in the clear, again after TLS and again after authentication. Each stream is a new
    // XML document, so it needs a new parser, and the byte offsets start again from 0. This must
    // not run inside an expat callback, since it frees the parser.
    void openStream() {
        if (parser_) XML_ParserFree(parser_);
        parser_ = XML_ParserCreate(nullptr);
        ++streams_;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &BareXmppClient::startElement, &BareXmppClient::endElement);
        depth_ = 0;
        stanzaStart_ = -1;
        parsedBase_ = lastEnd_ = 0;
        pending_.clear();
        stanzas_.clear();
        write("<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/"
              "streams' version='1.0' to='" +
              config_.domain + "'>");
    }

    void onReady(unsigned ready) {
        if (step_ == Step::Connecting) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0) return fail("connect: " + std::string(std::strerror(error)));
            // Must come before openStream(): flush() holds output back while the step is
            // Connecting.
            step_ = Step::Plain;
            openStream();
        } else if (step_ == Step::Handshake) {
            handshake();
        } else if (ready & (platform::kFdRead | platform::kFdError)) {
            // An error condition is read as well, so that the failing read reports it through
            // fail().
            readAll();
        }
        if (step_ != Step::Failed) {
            flush();
            updateWatch();
        }
    }

    void updateWatch() {
        if (!watch_) return;
        unsigned events = platform::kFdRead;
        // Writability is asked for only while something waits for it; an idle socket is nearly
        // always writable and would wake the loop without pause.
        if (!out_.empty() || wantsWrite_) events |= platform::kFdWrite;
        watch_->setEvents(events);
    }

    // Called again on each readiness until SSL_connect finishes; wantsWrite_ tells updateWatch()
    // which direction it is waiting for.
    void handshake() {
        const int r = SSL_connect(ssl_);
        wantsWrite_ = false;
        if (r == 1) {
            step_ = Step::Authenticating;
            openStream();
            return;
        }
        const int e = SSL_get_error(ssl_, r);
        if (e == SSL_ERROR_WANT_WRITE) wantsWrite_ = true;
        else if (e != SSL_ERROR_WANT_READ)
            fail("TLS handshake: " + std::to_string(ERR_get_error()));
    }

    void write(const std::string& text) {
        out_ += text;
        flush();
        updateWatch();
    }

    void flush() {
        // During the handshake the socket belongs to SSL_connect. Text queued meanwhile stays in
        // out_ for a later flush.
        if (fd_ < 0 || step_ == Step::Connecting || step_ == Step::Handshake) return;
        wantsWrite_ = false;
        while (!out_.empty()) {
            if (ssl_) {
                const int n = SSL_write(ssl_, out_.data(), static_cast<int>(out_.size()));
                if (n > 0) {
                    out_.erase(0, static_cast<std::size_t>(n));
                    continue;
                }
                const int e = SSL_get_error(ssl_, n);
                if (e == SSL_ERROR_WANT_WRITE) wantsWrite_ = true;
                else if (e != SSL_ERROR_WANT_READ) fail("TLS write");
                return;
            }
            const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
            if (n > 0) {
                // A send may take only part of the text; the rest stays at the front for the next
                // turn.
                out_.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
            return fail("send: " + std::string(std::strerror(errno)));
        }
    }

    void readAll() {
        char buffer[16384];
        // Reads until nothing is left, because bytes already decrypted inside OpenSSL do not make
        // the descriptor readable again. It stops at Handshake, since what follows "<proceed" is
        // TLS data and not XML.
        while (fd_ >= 0 && step_ != Step::Failed && step_ != Step::Handshake) {
            ssize_t n;
            if (ssl_) {
                const int r = SSL_read(ssl_, buffer, sizeof buffer);
                if (r <= 0) {
                    const int e = SSL_get_error(ssl_, r);
                    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return;
                    return fail("TLS read");
                }
                n = r;
            } else {
                n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
                if (n <= 0) return fail("the server closed the connection");
            }
            parse(buffer, static_cast<std::size_t>(n));
        }
    }

    // Feeds bytes to the stream's parser; each whole stanza (an element
    // right under the stream's own) is then handled as text, in order. A
    // stanza that restarts the stream (TLS, SASL) is the last the server
    // sends on the old one.
    void parse(const char* data, std::size_t size) {
        // Appended before parsing, because endElement() cuts the stanza's text out of pending_
        // while XML_Parse runs.
        pending_.append(data, size);
        if (XML_Parse(parser_, data, static_cast<int>(size), 0) == XML_STATUS_ERROR)
            return fail("bad XML from the server");
        // Drops handled bytes, but only between stanzas, as an open one still needs its beginning.
        // With a 100-byte header and a stanza at 100 to 150, 150 bytes go and parsedBase_ becomes
        // 150; a next stanza at 150 to 180 is then cut from position 0.
        if (stanzaStart_ < 0 && lastEnd_ > parsedBase_) {
            pending_.erase(0, lastEnd_ - parsedBase_);
            parsedBase_ = lastEnd_;
        }
        std::vector<std::string> done;
        // Taken out of the member first, since handling a stanza may call openStream(), which
        // clears stanzas_. Handling also waits until XML_Parse has returned, so the parser can be
        // freed.
        done.swap(stanzas_);
        const int stream = streams_;
        for (const auto& text : done) {
            if (step_ == Step::Failed || stream != streams_) break;
            stanza(text);
        }
    }

    static void startElement(void* self, const XML_Char*, const XML_Char**) {
        auto* c = static_cast<BareXmppClient*>(self);
        // The stream element is depth 1, so its direct children are at 2; deeper elements are part
        // of their stanza's text.
        if (++c->depth_ == 2) c->stanzaStart_ = static_cast<long long>(XML_GetCurrentByteIndex(c->parser_));
    }

    static void endElement(void* self, const XML_Char*) {
        auto* c = static_cast<BareXmppClient*>(self);
        if (c->depth_-- != 2) return;
        // The offset just past the closing tag, counted from the stream's start; subtracting
        // parsedBase_ gives the position in pending_.
        const auto end =
            static_cast<std::size_t>(XML_GetCurrentByteIndex(c->parser_) + XML_GetCurrentByteCount(c->parser_));
        const auto start = static_cast<std::size_t>(c->stanzaStart_);
        c->stanzas_.push_back(c->pending_.substr(start - c->parsedBase_, end - start));
        c->stanzaStart_ = -1;
        c->lastEnd_ = end;
    }

    // Before Bound, the raw text is only searched for telling parts, so the order of the tests
    // matters where one word could occur in several replies.
    void stanza(const std::string& text) {
        const auto has = [&](const char* part) { return text.find(part) != std::string::npos; };
        switch (step_) {
        case Step::Plain:
            if (has("<proceed")) {
                ssl_ = SSL_new(tls_.get());
                SSL_set_fd(ssl_, fd_);
                SSL_set_tlsext_host_name(ssl_, config_.domain.c_str());
                // Makes certificate verification compare the name too; the line before only tells
                // the server which name is wanted.
                SSL_set1_host(ssl_, config_.domain.c_str());
                SSL_set_connect_state(ssl_);
                step_ = Step::Handshake;
                // Started at once because the client speaks first in TLS: waiting for input would
                // leave both sides silent.
                handshake();
            } else if (has("starttls")) {
                write("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
            }
            return;
        case Step::Authenticating:
            if (has("<success")) {
                step_ = Step::Binding;
                openStream();
            } else if (has("<failure")) {
                fail("authentication failed");
            } else if (has("mechanisms")) {
                // An empty authorisation identity, the user and the password, separated by NUL
                // bytes. The NULs are built by count because a "\0" literal would convert to an
                // empty string.
                const std::string plain = std::string(1, '\0') + config_.user + std::string(1, '\0') + config_.password;
                // Base64 gives 4 characters for every 3 bytes begun, plus the NUL that
                // EVP_EncodeBlock appends. User "bob" with password "pw" makes 7 bytes, so 12
                // characters and a buffer of 13; the resize then drops the NUL.
                std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
                const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                              reinterpret_cast<const unsigned char*>(plain.data()),
                                              static_cast<int>(plain.size()));
                encoded.resize(static_cast<std::size_t>(n));
                write("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>" + encoded + "</auth>");
            }
            return;
        case Step::Binding:
            if (has("<bind")) {
                // "<bind" occurs both in the features offer and in the reply to the request. The
                // result is tested for first, in either quote style, and a reply that is neither
                // counts as a refusal.
                if (has("type='result'") || has("type=\"result\"")) step_ = Step::Bound;
                else if (has("features"))
                    write("<iq type='set' id='bind'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><resource>" +
                          config_.resource + "</resource></bind></iq>");
                else fail("the resource was not bound");
            }
            return;
        case Step::Bound: {
            const auto element = platform::XmlElement::parse(text);
            if (!element) return;
            // Only messages and presence are passed on; an iq is dropped unanswered.
            const std::string name = element->name();
            if (name == "message" && onMessage) onMessage(*element);
            else if (name == "presence" && onPresence) onPresence(*element);
            return;
        }
        default: return;
        }
    }

    Config config_;
    std::shared_ptr<SSL_CTX> tls_;
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    platform::FdWatchRef watch_;
    Step step_ = Step::Idle;
    std::string problem_;
    std::string out_;
    bool wantsWrite_ = false;
    XML_Parser parser_ = nullptr;
    // Lets parse() notice that a stanza it handled has replaced the stream, and skip the old
    // stream's remaining ones.
    int streams_ = 0; // streams opened
    int depth_ = 0;
    // The open stanza's offset in the stream, or -1 between stanzas.
    long long stanzaStart_ = -1;
    std::size_t parsedBase_ = 0; // where pending_ begins in the stream
    std::size_t lastEnd_ = 0;    // where the last stanza ended
    std::string pending_;
    std::vector<std::string> stanzas_;
};
