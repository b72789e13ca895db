// One group room of the session: the join with its history window, the
// creation with the new-room form, leaving, removing a member, destroying,
// and the room's life events from its presences.

#include "QV_ZPRoomObject.h"

#include "Clock.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPServer.h"
#include "memberData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

using platform::XmlElement;
namespace ns = platform::xmppns;

namespace {

constexpr const char* kRoomConfigFormType = "http://jabber.org/protocol/muc#roomconfig";
constexpr const char* kPersistentField = "muc#roomconfig_persistentroom";
// Who may see the occupants' real JIDs: "anyone" makes the room
// non-anonymous, so that members can tell who speaks under a nickname.
constexpr const char* kWhoisField = "muc#roomconfig_whois";
constexpr const char* kWhoisAnyone = "anyone";
// Replies to the room's requests are only logged; this bounds how long a
// request waits for one.
constexpr double kIqTimeout = 10.0;
// How many stored messages the history window looks at.
constexpr int64_t kHistoryPage = 20;
// Added to the age of the oldest stored message, so that what was sent
// just before it comes again too.
constexpr double kHistoryMargin = 30.0;

// What the new-room form sets, in this order.
const std::pair<const char*, const char*> kNewRoomFields[] = {
    {"muc#roomconfig_persistentroom", "1"}, {"muc#roomconfig_maxusers", "1000"},
    {"muc#roomconfig_changesubject", "1"},  {"muc#roomconfig_publicroom", "1"},
    {"muc#roomconfig_allowinvites", "1"},
};

std::string xmppDomain() {
    auto config = ZPServer::sharedServer().config;
    return config ? config->XMPPDomain : std::string();
}

std::string myUserId() {
    auto& myself = ZPServer::sharedServer().myself;
    return myself ? myself->userId : std::string();
}

// Whole seconds toward zero, as a 32-bit number.
int toInt32(double seconds) {
    if (std::isnan(seconds)) return 0;
    const double t = std::trunc(seconds);
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(t);
}

XmlElement mucElementWithHistory(const std::string& attribute, const std::string& value) {
    XmlElement x("x", ns::kMuc);
    x.addChild("history").setAttribute(attribute, value);
    return x;
}

void addField(XmlElement& form, const std::string& var, const std::string& value, const std::string& type = {}) {
    XmlElement field = form.addChild("field");
    field.setAttribute("var", var);
    if (!type.empty()) field.setAttribute("type", type);
    field.addChild("value").setText(value);
}

// An empty "x" of the data-forms namespace of type "submit".
XmlElement submitForm() {
    XmlElement form("x", ns::kDataForms);
    form.setAttribute("type", "submit");
    return form;
}

void logRefusal(const std::string& what, const std::string& room, const std::optional<XmlElement>& reply) {
    if (!reply || reply->type() != "error") return;
    std::string condition = "error";
    if (auto error = reply->child("error"))
        if (auto c = error->childInNamespace(platform::xmppns::kStanzas)) condition = c->name();
    ZPLOG_INFO("room {}: {} refused ({})", room, what, condition);
}

} // namespace

// ---- the occupant store ------------------------------------------------------------------

void QV_ZPRoomObject::Storage::handlePresence(const std::string& roomAddress, const Occupant& occupant,
                                              bool available) {
    const std::string key = platform::asciiLowercase(roomAddress);
    if (available) {
        rooms_[key][occupant.nick] = occupant;
        return;
    }
    auto room = rooms_.find(key);
    if (room == rooms_.end()) return;
    room->second.erase(occupant.nick);
    if (room->second.empty()) rooms_.erase(room);
}

void QV_ZPRoomObject::Storage::handleDidLeaveRoom(const std::string& roomAddress) {
    rooms_.erase(platform::asciiLowercase(roomAddress));
    unverified_.erase(platform::asciiLowercase(roomAddress));
}

std::string QV_ZPRoomObject::Storage::realJidOf(const std::string& roomAddress, const std::string& nick) const {
    auto room = rooms_.find(platform::asciiLowercase(roomAddress));
    if (room == rooms_.end()) return {};
    auto occupant = room->second.find(nick);
    return occupant == room->second.end() ? std::string() : occupant->second.jid;
}

