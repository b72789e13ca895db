#pragma once

// What the screens that ask for an SMS code share: the calling-code button
// ("+" and digits, its arrow right of the title), the image captcha's
// download, the terms page's address, the password digest the account
// screens send, and the form part they compose (ZPSmsCodeForm).

#include "Color.h"
#include "Control.h"
#include "Geometry.h"
#include "Image.h"
#include "RunLoop.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Font;
class TextField;
struct TextFieldDelegate;
} // namespace platform
class QV_TelAreaSelector;
class ZPSelectorTarget;

namespace zpsms {

// The calling code a screen starts with: "+" and the saved "myUserAreacode"
// when that is a real text, else "+86".
std::string savedAreaCodeTitle();
// The digits a request carries: the title with every "+" removed.
std::string callingCodeDigits(const std::string& title);
// Puts the button's image right of its title with a 2-point gap.
void placeTitleBeforeImage(platform::Button& button);

// The outcome of one captcha download: the image, or the text to show.
struct CaptchaResult {
    platform::ImageRef image;
    // The transport error's description; empty when the reply arrived.
    std::string error;
};
// Fetches the captcha image at `url` (no cache, 10 s at most) and hands the
// outcome to `done` on the main loop; a reply that is no image gives
// neither image nor error. Requests of one owner are cancelled with
// cancelCaptchas(owner).
void loadCaptcha(const std::string& url, const void* owner, std::function<void(const CaptchaResult&)> done);
void cancelCaptchas(const void* owner);
constexpr double kCaptchaTimeout = 10;

// The terms page in the interface language ("zh", "big5", else "en") on the
// product web site: the setting "productWebsite", else the configuration's
// "website", else kDefaultWebsiteHost; a host, or an address with its own
// scheme: https unless it names another one.
std::string agreementUrl();
// That product web site's scheme and host, without a closing "/".
std::string websiteAddress();
constexpr const char* kWebsiteSetting = "productWebsite";
constexpr const char* kDefaultWebsiteHost = "www.zpchat.local";

// The lower-case hex MD5 of the typed password. Every text is a password
// here, "NULL", "<null>" and "(null)" among them; nullopt only for none.
std::optional<std::string> passwordDigest(const std::optional<std::string>& password);

// The seconds a code countdown starts from.
constexpr int kCountdownSeconds = 60;

// The send button's countdown. Begun: selected, not touchable, the given
// background, "60s" for the selected state. Each tick shows "<seconds>s".
// Ended: not selected, touchable again, the given background,
// "ZP_SendAngin" for the normal state; the timer is stopped and cleared.
void showCountdownStarted(platform::Button& send, platform::Color background);
void showCountdownSeconds(platform::Button& send, long seconds);
void endCountdown(platform::Button& send, platform::Color background, platform::TimerRef& timer);

// A downloaded captcha on its button; else an alert with the transport
// error, or "ZP_ImageCodeFailed" for a reply that is no image. Whether it
// shows.
bool showCaptcha(const CaptchaResult& result, platform::Button& button);

} // namespace zpsms

// The form part of the screens that ask for an SMS code (the SMS sign-in,
// the registration's forms, the password reset, the bound phone): the
// views they share, what the code request left, the captcha download and
// the send button's countdown. A screen composes one (`sms`), builds the
// views in its own layout, and keeps its own texts and checks. Every view
// may be absent where a screen has none. Main thread only.
class ZPSmsCodeForm {
public:
    ZPSmsCodeForm() = default;
    // Stops the countdown and the captcha downloads.
    ~ZPSmsCodeForm();
    ZPSmsCodeForm(const ZPSmsCodeForm&) = delete;
    ZPSmsCodeForm& operator=(const ZPSmsCodeForm&) = delete;

    // ---- the views, built by the screen
    // The number (or account name).
    std::shared_ptr<platform::TextField> phone;
    // The calling code ("+86").
    std::shared_ptr<platform::Button> areaCodeBtn;
    // The image captcha's text, and the button that shows (or refreshes) it.
    std::shared_ptr<platform::TextField> imgCode;
    std::shared_ptr<platform::Button> graphicButton;
    // The SMS code, and the button that asks for it and counts down.
    std::shared_ptr<platform::TextField> code;
    std::shared_ptr<platform::Button> send;

    // ---- what the code request left
    // The "code" of the last successful code request; none when its reply
    // carried none (or an empty one) or nothing was asked for: the server
    // then checks the typed code.
    std::optional<std::string> smsCode;
    // A code request has succeeded.
    bool smsSent = false;

    // ---- the countdown
    long seconds = zpsms::kCountdownSeconds;
    platform::TimerRef timer;

    // The digits of the calling-code button; `fallback` without the button.
    std::string areaCodeDigits(const std::string& fallback) const;
    // The picker's answer: "+" and its digits, the arrow right of the title.
    void showAreaCode(const std::string& chosen);
    // Pushes the country picker; its answer goes to `receiver`'s method.
    static void pickAreaCode(std::weak_ptr<ZPSelectorTarget> receiver, QV_TelAreaSelector didSelect);
    // The number, the captcha and the code fields let the keyboard go.
    void resignFields() const;

    // The captcha of the typed number with the calling code's digits, from
    // ZPServer::Accounts::getImgCode: `done` on the main loop while `owner` lives.
    // Nothing without the number field or an address; `onlyNewest` cancels
    // the downloads still running first.
    void loadCaptcha(std::weak_ptr<const void> owner, const std::string& areaCode,
                     std::function<void(const zpsms::CaptchaResult&)> done, bool onlyNewest = false);
    // The send button's tap (sign-in and bound-phone screens): the fields
    // resign and the button holds; true when the captcha has more than
    // `shortestCaptcha` characters (UTF-16 units), else the captcha prompt
    // ("ZP_inputImgCode") shows and the button is usable again.
    bool takeSendTap(size_t shortestCaptcha);
    // A code may be asked for: no countdown runs and a number is typed;
    // else the button is usable again, with the number prompt
    // ("ZP_InputPhone") when none is typed.
    bool readyToAsk();
    // What a successful code request's reply leaves: sent, and its "code".
    void codeSent(const nlohmann::json& dict);
    // A refused or failed code request: the button is usable again, with
    // the text of `titleKey`.
    void sendAgain(const char* titleKey);

    // Begins the countdown on the send button (`running` its background):
    // every second while `owner` lives, tick(`ended`), then `afterTick`
    // with the seconds left.
    void beginCountdown(platform::Color running, platform::Color ended, std::weak_ptr<const void> owner,
                        std::function<void(long secondsLeft)> afterTick = {});
    // One second: "<seconds>s"; at 0 the button is back (endCountdown with
    // `ended`) and the seconds start again. The seconds left (0 at the end).
    long tick(platform::Color ended);
    // Stops the countdown (the button stays as it is) and the captchas.
    void stop();

    // The card forms' separator: a line of the card border's width in the
    // page background across `card` at `y`.
    static void addSeparator(platform::View& card, double y, double width);
    // The card forms' code field: `delegate`, Done, clear while editing.
    static std::shared_ptr<platform::TextField> makeCodeField(const platform::Rect& frame,
                                                              const platform::TextFieldDelegate& delegate,
                                                              const platform::Font& font, const std::string& placeholder);
    // The card forms' send button: medium 15-point title in 0x8F9CBB over
    // `background`, the house card's corners and border.
    static std::shared_ptr<platform::Button> makeSendButton(const std::string& title, const platform::Rect& frame,
                                                            platform::Color background, platform::Control::Action tap);
};
