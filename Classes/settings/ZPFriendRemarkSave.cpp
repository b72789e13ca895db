#include "ZPFriendRemarkSave.h"

#include "AppDelegate.h"
#include "NotificationCenter.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ZPContactsNotifications.h"
#include "ZPEndpoints.h"
#include "ZPServer+Friend.h"

void ZPFriendRemarkSave::send(const QV_ZPUserObject& user) {
    userId_ = user.userId;
    remark_ = user.remarkName.value_or("");
    describe_ = user.describe.value_or("");
    ZPServer::sharedServer().friends().QV_setFriendNameWithToUserId(
        userId_, remark_, describe_, std::static_pointer_cast<ZPServerResult>(shared_from_this()));
}

void ZPFriendRemarkSave::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {
    QV_ZPProgressIndicator::sharedInstance()->start();
}

void ZPFriendRemarkSave::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                     const nlohmann::json&, const nlohmann::json&) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    if (!aDownload || aDownload->action != zpendpoints::kFriendsRemark) return;
    auto keep = shared_from_this();
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(userId_);
    if (stored) {
        stored->remarkName = remark_;
        stored->describe = describe_;
        stored->updateRemarkName();
        stored->updateDescribe();
        platform::NotificationCenter::defaultCenter().post(zpcontacts::kFriendRemarkNotification, stored);
    }
    AppDelegate::shared().showAlert(localized("ZPAlert_SetOK"));
    if (onSaved) onSaved(stored);
}

int ZPFriendRemarkSave::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    QV_ZPProgressIndicator::sharedInstance()->hide();
    return 1;
}

int ZPFriendRemarkSave::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                    const ZPConnectionError&) {
    QV_ZPProgressIndicator::sharedInstance()->hide();
    return 1;
}
