/*
 * Sends a friend's remark and description to the server and, once it accepts them, writes them to
 * the stored user record. send() keeps the values in members, and saved() reads them back when the
 * reply comes.
 */
#include "ZPFriendRemarkSave.h"

#include "NotificationCenter.h"
#include "AppDelegateHooks.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ZPContactsNotifications.h"
#include "ZPReply.h"
#include "ZPServer+Friend.h"

void ZPFriendRemarkSave::send(const QV_ZPUserObject& user) {
    userId_ = user.userId;
    // A missing remark goes out as "", and saved() then stores "" too, not an absent value.
    remark_ = user.remarkName.value_or("");
    describe_ = user.describe.value_or("");
    auto hide = [] {
        QV_ZPProgressIndicator::sharedInstance()->hide();
        return 1;
    };
    // weak_from_this() is empty unless a shared_ptr owns this object.
    ZPServer::sharedServer().friends().QV_setFriendNameWithToUserId(
        userId_, remark_, describe_,
        zpreply(weak_from_this())
            .onStart([] { QV_ZPProgressIndicator::sharedInstance()->start(); })
            .onOk([this] { saved(); })
            .onFail(hide)
            .onError(hide));
}

void ZPFriendRemarkSave::saved() {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(userId_);
    if (stored) {
        stored->remarkName = remark_;
        stored->describe = describe_;
        stored->updateRemarkName();
        stored->updateDescribe();
        platform::post(zpcontacts::kFriendRemarkNotification, stored);
    }
    AppDelegateHooks::shared().showAlert(localized("ZPAlert_SetOK"));
    // `stored` is null when no record was found; the alert and this call still happen, so the
    // handler must accept null.
    if (onSaved) onSaved(stored);
}
