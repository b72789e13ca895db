#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
class Window;
}

// What the app delegate holds that screens read or change, reached through
// the floor, as the screens cannot include the app shell above them. The
// app delegate sets the sources when it is made (AppDelegate::sharedPointer)
// and they stay for the process; each answers for AppDelegate::shared().
// Before any app delegate was made a read finds nothing (null, false, no
// request) and a change does nothing. The shared emoji panel and the
// meeting object have sources of their own on their classes
// (emojiViewController::sharedPanel, QV_ZPMeetingObject::appMeeting), as
// has the navigator (ZPNavigation::appNavigator). Main thread only.
class AppDelegateState {
public:
    struct Sources {
        std::function<std::shared_ptr<platform::Window>()> window;
        std::function<std::shared_ptr<platform::View>()> subWindow;
        std::function<void()> dropSubWindow;
        std::function<void(bool shown)> setDeviceLockShown;
        std::function<bool()> hasPendingAuthRequest;
        std::function<std::optional<nlohmann::json>()> takePendingAuthRequest;
        std::function<void(int tab, const std::string& text)> setMainTabBadge;
        std::function<void()> dropMainScreen;
        std::function<std::optional<int>()> findTabIndex;
        std::function<int()> mainTabCount;
        std::function<void(int row)> reloadConversationRow;
    };
    static void setSources(Sources sources);

    // The app's window.
    static std::shared_ptr<platform::Window> window();
    // The floating container on the key window, made on first use; null
    // before any app delegate was made.
    static std::shared_ptr<platform::View> subWindow();
    // Forgets the floating container (its holder took it off the window);
    // the next subWindow() makes a new one.
    static void dropSubWindow();
    // Whether the device lock shows (the lock screen clears it on unlock).
    static void setDeviceLockShown(bool shown);
    // A partner's sign-in request held for the consent screen: whether one
    // waits, and taking it (none left after).
    static bool hasPendingAuthRequest();
    static std::optional<nlohmann::json> takePendingAuthRequest();
    // The count on a tab of the main tab screen's bar ("0" hides it);
    // nothing without a main tab screen.
    static void setMainTabBadge(int tab, const std::string& text);
    // Takes the main tab screen's view off the window and drops the screen
    // (a sign-out from inside the app).
    static void dropMainScreen();
    // The index of the discover tab on the main tab screen's bar as the
    // server's tab configuration places it; none without a main tab screen
    // or its bar.
    static std::optional<int> findTabIndex();
    // How many tabs the main tab screen's bar shows; 0 without a main tab
    // screen or its bar.
    static int mainTabCount();
    // Reloads that row of the messages tab's conversation list, when the
    // main tab screen has a messages tab with that many rows and its table;
    // else nothing.
    static void reloadConversationRow(int row);
};
