// Red packets and transfers in the chat: the wallet screens opened from the
// more panel, their results as messages, and taps on their bubbles.

#include "QV_ZPChat_QVViewController.h"

#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPGetPacketList.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "RedPacketView.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatEventHandler.h"
#include "ZPChatSendPipeline.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using ZPChatMoneyMsg = QV_ZPMessageObject;

// A red packet's fileSize once it has been taken.
constexpr int64_t kZPChatMoneyTaken = 2;
// fileName of a password packet.
constexpr const char* kZPChatMoneyPasswordKind = "3";
// What is left of a packet below this counts as nothing.
constexpr double kZPChatMoneyNothingLeft = 0.01;

// Asks the server for the user's balance and hands the answer to the chat's balanceReply. The
// packet and transfer results and the finished card call it as their last step, also when the
// reply carried no id and no message was written.
void zpChatMoneyRefreshBalance(QV_ZPChat_QVViewController& chat) {
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(chat.balanceReply());
}

// The text with its first "%@" replaced.
std::string zpChatMoneyFormat(std::string format, const std::string& value) {
    // Only the first "%@" is filled, and a format without one comes back as it was, leaving the
    // value out. "Opened %@'s packet" with "Ann" becomes "Opened Ann's packet".
    const auto mark = format.find("%@");
    if (mark != std::string::npos) format.replace(mark, 2, value);
    return format;
}

} // namespace

// ---- the wallet screens ----------------------------------------------------------------------

namespace {

// The red-packet screen for this chat, once the send checks let it open.
std::shared_ptr<QV_ZPSendRedPacket_QVViewController> zpChatMoneyPacketScreen(QV_ZPChat_QVViewController& chat) {
    // The keyboard goes down before the checks, so it is gone even when they refuse.
    chat.hideKeyboard(true);
    // Either check returning true refuses the screen, and the first one doing so skips the second.
    // Callers get a null pointer then and have to leave without pushing anything.
    if (chat.showDisableSay() || chat.sendMsgCheck()) return nullptr;
    auto screen = std::make_shared<QV_ZPSendRedPacket_QVViewController>();
    screen->delegate = std::static_pointer_cast<QV_ZPSendRedPacket_QVViewControllerDelegate>(chat.sharedSelf());
    return screen;
}

} // namespace

