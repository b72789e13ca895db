#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Timer;
class Window;

// Posted (no object) as the application moves between states.
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
// Posted (no object) after the person captured the screen (on the desktop:
// the window, with the capture key).
inline constexpr const char* kApplicationUserDidTakeScreenshotNotification =
    "ApplicationUserDidTakeScreenshotNotification";

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarStyle { Default, LightContent };

// The running application: its state, the URLs it asks to open, the icon
// badge, the idle timer and the status bar's look. One per process.
class Application {
public:
    static Application& shared();

    // ---- state
    ApplicationState state() const { return state_; }
    // Moves to `state` step by step (Active <-> Inactive <-> Background),
    // posting on the way: WillResignActive on leaving Active,
    // DidEnterBackground on reaching Background, WillEnterForeground on
    // leaving Background, DidBecomeActive on reaching Active. state() reads
    // Active during WillResignActive and Background during
    // WillEnterForeground.
    void setState(ApplicationState state);

    // ---- screenshots
    // The person has just captured the screen: posts
    // kApplicationUserDidTakeScreenshotNotification.
    void userDidTakeScreenshot();

    // ---- background tasks
    // Work the app may finish after it went to the background. The system
    // allows kBackgroundTaskSeconds (run-loop time) per task: then it calls
    // the task's expiration handler and ends the task if the handler did
    // not. Ids start at 1; kInvalidBackgroundTask (0) names none.
    using BackgroundTaskId = uint64_t;
    static constexpr BackgroundTaskId kInvalidBackgroundTask = 0;
    static constexpr double kBackgroundTaskSeconds = 180;
    BackgroundTaskId beginBackgroundTask(std::function<void()> expiration);
    // Ends a running task; an unknown or ended id does nothing.
    void endBackgroundTask(BackgroundTaskId id);
    bool isBackgroundTaskRunning(BackgroundTaskId id) const { return backgroundTasks_.count(id) > 0; }
    size_t runningBackgroundTaskCount() const { return backgroundTasks_.size(); }

    // ---- opening URLs
    // A handler answers whether it opened the URL.
    using UrlHandler = std::function<bool(const std::string& url)>;
    // Routes URLs by scheme (compared without case, no colon).
    void registerUrlHandler(const std::string& scheme, UrlHandler handler);
    void unregisterUrlHandler(const std::string& scheme);
    // Whether a handler is registered for the URL's scheme.
    // The app's own page of the system settings, opened like any URL (a
    // handler for its scheme decides whether there is such a page).
    static constexpr const char* kOpenSettingsURL = "app-settings:";
    bool canOpenURL(const std::string& url) const;
    // Records the URL, hands it to its scheme's handler, and calls the
    // completion on the main run loop (as a posted task) with whether it
    // was opened: false for a scheme without a handler.
    void openURL(const std::string& url, std::function<void(bool opened)> completion = {});
    struct OpenedUrl {
        std::string url;
        bool opened = false;
    };
    // Every URL asked for, in order.
    const std::vector<OpenedUrl>& openedURLs() const { return opened_; }

    // ---- odds and ends
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int number) { badge_ = number; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
    // The key window (Window::keyWindow()).
    Window* keyWindow() const;

    void resetForTesting();

private:
    static std::string schemeOf(const std::string& url);

    ApplicationState state_ = ApplicationState::Active;
    struct BackgroundTask {
        std::function<void()> expiration;
        std::shared_ptr<Timer> timer; // the task's time limit
    };
    void expireBackgroundTask(BackgroundTaskId id);

    std::map<std::string, UrlHandler> handlers_;
    std::map<BackgroundTaskId, BackgroundTask> backgroundTasks_;
    BackgroundTaskId nextBackgroundTask_ = 1;
    std::vector<OpenedUrl> opened_;
    int badge_ = 0;
    bool idleTimerDisabled_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    bool networkActivity_ = false;
};

} // namespace platform
