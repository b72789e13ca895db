#include "QV_ZPTransfer_QVViewController.h"

#include "Button.h"
#include "Clock.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPReply.h"
#include "ZPServer+Wallet.h"
#include "ZPWalletForm.h"

#include <cmath>

QV_ZPTransfer_QVViewController::QV_ZPTransfer_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPTransfer_QVViewController::~QV_ZPTransfer_QVViewController() = default;

void QV_ZPTransfer_QVViewController::init() {
    setTitle(localized("ZP_TransferTo") + (qv_user ? " " + qv_user->userNickname : std::string()));
    createHeadAndFoot();
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    double top = zpwallet::kRowGap;
    const auto next = [&top] { return top += zpwallet::kRowHeight + zpwallet::kRowGap; };
    moneyField = zpwallet::addField(body, top, localized("ZP_TransferMoney"));
    remarkField = zpwallet::addField(body, next(), localized("ZP_TransferRemark"));
    passwordField = zpwallet::addField(body, next(), localized("ZPSecurity_VerifyPayTitle"), true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sendButton = zpwallet::addButton(body, next(), localized("ZP_Transfer"), [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPTransfer_QVViewController&>(*self).sendAction();
    });
}

void QV_ZPTransfer_QVViewController::sendAction() {
    transfer(moneyField ? moneyField->text() : std::string(), remarkField ? remarkField->text() : std::string(),
             passwordField ? passwordField->text() : std::string());
}

bool QV_ZPTransfer_QVViewController::transfer(const std::string& money, const std::string& remark,
                                              const std::string& payPassword) {
    const auto amount = ZPNumberOfText(money);
    if (!qv_user || qv_user->userId.empty() || !amount || !std::isfinite(*amount) || *amount <= 0) {
        ZPLOG_INFO("transfer: {} to this partner is refused", money);
        return false;
    }
    const auto time = static_cast<int64_t>(platform::wallNow());
    money_ = money;
    remark_ = remark;
    // A refusal shows the server's message, a transport error nothing.
    ZPServer::sharedServer().wallet().QV_transferToPeopleWithUserId(
        qv_user->userId, money, remark, time,
        zpmoneydigest::spending(zpmoneydigest::Signer::current(), time,
                                ZPMoneyAmount::fromDecimalText(money).value_or(ZPMoneyAmount()), payPassword),
        zpreply(weak_from_this()).onOk([this](const nlohmann::json& dict) { transferred(dict); }));
    return true;
}

void QV_ZPTransfer_QVViewController::transferred(const nlohmann::json& dict) {
    nlohmann::json reply = dict.is_object() ? dict : nlohmann::json::object();
    // The reply names the transfer; the amount and note are the ones sent
    // when it leaves them out.
    if (!reply.contains("money")) reply["money"] = money_;
    if (!reply.contains("remark")) reply["remark"] = remark_;
    if (auto target = delegate.lock()) target->transferToUser(reply);
    actionQuit();
}
