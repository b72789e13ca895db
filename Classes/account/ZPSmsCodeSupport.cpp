/*
 * Carries a form from the captcha through the SMS request to the end of its countdown. The free
 * functions do the stateless work on buttons, addresses and downloads, and ZPSmsCodeForm adds the
 * state one screen needs. A send tap disables the button in takeSendTap; readyToAsk then checks
 * the number, and the request's outcome leads to codeSent and beginCountdown or to sendAgain. The
 * button's selected state doubles as the mark of a running countdown, and the form's own address
 * is the key under which its captcha downloads are cancelled.
 */
#include "ZPSmsCodeSupport.h"

#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "Button.h"
#include "HttpClient.h"
#include "Label.h"
#include "Log.h"
#include "Md5.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "QV_CountryCodeViewController.h"
#include "TextField.h"
#include "TextLayout.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "Utf16.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zpsms {

// The saved code is stripped and prefixed again, so that "86" and "+86" both give "+86".
std::string savedAreaCodeTitle() {
    const auto saved = platform::UserDefaults::standard().string(zpdefaults::kMyUserAreacode);
    if (saved && !ZPIsMissing(saved) && !saved->empty()) return "+" + callingCodeDigits(*saved);
    return "+86";
}

std::string callingCodeDigits(const std::string& title) {
    std::string digits = title;
    // Each plus sign goes, wherever it stands; other characters, spaces included, stay.
    digits.erase(std::remove(digits.begin(), digits.end(), '+'), digits.end());
    return digits;
}

// Each part gets opposite insets of equal size, which shift it without changing its room. With an
// image 10 points wide and a title of 30, the title's insets are -12 and 12 and the image's 32 and
// -32. They are worked out from the present title and image, so this has to run again after either
// changes, as showAreaCode does.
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
            // The error's name stands in for a missing message, because showCaptcha recognises a
            // transport failure by a text that is not empty.
            result.error = r.errorMessage.empty() ? platform::httpErrorName(r.error) : r.errorMessage;
        } else if (r.isSuccess()) {
            result.image = platform::Image::decode(r.body, 1.0, platform::Screen::pixelBound());
        }
        // An unsuccessful status ends here as well as a body that does not decode: both leave the
        // result without image and error, and `done` still runs.
        if (!result.image && result.error.empty()) ZPLOG_INFO("captcha: the reply ({}) is no image", r.status);
        done(result);
    });
}

void cancelCaptchas(const void* owner) { platform::HttpClient::shared().cancelAll(owner); }

void showCountdownStarted(platform::Button& send, platform::Color background) {
    // The tap has disabled the button. It is enabled again so that it shows its selected look,
    // while the switched-off touches keep it from being tapped.
    send.setEnabled(true);
    send.setSelected(true);
    send.setUserInteractionEnabled(false);
    send.setBackgroundColor(background);
    send.setTitle(std::to_string(kCountdownSeconds) + "s", platform::ControlState::Selected);
}

void showCountdownSeconds(platform::Button& send, long seconds) {
    send.setTitle(std::to_string(seconds) + "s", platform::ControlState::Selected);
}

// `timer` is the caller's own reference, so clearing it here also clears the form's member.
void endCountdown(platform::Button& send, platform::Color background, platform::TimerRef& timer) {
    send.setSelected(false);
    send.setUserInteractionEnabled(true);
    send.setBackgroundColor(background);
    send.setTitle(localized("ZP_SendAngin"));
    if (timer) timer->invalidate();
    timer.reset();
}

// The button keeps its previous image when the download failed.
bool showCaptcha(const CaptchaResult& result, platform::Button& button) {
    if (!result.error.empty()) {
        AppDelegateHooks::shared().showAlert(result.error);
    } else if (result.image) {
        button.setImage(result.image);
        return true;
    } else {
        AppDelegateHooks::shared().showAlert(localized("ZP_ImageCodeFailed"));
    }
    return false;
}

