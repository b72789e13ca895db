#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// An absolute URL ("scheme://host[:port]/path?query#fragment"), parsed,
// checked and normalised by libcurl's URL API. Any scheme is accepted (the
// app's own open-URL schemes too). Parts are kept percent-encoded exactly as
// they appear in the text or were set; the decoded accessors and the query
// items give them decoded.
//
// Parsing is strict: spaces, a missing scheme or "://", a bad port or host
// make parse() fail. Dot segments of the path are resolved ("/a/../b" is
// "/b").
class Url {
public:
    using QueryItems = std::vector<std::pair<std::string, std::string>>;

    // An empty URL to be built with the setters.
    Url();
    Url(const Url& other);
    Url& operator=(const Url& other);
    Url(Url&& other);
    Url& operator=(Url&& other);
    ~Url();

    static std::optional<Url> parse(std::string_view text);

    // Lower-case scheme ("https").
    std::string scheme() const;
    // The host as written ("example.com", "[::1]"); empty when none.
    std::string host() const;
    std::string user() const;
    // The port given in the text, if any.
    std::optional<int> port() const;
    // The given port, else the scheme's well-known one (80, 443, ...), else
    // nullopt.
    std::optional<int> effectivePort() const;
    // Percent-encoded path; "/" when the text had none.
    std::string path() const;
    // The path with its escapes decoded; nullopt for a malformed escape.
    std::optional<std::string> decodedPath() const;
    // The last path segment, decoded ("%E4%B8%AD.jpg" -> "中.jpg"); empty for
    // "/" or a malformed escape.
    std::string lastPathComponent() const;
    // Without the "?" / "#"; nullopt when absent, "" for a bare "?".
    std::optional<std::string> query() const;
    std::optional<std::string> fragment() const;
    // The query split into form-decoded pairs ("+" is a space). A malformed
    // query gives an empty list (logged).
    QueryItems queryItems() const;
    // The first value for `name`.
    std::optional<std::string> queryValue(std::string_view name) const;
    // Whether a request to it keeps what it carries to itself: https (whose
    // peer the HTTP client always verifies), or plain http to this machine
    // (127.0.0.1, localhost, [::1]).
    bool staysPrivate() const;

    // Setters return false (logged) when libcurl refuses the part. Path,
    // query and fragment take already-encoded text.
    bool setScheme(const std::string& scheme);
    bool setHost(const std::string& host);
    bool setPort(std::optional<int> port);
    bool setPath(const std::string& encodedPath);
    bool setQuery(const std::optional<std::string>& encodedQuery);
    bool setFragment(const std::optional<std::string>& encodedFragment);
    // Encodes each pair (form style) and sets them as the query.
    bool setQueryItems(const QueryItems& items);
    // Adds one encoded "name=value" to the end of the query.
    bool addQueryItem(const std::string& name, const std::string& value);
    // Adds one path segment, encoding "/" and everything a segment may not
    // hold.
    bool appendPathComponent(std::string_view name);

    // The whole URL; empty when the parts do not make one (no scheme, or a
    // scheme that needs a host without one).
    std::string string() const;

    // A reference such as "../x?y=1" or "/a" resolved against this URL.
    std::optional<Url> resolve(std::string_view reference) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
