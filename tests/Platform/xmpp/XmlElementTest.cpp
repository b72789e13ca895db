/*
 * Checks XmlElement as a handle on an XMPP stanza tree: building, serializing, parsing, looking up
 * children and sharing nodes. Many tests send an element through toString and parse again, so they
 * cover the text on the wire as well as the tree in memory. Copied handles refer to the same node,
 * while deepCopy and addChild make separate ones, and several tests depend on that difference. The
 * last test works with a libstrophe stanza directly to check how wrap counts references.
 */
#include "XmlElement.h"
#include "XmppContext.h"

#include <strophe.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using platform::XmlElement;

namespace {

// ASSERT macros need a function returning void, so a failed parse is recorded with EXPECT and a
// placeholder element is returned. The calling test then continues on valid data and may report
// follow-up failures.
XmlElement mustParse(std::string_view xml) {
    auto e = XmlElement::parse(xml);
    EXPECT_TRUE(e.has_value()) << xml;
    if (!e) return XmlElement("parse-failed");
    return *e;
}

// A map makes comparisons independent of the order in which attributes() lists the pairs. The list
// is held in a local because both iterators must come from the same object.
std::map<std::string, std::string> attributeMap(const XmlElement& e) {
    const auto list = e.attributes();
    return {list.begin(), list.end()};
}

} // namespace

