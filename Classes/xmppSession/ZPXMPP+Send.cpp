// Sending: every chat message leaves as a message stanza with the record as
// its JSON body and a receipt request, waits in a pool for its receipt, is
// resent on a time-out and finally marked failed. Copies for my other
// devices wait apart from the message itself, so that only the peer's (or
// the room's) receipt marks a message delivered.

#include "ZPXMPP.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPSessionNotifications.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPServer.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

using Msg = QV_ZPMessageObject;

namespace {

// Characters that may not appear in the local part of a JID we address.
bool isAddressableId(const std::string& id) {
    if (id.empty()) return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        return c == '@' || c == '/' || c == '"' || c == '&' || c == '\'' || c == ':' || c == '<' ||
               c == '>' || static_cast<unsigned char>(c) <= 0x20;
    });
}

using platform::equalIgnoringCase;

bool hasRoom(const std::optional<std::string>& room) { return room && !room->empty(); }

std::string roomJid(const std::string& room) { return room + "@muc." + ZPXMPP::xmppDomain(); }

// The resource of one of my devices: the text after the first "_" of its
// id ("<me>_pc" -> "pc"), or "1" for an id without "_".
std::string deviceResource(const std::string& deviceId) {
    const auto underscore = deviceId.find('_');
    return underscore == std::string::npos ? std::string("1") : deviceId.substr(underscore + 1);
}

// Whether `toUserId` names one of my devices ("<me>_<kind>").
bool isOwnDeviceId(const std::string& toUserId, const std::string& me) {
    const std::string prefix = me + "_";
    return !me.empty() && toUserId.size() > prefix.size() && toUserId.compare(0, prefix.size(), prefix) == 0;
}

// Send count, message id and the scrambling mark of a message about to go.
void prepare(Msg& m) {
    if (m.isVisible() && m.sendCount < 1) m.sendCount = 5;
    if (!m.messageId || m.messageId->empty()) m.setMsgId();
    const auto& myself = ZPServer::sharedServer().myself;
    m.isEncrypt = myself && ZPInteger(myself->profile().isEncrypt) == 1 ? 1 : 0;
}

// A failure the user is told about: not for a message to myself (my device
// announcements) nor for the call keep-alive.
bool failsAloud(const Msg& m) {
    return m.fromUserId != m.toUserId && m.typeValue() != Msg::kTypeCallPing;
}

// Whether no message of m's chat came after it: a receipt that arrives late
// leaves the conversation's summary to the newer message.
bool sendIsNewestOfChat(Msg& m) {
    const std::string peer = m.getTableName();
    if (peer.empty() || !m.timeSend) return true;
    const auto latest = m.fetchLatestMessageWithUser(peer);
    if (!latest || latest->empty() || !latest->front()) return true;
    const Msg& newest = *latest->front();
    if (newest.messageId == m.messageId || !newest.timeSend) return true;
    return *newest.timeSend <= *m.timeSend;
}

} // namespace

struct ZPXMPP::Sending {
    // A message of mine (or a read receipt) waiting for its receipt.
    struct Waiting {
        // The room it went to; none for a user or one of my devices.
        std::optional<std::string> room;
        // For a message to one of my devices: that device's resource.
        std::optional<std::string> device;
        platform::TimerRef timeout;
        // Its last (re)send is due but waits for the stream to be online.
        bool waitsForStream = false;
        // It went onto the stream at least once.
        bool sent = false;
    };
    // A copy of a message for one of my devices, by (message id, resource).
    struct Relay {
        std::shared_ptr<Msg> copy;
        std::optional<std::string> room;
        // The copy of a message of mine (resent like it); otherwise a copy
        // of a message I received, which goes once.
        bool mine = false;
        platform::TimerRef timeout;
        bool waitsForStream = false;
        bool sent = false;
    };
    using RelayKey = std::pair<std::string, std::string>;

    explicit Sending(ZPXMPP& session) : x(session) {}
    ~Sending() {
        for (auto& [id, w] : waiting) stop(w.timeout);
        for (auto& [key, r] : relays) stop(r.timeout);
    }

