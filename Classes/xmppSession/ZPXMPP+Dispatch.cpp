// Incoming messages by type: what an admitted message means (a chat message
// to store, a read receipt, a recall, a payment notice, a friend request, a
// feed reminder, a room command, a cleared history, a ban), what it changes
// in the store and which notifications tell the screens. Every privileged
// effect first asks its rule (ZPXMPP+DispatchRules.cpp); a message that
// fails it changes nothing beyond what an ordinary message of its type does.
//
// The outcome decides the acknowledgement: only a write that did not happen
// leaves a message for the server to send again.

#include "ZPXMPP+Dispatch.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "JsonNesting.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPSessionNotifications.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "SharedContainer.h"
#include "TextUtf8.h"
#include "UserDefaults.h"
#include "ZPBlogRemind.h"
#include "ZPJsonRead.h"
#include "ZPMessageTypes.h"
#include "ZPServer+History.h"
#include "ZPStoreNotifications.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

using Msg = QV_ZPMessageObject;
using zpmsgtype::Handler;
using zpdispatch::Incoming;
using zpdispatch::Outcome;
using zpdispatch::sameId;

namespace {

// Nesting allowed in a body read again here (as in the record's own reader).
constexpr std::size_t kMaxBodyNesting = platform::kMaxJsonNesting;
// The fileSize of a transfer message whose transfer was received.
constexpr std::int64_t kTransferReceivedFileSize = 2;

std::string myId() { return ZPXMPP::myUserId(); }

// A JSON object held as text; null when it is none.
nlohmann::json dispatchObjectIn(const std::optional<std::string>& text) {
    if (!text || !ZPTextWithinNesting(*text, kMaxBodyNesting)) return nullptr;
    auto v = nlohmann::json::parse(*text, nullptr, false);
    return v.is_object() ? v : nlohmann::json();
}

// A message a sender rule refused: nothing it wrote is kept, unless a
// privileged effect of it took place first.
Outcome refusedOutcome(const Incoming& in) { return in.effectApplied ? Outcome::NotKept : Outcome::Refused; }

// ---- storing ---------------------------------------------------------------------------------

// After insert() refused a message that is not stored: whether the store's
// rules meant not to keep it (rather than the write failing). A record
// whose table cannot be named can never be stored.
bool refusedByDesign(Msg& m) {
    if (zpmsgtype::rowOf(m.typeValue()).keep == zpmsgtype::Keep::NotKept) return true;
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
    // The store turns a room command into the room's notice (or refuses
    // it), so what it was is noted first.
    const bool roomCommand = m.isRoomControlMsg();
    if (m.insert()) {
        m.updateLastSend(1);
        m.notifyNewMsg();
        return Outcome::Stored;
    }
    if (m.haveTheMessage()) return Outcome::NotKept;
    if (!roomCommand && !refusedByDesign(m)) {
        ZPLOG_WARN("incoming message: could not be stored; left for the server to send again");
        return Outcome::Failed;
    }
    if (roomCommand) {
        if (m.typeValue() != Msg::kTypeTip) return Outcome::NotKept;
        // It became the room's notice, whose write failed.
        ZPLOG_WARN("incoming message: a room notice could not be stored; left for the server to send again");
        return Outcome::Failed;
    }
    m.updateLastSend(1);
    m.notifyNewMsg();
    return Outcome::NotKept;
}

// A group-file event: a notice in the room the event names.
Outcome groupFileEvent(Msg& m) {
    m.doGroupFileMsg();
    // Without a notice text it stays as it came and is not kept.
    if (m.typeValue() != Msg::kTypeTip) return Outcome::NotKept;
    if (m.haveTheMessage()) return m.isRepeat ? Outcome::NotKept : Outcome::Stored;
    ZPLOG_WARN("incoming message: a group-file notice could not be stored; left for the server to send again");
    return Outcome::Failed;
}

// ---- read receipts ---------------------------------------------------------------------------

// Whether the room's stored receipts already count this member as a reader
// of the message.
bool readerCounted(const Msg& receipt) {
    Msg read;
    read.messageId = receipt.content;
    read.toUserId = receipt.toUserId;
    read.isGroup = true;
    const auto readers = read.fetchReadList();
    if (!readers) return false;
    for (const auto& r : *readers)
        if (r && sameId(receipt.fromUserId, r->userId)) return true;
    return false;
}

// Read-and-burn: the message the receipt names, if it burns after reading,
// goes: mine is replaced by a notice that it was seen, one I received (a
// receipt from my other client) is deleted.
// (One lookup of the message by its id: a receipt comes for every message
// read, and the conversation holds each id once.)
void burnAfterReading(Msg& receipt) {
    if (!receipt.content || receipt.content->empty()) return;
    const auto stored = receipt.getMsgWithMsgId(*receipt.content);
    if (!stored || !stored->isReadDel || *stored->isReadDel == 0) return;
    const int t = stored->typeValue();
    if (t != Msg::kTypeText && t != Msg::kTypeImage && t != Msg::kTypeVoice && t != Msg::kTypeVideo) return;
    if (stored->getIsMySend()) {
        auto notice = std::make_shared<Msg>();
        notice->isShowTime = false;
        notice->messageId = stored->messageId;
        notice->type = Msg::kTypeTip;
        notice->content = localized("ZP_OtherLookedYourReadingMsg");
        notice->fromUserId = receipt.fromUserId;
        notice->toUserId = receipt.toUserId;
        notice->isGroup = receipt.isGroup;
        notice->update();
        notice->updateLastSend(0);
        return;
    }
    stored->isGroup = receipt.isGroup;
    stored->deleteBurnt();
}

Outcome readReceipt(ZPXMPP& session, Incoming& in) {
    Msg& m = *in.msg;
    if (!in.oneToOne) {
        m.isGroup = true;
        m.toUserId = in.sender;
        // My own receipt, echoed by the room.
        if (sameId(m.fromUserId, myId())) return Outcome::NotKept;
    }
    if (m.haveTheMessage()) return Outcome::NotKept;
    if (!m.insert()) {
        if (m.haveTheMessage() || (m.getIsGroup() && readerCounted(m))) return Outcome::NotKept;
        ZPLOG_WARN("incoming message: a read receipt could not be stored; left for the server to send again");
        return Outcome::Failed;
    }
    // Read means delivered: a message of mine still waiting for its
    // receipt is settled first.
    if (in.oneToOne && m.content) session.readReceiptDelivers(*m.content, in.actor);
    m.updateIsReadWithContent();
    platform::post(zpsession::kReadNotification, in.msg);
    burnAfterReading(m);
    return Outcome::Stored;
}

// ---- recall ------------------------------------------------------------------------------------

// The text of the notice that stands where the recalled message was.
std::string recallNoticeText(const Msg& recall, const Msg& recalled) {
    if (sameId(recall.fromUserId, myId())) return localized("ZP_YouRecalledAMessage");
    std::string name = recall.fromUserName.value_or(std::string());
    if (name.empty() && recall.fromUserId == recalled.fromUserId) name = recalled.fromUserName.value_or(std::string());
    if (name.empty()) return localized("ZP_AMessageWasRecalled");
    return name + localized("ZP_RecalledAMessage");
}

// The summary row of a conversation after its message was recalled: from
// its newest remaining message, or emptied when none is left.
void refreshSummaryAfterRecall(const std::string& conversation, bool group) {
    const auto latest = Msg::sharedInstance()->fetchLatestMessageWithUser(conversation);
    if (latest && !latest->empty() && latest->front()) {
        const auto& newest = latest->front();
        newest->isGroup = group;
        newest->updateLastSend(0);
        return;
    }
    if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(conversation)) {
        row->content = std::string();
        row->updateLastContent();
    }
}

