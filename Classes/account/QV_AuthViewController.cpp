// The consent page of a partner app: the held request, the three GETs, the
// body, and the answers by the partner's URL scheme.
#include "QV_AuthViewController.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Application.h"
#include "Button.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "Pasteboard.h"
#include "PercentEncoding.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextUtf8.h"
#include "UIView+Frame.h"
#include "Url.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPOpenAuthSupport.h"
#include "ZPServer+Avatar.h"
#include "ZPSharedInContent.h"

#include <algorithm>

namespace {

// Replies deeper than this are refused before they are parsed.
constexpr std::size_t kAuthPageReplyNesting = 64;

// Maps a 0 to 255 level to the 0 to 1 range of Color::white: 51 gives 0.2 and 255 gives 1.
platform::Color authPageGrey(int level) { return platform::Color::white(level / 255.0); }
const platform::Color kAuthPageRed = ZPHouseStyle::kHouseRed;

// The text with its first "%@" replaced by `value`.
std::string authPageFormat(std::string text, const std::string& value) {
    // A text without "%@" comes back unchanged, so a translation that leaves the mark out still
    // shows, just without the name.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// A server's message as a toast; nothing for an empty one.
void authPageToast(const std::string& text) {
    if (!text.empty()) AppDelegateHooks::shared().showAlert(text);
}

// Whether the reply's content type is one the page reads as JSON.
bool authPageTakesContentType(const std::string& contentType) {
    // Parameters after the first ";" are cut off, then outer spaces and letter case are removed:
    // "Application/JSON; charset=utf-8" becomes "application/json" and is accepted. Without a ";"
    // find() gives npos and the whole text is kept.
    std::string media = contentType.substr(0, contentType.find(';'));
    while (!media.empty() && media.back() == ' ') media.pop_back();
    while (!media.empty() && media.front() == ' ') media.erase(0, 1);
    media = platform::asciiLowercase(media);
    return media == "text/plain" || media == "text/json" || media == "application/json" || media == "text/html";
}

} // namespace

QV_AuthViewController::QV_AuthViewController() = default;

QV_AuthViewController::~QV_AuthViewController() {
    // Covers a page that is destroyed without actionQuit(). After actionQuit() the list is empty
    // and the loop does nothing.
    for (const auto id : requests_) platform::HttpClient::shared().cancel(id);
}

void QV_AuthViewController::init() {
    setTitle(localized("ZPAuth_Title"));
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    // Runs before the views exist. It fills infoDic, sdkImage and fromSchema from a held request,
    // and viewWillAppear() later puts the logo and the name into the views that createBody() makes
    // below.
    shareAuthType("1", {});
    createHeadAndFoot();
    createBody();
    // The page's own back button: it answers with the refusal.
    const bool tall = platform::Screen::statusBarHeight() > 20;
    // The button handler holds a weak reference, because the page owns the button and a strong one
    // would keep the page alive through its own view. The page must already be owned by a
    // shared_ptr here, or the reference is empty and taps do nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    backButton = UIView_Frame::createBtn(platform::Rect(8, tall ? 50 : 26, kBackButtonSide, kBackButtonSide),
                                         std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                         [weak](platform::Control&) {
                                             if (auto self = weak.lock())
                                                 static_cast<QV_AuthViewController&>(*self).actionQuitt();
                                         });
    // The button goes into the header when there is one, otherwise straight onto the page's view,
    // so there is a way back in both cases.
    backButton->setBackgroundImage(QV_SkinManage::imageNamed(kBackImage));
    (qv_tableHeader ? qv_tableHeader : view())->addSubview(backButton);
}