    ZPXMPP& x;
    // poolSend's entries, by message id.
    std::map<std::string, Waiting> waiting;
    // poolSendRead's entries, by message id.
    std::map<std::string, Waiting> readWaiting;
    std::map<RelayKey, Relay> relays;
    // Finally failed ids still in poolSend (for a late receipt), oldest first.
    std::deque<std::string> failed;
    std::weak_ptr<Sending> self;

    static void stop(platform::TimerRef& t) {
        if (t) t->invalidate();
        t.reset();
    }

    bool online() const {
        auto* s = x.stream();
        return s && s->isConnected();
    }

    // Where a message goes: the room, one of my devices (my own JID with
    // its resource), or the user of toUserId. nullopt (logged) when that
    // names no valid address.
    struct Address {
        std::string type;
        std::string to;
    };
    static std::optional<Address> addressOf(const Msg& m, const std::optional<std::string>& room,
                                            const std::optional<std::string>& device) {
        if (hasRoom(room)) {
            if (!isAddressableId(*room)) return invalid("room");
            return Address{"groupchat", roomJid(*room)};
        }
        if (device) {
            if (!isAddressableId(ZPXMPP::myUserId()) || device->empty() || device->find('/') != std::string::npos)
                return invalid("device");
            return Address{"chat", ZPXMPP::myBareJid() + "/" + *device};
        }
        const std::string peer = m.toUserId.value_or(std::string());
        if (!isAddressableId(peer)) return invalid("receiver");
        return Address{"chat", peer + "@" + ZPXMPP::xmppDomain()};
    }

    static std::optional<Address> invalid(const char* what) {
        ZPLOG_WARN("sending: the message names no valid {}; not sent", what);
        return std::nullopt;
    }

    // The stanza of a message. To one of my devices the body names me as
    // the receiver, as the device files it.
    static std::optional<platform::XmlElement> stanzaFor(Msg& m, const std::optional<std::string>& room,
                                                         const std::optional<std::string>& device) {
        const auto address = addressOf(m, room, device);
        if (!address) return std::nullopt;
        auto stanza = platform::XmlElement::message(address->type, address->to, m.messageId.value_or(std::string()));
        addReceiptRequest(stanza);
        const std::string me = ZPXMPP::myUserId();
        if (device && !hasRoom(room) && isOwnDeviceId(m.toUserId.value_or(std::string()), me)) {
            const auto deviceTarget = m.toUserId;
            m.toUserId = me;
            stanza.setBody(m.toBodyText());
            m.toUserId = deviceTarget;
        } else {
            stanza.setBody(m.toBodyText());
        }
        return stanza;
    }

    // A message that cannot be addressed fails at once.
    static bool refuseUnaddressable(const std::shared_ptr<Msg>& m, const std::optional<std::string>& room,
                                    const std::optional<std::string>& device) {
        if (addressOf(*m, room, device)) return false;
        m->updateIsSend(-2);
        if (failsAloud(*m)) m->notifyTimeout();
        return true;
    }

    bool transmit(Msg& m, const std::optional<std::string>& room, const std::optional<std::string>& device) {
        auto stanza = stanzaFor(m, room, device);
        if (!stanza || !online()) return false;
        return x.stream()->send(*stanza);
    }

    void arm(Waiting& w, const std::shared_ptr<Msg>& m) {
        stop(w.timeout);
        std::weak_ptr<Sending> weak = self;
        std::weak_ptr<Msg> weakMsg = m;
        w.timeout = platform::RunLoop::main().postAfter(m->getMaxWaitTime(), [weak, weakMsg] {
            auto s = weak.lock();
            auto msg = weakMsg.lock();
            if (s && msg) s->x.QV_onSendTimeout(msg);
        });
    }

    void armRelay(const RelayKey& key, Relay& r) {
        stop(r.timeout);
        std::weak_ptr<Sending> weak = self;
        r.timeout = platform::RunLoop::main().postAfter(r.copy->getMaxWaitTime(), [weak, key] {
            if (auto s = weak.lock()) s->relayTimedOut(key);
        });
    }

