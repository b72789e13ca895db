// Incoming messages: every message stanza the stream delivers, and every
// record of the message feed and the sync reply, becomes a message record
// with the sender checked against the transport, is handed over between my
// devices, and goes to the dispatch by type (ZPXMPP+Dispatch.cpp). Its id
// is acknowledged to the server only once the message is stored or
// deliberately not kept, so a message whose write failed is sent again by
// the server.

#include "ZPXMPP.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPSessionNotifications.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "TextUtf8.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPMessageTypes.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Room.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP+Dispatch.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using Msg = QV_ZPMessageObject;

namespace {

using platform::equalIgnoringCase;
using zpdispatch::Outcome;

// The resources of my other clients, which file their messages under
// "<me>_<resource>".
bool isDeviceResource(const std::string& resource) {
    return resource == "android" || resource == "pc" || resource == "mac" || resource == "web";
}

// Whether a JID is on the group-chat service the rooms live on ("muc." and
// the XMPP domain): only there does a group-chat message come from a room.
bool onGroupChatService(const std::string& jid) {
    const std::string bare = platform::xmppstanza::bareJid(jid);
    const auto at = bare.find('@');
    const std::string host = at == std::string::npos ? bare : bare.substr(at + 1);
    const std::string domain = ZPXMPP::xmppDomain();
    return !domain.empty() && equalIgnoringCase(host, "muc." + domain);
}

// The extended-addressing namespace, in which our room service names the
// real sender of the history it replays ("ofrom").
constexpr const char* kAddressNs = "http://jabber.org/protocol/address";

// The real sender our room service named in a replayed message; empty when
// it named none.
std::string replayedRealJid(const platform::XmlElement& stanza) {
    auto addresses = stanza.child("addresses", kAddressNs);
    if (!addresses) return {};
    for (const auto& address : addresses->children("address"))
        if (address.attribute("type") == "ofrom") return address.attribute("jid");
    return {};
}

// Whether the room vouches that the occupant of `nick` is the account of
// that id on our domain: live, by the real JID of the occupant's presence
// (rooms are non-anonymous); in replayed history, by the real sender our
// room service added to it. The message feed and the sync reply come from
// our own API server, which files room messages by their real sender.
bool occupantIsAccount(ZPXMPP& session, const std::string& roomAddress, const std::string& nick,
                       const platform::XmlElement* stanza, bool delayed) {
    if (!stanza) return true;
    const std::string domain = ZPXMPP::xmppDomain();
    if (domain.empty()) return false;
    const std::string real = delayed ? replayedRealJid(*stanza)
                                     : session.roomPool().storage()->realJidOf(roomAddress, nick);
    return !real.empty() && equalIgnoringCase(platform::xmppstanza::bareJid(real), nick + "@" + domain);
}

// A received message as either way in hands it over: a stanza of the
// stream, or the dictionary of the message feed or the sync reply that
// mirrors one.
struct Arrival {
    std::string id;
    std::string from;
    std::string to;
    std::string type;
    std::string body;
    // The stanza (the stream only): receipts, the multi-device hand-over.
    const platform::XmlElement* stanza = nullptr;
    // Stored offline and delivered late.
    bool delayed = false;
};

// ---- the stages of a received message ---------------------------------------------------
// admit() runs them in order: the admission, the sender's verification, the
// hand-over between my devices, the dispatch by type. Each says what it
// writes to the user database; the admission writes nothing.

// What the admission made of an arrival.
struct Admission {
    enum Verdict {
        Ignored,  // not taken at all, and not acknowledged
        Receipt,  // a receipt for a message I sent: the sending side's
        NotKept,  // taken but deliberately not kept: acknowledged
        Admitted, // on to the sender's verification
    };
    Verdict verdict = Ignored;
    // The id acknowledged to the server (NotKept and Admitted).
    std::string ackId;
    // The record (ids normalised, the sender not yet verified) and what the
    // transport says (Admitted only).
    zpdispatch::Incoming in;
    // My user id, the sending account as the stanza's sender names it (no
    // device suffix) and the resource of the sender's address: my device,
    // or a room occupant's nickname.
    std::string me;
    std::string account;
    std::string resource;
};

// Admission and normalisation, the same for both ways in: addressed to me,
// not a receipt, not black-listed, not what this connection sent, a chat
// message or a group-chat message from a room, with a record for a body,
// not expired; then the ids normalised, a message between my own clients
// filed under the sending client's conversation. Writes nothing.
Admission admission(ZPXMPP& session, const Arrival& a) {
    Admission taken;
    const std::string& from = a.from;
    std::string sender = ZPXMPP::getUserId(from);
    const std::string me = ZPXMPP::myUserId();
    // A message without "to" is addressed to the account itself (the server
    // leaves it out on what one of my clients sends to my bare JID).
    const std::string receiver = a.to.empty() ? me : ZPXMPP::getUserId(a.to);
    if (me.empty() || !equalIgnoringCase(receiver, me)) return taken;
    if (sender.empty()) {
        ZPLOG_WARN("incoming message: no sender; dropped");
        return taken;
    }

    if (a.stanza && hasReceiptResponse(*a.stanza)) {
        taken.verdict = Admission::Receipt;
        return taken;
    }
    const bool oneToOne = a.type == "chat";
    if (!oneToOne && a.type != "groupchat") return taken;

    auto m = std::make_shared<Msg>();
    const bool parsed = m->fromBodyText(a.body);
    if ((!m->messageId || m->messageId->empty()) && !a.id.empty()) m->messageId = a.id;
    taken.ackId = !a.id.empty() ? a.id : m->messageId.value_or(std::string());
    taken.verdict = Admission::NotKept;

    const auto& blackList = session.blackList;
    if (std::find(blackList.begin(), blackList.end(), sender) != blackList.end()) return taken;
    // Our own bare JID reaches every resource of ours, this one included:
    // what this very connection sent is no news.
    if (equalIgnoringCase(from, ZPXMPP::myJid())) return taken;
    // Someone's own group-chat message to me would pass for a room's, with
    // an "occupant" of the sender's choosing.
    if (!oneToOne && !onGroupChatService(from)) {
        ZPLOG_WARN("incoming message: a group-chat message not from a room; dropped");
        return taken;
    }
    if (!parsed) {
        ZPLOG_WARN("incoming message: the body is not a message record; dropped");
        return taken;
    }

    const bool fromMyAccount = equalIgnoringCase(sender, me);
    const std::string account = sender;
    m->isMultipleRelay = fromMyAccount;
    if (m->deleteTime && *m->deleteTime > 0 && *m->deleteTime < platform::wallNow())
        return taken; // expired on the way

    // Between my own clients: filed under the sending client's conversation.
    const std::string resource = platform::xmppstanza::resourceOf(from);
    if (oneToOne && fromMyAccount && m->fromUserId && m->toUserId && *m->fromUserId == *m->toUserId) {
        if (isDeviceResource(resource)) {
            sender = me + "_" + resource;
            m->fromUserId = sender;
        }
    }
    m->fromId = sender;
    m->toId = receiver;
    if (ZPIntegerOfText(m->toUserId.value_or(std::string())) < 1) m->toUserId = receiver;
    if (ZPIntegerOfText(m->fromUserId.value_or(std::string())) < 1) m->fromUserId = sender;

    zpdispatch::Incoming& in = taken.in;
    in.msg = m;
    in.oneToOne = oneToOne;
    in.viaDictionary = a.stanza == nullptr;
    in.sender = sender;
    in.fromMyAccount = fromMyAccount;
    in.bodyText = a.body;
    in.serverId = a.id;
    // A read-once message that burnt here stays burnt however it comes
    // again (delivered again before its acknowledgement, a room's replayed
    // history): nothing of it is written, its sender's row and the copies
    // for my other devices included.
    if (zpdispatch::burntHere(in)) {
        ZPLOG_INFO("incoming message: a read-once message that burnt here came again; not kept");
        return taken;
    }
    taken.verdict = Admission::Admitted;
    taken.me = me;
    taken.account = account;
    taken.resource = resource;
    return taken;
}

// The verified sender, decided by the transport: one-to-one the body must
// name the stanza's parties (my own clients and the system accounts speak
// for others); in a room the room itself, or an occupant the room vouches
// for (anyone else keeps an ordinary text under its nickname at most).
// False when the message is not kept. Writes the user row of a one-to-one
// sender the body names, unless the database has one.
bool verifySender(ZPXMPP& session, const Arrival& a, Admission& taken) {
    zpdispatch::Incoming& in = taken.in;
    const auto& m = in.msg;
    const std::string& from = a.from;
    const std::string& sender = in.sender;
    const std::string& me = taken.me;
    const std::string& account = taken.account;
    const std::string& resource = taken.resource;
    const bool oneToOne = in.oneToOne;
    const bool fromMyAccount = in.fromMyAccount;
    if (oneToOne) {
        in.actor = account;
        const bool system =
            ZPXMPP::isSystemAccount(account) || equalIgnoringCase(platform::xmppstanza::bareJid(from), ZPXMPP::xmppDomain());
        if (fromMyAccount || system) {
            // My own clients are trusted with whom they relay; system
            // accounts speak for others.
            m->verifiedSender = m->fromUserId;
        } else if (!equalIgnoringCase(*m->fromUserId, sender) || !equalIgnoringCase(*m->toUserId, me)) {
            ZPLOG_WARN("incoming message: the body names other parties than the stanza; dropped");
            return false;
        } else {
            m->verifiedSender = sender;
        }
    } else if (resource.empty()) {
        // The room itself, which speaks for others.
        in.fromRoomItself = true;
        m->verifiedSender = m->fromUserId.value_or(platform::xmppstanza::bareJid(from));
    } else if (occupantIsAccount(session, platform::xmppstanza::bareJid(from), resource, a.stanza, a.delayed)) {
        // An occupant whose nickname is its own user id.
        in.actor = resource;
        m->verifiedSender = resource;
    } else {
        // An occupant the room does not vouch for: an ordinary text under
        // its nickname at most, never a command, recall, receipt or notice.
        const std::string room = platform::xmppstanza::bareJid(from);
        if (session.roomPool().storage()->firstUnverified(room, resource))
            ZPLOG_WARN("room {}: the occupant \"{}\" is not shown to be that account; its messages count as "
                       "plain text at most",
                       room, resource);
        if (m->typeValue() != Msg::kTypeText) return false;
        m->fromUserId = resource;
        m->verifiedSender.reset();
    }

    if (oneToOne && m->fromUserName && !m->fromUserName->empty() && !equalIgnoringCase(*m->fromUserId, me))
        session.saveFromUser(m);
    return true;
}

// The hand-over between my devices (the stream only): my other client's
// announcement is answered and its online state written to its device row;
// anything else from my other client marks it alive, and anything from
// someone else goes as a copy to my other clients that are online (my
// devices' rows are read on first use).
void otherDeviceHandOver(ZPXMPP& session, const Arrival& a, zpdispatch::Incoming& in) {
    const auto& m = in.msg;
    if (m->typeValue() == Msg::kTypeDeviceOnline) {
        // The feed and the sync reply leave the announcement to the stream.
        if (a.stanza) {
            session.sendMsgReceipt(*a.stanza);
            ZPMultipleLogin::sharedInstance()->upDateOtherOnline(
                *a.stanza, static_cast<int>(ZPIntegerOfText(m->content.value_or(std::string()))));
        }
    } else {
        m->isGroup = !in.oneToOne;
        m->isDelay = a.delayed;
        if (a.stanza) ZPMultipleLogin::sharedInstance()->relaySendMessage(a.stanza, m);
    }
}

// The dispatch by type (ZPXMPP+Dispatch.cpp), which does the message's own
// writes: its row, its conversation, its side effects. A stored read-once
// message keeps the id the server names it by, so that its burn covers
// that id too; without it the message counts as not stored.
Outcome dispatched(ZPXMPP& session, zpdispatch::Incoming& in) {
    const Outcome outcome = zpdispatch::dispatchByType(session, in);
    if (outcome != Outcome::Stored || in.msg->rememberServerId(in.serverId)) return outcome;
    ZPLOG_WARN("incoming message: the server's id of a read-once message could not be stored; left for the server "
               "to send again");
    return Outcome::Failed;
}

// A received message through its stages. The id is acknowledged once the
// message is stored or deliberately not kept; a failed write leaves it for
// the server to send again.
void admit(ZPXMPP& session, const Arrival& a) {
    Admission taken = admission(session, a);
    if (taken.verdict == Admission::Ignored) return;
    // Refused by the admission: nothing was written, so nothing waits.
    if (taken.verdict == Admission::NotKept) {
        session.sendXMPPIQ(taken.ackId);
        return;
    }
    // The stages after the admission write as one unit of store work: one
    // transaction, or a savepoint in the batch the message came with.
    session.beginMessageWork();
    if (taken.verdict == Admission::Receipt) {
        // The sending side updates the message the receipt is for.
        session.handleReceipt(*a.stanza, receiptResponseID(*a.stanza).value_or(std::string()));
        session.endMessageWork(true, {});
        return;
    }
    if (!verifySender(session, a, taken)) {
        session.endMessageWork(true, taken.ackId);
        return;
    }
    otherDeviceHandOver(session, a, taken.in);
    // A member's invitation into a room I own from one my stored members
    // do not hold waits for one fetch of him.
    if (const std::string inviterRoom = zpdispatch::unknownInviterRoomId(taken.in); !inviterRoom.empty()) {
        if (session.awaitRoomMember(inviterRoom, taken.in.msg->verifiedSender.value_or(std::string()), taken.in,
                                    taken.ackId)) {
            session.endMessageWork(true, {});
            return;
        }
    }
    // Only a room's members post in it.
    const std::string memberRoom = zpdispatch::memberOnlyRoomId(taken.in);
    const std::string occupant = zpdispatch::occupantOf(taken.in);
    if (!memberRoom.empty() && !zpdispatch::isMemberOf(memberRoom, occupant)) {
        if (session.awaitRoomMember(memberRoom, occupant, taken.in, taken.ackId)) {
            session.endMessageWork(true, {});
            return;
        }
        ZPLOG_WARN("room {}: a message from \"{}\", who is no member of the room; dropped", taken.in.sender, occupant);
        session.endMessageWork(true, taken.ackId);
        return;
    }
    // The dispatch by type (ZPXMPP+Dispatch.cpp) does the message's own
    // writes: its row, its conversation, its side effects.
    zpdispatch::endWorkOf(session, dispatched(session, taken.in), taken.ackId);
}

// Every "&quot;" of a text as a double quote.
std::string unquoted(std::string text) {
    static constexpr std::string_view kQuot = "&quot;";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const auto next = text.find(kQuot, at);
        if (next == std::string::npos) break;
        out.append(text, at, next - at);
        out.push_back('"');
        at = next + kQuot.size();
    }
    out.append(text, at, std::string::npos);
    return out;
}

} // namespace

