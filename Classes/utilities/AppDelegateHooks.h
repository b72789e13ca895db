#pragma once

#include "AppAlert.h"
#include "TypedNotification.h"
#include "ZPAppShellNotifications.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What every AppShellHook shares whatever its signature: its name, and the
// log line of a call that found nothing registered.
class AppShellHookBase {
protected:
    explicit AppShellHookBase(const char* name) : name_(name) {}
    // Logs that the hook was called with nothing registered: once, until the
    // hook is assigned again.
    void logUnregisteredCall() const;
    void rearmLog() { logged_ = false; }

private:
    const char* name_;
    mutable bool logged_ = false;
};

// One entry of the app shell: a function the shell registers (assigned like a
// std::function; nullptr unregisters), called like one. A call with nothing
// registered does nothing and returns a value-initialised result (false, 0,
// empty); the first such call since the hook was last assigned logs its name.
template <typename Signature>
class AppShellHook;

template <typename R, typename... Args>
class AppShellHook<R(Args...)> : public AppShellHookBase {
public:
    explicit AppShellHook(const char* name) : AppShellHookBase(name) {}
    AppShellHook(const AppShellHook&) = delete;
    AppShellHook& operator=(const AppShellHook&) = delete;

    AppShellHook& operator=(std::function<R(Args...)> fn) {
        fn_ = std::move(fn);
        rearmLog();
        return *this;
    }
    // True when a function is registered.
    explicit operator bool() const { return static_cast<bool>(fn_); }

    R operator()(Args... args) const {
        if (fn_) return fn_(std::forward<Args>(args)...);
        logUnregisteredCall();
        return R();
    }

private:
    std::function<R(Args...)> fn_;
};

// The app delegate's services as the core reaches them: the app shell
// registers the real entries at start-up, tests register their own. Callers
// call an entry whether or not it is registered (see AppShellHook). Main
// thread only.
class AppDelegateHooks {
public:
    static AppDelegateHooks& shared();
    // Every entry back to unregistered, every value back to its default.
    static void resetForTesting();

    // ---- entries the app shell registers ----------------------------------
    // A short message that disappears by itself (a toast).
    AppShellHook<void(const std::string& text)> toast{"toast"};
    // Shows an alert (the core has already waited the half second).
    AppShellHook<void(const std::shared_ptr<AppAlert>& alert)> presentAlert{"presentAlert"};
    // Presents, on the window's root screen and without animation, an alert
    // that has no button at all.
    AppShellHook<void(const std::string& title, const std::string& message)> presentBlockingAlert{
        "presentBlockingAlert"};
    // The shared message overlay over the key window, hidden after `seconds`.
    AppShellHook<void(const std::string& text, double seconds)> showMessageOverlay{"showMessageOverlay"};
    // A new login screen (not switching users, entered by a push) as the
    // root of the navigation stack.
    AppShellHook<void()> setLoginScreenAsRoot{"setLoginScreenAsRoot"};
    // True when the navigation stack's root already is the login screen.
    AppShellHook<bool()> rootIsLoginScreen{"rootIsLoginScreen"};
    // Hides the top sub-window.
    AppShellHook<void()> hideSubTopWindow{"hideSubTopWindow"};
    // A call is over: the app delegate's endCall.
    AppShellHook<void()> endCall{"endCall"};
    // The web-page screen with that title and address, sending enabled, on
    // top of the navigation's view.
    AppShellHook<void(const std::string& url, const std::string& title)> showWebPage{"showWebPage"};
    // Opens an address outside the app (the browser).
    AppShellHook<void(const std::string& url)> openUrl{"openUrl"};
    // Shows (true) or hides (false) the shared progress indicator.
    AppShellHook<void(bool visible)> setProgressIndicatorVisible{"setProgressIndicatorVisible"};
    // Prepares call and meeting support (the meeting object); once per
    // successful login.
    AppShellHook<void()> QV_startMeeting{"QV_startMeeting"};
    // Ends what the meeting object runs; at the system-wide sign-out.
    AppShellHook<void()> QV_stopMeeting{"QV_stopMeeting"};
    // Shows the shared progress indicator with a text; hidden again with
    // setProgressIndicatorVisible(false).
    AppShellHook<void(const std::string& text)> showProgressIndicatorWithText{
        "showProgressIndicatorWithText"};
    // The application's icon badge number (0 when nobody registered it).
    AppShellHook<int()> applicationIconBadgeNumber{"applicationIconBadgeNumber"};
    // The full-screen strong reminder of a room notice over the key window:
    // the sender's name, the avatar address, the notice dictionary, and the
    // room whose chat its "enter group" action opens (closing the view).
    AppShellHook<void(const std::string& name, const std::string& avatarUrl, const nlohmann::json& notice,
                      const std::string& roomJid)>
        showStrongReminder{"showStrongReminder"};

    // A new main tab screen as the root after a sign-in (with a new shared
    // emoji panel, and the device lock when a lock code is set).
    AppShellHook<void()> showMainUI{"showMainUI"};
    // (Re)starts the network monitor with the app delegate's handler of
    // what a network status means for the chat connection.
    AppShellHook<void()> networkStatusChange{"networkStatusChange"};
    // Hides the floating web window (its page was closed).
    AppShellHook<void()> hideWebOnWindow{"hideWebOnWindow"};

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
    // The wallet balance the last balance reply gave ("balance"), in fen.
    ZPMoneyAmount myMoney() const { return myMoney_; }
    // The one way to change it: stores the value, then posts
    // zpappshell::kMyMoneyChangedNotification with the old and the new value.
    void setMyMoney(ZPMoneyAmount value);
    // Stores the "balance" of a "user/getUserMoeny" reply (its data
    // dictionary) through setMyMoney. A reply without a readable balance
    // changes nothing and is logged; returns whether it was stored.
    bool storeBalanceReply(const nlohmann::json& data);

    AppDelegateHooks(const AppDelegateHooks&) = delete;
    AppDelegateHooks& operator=(const AppDelegateHooks&) = delete;

private:
    AppDelegateHooks() = default;

    ZPMoneyAmount myMoney_;
};