    // (Re)sends a pooled message of mine: onto the stream when it is
    // online, otherwise it waits for the next login.
    // A message with sends left waits; one without goes now or never.
    // `countsAsResend`: the send uses up one of the message's resends.
    void sendPooled(const std::shared_ptr<Msg>& m, Waiting& w, bool countsAsResend) {
        w.waitsForStream = false;
        if (!online()) {
            w.waitsForStream = m->sendCount > 0;
            return;
        }
        transmit(*m, w.room, w.device);
        if (countsAsResend) m->sendCount -= 1;
        w.sent = true;
    }

    // A read receipt joins poolSendRead once; the oldest go beyond the bound.
    Waiting& poolRead(const std::shared_ptr<Msg>& m) {
        auto& pool = x.poolSendRead;
        if (std::none_of(pool.begin(), pool.end(), [&](const auto& r) { return r->messageId == m->messageId; }))
            pool.push_back(m);
        while (pool.size() > kMaxReadReceiptsKept) {
            readWaiting.erase(pool.front()->messageId.value_or(std::string()));
            pool.erase(pool.begin());
        }
        return readWaiting[*m->messageId];
    }

    void forget(const std::string& id) {
        auto it = waiting.find(id);
        if (it != waiting.end()) {
            stop(it->second.timeout);
            waiting.erase(it);
        }
        x.poolSend.erase(id);
        failed.erase(std::remove(failed.begin(), failed.end(), id), failed.end());
    }

    void keepFailed(const std::string& id) {
        failed.erase(std::remove(failed.begin(), failed.end(), id), failed.end());
        failed.push_back(id);
        while (failed.size() > kMaxFailedKept) {
            const std::string oldest = failed.front();
            failed.pop_front();
            auto it = waiting.find(oldest);
            if (it != waiting.end()) {
                stop(it->second.timeout);
                waiting.erase(it);
            }
            x.poolSend.erase(oldest);
        }
    }

    void fail(const std::shared_ptr<Msg>& m) {
        const std::string id = m->messageId.value_or(std::string());
        m->updateIsSend(-2);
        if (failsAloud(*m)) m->notifyTimeout();
        auto it = waiting.find(id);
        if (it != waiting.end()) {
            stop(it->second.timeout);
            it->second.waitsForStream = false;
        }
        keepFailed(id);
    }

    // ---- copies for my devices

    void relay(const std::shared_ptr<Msg>& original, const std::string& deviceId,
               const std::optional<std::string>& room) {
        auto copy = original->copy();
        prepare(*copy);
        const std::string resource = deviceResource(deviceId);
        const bool mine = copy->getIsMySend();
        if (copy->typeValue() == Msg::kTypeTyping) {
            transmit(*copy, room, resource);
            return;
        }
        const RelayKey key{copy->messageId.value_or(std::string()), resource};
        auto& r = relays[key];
        stop(r.timeout);
        r = Relay{copy, room, mine, nullptr, false, false};
        if (!online()) {
            r.waitsForStream = mine && copy->sendCount > 0;
        } else if (transmit(*copy, room, resource)) {
            r.sent = true;
        }
        armRelay(key, r);
    }

    void relayTimedOut(const RelayKey& key) {
        auto it = relays.find(key);
        if (it == relays.end()) return;
        Relay& r = it->second;
        r.timeout.reset();
        if (!r.mine || r.copy->sendCount <= 0) {
            ZPLOG_DEBUG("sending: no receipt from my device for a copy; given up");
            relays.erase(it);
            return;
        }
        if (!online()) {
            r.waitsForStream = true;
            return;
        }
        if (transmit(*r.copy, r.room, key.second)) {
            r.copy->sendCount -= 1;
            r.sent = true;
        }
        armRelay(key, r);
    }

    // ---- receipts