struct ZPXMPP::Receiving {
    platform::ObserverToken readDeleteObserver;
    // Group messages waiting for the member fetch of their occupant, by
    // room id and occupant, with the id each acknowledges.
    using Occupant = std::pair<std::string, std::string>;
    struct Waiting {
        zpdispatch::Incoming in;
        std::string ackId;
    };
    std::map<Occupant, std::vector<Waiting>> waiting;
    // The occupants asked for once this session.
    std::set<Occupant> asked;
};

bool ZPXMPP::awaitRoomMember(const std::string& roomId, const std::string& occupant, const zpdispatch::Incoming& in,
                             const std::string& ackId) {
    if (!receiving_) return false;
    const auto userId = memberData::userIdFromText(occupant);
    if (!userId) return false;
    const Receiving::Occupant key{roomId, occupant};
    if (auto it = receiving_->waiting.find(key); it != receiving_->waiting.end()) {
        it->second.push_back({in, ackId});
        return true;
    }
    if (!receiving_->asked.insert(key).second) return false;
    receiving_->waiting[key].push_back({in, ackId});
    ZPServer::sharedServer().rooms().QV_getRoomMemberWithRoomId(roomId, *userId, apiResultReceiver());
    return true;
}

void ZPXMPP::didFetchRoomMember(const std::string& roomId, const std::string& userId, const nlohmann::json* member,
                                bool answered) {
    if (!receiving_) return;
    const Receiving::Occupant key{roomId, userId};
    const auto it = receiving_->waiting.find(key);
    if (it == receiving_->waiting.end()) return;
    auto waiting = std::move(it->second);
    receiving_->waiting.erase(it);
    if (!answered) receiving_->asked.erase(key);
    if (member && member->is_object()) {
        memberData row;
        row.QV_getDataFromDict(*member);
        row.userId = memberData::userIdFromText(userId).value_or(0);
        row.roomId = roomId;
        StoreWorkScope work(*this);
        if (!row.insert() && !zpdispatch::isMemberOf(roomId, userId))
            ZPLOG_WARN("room member fetch: the member could not be stored");
    }
    const bool isMember = zpdispatch::isMemberOf(roomId, userId);
    for (auto& w : waiting) {
        beginMessageWork();
        if (!isMember) {
            ZPLOG_WARN("room {}: a message from \"{}\", who is no member of the room; dropped", w.in.sender, userId);
            endMessageWork(true, w.ackId);
            continue;
        }
        zpdispatch::endWorkOf(*this, dispatched(*this, w.in), w.ackId);
    }
}