bool QV_ZPRoomObject::Storage::firstUnverified(const std::string& roomAddress, const std::string& nick) {
    return unverified_[platform::asciiLowercase(roomAddress)].insert(nick).second;
}

std::vector<QV_ZPRoomObject::Storage::Occupant> QV_ZPRoomObject::Storage::occupants(
    const std::string& roomAddress) const {
    std::vector<Occupant> out;
    auto room = rooms_.find(platform::asciiLowercase(roomAddress));
    if (room == rooms_.end()) return out;
    for (const auto& [nick, occupant] : room->second) out.push_back(occupant);
    return out;
}

// ---- the session side --------------------------------------------------------------------

QV_ZPRoomObject::Attachment::Attachment(StreamSource source) : source_(std::move(source)) {}

platform::XmppStream* QV_ZPRoomObject::Attachment::stream() const { return source_ ? source_() : nullptr; }

void QV_ZPRoomObject::Attachment::attach(const std::shared_ptr<QV_ZPRoomObject>& room) {
    std::vector<std::weak_ptr<QV_ZPRoomObject>> kept;
    bool present = false;
    for (auto& weak : rooms_) {
        auto r = weak.lock();
        if (!r) continue;
        if (r == room) present = true;
        kept.push_back(std::move(weak));
    }
    if (!present) kept.push_back(room);
    rooms_ = std::move(kept);
}

bool QV_ZPRoomObject::Attachment::handlePresence(const XmlElement& presence) {
    // The rooms are held while they see the presence: a report may make the
    // last other holder let one go.
    std::vector<std::shared_ptr<QV_ZPRoomObject>> live;
    std::vector<std::weak_ptr<QV_ZPRoomObject>> kept;
    for (auto& weak : rooms_) {
        if (auto room = weak.lock()) {
            live.push_back(room);
            kept.push_back(std::move(weak));
        }
    }
    rooms_ = std::move(kept);
    bool handled = false;
    for (const auto& room : live)
        if (room->xmppRoom_ && room->xmppRoom_->handlePresence(presence)) handled = true;
    return handled;
}

// ---- the room handle -------------------------------------------------------------------

QV_ZPRoomObject::RoomHandle::RoomHandle(QV_ZPRoomObject& owner, std::string roomAddress, std::string nick,
                                        std::weak_ptr<Attachment> attachment)
    : owner_(owner), roomAddress_(platform::asciiLowercase(roomAddress)), nick_(std::move(nick)),
      attachment_(std::move(attachment)), alive_(std::make_shared<bool>(true)) {}

QV_ZPRoomObject::RoomHandle::~RoomHandle() { *alive_ = false; }

platform::XmppStream* QV_ZPRoomObject::RoomHandle::stream() const {
    auto attachment = attachment_.lock();
    return attachment ? attachment->stream() : nullptr;
}

bool QV_ZPRoomObject::RoomHandle::joinRoom(const XmlElement& mucElement) {
    platform::XmppStream* s = stream();
    if (!s) return false;
    XmlElement presence = XmlElement::presence({}, roomAddress_ + "/" + nick_);
    presence.addChild(mucElement);
    return s->send(presence);
}

bool QV_ZPRoomObject::RoomHandle::leaveRoom() {
    platform::XmppStream* s = stream();
    return s && s->send(XmlElement::presence("unavailable", roomAddress_ + "/" + nick_));
}

void QV_ZPRoomObject::RoomHandle::destroyRoom() {
    platform::XmppStream* s = stream();
    if (!s) {
        ZPLOG_INFO("room {}: no connection; not destroyed", roomAddress_);
        return;
    }
    XmlElement iq = XmlElement::iq("set", {}, roomAddress_);
    iq.addChild("query", ns::kMucOwner).addChild("destroy");
    std::weak_ptr<bool> alive = alive_;
    s->sendIq(iq, kIqTimeout, [this, alive](std::optional<XmlElement> reply) {
        auto on = alive.lock();
        if (!on || !*on || !reply) return;
        if (platform::asciiLowercase(platform::xmppstanza::bareJid(reply->from())) != roomAddress_) return;
        if (reply->type() == "result") {
            owner_.didDestroy();
            return;
        }
        logRefusal("destroying the room", roomAddress_, reply);
    });
}

