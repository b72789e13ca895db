#include "XmppStanza.h"

#include "Uuid.h"

namespace platform::xmppstanza {

std::string newId() { return Uuid::random(); }

std::string bareJid(const std::string& jid) { return jid.substr(0, jid.find('/')); }

std::string resourceOf(const std::string& jid) {
    const auto slash = jid.find('/');
    return slash == std::string::npos ? std::string() : jid.substr(slash + 1);
}

XmlElement addReceiptRequest(XmlElement& message) {
    if (auto existing = receiptRequest(message)) return *existing;
    return message.addChild("request", xmppns::kReceipts);
}

std::optional<XmlElement> receiptRequest(const XmlElement& message) {
    return message.child("request", xmppns::kReceipts);
}

std::optional<XmlElement> receiptReceived(const XmlElement& message) {
    return message.child("received", xmppns::kReceipts);
}

std::optional<Delay> delay(const XmlElement& stanza) {
    auto e = stanza.child("delay", xmppns::kDelay);
    if (!e) e = stanza.child("x", xmppns::kLegacyDelay);
    if (!e) return std::nullopt;
    return Delay{e->attribute("stamp"), e->attribute("from"), e->text()};
}

} // namespace platform::xmppstanza