std::string websiteAddress() {
    std::string site = BuildSettings::shared().string(kWebsiteSetting);
    if (site.empty())
        if (const auto& config = ZPServer::sharedServer().config) site = config->website;
    if (site.empty()) site = kDefaultWebsiteHost;
    if (site.rfind("http://", 0) != 0 && site.rfind("https://", 0) != 0) site = "https://" + site;
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

std::string agreementUrl() {
    const std::string site = websiteAddress();
    const std::string language = QV_ZPConstant::sharedConstant().sysLanguage();
    // The two comparisons are joined before the conditional applies, so "zh" and "big5" name their
    // own page and any other language gets "en".
    const std::string page = language == "zh" || language == "big5" ? language : "en";
    return site + "/agreement/" + page + ".html";
}

// An empty password is still a password and gets a digest; nullopt passes through unhashed.
std::optional<std::string> passwordDigest(const std::optional<std::string>& password) {
    if (!password) return std::nullopt;
    return platform::md5Hex(*password);
}

} // namespace zpsms

// ---- the form part ---------------------------------------------------------------------------

ZPSmsCodeForm::~ZPSmsCodeForm() { stop(); }

std::string ZPSmsCodeForm::areaCodeDigits(const std::string& fallback) const {
    return areaCodeBtn ? zpsms::callingCodeDigits(areaCodeBtn->title()) : fallback;
}

void ZPSmsCodeForm::showAreaCode(const std::string& chosen) {
    if (!areaCodeBtn) return;
    areaCodeBtn->setTitle("+" + zpsms::callingCodeDigits(chosen));
    zpsms::placeTitleBeforeImage(*areaCodeBtn);
}

// The receiver is held weakly, so the picker does not keep the screen that opened it alive.
void ZPSmsCodeForm::pickAreaCode(std::weak_ptr<ZPSelectorTarget> receiver, QV_TelAreaSelector didSelect) {
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = std::move(receiver);
    picker->qv_didSelect = std::move(didSelect);
    ZPNavigation::push(picker);
}

void ZPSmsCodeForm::resignFields() const {
    for (const auto& field : {phone, imgCode, code})
        if (field) field->resignFirstResponder();
}

// Two identities are at work: `this` is the key for cancelling, while the weak `owner` decides
// whether `done` may still run.
void ZPSmsCodeForm::loadCaptcha(std::weak_ptr<const void> owner, const std::string& areaCode,
                                std::function<void(const zpsms::CaptchaResult&)> done, bool onlyNewest) {
    if (!phone) return;
    const auto url = ZPServer::sharedServer().accounts().getImgCode(phone->text(), areaCode);
    if (!url) return;
    // Cancelled only once there is an address, so a call that cannot ask for a captcha leaves a
    // running download alone.
    if (onlyNewest) zpsms::cancelCaptchas(this);
    zpsms::loadCaptcha(*url, this, [owner = std::move(owner), done = std::move(done)](const zpsms::CaptchaResult& r) {
        // The lock holds the owner for the whole of `done`, which may touch its views.
        if (const auto keep = owner.lock()) done(r);
    });
}

void ZPSmsCodeForm::codeSent(const nlohmann::json& dict) {
    smsSent = true;
    const auto returned = ZPIdText(ZPEntry(dict, "code"));
    // Each success replaces the stored code, even with none, so that a code from an earlier
    // request does not linger beside a newer SMS.
    smsCode = returned && !returned->empty() ? returned : std::nullopt;
}

// Needs both `send` and `imgCode`. After true the button is still disabled, so the caller has to
// go on to a step that frees it: readyToAsk when it refuses, sendAgain or beginCountdown.
bool ZPSmsCodeForm::takeSendTap(size_t shortestCaptcha) {
    resignFields();
    send->setEnabled(false);
    // The comparison is strict: with `shortestCaptcha` 3, three units are refused and four pass.
    if (platform::utf16Length(imgCode->text()) > shortestCaptcha) return true;
    AppDelegateHooks::shared().showAlert(localized("ZP_inputImgCode"));
    send->setEnabled(true);
    return false;
}