Outcome ordinary(ZPXMPP& session, Incoming& in);

Outcome recall(ZPXMPP& session, Incoming& in) {
    Msg& m = *in.msg;
    if (!in.oneToOne) {
        m.isGroup = true;
        m.toUserId = in.sender;
    }
    const std::string recalledId = m.content.value_or(std::string());
    if (recalledId.empty()) return Outcome::NotKept;

    auto notice = std::make_shared<Msg>();
    notice->isShowTime = false;
    notice->messageId = recalledId;
    notice->type = Msg::kTypeTip;
    notice->content = std::string(" ");
    notice->fromUserId = m.fromUserId;
    notice->toUserId = m.toUserId;
    notice->timeSend = m.timeSend;
    notice->isTimeSendCorrected = m.isTimeSendCorrected;
    notice->isGroup = m.isGroup;

    const auto recalled = notice->getMsgWithMsgId(recalledId);
    // A message this device never had, or one already recalled: nothing.
    if (!recalled || recalled->typeValue() == Msg::kTypeTip) return Outcome::NotKept;
    if (!zpdispatch::mayRecall(in, *recalled)) {
        ZPLOG_WARN("incoming message: a recall of a message its sender may not recall; taken as an ordinary message");
        // A recall is a room command to the store, which never keeps it.
        if (m.isRoomControlMsg()) return refusedOutcome(in);
        return ordinary(session, in);
    }

    notice->content = recallNoticeText(m, *recalled);
    // The conversation list takes one off the unread count for an unread one.
    notice->isRead = recalled->isRead;
    if (!notice->update()) {
        ZPLOG_WARN("incoming message: a recall could not be written; left for the server to send again");
        return Outcome::Failed;
    }
    if (in.viaDictionary)
        notice->updateLastSend(0);
    else
        refreshSummaryAfterRecall(notice->getTableName(), notice->getIsGroup());
    platform::post(zpsession::kWithdrawNotification, notice);
    return Outcome::Stored;
}