void QV_ZPRoomObject::RoomHandle::configureRoom(const XmlElement& form) {
    platform::XmppStream* s = stream();
    if (!s) return;
    XmlElement iq = XmlElement::iq("set", {}, roomAddress_);
    iq.addChild("query", ns::kMucOwner).addChild(form);
    const std::string room = roomAddress_;
    s->sendIq(iq, kIqTimeout, [room](std::optional<XmlElement> reply) {
        logRefusal("the configuration", room, reply);
    });
}

void QV_ZPRoomObject::RoomHandle::fetchConfigurationForm() {
    platform::XmppStream* s = stream();
    if (!s) return;
    XmlElement iq = XmlElement::iq("get", {}, roomAddress_);
    iq.addChild("query", ns::kMucOwner);
    std::weak_ptr<bool> alive = alive_;
    s->sendIq(iq, kIqTimeout, [this, alive](std::optional<XmlElement> reply) {
        auto on = alive.lock();
        if (!on || !*on || !reply) return;
        // Only the room itself hands out its form.
        if (platform::asciiLowercase(platform::xmppstanza::bareJid(reply->from())) != roomAddress_) {
            ZPLOG_WARN("room {}: configuration form from {} ignored", roomAddress_, reply->from());
            return;
        }
        if (reply->type() != "result") {
            // Members who are not owners are refused; that is expected.
            ZPLOG_DEBUG("room {}: no configuration form", roomAddress_);
            return;
        }
        auto query = reply->child("query", ns::kMucOwner);
        auto form = query ? query->child("x", ns::kDataForms) : std::nullopt;
        if (form) owner_.didFetchConfigurationForm(*form);
    });
}

bool QV_ZPRoomObject::RoomHandle::handlePresence(const XmlElement& presence) {
    const std::string from = presence.from();
    if (platform::asciiLowercase(platform::xmppstanza::bareJid(from)) != roomAddress_) return false;
    const std::string type = presence.type();
    if (type == "error") {
        std::string condition = "error";
        if (auto error = presence.child("error"))
            if (auto c = error->childInNamespace(platform::xmppns::kStanzas)) condition = c->name();
        ZPLOG_INFO("room {}: the room refused our presence ({})", roomAddress_, condition);
        return true;
    }
    if (!type.empty() && type != "unavailable") return true;
    const bool available = type.empty();

    Storage::Occupant occupant;
    occupant.nick = platform::xmppstanza::resourceOf(from);
    bool self = false;
    bool created = false;
    if (auto x = presence.child("x", ns::kMucUser)) {
        if (auto item = x->child("item")) {
            occupant.affiliation = item->attribute("affiliation");
            occupant.role = item->attribute("role");
            occupant.jid = item->attribute("jid");
        }
        for (const auto& status : x->children("status")) {
            const int code = std::atoi(status.attribute("code").c_str());
            if (code == 110) self = true;
            if (code == 201) created = true;
        }
    }
    if (occupant.nick.empty()) return true; // the room's own presence: nothing of ours
    if (occupant.nick == nick_) self = true;

    auto storage = owner_.storage.lock();
    if (storage) storage->handlePresence(roomAddress_, occupant, available);
    if (!self) return true;

    if (available) {
        if (created) owner_.didCreate();
        owner_.didJoin();
        return true;
    }
    if (storage) storage->handleDidLeaveRoom(roomAddress_);
    owner_.didLeave();
    return true;
}

// ---- the room object ------------------------------------------------------------------------

QV_ZPRoomObject::QV_ZPRoomObject() = default;

QV_ZPRoomObject::~QV_ZPRoomObject() = default;

std::string QV_ZPRoomObject::mucDomain(const std::string& domain) { return "muc." + domain; }

bool QV_ZPRoomObject::isUsableRoomJid(const std::string& roomJid) {
    if (roomJid.empty()) return false;
    for (const unsigned char c : roomJid)
        if (c <= ' ' || c == 0x7f || c == '@' || c == '/' || c == ':' || c == '<' || c == '>' || c == '&' ||
            c == '\'' || c == '"')
            return false;
    return true;
}

