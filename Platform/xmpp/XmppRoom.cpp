/*
 * Speaks the multi-user chat protocol for one room: it sends presences, messages and owner or
 * admin requests, and turns the stanzas that come back into callbacks. Joining only sends a
 * presence; the room counts as joined once handlePresence sees the occupant's own presence, which
 * also completes a pending creation by configuring a new room. Requests that expect an answer go
 * through request(), which checks who replied and drops answers once the room object is gone. The
 * caller has to feed incoming stanzas to handlePresence and handleMessage, whose result tells
 * whether the stanza was taken.
 */
#include "XmppRoom.h"

#include "Log.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include "TextUtf8.h"

namespace platform {

namespace {

constexpr const char* kRoomConfigFormType = "http://jabber.org/protocol/muc#roomconfig";
constexpr const char* kMaxUsersField = "muc#roomconfig_maxusers";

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
    // With 10, 20 and 50 offered and 25 wanted, 20 is the best value below and is returned. The
    // offered text is returned rather than the parsed number, so the server gets back exactly what
    // it listed.
    const auto options = field.children("option");
    if (options.empty()) return std::to_string(wanted);
    std::string best;
    // Starting at -1 lets an offered 0 count as a candidate while negative numbers do not.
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
    // Nothing offered is at or below the wanted number, so the first option is taken: 5 wanted
    // with 10 and 20 offered gives 10. Without a value in that option the result is empty, and
    // configurationForm leaves the field out.
    return options.front().child("value") ? options.front().child("value")->text() : std::string();
}

// The defined condition of an error stanza ("error" when it names none).
std::string errorCondition(const XmlElement& stanza) {
    // The condition is the name of the first child in the stanzas namespace, for example
    // "forbidden".
    if (auto error = stanza.child("error"))
        if (auto c = error->childInNamespace(xmppns::kStanzas)) return c->name();
    return "error";
}

} // namespace

bool XmppRoom::Presence::hasStatus(int code) const {
    return std::find(statusCodes.begin(), statusCodes.end(), code) != statusCodes.end();
}

// Keeps only a reference to the stream, which must therefore outlive its use by this room.
XmppRoom::XmppRoom(XmppStream& stream, std::string roomJid, std::string nick)
    : XmppRoom([&stream] { return &stream; }, std::move(roomJid), std::move(nick)) {}

// The source is asked for the stream at each send, so it may return another one later, or null
// while there is none. The room address is lowercased here because fromThisRoom and request
// compare it with lowercased sender addresses.
XmppRoom::XmppRoom(StreamSource stream, std::string roomJid, std::string nick)
    : stream_(std::move(stream)), roomJid_(platform::asciiLowercase(std::move(roomJid))), nick_(std::move(nick)),
      alive_(std::make_shared<bool>(true)) {}

// Clears the flag that request() checks before it delivers an answer, so replies arriving later do
// not reach callbacks that use this object.
XmppRoom::~XmppRoom() { *alive_ = false; }

bool XmppRoom::join(int historySeconds) {
    XmlElement x("x", xmppns::kMuc);
    XmlElement history = x.addChild("history");
    if (historySeconds > 0) {
        history.setAttribute("seconds", std::to_string(historySeconds));
    } else {
        // Zero or less asks the room for no history at all.
        history.setAttribute("seconds", "0");
        history.setAttribute("maxstanzas", "0");
    }
    return join(x);
}

// The element is copied into the presence, so the caller's own stays as it was. True means that
// the presence was sent, not that the room let us in.
bool XmppRoom::join(const XmlElement& mucElement) {
    // An empty std::function throws when called, hence the test before asking it for the stream.
    XmppStream* stream = stream_ ? stream_() : nullptr;
    if (!stream) return false;
    XmlElement presence = XmlElement::presence({}, roomJid_ + "/" + nick_);
    presence.addChild(mucElement);
    return stream->send(presence);
}

bool XmppRoom::createAndConfigure(const Config& config, Completion completion,
                                  int historySeconds) {
    // Both are stored before joining because the answer comes through handlePresence, which picks
    // them up when the own presence or an error arrives.
    pendingConfig_ = config;
    pendingCreate_ = std::move(completion);
    if (join(historySeconds)) return true;
    // The completion is moved out and the member cleared before the call, so a callback that
    // starts another creation does not have its new completion wiped. The explicit clearing is
    // needed because a moved-from std::function may still hold something.
    Completion done = std::move(pendingCreate_);
    pendingCreate_ = {};
    if (done) done(false);
    return false;
}

bool XmppRoom::leave() {
    XmppStream* stream = stream_ ? stream_() : nullptr;
    return stream && stream->send(XmlElement::presence("unavailable", roomJid_ + "/" + nick_));
}

std::string XmppRoom::sendMessage(const std::string& body) {
    XmppStream* stream = stream_ ? stream_() : nullptr;
    if (!stream) return {};
    // The id joins a per-object counter with the low 24 bits of this object's address, which helps
    // keep the ids of several rooms apart. The third message of a room whose address ends in
    // 00abcd gets "muc-3-43981". A failed send still uses up its number.
    const std::string id = "muc-" + std::to_string(++counter_) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xffffff);
    XmlElement message = XmlElement::message("groupchat", roomJid_, id);
    message.setBody(body);
    return stream->send(message) ? id : std::string();
}