// ---- cleared histories -------------------------------------------------------------------------

// Blanks a conversation's summary row the way a cleared chat shows it;
// the record that did it.
std::shared_ptr<Msg> blankSummary(const std::string& conversation, bool group) {
    auto blank = std::make_shared<Msg>();
    blank->toUserId = conversation;
    blank->isGroup = group;
    blank->type = Msg::kTypeText;
    blank->content = std::string(" ");
    blank->updateLastSend(0);
    return blank;
}

// kTypeRoomMsgDelTime with a "roomJid": the room's history was cleared.
// Without one the number means the room's automatic deletion period, which
// clears nothing.
void roomHistoryCleared(ZPXMPP& session, Incoming& in) {
    Msg& m = *in.msg;
    const std::string roomJid = ZPTextOrJson(ZPValueIn(in.body(), "roomJid"));
    if (roomJid.empty()) return;
    if (!zpdispatch::mayClearRoomHistory(in, roomJid)) {
        ZPLOG_WARN("incoming message: a room history clearing not from the room, a system account or its "
                   "managers; nothing cleared");
        return;
    }
    const auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    if (!row) return;
    in.effectApplied = true;
    m.toUserId = row->userId;
    auto all = std::make_shared<Msg>();
    all->toUserId = row->userId;
    all->isGroup = true;
    all->deleteAll();
    blankSummary(row->userId, true);
    m.notifyMyLastSend();
    const std::string roomId = row->roomId.value_or(std::string());
    if (!roomId.empty()) {
        ZPSynTask::sharedInstance().deleteTaskWithRoomId(roomId);
        ZPServer::sharedServer().history().QV_ClearGroupChatHistoryWithRoomId(roomId, session.apiResultReceiver());
    }
    platform::post(zpsession::kRefreshChatLogNotification);
    platform::post(zpsession::kReadDelRefreshNotification, roomJid);
}

// kTypeClearChatHistory: the peer cleared our chat; so do I, here and on
// the server.
void chatCleared(ZPXMPP& session, const Msg& m) {
    // The peer's conversation: the verified sender's, or for one of my
    // other clients the one it names.
    const std::string conversation = m.getTableName();
    if (conversation.empty()) return;
    auto all = std::make_shared<Msg>();
    all->toUserId = conversation;
    all->deleteAll();
    blankSummary(conversation, false)->notifyMyLastSend();
    ZPServer::sharedServer().history().QV_emptyMsgWithTouserId(conversation, 0, session.apiResultReceiver());
    platform::post(zpsession::kRefreshChatLogNotification);
}

