/*
 * Checks how URLs are parsed, built and resolved, and how text is percent-encoded on its way into
 * and out of them. The larger tests are tables whose rows hold an input and its expected parts. A
 * parsed path or query stays encoded; lastPathComponent and queryItems split it first and decode
 * afterwards, so an encoded separator remains part of its value. The encoder tests run each text
 * through four styles and decode three of the results back.
 */
#include "PercentEncoding.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using platform::PercentEncoding;
using platform::Url;

TEST(Url, ParsesTheParts) {
    // The port column is what the text states; effectivePort falls back to the scheme's default,
    // 80 for http and 443 for https, and stays unset for zpchat and file. The query is optional so
    // that a bare "?" differs from having none.
    struct Case {
        std::string text;
        std::string scheme, host;
        std::optional<int> port;
        std::optional<int> effectivePort;
        std::string path;
        std::optional<std::string> query, fragment;
        std::string last;
    };
    // Parsing also normalises: "HTTPS" is lowered, a missing path becomes "/", and "/a/./b/../c"
    // shrinks to "/a/c". The slash ending "/a/" stays in the path but does not hide the last
    // component "a".
    const Case cases[] = {
        {"https://api.example.com:8443/v1/user/login?access_token=abc&x=1#top", "https",
         "api.example.com", 8443, 8443, "/v1/user/login", "access_token=abc&x=1", "top", "login"},
        {"http://example.com", "http", "example.com", std::nullopt, 80, "/", std::nullopt,
         std::nullopt, ""},
        {"HTTPS://example.com/a/", "https", "example.com", std::nullopt, 443, "/a/", std::nullopt,
         std::nullopt, "a"},
        {"http://example.com/files/%E4%B8%AD%E6%96%87%20doc.pdf", "http", "example.com",
         std::nullopt, 80, "/files/%E4%B8%AD%E6%96%87%20doc.pdf", std::nullopt, std::nullopt,
         "中文 doc.pdf"},
        {"http://[::1]:5280/http-bind", "http", "[::1]", 5280, 5280, "/http-bind", std::nullopt,
         std::nullopt, "http-bind"},
        {"zpchat://chat?roomId=123&name=%E4%B8%AD", "zpchat", "chat", std::nullopt, std::nullopt,
         "/", "roomId=123&name=%E4%B8%AD", std::nullopt, ""},
        {"http://example.com/a/./b/../c?", "http", "example.com", std::nullopt, 80, "/a/c",
         "", std::nullopt, "c"},
        {"file:///tmp/x.txt", "file", "", std::nullopt, std::nullopt, "/tmp/x.txt", std::nullopt,
         std::nullopt, "x.txt"},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->effectivePort(), c.effectivePort) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
    }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
    for (const std::string& text : std::vector<std::string>{"", "example.com/x", "http://exa mple.com/", "http://h/a b",
                                   "http://h:99999/", "://x", "http://", "zpchat:open",
                                   std::string("http://h/\0x", 10)})
        EXPECT_EQ(Url::parse(text), std::nullopt) << text;
}

TEST(Url, QueryItemsAreFormDecoded) {
    auto url = Url::parse("https://h/s?a=1&b=x%26y%3Dz&c=a+b%2B&d=&e&&name=%E5%BC%A0%E4%B8%89");
    ASSERT_TRUE(url);
    // Pairs are split on "&" and "=" before decoding, so "x%26y%3Dz" stays one value, "x&y=z". A
    // key without "=" gets an empty value, while the gap in "&&" yields no item.
    const Url::QueryItems expected = {
        {"a", "1"}, {"b", "x&y=z"}, {"c", "a b+"}, {"d", ""}, {"e", ""}, {"name", "张三"},
    };
    EXPECT_EQ(url->queryItems(), expected);
    EXPECT_EQ(url->queryValue("name"), "张三");
    EXPECT_EQ(url->queryValue("zzz"), std::nullopt);
    // The URL itself parses; the bad escape shows up only when the query is decoded, and then no
    // items are returned.
    EXPECT_TRUE(Url::parse("https://h/s?a=%zz")->queryItems().empty());
}

