// The chat screen's server results: one dispatcher by the request's path
// (kZPChatResultRoutes), each path's reply handled by its own step here or
// by the part it belongs to (history: the pager; uploads: the send
// pipeline; the room's replies: the room state). The failure and
// connection-error callbacks answer per path whether the API client shows
// its alert.

#include "QV_ZPChat_QVViewController.h"

#include "AppDelegate.h"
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
#include "ZPChatHistoryPager.h"
#include "ZPChatRoomState.h"
#include "ZPChatSendPipeline.h"
#include "ZPEmoticonNotifications.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+User.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace {

using ZPChatResultChat = QV_ZPChat_QVViewController;
using ZPChatResultMsg = QV_ZPMessageObject;

// A sticker favourite ("user/emoji/add" of type 6).
constexpr int64_t kZPChatResultStickerType = 6;
// Partner ids of the system accounts, titled by their nickname.
constexpr int64_t kZPChatResultSystemFirst = 10000;
constexpr int64_t kZPChatResultSystemLast = 10099;
// "userType" of a public account.
constexpr int64_t kZPChatResultPublicAccount = 2;

struct ZPChatResultRoute {
    std::string_view path;
    void (*handle)(ZPChatResultChat& chat, const std::shared_ptr<QV_ZPConnection>& request,
                   const nlohmann::json& dict, const nlohmann::json& array);
};

// One row per path of a success.
const ZPChatResultRoute kZPChatResultRoutes[] = {
    {zpendpoints::kVornelZinMsgs, [](ZPChatResultChat& c, const auto& r, const auto&, const auto& a) {
         c.pager().archiveReply(r, a);
     }},
    {zpendpoints::kVornelZinMucMsgs, [](ZPChatResultChat& c, const auto& r, const auto&, const auto& a) {
         c.pager().archiveReply(r, a);
     }},
    {zpendpoints::kUploadUploadServlet, [](ZPChatResultChat& c, const auto& r, const auto& d, const auto&) {
         c.sendPipeline().uploadServletResult(r, d);
     }},
    {zpendpoints::kUserGet, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.profileDidLoad(d); }},
    {zpendpoints::kRoomGet, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().roomDidLoad(d);
     }},
    {zpendpoints::kRoomMemberGet, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().membershipDidLoad(d);
     }},
    {zpendpoints::kRoomGetRoom, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().roomStateDidLoad(d);
     }},
    {zpendpoints::kRedPacketGetRedPacket, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.redPacketDidLoad(d);
     }},
    {zpendpoints::kUserGetUserMoeny, [](ZPChatResultChat&, const auto&, const auto& d, const auto&) {
         AppDelegate::shared().myMoney = ZPReal(ZPEntry(d, "balance"));
     }},
    {zpendpoints::kPublicMenuList, [](ZPChatResultChat& c, const auto&, const auto&, const auto& a) {
         c.publicMenuListDidLoad(a);
     }},
    {zpendpoints::kVornelDeleteMsg, [](ZPChatResultChat& c, const auto& r, const auto&, const auto&) { c.recallDidAnswer(r); }},
    {zpendpoints::kVornelDelectRoomMsg, [](ZPChatResultChat& c, const auto&, const auto&, const auto&) {
         c.twoWayWithdrawalDidSucceed();
     }},
    {zpendpoints::kUserEmojiAdd, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.stickerDidAdd(d); }},
    {zpendpoints::kUploadCopyFile, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.copyFileResult(d); }},
    {zpendpoints::kUserCourseUpdate, [](ZPChatResultChat&, const auto&, const auto&, const auto&) {
         ZPMyTools::showTipView(localized("ZPAlert_DeleteOK"));
         platform::NotificationCenter::defaultCenter().post("kUpdateCourseList_QVNotification");
     }},
    {zpendpoints::kUserOpenMeet, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.meetingDidOpen(d);
     }},
};

bool zpChatResultIs(const std::shared_ptr<QV_ZPConnection>& request, std::string_view path) {
    return request && request->action == path;
}

void zpChatResultStopWait() { QV_ZPProgressIndicator::sharedInstance()->stop(); }

std::string zpChatResultAction(const std::shared_ptr<QV_ZPConnection>& request) {
    return request ? request->action : std::string();
}

} // namespace