void QV_AuthViewController::createBody() {
    const double width = platform::Screen::width();
    platform::View& body = *qv_tableBody;
    // The body is laid out from top to bottom, each view placed from the edges of an earlier one.
    // Moving or resizing the logo box therefore shifts the views below it.
    logoBox = UIView_Frame::createLineColorRadioBorder(platform::Rect(16, 30, 23, 23), authPageGrey(151), 0,
                                                       std::nullopt);
    logo = std::make_shared<platform::ImageView>(logoBox->bounds());
    logoBox->addSubview(logo);
    body.addSubview(logoBox);
    const double boxRight = UIView_Frame::right(*logoBox);
    // The box ends at 16 + 23 = 39, so the text starts at 49 and is width - 59 wide, which leaves
    // 10 points at the right edge. The text stays empty until viewWillAppear().
    apply = UIView_Frame::createLab(platform::Rect(boxRight + 10, 30, width - boxRight - 20, 23),
                                    platform::Font::systemFont(14), authPageGrey(51), std::string());
    body.addSubview(apply);
    infoLabel = UIView_Frame::createLab(platform::Rect(16, UIView_Frame::bottom(*logoBox) + 15, width - 32, 40),
                                        platform::Font::systemFont(20), authPageGrey(51),
                                        localized("ZPAuth_InfoScope"));
    infoLabel->setNumberOfLines(0);
    // At least 40 points, and as tall as its text needs: in some languages
    // the scope takes two lines at this size.
    {
        platform::Rect frame = infoLabel->frame();
        // The height of 1e6 leaves the text unlimited in height, so the answer is what it needs at
        // this width. A text needing 56 points gets 56, one needing 24 keeps 40.
        frame.size.height = std::max(40.0, infoLabel->sizeThatFits(platform::Size(frame.width(), 1e6)).height);
        // The final frame must be set before the avatar is placed, since the avatar and the views
        // after it are positioned from this label's bottom edge.
        infoLabel->setFrame(frame);
    }
    body.addSubview(infoLabel);

    avatar = std::make_shared<platform::ImageView>(platform::Rect(16, UIView_Frame::bottom(*infoLabel) + 46, 42, 42));
    // Half of the 42-point side, which makes the picture round.
    UIView_Frame::setRadiu(*avatar, 21, std::nullopt);
    body.addSubview(avatar);
    const double avatarTop = UIView_Frame::top(*avatar);
    const double avatarBottom = UIView_Frame::bottom(*avatar);
    const double avatarRight = UIView_Frame::right(*avatar);
    // The two thin lines frame the person's row, 15 points above and 15 points below the avatar.
    UIView_Frame::createLineColorRadioBorderSup(platform::Rect(16, avatarTop - 15, width - 32, 1.5), authPageGrey(244),
                                                0, std::nullopt, body);
    UIView_Frame::createLineColorRadioBorderSup(platform::Rect(16, avatarBottom + 15, width - 32, 1.5),
                                                authPageGrey(244), 0, std::nullopt, body);
    auto& server = ZPServer::sharedServer();
    // Without a signed-in user both the id and the name are empty texts, and the page is still
    // built.
    const std::string myId = server.myself ? server.myself->userId : std::string();
    const std::string myName = server.myself ? server.myself->userNickname : std::string();
    server.avatars().QV_getHeadImageSmallWIthUserId(myId, myName, avatar);
    // The avatar ends at 16 + 42 = 58, so name and caption start at 66 and are width - 78 wide,
    // leaving 12 points at the right.
    nickNameLabel = UIView_Frame::createLab(platform::Rect(avatarRight + 8, avatarTop, width - avatarRight - 20, 22),
                                            platform::Font::systemFont(17), authPageGrey(51), myName);
    body.addSubview(nickNameLabel);
    captionLabel = UIView_Frame::createLab(
        platform::Rect(avatarRight + 8, UIView_Frame::bottom(*nickNameLabel) + 2, width - avatarRight - 20, 17),
        platform::Font::systemFont(14), authPageGrey(153), localized("ZPAuth_PersonalInfo"));
    body.addSubview(captionLabel);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Makes a tap handler from a member function. Each handler keeps its own weak reference and
    // does nothing once the page is gone, for the same ownership reason as the back button.
    const auto on = [weak](void (QV_AuthViewController::*action)()) {
        return [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_AuthViewController&>(*self).*action)();
        };
    };
    // Half the width minus 80 centres the 160-point button. It can be tapped from the start,
    // before the profile has arrived; clickLoginBtn() deals with that case.
    agreeButton = UIView_Frame::createBtn(platform::Rect(width / 2 - 80, avatarBottom + 230, 160, 35),
                                          platform::Font::systemFont(16), platform::Color::whiteColor(),
                                          localized("ZPAuth_Agree"), std::nullopt,
                                          on(&QV_AuthViewController::clickLoginBtn));
    agreeButton->setBackgroundColor(kAuthPageRed);
    UIView_Frame::setRadiu(*agreeButton, 10, std::nullopt);
    body.addSubview(agreeButton);
    refuseButton = UIView_Frame::createBtn(
        platform::Rect(width / 2 - 80, UIView_Frame::bottom(*agreeButton) + 20, 160, 35),
        platform::Font::systemFont(16), kAuthPageRed, localized("ZPAuth_Refuse"), std::nullopt,
        on(&QV_AuthViewController::clickCancelLoginBtn));
    refuseButton->setBackgroundColor(authPageGrey(237));
    UIView_Frame::setRadiu(*refuseButton, 10, std::nullopt);
    body.addSubview(refuseButton);
}

