// The more panel's actions, the group notice bar, screenshots and the
// recent-photo offer.

#include "QV_ZPChat_QVViewController.h"

#include "AppDelegateHooks.h"
#include "QV_CustomActionSheetView.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TableView.h"
#include "UIView+CustomAlertView.h"
#include "ZPServer.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"
#include "memberData.h"

void QV_ZPChat_QVViewController::setupNotice() { logNotBuilt("setupNotice"); }
void QV_ZPChat_QVViewController::setupNoticeWithContentTime(const std::string&, const nlohmann::json&) {
    logNotBuilt("setupNoticeWithContentTime");
}
void QV_ZPChat_QVViewController::startNoticeTimer() {}
void QV_ZPChat_QVViewController::stopNoticeTimer() {}
void QV_ZPChat_QVViewController::userDidTakeScreenshot(const Notification&) { logNotBuilt("userDidTakeScreenshot"); }
void QV_ZPChat_QVViewController::screenShotViewAction() { logNotBuilt("screenShotViewAction"); }

void QV_ZPChat_QVViewController::twoWayWithdrawalMethod() {
    const std::string me = ZPXMPP::myUserId();
    const auto member = room ? room->getMember(me) : nullptr;
    if (!member || member->role != 1) {
        AppDelegateHooks::shared().showAlert(localized("您不是该群群主，不能进行此操作！"));
        return;
    }
    hideKeyboard(true);
    const double height = platform::Screen::statusBarHeight() > 20 ? 250 : 226;
    auto sheet = QV_CustomActionSheetView::initWithFrameWithTitleSureBtnColor(
        platform::Rect(0, 0, view()->bounds().width(), height),
        localized("撤回全部群聊天记录，执行后永久删除所有群成员设备上的聊天记录，并不可恢复。"),
        platform::Color::fromRgb(0xEF3C34));
    withdrawalSheet = sheet;
    std::weak_ptr<QV_CustomActionSheetView> weakSheet = sheet;
    std::weak_ptr<QV_ZPChat_QVViewController> weakSelf = sharedSelf();
    sheet->qv_cancelActionBlock = [weakSheet, weakSelf] {
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
        if (auto self = weakSelf.lock()) self->withdrawalSheet.reset();
    };
    sheet->qv_okActionBlock = [weakSheet, weakSelf, me] {
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
        auto self = weakSelf.lock();
        if (!self) return;
        self->withdrawalSheet.reset();
        ZPServer::sharedServer().qv_twoWayDelectRoomMsg(me, self->roomJid.value_or(std::string()),
                                                        self->asReceiver());
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
}

void QV_ZPChat_QVViewController::twoWayWithdrawalDidSucceed() {
    const std::string jid = roomJid.value_or(std::string());
    if (jid.empty()) return;
    auto all = std::make_shared<QV_ZPMessageObject>();
    all->toUserId = jid;
    all->isGroup = true;
    all->deleteAll();
    // The conversation's row keeps an empty summary.
    auto blank = std::make_shared<QV_ZPMessageObject>();
    blank->toUserId = jid;
    blank->isGroup = true;
    blank->type = QV_ZPMessageObject::kTypeText;
    blank->content = std::string(" ");
    blank->updateLastSend(0);
    blank->notifyMyLastSend();
    array.clear();
    if (tableView) tableView->reloadData();
    if (roomId && !roomId->empty()) ZPSynTask::sharedInstance().deleteTaskWithRoomId(*roomId);
    AppDelegateHooks::shared().showAlert(localized("双向撤回消息成功!"));
}