void ZPXMPP::setUpReceiving() {
    receiving_ = std::make_shared<Receiving>();
    receiving_->readDeleteObserver = platform::observe(
        zpsession::kReadDelNotification, [this](const std::shared_ptr<Msg>& msg) { readDelete(msg); });
}

void ZPXMPP::tearDownReceiving() { receiving_.reset(); }

bool ZPXMPP::isSystemAccount(const std::string& senderId) {
    if (senderId.empty()) return false;
    const std::string domain = xmppDomain();
    if (!domain.empty() && equalIgnoringCase(senderId, domain)) return true;
    return zpaccount::isListedSystemAccount(senderId);
}

void ZPXMPP::didReceiveMessage(const platform::XmlElement& stanza) {
    // Any traffic shows the connection is alive.
    pingTimeoutCount = 0;
    Arrival a;
    a.id = stanza.id();
    a.from = stanza.from();
    a.to = stanza.to();
    a.type = stanza.type();
    a.body = stanza.body();
    a.stanza = &stanza;
    a.delayed = platform::xmppstanza::delay(stanza).has_value();
    admit(*this, a);
}

void ZPXMPP::notifyNewMsg() {
    const double now = platform::wallNow();
    if (now - lastNewMsgTime_ > 0.5)
        platform::post(zpsession::kAllMsgNotification);
}