// kTypeRoomHistoryCleared: my record of a room cleared up to the message's
// time.
void roomRecordCleared(const Incoming& in) {
    const Msg& m = *in.msg;
    const std::string room = m.objectId.value_or(std::string());
    if (room.empty()) return;
    if (!zpdispatch::mayClearRoomRecord(in, room)) {
        ZPLOG_WARN("incoming message: a room record clearing for a room the sender does not manage; nothing cleared");
        return;
    }
    // The clear time goes in as milliseconds.
    Msg::sharedInstance()->clearMessageWithUser(room, m.timeSend.value_or(platform::wallNow()) * 1000);
    platform::post(zpsession::kRefreshChatLogNotification);
    platform::post(zpsession::kClearRoomRecordNotification, room);
}

// ---- the ban ----------------------------------------------------------------------------------

void signedOutByServer(ZPXMPP& session, const Incoming& in) {
    if (!zpdispatch::maySignOut(in)) {
        ZPLOG_WARN("incoming message: a ban not from a system account; ignored");
        return;
    }
    AppDelegateHooks::shared().showAlert(localized("ZP_DeviceOrIpBanned"));
    auto& server = ZPServer::sharedServer();
    const std::string areaCode =
        server.myself ? ZPIdText(&server.myself->profile().areaCode).value_or(std::string()) : std::string();
    // Its confirmation runs the system sign-out (the session's API receiver).
    server.logout(areaCode, session.apiResultReceiver());
}

// ---- feed reminders ---------------------------------------------------------------------------

bool listHolds(const QV_ZPUserObject::UserList& list, const std::optional<std::string>& id) {
    if (!list || !id || id->empty()) return false;
    for (const auto& row : *list)
        if (row && row->userId == *id) return true;
    return false;
}

// A like, comment or mention of a post, from a system account (its row's
// sender rule, zpdispatch::maySend()): a reminder when it is for me or a
// friend. Never stored as a chat message. The system account relays
// reminders naming whoever acted.
void feedReminder(const Incoming& in) {
    const auto& m = in.msg;
    const auto friends = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
    const bool receiverFriend =
        listHolds(friends, m->toUserId) || ZPIntegerOfText(m->toUserId.value_or(std::string())) == 0;
    if (!sameId(m->toUserId, myId()) && !receiverFriend) {
        ZPLOG_DEBUG("incoming message: a feed reminder for neither me nor a friend; dropped");
        return;
    }
    ZPBlogRemind remind;
    remind.fromObject(*m);
    // false also for a reminder already stored: nothing to send again.
    remind.insertObj();
    platform::post(zpsession::kBlogRemindNotification, m);
}

// ---- the strong reminder of room notices -------------------------------------------------------

// A room notice of notice type 1, shown as the strong reminder: only when
// it came through the room it names, spoken by the room itself or a system
// account, was not written by me, is not a repeat, and the reminder is not
// switched off for that room. A plain member cannot raise it.
void strongReminder(const Incoming& in) {
    const Msg& m = *in.msg;
    if (m.typeValue() != Msg::kTypeTip || m.isRepeat) return;
    const nlohmann::json notice = dispatchObjectIn(m.content);
    if (!notice.is_object() || ZPTextOrJson(ZPValueIn(notice, "noticeType")) != "1") return;
    const std::string me = myId();
    if (!m.fromUserId || m.fromUserId->empty() || sameId(m.fromUserId, me)) return;
    const std::string room = m.objectId.value_or(std::string());
    if (in.oneToOne || room.empty() || !sameId(std::optional<std::string>(in.sender), room)) {
        ZPLOG_WARN("incoming message: a strong reminder not sent through the room it names; not shown");
        return;
    }
    if (!in.fromRoomItself && !zpdispatch::senderIsSystem(in)) {
        ZPLOG_WARN("incoming message: a strong reminder from a room member; not shown");
        return;
    }
    if (platform::UserDefaults::standard().boolValue(me + "_group_strong_reminder_" + room)) return;

    const std::string userId = ZPTextOrJson(ZPValueIn(notice, "userId"));
    const std::string base = platform::SharedContainer::defaults().string("downloadAvatarUrl").value_or(std::string());
    const long long folder = static_cast<long long>(ZPIntegerOfText(userId) % 10000);
    const std::string avatar = base + "avatar/t/" + std::to_string(folder) + "/" + userId + ".jpg";
    AppDelegateHooks::shared().showStrongReminderView(ZPTextOrJson(ZPValueIn(notice, "nickname")), avatar,
                                                      notice, room);
}