    // Whether a receipt from `from` may settle a message that went to
    // `room`, to one of my devices, or to toUserId.
    bool receiptFromTarget(const Msg& m, const Waiting& w, const std::string& from) const {
        const std::string bare = platform::xmppstanza::bareJid(from);
        if (hasRoom(w.room)) return equalIgnoringCase(bare, roomJid(*w.room));
        const std::string me = ZPXMPP::myUserId();
        const std::string to = m.toUserId.value_or(std::string());
        if (w.device || to == me || isOwnDeviceId(to, me)) {
            if (!equalIgnoringCase(bare, ZPXMPP::myBareJid())) return false;
            return !w.device || platform::xmppstanza::resourceOf(from) == *w.device;
        }
        return equalIgnoringCase(bare, to + "@" + ZPXMPP::xmppDomain());
    }
};

void ZPXMPP::setUpSending() {
    sending_ = std::make_shared<Sending>(*this);
    sending_->self = sending_;
}

void ZPXMPP::tearDownSending() {
    sending_.reset();
    // My devices' presence goes with the session.
    ZPMultipleLogin::resetForTesting();
}

// ---- sending ---------------------------------------------------------------------------

void ZPXMPP::sendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg,
                         const std::optional<std::string>& roomName) {
    if (!msg) return;
    const StoreWorkScope work(*this);
    auto& s = *sending_;
    prepare(*msg);
    // The server clock offset corrects a send time once, whoever (the store
    // or this first send) gets to it first; resends keep the time.
    msg->applyServerTimeDifference();

    const std::string me = myUserId();
    const std::string to = msg->toUserId.value_or(std::string());
    if (!hasRoom(roomName) && isOwnDeviceId(to, me)) {
        // A chat with one of my own devices.
        msg->toUserId = me;
        relaySendMessage(msg, to, std::nullopt);
        return;
    }
    if (Sending::refuseUnaddressable(msg, roomName, std::nullopt)) return;
    if (!hasRoom(roomName)) ZPMultipleLogin::sharedInstance()->relaySendMessage(nullptr, msg);

    const std::string id = *msg->messageId;
    const int type = msg->typeValue();
    if (type == Msg::kTypeTyping) {
        s.transmit(*msg, roomName, std::nullopt);
        return;
    }
    Sending::Waiting* w = nullptr;
    if (type == Msg::kTypeReadReceipt) {
        w = &s.poolRead(msg);
        w->room = hasRoom(roomName) ? roomName : std::nullopt;
        w->device.reset();
        s.sendPooled(msg, *w, false);
    } else {
        s.forget(id);
        poolSend[id] = msg;
        w = &s.waiting[id];
        w->room = hasRoom(roomName) ? roomName : std::nullopt;
        s.sendPooled(msg, *w, false);
    }

    if (isNetworkReachable()) {
        if (type != Msg::kTypeReadReceipt) s.arm(*w, msg);
        return;
    }
    w->waitsForStream = false;
    msg->updateIsSend(-2);
    if (failsAloud(*msg)) msg->notifyTimeout();
    if (type != Msg::kTypeReadReceipt) s.keepFailed(id);
}

void ZPXMPP::relaySendMessage(const std::shared_ptr<QV_ZPMessageObject>& msg, const std::string& relayUserId,
                              const std::optional<std::string>& roomName) {
    if (!msg) return;
    auto& s = *sending_;
    const bool chatWithMyDevice = msg->fromUserId && msg->fromUserId == msg->toUserId;
    if (!chatWithMyDevice) {
        // A copy of someone's message (or of mine to someone) for my device.
        relayCopyToMyDevice(msg, relayUserId, roomName);
        return;
    }
    prepare(*msg);
    const std::string id = *msg->messageId;
    const std::string resource = deviceResource(relayUserId);
    const int type = msg->typeValue();
    if (Sending::refuseUnaddressable(msg, roomName, resource)) return;
    if (type == Msg::kTypeTyping) {
        s.transmit(*msg, roomName, resource);
        return;
    }
    Sending::Waiting* w = nullptr;
    if (type == Msg::kTypeReadReceipt) {
        w = &s.poolRead(msg);
    } else {
        // Back to the device, so that a resend finds it again.
        msg->toUserId = relayUserId;
        s.forget(id);
        poolSend[id] = msg;
        w = &s.waiting[id];
    }
    w->room = hasRoom(roomName) ? roomName : std::nullopt;
    w->device = resource;
    s.sendPooled(msg, *w, false);
    if (type != Msg::kTypeReadReceipt) s.arm(*w, msg);
}

