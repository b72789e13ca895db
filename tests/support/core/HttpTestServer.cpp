/*
 * Runs a cpp-httplib server on a loopback port, lets a test script its answers and keeps what
 * clients sent. Each request is copied into plain data, stored and matched to a route under one
 * mutex; its handler then fills a TestReply outside that lock, and the reply is turned into an
 * httplib response, streamed when it has chunks. The same mutex guards the stopping flag, whose
 * condition variable cuts delays and held-open replies short when the server is destroyed.
 */
#include "HttpTestServer.h"
#include "ListenAlone.h"
#include "TestPatience.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Our own decoder, independent of the client's encoder.
std::string decodeComponent(const std::string& s) {
    std::string out;
    // "a%2Fb+c" becomes "a/b c" (2 * 16 + 15 = 47, a slash). A percent sign without two hex digits
    // after it, as in "%zz" or a final "%4", is kept as it stands.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Splits before decoding, so an encoded & or = stays inside its name or value. "a=1&&b&c=x=y"
// gives (a, 1), (b, empty) and (c, x=y): empty pairs are skipped and only the first = separates.
TestFields decodeFields(const std::string& text) {
    TestFields out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            out.emplace_back(decodeComponent(pair.substr(0, eq)),
                             eq == std::string::npos ? std::string() : decodeComponent(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

// The first match wins when a name is repeated. An absent field and an empty one both give "".
std::string fieldValue(const TestFields& fields, const std::string& name, bool ignoreCase) {
    for (const auto& [k, v] : fields)
        if (ignoreCase ? equalsIgnoreCase(k, name) : k == name) return v;
    return {};
}

// Shuts down this process's TCP sockets on 127.0.0.1 whose local port is
// `localPort` and, when `remotePort` is not 0, whose peer port is that one:
// the server's end of one connection, or of all its connections.
void shutDownConnections(int localPort, int remotePort) {
    // The sockets are shut down but not closed: httplib owns the descriptors, and a number closed
    // here could be reused while it still works with it.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        // Skips the standard streams and the descriptor of this listing; atoi turns "." and ".."
        // into 0, so they go too.
        if (fd <= 2 || fd == ::dirfd(dir)) continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
        // A listening socket has no peer, so this call fails for it and the listener is left
        // alone.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        if (local.ss_family != AF_INET || peer.ss_family != AF_INET) continue;
        auto* l = reinterpret_cast<sockaddr_in*>(&local);
        auto* p = reinterpret_cast<sockaddr_in*>(&peer);
        // A client in the same process has the server's port as its peer port, not its local one,
        // so its end is not touched.
        if (ntohs(l->sin_port) != localPort) continue;
        if (remotePort != 0 && ntohs(p->sin_port) != remotePort) continue;
        ::shutdown(fd, SHUT_RDWR);
        if (remotePort != 0) break;
    }
    ::closedir(dir);
}

} // namespace

// ---------------------------------------------------------------- records

std::string RecordedRequest::header(const std::string& name) const { return fieldValue(headers, name, true); }

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return equalsIgnoreCase(h.first, name); });
}

std::string RecordedRequest::formValue(const std::string& name) const { return fieldValue(form, name, false); }

std::string RecordedRequest::queryValue(const std::string& name) const { return fieldValue(query, name, false); }

