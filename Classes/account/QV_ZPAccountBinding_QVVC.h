#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"
#include "WXApiManager.h"
#include "ZPSelector.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
// confirmed unbind sends "user/unbind". Each switch shows the binding the
// server last confirmed ("user/getBindInfo", a bind or unbind reply): it
// moves back when the user cancels the alert, when the authorisation is
// refused, cancelled or cannot start, and when the request is refused or
// does not get through. An answer applies to the kind it was asked for,
// whichever switch was touched since. WeChat answers are taken only for
// the random state of this screen's own request. The third row's switch
// lies hidden below the card and changes nothing.
//
// The phone row opens the bound-phone screen (set mode for a WeChat or QQ
// user without a phone), whose success notification makes this screen
// fetch the user again ("user/get").
//
// Create with std::make_shared, push.
class QV_ZPAccountBinding_QVVC : public TGBaseViewController,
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

    // The state of this screen's pending WeChat request (empty: none).
    const std::string& weChatState() const { return weChatState_; }
    // The binding of a kind as the server last confirmed it.
    bool isBound(int kind) const;

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    // A reply whose start shows the wait indicator (every request here).
    ZPReplyBuilder waitingReply();
    // The reply to a bind (bind) or an unbind of `kind`: a refusal or a
    // transport error puts the switch back (requestDidNotBind).
    ZPReplyBuilder bindReply(int kind, bool bind);
    void QV_setupViews();
    // A white row of the screen's width in `supView`, with its title, the
    // icon when one is named and the lines asked for; a tap sends `click`
    // to this screen.
    std::shared_ptr<QV_ZPImageView> QV_create_QVButton(const std::string& title, bool drawTop, bool drawBottom,
                                                       const std::string& icon, platform::View& supView,
                                                       ZPDelegateSelector click);
    std::shared_ptr<platform::Switch> addSwitch(double rowY, void (QV_ZPAccountBinding_QVVC::*touched)());
    void phoneRowTapped(QV_ZPImageView& row);
    void weixinBindMethod();
    void refreshPhoneLabel();
    bool hasPhone() const;
    // Asks to confirm a move of the kind's switch.
    void askToConfirm(int kind, const std::string& message, long tag);
    std::shared_ptr<platform::Switch> switchOf(int kind) const;
    // Puts the kind's switch where the server's last word leaves it.
    void showBoundState(int kind);
    void setBound(int kind, bool bound);
    // A bind or unbind of `kind` did not go through: the switch shows the
    // binding again (a bind also drops the QQ open id).
    void requestDidNotBind(int kind, bool bind);
    // The replies: "user/getBindInfo", "user/get", "user/unbind",
    // "user/otherBindUserInfo".
    void bindInfoLoaded(const nlohmann::json& dict, const nlohmann::json& array);
    void userLoaded(const nlohmann::json& dict);
    void unbound(int kind);
    void bindAnswered(int kind, const nlohmann::json& dict);

    bool bound_[2] = {false, false};
    std::string weChatState_;
    // The kind each open confirmation was asked for.
    std::vector<std::pair<std::weak_ptr<AppAlert>, int>> alertKinds_;
};