void QV_AuthViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // The views exist only after init(), hence the null tests. Setting them on each appearance
    // picks up values that were assigned after the body was built.
    if (logo) logo->setImage(sdkImage);
    // A request without "appName" gives an empty name in the sentence instead of an error.
    if (apply) apply->setText(authPageFormat(localized("ZPAuth_Apply"), ZPTextOrEmpty(ZPEntry(infoDic, "appName"))));
}

// A missing "appSecret" reads as the empty text, which shareAuthType() treats as a missing
// parameter.
std::string QV_AuthViewController::appSecretText() const { return ZPTextOrEmpty(ZPEntry(infoDic, "appSecret")); }

// ---- the checks --------------------------------------------------------------------------------

void QV_AuthViewController::shareAuthType(const std::string& type, const std::function<void()>& callBack) {
    (void)callBack;
    // A held request replaces whatever infoDic and fromSchema the opener had set. The picture is
    // replaced only if the pasteboard has data for it.
    if (auto held = AppDelegateState::takePendingAuthRequest()) {
        infoDic = ZPValueIn(*held, "info");
        if (const auto bytes =
                platform::Pasteboard::general().dataForPasteboardType(zpsharein::kLoginImagePasteboardType))
            sdkImage = platform::Image::decode(*bytes, 1.0, platform::Screen::pixelBound());
        const auto url = platform::Url::parse(ZPStringOrEmpty(ZPValueIn(*held, "url")));
        fromSchema = url ? url->host() : std::string();
    }
    const std::string appSecret = appSecretText();
    // Both values go into the signature and the query, and the scheme is also needed for the
    // answer. When one is missing no request is sent, so user stays null and agreeing is not
    // possible.
    if (fromSchema.empty() || appSecret.empty()) {
        authPageToast(localized("ZPAuth_ParametersMissing"));
        return;
    }
    auto& server = ZPServer::sharedServer();
    const std::string token = server.access_token.value_or(std::string());
    const std::string userId = server.myself ? server.myself->userId : std::string();
    // Registered before the first GET, since both values are part of its query string.
    logSecrets_.hold(token);
    logSecrets_.hold(appSecret);
    // The server's own clock: the signature's time is checked against it.
    const std::string time = std::to_string(server.signingTime());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The time text sent here must be the very one that went into getSecret(), because the
    // signature covers it. The token is captured as well, so the second request uses the token
    // that was signed even if the server object's token changes meanwhile.
    GET(server.baseUrlForPath("open/authInterface") + "open/authInterface",
        {{"time", time},
         {"appSecret", appSecret},
         {"secret", getSecret(appSecret, fromSchema, time, userId, token)},
         {"appId", fromSchema},
         {"userId", userId},
         {"type", type},
         {"access_token", token}},
        [weak, token](const nlohmann::json& reply) {
            // The reply may arrive after the page has gone; then the chain ends here without
            // starting the next request.
            auto self = std::static_pointer_cast<QV_AuthViewController>(weak.lock());
            if (!self) return;
            if (ZPInteger(ZPValueIn(reply, "resultCode")) == 1)
                self->codeAuthorCheck(token);
            else
                authPageToast(ZPTextOrEmpty(ZPEntry(reply, "resultMsg")));
        },
        [](const std::string&) { authPageToast(localized("ZPAuth_NetworkError")); });
}

