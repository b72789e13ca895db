#include "QV_LoginViewController.h"

#include "AppDelegate.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "SecureStore.h"
#include "TextField.h"
#include "Window.h"
#include "ZPAccountNotifications.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

namespace {

std::shared_ptr<platform::TextField> makeLoginField(const platform::Rect& frame, const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    field->setHorizontalTextInset(10);
    field->setBackgroundColor(platform::Color::whiteColor());
    return field;
}

bool isAllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

} // namespace

QV_LoginViewController::QV_LoginViewController() = default;

QV_LoginViewController::~QV_LoginViewController() { ZPServer::sharedServer().stopConnection(this); }

std::weak_ptr<ZPServerResult> QV_LoginViewController::asResult() {
    return std::static_pointer_cast<QV_LoginViewController>(shared_from_this());
}

void QV_LoginViewController::init() {
    setTitle(localized("ZPShell_LoginTitle"));
    qv_isGotoBack = false;
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    accountField = makeLoginField(platform::Rect(30, 60, width - 60, 44), localized("ZPShell_LoginAccount"));
    passwordField = makeLoginField(platform::Rect(30, 120, width - 60, 44), localized("ZPShell_LoginPassword"));
    passwordField->setSecureTextEntry(true);
    loginButton = std::make_shared<platform::Button>(platform::Rect(30, 196, width - 60, 46));
    loginButton->setTitle(localized("ZPShell_LoginButton"));
    loginButton->setTitleColor(platform::Color::whiteColor());
    loginButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    loginButton->setCornerRadius(6);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    loginButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_LoginViewController&>(*self).doLogin();
    });
    qv_tableBody->addSubview(accountField);
    qv_tableBody->addSubview(passwordField);
    qv_tableBody->addSubview(loginButton);
}

void QV_LoginViewController::doLogin() {
    const std::string account = accountField ? accountField->text() : std::string();
    const std::string password = passwordField ? passwordField->text() : std::string();
    if (account.empty() || password.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPShell_LoginEmpty"));
        return;
    }
    auto user = std::make_shared<QV_ZPUserObject>();
    if (isAllDigits(account)) {
        user->phone = account;
        user->telephone = account;
        user->areaCode = kAreaCode;
    } else {
        user->account = account;
    }
    user->password = platform::md5Hex(password);
    loggingIn_ = user;
    if (!configLoaded_) {
        loginPending_ = true;
        auto& server = ZPServer::sharedServer();
        server.getSetting(asResult());
        return;
    }
    sendLogin();
}

void QV_LoginViewController::sendLogin() {
    if (!loggingIn_) return;
    // Signing in starts signed out.
    auto& server = ZPServer::sharedServer();
    server.isLogin = false;
    server.login(*loggingIn_, ZPIsMissing(loggingIn_->account) ? 0 : 1, asResult());
}

void QV_LoginViewController::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                         const nlohmann::json& dict, const nlohmann::json&) {
    if (!aDownload) return;
    if (aDownload->action == "config") {
        configLoaded_ = true;
        if (auto& config = ZPServer::sharedServer().config) config->getDataWithDict(dict);
        if (loginPending_) {
            loginPending_ = false;
            sendLogin();
        }
    } else if (aDownload->action == "user/login") {
        loginSucceeded(dict);
    }
}

void QV_LoginViewController::loginSucceeded(const nlohmann::json& dict) {
    auto user = std::move(loggingIn_);
    if (!user) return;
    if (auto id = dict.find("userId"); id != dict.end())
        user->userId = id->is_string() ? id->get<std::string>() : id->dump();
    ZPServer::sharedServer().doLoginOK(dict, user);
    ZPLOG_INFO("sign-in: signed in as {}", user->userId);
    if (isSwitchUser) {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post(zpaccount::kXmppClickLoginNotification);
        center.post(zpaccount::kUpdateUserNotification);
        actionQuit();
        return;
    }
    AppDelegate::shared().showMainUI();
}

int QV_LoginViewController::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                                        const nlohmann::json&) {
    loginPending_ = false;
    if (aDownload && aDownload->action == "config") {
        AppDelegateHooks::shared().showAlert(localized("ZPShell_LoginFailed"));
        return 0;
    }
    return 1;
}

int QV_LoginViewController::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&,
                                                        const ZPConnectionError& error) {
    loginPending_ = false;
    ZPLOG_WARN("sign-in: {}", error.localizedDescription);
    AppDelegateHooks::shared().showAlert(localized("ZPShell_LoginFailed"));
    return 0;
}

// ---- the device lock ----------------------------------------------------------------------------

void QV_NumLock_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    const double width = platform::Window::keyWindow() ? platform::Window::keyWindow()->bounds().width() : 375;
    promptLabel_ = std::make_shared<platform::Label>(platform::Rect(20, 110, width - 40, 24));
    promptLabel_->setText(localized("ZPShell_DeviceLockTitle"));
    promptLabel_->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(promptLabel_);
    dotsLabel_ = std::make_shared<platform::Label>(platform::Rect(20, 150, width - 40, 30));
    dotsLabel_->setFont(platform::Font::systemFont(24));
    dotsLabel_->setTextAlignment(platform::TextAlignment::Center);
    root->addSubview(dotsLabel_);
    showEntered();
    // The keypad: 1 to 9, then 0 in the middle of the last row.
    const double key = 70;
    const double left = (width - 3 * key - 40) / 2;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (int digit = 0; digit <= 9; ++digit) {
        const int index = digit == 0 ? 10 : digit - 1;
        const platform::Rect frame(left + (index % 3) * (key + 20), 220 + (index / 3) * (key + 14), key, key);
        auto button = std::make_shared<platform::Button>(frame);
        button->setTitle(std::to_string(digit));
        button->setTitleColor(platform::Color::blackColor());
        button->setBorderColor(platform::Color::lightGrayColor());
        button->setBorderWidth(1);
        button->setCornerRadius(key / 2);
        button->setTag(kDigitButtonTag + digit);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, digit](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_NumLock_QVViewController&>(*self).typeDigit(digit);
        });
        root->addSubview(button);
    }
}

void QV_NumLock_QVViewController::showEntered() {
    if (!dotsLabel_) return;
    std::string dots;
    for (size_t i = 0; i < kCodeLength; ++i) dots += i < entered_.size() ? "●" : "○";
    dotsLabel_->setText(dots);
}

void QV_NumLock_QVViewController::typeDigit(int digit) {
    if (digit < 0 || digit > 9 || entered_.size() >= kCodeLength) return;
    entered_.push_back(static_cast<char>('0' + digit));
    showEntered();
    if (entered_.size() < kCodeLength) return;
    const auto code = platform::SecureStore::app().get(kCodeKey);
    if (!isClose && code && *code == entered_) {
        entered_.clear();
        AppDelegate::shared().isShowDeviceLock = false;
        view()->removeFromSuperview();
        return;
    }
    ++failedAttempts;
    entered_.clear();
    showEntered();
    if (promptLabel_) promptLabel_->setText(localized("ZPShell_DeviceLockWrong"));
}
