// The authorise-login screen of an authorisation link: its body, the
// confirm request and the answers to the requesting app or web page.
#include "QV_ZPAuth_QVViewController.h"

#include "AppDelegateHooks.h"
#include "AppInfo.h"
#include "Application.h"
#include "Button.h"
#include "DateFormatter.h"
#include "Label.h"
#include "Log.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "Url.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+OpenAuth.h"

namespace {

// Accepts only text that parses as a URL, has the scheme http or https and names a host, so an app
// scheme or a bare path is turned down. webAnswerUrl relies on this before it hands the callback
// to the browser.
bool authScreenIsWebAddress(const std::string& text) {
    const auto url = platform::Url::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

// A date as the platform writes one by default: "2001-01-01 00:00:00 +0000".
std::string authScreenDateText(const std::optional<double>& seconds) {
    // Without a birthday the result is empty, and appAnswerUrl then sends the field with no value
    // instead of a made-up date.
    if (!seconds) return {};
    return platform::DateFormatter::formatted(*seconds, "yyyy-MM-dd HH:mm:ss Z", "UTC", "en_US_POSIX");
}

} // namespace

QV_ZPAuth_QVViewController::QV_ZPAuth_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPAuth_QVViewController::~QV_ZPAuth_QVViewController() = default;

void QV_ZPAuth_QVViewController::init() {
    // The secret is handed over here, so appSecret has to be set before init() is called.
    logSecrets_.hold(appSecret);
    setTitle(platform::AppInfo::displayName() + localized("ZP_Login"));
    createHeadAndFoot();

    // Each y is taken from the bottom edge of the view above, so the order of creation matters. On
    // a screen 320 wide the logo sits at x 110 from y 50 to 150, the first label from 200 to 220,
    // the second from 230 to 250 and the button from 270 to 315.
    const double width = platform::Screen::width();
    platform::View& body = *qv_tableBody;
    logoView = std::make_shared<QV_ZPImageView>(platform::Rect((width - kLogoSide) / 2, 50, kLogoSide, kLogoSide));
    logoView->setImage(QV_SkinManage::imageNamed(kLogoImage));
    body.addSubview(logoView);
    afterLoginLabel = UIView_Frame::createLab(platform::Rect(15, UIView_Frame::bottom(*logoView) + 50, width - 15, 20),
                                              platform::Font::systemFont(15), platform::Color::rgba(50 / 255.0,
                                                                                                    50 / 255.0,
                                                                                                    50 / 255.0),
                                              localized("ZP_AfterLogin"));
    body.addSubview(afterLoginLabel);
    publicInfoLabel = UIView_Frame::createLab(
        platform::Rect(15, UIView_Frame::bottom(*afterLoginLabel) + 10, width - 15, 20), platform::Font::systemFont(13),
        platform::Color::lightGrayColor(), localized("ZP_GetPublicInformation"));
    body.addSubview(publicInfoLabel);
    // The screen owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and keep the screen alive. The static cast holds because the weak pointer was
    // taken from this very object.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    loginButton = UIFactory::QV_create_QVCommonButton(localized("ZP_ConfirmTheLogin"), [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPAuth_QVViewController&>(*self).QV_loginBtnAction();
    });
    loginButton->setFrame(platform::Rect(10, UIView_Frame::bottom(*publicInfoLabel) + 20, width - 20, 45));
    body.addSubview(loginButton);
}

// Sends one of two requests and leaves the rest to its reply: codeGiven finishes the web flow,
// appChecked the app flow. When nobody is signed in, the token or the user id goes out as an empty
// string and the request is still made.
void QV_ZPAuth_QVViewController::QV_loginBtnAction() {
    auto& server = ZPServer::sharedServer();
    if (isWebAuth) {
        // The server's code flow takes the access token as "state".
        server.openAuth().QV_openCodeAuthorCheckAppId(appId, server.access_token.value_or(std::string()), callbackUrl,
                                           authReply().onOk([this](const nlohmann::json& dict) { codeGiven(dict); }));
        return;
    }
    server.openAuth().QV_openOpenAuthInterfaceWithUserId(server.myself ? server.myself->userId : std::string(), appId,
                                              appSecret, 1,
                                              authReply().onOk([this](const nlohmann::json& dict) { appChecked(dict); }));
}