// ---- payment notices --------------------------------------------------------------------------

// The payer's side of a transfer's receipt, which the payment account sends
// with the transfer's id and the transfer as it stands: my own transfer
// message to the payee it names is marked received (an open chat redraws
// it) and the chat with the payee says so. A receipt of a transfer that is
// not mine, or that names another payee, or that was marked already,
// changes nothing.
void payeeReceivedMyTransfer(const Msg& notice) {
    const std::string transferId = notice.objectId.value_or(std::string());
    const nlohmann::json transfer = dispatchObjectIn(notice.content);
    if (transferId.empty() || !transfer.is_object()) return;
    const std::string payer = ZPTextOrJson(ZPValueIn(transfer, "userId"));
    const std::string payee = ZPTextOrJson(ZPValueIn(transfer, "toUserId"));
    if (!sameId(std::optional<std::string>(payer), myId()) || !zpdispatch::isUsableId(payee)) return;
    const auto mine = Msg::getMyTransferTo(payee, transferId);
    if (!mine || !mine->messageId || (mine->fileSize && *mine->fileSize == kTransferReceivedFileSize)) return;
    mine->fileSize = kTransferReceivedFileSize;
    if (!mine->updateReceivedYourTransferState(*mine->messageId)) {
        ZPLOG_WARN("incoming message: my received transfer could not be marked in the store");
        return;
    }
    platform::post(zpstore::kUpdateReceivedYourTransferStateNotification);

    auto line = std::make_shared<Msg>();
    line->type = Msg::kTypeTip;
    line->isShowRemind = true;
    line->fromUserId = payee;
    line->toUserId = myId();
    line->fromUserName = notice.fromUserName;
    line->content = notice.fromUserName.value_or(std::string()) + localized("ZP_ReceivedYourTransfer");
    line->setMsgId();
    line->timeSend = notice.timeSend;
    line->isTimeSendCorrected = notice.isTimeSendCorrected;
    if (!line->timeSend) line->setTimeSend(platform::wallNow());
    if (!line->insert(std::nullopt)) {
        ZPLOG_WARN("incoming message: the line that a transfer was received could not be stored");
        return;
    }
    line->updateLastSend(0);
    line->notifyNewMsg();
}

// The wallet notification of a payment or bank notice, when its sender may
// post one; another sender's notice is stored without it (a transfer's
// receipt, which would be stored as the tip that the transfer was
// received, is refused before by its row's sender rule).
void paymentNotices(const Incoming& in) {
    const auto& m = in.msg;
    if (!zpdispatch::mayPostPaymentNotice(in)) {
        ZPLOG_WARN("incoming message: a payment notice not from the payment account; stored without wallet notices");
        return;
    }
    switch (m->typeValue()) {
    case Msg::kTypeRechargeNotice: platform::post(zpsession::kBankCardNotification, m); break;
    case Msg::kTypeWebPayNotice: platform::post(zpsession::kH5PaymentNotification, m); break;
    case Msg::kTypeTransferReceived:
        payeeReceivedMyTransfer(*m);
        platform::post(zpsession::kTransferReceiveNotification, m);
        break;
    case Msg::kTypeTransferRefunded: platform::post(zpsession::kTransferBackNotification, m); break;
    case Msg::kTypePaymentCodePaid:
    case Msg::kTypePaymentCodeReceived:
    case Msg::kTypePaymentCodePaid2:
    case Msg::kTypePaymentCodeReceived2: platform::post(zpsession::kQrPaymentNotification, m); break;
    default: break;
    }
}

