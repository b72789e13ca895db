#include "QV_ZPTransferDeatil_QVVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "ZPWalletForm.h"
#include "ZPXMPP.h"

#include <cmath>
#include <string>

namespace {
// The text with its first "%d" replaced by the number.
std::string zpTransferDetailWithNumber(std::string text, int number) {
    const auto mark = text.find("%d");
    if (mark != std::string::npos) text.replace(mark, 2, std::to_string(number));
    return text;
}
} // namespace

void QV_ZPTransferResendSelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                                      MsgRef msg) const {
    if (!call_) return;
    platform::RunLoop::main().post([call = call_, delegate, msg = std::move(msg)] {
        if (auto target = delegate.lock()) call(*target, msg);
    });
}

QV_ZPTransferDeatil_QVVC::QV_ZPTransferDeatil_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPTransferDeatil_QVVC::~QV_ZPTransferDeatil_QVVC() = default;

void QV_ZPTransferDeatil_QVVC::init() {
    setTitle(localized("ZP_TransferDetails"));
    createHeadAndFoot();
    if (!qv_tableBody || !qv_msg) return;
    auto& body = *qv_tableBody;
    const double step = zpwallet::kRowHeight + zpwallet::kRowGap;
    moneyLabel = zpwallet::addLabel(body, zpwallet::kRowGap, "￥ " + qv_msg->content.value_or(""));
    remarkLabel = zpwallet::addLabel(body, zpwallet::kRowGap + step, qv_msg->fileName().value_or(""));
    // Only the sender reminds the partner.
    if (qv_msg->fromUserId.value_or("") != ZPXMPP::myUserId()) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    remindButton = zpwallet::addButton(body, zpwallet::kRowGap + 2 * step, localized("ZP_RemindReceive"), [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPTransferDeatil_QVVC&>(*self).remindAction();
    });
}

int QV_ZPTransferDeatil_QVVC::minutesUntilRemind() const {
    if (!qv_msg || !qv_msg->timeSend) return 0;
    const double left = kRemindAfterSeconds - (platform::wallNow() - *qv_msg->timeSend);
    return left > 0 ? static_cast<int>(std::ceil(left / 60)) : 0;
}

void QV_ZPTransferDeatil_QVVC::remindAction() {
    if (!qv_msg) return;
    if (const int minutes = minutesUntilRemind(); minutes > 0) {
        AppDelegateHooks::shared().showAlert(zpTransferDetailWithNumber(localized("ZP_ Again%dMinutesLater"), minutes));
        return;
    }
    onResend.performOnMainThread(delegate, qv_msg);
    actionQuit();
}

std::shared_ptr<QV_ZPMessageObject> QV_ZPTransferDeatil_QVVC::reminderOf(const QV_ZPMessageObject& transfer,
                                                                        const std::string& toUserId) {
    auto reminder = transfer.copy();
    reminder->messageId.reset();
    reminder->fromId.reset();
    reminder->setTimeSend(platform::wallNow());
    reminder->fromUserId = ZPXMPP::myUserId();
    reminder->toUserId = toUserId;
    reminder->isGroup = false;
    reminder->isSend = 0;
    reminder->isRead = 0;
    reminder->isReadDel = 0;
    return reminder;
}
