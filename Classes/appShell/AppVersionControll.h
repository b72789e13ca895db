#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class View;
}

// A version check with its own drawn update card: asks the API for the
// newest release and, when it is newer than this build, lays a card over
// the key window with the release text, a cancel button (left out when the
// update is forced) and a red confirm button that opens the release's link.
//
// Keep the object alive while its request runs and its card shows: the API
// client holds callers weakly. Main thread only.
class AppVersionControll : public std::enable_shared_from_this<AppVersionControll> {
public:
    AppVersionControll();
    ~AppVersionControll();
    AppVersionControll(const AppVersionControll&) = delete;
    AppVersionControll& operator=(const AppVersionControll&) = delete;

    // Sends the version-check request ("newVersion", not the store build)
    // under the shared progress indicator; a refusal or a transport error
    // hides it and the API client shows its standard message.
    void requestVersion();
    // The reply: the card when it names a newer release.
    void versionArrived(const nlohmann::json& dict);
    // -1, 0 or 1 as dotted version `a` is below, equal to or above `b`: an
    // absent version is below any other, components compare by their
    // integer values from the left, and when the shorter one runs out
    // equal, the one with more components is above ("1.2" < "1.2.0").
    static int compareVersionGreaterThan(const std::optional<std::string>& a, const std::optional<std::string>& b);
    // Whether the last reply names a release newer than this build (as the
    // app's other version check decides: the dotted name, else the number).
    bool showVersionAlert() const;

    // Builds the overlay with its card from the last reply.
    void loadAlertView();
    // Adds the overlay to the key window.
    void showAlert();
    // Removes the overlay.
    void dismissAlert();
    // Opens the reply's "thirdLoadURL" when it has one; the card stays.
    void openSafari();
    // Opens `url` when some handler can open it.
    static void openSafariWithUrl(const std::string& url);

    // The full-screen overlay (null before loadAlertView).
    std::shared_ptr<platform::View> alertView;
    // The last reply.
    nlohmann::json infoDic = nlohmann::json::object();

    // ---- the card's measures, points ----
    static constexpr double kCardInset = 20;
    static constexpr double kCardHeight = 200;
    static constexpr double kButtonHeight = 44;
    static constexpr double kButtonGap = 15;
    // Tags of the card and its buttons inside the overlay.
    static constexpr int kCardTag = 4001;
    static constexpr int kCancelTag = 4002;
    static constexpr int kConfirmTag = 4003;
};