void QV_ZPAuth_QVViewController::actionQuit() {
    // Holds the screen until the function ends, since dismissing it may release the last other
    // owner. The same pointer identifies the screen when its requests and observers are removed.
    auto keep = shared_from_this();
    stopWait();
    ZPServer::sharedServer().stopConnection(std::weak_ptr<const void>(keep));
    platform::NotificationCenter::defaultCenter().removeObserver(keep);
    if (presentingViewController()) dismissViewController(true);
}

void QV_ZPAuth_QVViewController::stopWait() { (wait ? wait : QV_ZPProgressIndicator::sharedInstance())->stop(); }

// Stops the wait only for a refusal or a transport error. A handler added with onOk has to call
// stopWait() itself, as appChecked and codeGiven do in their first step, or the indicator would
// keep running after a good reply.
ZPReplyBuilder QV_ZPAuth_QVViewController::authReply() {
    return reply()
        .onStart([this] { startWaiting(); })
        .onFail([this] {
            stopWait();
            return 1;
        })
        .onError([this] {
            stopWait();
            return 1;
        });
}

// Nickname, birthday and sex come from the signed-in user, while the id and the avatar address
// follow the argument, which appChecked takes from the reply. Unknown values keep their field:
// without a birthday and a sex the text ends in ",birthday=,sex=".
std::string QV_ZPAuth_QVViewController::appAnswerUrl(const std::string& userId) const {
    if (!zpopenauth::isUrlScheme(urlSchemes)) return {};
    auto& server = ZPServer::sharedServer();
    const auto& me = server.myself;
    const std::string nickName = me ? me->userNickname : std::string();
    const std::string birthday = me ? authScreenDateText(me->profile().birthday) : std::string();
    const std::string sex = me && !ZPIsMissing(me->profile().sex) ? ZPTextOrEmpty(&me->profile().sex) : std::string();
    const std::string avatarUrl = server.avatars().QV_getHeadImageOUrlWithUserId(userId);
    const auto enc = [](const std::string& value) { return platform::PercentEncoding::encode(value); };
    return urlSchemes + "://type=" + enc("Auth") + ",userId=" + enc(userId) + ",nickName=" + enc(nickName) +
           ",avatarUrl=" + enc(avatarUrl) + ",birthday=" + enc(birthday) + ",sex=" + enc(sex);
}

std::string QV_ZPAuth_QVViewController::webAnswerUrl(const std::string& replyCallbackUrl,
                                                     const std::string& code) const {
    // The comparison is exact, so a reply that differs by no more than a trailing slash yields no
    // answer. The code is appended to the address the screen was opened with, not to the text from
    // the reply.
    if (replyCallbackUrl != callbackUrl || !authScreenIsWebAddress(callbackUrl)) return {};
    return platform::PercentEncoding::appendQuery(callbackUrl, {{"code", code}});
}

// ---- results ---------------------------------------------------------------------------------------

void QV_ZPAuth_QVViewController::appChecked(const nlohmann::json& dict) {
    stopWait();
    // A missing flag is not taken as consent unless it reads as 1. The alert leaves the screen
    // open, so the user can press the button again or quit.
    if (ZPInteger(ZPValueIn(dict, "flag")) != 1) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NoCertification"));
        return;
    }
    // A reply without a usable id ends here, with the wait already stopped and the screen still
    // shown.
    const std::string userId = ZPIdText(ZPEntry(dict, "userId")).value_or(std::string());
    if (userId.empty()) return;
    const std::string answer = appAnswerUrl(userId);
    if (answer.empty()) {
        ZPLOG_WARN("authorise login: the requester's scheme is no URL scheme; no answer");
        return;
    }
    // The answer is opened first and the screen dismissed afterwards; the early returns above do
    // neither.
    platform::Application::shared().openURL(answer);
    actionQuit();
}

void QV_ZPAuth_QVViewController::codeGiven(const nlohmann::json& dict) {
    stopWait();
    // A reply without a callbackUrl reads as empty text, for which webAnswerUrl gives no answer
    // either, so nothing is opened and the screen stays.
    const std::string answer = webAnswerUrl(ZPStringOrEmpty(ZPValueIn(dict, "callbackUrl")),
                                            ZPTextOrEmpty(ZPEntry(dict, "code")));
    if (answer.empty()) {
        ZPLOG_WARN("authorise login: the reply's callback is not the requested http(s) address; not opened");
        return;
    }
    platform::Application::shared().openURL(answer);
    actionQuit();
}