// Sends an iq and gives answer the reply only if it is a result from this room; a refusal, a
// missing reply or one from elsewhere arrives as nullopt. refusalExpected only lowers the log
// level. The pointer what is kept until the reply, so it must be a string literal or live as long.
bool XmppRoom::request(XmlElement iq, const char* what, bool refusalExpected, Answer answer) {
    XmppStream* stream = stream_ ? stream_() : nullptr;
    if (!stream) {
        if (answer) answer(std::nullopt);
        return false;
    }
    // The callback may run after this object is gone, so it holds a weak reference to the flag and
    // its own copy of the room address, never this.
    std::weak_ptr<bool> alive = alive_;
    const std::string room = roomJid_;
    const std::string id = stream->sendIq(
        std::move(iq), kIqTimeout,
        [alive, room, what, refusalExpected, answer](std::optional<XmlElement> reply) {
            std::optional<XmlElement> result;
            if (reply && platform::asciiLowercase(xmppstanza::bareJid(reply->from())) != room) {
                ZPLOG_WARN("room {}: reply from {} to {} ignored", room, reply->from(), what);
            } else if (reply && reply->type() == "result") {
                result = std::move(reply);
            } else if (reply && refusalExpected) {
                ZPLOG_DEBUG("room {}: {} refused ({})", room, what, errorCondition(*reply));
            } else if (reply) {
                ZPLOG_INFO("room {}: {} refused ({})", room, what, errorCondition(*reply));
            }
            auto on = alive.lock();
            if (on && *on && answer) answer(std::move(result));
        });
    // An empty id from sendIq is reported as a failed send.
    return !id.empty();
}

void XmppRoom::configure(const Config& config, Completion completion) {
    // The lambda can hold this because request() does not call it once the room is destroyed. The
    // form is fetched first so that the submission can fit the choices the server offers; without
    // a form nothing is submitted.
    fetchConfiguration([this, config, completion](std::optional<XmlElement> form) {
        if (!form) {
            if (completion) completion(false);
            return;
        }
        submitConfiguration(configurationForm(config, form), completion);
    });
}

bool XmppRoom::fetchConfiguration(FormCallback callback) {
    XmlElement iq = XmlElement::iq("get", {}, roomJid_);
    iq.addChild("query", xmppns::kMucOwner);
    // Only owners get the form: members' refusals are expected.
    return request(iq, "the configuration form", true, [callback](std::optional<XmlElement> result) {
        std::optional<XmlElement> form;
        // A result that carries no data form also reaches the callback as nullopt.
        if (result)
            if (auto query = result->child("query", xmppns::kMucOwner)) form = query->child("x", xmppns::kDataForms);
        if (callback) callback(std::move(form));
    });
}

bool XmppRoom::submitConfiguration(const XmlElement& form, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    iq.addChild("query", xmppns::kMucOwner).addChild(form);
    return request(iq, "the configuration", false, [completion](std::optional<XmlElement> result) {
        // Any result counts as success, even an empty one.
        if (completion) completion(result.has_value());
    });
}

XmlElement XmppRoom::configurationForm(const Config& config, const std::optional<XmlElement>& offered) {
    XmlElement x = emptySubmission();
    // Servers take a room configuration only with its form type.
    addField(x, "FORM_TYPE", kRoomConfigFormType, "hidden");
    addField(x, kPersistentField, config.persistent ? "1" : "0");
    // Without an offered form the wanted number is sent as it is. With one, the field is sent only
    // if the form has it, with a value picked from its options.
    if (!offered) {
        addField(x, kMaxUsersField, std::to_string(config.maxUsers));
    } else {
        for (const auto& field : offered->children("field")) {
            if (field.attribute("var") != kMaxUsersField) continue;
            const std::string value = maxUsersValue(field, config.maxUsers);
            if (!value.empty()) addField(x, kMaxUsersField, value);
        }
    }
    addField(x, "muc#roomconfig_changesubject", config.changeSubject ? "1" : "0");
    addField(x, "muc#roomconfig_publicroom", config.publicRoom ? "1" : "0");
    addField(x, "muc#roomconfig_allowinvites", config.allowInvites ? "1" : "0");
    return x;
}

XmlElement XmppRoom::emptySubmission() {
    XmlElement x("x", xmppns::kDataForms);
    x.setAttribute("type", "submit");
    return x;
}

// Builds a submission from a received form, replacing the values of the named fields and copying
// everything else. A name the form does not have adds nothing, and if a name is given twice the
// first value counts.
XmlElement XmppRoom::answeredForm(const XmlElement& form,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
    XmlElement submit("x", xmppns::kDataForms);
    for (const auto& [name, value] : form.attributes()) submit.setAttribute(name, value);
    // Must follow the loop above, which copies the form's own type attribute.
    submit.setAttribute("type", "submit");
    for (const auto& child : form.children()) {
        const std::string var = child.name() == "field" ? child.attribute("var") : std::string();
        const auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == var; });
        // Children without a var, such as titles and instructions, and fields with no given value
        // are copied whole.
        if (var.empty() || given == values.end()) {
            submit.addChild(child);
            continue;
        }
        XmlElement field = submit.addChild("field");
        for (const auto& [name, v] : child.attributes()) field.setAttribute(name, v);
        // Options, descriptions and the like are kept. All old values are dropped, so the field
        // ends up with exactly one.
        for (const auto& part : child.children())
            if (part.name() != "value") field.addChild(part);
        field.addChild("value").setText(given->second);
    }
    return submit;
}