TEST(XmlElementBuildTest, StanzaBuildersLeaveOutEmptyAttributes) {
    struct Case {
        const char* label;
        XmlElement element;
        const char* name;
        // The complete expected set, compared by equality: an attribute written with an empty
        // value fails the case just as a missing one does.
        std::map<std::string, std::string> attributes;
    };
    const Case cases[] = {
        {"message", XmlElement::message("chat", "bob@example.com", "m1"), "message",
         {{"type", "chat"}, {"to", "bob@example.com"}, {"id", "m1"}}},
        {"message without id", XmlElement::message("groupchat", "room@conf.example.com", ""),
         "message", {{"type", "groupchat"}, {"to", "room@conf.example.com"}}},
        {"bare presence", XmlElement::presence(), "presence", {}},
        {"presence", XmlElement::presence("unavailable", "room@conf/nick", "p1"), "presence",
         {{"type", "unavailable"}, {"to", "room@conf/nick"}, {"id", "p1"}}},
        {"iq", XmlElement::iq("get", "q1", "example.com"), "iq",
         {{"type", "get"}, {"id", "q1"}, {"to", "example.com"}}},
        {"iq without id or to", XmlElement::iq("set", ""), "iq", {{"type", "set"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.element.name(), c.name);
        EXPECT_EQ(attributeMap(c.element), c.attributes);
        // attribute() returns an empty string for an absent name too, so only hasAttribute can
        // show that the id was left out. In a map, count is 0 or 1.
        EXPECT_EQ(c.element.hasAttribute("id"), c.attributes.count("id") == 1);
        // What goes on the wire reads back the same.
        const XmlElement back = mustParse(c.element.toString());
        EXPECT_EQ(back.name(), c.name);
        EXPECT_EQ(attributeMap(back), c.attributes);
    }
}

TEST(XmlElementBuildTest, AttributesSetReplaceRemoveAndEscape) {
    XmlElement e("item", "jabber:iq:roster");
    e.setAttribute("jid", "a@example.com");
    e.setAttribute("jid", "b@example.com");
    // Contains the characters that have a meaning in XML markup, both quote styles and non-ASCII
    // text, so the round trip below fails if escaping or unescaping misses one.
    e.setAttribute("name", "Tom \"T\" <&> 'x' 张三");
    EXPECT_EQ(e.attribute("jid"), "b@example.com");
    EXPECT_TRUE(e.hasAttribute("name"));
    EXPECT_FALSE(e.hasAttribute("subscription"));
    EXPECT_EQ(e.attribute("subscription"), "");
    EXPECT_EQ(e.xmlns(), "jabber:iq:roster");
    // xmlns is read through xmlns(), not listed among the attributes.
    EXPECT_EQ(attributeMap(e), (std::map<std::string, std::string>{
                                   {"jid", "b@example.com"}, {"name", "Tom \"T\" <&> 'x' 张三"}}));

    const XmlElement back = mustParse(e.toString());
    EXPECT_EQ(back.attribute("name"), "Tom \"T\" <&> 'x' 张三");
    EXPECT_EQ(back.xmlns(), "jabber:iq:roster");

    e.removeAttribute("jid");
    // Removing a name that was never set must do no harm.
    e.removeAttribute("never-set");
    EXPECT_FALSE(e.hasAttribute("jid"));
    EXPECT_EQ(mustParse(e.toString()).hasAttribute("jid"), false);
    e.setXmlns("");
    EXPECT_EQ(e.xmlns(), "");
}

TEST(XmlElementBuildTest, ChildrenBuiltInPlaceAndByCopy) {
    XmlElement msg = XmlElement::message("chat", "bob@example.com", "m1");
    msg.setBody("hello");
    msg.addChild("request", "urn:xmpp:receipts");

    XmlElement ext("ext", "urn:example:ext");
    ext.setAttribute("k", "1");
    XmlElement added = msg.addChild(ext);
    // The tree holds a copy: later changes to the original stay out of it,
    // while the returned handle edits the copy in the tree.
    ext.setAttribute("k", "changed");
    added.setAttribute("extra", "yes");
    // The same element can go into a second tree.
    XmlElement other("message");
    // By now ext carries k="changed", and this second copy takes that value, while the copy in msg
    // keeps "1".
    other.addChild(ext);

    const XmlElement back = mustParse(msg.toString());
    // The three are the body made by setBody, the request and ext.
    ASSERT_EQ(back.children().size(), 3u);
    EXPECT_EQ(back.body(), "hello");
    ASSERT_TRUE(back.child("ext"));
    EXPECT_EQ(back.child("ext")->attribute("k"), "1");
    EXPECT_EQ(back.child("ext")->attribute("extra"), "yes");
    EXPECT_EQ(mustParse(other.toString()).child("ext")->attribute("k"), "changed");

    // setBody replaces the existing body's text rather than adding a body.
    msg.setBody("second");
    // Counting the bodies matters because body() alone would not reveal a second one: it reads the
    // first.
    EXPECT_EQ(msg.children("body").size(), 1u);
    EXPECT_EQ(msg.body(), "second");
}

TEST(XmlElementBuildTest, CopiesShareAndDeepCopiesDoNot) {
    XmlElement a("message");
    XmlElement shared = a;
    XmlElement copy = a.deepCopy();
    shared.setId("seen-by-both");
    EXPECT_EQ(a.id(), "seen-by-both");
    EXPECT_TRUE(a.sameNode(shared));
    // The copy was made before setId, so it has no id and reads as empty.
    EXPECT_EQ(copy.id(), "");
    EXPECT_FALSE(a.sameNode(copy));

    XmlElement assigned("other");
    assigned = a;
    XmlElement& alias = assigned; // assignment to itself keeps the node
    assigned = alias;
    EXPECT_EQ(assigned.name(), "message");

    // A child handle keeps the tree alive after every handle on the parent
    // is gone (the sanitizer build catches a use after free here).
    std::optional<XmlElement> body;
    {
        // parsed goes out of scope at the end of this block, which leaves body as the only handle
        // into the tree.
        XmlElement parsed = mustParse("<message><body>kept</body><x/></message>");
        body = parsed.child("body");
    }
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text(), "kept");
    // Serializing a child handle starts at that child and leaves out its parent and siblings.
    EXPECT_EQ(body->toString(), "<body>kept</body>");
}

TEST(XmlElementParseTest, LooksUpChildrenByNameAndNamespace) {
    const XmlElement m = mustParse(
        "<message xmlns='jabber:client' from='room@conf.example.com/tom' to='me@example.com' "
        "type='groupchat' id='abc'>"
        "text-before<body>one</body>"
        "<x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='member'/></x>"
        "<x xmlns='jabber:x:conference' jid='r@c'/>"
        "<delay xmlns='urn:xmpp:delay' stamp='2024-01-01T00:00:00Z'/>"
        "<z:custom xmlns:z='urn:unknown:thing' z:flag='1'>payload</z:custom>"
        "<body>two</body></message>");
    EXPECT_EQ(m.name(), "message");
    EXPECT_EQ(m.xmlns(), "jabber:client");
    EXPECT_EQ(m.from(), "room@conf.example.com/tom");
    EXPECT_EQ(m.to(), "me@example.com");
    EXPECT_EQ(m.type(), "groupchat");
    EXPECT_EQ(m.id(), "abc");
    EXPECT_EQ(m.body(), "one");
    // Only text directly inside the element counts; "one", "two" and "payload" belong to children.
    EXPECT_EQ(m.text(), "text-before");

    std::vector<std::string> names;
    for (const auto& c : m.children()) names.push_back(c.name());
    // Children come in document order, without the text node in front of them, and a prefixed
    // element is listed by its local name: z:custom becomes "custom".
    EXPECT_EQ(names, (std::vector<std::string>{"body", "x", "x", "delay", "custom", "body"}));
    EXPECT_EQ(m.children("body").size(), 2u);
    EXPECT_EQ(m.children("body")[1].text(), "two");

    ASSERT_TRUE(m.child("x", "jabber:x:conference"));
    EXPECT_EQ(m.child("x", "jabber:x:conference")->attribute("jid"), "r@c");
    // With no namespace given, the first of the two x elements wins, so code that needs a
    // particular one must pass the namespace as above.
    EXPECT_EQ(m.child("x")->xmlns(), "http://jabber.org/protocol/muc#user");
    EXPECT_FALSE(m.child("x", "urn:nothing"));
    EXPECT_FALSE(m.child("missing"));
    ASSERT_TRUE(m.childInNamespace("urn:xmpp:delay"));
    EXPECT_EQ(m.childInNamespace("urn:xmpp:delay")->attribute("stamp"), "2024-01-01T00:00:00Z");
    EXPECT_EQ(m.childrenInNamespace("http://jabber.org/protocol/muc#user").size(), 1u);

    // An unknown prefixed namespace resolves to the element's namespace.
    const auto custom = m.childInNamespace("urn:unknown:thing");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->name(), "custom");
    EXPECT_EQ(custom->text(), "payload");
    // parse refuses an unbound prefix, so this also shows that an element cut out of its parent
    // serializes with the namespace declarations it needs.
    EXPECT_EQ(mustParse(custom->toString()).text(), "payload");

    const auto item = m.child("x")->child("item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->attribute("affiliation"), "member");
}

TEST(XmlElementParseTest, TextRoundTripsExactly) {
    // The raw strings keep their backslashes, so the JSON escapes are part of the text. The second
    // case mixes entity-like text, a CDATA section and its end marker, all of which must come back
    // as plain characters. The last one puts a three-byte character behind 5000 single-byte ones.
    const std::string cases[] = {
        R"({"type":1,"content":"你好，世界","from":"张三"})",
        R"({"text":"a \"quoted\" <tag> & 'apos' &amp; ]]> --> <![CDATA[x]]>"})",
        "emoji 😀👨‍👩‍👧 and ✓ and 𠀋",
        "  leading and trailing spaces\tand tab  ",
        "line one\nline two",
        "",
        std::string(5000, 'x') + "中",
    };
    for (const auto& text : cases) {
        // Shortens the label for the 5003-byte case; shorter texts, the empty one included, are
        // returned whole.
        SCOPED_TRACE(text.substr(0, 60));
        XmlElement m = XmlElement::message("chat", "b@example.com", "id1");
        m.setBody(text);
        // Checked before serializing, so a failure here points at setBody or body() and not at the
        // wire format.
        EXPECT_EQ(m.body(), text);
        const std::string wire = m.toString();
        const auto back = XmlElement::parse(wire);
        ASSERT_TRUE(back) << wire;
        EXPECT_EQ(back->body(), text);
        // Attribute order on the wire is not stable, so compare a second
        // trip by content.
        EXPECT_EQ(XmlElement::parse(back->toString())->body(), text);
    }
}