void QV_AuthViewController::codeAuthorCheck(const std::string& state) {
    auto& server = ZPServer::sharedServer();
    // The same base address serves the request and the callbackUrl parameter, so the two cannot
    // point to different servers.
    const std::string base = server.baseUrlForPath("open/codeAuthorCheck");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The server's code flow takes the access token as "state".
    GET(base + "open/codeAuthorCheck", {{"appId", fromSchema}, {"state", state}, {"callbackUrl", base + "code/oauth"}},
        [weak](const nlohmann::json& reply) {
            auto self = std::static_pointer_cast<QV_AuthViewController>(weak.lock());
            if (!self) return;
            // A result code of 1 leads on to the third request with the code from "data"; any
            // other, or a missing one, shows the server's message and stops the chain.
            if (ZPInteger(ZPValueIn(reply, "resultCode")) == 1)
                self->openCodeOauth(ZPTextOrEmpty(ZPEntry(reply, "data", "code")));
            else
                authPageToast(ZPTextOrEmpty(ZPEntry(reply, "resultMsg")));
        },
        [](const std::string&) { authPageToast(localized("ZPAuth_NetworkError")); });
}

void QV_AuthViewController::openCodeOauth(const std::string& code) {
    auto& server = ZPServer::sharedServer();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    GET(server.baseUrlForPath("open/code/oauth") + "open/code/oauth", {{"code", code}},
        [weak](const nlohmann::json& reply) {
            auto self = std::static_pointer_cast<QV_AuthViewController>(weak.lock());
            if (!self) return;
            // The last step of the chain. Storing the data is what lets clickLoginBtn() send an
            // answer; nothing on the page changes visibly when it arrives.
            if (ZPInteger(ZPValueIn(reply, "resultCode")) == 1)
                self->user = ZPValueIn(reply, "data");
            else
                authPageToast(ZPTextOrEmpty(ZPEntry(reply, "resultMsg")));
        },
        [](const std::string&) { authPageToast(localized("ZPAuth_NetworkError")); });
}

void QV_AuthViewController::GET(const std::string& url, const HttpParams& param,
                                std::function<void(const nlohmann::json& reply)> success,
                                std::function<void(const std::string& error)> fail) {
    // The parameters are encoded into the query here, so callers pass them as plain text.
    platform::HttpRequest request = platform::HttpRequest::get(platform::PercentEncoding::appendQuery(url, param));
    request.timeout = kRequestTimeout;
    request.connectTimeout = kRequestTimeout;
    request.owner = this;
    // The log line names the request by its path. The query with its parameters is not part of
    // `url`.
    const auto parsed = platform::Url::parse(url);
    const std::string path = parsed ? parsed->path() : std::string("?");
    const auto id = platform::HttpClient::shared().start(
        std::move(request), [path, success = std::move(success), fail = std::move(fail)](
                                const platform::HttpResponse& response) {
            // The checks run in a fixed order, and the first one that fails sets the reason:
            // transport or status, content type, nesting depth, then parsing. The depth is tested
            // on the raw text so that the parser does not get a deeply nested reply. The parser is
            // called without exceptions, and broken JSON ends up as "no JSON object". A plain 404,
            // for example, gives "status 404".
            std::string error;
            nlohmann::json reply;
            if (!response.isSuccess())
                error = response.error != platform::HttpError::None ? response.errorMessage
                                                                     : "status " + std::to_string(response.status);
            else if (!authPageTakesContentType(response.contentType()))
                error = "content type " + response.contentType();
            else if (!ZPTextWithinNesting(response.body, kAuthPageReplyNesting))
                error = "a reply nested too deep";
            else if (reply = nlohmann::json::parse(response.body, nullptr, false); !reply.is_object())
                error = "no JSON object";
            // An empty text means every check passed, so exactly one of fail and success is called
            // for a response.
            if (!error.empty()) {
                ZPLOG_WARN("partner sign-in: {} failed: {}", path, error);
                fail(error);
                return;
            }
            success(reply);
        });
    // The id is kept so that actionQuit() or the destructor can cancel a request still under way.
    requests_.push_back(id);
}