void QV_ZPChat_QVViewController::sendGift() {
    auto screen = zpChatMoneyPacketScreen(*this);
    if (!screen) return;
    screen->isRoom = false;
    // With no chat person the receiver is an empty string. The fields are filled before init()
    // here and in the other openers, so that init() finds them set.
    screen->qv_toUserId = chatPerson() ? chatPerson()->userId : std::string();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_ZPChat_QVViewController::sendGiftToRoom() {
    auto screen = zpChatMoneyPacketScreen(*this);
    if (!screen) return;
    screen->isRoom = true;
    screen->qv_roomJid = roomJid.value_or("");
    screen->qv_roomId = roomId.value_or("");
    screen->room = room;
    // The count is taken from the member store, not from the room object handed over above. A
    // lookup without a result counts as an empty list, so memberCount, which is text, becomes "0".
    const auto members = memberData::fetchAllMembers(roomId.value_or("")).value_or(memberData::MemberList{});
    screen->memberCount = std::to_string(members.size());
    screen->init();
    ZPNavigation::push(screen);
}

void QV_ZPChat_QVViewController::onTransfer() {
    hideKeyboard(true);
    // A transfer is a send like any other: muted, removed or blocked, none.
    if (showDisableSay() || sendMsgCheck()) return;
    auto screen = std::make_shared<QV_ZPTransfer_QVViewController>();
    screen->qv_user = chatPerson();
    screen->delegate = std::static_pointer_cast<QV_ZPTransfer_QVViewControllerDelegate>(sharedSelf());
    screen->init();
    ZPNavigation::push(screen);
}

// ---- what the wallet screens made ---------------------------------------------------------------

namespace {

// Shared by both packet delegates, which differ in the message type alone. The reply's id, greet
// and type become objectId, content and fileName: {"id":"77","greet":"Luck","type":"3"} gives a
// message for packet 77 whose fileName "3" makes QV_onDidRedPacket treat it as a password packet.
void zpChatMoneySendPacket(QV_ZPChat_QVViewController& chat, const nlohmann::json& dict, int type) {
    chat.hideKeyboard(false);
    const std::string id = ZPTextOrEmpty(ZPEntry(dict, "id"));
    // A message without the packet's id could not be opened later, since a tap asks the server by
    // objectId. So none is written, and only the balance is refreshed.
    if (!id.empty()) {
        auto msg = chat.sendPipeline().messageTo({});
        msg->type = type;
        msg->isReadDel = 0;
        msg->content = ZPTextOrEmpty(ZPEntry(dict, "greet"));
        msg->setFileName(ZPTextOrEmpty(ZPEntry(dict, "type")));
        msg->objectId = id;
        // Stored first, then handed to the session, then shown. Keep the store ahead of the send,
        // as it is the store that gives a message its id.
        msg->insert(chat.roomJid);
        chat.sendPipeline().handToSession(msg);
        chat.QV_show_QVOneMsg(msg);
        // Showing it lists it among the packets a typed password may open;
        // outside the list (a mass send) it is listed here, once.
        auto& packets = chat.orderRedPacketArray;
        // The comparison is by pointer, so it finds this very message object and not another one
        // for the same packet.
        if (std::find(packets.begin(), packets.end(), msg) == packets.end()) packets.push_back(msg);
    } else {
        ZPLOG_WARN("chat: a red-packet reply without an id; no message");
    }
    zpChatMoneyRefreshBalance(chat);
}

} // namespace

void QV_ZPChat_QVViewController::sendRedPacketDelegate(const nlohmann::json& dict) {
    zpChatMoneySendPacket(*this, dict, ZPChatMoneyMsg::kTypeRedPacket);
}

void QV_ZPChat_QVViewController::sendReceiveRedPacketDelegate(const nlohmann::json& dict) {
    zpChatMoneySendPacket(*this, dict, ZPChatMoneyMsg::kTypeExclusiveRedPacket);
}

void QV_ZPChat_QVViewController::transferToUser(const nlohmann::json& dict) {
    hideKeyboard(false);
    const std::string id = ZPTextOrEmpty(ZPEntry(dict, "id"));
    const auto& person = chatPerson();
    // Both an id and a person are needed. If either is missing no message is written, the warning
    // below is logged, and the balance is still refreshed.
    if (!id.empty() && person) {
        auto msg = std::make_shared<ZPChatMoneyMsg>();
        msg->setTimeSend(platform::wallNow());
        msg->fromUserId = ZPXMPP::myUserId();
        msg->toUserId = person->userId;
        // A transfer goes to one person, so the message is marked as no group's, and both the
        // store and the session get no room below.
        msg->isGroup = false;
        msg->type = ZPChatMoneyMsg::kTypeTransfer;
        // The amount travels as the message's text and the remark in fileName:
        // {"id":"5","money":"20.00","remark":"lunch"} gives content "20.00" and fileName "lunch".
        msg->content = ZPTextOrEmpty(ZPEntry(dict, "money"));
        msg->setFileName(ZPTextOrEmpty(ZPEntry(dict, "remark")));
        msg->objectId = id;
        // Still waiting for its delivery, unlike the local notice in redPacketCardDidFinish, which
        // starts at 1.
        msg->isSend = 0;
        msg->isRead = 0;
        msg->isReadDel = 0;
        msg->insert(std::nullopt);
        ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);
        QV_show_QVOneMsg(msg);
    } else {
        ZPLOG_WARN("chat: a transfer reply without an id; no message");
    }
    zpChatMoneyRefreshBalance(*this);
}

// ---- taps on the bubbles -------------------------------------------------------------------------