void ZPXMPP::relayCopyToMyDevice(const std::shared_ptr<QV_ZPMessageObject>& msg, const std::string& deviceId,
                                 const std::optional<std::string>& roomName) {
    if (msg && sending_) sending_->relay(msg, deviceId, roomName);
}

void ZPXMPP::sendMessageInvite(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    if (!msg->messageId || msg->messageId->empty()) msg->setMsgId();
    auto& s = *sending_;
    const std::string id = *msg->messageId;
    s.forget(id);
    poolSend[id] = msg;
    auto& w = s.waiting[id];
    w.sent = true;
    s.arm(w, msg);
}

void ZPXMPP::QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg || !msg->messageId) return;
    auto& s = *sending_;
    const std::string id = *msg->messageId;
    auto pooled = poolSend.find(id);
    if (pooled == poolSend.end() || pooled->second != msg) return;
    auto& w = s.waiting[id];
    w.timeout.reset();
    if (msg->isSend == 1) {
        // Delivered already (a device announcement collects its answers
        // until now).
        s.forget(id);
        return;
    }
    msg->updateIsSend(0);
    if (msg->sendCount <= 0) {
        s.fail(msg);
        return;
    }
    login();
    if (!s.online()) {
        // Resent once the stream is back (sendingDidLogin).
        w.waitsForStream = true;
        return;
    }
    s.sendPooled(msg, w, true);
    s.arm(w, msg);
}

void ZPXMPP::sendingDidLogin() {
    auto& s = *sending_;
    if (!s.online()) return;
    // Copied first: sending may settle or replace entries.
    std::vector<std::shared_ptr<Msg>> due;
    for (const auto& [id, w] : s.waiting) {
        auto it = poolSend.find(id);
        if (w.waitsForStream && it != poolSend.end() && it->second->isSend != 1 && it->second->isSend != -2)
            due.push_back(it->second);
    }
    for (const auto& m : due) {
        auto& w = s.waiting[*m->messageId];
        s.sendPooled(m, w, w.sent);
        s.arm(w, m);
    }
    for (const auto& r : poolSendRead) {
        auto it = s.readWaiting.find(r->messageId.value_or(std::string()));
        if (it != s.readWaiting.end() && it->second.waitsForStream) s.sendPooled(r, it->second, false);
    }
    for (auto& [key, r] : s.relays) {
        if (!r.waitsForStream) continue;
        r.waitsForStream = false;
        if (s.transmit(*r.copy, r.room, key.second)) {
            if (r.sent) r.copy->sendCount -= 1;
            r.sent = true;
        }
        s.armRelay(key, r);
    }
}

// ---- receipts --------------------------------------------------------------------------

