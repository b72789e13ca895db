#pragma once

#include "Image.h"
#include "NetworkReachability.h"
#include "QV_ZPLocation.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "WXApiManager.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform
class QV_LoginTextField;
class QV_ZPUserObject;
class ThirdLoginView;
class ZP_QQ_manager;

// The login screen, the root of the navigation stack at launch and after
// every logout. It fetches the server configuration as soon as the network
// can be reached (falling back to the last API address that worked,
// "kLastApiUrl"), then decides how to go on: an automatic login with the
// saved token half a second after the configuration reply (behind the
// launch cover), the binding of an external account, or the form.
//
// The form is a plain table built from dataArray, one list of row titles
// per section (QV_LoginViewController+Form.cpp): the server-node row, the
// phone-number or account-name field, the password field, the log-in
// button, the switch between phone and account login, the switch-account
// and register rows, the forgot-password link and the external-login bar.
// A remembered user (stored-user mode) is shown by avatar and nickname
// instead of the name field.
//
// A completed login stores the login state and shows the main screen (or,
// opened to switch users, announces the new login and closes; opened for a
// partner's authorisation, opens the consent screen). The external logins
// (WeChat, QQ) and the binding state after "not bound" live in
// QV_LoginViewController+External.cpp.
//
// Openers make it, set the entry flags, call init() and make it the root.
// Main thread only.
class QV_LoginViewController : public TGBaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public ZPLocationDelegate,
                               public WXApiManagerDelegate {
public:
    // Seconds between the configuration reply and the automatic login.
    static constexpr double kAutoLoginDelay = 0.5;
    // Result codes of the external logins: no account bound to the external
    // one, and no account for the phone number of a binding.
    static constexpr int64_t kNotBoundCode = 1040305;
    static constexpr int64_t kNoAccountCode = 1040306;
    // View tags of the form.
    static constexpr int kNameFieldTag = 200;
    static constexpr int kNodeButtonTag = 200;
    static constexpr int kPasswordFieldTag = 201;
    static constexpr int kRowButtonTag = 100;
    static constexpr int kNodeLabelTag = 10001;
    // A remembered user with this id is never shown.
    static constexpr const char* kHiddenUserId = "10000";

    QV_LoginViewController();
    ~QV_LoginViewController() override;

    // ---- entry properties (set before init)
    bool isSwitchUser = false;
    // Opened after a logout: no launch cover.
    bool isPushEntering = false;
    // Logging in for a partner app's authorisation: the consent screen
    // follows the login.
    bool isFromAuth = false;
    nlohmann::json shareInfoDic;
    platform::ImageRef sdkImage;
    std::string fromSchema;
    // The label of the server-node row.
    std::shared_ptr<platform::Label> pointLabel;

    // ---- state
    // 0 phone number, 1 account name.
    int64_t currentLoginType = 1;
    bool isHadLoginName = false;
    bool switchUser = false;
    // The binding state of an external account the server knows no account
    // for.
    bool isThirdLogin = false;
    bool isWXLogin = false;
    bool isRegistSuccess = false;
    std::optional<std::string> userToken;
    // The password as typed (memory only); nullopt when none is typed.
    std::optional<std::string> passWord;
    std::shared_ptr<QV_ZPUserObject> userObject;
    // Calling-code digits.
    std::string areaCodeString;
    std::vector<std::vector<std::string>> dataArray;
    std::shared_ptr<platform::TableView> loginTable;
    std::shared_ptr<platform::ImageView> lunchImageView;
    std::shared_ptr<ThirdLoginView> thirdLoginView;
    std::shared_ptr<ZP_QQ_manager> qqManager;
    std::shared_ptr<QV_ZPLocation> userLocation;

    // Kept for the openers: the screen builds itself when its view loads.
    void init() {}

    // ---- the start
    void networkChange();
    void initLoginData();
    void customHeader();
    void loadTableView();
    void setUpDefaultValues();
    void setUpLoginStatus();
    void resetDataSource();
    void reSetConfigFile();
    void autoLogin();
    // The reply to a "config" request of this screen (the screen asks when
    // the network is there): the reply decides how to go on; its failure
    // and transport error end in configFailed() (shown by nobody: 0).
    ZPReplyBuilder configReply();
    // The launch cover goes (when it is shown).
    void removeLaunchCover();
    // Name of the launch image that fits the screen; empty when the bundle
    // lists none.
    static std::string getLaunchImageName();

    // ---- the form (QV_LoginViewController+Form.cpp)
    int numberOfSections(platform::TableView& tableView) override;
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& tableView, int section) override;
    double heightForFooter(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> phoneFieldCellAtIndexPath(const platform::IndexPath& indexPath);
    std::shared_ptr<platform::TableViewCell> pwdFieldCellForIndexPath(const platform::IndexPath& indexPath);
    std::shared_ptr<platform::TableViewCell> buttonCellForIndexPath(const platform::IndexPath& indexPath);
    std::shared_ptr<platform::TableViewCell> buttonCellForPointIndexPath(const platform::IndexPath& indexPath);
    // Dragging the table puts the keyboard away.
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    bool showForgetPasswordButton() const;
    // A new table footer with a new external-login bar, set on the table.
    std::shared_ptr<platform::View> getTableFooterView();
    // The kind differs from the last completed login's.
    bool loginTypeChanged() const;
    // The name field is shown (the kind changed, or no remembered user).
    bool showsNameField() const;

    // ---- what the person does
    // The field's text into the record (type 0 phone, 1 account) or the
    // password.
    void textFieldDidEndEditing(platform::TextField& field, uint64_t fieldType);
    // A row button by its title (tag 200: the server-node row).
    void buttonAction(const std::string& title, int tag);
    void loginMethod();
    void registMethod();
    void forgetPwdMethod();
    void switchAccount();
    void tapGestureAction();
    void clearTextFieldText();
    // The node picker over the window; a node chosen there is kept for the
    // life of the screen.
    void showNodePicker();
    void selectNode(const nlohmann::json& node);
    // The node the person picked (null: none).
    const nlohmann::json& pickedNode() const { return pickedNode_; }

    // The fields the form shows now (null while not shown).
    std::shared_ptr<QV_LoginTextField> nameField() const { return nameField_.lock(); }
    std::shared_ptr<QV_LoginTextField> passwordField() const { return passwordField_.lock(); }
    // A login request of this screen is on its way, or one has completed.
    bool isLoginPending() const { return loginPending_; }

    // ---- registration
    // Registration finished (zpaccount::kRegistSuccessNotification).
    void onRegistered();

    // ---- external accounts (QV_LoginViewController+External.cpp)
    void qqLoginMethod();
    void weixinLoginMethod();
    // A WeChat authorisation answer (zpaccount::kWxSendAuthRespNotification).
    void authRespNotification(const std::shared_ptr<platform::WeChatAuthResponse>& response);
    void showInviteCodeAlertView(const nlohmann::json& reply);
    void setUpThirdLoginWithDict(const nlohmann::json& reply);
    // "user/bindingTelephone" with the record's phone and password; false
    // (nothing sent) while either is missing.
    bool sendBinding();
    // The state the screen's last WeChat request carried (empty: none).
    const std::string& weChatState() const { return weChatState_; }
    // Seconds an external login waits before another one may start.
    static constexpr double kExternalLoginInterval = 3;

    // ---- ZPLocationDelegate
    void location(QV_ZPLocation& location, const std::optional<std::string>& countryCode,
                  const std::optional<std::string>& cityName, const std::optional<std::string>& cityId,
                  const std::optional<std::string>& address, double latitude, double longitude) override;

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<QV_LoginViewController> self();
    // ---- the replies, one kind per endpoint
    // "user/login" and "user/login/auto".
    ZPReplyBuilder loginReply();
    ZPReplyBuilder autoLoginReply();
    // "user/otherLogin" or "user/otherSetInviteCode" (`path`).
    ZPReplyBuilder externalReply(const char* path);
    // "user/bindingTelephone".
    ZPReplyBuilder bindingReply();
    // A request did not reach the server: the launch cover goes, the log.
    void didNotConnect(const char* path, const ZPConnectionError& error);
    void autoLoginSucceeded(const nlohmann::json& dict);
    void configReceived(const nlohmann::json& dict);
    void configFailed();
    void stopNetworkMonitoring();
    // A password, binding or automatic login goes out: the start-up
    // decision sends no other.
    void markLoginSent();
    // The login reply ("user/login" or "user/bindingTelephone").
    void loginSucceeded(const std::string& action, const nlohmann::json& dict);
    void externalLoginSucceeded(const std::string& action, const nlohmann::json& dict);
    int externalLoginFailed(const std::string& action, const nlohmann::json& dict);
    // Whether an external login may start now (at most one per interval).
    bool takeExternalLoginTurn();
    void showTip(const std::string& key);
    void rebuildForm();

    std::shared_ptr<platform::NetworkReachability> reachability_;
    bool configLoaded_ = false;
    bool loginPending_ = false;
    bool loginDone_ = false;
    platform::TimerRef autoLoginTimer_;
    nlohmann::json pickedNode_;
    std::weak_ptr<QV_LoginTextField> nameField_;
    std::weak_ptr<QV_LoginTextField> passwordField_;
    std::string weChatState_;
    double lastExternalLogin_ = -1;
    std::shared_ptr<platform::View> inviteDialog_;
};
