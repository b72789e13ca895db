/*
 * Checks the stanza helpers on fixed input, with no server, stream or run loop. Most tests run a
 * table of cases through one helper and print the offending input on a mismatch. The helpers read
 * or extend an XmlElement, split a JID, make an id or rewrite a log line, and the tests share no
 * state, so they can run in any order.
 */
#include "XmppStanza.h"

#include "Uuid.h"

#include <gtest/gtest.h>

using platform::XmlElement;
namespace st = platform::xmppstanza;

TEST(XmppStanzaTest, JidParts) {
    struct Case {
        const char* jid;
        const char* bare;
        const char* resource;
    };
    const Case cases[] = {
        {"u@d/phone", "u@d", "phone"},
        {"u@d", "u@d", ""},
        {"room@muc.d/nick/with/slash", "room@muc.d", "nick/with/slash"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(st::bareJid(c.jid), c.bare) << c.jid;
        EXPECT_EQ(st::resourceOf(c.jid), c.resource) << c.jid;
    }
}

TEST(XmppStanzaTest, ReceiptElementsAreFoundOnlyInTheirNamespace) {
    XmlElement m = XmlElement::message("chat", "b@d", "m1");
    EXPECT_FALSE(st::receiptRequest(m));
    st::addReceiptRequest(m);
    st::addReceiptRequest(m); // not twice
    EXPECT_EQ(m.childrenInNamespace(platform::xmppns::kReceipts).size(), 1u);
    EXPECT_TRUE(st::receiptRequest(m));

    auto received = XmlElement::parse(
        "<message to='a@d'><received xmlns='urn:xmpp:receipts' id='m1'/></message>");
    ASSERT_TRUE(received);
    ASSERT_TRUE(st::receiptReceived(*received));
    // This id comes from the received element and names the message being acknowledged; the
    // enclosing message has no id here.
    EXPECT_EQ(st::receiptReceived(*received)->id(), "m1");

    auto wrongNs = XmlElement::parse("<message><received xmlns='urn:other' id='m1'/></message>");
    ASSERT_TRUE(wrongNs);
    EXPECT_FALSE(st::receiptReceived(*wrongNs));
}

// Both the urn:xmpp:delay element and the older jabber:x:delay one count. The stamp is handed back
// as written, not converted, and a delay element without the namespace is ignored.
TEST(XmppStanzaTest, DelayMarkerInBothForms) {
    struct Case {
        const char* xml;
        bool present;
        const char* stamp;
        const char* text;
    };
    const Case cases[] = {
        {"<message><delay xmlns='urn:xmpp:delay' from='d' stamp='2026-12-15T08:00:00Z'>"
         "Offline Storage</delay></message>",
         true, "2026-12-15T08:00:00Z", "Offline Storage"},
        {"<message><delay xmlns='urn:xmpp:delay' stamp='2026-12-15T08:00:00Z'/></message>", true,
         "2026-12-15T08:00:00Z", ""},
        {"<message><x xmlns='jabber:x:delay' stamp='20261215T08:00:00'/></message>", true,
         "20261215T08:00:00", ""},
        {"<message><delay stamp='x'/></message>", false, "", ""},
        {"<message><body>hi</body></message>", false, "", ""},
    };
    for (const auto& c : cases) {
        auto m = XmlElement::parse(c.xml);
        ASSERT_TRUE(m) << c.xml;
        auto d = st::delay(*m);
        // Asserted before the skip below, so a marker that is wrongly missing fails here and is
        // not passed over.
        ASSERT_EQ(d.has_value(), c.present) << c.xml;
        if (!d) continue;
        EXPECT_EQ(d->stamp, c.stamp);
        EXPECT_EQ(d->text, c.text);
    }
}

TEST(XmppStanzaTest, NewIdsAreDistinctUuids) {
    const std::string a = st::newId();
    EXPECT_TRUE(platform::Uuid::isValid(a));
    EXPECT_NE(a, st::newId());
}

// Lengths are bytes of the raw text between the tags: {"content":"secret"} is 20. A body cut off
// by the end of the line is still hidden, with no closing tag added, while bodyguard shows that
// the whole tag name has to match.
TEST(XmppStanzaTest, LogLinesShowEveryBodyAsItsLengthOnly) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"SENT: <message to='a@b'><body>{\"content\":\"secret\"}</body></message>",
         "SENT: <message to='a@b'><body>[20 bytes]</body></message>"},
        {"RECV: <body xml:lang='en'>one</body><body>two words</body>",
         "RECV: <body xml:lang='en'>[3 bytes]</body><body>[9 bytes]</body>"},
        {"SENT: <message><body/><bodyguard>kept</bodyguard></message>",
         "SENT: <message><body/><bodyguard>kept</bodyguard></message>"},
        {"SENT: <message><body>cut off at the end", "SENT: <message><body>[18 bytes]"},
        {"SENT: <message><body", "SENT: <message><body"},
        {"no stanza at all", "no stanza at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(st::withBodiesHidden(c.line), c.shown) << c.line;
}