void ZPXMPP::handleReceipt(const platform::XmlElement& stanza, const std::string& receiptId) {
    auto& s = *sending_;
    const std::string from = stanza.from();
    if (receiptId.empty() || from.empty()) {
        ZPLOG_WARN("receipt: without an id or a sender; ignored");
        return;
    }
    // My own bare JID reaches this connection too.
    if (equalIgnoringCase(from, myJid())) return;

    const bool fromMyDevice = equalIgnoringCase(platform::xmppstanza::bareJid(from), myBareJid());
    if (fromMyDevice) {
        auto relayed = s.relays.find({receiptId, platform::xmppstanza::resourceOf(from)});
        if (relayed != s.relays.end()) {
            Sending::stop(relayed->second.timeout);
            s.relays.erase(relayed);
            return;
        }
    }

    auto pooled = poolSend.find(receiptId);
    if (pooled != poolSend.end()) {
        auto m = pooled->second;
        const auto& w = s.waiting[receiptId];
        if (!s.receiptFromTarget(*m, w, from)) {
            ZPLOG_WARN("receipt: from someone the message did not go to; ignored");
            return;
        }
        if (m->typeValue() == Msg::kTypeDeviceOnline) {
            // Every device that answers is online; the announcement waits
            // for their answers until its time-out.
            ZPMultipleLogin::sharedInstance()->upDateOtherOnline(
                stanza, static_cast<int>(ZPIntegerOfText(m->content.value_or(std::string()))));
            if (m->isSend != 1) {
                m->updateIsSend(1);
                m->notifyReceipt();
                m->notifyMyLastSend();
            }
            s.failed.erase(std::remove(s.failed.begin(), s.failed.end(), receiptId), s.failed.end());
            return;
        }
        settleDelivered(m, receiptId);
        return;
    }

    auto read = std::find_if(poolSendRead.begin(), poolSendRead.end(),
                             [&](const auto& r) { return r->messageId == receiptId; });
    if (read == poolSendRead.end()) return;
    auto receipt = *read;
    if (!s.receiptFromTarget(*receipt, s.readWaiting[receiptId], from)) {
        ZPLOG_WARN("receipt: for a read receipt, from someone it did not go to; ignored");
        return;
    }
    poolSendRead.erase(read);
    s.readWaiting.erase(receiptId);
    receipt->updateIsReadWithContent();
    platform::post(zpsession::kReadReceiptConfirmedNotification, receipt);
}

void ZPXMPP::settleDelivered(const std::shared_ptr<QV_ZPMessageObject>& m, const std::string& id) {
    if (m->messageId && m->isSend != 1) {
        doSendFriendRequest(m);
        const bool newest = sendIsNewestOfChat(*m);
        if (newest) m->updateLastSend(1);
        m->updateIsSend(1);
        m->notifyReceipt();
        if (newest) m->notifyMyLastSend();
    }
    sending_->forget(id);
}

void ZPXMPP::readReceiptDelivers(const std::string& messageId, const std::string& readerId) {
    auto pooled = poolSend.find(messageId);
    if (pooled == poolSend.end() || readerId.empty()) return;
    const auto m = pooled->second;
    const auto w = sending_->waiting.find(messageId);
    // A room's message, a copy for my device or an announcement to my
    // devices is settled by its own receipt alone.
    if (w == sending_->waiting.end() || hasRoom(w->second.room) || w->second.device || m->getIsGroup() ||
        m->typeValue() == Msg::kTypeDeviceOnline)
        return;
    if (!equalIgnoringCase(m->toUserId.value_or(std::string()), readerId) ||
        equalIgnoringCase(readerId, myUserId()))
        return;
    settleDelivered(m, messageId);
}

void ZPXMPP::doSendFriendRequest(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg || !msg->isAddFriendMsg() || !msg->getIsMySend()) return;
    // The chat line, the request row and the summary commit together.
    const StoreWorkScope work(*this);
    const int type = msg->typeValue();
    if (type == Msg::kTypeFriendRequest || type == Msg::kTypeFriendReply) {
        // Shown in the chat as a delivered, read text.
        msg->timeReceive = platform::wallNow();
        msg->type = Msg::kTypeText;
        msg->isSend = 1;
        msg->isRead = 1;
        msg->insert(std::nullopt);
        msg->type = type;
    }
    QV_ZPFriendObject request;
    request.loadFromMessageObj(*msg);
    request.doWriteDb();
    msg->content = request.getLastContent();
    msg->updateLastSend(0);
    msg->notifyNewMsg();
}

void ZPXMPP::sendMsgReceipt(const platform::XmlElement& stanza) {
    if (!hasReceiptRequest(stanza)) return;
    // My own copy of a message to my bare JID needs no answer.
    if (equalIgnoringCase(stanza.from(), myJid()) || stanza.from().empty()) return;
    if (!sending_->online()) return;
    stream()->send(generateReceiptResponse(stanza));
}
