// The chat screen's replies: one per request (ZPReply), those several calls
// share made here, each handing the reply to one step here or to the part
// it belongs to (history: the pager; uploads: the send pipeline; the
// room's replies: the room state). Every success but the red packet's
// stops the wait indicator first; a refusal or a transport error stops it,
// is logged and shows nothing unless a reply says otherwise.

#include "QV_ZPChat_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ZPChatRoomState.h"
#include "ZPChatNotifications.h"
#include "ZPEmoticonNotifications.h"
#include "ZPFriendRelation.h"
#include "ZPSystemAccounts.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+User.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

namespace {

// A sticker favourite ("user/emoji/add" of type 6).
constexpr int64_t kZPChatResultStickerType = 6;

// The indicator is one shared instance, so this ends whatever wait is showing, not only the one of
// the reply at hand.
void zpChatResultStopWait() { QV_ZPProgressIndicator::sharedInstance()->stop(); }

// A missing request gives an empty name, so the log lines below need no null test of their own.
std::string zpChatResultAction(const ZPReply::Request& request) { return request ? request->action : std::string(); }

} // namespace

// ---- the replies ---------------------------------------------------------------------------

void QV_ZPChat_QVViewController::requestRefused(const ZPReply::Request& request) {
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} failed", zpChatResultAction(request));
}

void QV_ZPChat_QVViewController::requestNotConnected(const ZPReply::Request& request) {
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} did not reach the server", zpChatResultAction(request));
}

// Wraps the success step already set on the reply, so call it after ok is filled in; a step
// assigned later would replace the wrapper. The wait also ends when there is no step at all.
// Refusals and transport errors are not touched here, as requestRefused and requestNotConnected
// stop the wait themselves.
void QV_ZPChat_QVViewController::stopsWaitingFirst(ZPReply& reply) {
    reply.ok = [ok = std::move(reply.ok)](const ZPReply::Request& request, const nlohmann::json& dict,
                                          const nlohmann::json& array) {
        zpChatResultStopWait();
        if (ok) ok(request, dict, array);
    };
}

// The base the other replies build on: it sets the two failure paths and no success step. The
// screen is held weakly, so a pending request does not keep a closed chat alive. Returning 0 keeps
// the failure from being shown to the person.
ZPReplyBuilder QV_ZPChat_QVViewController::chatReply() {
    return zpreply(weak_from_this())
        .onFail([](const ZPReply::Request& request, const nlohmann::json&) {
            requestRefused(request);
            return 0;
        })
        .onError([](const ZPReply::Request& request, const ZPConnectionError&) {
            requestNotConnected(request);
            return 0;
        });
}

ZPReplyBuilder QV_ZPChat_QVViewController::roomReply() {
    return chatReply([this](const nlohmann::json& dict) { roomState().roomDidLoad(dict); });
}

// Starts from the chatReply without a step and adds its own with onOk, which is how it avoids the
// stop that the other replies get on success.
ZPReplyBuilder QV_ZPChat_QVViewController::redPacketReply() {
    // The wait indicator stays for the opening card or the details.
    return chatReply()
        .onOk([this](const nlohmann::json& dict) { redPacketDidLoad(dict); })
        .onFail([this](const ZPReply::Request& request, const nlohmann::json& dict) {
            // This handler stands in for the general one, so it has to stop the wait and log by
            // itself before it passes the body on.
            requestRefused(request);
            // The details show the server's state of the packet.
            redPacketDidFail(dict);
            return 0;
        });
}

// The recall step receives the request and not the body: what was recalled is known from what was
// asked. The indicator started here is stopped on every outcome, by the success wrapper or by one
// of the two failure handlers.
ZPReplyBuilder QV_ZPChat_QVViewController::deleteReply() {
    return chatReply([this](const ZPReply::Request& request, const nlohmann::json&, const nlohmann::json&) {
               recallDidAnswer(request);
           })
        .onStart([] { QV_ZPProgressIndicator::sharedInstance()->start(); });
}

// Differs from the base in the refusal only: returning 1 instead of 0 lets the server's reason be
// shown. A transport error stays silent.
ZPReplyBuilder QV_ZPChat_QVViewController::favouriteReply() {
    return chatReply([this](const nlohmann::json& dict) { stickerDidAdd(dict); })
        .onFail([](const ZPReply::Request& request, const nlohmann::json&) {
            requestRefused(request);
            // The server says why.
            return 1;
        });
}

ZPReplyBuilder QV_ZPChat_QVViewController::meetingReply() {
    return chatReply([this](const nlohmann::json& dict) { meetingDidOpen(dict); });
}