void QV_ZPChat_QVViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                             const nlohmann::json& dict, const nlohmann::json& array) {
    if (!aDownload) return;
    if (!zpChatResultIs(aDownload, zpendpoints::kRedPacketGetRedPacket)) zpChatResultStopWait();
    for (const auto& route : kZPChatResultRoutes) {
        if (aDownload->action != route.path) continue;
        route.handle(*this, aDownload, dict, array);
        return;
    }
    ZPLOG_DEBUG("chat screen: reply of {} not handled", aDownload->action);
}

int QV_ZPChat_QVViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const nlohmann::json& dict) {
    if (zpChatResultIs(aDownload, zpendpoints::kUploadUploadServlet)) sendPipeline().QV_doUploadError(aDownload);
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} failed", zpChatResultAction(aDownload));
    if (zpChatResultIs(aDownload, zpendpoints::kVornelZinMsgs) || zpChatResultIs(aDownload, zpendpoints::kVornelZinMucMsgs))
        pager().archiveFailed(aDownload);
    if (zpChatResultIs(aDownload, zpendpoints::kRedPacketGetRedPacket)) {
        // The details show the server's state of the packet.
        redPacketDidFail(dict);
        return 0;
    }
    if (zpChatResultIs(aDownload, zpendpoints::kRoomGetRoom)) {
        roomState().roomStateDidFail(dict);
        return 0;
    }
    // A refused sticker or withdrawal: the server says why.
    if (zpChatResultIs(aDownload, zpendpoints::kUserEmojiAdd) || zpChatResultIs(aDownload, zpendpoints::kVornelDelectRoomMsg))
        return 1;
    return 0;
}

int QV_ZPChat_QVViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const ZPConnectionError&) {
    if (zpChatResultIs(aDownload, zpendpoints::kUploadUploadServlet)) sendPipeline().QV_doUploadError(aDownload);
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} did not reach the server", zpChatResultAction(aDownload));
    if (zpChatResultIs(aDownload, zpendpoints::kVornelZinMsgs) || zpChatResultIs(aDownload, zpendpoints::kVornelZinMucMsgs))
        pager().archiveFailed(aDownload);
    return 0;
}

void QV_ZPChat_QVViewController::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) {
    if (zpChatResultIs(aDownload, zpendpoints::kVornelDeleteMsg)) QV_ZPProgressIndicator::sharedInstance()->start();
}

// ---- the replies ---------------------------------------------------------------------------

void QV_ZPChat_QVViewController::profileDidLoad(const nlohmann::json& dict) {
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
            if (id >= kZPChatResultSystemFirst && id <= kZPChatResultSystemLast) {
                setTitle(named ? chatPerson_->userNickname : nickname);
            } else if (named) {
                const bool remark = chatPerson_->remarkName && !chatPerson_->remarkName->empty();
                setTitle(remark ? *chatPerson_->remarkName : chatPerson_->userNickname);
            } else {
                setTitle(nickname);
            }
            if (ZPInteger(ZPValueIn(dict, "userType")) == kZPChatResultPublicAccount)
                ZPServer::sharedServer().users().QV_getPublicMenuListWithUserId(chatPerson_->userId,
                                                                                asReceiver());
        }
        return;
    }
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    if (room) room->setNickNameForUser(user);
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_user = user;
    profile->isAddFriend = ZPInteger32(user->isAddFirend);
    profile->qv_isJustShow = !courseId.empty();
    profile->qv_fromAddType = 3;
    profile->init();
    if (auto& navigation = AppDelegate::shared().navigation) navigation->pushViewController(profile, true);
}

void QV_ZPChat_QVViewController::stickerDidAdd(const nlohmann::json& dict) {
    if (ZPInteger(ZPValueIn(dict, "type")) == kZPChatResultStickerType) {
        if (const auto& me = ZPServer::sharedServer().myself) {
            if (!me->favorites.is_array()) me->favorites = nlohmann::json::array();
            me->favorites.push_back(dict);
        }
        platform::NotificationCenter::defaultCenter().post(zpemoticon::kFavoritesRefreshNotification);
    }
    ZPMyTools::showTipView(localized("ZP_CollectionSuccess"));
    // Multi-select mode ends; the chat stays.
    if (isSelectMore) leaveSelectMore();
}