bool XmppRoom::kick(const std::string& nick, const std::string& reason, Completion completion,
                    const std::string& from) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    if (!from.empty()) iq.setFrom(from);
    XmlElement item = iq.addChild("query", xmppns::kMucAdmin).addChild("item");
    item.setAttribute("nick", nick);
    // Setting an occupant's role to none is how the protocol removes someone from the room; the
    // affiliation is not touched.
    item.setAttribute("role", "none");
    if (!reason.empty()) item.addChild("reason").setText(reason);
    return request(iq, "removing an occupant", false, [completion](std::optional<XmlElement> result) {
        if (completion) completion(result.has_value());
    });
}

bool XmppRoom::destroy(const std::string& reason, Completion completion) {
    XmlElement iq = XmlElement::iq("set", {}, roomJid_);
    XmlElement d = iq.addChild("query", xmppns::kMucOwner).addChild("destroy");
    if (!reason.empty()) d.addChild("reason").setText(reason);
    return request(iq, "destroying the room", false, [completion](std::optional<XmlElement> result) {
        if (completion) completion(result.has_value());
    });
}

bool XmppRoom::fromThisRoom(const XmlElement& stanza, std::string* nick) const {
    const std::string from = stanza.from();
    if (platform::asciiLowercase(xmppstanza::bareJid(from)) != roomJid_) return false;
    // Written only on a match, and in its original case: just the bare address is lowercased for
    // the comparison.
    if (nick) *nick = xmppstanza::resourceOf(from);
    return true;
}

// Returns true for any presence from this room, even one that leads to no callback, and false for
// other senders.
bool XmppRoom::handlePresence(const XmlElement& stanza) {
    Presence p;
    if (!fromThisRoom(stanza, &p.nick)) return false;

    const std::string type = stanza.type();
    if (type == "error") {
        const std::string condition = errorCondition(stanza);
        // An error while a creation is pending fails it, and its completion runs before onError.
        if (pendingCreate_) {
            Completion done = std::move(pendingCreate_);
            pendingCreate_ = {};
            done(false);
        }
        if (onError) onError(condition);
        return true;
    }
    // An available presence has no type. Types other than unavailable, such as subscription
    // requests, are taken without a callback.
    if (!type.empty() && type != "unavailable") return true;

    p.available = type.empty();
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
    if (p.nick.empty()) return true; // the room's own presence: no occupant
    // Status 110 marks the own presence even when the room gave us another nick; comparing nicks
    // covers presences without that status.
    p.isSelf = p.hasStatus(110) || p.nick == nick_;

    if (onPresence) onPresence(p);
    if (!p.isSelf) return true;

    if (p.available) {
        // The own presence can come again, for example after a role change; only the first one
        // since joining runs onJoined and settles a pending creation.
        const bool first = !joined_;
        joined_ = true;
        if (first && onJoined) onJoined(p);
        if (first && pendingCreate_) {
            Completion done = std::move(pendingCreate_);
            pendingCreate_ = {};
            // Status 201 says that this join created the room, so it gets the stored
            // configuration. If the room already existed, its settings are left alone and the
            // completion gets false, though we are in it.
            if (p.hasStatus(201))
                configure(pendingConfig_, std::move(done));
            else
                done(false);
        }
        return true;
    }

    // Cleared before the callbacks, so a later join counts as a first one again.
    joined_ = false;
    if (onLeft) onLeft(p);
    // The destroy element comes with our own unavailable presence, so onDestroyed follows onLeft
    // for the same stanza.
    if (destroyed && onDestroyed) {
        std::string reason;
        if (auto r = destroyed->child("reason")) reason = r->text();
        onDestroyed(reason);
    }
    return true;
}

// Takes only groupchat messages from this room; private messages and errors from the same address
// return false.
bool XmppRoom::handleMessage(const XmlElement& stanza) {
    Message m{.nick = {}, .id = stanza.id(), .body = stanza.body(), .subject = {},
              .isDelayed = false, .stamp = {}, .stanza = stanza};
    if (!fromThisRoom(stanza, &m.nick)) return false;
    if (stanza.type() != "groupchat") return false;
    if (auto subject = stanza.child("subject")) m.subject = subject->text();
    // A delay element marks a message sent earlier, such as room history replayed on joining; the
    // stamp is passed on as text, unparsed.
    if (auto delay = stanza.child("delay", xmppns::kDelay)) {
        m.isDelayed = true;
        m.stamp = delay->attribute("stamp");
    }
    if (onMessage) onMessage(m);
    return true;
}

} // namespace platform
