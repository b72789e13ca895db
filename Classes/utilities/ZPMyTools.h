#pragma once

#include "Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
}

// Small helpers: the device's language as the app's language code, the
// server's code for a language, a light-grey separator line and the black
// tip toast. Class operations; main thread.
//
// The language operations have no views (ZPMyTools.cpp); the line and the
// toast are in ZPMyTools+UI.cpp. Code without views reaches the toast
// through AppDelegateHooks::shared().toast, which the desktop app points at
// showTipView().
class ZPMyTools {
public:
    // "zh" when the most preferred system language contains "zh-Hans",
    // else "big5" when it contains "zh-Hant", else "en".
    static std::string getCurrentSysLanguage();
    // Whether the code ("zh" or "big5") is a Chinese one; a missing or empty
    // code asks for the device's language.
    static bool isChineseLanguage(const std::optional<std::string>& languageCode);
    // The server's code for an app language code: "zh", "big5" and "th" as
    // they are, "malay" -> "ms", anything else "en".
    static std::string severLanguage(const std::string& languageCode);

    // A plain view with that frame and a 0.9 grey background.
    static std::shared_ptr<platform::View> bottomLineWithFrame(const platform::Rect& frame);
    // A black tip (QV_ZPTipBlackView) with the text in the middle of the key
    // window; it fades out and goes away by itself. Logged and dropped when
    // there is no key window. A text longer than a tip holds
    // (QV_ZPTipBlackView::holds) is shown in the alert box instead
    // (UIFactory::showAlert).
    static void showTipView(const std::string& text);
};