std::string QV_ZPRoomObject::myBareJid() { return myUserId() + "@" + xmppDomain(); }

platform::XmppStream* QV_ZPRoomObject::stream() const {
    auto a = attachment.lock();
    return a ? a->stream() : nullptr;
}

void QV_ZPRoomObject::makeHandle() {
    xmppRoom_ = std::make_unique<RoomHandle>(*this, fullJid, nickName, attachment);
    auto a = attachment.lock();
    auto self = weak_from_this().lock();
    if (a && self) a->attach(self);
}

int QV_ZPRoomObject::historySeconds(bool isNew) const {
    const double lastOfflineTime = ZPServer::sharedServer().lastOfflineTime;
    if (!(lastOfflineTime > 0) || isNew) return 0;
    const double now = platform::wallNow();
    std::optional<double> oldest;
    bool found = false;
    const auto page = QV_ZPMessageObject::sharedInstance()->fetchMessageListWithUser(roomJid, 0, kHistoryPage, 0);
    if (page) {
        // The page comes oldest first.
        for (const auto& m : *page) {
            if (!m || m->typeValue() == QV_ZPMessageObject::kTypeTip) continue;
            found = true;
            oldest = m->timeSend;
            break;
        }
    }
    if (found && oldest) return toInt32(now - *oldest + kHistoryMargin);
    return toInt32(now - lastOfflineTime);
}

void QV_ZPRoomObject::joinRoom(bool isNew) {
    const int seconds = historySeconds(isNew);
    isNew_ = false;
    if (!isUsableRoomJid(roomJid) || nickName.empty() || xmppDomain().empty()) {
        ZPLOG_WARN("room join: no usable room JID, nickname or domain; nothing sent");
        return;
    }
    fullJid = roomJid + "@" + mucDomain(xmppDomain());
    makeHandle();
    if (!xmppRoom_->joinRoom(mucElementWithHistory("seconds", std::to_string(seconds))))
        ZPLOG_INFO("room {}: no connection; join not sent", roomJid);
}

void QV_ZPRoomObject::createRoom() {
    isNew_ = true;
    if (!isUsableRoomJid(roomJid) || nickName.empty() || xmppDomain().empty()) {
        ZPLOG_WARN("room creation: no usable room JID, nickname or domain; nothing sent");
        return;
    }
    fullJid = roomJid + "@" + mucDomain(xmppDomain());
    makeHandle();
    if (!xmppRoom_->joinRoom(XmlElement("x", ns::kMuc))) {
        ZPLOG_INFO("room {}: no connection; not created", roomJid);
        return;
    }
    configNewRoom();
    xmppRoom_->fetchConfigurationForm();
}

void QV_ZPRoomObject::configNewRoom() {
    if (!xmppRoom_) return;
    XmlElement form = submitForm();
    // Servers take a room configuration only with its form type.
    addField(form, "FORM_TYPE", kRoomConfigFormType, "hidden");
    for (const auto& [var, value] : kNewRoomFields) addField(form, var, value);
    xmppRoom_->configureRoom(form);
}

void QV_ZPRoomObject::leave() {
    if (!isConnected || !xmppRoom_) return;
    if (!xmppRoom_->leaveRoom()) ZPLOG_INFO("room {}: no connection; leave not sent", roomJid);
}

void QV_ZPRoomObject::removeUser(const memberData& member, const std::string& reason) {
    if (member.userId == 0) {
        ZPLOG_WARN("room {}: removing a member without a user id; nothing sent", roomJid);
        return;
    }
    if (!isUsableRoomJid(roomJid) || xmppDomain().empty()) {
        ZPLOG_WARN("room member removal: no usable room JID or domain; nothing sent");
        return;
    }
    platform::XmppStream* s = stream();
    if (!s) {
        ZPLOG_INFO("room {}: no connection; member not removed", roomJid);
        return;
    }
    const std::string address = roomJid + "@" + mucDomain(xmppDomain());
    XmlElement iq = XmlElement::iq("set", platform::xmppstanza::newId(), address);
    iq.setFrom(myBareJid());
    XmlElement item = iq.addChild("query", ns::kMucAdmin).addChild("item");
    item.setAttribute("nick", std::to_string(member.userId));
    item.setAttribute("role", "none");
    if (!reason.empty()) item.addChild("reason").setText(reason);
    const std::string room = roomJid;
    s->sendIq(iq, kIqTimeout, [room](std::optional<XmlElement> reply) {
        logRefusal("removing a member", room, reply);
    });
}