TEST(Url, BuildsFromPartsWithEverythingEncoded) {
    Url url;
    ASSERT_TRUE(url.setScheme("https"));
    ASSERT_TRUE(url.setHost("files.example.com"));
    ASSERT_TRUE(url.setPort(8443));
    ASSERT_TRUE(url.appendPathComponent("upload"));
    // The slash belongs to the file name, so it must become %2F. Left bare, it would split the
    // name and lastPathComponent would give just "b.txt" when parsed back.
    ASSERT_TRUE(url.appendPathComponent("中文 a/b.txt"));
    ASSERT_TRUE(url.setQueryItems({{"q", "a&b=c d+e"}, {"名", "值"}}));
    // Adds to the items set above instead of replacing them, so "empty" comes third in the text.
    ASSERT_TRUE(url.addQueryItem("empty", ""));
    ASSERT_TRUE(url.setFragment("part-2"));
    EXPECT_EQ(url.string(),
              "https://files.example.com:8443/upload/%E4%B8%AD%E6%96%87%20a%2Fb.txt"
              "?q=a%26b%3Dc+d%2Be&%E5%90%8D=%E5%80%BC&empty=#part-2");

    auto back = Url::parse(url.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lastPathComponent(), "中文 a/b.txt");
    EXPECT_EQ(back->queryItems(),
              (Url::QueryItems{{"q", "a&b=c d+e"}, {"名", "值"}, {"empty", ""}}));

    // Encoded parts with spaces are refused; an incomplete URL has no text.
    EXPECT_FALSE(url.setPath("/a b"));
    EXPECT_FALSE(url.setPort(70000));
    EXPECT_EQ(Url().string(), "");

    Url copy = url;
    ASSERT_TRUE(copy.setHost("other.example.com"));
    EXPECT_EQ(url.host(), "files.example.com");
    EXPECT_EQ(copy.host(), "other.example.com");
}

TEST(Url, ResolvesReferences) {
    auto base = Url::parse("https://h.example.com/api/v1/user/get?x=1");
    ASSERT_TRUE(base);
    struct Case {
        std::string reference, expected;
    };
    // A relative reference replaces everything after the base's last slash, and the base query is
    // dropped. "../room/list" starts from /api/v1/user/, climbs to /api/v1/ and ends at
    // /api/v1/room/list.
    const Case cases[] = {
        {"list", "https://h.example.com/api/v1/user/list"},
        {"../room/list?id=2", "https://h.example.com/api/v1/room/list?id=2"},
        {"/root", "https://h.example.com/root"},
        {"http://other/x", "http://other/x"},
    };
    for (const auto& c : cases) {
        auto r = base->resolve(c.reference);
        ASSERT_TRUE(r) << c.reference;
        EXPECT_EQ(r->string(), c.expected);
    }
}

TEST(Url, StaysPrivateOverHttpsOrOnThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://geo.example.com/geo", true},   {"HTTPS://geo.example.com", true},
        {"http://127.0.0.1:8092/geo", true},     {"http://localhost/geo", true},
        {"http://[::1]:8092/geo", true},         {"http://geo.example.com/geo", false},
        {"http://127.0.0.2:8092/geo", false},    {"ftp://127.0.0.1/geo", false},
        {"http://localhost.example.com", false},
    };
    for (const auto& [text, private_] : cases) {
        SCOPED_TRACE(text);
        const auto url = Url::parse(text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->staysPrivate(), private_);
    }
}