void ZPXMPP::dealEventSourceMessageWithDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("incoming message: a feed or sync record that is no dictionary; dropped");
        return;
    }
    const auto& attributes = ZPValueIn(dict, "attributes");
    Arrival a;
    a.id = ZPTextOrJson(ZPValueIn(attributes, "id"));
    a.from = ZPTextOrJson(ZPValueIn(attributes, "from"));
    a.to = ZPTextOrJson(ZPValueIn(attributes, "to"));
    a.type = ZPTextOrJson(ZPValueIn(attributes, "type"));
    const auto& children = ZPValueIn(dict, "children");
    if (children.is_array()) {
        // The last "body" child counts.
        for (const auto& child : children)
            if (ZPTextOrJson(ZPValueIn(child, "name")) == "body")
                a.body = unquoted(ZPTextOrJson(ZPValueIn(child, "cData")));
    }
    // Whatever the feed or the sync reply hands over was kept by the server.
    a.delayed = true;
    admit(*this, a);
}

// ---- the one admission -------------------------------------------------------------------

bool zpdispatch::burntHere(const Incoming& in) {
    const Msg& m = *in.msg;
    const std::string conversation = in.oneToOne ? m.getTableName() : in.sender;
    if (conversation.empty()) return false;
    for (const std::string* id : {&in.serverId, m.messageId ? &*m.messageId : nullptr})
        if (id && !id->empty() && Msg::wasBurnt(conversation, *id)) return true;
    return false;
}