bool ZPSmsCodeForm::readyToAsk() {
    // A countdown runs: no new code; the button stays as the countdown
    // left it.
    if (send->isSelected()) {
        send->setEnabled(true);
        return false;
    }
    if (phone->text().empty()) {
        // The client sends nothing without a number: say so rather than
        // leave the button waiting for a reply that never comes.
        AppDelegateHooks::shared().showAlert(localized("ZP_InputPhone"));
        send->setEnabled(true);
        return false;
    }
    return true;
}

void ZPSmsCodeForm::sendAgain(const char* titleKey) {
    if (!send) return;
    send->setTitle(localized(titleKey));
    send->setEnabled(true);
}

void ZPSmsCodeForm::beginCountdown(platform::Color running, platform::Color ended, std::weak_ptr<const void> owner,
                                   std::function<void(long)> afterTick) {
    seconds = zpsms::kCountdownSeconds;
    zpsms::showCountdownStarted(*send, running);
    // A timer left from an earlier countdown would tick the same `seconds` and make them run at
    // double speed.
    if (timer) timer->invalidate();
    // The form is a part of its owner: it lives while the owner does.
    timer = platform::RunLoop::main().scheduleTimer(
        1, true, [this, owner = std::move(owner), ended, afterTick = std::move(afterTick)] {
            // Since the form is part of the owner, this lock also keeps `this` valid while the
            // tick and `afterTick` run.
            const auto keep = owner.lock();
            if (!keep) return;
            const long left = tick(ended);
            if (afterTick) afterTick(left);
        });
}

// From 60 the first tick shows "59s" and the sixtieth reaches 0, which gives the button back and
// stops the timer.
long ZPSmsCodeForm::tick(platform::Color ended) {
    --seconds;
    zpsms::showCountdownSeconds(*send, seconds);
    if (seconds > 0) return seconds;
    zpsms::endCountdown(*send, ended, timer);
    seconds = zpsms::kCountdownSeconds;
    // A literal 0, because `seconds` already holds the start value for the next countdown.
    return 0;
}

void ZPSmsCodeForm::addSeparator(platform::View& card, double y, double width) {
    const auto& style = UIFactory::sharedUIFactory();
    auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, style.cardBorderWithd));
    line->setBackgroundColor(style.globalBgColor);
    card.addSubview(line);
}

std::shared_ptr<platform::TextField> ZPSmsCodeForm::makeCodeField(const platform::Rect& frame,
                                                                 const platform::TextFieldDelegate& delegate,
                                                                 const platform::Font& font,
                                                                 const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->delegate() = delegate;
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->setEnablesReturnKeyAutomatically(true);
    field->setFont(font);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    return field;
}

std::shared_ptr<platform::Button> ZPSmsCodeForm::makeSendButton(const std::string& title, const platform::Rect& frame,
                                                                platform::Color background,
                                                                platform::Control::Action tap) {
    const auto& style = UIFactory::sharedUIFactory();
    auto button = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        title, platform::Font::named("PingFangSC-Medium", 15), platform::Color::fromRgb(0x8F9CBB), std::nullopt,
        std::nullopt);
    button->setFrame(frame);
    button->setBackgroundColor(background);
    button->setCornerRadius(style.cardCornerRadius);
    button->setBorderColor(style.cardBorderColor);
    button->setBorderWidth(style.cardBorderWithd);
    // Clipping keeps the content inside the rounded corners.
    button->setClipsToBounds(true);
    button->addTarget(platform::ControlEvent::TouchUpInside, std::move(tap));
    return button;
}

// May be called repeatedly and without a timer. Neither `seconds` nor the button's selected state
// is reset; the next beginCountdown sets both.
void ZPSmsCodeForm::stop() {
    if (timer) timer->invalidate();
    timer.reset();
    zpsms::cancelCaptchas(this);
}
