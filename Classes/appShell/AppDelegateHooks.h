#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AppAlert;

// Told which button of an alert was tapped (index 0 is the first button).
class AppAlertDelegate {
public:
    virtual ~AppAlertDelegate() = default;
    virtual void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) = 0;
};

// An alert the core asks the app shell to show: the description of it, and
// the way back to its delegate. The app shell turns it into its alert view
// and calls tap() when the user answers; tests call tap() themselves.
class AppAlert : public std::enable_shared_from_this<AppAlert> {
public:
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    long tag = 0;
    std::weak_ptr<AppAlertDelegate> delegate;

    void tap(long buttonIndex);
};

// The app delegate's services as the core reaches them: the app shell
// registers the real entries at start-up, tests register their own. An entry
// nobody registered logs the request and does nothing. Main thread only.
class AppDelegateHooks {
public:
    static AppDelegateHooks& shared();
    // Every entry back to unregistered, every value back to its default.
    static void resetForTesting();

    // ---- entries the app shell registers ----------------------------------
    // A short message that disappears by itself (a toast).
    std::function<void(const std::string& text)> toast;
    // Shows an alert (the core has already waited the half second).
    std::function<void(const std::shared_ptr<AppAlert>& alert)> presentAlert;
    // Presents, on the window's root screen and without animation, an alert
    // that has no button at all.
    std::function<void(const std::string& title, const std::string& message)> presentBlockingAlert;
    // The shared message overlay over the key window, hidden after `seconds`.
    std::function<void(const std::string& text, double seconds)> showMessageOverlay;
    // A new login screen (not switching users, entered by a push) as the
    // root of the navigation stack.
    std::function<void()> setLoginScreenAsRoot;
    // True when the navigation stack's root already is the login screen.
    std::function<bool()> rootIsLoginScreen;
    // Hides the top sub-window.
    std::function<void()> hideSubTopWindow;
    // The web-page screen with that title and address, sending enabled, on
    // top of the navigation's view.
    std::function<void(const std::string& url, const std::string& title)> showWebPage;
    // Opens an address outside the app (the browser).
    std::function<void(const std::string& url)> openUrl;
    // Shows (true) or hides (false) the shared progress indicator.
    std::function<void(bool visible)> setProgressIndicatorVisible;
    // Prepares call and meeting support (the meeting object); once per
    // successful login.
    std::function<void()> QV_startMeeting;
    // Ends what the meeting object runs; at the system-wide sign-out.
    std::function<void()> QV_stopMeeting;
    // Shows the shared progress indicator with a text; hidden again with
    // setProgressIndicatorVisible(false).
    std::function<void(const std::string& text)> showProgressIndicatorWithText;
    // The application's icon badge number (0 when nobody registered it).
    std::function<int()> applicationIconBadgeNumber;
    // The full-screen strong reminder of a room notice over the key window:
    // the sender's name, the avatar address, the notice dictionary, and the
    // room whose chat its "enter group" action opens (closing the view).
    std::function<void(const std::string& name, const std::string& avatarUrl, const nlohmann::json& notice,
                       const std::string& roomJid)>
        showStrongReminder;

    // ---- the app delegate's own calls ------------------------------------
    // showAlert: a toast.
    void showAlert(const std::string& text);
    // showAlert:delegate:tag:onlyConfirm: an alert titled with the app's
    // display name, with one confirm button when onlyConfirm, else cancel
    // and confirm, shown half a second later on the main run loop.
    std::shared_ptr<AppAlert> showAlertDelegateTagOnlyConfirm(
        const std::string& message, std::weak_ptr<AppAlertDelegate> delegate, long tag,
        bool onlyConfirm);
    // Shows the strong reminder of a room notice (showStrongReminder).
    void showStrongReminderView(const std::string& name, const std::string& avatarUrl,
                                const nlohmann::json& notice, const std::string& roomJid);
    // Copies the user's database file (upper-cased id, ".db", documents
    // folder) into the shared container under the same name: soon, on the
    // main run loop, with the requests of a burst served by one copy
    // (ZPSharedDatabaseCopy; its flush() makes pending copies at once).
    void copyDbWithUserId(const std::string& userId);

    // ---- the app delegate's values ---------------------------------------
    // From the configuration's "displayRedPacket", as received.
    nlohmann::json isShowRedPacket;
    bool isHaveTopWindow = false;

    AppDelegateHooks(const AppDelegateHooks&) = delete;
    AppDelegateHooks& operator=(const AppDelegateHooks&) = delete;

private:
    AppDelegateHooks() = default;
};

// Registers the entries this desktop app can serve with its views: toasts,
// alerts and the message overlay over the key window. Defined in the view
// half (AppDelegateHooks+UI.cpp); the app calls it at start-up.
void installDesktopAppDelegateHooks();
