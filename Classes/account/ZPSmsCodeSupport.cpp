#include "ZPSmsCodeSupport.h"

#include "BuildSettings.h"
#include "Button.h"
#include "HttpClient.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextLayout.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>

namespace zpsms {

std::string savedAreaCodeTitle() {
    const auto saved = platform::UserDefaults::standard().string("myUserAreacode");
    if (saved && !ZPIsMissing(saved) && !saved->empty()) return "+" + callingCodeDigits(*saved);
    return "+86";
}

std::string callingCodeDigits(const std::string& title) {
    std::string digits = title;
    digits.erase(std::remove(digits.begin(), digits.end(), '+'), digits.end());
    return digits;
}

void placeTitleBeforeImage(platform::Button& button) {
    const auto image = button.image();
    const double imageWidth = image ? image->size().width : 0;
    const auto font = button.titleLabel()->font();
    const double titleWidth = platform::TextLayout::measure(button.title(), font, 1e4).width;
    button.setTitleEdgeInsets({0, -(imageWidth + 2), 0, imageWidth + 2});
    button.setImageEdgeInsets({0, titleWidth + 2, 0, -(titleWidth + 2)});
}

void loadCaptcha(const std::string& url, const void* owner, std::function<void(const CaptchaResult&)> done) {
    auto request = platform::HttpRequest::get(url);
    request.timeout = kCaptchaTimeout;
    request.connectTimeout = kCaptchaTimeout;
    // Every captcha is a new one: nothing may come from a cache.
    request.headers.set("Cache-Control", "no-cache");
    request.headers.set("Pragma", "no-cache");
    request.owner = owner;
    platform::HttpClient::shared().start(std::move(request), [done = std::move(done)](const platform::HttpResponse& r) {
        CaptchaResult result;
        if (r.error != platform::HttpError::None) {
            result.error = r.errorMessage.empty() ? platform::httpErrorName(r.error) : r.errorMessage;
        } else if (r.isSuccess()) {
            result.image = platform::Image::decode(r.body, 1.0, platform::Screen::pixelBound());
        }
        if (!result.image && result.error.empty()) ZPLOG_INFO("captcha: the reply ({}) is no image", r.status);
        done(result);
    });
}

void cancelCaptchas(const void* owner) { platform::HttpClient::shared().cancelAll(owner); }

void showCountdownStarted(platform::Button& send, platform::Color background) {
    send.setEnabled(true);
    send.setSelected(true);
    send.setUserInteractionEnabled(false);
    send.setBackgroundColor(background);
    send.setTitle(std::to_string(kCountdownSeconds) + "s", platform::ControlState::Selected);
}

void showCountdownSeconds(platform::Button& send, long seconds) {
    send.setTitle(std::to_string(seconds) + "s", platform::ControlState::Selected);
}

void endCountdown(platform::Button& send, platform::Color background, platform::TimerRef& timer) {
    send.setSelected(false);
    send.setUserInteractionEnabled(true);
    send.setBackgroundColor(background);
    send.setTitle(localized("ZP_SendAngin"));
    if (timer) timer->invalidate();
    timer.reset();
}

std::string agreementUrl() {
    std::string site = BuildSettings::shared().string(kWebsiteSetting);
    if (site.empty())
        if (const auto& config = ZPServer::sharedServer().config) site = config->website;
    if (site.empty()) site = kDefaultWebsiteHost;
    if (site.rfind("http://", 0) != 0 && site.rfind("https://", 0) != 0) site = "https://" + site;
    while (!site.empty() && site.back() == '/') site.pop_back();
    const std::string language = QV_ZPConstant::sharedConstant().sysLanguage();
    const std::string page = language == "zh" || language == "big5" ? language : "en";
    return site + "/agreement/" + page + ".html";
}

std::optional<std::string> passwordDigest(const std::optional<std::string>& password) {
    if (!password) return std::nullopt;
    return platform::md5Hex(*password);
}

} // namespace zpsms
