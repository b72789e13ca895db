#include "XmppRoom.h"

#include "XmppStanza.h"
#include "XmppStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include "TextUtf8.h"

namespace platform {

namespace {


void addField(XmlElement& form, const std::string& var, const std::string& value,
              const std::string& type = {}) {
    XmlElement field = form.addChild("field");
    field.setAttribute("var", var);
    if (!type.empty()) field.setAttribute("type", type);
    field.addChild("value").setText(value);
}

// The value to submit for maxusers: the requested one when offered (or when
// the field is free text), else the largest offered value below it.
std::string maxUsersValue(const XmlElement& field, int wanted) {
    const auto options = field.children("option");
    if (options.empty()) return std::to_string(wanted);
    std::string best;
    long bestValue = -1;
    for (const auto& option : options) {
        const auto value = option.child("value");
        if (!value) continue;
        const std::string text = value->text();
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (end == text.c_str()) continue; // "none" and the like
        if (n == wanted) return text;
        if (n < wanted && n > bestValue) {
            bestValue = n;
            best = text;
        }
    }
    if (!best.empty()) return best;
    return options.front().child("value") ? options.front().child("value")->text() : std::string();
}

bool isResult(const std::optional<XmlElement>& reply) {
    return reply && reply->type() == "result";
}

} // namespace

bool XmppRoom::Presence::hasStatus(int code) const {
    return std::find(statusCodes.begin(), statusCodes.end(), code) != statusCodes.end();
}

XmppRoom::XmppRoom(XmppStream& stream, std::string roomJid, std::string nick)
    : stream_(stream), roomJid_(platform::asciiLowercase(std::move(roomJid))), nick_(std::move(nick)),
      alive_(std::make_shared<bool>(true)) {}

XmppRoom::~XmppRoom() { *alive_ = false; }

bool XmppRoom::join(int historySeconds) {
    XmlElement presence = XmlElement::presence({}, roomJid_ + "/" + nick_);
    XmlElement x = presence.addChild("x", xmppns::kMuc);
    XmlElement history = x.addChild("history");
    if (historySeconds > 0) {
        history.setAttribute("seconds", std::to_string(historySeconds));
    } else {
        history.setAttribute("seconds", "0");
        history.setAttribute("maxstanzas", "0");
    }
    return stream_.send(presence);
}

bool XmppRoom::createAndConfigure(const Config& config, Completion completion,
                                  int historySeconds) {
    pendingConfig_ = config;
    pendingCreate_ = std::move(completion);
    if (join(historySeconds)) return true;
    Completion done = std::move(pendingCreate_);
    pendingCreate_ = {};
    if (done) done(false);
    return false;
}

bool XmppRoom::leave() {
    return stream_.send(XmlElement::presence("unavailable", roomJid_ + "/" + nick_));
}

std::string XmppRoom::sendMessage(const std::string& body) {
    const std::string id = "muc-" + std::to_string(++counter_) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xffffff);
    XmlElement message = XmlElement::message("groupchat", roomJid_, id);
    message.setBody(body);
    return stream_.send(message) ? id : std::string();
}

void XmppRoom::configure(const Config& config, Completion completion) {
    XmlElement iq = XmlElement::iq("get", {}, roomJid_);
    iq.addChild("query", xmppns::kMucOwner);
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout,
                   [this, alive, config, completion](std::optional<XmlElement> reply) {
                       if (alive.expired() || !*alive.lock()) return;
                       std::optional<XmlElement> form;
                       if (isResult(reply))
                           if (auto query = reply->child("query", xmppns::kMucOwner))
                               form = query->child("x", xmppns::kDataForms);
                       if (!form) {
                           if (completion) completion(false);
                           return;
                       }
                       submitForm(*form, config, completion);
                   });
}

void XmppRoom::submitForm(const XmlElement& form, const Config& config, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    XmlElement x = iq.addChild("query", xmppns::kMucOwner).addChild("x", xmppns::kDataForms);
    x.setAttribute("type", "submit");
    addField(x, "FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig", "hidden");
    addField(x, "muc#roomconfig_persistentroom", config.persistent ? "1" : "0");
    addField(x, "muc#roomconfig_publicroom", config.publicRoom ? "1" : "0");
    addField(x, "muc#roomconfig_changesubject", config.changeSubject ? "1" : "0");
    addField(x, "muc#roomconfig_allowinvites", config.allowInvites ? "1" : "0");
    for (const auto& field : form.children("field")) {
        if (field.attribute("var") != "muc#roomconfig_maxusers") continue;
        const std::string value = maxUsersValue(field, config.maxUsers);
        if (!value.empty()) addField(x, "muc#roomconfig_maxusers", value);
    }
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout, [alive, completion](std::optional<XmlElement> reply) {
        if (alive.expired() || !*alive.lock()) return;
        if (completion) completion(isResult(reply));
    });
}