ZPReplyBuilder QV_ZPChat_QVViewController::profileReply() {
    return chatReply([this](const nlohmann::json& dict) { profileDidLoad(dict); });
}

// The balance goes to the app-wide hooks, so this step needs nothing from the screen and captures
// nothing.
ZPReplyBuilder QV_ZPChat_QVViewController::balanceReply() {
    return chatReply([](const nlohmann::json& dict) { AppDelegateHooks::shared().storeBalanceReply(dict); });
}

ZPReplyBuilder QV_ZPChat_QVViewController::courseReply() {
    return chatReply([] {
        ZPMyTools::showTipView(localized("ZPAlert_DeleteOK"));
        platform::post(zpchat::kUpdateCourseListNotification);
    });
}

ZPReplyBuilder QV_ZPChat_QVViewController::publicMenuReply() {
    // The menu arrives as a list, so this step takes the array argument and ignores the object.
    return chatReply([this](const nlohmann::json&, const nlohmann::json& array) { publicMenuListDidLoad(array); });
}

// ---- what the replies do --------------------------------------------------------------------

void QV_ZPChat_QVViewController::profileDidLoad(const nlohmann::json& dict) {
    // Returning before firstGetUser is set means a malformed first reply does not use up the first
    // load; the next good one still sets up the chat.
    if (!dict.is_object()) {
        ZPLOG_WARN("chat screen: a profile reply without a profile; ignored");
        return;
    }
    if (!firstGetUser && courseId.empty()) {
        isBeenBlack = ZPInteger32(ZPValueIn(ZPValueIn(dict, "friends"), "isBeenBlack"));
        friendStatus = ZPInteger32(ZPValueIn(ZPValueIn(dict, "friends"), "status"));
        firstGetUser = true;
        onlinestate = ZPTruth(ZPEntry(dict, "onlinestate"));
        const std::string nickname = ZPTextOrEmpty(ZPEntry(dict, "nickname"));
        if (chatPerson_) {
            const int64_t id = ZPIntegerOfText(chatPerson_->userId);
            const bool named = !chatPerson_->userNickname.empty();
            // Three sources compete for the title. With nickname "Ann" and remark "Sis", an
            // ordinary user is titled "Sis", but a system account "Ann", as its remark is not
            // consulted. Without a stored nickname the one from the reply is used, even if a
            // remark exists.
            if (zpaccount::isSystemId(id)) { // a system account: titled by its nickname
                setTitle(named ? chatPerson_->userNickname : nickname);
            } else if (named) {
                const bool remark = chatPerson_->remarkName && !chatPerson_->remarkName->empty();
                setTitle(remark ? *chatPerson_->remarkName : chatPerson_->userNickname);
            } else {
                setTitle(nickname);
            }
            // Only a public account has a menu to ask for; the answer comes back through
            // publicMenuReply.
            if (ZPInteger(ZPValueIn(dict, "userType")) == zpfriend::kPublicAccountType)
                ZPServer::sharedServer().users().QV_getPublicMenuListWithUserId(chatPerson_->userId, publicMenuReply());
        }
        return;
    }
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    // Runs before the page is built, so the page gets the user with whatever name the room has
    // applied.
    if (room) room->setNickNameForUser(user);
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_user = user;
    profile->isAddFriend = ZPInteger32(user->profile().isAddFirend);
    profile->qv_isJustShow = !courseId.empty();
    profile->qv_fromAddType = 3;
    // The page is initialised after its fields are set and before it is pushed, so init can
    // already use them.
    profile->init();
    ZPNavigation::push(profile);
}

void QV_ZPChat_QVViewController::stickerDidAdd(const nlohmann::json& dict) {
    if (ZPInteger(ZPValueIn(dict, "type")) == kZPChatResultStickerType) {
        if (const auto& me = ZPServer::sharedServer().myself) {
            // push_back on a JSON value that is neither an array nor null throws, so anything else
            // is first replaced by an empty list.
            if (!me->profile().favorites.is_array()) me->profile().favorites = nlohmann::json::array();
            me->profile().favorites.push_back(dict);
        }
        platform::post(zpemoticon::kFavoritesRefreshNotification);
    }
    // Shown for each kind of favourite; only stickers also change the list and post the refresh
    // above.
    ZPMyTools::showTipView(localized("ZP_CollectionSuccess"));
    // Multi-select mode ends; the chat stays.
    if (isSelectMore) leaveSelectMore();
}

