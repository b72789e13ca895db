// Incoming messages: every message stanza the stream delivers becomes a
// message record, with the sender checked against the stanza, and is stored
// and announced by its type. Its id is acknowledged to the server only once
// the message is stored or deliberately not kept, so a message whose write
// failed is sent again by the server.

#include "ZPXMPP.h"

#include "BuildSettings.h"
#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "TextUtf8.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPMultipleLogin.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

using Msg = QV_ZPMessageObject;

namespace {

constexpr const char* kReadDelNotification = "kCellReadDelNotification";
constexpr const char* kTypingNotification = "kXMPPMessageEntering_QVNotification";

// What became of a received message; the first two are acknowledged.
enum class Outcome {
    Stored,
    NotKept,  // deliberately: a duplicate, expired, refused, or a type that is not stored
    Failed,   // the write failed: the server is to send it again
    Deferred, // a type no handler here takes yet: left unacknowledged
};

bool sameId(const std::string& a, const std::string& b) {
    return platform::asciiLowercase(a) == platform::asciiLowercase(b);
}

// The resources of my other clients, which file their messages under
// "<me>_<resource>".
bool isDeviceResource(const std::string& resource) {
    return resource == "android" || resource == "pc" || resource == "mac" || resource == "web";
}

// Types whose own handling (read receipts, recalls, payments, friend
// requests, feed reminders, room and group-file events, history clearing)
// runs before, or instead of, the ordinary storing. One-to-one messages of
// any other type are ordinary.
bool hasOwnHandling(int type) {
    switch (type) {
    case Msg::kTypeReadReceipt:
    case Msg::kTypeRecall:
    case Msg::kTypeRecall2:
    case Msg::kTypeRoomMsgDelTime:
    case Msg::kTypeFriendBanned:
    case Msg::kTypeShareLink:
    case Msg::kTypeRechargeNotice:
    case Msg::kTypeWebPayNotice:
    case Msg::kTypeUserProfileChanged:
    case Msg::kTypeBlogLike:
    case Msg::kTypeBlogComment:
    case Msg::kTypeBlogMention:
    case Msg::kTypeRoomFaceToFace:
    case Msg::kTypeGroupFileUpload:
    case Msg::kTypeGroupFileDelete:
    case Msg::kTypeGroupFileDownload:
    case Msg::kTypeClearChatHistory:
    case Msg::kTypeRoomHistoryCleared:
        return true;
    default:
        break;
    }
    if (type >= Msg::kTypeTransferReceived && type <= Msg::kTypePaymentCodeReceived2) return true;
    return type >= Msg::kTypeFriendFirst && type <= Msg::kTypeFriendLast;
}

// After insert() refused a one-to-one message that is not in its table:
// whether the store's rules meant not to keep it (rather than the write
// failing). A record whose table cannot be named can never be stored.
bool refusedByDesign(Msg& m) {
    if (!m.isVisible() && m.typeValue() != Msg::kTypeReadReceipt && !m.isAddFriendMsg()) return true;
    if (m.typeValue() == Msg::kTypeTip && (!m.content || m.content->empty())) return true;
    if (m.isRoomControlMsg()) return true;
    if (Msg::quotedMsgTableName(m.getTableName()).empty()) return true;
    return false;
}

// The ordinary end of a one-to-one message: a duplicate is dropped,
// anything else stored, counted as unread in its conversation and
// announced. A refused message is still counted and announced (what the
// store does not keep, calls for one, is still news for the screens), a room
// command excepted; a failed write is neither, since it comes again.
Outcome storeOneToOne(Msg& m) {
    if (m.haveTheMessage()) return Outcome::NotKept;
    if (m.insert()) {
        m.updateLastSend(1);
        m.notifyNewMsg();
        return Outcome::Stored;
    }
    if (m.haveTheMessage()) return Outcome::NotKept;
    if (!refusedByDesign(m)) {
        ZPLOG_WARN("incoming message: could not be stored; left for the server to send again");
        return Outcome::Failed;
    }
    if (!m.isRoomControlMsg()) {
        m.updateLastSend(1);
        m.notifyNewMsg();
    }
    return Outcome::NotKept;
}

// The one place where a message's type decides what happens to it.
Outcome dispatchByType(const std::shared_ptr<Msg>& m, bool oneToOne) {
    const int type = m->typeValue();
    if (!m->type || type == Msg::kTypeNone) return Outcome::NotKept;
    if (!oneToOne || hasOwnHandling(type)) {
        ZPLOG_DEBUG("incoming message: type {} ({}) is not handled yet; left unacknowledged", type,
                    oneToOne ? "one-to-one" : "group");
        return Outcome::Deferred;
    }
    if (type == Msg::kTypeTyping) {
        platform::NotificationCenter::defaultCenter().post(kTypingNotification, m);
        return Outcome::NotKept;
    }
    return storeOneToOne(*m);
}

} // namespace

struct ZPXMPP::Receiving {
    platform::ObserverToken readDeleteObserver;
};

void ZPXMPP::setUpReceiving() {
    receiving_ = std::make_shared<Receiving>();
    receiving_->readDeleteObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kReadDelNotification, [this](const platform::Notification& n) {
            const auto* msg = n.objectAs<std::shared_ptr<Msg>>();
            readDelete(msg ? *msg : nullptr);
        });
}

void ZPXMPP::tearDownReceiving() { receiving_.reset(); }

