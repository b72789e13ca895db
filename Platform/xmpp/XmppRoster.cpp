/*
 * Turns roster operations into IQs and presences on the stream, and sorts incoming stanzas out to
 * the callbacks. Requests go out through sendIq with a reply handler guarded by alive_, while the
 * stream's owner offers incoming stanzas to handlePresence() and handleIq(), whose result says
 * whether the stanza was consumed. No copy of the roster is kept: fetched items and pushes go
 * straight to the callbacks.
 */
#include "XmppRoster.h"

#include "Log.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <algorithm>
#include <cctype>
#include "TextUtf8.h"

namespace platform {

namespace {

constexpr const char* kRosterNs = xmppns::kRoster;

using xmppstanza::bareJid;

std::string bare(const std::string& jid) { return bareJid(jid); }

// A missing subscription attribute reads as "none", so callers need not tell absent from
// unsubscribed.
XmppRoster::Item readItem(const XmlElement& e) {
    return {e.attribute("jid"), e.attribute("name"),
            e.hasAttribute("subscription") ? e.attribute("subscription") : std::string("none"),
            e.attribute("ask") == "subscribe"};
}

} // namespace

XmppRoster::XmppRoster(XmppStream& stream)
    : stream_(stream), alive_(std::make_shared<bool>(true)) {}

// A reply handler that runs later finds the flag expired or false and returns before it touches
// the roster; its caller's callback is then not run.
XmppRoster::~XmppRoster() { *alive_ = false; }

void XmppRoster::fetch(FetchCallback callback) {
    XmlElement iq = XmlElement::iq("get", {});
    iq.addChild("query", kRosterNs);
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout, [alive, callback](std::optional<XmlElement> reply) {
        if (alive.expired() || !*alive.lock() || !callback) return;
        if (!reply || reply->type() != "result") {
            callback(std::nullopt);
            return;
        }
        // A result without a query element gives an empty list; nullopt is kept for errors and
        // time-outs.
        std::vector<Item> items;
        if (auto query = reply->child("query", kRosterNs))
            for (const auto& e : query->children("item")) items.push_back(readItem(e));
        callback(std::move(items));
    });
}

// The subscription request goes out after the server has confirmed the roster entry, not together
// with it. The completion tells how the roster set ended, not whether the contact agreed.
void XmppRoster::add(const std::string& jid, const std::string& name, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {});
    XmlElement item = iq.addChild("query", kRosterNs).addChild("item");
    item.setAttribute("jid", jid);
    if (!name.empty()) item.setAttribute("name", name);
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout, [this, alive, jid, completion](std::optional<XmlElement> reply) {
        if (alive.expired() || !*alive.lock()) return;
        const bool ok = reply && reply->type() == "result";
        if (ok) stream_.send(XmlElement::presence("subscribe", jid));
        if (completion) completion(ok);
    });
}

bool XmppRoster::accept(const std::string& jid) {
    return stream_.send(XmlElement::presence("subscribed", bare(jid)));
}

bool XmppRoster::refuse(const std::string& jid) {
    return stream_.send(XmlElement::presence("unsubscribed", bare(jid)));
}

bool XmppRoster::sendPresence(bool available, const std::string& status) {
    XmlElement p = XmlElement::presence(available ? std::string() : std::string("unavailable"));
    if (!status.empty()) p.addChild("status").setText(status);
    return stream_.send(p);
}

bool XmppRoster::handlePresence(const XmlElement& presence) {
    // The three answer types count as consumed even when no callback is set. Other types, plain
    // availability among them, return false and are left to the caller.
    const std::string type = presence.type();
    const std::string from = bare(presence.from());
    if (type == "subscribe") {
        if (onSubscriptionRequest) onSubscriptionRequest(from);
        return true;
    }
    if (type == "subscribed" || type == "unsubscribed" || type == "unsubscribe") {
        if (onSubscriptionChange) onSubscriptionChange(from, type);
        return true;
    }
    return false;
}

bool XmppRoster::handleIq(const XmlElement& iq) {
    if (iq.type() != "set") return false;
    auto query = iq.child("query", kRosterNs);
    if (!query) return false;
    const std::string from = iq.from();
    const std::string self = platform::asciiLowercase(bare(stream_.config().jid));
    if (!from.empty() && platform::asciiLowercase(from) != self) {
        ZPLOG_WARN("roster push from {} refused: not from the account's server", from);
        XmlElement error = XmlElement::iq("error", iq.id(), from);
        XmlElement e = error.addChild("error");
        e.setAttribute("type", "cancel");
        e.addChild("service-unavailable", xmppns::kStanzas);
        stream_.send(error);
        return true;
    }
    // The acknowledgement goes out before the items are counted, so a push with a wrong count is
    // confirmed to the server and then ignored.
    stream_.send(XmlElement::iq("result", iq.id(), from));
    const auto items = query->children("item");
    if (items.size() != 1) {
        // RFC 6121: a push carries exactly one item.
        ZPLOG_WARN("roster push with {} items ignored", items.size());
        return true;
    }
    if (onRosterPush) onRosterPush(readItem(items.front()));
    return true;
}

} // namespace platform