TEST(PercentEncoding, EncodesInEachStyle) {
    struct Case {
        std::string text, component, form, path, query;
    };
    // The component and form styles differ only in the space, %20 against "+". The path style also
    // leaves characters such as "&=+@:" alone, and the query style adds "/" and "?" to those. "#"
    // and "%" are escaped in all four, since they would end the query or start an escape.
    const Case cases[] = {
        {"a b", "a%20b", "a+b", "a%20b", "a%20b"},
        {"&=+", "%26%3D%2B", "%26%3D%2B", "&=+", "&=+"},
        {"中", "%E4%B8%AD", "%E4%B8%AD", "%E4%B8%AD", "%E4%B8%AD"},
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {"a/b?c#d%", "a%2Fb%3Fc%23d%25", "a%2Fb%3Fc%23d%25", "a%2Fb%3Fc%23d%25", "a/b?c%23d%25"},
        {"@:!*'()", "%40%3A%21%2A%27%28%29", "%40%3A%21%2A%27%28%29", "@:!*'()", "@:!*'()"},
        {R"({"a":[1]})", "%7B%22a%22%3A%5B1%5D%7D", "%7B%22a%22%3A%5B1%5D%7D", "%7B%22a%22:%5B1%5D%7D",
         "%7B%22a%22:%5B1%5D%7D"},
        {std::string("\0\n", 2), "%00%0A", "%00%0A", "%00%0A", "%00%0A"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncoding::encode(c.text), c.component) << c.text;
        EXPECT_EQ(PercentEncoding::encodeFormComponent(c.text), c.form) << c.text;
        EXPECT_EQ(PercentEncoding::encodePathComponent(c.text), c.path) << c.text;
        EXPECT_EQ(PercentEncoding::encodeQueryAllowed(c.text), c.query) << c.text;
        EXPECT_EQ(PercentEncoding::decode(c.component), c.text);
        EXPECT_EQ(PercentEncoding::decodeFormComponent(c.form), c.text);
        EXPECT_EQ(PercentEncoding::decode(c.path), c.text);
    }
}

TEST(PercentEncoding, DecodingIsStrict) {
    struct Case {
        std::string text;
        std::optional<std::string> plain, form;
    };
    // Hex digits may be in either case, and one bad or cut-off escape fails the whole string
    // rather than passing through. Only the form decoder turns "+" into a space.
    const Case cases[] = {
        {"%41%42c", "ABc", "ABc"},
        {"%e4%b8%ad", "中", "中"},
        {"a+b", "a+b", "a b"},
        {"%2B", "+", "+"},
        {"%00", std::string("\0", 1), std::string("\0", 1)},
        {"%", std::nullopt, std::nullopt},
        {"abc%4", std::nullopt, std::nullopt},
        {"%zz", std::nullopt, std::nullopt},
        {"%G1", std::nullopt, std::nullopt},
        {"100%", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentEncoding::decode(c.text), c.plain) << c.text;
        EXPECT_EQ(PercentEncoding::decodeFormComponent(c.text), c.form) << c.text;
    }
}

TEST(PercentEncoding, FormBodiesRoundTrip) {
    const PercentEncoding::Pairs fields = {
        {"userId", "10042"}, {"content", "你好 & welcome = 1+1"}, {"empty", ""}, {"a b", "c\nd"},
    };
    const std::string body = PercentEncoding::encodeForm(fields);
    EXPECT_EQ(body, "userId=10042&content=%E4%BD%A0%E5%A5%BD+%26+welcome+%3D+1%2B1&empty=&a+b=c%0Ad");
    EXPECT_EQ(PercentEncoding::decodeForm(body), fields);
    // A bad escape in one field rejects the whole body, whereas an empty body is valid and gives
    // an empty list.
    EXPECT_EQ(PercentEncoding::decodeForm("a=1&b=%"), std::nullopt);
    EXPECT_EQ(PercentEncoding::decodeForm(""), PercentEncoding::Pairs{});
    // Here "&&" adds no pair, but "=v" does: an empty key is kept when there is an "=".
    EXPECT_EQ(PercentEncoding::decodeForm("a+b=c%2B&&flag&=v"),
              (PercentEncoding::Pairs{{"a b", "c+"}, {"flag", ""}, {"", "v"}}));
}

TEST(PercentEncoding, AppendsAQueryBeforeTheFragment) {
    // An existing query is joined with "&", otherwise "?" starts one. Spaces become %20 here, not
    // the "+" of form encoding.
    EXPECT_EQ(PercentEncoding::appendQuery("http://h/p?x=1#top", {{"y", "2 3"}}),
              "http://h/p?x=1&y=2%203#top");
    EXPECT_EQ(PercentEncoding::appendQuery("http://h/p", {{"q", "a&b"}, {"lang", "中"}}),
              "http://h/p?q=a%26b&lang=%E4%B8%AD");
    EXPECT_EQ(PercentEncoding::appendQuery("http://h/p?", {}), "http://h/p?");
}
