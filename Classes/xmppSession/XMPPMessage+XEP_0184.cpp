/*
 * Detects and reads receipt elements through the shared stanza helpers, and builds the answering
 * receipt itself from the incoming message's type, sender and id.
 */
#include "XMPPMessage+XEP_0184.h"

#include "XmppStanza.h"

namespace stanza = platform::xmppstanza;

bool hasReceiptRequest(const platform::XmlElement& message) {
    return stanza::receiptRequest(message).has_value();
}

bool hasReceiptResponse(const platform::XmlElement& message) {
    return stanza::receiptReceived(message).has_value();
}

std::optional<std::string> receiptResponseID(const platform::XmlElement& message) {
    const auto received = stanza::receiptReceived(message);
    // A missing child and a child without an id give the same nullopt; hasReceiptResponse() tells
    // them apart.
    if (!received || !received->hasAttribute("id")) return std::nullopt;
    return received->attribute("id");
}

platform::XmlElement generateReceiptResponse(const platform::XmlElement& message) {
    platform::XmlElement receipt("message");
    auto received = receipt.addChild("received", platform::xmppns::kReceipts);
    const std::string type = message.type();
    std::string to = message.from();
    if (type == "groupchat") to = stanza::bareJid(to);
    if (!type.empty()) receipt.setType(type);
    if (!to.empty()) receipt.setTo(to);
    if (message.hasAttribute("id")) received.setAttribute("id", message.id());
    return receipt;
}

void addReceiptRequest(platform::XmlElement& message) { stanza::addReceiptRequest(message); }
