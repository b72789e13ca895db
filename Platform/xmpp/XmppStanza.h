#pragma once

#include "XmlElement.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Namespaces of the extensions the client reads and writes.
namespace xmppns {
inline constexpr const char* kReceipts = "urn:xmpp:receipts";  // XEP-0184
inline constexpr const char* kDelay = "urn:xmpp:delay";        // XEP-0203
inline constexpr const char* kLegacyDelay = "jabber:x:delay";  // XEP-0091
inline constexpr const char* kRoster = "jabber:iq:roster";
inline constexpr const char* kPing = "urn:xmpp:ping";
inline constexpr const char* kMuc = "http://jabber.org/protocol/muc";
inline constexpr const char* kMucUser = "http://jabber.org/protocol/muc#user";
inline constexpr const char* kMucOwner = "http://jabber.org/protocol/muc#owner";
inline constexpr const char* kMucAdmin = "http://jabber.org/protocol/muc#admin";
inline constexpr const char* kDataForms = "jabber:x:data";
inline constexpr const char* kStanzas = "urn:ietf:params:xml:ns:xmpp-stanzas";  // stanza errors
} // namespace xmppns

// Small readers of stanza parts that several users need.
namespace xmppstanza {

// A fresh stanza id: a random UUID in upper case.
std::string newId();

// The bare part of a JID ("user@domain/resource" -> "user@domain").
std::string bareJid(const std::string& jid);
// The resource of a full JID; empty for a bare one.
std::string resourceOf(const std::string& jid);

// XEP-0184 elements of a message: the empty <request/> child and the
// <received id="..."/> child.
XmlElement addReceiptRequest(XmlElement& message);
std::optional<XmlElement> receiptRequest(const XmlElement& message);
std::optional<XmlElement> receiptReceived(const XmlElement& message);

// The delayed-delivery marker a server adds to a stored message: XEP-0203
// <delay/>, or the older XEP-0091 <x/> when only that one is present.
struct Delay {
    std::string stamp; // as sent, e.g. "2026-12-15T08:00:00Z"
    std::string from;
    std::string text;  // the element's own text, often empty
};
std::optional<Delay> delay(const XmlElement& stanza);

// A line of libstrophe's log with the text of every <body> element (what
// people wrote, read-once texts among them) shown as its length only:
// "<body>[142 bytes]</body>". A body cut off at the end of the line is
// hidden to the end.
std::string withBodiesHidden(std::string_view line);

} // namespace xmppstanza

} // namespace platform
