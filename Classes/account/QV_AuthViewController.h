#pragma once

#include "HttpHandlers.h"
#include "Image.h"
#include "TGBaseViewController.h"
#include "ZPOpenAuthSupport.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
}

// The consent page of a partner app on the device that opened this app
// with a sign-in request: it has the server check the request, fetches the
// person's profile for that app, shows what the app will get, and answers
// the app through its URL scheme with the profile ("agree") or a refusal
// ("refuse", or the page's back button).
//
// Set infoDic (the request's "info": "appName", "appSecret"), sdkImage
// (the partner's logo) and fromSchema (the partner's URL scheme, also its
// app id towards the server), or none of them when the app shell holds a
// request from before the sign-in (AppDelegateState::takePendingAuthRequest(),
// read once); then init(), then push.
//
// The three requests are plain GETs to the API address (GET()), one after
// the other: "open/authInterface" (signed), "open/codeAuthorCheck" (the
// access token as "state", as the server's code flow takes it) and
// "open/code/oauth". The access token and the partner's secret travel in
// their query strings, so the page registers both as secrets of the log
// while it lives. Main thread only.
class QV_AuthViewController : public TGBaseViewController {
public:
    // Seconds each of the page's requests may take.
    static constexpr double kRequestTimeout = 5;
    // The host of the answer URL, and the answer's refusal text (read by
    // the partner app, never shown here).
    static constexpr const char* kAnswerHost = "ravolin";
    static constexpr const char* kRefusalMessage = "您取消了授权登录";
    // The back button: 31 x 31 at x 8, y 50 below a tall status bar, else 26.
    static constexpr double kBackButtonSide = 31;
    static constexpr const char* kBackImage = "title_back";

    QV_AuthViewController();
    ~QV_AuthViewController() override;

    platform::ImageRef sdkImage;
    nlohmann::json infoDic;
    std::string fromSchema;
    // The person's profile for the partner ("open/code/oauth"'s data); null
    // until it has arrived.
    nlohmann::json user;

    // Builds the page and starts the checks (shareAuthType("1")).
    void init();
    void viewWillAppear(bool animated) override;

    // Takes the app shell's held request (when there is one), then sends
    // the first request, or shows the error toast when the scheme or the
    // partner's secret is missing. `callBack` is not used.
    void shareAuthType(const std::string& type, const std::function<void()>& callBack);
    // The second and third requests.
    void codeAuthorCheck(const std::string& state);
    void openCodeOauth(const std::string& code);
    // One GET of `url` with `param` as its query, 5 s at most; `success`
    // gets the reply parsed as JSON (content types text/plain, text/json,
    // application/json, text/html), `fail` the reason of any other outcome.
    using HttpParams = std::vector<std::pair<std::string, std::string>>;
    void GET(const std::string& url, const HttpParams& param,
             std::function<void(const nlohmann::json& reply)> success,
             std::function<void(const std::string& error)> fail);
    // MD5 hex of app id + user id + MD5(token + time) + MD5(app secret).
    static std::string getSecret(const std::string& appSecret, const std::string& appId, const std::string& time,
                                 const std::string& userid, const std::string& token);

    // The agree answer (only with the profile), the refusal (also the back
    // button, actionQuitt) and the way both reach the partner.
    void clickLoginBtn();
    void clickCancelLoginBtn();
    void actionQuitt();
    void backToAPP(const std::string& answerUrl);
    // fromSchema + "://ravolin/" + the answer's JSON text, percent-encoded
    // as one path segment.
    std::string answerUrl(bool agreed) const;
    void actionQuit() override;

    // ---- views
    std::shared_ptr<platform::View> logoBox;
    std::shared_ptr<platform::ImageView> logo;
    std::shared_ptr<platform::Label> apply;
    std::shared_ptr<platform::Label> infoLabel;
    std::shared_ptr<platform::ImageView> avatar;
    std::shared_ptr<platform::Label> nickNameLabel;
    std::shared_ptr<platform::Label> captionLabel;
    std::shared_ptr<platform::Button> agreeButton;
    std::shared_ptr<platform::Button> refuseButton;
    std::shared_ptr<platform::Button> backButton;

private:
    void createBody();
    std::string appSecretText() const;

    // The token and the partner's secret, masked in the log.
    zpopenauth::LogSecrets logSecrets_;
    std::vector<platform::HttpRequestId> requests_;
};
