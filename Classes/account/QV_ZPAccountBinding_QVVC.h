#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"
#include "WXApiManager.h"
#include "ZPSelector.h"
#include "ZPServerResult.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class Switch;
class View;
} // namespace platform
class QV_ZPImageView;
class QV_ZPUserObject;
class ZP_QQ_manager;

// The account-binding screen ("ZP_AccountAndBindSettings"): the phone
// number bound to the signed-in account, which leads to the bound-phone
// screen, and a switch each for binding a WeChat and a QQ account.
//
// Moving a switch asks for confirmation; a confirmed bind runs the vendor's
// authorisation and hands its result to "user/otherBindUserInfo", a
// confirmed unbind sends "user/unbind". Every switch shows the binding the
// server knows: it moves back when the user cancels the alert, refuses or
// cancels the authorisation, or the server refuses.
//
// Create with std::make_shared, push.
class QV_ZPAccountBinding_QVVC : public TGBaseViewController,
                                 public ZPServerResult,
                                 public ZPSelectorTarget,
                                 public AppAlertDelegate,
                                 public WXApiManagerDelegate {
public:
    // Account kinds of the switches (isWXBinding).
    enum Kind : int { kWeChat = 0, kQQ = 1, kThirdKind = 2 };
    // Alert tags.
    static constexpr long kPhoneAlertTag = 100;
    static constexpr long kUnbindAlertTag = 1001;
    static constexpr long kBindAlertTag = 1002;

    QV_ZPAccountBinding_QVVC();
    ~QV_ZPAccountBinding_QVVC() override;

    // The user record whose phone is shown.
    std::shared_ptr<QV_ZPUserObject> userObject;
    std::shared_ptr<platform::Switch> wxBindStatus;
    std::shared_ptr<platform::Switch> wxBindQQStatus;
    // The third row's switch, hidden below the card's bottom edge.
    std::shared_ptr<platform::Switch> BindAlipayStatus;
    // The kind of the switch the user touched last (none yet: WeChat).
    std::optional<int> isWXBinding;
    std::shared_ptr<platform::Label> phoneLb;
    std::shared_ptr<platform::View> bottomBgView;
    std::shared_ptr<platform::Switch> selectedSwitch;
    std::shared_ptr<ZP_QQ_manager> qqManager;

    // ---- what the controls do
    void changePhoneNum();
    void bindAcount();
    void bindQQ();
    void clickswithBnt();
    void qqLoginMethod();
    // A WeChat authorisation answer (kWxSendAuthRespNotification).
    void authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>& response);
    void qv_changeTheBoundPhoneNumberNotification();
    void QV_getServerData();
    void getCurrentUserInfo();

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    void actionQuit() override;

    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) override;
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;

protected:
    void viewDidLoad() override;
};
