/*
 * Splits a URL into encoded parts, lets callers change them one at a time, and joins them again.
 * parse() and resolve() have libcurl take the text apart and readParts() copy the pieces into
 * Impl. The setters check a single part and store it, leaving the old value in place when they
 * refuse. Only string() judges the parts together, by passing the joined text through libcurl, so
 * setters can run in any order and a URL may be incomplete in between.
 */
#include "Url.h"

#include "Log.h"
#include "PercentEncoding.h"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <utility>
#include "TextUtf8.h"

namespace platform {

namespace {

// The parts are kept as text of our own, so that what the caller encoded
// (upper-case escapes included) is what the URL says; libcurl parses,
// checks and normalises whole URLs (its part setters would rewrite escapes
// in lower case).
struct UrlParts {
    std::string scheme;
    std::string user;
    std::optional<std::string> password;
    std::string host;
    // Kept as text; toPort() turns it into a number when asked.
    std::optional<std::string> port;
    std::string path = "/";
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// Owns one libcurl URL handle and frees it once, hence no copying. curl_url() returns null when
// memory runs out, which get() and setUrl() report as a missing part or a failure.
struct CurlUrl {
    CURLU* handle = curl_url();
    CurlUrl() = default;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;
    ~CurlUrl() {
        if (handle) curl_url_cleanup(handle);
    }
    // An absent part is an error code in libcurl and becomes nullopt here. The returned text
    // belongs to libcurl's allocator, so it is copied and released with curl_free().
    std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        if (!handle || curl_url_get(handle, part, &value, flags) != CURLUE_OK || !value)
            return std::nullopt;
        std::string out(value);
        curl_free(value);
        return out;
    }
    // On an empty handle the text must be absolute. On a handle that already holds a URL, libcurl
    // resolves the text against it, which resolve() relies on. The flag admits schemes libcurl
    // cannot transfer, such as an app's own.
    bool setUrl(const std::string& text) {
        return handle && curl_url_set(handle, CURLUPART_URL, text.c_str(),
                                      CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    }
};

// Encoded parts may not hold spaces or control characters.
bool isCleanPart(std::string_view s) {
    for (char c : s) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // refused as control characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isValidScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

std::optional<int> toPort(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int v = 0;
    auto r = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text must be a positive number: "80a", "" and "0" all give nullopt.
    if (r.ec != std::errc() || r.ptr != text->data() + text->size() || v <= 0) return std::nullopt;
    return v;
}

void readParts(const CurlUrl& u, UrlParts& out) {
    // Lower case here and in setScheme() lets staysPrivate() compare with plain literals.
    out.scheme = platform::asciiLowercase(u.get(CURLUPART_SCHEME).value_or(""));
    out.user = u.get(CURLUPART_USER).value_or("");
    out.password = u.get(CURLUPART_PASSWORD);
    out.host = u.get(CURLUPART_HOST).value_or("");
    out.port = u.get(CURLUPART_PORT);
    out.path = u.get(CURLUPART_PATH).value_or("/");
    out.query = u.get(CURLUPART_QUERY);
    out.fragment = u.get(CURLUPART_FRAGMENT);
}

} // namespace

// Deriving from UrlParts lets the file-local readParts() fill an Impl without naming this private
// type.
struct Url::Impl : UrlParts {};

Url::Url() : impl_(std::make_unique<Impl>()) {}

Url::Url(const Url& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}

Url& Url::operator=(const Url& other) {
    // Both pointers can be followed unchecked because moves put a new Impl into the source.
    if (this != &other) *impl_ = *other.impl_;
    return *this;
}

// A moved-from URL is left empty, not hollow.
Url::Url(Url&& other) : impl_(std::exchange(other.impl_, std::make_unique<Impl>())) {}

// The replacement Impl is allocated and may throw, so the moves are not noexcept; a growing
// std::vector<Url> therefore copies its elements.
Url& Url::operator=(Url&& other) {
    if (this != &other) impl_ = std::exchange(other.impl_, std::make_unique<Impl>());
    return *this;
}

Url::~Url() = default;

std::optional<Url> Url::parse(std::string_view text) {
    // setUrl() passes a C string, so an embedded NUL would cut the text and a shorter URL would be
    // accepted.
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    CurlUrl u;
    if (!u.setUrl(std::string(text))) return std::nullopt;
    Url url;
    readParts(u, *url.impl_);
    return url;
}

std::string Url::scheme() const { return impl_->scheme; }

std::string Url::host() const { return impl_->host; }

std::string Url::user() const { return impl_->user; }

bool Url::staysPrivate() const {
    const std::string s = scheme(), h = host();
    return s == "https" || (s == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]"));
}

std::optional<int> Url::port() const { return toPort(impl_->port); }

std::optional<int> Url::effectivePort() const {
    if (auto p = port()) return p;
    if (impl_->scheme.empty()) return std::nullopt;
    // A fresh handle holding just the scheme is enough for libcurl to look up the default port:
    // "https" gives 443, and a scheme it does not know gives nullopt.
    CurlUrl u;
    if (!u.handle ||
        curl_url_set(u.handle, CURLUPART_SCHEME, impl_->scheme.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK)
        return std::nullopt;
    return toPort(u.get(CURLUPART_PORT, CURLU_DEFAULT_PORT));
}

std::string Url::path() const { return impl_->path.empty() ? "/" : impl_->path; }

std::optional<std::string> Url::decodedPath() const { return PercentEncoding::decode(path()); }

std::string Url::lastPathComponent() const {
    std::string p = path();
    while (!p.empty() && p.back() == '/') p.pop_back();
    size_t slash = p.rfind('/');
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    // Decoding comes after the split, so an encoded slash does not separate segments: "/a/x%2Fy/"
    // gives "x/y".
    return PercentEncoding::decode(last).value_or("");
}

std::optional<std::string> Url::query() const { return impl_->query; }

std::optional<std::string> Url::fragment() const { return impl_->fragment; }

Url::QueryItems Url::queryItems() const {
    auto q = query();
    if (!q) return {};
    auto items = PercentEncoding::decodeForm(*q);
    // One bad escape drops the whole list, not just its own pair, so queryValue() then finds
    // nothing.
    if (!items) {
        ZPLOG_WARN("url: query with a malformed escape ignored");
        return {};
    }
    return *items;
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
    for (auto& [k, v] : queryItems())
        if (k == name) return v;
    return std::nullopt;
}

bool Url::setScheme(const std::string& scheme) {
    if (!isValidScheme(scheme)) {
        ZPLOG_WARN("url: scheme \"{}\" refused", scheme.substr(0, 40));
        return false;
    }
    impl_->scheme = platform::asciiLowercase(scheme);
    return true;
}

bool Url::setHost(const std::string& host) {
    if (!host.empty()) {
        // The host is tried on a throwaway handle and then stored as the caller wrote it. An empty
        // host skips the trial; string() decides later whether the scheme can do without one.
        CurlUrl u;
        if (!u.handle || curl_url_set(u.handle, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK) {
            ZPLOG_WARN("url: host \"{}\" refused", host.substr(0, 100));
            return false;
        }
    }
    impl_->host = host;
    return true;
}

bool Url::setPort(std::optional<int> port) {
    if (port && (*port <= 0 || *port > 65535)) {
        ZPLOG_WARN("url: port {} out of range", *port);
        return false;
    }
    impl_->port = port ? std::optional<std::string>(std::to_string(*port)) : std::nullopt;
    return true;
}

bool Url::setPath(const std::string& encodedPath) {
    // A "?" or "#" would end the path early once string() joins the parts. Dot segments are
    // accepted and stay visible in path() until string() normalises them.
    if (!isCleanPart(encodedPath) || encodedPath.find_first_of("?#") != std::string::npos) {
        ZPLOG_WARN("url: path with a space, a control character, '?' or '#' refused");
        return false;
    }
    // "a/b" becomes "/a/b" and "" becomes "/", so the stored path starts with a slash.
    impl_->path = encodedPath.empty() || encodedPath[0] != '/' ? "/" + encodedPath : encodedPath;
    return true;
}

bool Url::setQuery(const std::optional<std::string>& encodedQuery) {
    // A further "?" is legal inside a query, so only "#" would end it early. nullopt removes the
    // query.
    if (encodedQuery && (!isCleanPart(*encodedQuery) || encodedQuery->find('#') != std::string::npos)) {
        ZPLOG_WARN("url: query with a space, a control character or '#' refused");
        return false;
    }
    impl_->query = encodedQuery;
    return true;
}

bool Url::setFragment(const std::optional<std::string>& encodedFragment) {
    if (encodedFragment && !isCleanPart(*encodedFragment)) {
        ZPLOG_WARN("url: fragment with a space or control character refused");
        return false;
    }
    impl_->fragment = encodedFragment;
    return true;
}

bool Url::setQueryItems(const QueryItems& items) {
    if (items.empty()) return setQuery(std::nullopt);
    return setQuery(PercentEncoding::encodeForm(items));
}

bool Url::addQueryItem(const std::string& name, const std::string& value) {
    std::string item = PercentEncoding::encodeForm({{name, value}});
    auto q = query();
    // The existing query is kept as it stands: "a=1" plus b=2 gives "a=1&b=2", while an absent or
    // empty query gives "b=2" with no leading "&".
    return setQuery(q && !q->empty() ? *q + "&" + item : item);
}

bool Url::appendPathComponent(std::string_view name) {
    std::string p = path();
    // path() is never empty, so back() is valid. Both "/a" and "/a/" with the name "b/c" give
    // "/a/b%2Fc".
    if (p.back() != '/') p.push_back('/');
    p += PercentEncoding::encodePathComponent(name);
    return setPath(p);
}

std::string Url::string() const {
    const UrlParts& i = *impl_;
    if (i.scheme.empty()) return {};
    std::string text = i.scheme + "://";
    // A password without a user is still written, as ":password@". The credentials are part of the
    // returned text.
    if (!i.user.empty() || i.password) {
        text += i.user;
        if (i.password) text += ":" + *i.password;
        text += "@";
    }
    text += i.host;
    if (i.port) text += ":" + *i.port;
    text += path();
    if (i.query) text += "?" + *i.query;
    if (i.fragment) text += "#" + *i.fragment;
    // libcurl checks the whole and normalises it (dot segments, an empty
    // port) without touching the escapes.
    CurlUrl u;
    if (!u.setUrl(text)) return {};
    return u.get(CURLUPART_URL).value_or("");
}

std::optional<Url> Url::resolve(std::string_view reference) const {
    if (reference.find('\0') != std::string_view::npos) return std::nullopt;
    std::string base = string();
    if (base.empty()) return std::nullopt;
    CurlUrl u;
    if (!u.setUrl(base) || !u.setUrl(std::string(reference))) return std::nullopt;
    Url out;
    readParts(u, *out.impl_);
    return out;
}

} // namespace platform
