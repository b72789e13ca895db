#pragma once

#include "TestCertificate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TestFields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart body, as it came over the wire.
struct RecordedPart {
    std::string name;
    std::string fileName;    // empty for plain fields
    std::string contentType; // empty when the part had none (or an empty one)
    std::string data;
};

// One request as the test server received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string target; // path and query as sent
    TestFields query;   // decoded, in order
    TestFields headers; // fields with an empty value are not seen (cpp-httplib drops them)
    std::string body;   // raw body (empty for multipart: see parts)
    TestFields form;    // decoded application/x-www-form-urlencoded fields, in order
    std::vector<RecordedPart> parts; // multipart parts in wire order
    bool secure = false;

    std::string header(const std::string& name) const; // case-insensitive, "" when absent
    bool hasHeader(const std::string& name) const;
    std::string formValue(const std::string& name) const;
    std::string queryValue(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

// What the server answers.
struct TestReply {
    int status = 200;
    TestFields headers;
    std::string body;
    std::string contentType = "text/plain"; // empty: no Content-Type header
    double delaySeconds = 0; // wait (on the server's thread) before answering

    // When not empty the body is sent with chunked encoding, these chunks
    // `chunkInterval` seconds apart; with `holdOpen` the reply then stays
    // open (an event feed) until the server stops.
    std::vector<std::string> chunks;
    double chunkInterval = 0;
    bool holdOpen = false;
    // With `chunks`: send them as one body with a Content-Length (the sum
    // of their sizes) instead of chunked encoding.
    bool chunksWithLength = false;
    // With `chunks`: called on the server's thread before each chunk but
    // the first (with its index); a test may hold the reply there.
    std::function<void(size_t index)> beforeChunk;
    // With `chunksWithLength`: the connection closes instead of sending
    // chunk `dropAtChunk` (0: never), the body cut short.
    size_t dropAtChunk = 0;

    // Close the connection without sending anything.
    bool closeWithoutReply = false;

    static TestReply text(std::string body, int status = 200);
    static TestReply json(std::string body, int status = 200);
    static TestReply redirect(std::string location, int status = 302);
    static TestReply chunked(std::vector<std::string> chunks, double interval, bool holdOpen = false);
    static TestReply delayed(double seconds, std::string body = "late");
    static TestReply dropConnection();
};

using TestHandler = std::function<void(const RecordedRequest&, TestReply&)>;

// A loopback HTTP(S) server on its own threads (cpp-httplib) for tests:
// 127.0.0.1 on an ephemeral port, routes set per test by method and exact
// path, unknown paths answered 404, every request recorded. The record may
// be read from the test's thread at any time; a request is recorded before
// its handler runs.
class HttpTestServer {
public:
    enum class Scheme { Http, Https };

    explicit HttpTestServer(Scheme scheme = Scheme::Http);
    // HTTPS with the given certificate (for tests of names that do not match).
    explicit HttpTestServer(const TestCertificate::Files& certificate);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Servers made from now on send each reply at once, without waiting
    // for the client's delayed acknowledgement of its first part (some
    // 40 ms a request on loopback), for suites that make many requests.
    // Off by default: other suites' timing assumes the usual pace.
    static void setReplyWithoutDelay(bool noDelay);

    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT"
    std::string url(const std::string& path) const;
    // The CA to trust for the HTTPS mode (empty for plain HTTP).
    std::string caFile() const;

    void on(const std::string& method, const std::string& path, TestHandler handler);
    void reply(const std::string& method, const std::string& path, TestReply reply);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