// The pointer leads into this record's own parts, so it is valid only while the record lives and
// its parts are unchanged.
const RecordedPart* RecordedRequest::part(const std::string& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

TestReply TestReply::text(std::string body, int status) {
    TestReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

TestReply TestReply::json(std::string body, int status) {
    TestReply r = text(std::move(body), status);
    r.contentType = "application/json";
    return r;
}

TestReply TestReply::redirect(std::string location, int status) {
    TestReply r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

TestReply TestReply::chunked(std::vector<std::string> chunks, double interval, bool holdOpen) {
    TestReply r;
    r.chunks = std::move(chunks);
    r.chunkInterval = interval;
    r.holdOpen = holdOpen;
    return r;
}

TestReply TestReply::delayed(double seconds, std::string body) {
    TestReply r = text(std::move(body));
    r.delaySeconds = seconds;
    return r;
}

TestReply TestReply::dropConnection() {
    TestReply r;
    r.closeWithoutReply = true;
    return r;
}

// ---------------------------------------------------------------- server

namespace {
bool& replyWithoutDelay() {
    static bool noDelay = false;
    return noDelay;
}
} // namespace

// The setting is process-wide and read once in Impl::start(), so servers already running keep
// theirs.
void HttpTestServer::setReplyWithoutDelay(bool noDelay) { replyWithoutDelay() = noDelay; }

// State shared by the test's thread and httplib's threads. The mutex guards stopping, routes and
// requests; port, secure and caFile are set before the listening thread starts and only read
// afterwards, so they need no lock.
struct HttpTestServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool secure = false;
    std::string caFile;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, TestHandler> routes; // "METHOD path"
    std::vector<RecordedRequest> requests;

    // Waits on the server's thread; false when the server is stopping.
    bool wait(double seconds) {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns the predicate's value, so a full wait gives true and a stop gives
        // false. The predicate is also tested before sleeping: once the server is stopping, a wait
        // returns at once.
        return !stopped.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }
    bool isStopping() {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping;
    }

    void start() {
        std::signal(SIGPIPE, SIG_IGN); // a client may close while we write
        server->set_keep_alive_timeout(1);
        server->set_read_timeout(5);
        server->set_write_timeout(5);
        server->set_tcp_nodelay(replyWithoutDelay());
        // httplib only sorts requests by whether a body has to be read; the real lookup by method
        // and path is done in handle(). Methods that may carry a body get a content reader,
        // through which record() sees multipart parts in wire order.
        auto plain = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
        auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) { handle(req, res, &reader); };
        server->Get(".*", plain);
        server->Options(".*", plain);
        server->Post(".*", withBody);
        server->Put(".*", withBody);
        server->Patch(".*", withBody);
        server->Delete(".*", withBody);
        devserver::listenAlone(*server);
        // Binding on the caller's thread makes the port known, and a failure throw, before the
        // constructor returns. Only the accept loop moves to the other thread.
        port = server->bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
        thread = std::thread([this] { server->listen_after_bind(); });
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatienceSeconds);
        // httplib's stop() has no effect on a server that is not running yet, so this waits, up to
        // the deadline, for the loop to be up before a test can destroy the object.
        while (!server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void stop() {
        {
            // The flag changes under the mutex so that a thread between testing it and going to
            // sleep cannot miss the notification. It is set first because the join below also
            // waits for handlers still running, and those held in wait() must be let go.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        stopped.notify_all();
        server->stop();
        // Idle keep-alive connections would hold the server's threads until
        // they time out; end them now.
        if (port > 0) shutDownConnections(port, 0);
        if (thread.joinable()) thread.join();
    }

    RecordedRequest record(const httplib::Request& req, const httplib::ContentReader* reader) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.secure = secure;
        size_t q = req.target.find('?');
        if (q != std::string::npos) r.query = decodeFields(req.target.substr(q + 1));
        for (const auto& [name, value] : req.headers) r.headers.emplace_back(name, value);
        // The reader is null for requests that came through the plain routes; httplib has already
        // dealt with their body.
        if (reader) {
            if (req.is_multipart_form_data()) {
                (*reader)(
                    [&](const httplib::MultipartFormData& part) {
                        r.parts.push_back(RecordedPart{part.name, part.filename, part.content_type, {}});
                        return true;
                    },
                    [&](const char* data, size_t size) {
                        // Content comes in pieces of any size and belongs to the part announced
                        // last.
                        if (!r.parts.empty()) r.parts.back().data.append(data, size);
                        return true;
                    });
            } else {
                (*reader)([&](const char* data, size_t size) {
                    r.body.append(data, size);
                    return true;
                });
            }
        } else {
            r.body = req.body;
        }
        std::string type = fieldValue(r.headers, "Content-Type", true);
        // A test for the prefix, so a type followed by "; charset=utf-8" still counts as a form.
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0) r.form = decodeFields(r.body);
        return r;
    }

    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
        RecordedRequest recorded = record(req, reader);
        TestHandler handler;
        {
            // The handler is copied out and run after the lock is released. It may then call on()
            // or requests() itself, which would deadlock on this mutex otherwise, and a slow
            // handler does not hold up other requests.
            std::lock_guard<std::mutex> lock(mutex);
            requests.push_back(recorded);
            auto it = routes.find(recorded.method + " " + recorded.path);
            // A HEAD request uses the GET route unless the test set one of its own; it is still
            // recorded as HEAD.
            if (it == routes.end() && recorded.method == "HEAD") it = routes.find("GET " + recorded.path);
            if (it != routes.end()) handler = it->second;
        }
        TestReply reply;
        if (handler) {
            handler(recorded, reply);
        } else {
            reply = TestReply::text("not found", 404);
        }
        // A false result means the server is stopping, so the reply is given up. The delay comes
        // before the drop below, so a reply can have both.
        if (reply.delaySeconds > 0 && !wait(reply.delaySeconds)) return;
        if (reply.closeWithoutReply) {
            shutDownConnections(req.local_port, req.remote_port);
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (!reply.chunks.empty()) {
            // httplib calls the provider after handle() has returned, once for each chunk. The
            // chunks and the position therefore live in shared pointers held by the lambda, not in
            // the local reply.
            auto chunks = std::make_shared<std::vector<std::string>>(std::move(reply.chunks));
            auto next = std::make_shared<size_t>(0);
            double interval = reply.chunkInterval;
            bool holdOpen = reply.holdOpen;
            auto beforeChunk = reply.beforeChunk;
            const size_t dropAt = reply.dropAtChunk;
            if (reply.chunksWithLength) {
                // The promised length covers all chunks, even one that will be dropped: "abc" and
                // "de" promise 5 bytes, and dropAtChunk 1 ends the connection after 3.
                size_t length = 0;
                for (const auto& chunk : *chunks) length += chunk.size();
                res.set_content_provider(
                    length, reply.contentType,
                    [this, chunks, next, interval, beforeChunk, dropAt](size_t, size_t, httplib::DataSink& sink) {
                        if (*next >= chunks->size()) return false;
                        // The hook runs before the drop and the interval, so it is called for the
                        // dropped chunk as well and can decide when the connection ends.
                        if (*next > 0 && beforeChunk) beforeChunk(*next);
                        if (*next > 0 && *next == dropAt) return false;
                        if (*next > 0 && interval > 0 && !wait(interval)) return false;
                        const std::string& chunk = (*chunks)[(*next)++];
                        return sink.write(chunk.data(), chunk.size());
                    });
                return;
            }
            res.set_chunked_content_provider(
                reply.contentType, [this, chunks, next, interval, holdOpen](size_t, httplib::DataSink& sink) {
                    if (*next < chunks->size()) {
                        if (*next > 0 && interval > 0 && !wait(interval)) return false;
                        const std::string& chunk = (*chunks)[(*next)++];
                        return sink.write(chunk.data(), chunk.size());
                    }
                    if (holdOpen) {
                        // Keep the feed open until the server stops.
                        while (!isStopping() && sink.is_writable()) {
                            // Short waits let the loop notice within about 50 ms that the client
                            // has gone; a stop ends the wait at once.
                            if (!wait(0.05)) break;
                        }
                        return false;
                    }
                    // done() sends the closing chunk that tells the client the body is complete.
                    // The paths that return false leave it out, and the connection ends with the
                    // body unfinished.
                    sink.done();
                    return true;
                });
            return;
        }
        // set_content() would add a Content-Type header, so the body is assigned directly when the
        // reply asks for none.
        if (reply.contentType.empty()) {
            res.body = reply.body;
        } else {
            res.set_content(reply.body, reply.contentType);
        }
    }
};

HttpTestServer::HttpTestServer(Scheme scheme) : impl_(std::make_unique<Impl>()) {
    if (scheme == Scheme::Https) {
        TestCertificate::Files files = TestCertificate::forLocalhost();
        impl_->server = std::make_unique<httplib::SSLServer>(files.serverCertificate.c_str(),
                                                             files.serverKey.c_str());
        impl_->secure = true;
        impl_->caFile = files.caCertificate;
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    // An SSL server is invalid when its certificate or key could not be loaded; this must be known
    // before start() binds a port.
    if (!impl_->server->is_valid()) throw std::runtime_error("test server: invalid set-up");
    impl_->start();
}

HttpTestServer::HttpTestServer(const TestCertificate::Files& certificate) : impl_(std::make_unique<Impl>()) {
    impl_->server = std::make_unique<httplib::SSLServer>(certificate.serverCertificate.c_str(),
                                                         certificate.serverKey.c_str());
    impl_->secure = true;
    impl_->caFile = certificate.caCertificate;
    if (!impl_->server->is_valid()) throw std::runtime_error("test server: invalid certificate");
    impl_->start();
}

// Joins the listening thread before Impl is destroyed, since that thread and the handlers use its
// members.
HttpTestServer::~HttpTestServer() { impl_->stop(); }

int HttpTestServer::port() const { return impl_->port; }

std::string HttpTestServer::baseUrl() const {
    return std::string(impl_->secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string HttpTestServer::url(const std::string& path) const { return baseUrl() + path; }

std::string HttpTestServer::caFile() const { return impl_->caFile; }

void HttpTestServer::on(const std::string& method, const std::string& path, TestHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Replaces an earlier handler for the same method and path; a request already being answered
    // goes on with its copy of the old one.
    impl_->routes[method + " " + path] = std::move(handler);
}

void HttpTestServer::reply(const std::string& method, const std::string& path, TestReply reply) {
    // Each request gets its own copy of the reply. handle() moves the chunks out of that copy, so
    // the stored reply stays whole for the next request.
    on(method, path, [reply](const RecordedRequest&, TestReply& out) { out = reply; });
}

std::vector<RecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A copy, so the caller can go through it while further requests are being recorded.
    return impl_->requests;
}

std::vector<RecordedRequest> HttpTestServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t HttpTestServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

std::optional<RecordedRequest> HttpTestServer::lastRequest() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->requests.empty()) return std::nullopt;
    // Last in the order of recording, which happens once a request's body has been read; with
    // parallel requests that may differ from the order in which they were sent.
    return impl_->requests.back();
}

void HttpTestServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}
