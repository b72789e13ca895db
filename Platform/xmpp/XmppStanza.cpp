/*
 * Makes stanza ids, splits JIDs, reads and adds small extension elements, and masks message bodies
 * in log lines. The functions keep no state and work on what they are given.
 */
#include "XmppStanza.h"

#include "Uuid.h"

namespace platform::xmppstanza {

std::string newId() { return Uuid::random(); }

// Without a slash, find gives npos and substr returns the whole JID.
std::string bareJid(const std::string& jid) { return jid.substr(0, jid.find('/')); }

// The first slash divides, so a resource may hold more of them: "room@host/a/b" gives "a/b".
std::string resourceOf(const std::string& jid) {
    const auto slash = jid.find('/');
    return slash == std::string::npos ? std::string() : jid.substr(slash + 1);
}

// An existing request is returned as it is, so repeated calls leave one element.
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

// Copies the line up to the end of each opening tag, then puts a length in place of the text: for
// "<body>hi</body>", the tag ends at 5, the text runs from 6 to 8, and "[2 bytes]" goes between
// the tags.
std::string withBodiesHidden(std::string_view line) {
    static constexpr std::string_view kOpen = "<body";
    static constexpr std::string_view kClose = "</body>";
    std::string out;
    std::size_t at = 0;
    while (true) {
        std::size_t open = line.find(kOpen, at);
        // "<body" starts a body element only when the name ends there.
        while (open != std::string_view::npos && open + kOpen.size() < line.size() &&
               line[open + kOpen.size()] != '>' && line[open + kOpen.size()] != ' ' &&
               line[open + kOpen.size()] != '/')
            open = line.find(kOpen, open + 1);
        if (open == std::string_view::npos) break;
        const std::size_t tagEnd = line.find('>', open);
        if (tagEnd == std::string_view::npos) break;
        out.append(line.substr(at, tagEnd + 1 - at));
        at = tagEnd + 1;
        if (line[tagEnd - 1] == '/') continue; // <body/>
        const std::size_t close = line.find(kClose, at);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        out += "[" + std::to_string(end - at) + " bytes]";
        at = end;
    }
    out.append(line.substr(at));
    return out;
}

} // namespace platform::xmppstanza