TEST(XmlElementParseTest, AcceptsXmlDeclarationAndSurroundingWhitespace) {
    EXPECT_EQ(mustParse("<?xml version='1.0' encoding='UTF-8'?>\n<iq type='result' id='1'/>\n").id(),
              "1");
    EXPECT_EQ(mustParse("  <presence/>  ").name(), "presence");
    // The comment adds nothing to the text, and the CDATA content is taken literally, markup
    // characters included.
    EXPECT_EQ(mustParse("<a><!-- note --><![CDATA[<b>&]]></a>").text(), "<b>&");
    // A bare '>' is legal in an attribute value, so the tag must not be taken to end there.
    EXPECT_TRUE(mustParse("<a><b attr='x>y'/></a>").child("b"));
}

TEST(XmlElementParseTest, WrapAddsAReferenceAndRawGivesTheStanzaBack) {
    xmpp_stanza_t* s = xmpp_stanza_new_from_string(platform::XmppContext::shared(),
                                                   "<message id='w1'><body>hi</body></message>");
    ASSERT_NE(s, nullptr);
    XmlElement e = XmlElement::wrap(s);
    EXPECT_EQ(e.raw(), s);
    // The new stanza starts with one reference and wrap adds a second, so after this release e
    // still holds one. If wrap took over the caller's reference instead, the reads below would
    // touch freed memory.
    xmpp_stanza_release(s);  // the caller's own reference
    EXPECT_EQ(e.id(), "w1");
    EXPECT_EQ(e.body(), "hi");
    EXPECT_THROW(XmlElement::wrap(nullptr), std::invalid_argument);
}