void QV_ZPChat_QVViewController::QV_onDidRedPacket(const MsgRef& msg) {
    if (!msg) {
        ZPLOG_WARN("chat: a red-packet tap without its message; ignored");
        return;
    }
    if (recording) return;
    hideKeyboard(false);
    const bool password = msg->fileName().value_or("") == kZPChatMoneyPasswordKind;
    // On a red packet fileSize holds the taken mark instead of a size. A message without the field
    // counts as not taken.
    const bool taken = msg->fileSize.value_or(0) == kZPChatMoneyTaken;
    // Three conditions lead to the phrase: a password packet, not taken, from somebody else. With
    // fileName "3" and no fileSize, another's packet fills the input and no request is made; once
    // fileSize is 2, or when the packet is the user's own, the tap goes on to the server like any
    // other.
    if (password && !taken && msg->fromUserId.value_or("") != ZPXMPP::myUserId()) {
        // The phrase goes into the input for the user to send.
        if (auto& input = composer().messageText) {
            // This replaces whatever was typed before, so the footer is laid out again for the new
            // text.
            input->setText(msg->content.value_or(""));
            composer().setTableFooterFrame(*input);
        }
        return;
    }
    // The indicator started here is stopped by redPacketDidLoad, redPacketDidFail or
    // QV_showRedPacket. A new way of handling the reply has to stop it as well, or it stays on
    // screen.
    QV_ZPProgressIndicator::sharedInstance()->start();
    ZPServer::sharedServer().wallet().QV_getRedPacketWithMsg(msg->objectId.value_or(""), redPacketReply());
}

void QV_ZPChat_QVViewController::QV_onDidTransfer(const MsgRef& ref) {
    if (!ref) {
        ZPLOG_WARN("chat: a transfer tap without its message; ignored");
        return;
    }
    if (recording) return;
    hideKeyboard(false);
    auto detail = std::make_shared<QV_ZPTransferDeatil_QVVC>();
    detail->qv_msg = ref;
    // A member function without its object; the delegate set next supplies the chat it belongs to.
    detail->onResend = &QV_ZPChat_QVViewController::QV_onResend;
    detail->delegate = std::static_pointer_cast<ZPSelectorTarget>(sharedSelf());
    detail->init();
    ZPNavigation::push(detail);
}

void QV_ZPChat_QVViewController::QV_onResend(const MsgRef& msg) {
    if (!msg || !chatPerson()) return;
    // Checked again at this point, because the user may have been muted or blocked while the
    // details were open.
    if (showDisableSay() || sendMsgCheck()) return;
    // A copy of its own: the transfer's record stays, the store gives the
    // copy a new id.
    auto reminder = QV_ZPTransferDeatil_QVVC::reminderOf(*msg, chatPerson()->userId);
    reminder->insert(std::nullopt);
    ZPXMPP::sharedInstance().sendMessage(reminder, std::nullopt);
    QV_show_QVOneMsg(reminder);
}

// ---- the packet's reply and its card -----------------------------------------------------------

void QV_ZPChat_QVViewController::openRedPacketDetail(const nlohmann::json& dict) {
    auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
    detail->qv_dataDict = dict;
    // The same test as for the card in QV_showRedPacket, so the details and the card agree on
    // whether this is a group's packet.
    detail->isGroup = room && room->roomId && !room->roomId->empty();
    detail->init();
    ZPNavigation::push(detail);
}

// Chooses between the details and the card. A packet the user has a receipt for opens the details.
// Otherwise a group shows the card, even for the user's own packet, unless isDidRedPacketRemind
// asks for the details; a one-to-one chat shows the details for the user's own packet and the card
// for the other person's.
void QV_ZPChat_QVViewController::redPacketDidLoad(const nlohmann::json& dict) {
    redPacketDict = dict;
    const std::string sender = ZPTextOrEmpty(ZPEntry(dict, "packet", "userId"));
    // Taken already (on another device, or its mark was lost): the details,
    // and the bubble marked opened; the card would offer it again.
    const int64_t me = ZPIntegerOfText(ZPXMPP::myUserId());
    const auto receipts = QV_ZPGetPacketList::getPackList(dict);
    // Receipts are matched by the number in the user id, not by its text.
    if (std::any_of(receipts.begin(), receipts.end(), [me](const auto& r) { return ZPIntegerOfText(r->userId) == me; })) {
        // The flag serves one reply. Left set, it would send the next untaken group packet
        // straight to its details, and the user would not be offered the card.
        isDidRedPacketRemind = false;
        QV_ZPProgressIndicator::sharedInstance()->stop();
        const std::string id = ZPTextOrEmpty(ZPEntry(dict, "packet", "id"));
        // The marks go by the packet's id, which the packet's message carries as its objectId.
        // Without one the details still open.
        if (!id.empty()) {
            events().changeMessageRedPacketStatus(id);
            events().changeMessageArrFileSize(id);
        }
        openRedPacketDetail(dict);
        return;
    }
    if (isGroup()) {
        if (isDidRedPacketRemind) {
            isDidRedPacketRemind = false;
            QV_ZPProgressIndicator::sharedInstance()->stop();
            openRedPacketDetail(dict);
        } else {
            QV_showRedPacket(dict);
        }
        return;
    }
    QV_ZPProgressIndicator::sharedInstance()->stop();
    if (sender == ZPXMPP::myUserId()) openRedPacketDetail(dict);
    else QV_showRedPacket(dict);
}