// ---- friend requests ------------------------------------------------------------------------------

// A friend-protocol message (500 to 599) to the friend store: a request
// or reply shown in the chat as a read text, the request row, its unread
// count and preview.
Outcome friendMessage(const std::shared_ptr<Msg>& msg) {
    if (!msg || !msg->isAddFriendMsg()) return Outcome::NotKept;
    const int type = msg->typeValue();
    if (type == Msg::kTypeFriendRequest || type == Msg::kTypeFriendReply) {
        // Shown in the chat as a read text.
        msg->type = Msg::kTypeText;
        msg->isRead = 1;
        const bool stored = msg->insert(std::nullopt);
        const bool repeat = !stored && msg->haveTheMessage();
        msg->type = type;
        if (repeat) return Outcome::NotKept; // delivered again: handled the first time
        if (!stored) {
            ZPLOG_WARN("incoming message: a friend request could not be stored; left for the server to send again");
            return Outcome::Failed;
        }
    }
    QV_ZPFriendObject request;
    request.loadFromMessageObj(*msg);
    if (request.userId.empty()) {
        // Refused (a sender that may not act for the party it names): no
        // row, no unread count, no preview.
        ZPLOG_WARN("incoming message: a friend-protocol message {} refused; nothing changed", type);
        return Outcome::Refused;
    }
    request.doWriteDb();
    request.notifyNewRequest();

    auto friends = QV_ZPFriendObject::sharedInstance();
    const std::string from = msg->fromUserId.value_or(std::string());
    const auto row = from.empty() ? nullptr : friends->getFriendById(from);
    msg->content = row ? row->getLastContent() : request.getLastContent();
    if (!from.empty()) friends->updateNewMsgUserId(from, 1);
    msg->updateLastSend(1);
    msg->notifyNewMsg();
    return Outcome::Stored;
}

// ---- one-to-one and group rules -------------------------------------------------------------------

Outcome oneToOneRules(ZPXMPP& session, Incoming& in) {
    const auto& m = in.msg;
    switch (zpmsgtype::rowOf(m->typeValue()).handler) {
    case Handler::Typing:
        platform::post(zpsession::kTypingNotification, m);
        return Outcome::NotKept;
    case Handler::FeedReminder:
        feedReminder(in);
        return Outcome::NotKept;
    case Handler::FaceToFace:
        platform::post(zpsession::kRoomFaceNotification, m);
        return Outcome::NotKept;
    case Handler::GroupFile:
        return groupFileEvent(*m);
    case Handler::ClearChat:
        chatCleared(session, *m);
        break; // the notice itself is stored below
    case Handler::ClearRoomRecord:
        roomRecordCleared(in);
        return Outcome::NotKept;
    case Handler::ContactRegistered:
        if (!zpdispatch::mayAnnounceContactRegistered(in)) {
            ZPLOG_WARN("incoming message: a contact registration not from the server, a system account or the "
                       "contact in my phone book; ignored");
            return Outcome::Refused;
        }
        platform::post(zpsession::kContactRegisteredNotification, m);
        return Outcome::NotKept;
    default:
        break;
    }
    if (m->isAddFriendMsg()) return friendMessage(m);
    if (m->isRoomControlMsg()) {
        std::string why;
        if (!zpdispatch::mayControlRoom(in, why)) {
            ZPLOG_WARN("incoming message: a room command refused ({}); not applied", why);
            return refusedOutcome(in);
        }
    }
    return storeOneToOne(*m);
}