std::string zpdispatch::refusal(const Incoming& in) {
    using zpmsgtype::Handler;
    const Msg& m = *in.msg;
    // (Delivered, the admission weighed this before anything was written.)
    if (in.archived && burntHere(in)) return "a read-once message that burnt here";
    // The sender rule of its type (ZPXMPP+DispatchRules.cpp).
    if (std::string why; !maySend(in, why)) return why;
    const zpmsgtype::TypeRow row = zpmsgtype::rowOf(m.typeValue());
    // A room command is kept only from a sender its rule allows. (Delivered,
    // a command whose handler acts on it asks that handler's own rule.)
    if (m.isRoomControlMsg() && row.handler != Handler::Recall &&
        (in.archived || row.handler == Handler::Ordinary)) {
        std::string why;
        if (!mayControlRoom(in, why)) return "a room command refused (" + why + ")";
    }
    if (!mayNoticeAsSystem(in))
        return "a live room's notice in a system account's name, not from the room or a system account";
    if (!in.archived) return {};

    // From the archive: only what the dispatch keeps as a message of its
    // chat; notices to the screens, reminders, calls and the friend
    // protocol never stand there.
    if (row.keep == zpmsgtype::Keep::NotKept && row.handler != Handler::GroupFile) return "a kind no chat keeps";
    switch (row.handler) {
    case Handler::None:
    case Handler::Typing:
    case Handler::FeedReminder:
    case Handler::ContactRegistered:
    case Handler::ClearRoomRecord: return "a kind no chat keeps";
    case Handler::FaceToFace:
        if (in.oneToOne) return "a kind no chat keeps";
        break;
    case Handler::Recall: {
        // What it recalls must be here, and its sender allowed to.
        const auto recalled = Msg::sharedInstance()->getMsgWithMsgIdToUserId(
            m.content.value_or(std::string()), in.oneToOne ? m.getTableName() : in.sender);
        if (!recalled || !mayRecall(in, *recalled)) return "a recall of a message its sender may not recall";
        break;
    }
    default: break;
    }
    if (m.isAddFriendMsg()) return "a friend-protocol message, which no chat keeps";
    return {};
}

