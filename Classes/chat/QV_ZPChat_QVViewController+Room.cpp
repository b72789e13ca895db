// The group's state in the chat (mute, members, room events) and the
// screen's server results, one dispatcher by the request's path.

#include "QV_ZPChat_QVViewController.h"

#include "Log.h"
#include "QV_ZPConnection.h"
#include "ZPChatHistoryPager.h"
#include "ZPChatSendPipeline.h"

namespace {

bool zpChatRoomIsHistoryAction(const std::shared_ptr<QV_ZPConnection>& request) {
    return request && (request->action == "vornel/zin_msgs" || request->action == "vornel/zin_muc_msgs");
}

// The group's history withdrawn for everybody (asked with a leading "/").
bool zpChatRoomIsWithdrawal(const std::shared_ptr<QV_ZPConnection>& request) {
    return request && (request->action == "/vornel/delectRoomMsg" || request->action == "vornel/delectRoomMsg");
}

// The API's file upload (the object store's fallback).
constexpr const char* kZPChatRoomUploadPath = "upload/UploadServlet";

} // namespace

bool QV_ZPChat_QVViewController::showDisableSay() {
    // The personal and mute-all checks come with the room state; until
    // then nobody counts as muted.
    return false;
}

void QV_ZPChat_QVViewController::onMember() { logNotBuilt("onMember: the group information page"); }

void QV_ZPChat_QVViewController::createRoom() { logNotBuilt("createRoom: the chat settings"); }

void QV_ZPChat_QVViewController::onQuitRoom(const Notification&) { logNotBuilt("onQuitRoom"); }

void QV_ZPChat_QVViewController::onReceiveRoomRemind(const Notification&) { logNotBuilt("onReceiveRoomRemind"); }

void QV_ZPChat_QVViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                             const nlohmann::json& dict, const nlohmann::json& array) {
    if (zpChatRoomIsHistoryAction(aDownload)) return pager().archiveReply(aDownload, array);
    if (aDownload && aDownload->action == "public/menu/list") return publicMenuListDidLoad(array);
    if (aDownload && aDownload->action == kZPChatRoomUploadPath) {
        sendPipeline().uploadServletResult(aDownload, dict);
        return;
    }
    if (zpChatRoomIsWithdrawal(aDownload)) return twoWayWithdrawalDidSucceed();
    if (aDownload && aDownload->action == "upload/copyFile") return copyFileResult(dict);
    ZPLOG_DEBUG("chat screen: reply of {} not handled yet", aDownload ? aDownload->action : std::string());
}

int QV_ZPChat_QVViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const nlohmann::json&) {
    if (aDownload && aDownload->action == kZPChatRoomUploadPath) {
        sendPipeline().QV_doUploadError(aDownload);
        return 0;
    }
    ZPLOG_INFO("chat screen: {} failed", aDownload ? aDownload->action : std::string());
    if (zpChatRoomIsHistoryAction(aDownload)) pager().archiveFailed(aDownload);
    // A refused withdrawal: the server says why; the history stays.
    return zpChatRoomIsWithdrawal(aDownload) ? 1 : 0;
}

int QV_ZPChat_QVViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                            const ZPConnectionError&) {
    if (aDownload && aDownload->action == kZPChatRoomUploadPath) {
        sendPipeline().QV_doUploadError(aDownload);
        return 0;
    }
    ZPLOG_INFO("chat screen: {} did not reach the server", aDownload ? aDownload->action : std::string());
    if (zpChatRoomIsHistoryAction(aDownload)) pager().archiveFailed(aDownload);
    return 0;
}
