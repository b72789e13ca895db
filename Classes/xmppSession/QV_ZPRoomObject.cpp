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
#include <limits>
#include <utility>

using platform::XmlElement;
namespace ns = platform::xmppns;

namespace {

// Who may see the occupants' real JIDs: "anyone" makes the room
// non-anonymous, so that members can tell who speaks under a nickname.
constexpr const char* kWhoisAnyone = "anyone";
// How many stored messages the history window looks at.
constexpr int64_t kHistoryPage = 20;
// Added to the age of the oldest stored message, so that what was sent
// just before it comes again too.
constexpr double kHistoryMargin = 30.0;

// What the new-room form sets: a persistent, public room of up to 1000
// members, where they change the subject and invite.
constexpr platform::XmppRoom::Config kNewRoomConfig{.persistent = true, .publicRoom = true, .changeSubject = true,
                                                    .allowInvites = true, .maxUsers = 1000};

std::string xmppDomain() {
    auto config = ZPServer::sharedServer().config;
    return config ? config->XMPPDomain : std::string();
}

std::string roomObjectMyUserId() {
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
    : owner_(owner),
      room_(
          [attachment = std::move(attachment)]() -> platform::XmppStream* {
              auto a = attachment.lock();
              return a ? a->stream() : nullptr;
          },
          std::move(roomAddress), std::move(nick)) {
    room_.onPresence = [this](const platform::XmppRoom::Presence& presence) { didReceivePresence(presence); };
    room_.onError = [this](const std::string& condition) {
        ZPLOG_INFO("room {}: the room refused our presence ({})", room_.roomJid(), condition);
    };
}

bool QV_ZPRoomObject::RoomHandle::joinRoom(const XmlElement& mucElement) { return room_.join(mucElement); }

bool QV_ZPRoomObject::RoomHandle::leaveRoom() { return room_.leave(); }

void QV_ZPRoomObject::RoomHandle::destroyRoom() {
    if (!room_.destroy({}, [this](bool ok) {
            if (ok) owner_.didDestroy();
        }))
        ZPLOG_INFO("room {}: no connection; not destroyed", roomAddress());
}

void QV_ZPRoomObject::RoomHandle::configureRoom(const XmlElement& form) { room_.submitConfiguration(form); }

void QV_ZPRoomObject::RoomHandle::fetchConfigurationForm() {
    room_.fetchConfiguration([this](std::optional<XmlElement> form) {
        if (form) owner_.didFetchConfigurationForm(*form);
    });
}

bool QV_ZPRoomObject::RoomHandle::handlePresence(const XmlElement& presence) {
    return room_.handlePresence(presence);
}

void QV_ZPRoomObject::RoomHandle::didReceivePresence(const platform::XmppRoom::Presence& presence) {
    auto storage = owner_.storage.lock();
    if (storage)
        storage->handlePresence(roomAddress(), {presence.nick, presence.jid, presence.affiliation, presence.role},
                                presence.available);
    if (!presence.isSelf) return;
    if (presence.available) {
        if (presence.hasStatus(201)) owner_.didCreate();
        owner_.didJoin();
        return;
    }
    if (storage) storage->handleDidLeaveRoom(roomAddress());
    owner_.didLeave();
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

std::string QV_ZPRoomObject::myBareJid() { return roomObjectMyUserId() + "@" + xmppDomain(); }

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
    xmppRoom_->configureRoom(platform::XmppRoom::configurationForm(kNewRoomConfig));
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
    // A room of its own for the one request: removing a member needs no
    // handle, and the room's refusal is logged after this one is gone.
    if (!s || !platform::XmppRoom(*s, roomJid + "@" + mucDomain(xmppDomain()), nickName)
                   .kick(std::to_string(member.userId), reason, {}, myBareJid()))
        ZPLOG_INFO("room {}: no connection; member not removed", roomJid);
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
        xmppRoom_->configureRoom(platform::XmppRoom::emptySubmission());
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
    // the form has those fields.
    xmppRoom_->configureRoom(platform::XmppRoom::answeredForm(
        form, {{platform::XmppRoom::kPersistentField, "1"}, {platform::XmppRoom::kWhoisField, kWhoisAnyone}}));
}