bool QV_ZPRoomObject::insertRoom() {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userNickname = roomName;
    row->userId = roomJid;
    row->roomId = roomId;
    if (!roomTitle.empty()) row->userDescription = roomTitle;
    return row->insertRoom();
}

void QV_ZPRoomObject::reconnect() { reconnect(false); }

void QV_ZPRoomObject::reconnect(bool flag) {
    if (flag || isConnected || !xmppRoom_) return;
    const double lastOfflineTime = ZPServer::sharedServer().lastOfflineTime;
    const int seconds = lastOfflineTime > 0 ? toInt32(platform::wallNow() - lastOfflineTime) : 0;
    if (!xmppRoom_->joinRoom(mucElementWithHistory("seconds", std::to_string(seconds))))
        ZPLOG_INFO("room {}: no connection; join not sent again", roomJid);
}

void QV_ZPRoomObject::noSendHistory() {
    platform::XmppStream* s = stream();
    if (fullJid.empty() || !s) return;
    XmlElement presence = XmlElement::presence({}, fullJid);
    presence.setFrom(myBareJid());
    presence.addChild(mucElementWithHistory("maxchars", "0"));
    s->send(presence);
}

// ---- what the handle reports -------------------------------------------------------------

void QV_ZPRoomObject::report(void (QV_ZPRoomObjectDelegate::*event)(QV_ZPRoomObject&)) {
    // Kept alive while the delegate runs, which may let the last other
    // holder go.
    auto self = weak_from_this().lock();
    auto d = delegate.lock();
    if (d) ((*d).*event)(*this);
}

void QV_ZPRoomObject::didCreate() {
    isConnected = true;
    report(&QV_ZPRoomObjectDelegate::roomDidCreate);
}

void QV_ZPRoomObject::didJoin() {
    // A room we are in already (a new room reports its creation first, a
    // changed role brings our presence again) is not set up twice.
    if (isConnected) return;
    isConnected = true;
    if (isNew_) {
        configNewRoom();
    } else if (xmppRoom_) {
        // Accept the room as it is, then ask for its form to keep it
        // persistent; servers refuse both to members who do not own it.
        xmppRoom_->configureRoom(submitForm());
        xmppRoom_->fetchConfigurationForm();
    }
    report(&QV_ZPRoomObjectDelegate::roomDidJoin);
}

void QV_ZPRoomObject::didLeave() {
    isConnected = false;
    report(&QV_ZPRoomObjectDelegate::roomDidLeave);
}

void QV_ZPRoomObject::didDestroy() {
    isConnected = false;
    report(&QV_ZPRoomObjectDelegate::roomDidDestroy);
}

void QV_ZPRoomObject::didFetchConfigurationForm(const XmlElement& form) {
    if (!xmppRoom_) return;
    // The form as the room gave it, submitted, with the room kept
    // persistent and its occupants' real JIDs shown to the members, when
    // the form has those fields: their values give way to "1" and "anyone"
    // (labels, options and descriptions stay).
    XmlElement submit("x", ns::kDataForms);
    for (const auto& [name, value] : form.attributes()) submit.setAttribute(name, value);
    submit.setAttribute("type", "submit");
    for (const auto& child : form.children()) {
        const std::string var = child.name() == "field" ? child.attribute("var") : std::string();
        const char* value = var == kPersistentField ? "1" : var == kWhoisField ? kWhoisAnyone : nullptr;
        if (!value) {
            submit.addChild(child);
            continue;
        }
        XmlElement field = submit.addChild("field");
        for (const auto& [name, v] : child.attributes()) field.setAttribute(name, v);
        for (const auto& part : child.children())
            if (part.name() != "value") field.addChild(part);
        field.addChild("value").setText(value);
    }
    xmppRoom_->configureRoom(submit);
}