std::string ZPXMPP::archivedRefusal(const ArchivedMessage& a) {
    if (!a.msg) return "no message";
    const std::string me = myUserId();
    if (me.empty()) return "nobody signed in";
    if (a.conversation.empty()) return "no conversation";
    const std::string& sender = a.sender;
    if (!sender.empty() && std::find(blackList.begin(), blackList.end(), sender) != blackList.end())
        return "from a black-listed sender";

    zpdispatch::Incoming in;
    in.msg = a.msg->copy();
    Msg& m = *in.msg;
    m.verifiedSender.reset();
    in.oneToOne = !a.inRoom;
    in.viaDictionary = true;
    in.archived = true;
    in.serverId = a.serverId;
    in.fromMyAccount = !sender.empty() && equalIgnoringCase(sender, me);
    in.bodyText = a.bodyText;
    if (in.bodyText.empty()) {
        auto plain = m.copy();
        plain->isEncrypt.reset();
        in.bodyText = plain->toBodyText();
    }

    if (sender.empty()) {
        // The archive names no sender it vouches for: an ordinary text at
        // most, as from an occupant its room does not vouch for, and only
        // between the conversation's parties.
        if (m.typeValue() != Msg::kTypeText) return "a message whose sender the archive does not name";
        if (!a.inRoom) {
            const bool toMe = zpdispatch::sameId(m.toUserId, me) && zpdispatch::sameId(m.fromUserId, a.conversation);
            const bool fromMe = zpdispatch::sameId(m.fromUserId, me) && zpdispatch::sameId(m.toUserId, a.conversation);
            if (!toMe && !fromMe) return "a message between others than the conversation's parties";
        }
        in.sender = a.inRoom ? a.conversation : m.fromUserId.value_or(std::string());
    } else if (a.inRoom) {
        // Filed by the room under its occupant's account (the room's own
        // messages carry no account and are not archived). Whether he was
        // a member the room weighed when it took the message; he may have
        // left since, so the stored members do not decide here.
        in.sender = a.conversation;
        in.actor = sender;
        m.verifiedSender = sender;
    } else {
        const std::string peer = in.fromMyAccount ? a.receiver : sender;
        if (!equalIgnoringCase(peer, a.conversation) || (!in.fromMyAccount && !equalIgnoringCase(a.receiver, me)))
            return "a message between others than the conversation's parties";
        in.sender = sender;
        in.actor = sender;
        if (in.fromMyAccount || isSystemAccount(sender)) {
            // My own clients and the system accounts, as delivered.
            m.verifiedSender = m.fromUserId;
        } else if (!zpdispatch::sameId(m.fromUserId, sender) || !zpdispatch::sameId(m.toUserId, me)) {
            return "the body names other parties than the archive";
        } else {
            m.verifiedSender = sender;
        }
    }
    if (a.inRoom) {
        m.isGroup = true;
        if (!m.isRoomControlMsg()) m.toUserId = a.conversation;
    }
    return zpdispatch::refusal(in);
}
