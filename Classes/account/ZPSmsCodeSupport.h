#pragma once

// What the screens that ask for an SMS code share: the calling-code button
// ("+" and digits, its arrow right of the title), the image captcha's
// download, the terms page's address, and the password digest the account
// screens send.

#include "Color.h"
#include "Image.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
}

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
constexpr const char* kWebsiteSetting = "productWebsite";
constexpr const char* kDefaultWebsiteHost = "www.zpchat.local";

// The lower-case hex MD5 of the typed password. Every text is a password
// here, "NULL", "<null>" and "(null)" among them; nullopt only for none.
std::optional<std::string> passwordDigest(const std::optional<std::string>& password);

// The seconds a code countdown starts from.
constexpr int kCountdownSeconds = 60;

// The send button's countdown. Begun: selected, not touchable, the given
// background, "60s" for the selected state, and a repeating 1-second timer
// calling `tick` while the screen lives (the timer is returned; the old one
// is stopped). Each tick shows "<seconds>s". Ended: not selected, touchable
// again, the given background, "ZP_SendAngin" for the normal state; the
// timer is stopped and cleared.
void showCountdownStarted(platform::Button& send, platform::Color background);
template <class Screen>
platform::TimerRef beginCountdown(platform::Button& send, platform::Color background, platform::TimerRef& timer,
                                  const std::shared_ptr<Screen>& screen, void (Screen::*tick)()) {
    showCountdownStarted(send, background);
    if (timer) timer->invalidate();
    std::weak_ptr<Screen> weak = screen;
    timer = platform::RunLoop::main().scheduleTimer(1, true, [weak, tick] {
        if (auto s = weak.lock()) ((*s).*tick)();
    });
    return timer;
}
void showCountdownSeconds(platform::Button& send, long seconds);
void endCountdown(platform::Button& send, platform::Color background, platform::TimerRef& timer);

} // namespace zpsms
