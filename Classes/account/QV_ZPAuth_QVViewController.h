#pragma once

#include "TGBaseViewController.h"
#include "ZPOpenAuthSupport.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
}
class QV_ZPImageView;

// The authorise-login screen of an authorisation link (ZPShareManage): the
// app's logo, what the requester will get, and the confirm button. An app
// (isWebAuth false) is checked with "open/authInterface" and answered
// through its URL scheme with the person's public profile; a web page
// (isWebAuth true) gets a one-time code from "open/codeAuthorCheck" (the
// access token as "state", as the server's code flow takes it) and the
// browser opens its callback address with that code.
//
// Set the properties, init(), present modally; actionQuit() dismisses it.
// The partner's secret is a log secret while the screen lives. Main thread
// only.
class QV_ZPAuth_QVViewController : public TGBaseViewController {
public:
    static constexpr const char* kLogoImage = "appLogo";
    static constexpr double kLogoSide = 100;

    QV_ZPAuth_QVViewController();
    ~QV_ZPAuth_QVViewController() override;

    std::string urlSchemes;
    std::string appId;
    std::string appSecret;
    bool isWebAuth = false;
    std::string callbackUrl;

    void init();
    // The confirm button.
    void QV_loginBtnAction();
    // Dismisses the screen (animated), its requests cancelled.
    void actionQuit() override;

    // The answer to an app: "<scheme>://type=Auth,userId=..,nickName=..,
    // avatarUrl=..,birthday=..,sex=.." with each value percent-encoded on
    // its own (so no value adds a field); empty when urlSchemes is no URL
    // scheme.
    std::string appAnswerUrl(const std::string& userId) const;
    // The answer to a web page: the requested callback address with the
    // code as its query member "code"; empty unless `replyCallbackUrl` is
    // that address and it is http(s).
    std::string webAnswerUrl(const std::string& replyCallbackUrl, const std::string& code) const;

    // "open/authInterface" answered: the app gets its answer.
    void appChecked(const nlohmann::json& dict);
    // "open/codeAuthorCheck" answered: the browser opens the callback.
    void codeGiven(const nlohmann::json& dict);

    std::shared_ptr<QV_ZPImageView> logoView;
    std::shared_ptr<platform::Label> afterLoginLabel;
    std::shared_ptr<platform::Label> publicInfoLabel;
    std::shared_ptr<platform::Button> loginButton;

private:
    void stopWait();
    // The wait from the request's start; a refusal or a transport error
    // stops it (the shared indicator without the screen's own) and is shown.
    ZPReplyBuilder authReply();
    // The partner's secret, masked in the log.
    zpopenauth::LogSecrets logSecrets_;
};
