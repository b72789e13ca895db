/*
 * Feeds XmlElement::parse malformed, oversized and truncated XML and checks that it answers with
 * an empty optional. Refusals come from a table of bad documents and from cutting a valid
 * serialized stanza at each byte position. A counterpart test keeps the limits from becoming too
 * strict: a 1 MB attribute and nesting exactly at kMaxParseDepth must still parse. The last test
 * turns log capture on around one refusal and off again afterwards, to check that the refused text
 * stays out of the log.
 */
#include "XmlElement.h"

#include "Log.h"

#include <gtest/gtest.h>

using platform::XmlElement;

namespace {

// Writes the opening tags first and then as many closing ones, so nested(2) gives
// "<a><a></a></a>". The result is balanced for a depth of 1 or more, which leaves depth as the
// only ground for refusing it.
std::string nested(std::size_t depth) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "<a>";
    for (std::size_t i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// Each level names the previous one ten times, so lol9 would expand to 10^9 copies of "lol", about
// 3 GB from under 1 KB of input.
const char* kBillionLaughs =
    "<?xml version='1.0'?>"
    "<!DOCTYPE lolz [<!ENTITY lol 'lol'>"
    "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
    "<!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>"
    "<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>"
    "<!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>"
    "<!ENTITY lol5 '&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;'>"
    "<!ENTITY lol6 '&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;'>"
    "<!ENTITY lol7 '&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;'>"
    "<!ENTITY lol8 '&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;'>"
    "<!ENTITY lol9 '&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;'>]>"
    "<message><body>&lol9;</body></message>";

} // namespace

TEST(XmlElementHostileInputTest, RefusesBadInputWithNullopt) {
    using namespace std::string_literals;
    struct Case {
        const char* label;
        // A std::string keeps the bytes behind a NUL in the entries with the s suffix. As a plain
        // C string, "<a/>\0<b/>" would end after "<a/>", which is a complete element.
        std::string xml;
    };
    const Case cases[] = {
        {"empty", ""},
        {"whitespace only", "  \n "},
        {"text only", "hello"},
        {"mismatched tags", "<message><body>x</message></body>"},
        {"unclosed attribute quote", "<message id='x><body/></message>"},
        {"undefined entity", "<message><body>&nope;</body></message>"},
        {"unbound prefix", "<p:message/>"},
        {"closing tag only", "</message>"},
        {"two top-level elements", "<a/><b/>"},
        {"escape from the wrapping stream", "<a/></stream><b/>"},
        {"text after the element", "<a/>tail"},
        {"text before the element", "head<a/>"},
        {"NUL byte in text", "<message><body>a\0b</body></message>"s},
        {"NUL byte after the element", "<a/>\0<b/>"s},
        {"invalid UTF-8: lone continuation byte", "<m><body>\x80</body></m>"},
        {"invalid UTF-8: truncated sequence", "<m><body>\xE4\xBD</body></m>"},
        {"invalid UTF-8: overlong encoding", "<m><body>\xC0\xAF</body></m>"},
        {"invalid UTF-8: surrogate", "<m><body>\xED\xA0\x80</body></m>"},
        {"invalid UTF-8 in an attribute", "<m id='\xFF'/>"},
        {"control character", "<m><body>\x01</body></m>"},
        {"billion laughs", kBillionLaughs},
        {"internal DTD without expansion", "<!DOCTYPE m [<!ENTITY e 'x'>]><m>&e;</m>"},
        {"nested 10,000 deep", nested(10000)},
        {"nested one past the limit", nested(XmlElement::kMaxParseDepth + 1)},
        {"deeply nested and cut off", std::string(100000, '<') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(XmlElement::parse(c.xml).has_value());
    }
}

TEST(XmlElementHostileInputTest, EveryCutOfAStanzaIsRefused) {
    XmlElement m = XmlElement::message("chat", "bob@example.com/手机", "m-42");
    m.setBody(R"({"content":"你好 <b> & \"q\" 😀"})");
    m.addChild("request", "urn:xmpp:receipts");
    const std::string wire = m.toString();
    ASSERT_TRUE(XmlElement::parse(wire));
    // The whole stanza has just parsed, so a refusal here can only come from the cut. The range
    // stops one byte short of the full text, and cuts also fall inside multi-byte characters such
    // as 你.
    for (std::size_t len = 0; len < wire.size(); ++len) {
        SCOPED_TRACE(len);
        EXPECT_FALSE(XmlElement::parse(std::string_view(wire).substr(0, len)).has_value());
    }
}

TEST(XmlElementHostileInputTest, AcceptsLargeButSaneInput) {
    // A 1 MB attribute survives a round trip.
    const std::string big(1 << 20, 'v');
    const auto e = XmlElement::parse("<message id='" + big + "'><body>x</body></message>");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id(), big);
    EXPECT_EQ(XmlElement::parse(e->toString())->id(), big);

    // Nesting right at the limit is accepted and its text reachable.
    std::string deep;
    for (std::size_t i = 0; i < XmlElement::kMaxParseDepth; ++i) deep += "<a>";
    deep += "bottom";
    for (std::size_t i = 0; i < XmlElement::kMaxParseDepth; ++i) deep += "</a>";
    const auto d = XmlElement::parse(deep);
    ASSERT_TRUE(d);
    XmlElement cur = *d;
    // Starts at 1 because d is already the outermost element: with a limit of 3, two steps down
    // reach the third one, which holds the text.
    for (std::size_t i = 1; i < XmlElement::kMaxParseDepth; ++i) cur = *cur.child("a");
    EXPECT_EQ(cur.text(), "bottom");
}

TEST(XmlElementHostileInputTest, RefusalIsLoggedWithoutTheContent) {
    platform::setLogCapture(true);
    EXPECT_FALSE(XmlElement::parse("<message><body>secret-body-text</message>"));
    const std::string log = platform::capturedLog();
    // Proves that the refusal was logged at all; on an empty log the next check would pass without
    // showing anything.
    EXPECT_NE(log.find("XmlElement::parse"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-body-text"), std::string::npos) << log;
    // Reached even when a check above fails, because EXPECT carries on where ASSERT would return
    // and leave capture on.
    platform::setLogCapture(false);
}
