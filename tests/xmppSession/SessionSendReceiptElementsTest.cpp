// The delivery-receipt elements of a message stanza (XEP-0184).

#include "XMPPMessage+XEP_0184.h"

#include "XmlElement.h"
#include "XmppStanza.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::XmlElement;

namespace {

// Gives the tests an element even when the XML does not parse. The failed EXPECT_TRUE marks the
// test as failed without stopping it, and an empty message stands in so the caller never
// dereferences an empty optional.
XmlElement parsed(const std::string& xml) {
    auto e = XmlElement::parse(xml);
    EXPECT_TRUE(e) << xml;
    return e ? *e : XmlElement("message");
}

} // namespace

TEST(ReceiptElementsTest, ReadsRequestsAndResponses) {
    struct Case {
        const char* name;
        const char* xml;
        bool request;
        bool response;
        // Empty both when there is no receipt and when the receipt lacks an id; the response flag
        // tells the two apart.
        std::optional<std::string> responseId;
    };
    const Case cases[] = {
        {"a request", R"(<message id="m1"><request xmlns="urn:xmpp:receipts"/><body>x</body></message>)", true,
         false, std::nullopt},
        {"a receipt", R"(<message><received xmlns="urn:xmpp:receipts" id="m1"/></message>)", false, true, "m1"},
        {"a receipt without an id", R"(<message><received xmlns="urn:xmpp:receipts"/></message>)", false, true,
         std::nullopt},
        {"another namespace", R"(<message><request xmlns="urn:xmpp:other"/><received id="m1"/></message>)", false,
         false, std::nullopt},
        {"a plain message", R"(<message id="m2" type="chat"><body>hi</body></message>)", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto m = parsed(c.xml);
        EXPECT_EQ(hasReceiptRequest(m), c.request) << c.name;
        EXPECT_EQ(hasReceiptResponse(m), c.response) << c.name;
        EXPECT_EQ(receiptResponseID(m), c.responseId) << c.name;
    }
}

// The last case holds no request and still yields a receipt, so generateReceiptResponse does not
// look for one itself.
TEST(ReceiptElementsTest, TheReceiptOfAMessage) {
    struct Case {
        const char* name;
        const char* xml;
        const char* type; // "" = no attribute
        const char* to;   // "" = no attribute
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"one-to-one goes to the full address",
         R"(<message type="chat" id="m1" from="10060@chat.example/phone"><request xmlns="urn:xmpp:receipts"/></message>)",
         "chat", "10060@chat.example/phone", "m1"},
        {"a group message goes to the room",
         R"(<message type="groupchat" id="g1" from="room1@muc.chat.example/10060"><request xmlns="urn:xmpp:receipts"/></message>)",
         "groupchat", "room1@muc.chat.example", "g1"},
        {"no id, no id in the receipt",
         R"(<message type="chat" from="10060@chat.example/phone"><request xmlns="urn:xmpp:receipts"/></message>)",
         "chat", "10060@chat.example/phone", std::nullopt},
        {"no type and no sender", R"(<message id="m3"/>)", "", "", "m3"},
    };
    for (const auto& c : cases) {
        const auto receipt = generateReceiptResponse(parsed(c.xml));
        EXPECT_EQ(receipt.name(), "message") << c.name;
        // An empty expected string means the attribute must be absent, not present and empty; the
        // accessor then has to read as "".
        EXPECT_EQ(receipt.hasAttribute("type"), *c.type != '\0') << c.name;
        EXPECT_EQ(receipt.type(), c.type) << c.name;
        EXPECT_EQ(receipt.hasAttribute("to"), *c.to != '\0') << c.name;
        EXPECT_EQ(receipt.to(), c.to) << c.name;
        EXPECT_FALSE(receipt.hasAttribute("from")) << c.name;
        // The id of the answered message travels only inside the received child, so the receipt
        // stanza itself carries none.
        EXPECT_FALSE(receipt.hasAttribute("id")) << c.name;
        // Fatal, unlike the checks around it: a wrong child count ends the test and the remaining
        // cases do not run.
        ASSERT_EQ(receipt.children().size(), 1u) << c.name;
        EXPECT_TRUE(hasReceiptResponse(receipt)) << c.name;
        EXPECT_EQ(receiptResponseID(receipt), c.id) << c.name;
    }
}

TEST(ReceiptElementsTest, AddingARequestOnce) {
    auto m = XmlElement::message("chat", "10060@chat.example", "m1");
    addReceiptRequest(m);
    // The second call must find the request already there and leave the message with one.
    addReceiptRequest(m);
    EXPECT_TRUE(hasReceiptRequest(m));
    EXPECT_EQ(m.children("request").size(), 1u);
    EXPECT_EQ(m.children()[0].xmlns(), platform::xmppns::kReceipts);
}
