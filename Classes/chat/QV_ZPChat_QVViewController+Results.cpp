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

// The paths the screen's requests go to.
constexpr const char* kZPChatResultHistory = "vornel/zin_msgs";
constexpr const char* kZPChatResultRoomHistory = "vornel/zin_muc_msgs";
constexpr const char* kZPChatResultUpload = "upload/UploadServlet";
constexpr const char* kZPChatResultUser = "user/get";
constexpr const char* kZPChatResultRoom = "room/get";
constexpr const char* kZPChatResultMember = "room/member/get";
constexpr const char* kZPChatResultRoomState = "room/getRoom";
constexpr const char* kZPChatResultRedPacket = "redPacket/getRedPacket";
constexpr const char* kZPChatResultMoney = "user/getUserMoeny";
constexpr const char* kZPChatResultPublicMenu = "public/menu/list";
constexpr const char* kZPChatResultRecall = "vornel/deleteMsg";
// The group's history withdrawn for everybody (asked with a leading "/").
constexpr const char* kZPChatResultTwoWayClear = "/vornel/delectRoomMsg";
constexpr const char* kZPChatResultSticker = "user/emoji/add";
constexpr const char* kZPChatResultCourse = "user/course/update";
constexpr const char* kZPChatResultMeeting = "user/openMeet";

// A sticker favourite ("user/emoji/add" of type 6).
constexpr int64_t kZPChatResultStickerType = 6;
// Partner ids of the system accounts, titled by their nickname.
constexpr int64_t kZPChatResultSystemFirst = 10000;
constexpr int64_t kZPChatResultSystemLast = 10099;
// "userType" of a public account.
constexpr int64_t kZPChatResultPublicAccount = 2;

struct ZPChatResultRoute {
    const char* path;
    void (*handle)(ZPChatResultChat& chat, const std::shared_ptr<QV_ZPConnection>& request,
                   const nlohmann::json& dict, const nlohmann::json& array);
};

// One row per path of a success.
const ZPChatResultRoute kZPChatResultRoutes[] = {
    {kZPChatResultHistory, [](ZPChatResultChat& c, const auto& r, const auto&, const auto& a) {
         c.pager().archiveReply(r, a);
     }},
    {kZPChatResultRoomHistory, [](ZPChatResultChat& c, const auto& r, const auto&, const auto& a) {
         c.pager().archiveReply(r, a);
     }},
    {kZPChatResultUpload, [](ZPChatResultChat& c, const auto& r, const auto& d, const auto&) {
         c.sendPipeline().uploadServletResult(r, d);
     }},
    {kZPChatResultUser, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.profileDidLoad(d); }},
    {kZPChatResultRoom, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().roomDidLoad(d);
     }},
    {kZPChatResultMember, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().membershipDidLoad(d);
     }},
    {kZPChatResultRoomState, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.roomState().roomStateDidLoad(d);
     }},
    {kZPChatResultRedPacket, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
         c.redPacketDidLoad(d);
     }},
    {kZPChatResultMoney, [](ZPChatResultChat&, const auto&, const auto& d, const auto&) {
         AppDelegate::shared().myMoney = ZPReal(ZPEntry(d, "balance"));
     }},
    {kZPChatResultPublicMenu, [](ZPChatResultChat& c, const auto&, const auto&, const auto& a) {
         c.publicMenuListDidLoad(a);
     }},
    {kZPChatResultRecall, [](ZPChatResultChat& c, const auto& r, const auto&, const auto&) { c.recallDidAnswer(r); }},
    {kZPChatResultTwoWayClear, [](ZPChatResultChat& c, const auto&, const auto&, const auto&) {
         c.twoWayWithdrawalDidSucceed();
     }},
    {kZPChatResultSticker, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.stickerDidAdd(d); }},
    {"upload/copyFile", [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) { c.copyFileResult(d); }},
    {kZPChatResultCourse, [](ZPChatResultChat&, const auto&, const auto&, const auto&) {
         ZPMyTools::showTipView(localized("ZPAlert_DeleteOK"));
         platform::NotificationCenter::defaultCenter().post("kUpdateCourseList_QVNotification");
     }},
    {kZPChatResultMeeting, [](ZPChatResultChat& c, const auto&, const auto& d, const auto&) {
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
    if (!zpChatResultIs(aDownload, kZPChatResultRedPacket)) zpChatResultStopWait();
    for (const auto& route : kZPChatResultRoutes) {
        if (aDownload->action != route.path) continue;
        route.handle(*this, aDownload, dict, array);
        return;
    }
    ZPLOG_DEBUG("chat screen: reply of {} not handled", aDownload->action);
}

int QV_ZPChat_QVViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const nlohmann::json& dict) {
    if (zpChatResultIs(aDownload, kZPChatResultUpload)) sendPipeline().QV_doUploadError(aDownload);
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} failed", zpChatResultAction(aDownload));
    if (zpChatResultIs(aDownload, kZPChatResultHistory) || zpChatResultIs(aDownload, kZPChatResultRoomHistory))
        pager().archiveFailed(aDownload);
    if (zpChatResultIs(aDownload, kZPChatResultRedPacket)) {
        // The details show the server's state of the packet.
        redPacketDidFail(dict);
        return 0;
    }
    if (zpChatResultIs(aDownload, kZPChatResultRoomState)) {
        roomState().roomStateDidFail(dict);
        return 0;
    }
    // A refused sticker or withdrawal: the server says why.
    if (zpChatResultIs(aDownload, kZPChatResultSticker) || zpChatResultIs(aDownload, kZPChatResultTwoWayClear))
        return 1;
    return 0;
}

int QV_ZPChat_QVViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const ZPConnectionError&) {
    if (zpChatResultIs(aDownload, kZPChatResultUpload)) sendPipeline().QV_doUploadError(aDownload);
    zpChatResultStopWait();
    ZPLOG_INFO("chat screen: {} did not reach the server", zpChatResultAction(aDownload));
    if (zpChatResultIs(aDownload, kZPChatResultHistory) || zpChatResultIs(aDownload, kZPChatResultRoomHistory))
        pager().archiveFailed(aDownload);
    return 0;
}

void QV_ZPChat_QVViewController::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) {
    if (zpChatResultIs(aDownload, kZPChatResultRecall)) QV_ZPProgressIndicator::sharedInstance()->start();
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