std::string QV_AuthViewController::getSecret(const std::string& appSecret, const std::string& appId,
                                             const std::string& time, const std::string& userid,
                                             const std::string& token) {
    // The parts are joined without separators, so their order is part of the signature. The token
    // is hashed together with the time and the partner's secret by itself; an empty user id simply
    // adds nothing.
    return platform::md5Hex(appId + userid + platform::md5Hex(token + time) + platform::md5Hex(appSecret));
}

// ---- the answers --------------------------------------------------------------------------------

std::string QV_AuthViewController::answerUrl(bool agreed) const {
    nlohmann::json info = nlohmann::json::object();
    if (agreed) {
        // Only these members leave the app, whatever else the server's data holds. One that is
        // missing or null is left out of the answer, not sent as null.
        for (const char* member : {"birthday", "image", "nickName", "openId", "sex", "cityId", "provinceId"}) {
            const nlohmann::json& value = ZPValueIn(user, member);
            if (!value.is_null()) info[member] = value;
        }
    } else {
        info["resultMsg"] = kRefusalMessage;
    }
    // A refusal becomes type "Login", result false and an info object with just resultMsg; an
    // agreement has result true and the profile members.
    const nlohmann::json answer{{"type", "Login"}, {"result", agreed}, {"info", info}};
    return fromSchema + "://" + kAnswerHost + "/" + platform::PercentEncoding::encode(ZPServer::jsonText(answer));
}

void QV_AuthViewController::clickLoginBtn() {
    // Before the third reply, or after a failed check, user is null. The tap then shows a message
    // and the page stays open, so the person can wait or refuse.
    if (!user.is_object() || user.empty()) {
        ZPServer::sharedServer().showMsg(localized("ZPAuth_NoProfile"));
        return;
    }
    // The answer is sent first and the page closed afterwards, in the same order as for the
    // refusal.
    backToAPP(answerUrl(true));
    actionQuit();
}

// Needs no profile, so it works at any moment, even with requests still running; actionQuit()
// cancels those.
void QV_AuthViewController::clickCancelLoginBtn() {
    backToAPP(answerUrl(false));
    actionQuit();
}

// Leaving by the back button counts as refusing, so the partner app is not left waiting without an
// answer.
void QV_AuthViewController::actionQuitt() { clickCancelLoginBtn(); }

void QV_AuthViewController::backToAPP(const std::string& answer) {
    // The partner's logo and picture are taken: nothing of them stays.
    auto& pasteboard = platform::Pasteboard::general();
    // Done before the scheme test, so the pictures are cleared even when no answer can be sent.
    pasteboard.setDataForPasteboardType(std::string(), zpsharein::kLoginImagePasteboardType);
    pasteboard.setDataForPasteboardType(std::string(), zpsharein::kImagePasteboardType);
    // fromSchema comes from the partner's request and becomes the start of the URL to open, so a
    // text that cannot be a scheme stops the answer here. The callers close the page regardless.
    if (!zpopenauth::isUrlScheme(fromSchema)) {
        ZPLOG_WARN("partner sign-in: the partner's scheme is no URL scheme; no answer");
        return;
    }
    platform::Application::shared().openURL(answer);
}

void QV_AuthViewController::actionQuit() {
    // Cancelling first keeps a late reply from starting the next request on a page that is
    // closing. Clearing the list leaves nothing for the destructor to cancel again.
    for (const auto id : requests_) platform::HttpClient::shared().cancel(id);
    requests_.clear();
    TGBaseViewController::actionQuit();
}