void XmppRoom::kick(const std::string& nick, const std::string& reason, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    XmlElement item = iq.addChild("query", xmppns::kMucAdmin).addChild("item");
    item.setAttribute("nick", nick);
    item.setAttribute("role", "none");
    if (!reason.empty()) item.addChild("reason").setText(reason);
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout, [alive, completion](std::optional<XmlElement> reply) {
        if (alive.expired() || !*alive.lock()) return;
        if (completion) completion(isResult(reply));
    });
}

void XmppRoom::destroy(const std::string& reason, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    XmlElement d = iq.addChild("query", xmppns::kMucOwner).addChild("destroy");
    if (!reason.empty()) d.addChild("reason").setText(reason);
    std::weak_ptr<bool> alive = alive_;
    stream_.sendIq(iq, kIqTimeout, [alive, completion](std::optional<XmlElement> reply) {
        if (alive.expired() || !*alive.lock()) return;
        if (completion) completion(isResult(reply));
    });
}

bool XmppRoom::fromThisRoom(const XmlElement& stanza, std::string* nick) const {
    const std::string from = stanza.from();
    const auto slash = from.find('/');
    if (platform::asciiLowercase(from.substr(0, slash)) != roomJid_) return false;
    if (nick) *nick = slash == std::string::npos ? std::string() : from.substr(slash + 1);
    return true;
}

bool XmppRoom::handlePresence(const XmlElement& stanza) {
    Presence p;
    if (!fromThisRoom(stanza, &p.nick)) return false;

    if (stanza.type() == "error") {
        std::string condition = "error";
        if (auto error = stanza.child("error"))
            if (auto c = error->childInNamespace(xmppns::kStanzas)) condition = c->name();
        if (pendingCreate_) {
            Completion done = std::move(pendingCreate_);
            pendingCreate_ = {};
            done(false);
        }
        if (onError) onError(condition);
        return true;
    }

    p.available = stanza.type() != "unavailable";
    std::optional<XmlElement> destroyed;
    if (auto x = stanza.child("x", xmppns::kMucUser)) {
        if (auto item = x->child("item")) {
            p.affiliation = item->attribute("affiliation");
            p.role = item->attribute("role");
            p.jid = item->attribute("jid");
            if (auto r = item->child("reason")) p.reason = r->text();
        }
        for (const auto& status : x->children("status")) {
            const std::string code = status.attribute("code");
            if (!code.empty()) p.statusCodes.push_back(std::atoi(code.c_str()));
        }
        destroyed = x->child("destroy");
    }
    p.isSelf = p.hasStatus(110) || p.nick == nick_;

    if (onPresence) onPresence(p);
    if (!p.isSelf) return true;

    if (p.available) {
        const bool first = !joined_;
        joined_ = true;
        if (first && onJoined) onJoined(p);
        if (first && pendingCreate_) {
            Completion done = std::move(pendingCreate_);
            pendingCreate_ = {};
            if (p.hasStatus(201))
                configure(pendingConfig_, std::move(done));
            else
                done(false);
        }
        return true;
    }

    joined_ = false;
    if (onLeft) onLeft(p);
    if (destroyed && onDestroyed) {
        std::string reason;
        if (auto r = destroyed->child("reason")) reason = r->text();
        onDestroyed(reason);
    }
    return true;
}

bool XmppRoom::handleMessage(const XmlElement& stanza) {
    Message m{.nick = {}, .id = stanza.id(), .body = stanza.body(), .subject = {},
              .isDelayed = false, .stamp = {}, .stanza = stanza};
    if (!fromThisRoom(stanza, &m.nick)) return false;
    if (stanza.type() != "groupchat") return false;
    if (auto subject = stanza.child("subject")) m.subject = subject->text();
    if (auto delay = stanza.child("delay", xmppns::kDelay)) {
        m.isDelayed = true;
        m.stamp = delay->attribute("stamp");
    }
    if (onMessage) onMessage(m);
    return true;
}

} // namespace platform