// A refused request still shows the details, built from the refusal's own data. The remind flag is
// cleared here too, so it cannot reach a later packet, and redPacketDict keeps its earlier value.
void QV_ZPChat_QVViewController::redPacketDidFail(const nlohmann::json& dict) {
    isDidRedPacketRemind = false;
    QV_ZPProgressIndicator::sharedInstance()->stop();
    openRedPacketDetail(dict);
}

void QV_ZPChat_QVViewController::QV_showRedPacket(const nlohmann::json& dict) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    auto card = RedPacketView::initWithRedPacketInfo(dict);
    card->isGroup = room && room->roomId && !room->roomId->empty();
    // The card may outlast the chat, so it holds the chat weakly; an answer that comes after the
    // chat is gone does nothing.
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    card->redPocketBlock = [weak](const nlohmann::json& reply, bool opened) {
        if (auto self = weak.lock()) self->redPacketCardDidFinish(reply, opened);
    };
    card->showRedPacket();
}

std::string QV_ZPChat_QVViewController::redPacketTakenText(const nlohmann::json& packet, const std::string& myUserId) {
    if (ZPTextOrEmpty(ZPEntry(packet, "userId")) == myUserId) {
        // A sentence of its own: "your own" takes no possessive.
        char over[64];
        // The rest is rounded to two decimals before it is compared, so the test sees the amount
        // as it would be printed. 0.004 becomes "0.00" and counts as all taken; 0.006 becomes
        // "0.01", which is not below the limit, so the closing sentence is left off.
        std::snprintf(over, sizeof over, "%.2f", ZPReal(ZPEntry(packet, "over")));
        const bool allTaken = std::strtod(over, nullptr) < kZPChatMoneyNothingLeft;
        return localized("ZP_YouOpenedOwnRedPacket") + (allTaken ? localized("ZP_RedPacketOver") : std::string());
    }
    return zpChatMoneyFormat(localized("ZP_GetRedPacketFromFriend"), ZPTextOrEmpty(ZPEntry(packet, "userName")));
}

// Ends the card. Not opened means the user asked for the details, and nothing is marked. Opened
// marks the packet taken, adds a notice line in a group and refreshes the balance.
void QV_ZPChat_QVViewController::redPacketCardDidFinish(const nlohmann::json& reply, bool opened) {
    redPacketDict = reply;
    if (!opened) {
        openRedPacketDetail(reply);
        return;
    }
    const nlohmann::json& packet = ZPValueIn(reply, "packet");
    const std::string id = ZPTextOrEmpty(ZPEntry(packet, "id"));
    // A missing id skips the marks alone; the notice and the balance follow all the same.
    if (id.empty()) {
        ZPLOG_WARN("chat: an opened red packet's reply names no packet; nothing marked");
    } else {
        events().changeMessageRedPacketStatus(id);
        events().changeMessageArrFileSize(id);
    }
    composer().doEndEdit();
    if (isGroup()) {
        auto notice = std::make_shared<ZPChatMoneyMsg>();
        notice->setTimeSend(platform::wallNow());
        notice->fromUserId = ZPXMPP::myUserId();
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*roomJid);
        // The room's own row names the receiver, and the room's JID stands in when there is no
        // such row.
        notice->toUserId = row ? row->userId : *roomJid;
        notice->isGroup = true;
        notice->type = ZPChatMoneyMsg::kTypeTip;
        notice->content = redPacketTakenText(packet, ZPXMPP::myUserId());
        notice->objectId = id;
        // A local line that never goes out: nothing to wait for.
        notice->isSend = 1;
        notice->isRead = 1;
        notice->isReadDel = 0;
        notice->insert(roomJid);
        QV_show_QVOneMsg(notice);
    }
    zpChatMoneyRefreshBalance(*this);
}