Outcome groupRules(ZPXMPP& session, Incoming& in) {
    const auto& m = in.msg;
    const Handler handler = zpmsgtype::rowOf(m->typeValue()).handler;
    if (handler == Handler::ClearRoomRecord) return Outcome::NotKept;
    if (handler == Handler::GroupFile) return groupFileEvent(*m);
    m->isGroup = true;
    if (!m->isRoomControlMsg()) m->toUserId = in.sender;
    // (A reply's quoted message is held as JSON text already.)
    if (in.viaDictionary && handler == Handler::ClearRoomHistory) roomHistoryCleared(session, in);
    if (m->isRoomControlMsg()) {
        std::string why;
        if (!zpdispatch::mayControlRoom(in, why)) {
            ZPLOG_WARN("incoming message: a room command refused ({}); not applied", why);
            return refusedOutcome(in);
        }
    }
    if (!zpdispatch::mayNoticeAsSystem(in)) {
        ZPLOG_WARN("incoming message: a live room's notice in a system account's name, not from the room or a "
                   "system account; ignored");
        return Outcome::Refused;
    }

    Outcome outcome = Outcome::Stored;
    const bool roomCommand = m->isRoomControlMsg();
    // The history a room replays on a join (delayed on the stream) is the
    // room's past: the chat shows it, but it never becomes the
    // conversation's preview or an unread. What the feed or the sync reply
    // hands over (delayed too) was missed and counts.
    const bool roomReplay = m->isDelay && !in.viaDictionary;
    if (m->insert(in.sender)) {
        if (!roomReplay) m->updateLastSend(1);
    } else if (roomCommand) {
        if (m->typeValue() == Msg::kTypeTip && !m->haveTheMessage()) {
            ZPLOG_WARN("incoming message: a room notice could not be stored; left for the server to send again");
            return Outcome::Failed;
        }
        return Outcome::NotKept;
    } else if (m->haveTheMessage() || refusedByDesign(*m)) {
        // Stored already (the room echoing my own message, a replay) or
        // not kept by design: still news, marked as a repeat.
        m->isRepeat = true;
        outcome = Outcome::NotKept;
    } else {
        ZPLOG_WARN("incoming message: a group message could not be stored; left for the server to send again");
        return Outcome::Failed;
    }
    strongReminder(in);
    m->notifyNewMsg();
    return outcome;
}

Outcome ordinary(ZPXMPP& session, Incoming& in) {
    return in.oneToOne ? oneToOneRules(session, in) : groupRules(session, in);
}

} // namespace

nlohmann::json zpdispatch::Incoming::body() const {
    if (!ZPTextWithinNesting(bodyText, kMaxBodyNesting)) return nullptr;
    auto v = nlohmann::json::parse(bodyText, nullptr, false);
    return v.is_object() ? v : nlohmann::json();
}

void zpdispatch::endWorkOf(ZPXMPP& session, Outcome outcome, const std::string& ackId) {
    if (outcome == Outcome::Refused)
        session.endRefusedMessageWork(ackId);
    else
        session.endMessageWork(outcome != Outcome::Failed, ackId);
}

Outcome zpdispatch::dispatchByType(ZPXMPP& session, Incoming& in) {
    const auto& m = in.msg;
    if (const std::string why = zpdispatch::refusal(in); !why.empty()) {
        ZPLOG_WARN("incoming message: a message of type {} refused ({}); nothing kept", m->typeValue(), why);
        return Outcome::Refused;
    }
    switch (zpmsgtype::rowOf(m->typeValue()).handler) {
    case Handler::None: return Outcome::NotKept;
    case Handler::ReadReceipt: return readReceipt(session, in);
    case Handler::Recall: return recall(session, in);
    case Handler::ProfileChanged: platform::post(zpsession::kUserInfoChangedNotification); break;
    case Handler::Payment: paymentNotices(in); break;
    case Handler::ClearRoomHistory:
        // (The feed and the sync reply clear a room's history in the group rules.)
        if (!in.viaDictionary) roomHistoryCleared(session, in);
        break;
    case Handler::SignOut: signedOutByServer(session, in); break;
    case Handler::ShareLink: m->content = "[" + localized("ZPLink") + "]"; break;
    default: break;
    }
    return ordinary(session, in);
}

// ---- friend requests ------------------------------------------------------------------------------

bool ZPXMPP::doReceiveFriendRequest(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    return friendMessage(msg) != Outcome::Failed;
}