bool ZPXMPP::isSystemAccount(const std::string& senderId) {
    if (senderId.empty()) return false;
    const std::string domain = xmppDomain();
    if (!domain.empty() && sameId(senderId, domain)) return true;
    const nlohmann::json accounts = BuildSettings::shared().value("systemAccounts");
    if (!accounts.is_array()) return false;
    for (const auto& account : accounts) {
        const auto id = ZPServer::textOf(account);
        if (id && !id->empty() && *id == senderId) return true;
    }
    return false;
}

void ZPXMPP::didReceiveMessage(const platform::XmlElement& stanza) {
    // Any traffic shows the connection is alive.
    pingTimeoutCount = 0;

    const std::string stanzaId = stanza.id();
    const std::string from = stanza.from();
    const std::string stanzaType = stanza.type();
    std::string sender = getUserId(from);
    const std::string me = myUserId();
    // A stanza without "to" is addressed to the account itself (the server
    // leaves it out on what one of my clients sends to my bare JID).
    const std::string to = stanza.to();
    const std::string receiver = to.empty() ? me : getUserId(to);
    if (me.empty() || !sameId(receiver, me)) return;
    if (sender.empty()) {
        ZPLOG_WARN("incoming message: no sender; dropped");
        return;
    }

    if (hasReceiptResponse(stanza)) {
        handleReceipt(stanza, receiptResponseID(stanza).value_or(std::string()));
        return;
    }
    const bool oneToOne = stanzaType == "chat";
    if (!oneToOne && stanzaType != "groupchat") return;

    auto m = std::make_shared<Msg>();
    const bool parsed = m->fromBodyText(stanza.body());
    if ((!m->messageId || m->messageId->empty()) && !stanzaId.empty()) m->messageId = stanzaId;
    const std::string ackId = !stanzaId.empty() ? stanzaId : m->messageId.value_or(std::string());
    auto finish = [&](Outcome outcome) {
        if (outcome == Outcome::Stored || outcome == Outcome::NotKept) sendXMPPIQ(ackId);
    };

    if (std::find(blackList.begin(), blackList.end(), sender) != blackList.end()) {
        finish(Outcome::NotKept);
        return;
    }
    // Our own bare JID reaches every resource of ours, this one included:
    // what this very connection sent is no news.
    if (sameId(from, myJid())) {
        finish(Outcome::NotKept);
        return;
    }
    if (!parsed) {
        ZPLOG_WARN("incoming message: the body is not a message record; dropped");
        finish(Outcome::NotKept);
        return;
    }

    const bool fromMyAccount = sameId(sender, me);
    m->isMultipleRelay = fromMyAccount;
    if (m->deleteTime && *m->deleteTime > 0 && *m->deleteTime < platform::wallNow()) {
        finish(Outcome::NotKept); // expired on the way
        return;
    }

    // Between my own clients: filed under the sending client's conversation.
    if (oneToOne && fromMyAccount && m->fromUserId && m->toUserId && *m->fromUserId == *m->toUserId) {
        const std::string resource = platform::xmppstanza::resourceOf(from);
        if (isDeviceResource(resource)) {
            sender = me + "_" + resource;
            m->fromUserId = sender;
        }
    }
    m->fromId = sender;
    m->toId = receiver;
    if (ZPIntegerOfText(m->toUserId.value_or(std::string())) < 1) m->toUserId = receiver;
    if (ZPIntegerOfText(m->fromUserId.value_or(std::string())) < 1) m->fromUserId = sender;

    // The verified sender, decided by the stanza.
    if (oneToOne) {
        const bool system = isSystemAccount(sender) || sameId(platform::xmppstanza::bareJid(from), xmppDomain());
        if (fromMyAccount || system) {
            // My own clients are trusted with whom they relay; system
            // accounts speak for others.
            m->verifiedSender = m->fromUserId;
        } else if (!sameId(*m->fromUserId, sender) || !sameId(*m->toUserId, me)) {
            ZPLOG_WARN("incoming message: the body names other parties than the stanza; dropped");
            finish(Outcome::NotKept);
            return;
        } else {
            m->verifiedSender = sender;
        }
    } else {
        // In a room: the occupant's nickname (the member's user id); the room
        // itself speaks for others.
        const std::string nickname = platform::xmppstanza::resourceOf(from);
        m->verifiedSender = !nickname.empty() ? nickname : m->fromUserId.value_or(platform::xmppstanza::bareJid(from));
    }

    if (oneToOne && m->fromUserName && !m->fromUserName->empty() && !sameId(*m->fromUserId, me)) saveFromUser(m);

    auto devices = ZPMultipleLogin::sharedInstance();
    if (m->typeValue() == Msg::kTypeDeviceOnline) {
        sendMsgReceipt(stanza);
        devices->upDateOtherOnline(stanza, static_cast<int>(ZPIntegerOfText(m->content.value_or(std::string()))));
    } else {
        m->isGroup = !oneToOne;
        m->isDelay = platform::xmppstanza::delay(stanza).has_value();
        devices->relaySendMessage(&stanza, m);
    }

    finish(dispatchByType(m, oneToOne));
}

void ZPXMPP::notifyNewMsg() {
    const double now = platform::wallNow();
    if (now - lastNewMsgTime_ > 0.5)
        platform::NotificationCenter::defaultCenter().post("xmppAllMsgNotifaction");
}
