/*
 * Keeps the process-wide application state and tells the rest of the program about changes through
 * the default notification center. URLs are routed to handlers by their lower-case scheme, and
 * each request is recorded whether or not it was opened. Background tasks pair an expiration
 * handler with a run-loop timer, and end either by endBackgroundTask() or when that timer fires.
 * Handlers and observers may call back into this object, so the code copies a handler before
 * running it and looks entries up again afterwards.
 */
#include "Application.h"

#include "NotificationCenter.h"
#include "RunLoop.h"
#include "Window.h"

#include <cctype>

namespace platform {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::setState(ApplicationState target) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Each step may run observers that change the state again; stop when
    // the target is reached or after a bounded number of steps.
    for (int steps = 0; state_ != target && steps < 4; ++steps) {
        switch (state_) {
        case ApplicationState::Active:
            center.post(kApplicationWillResignActiveNotification);
            state_ = ApplicationState::Inactive;
            break;
        case ApplicationState::Inactive:
            // The loop has ended if the target is Inactive, so only Background and Active are left
            // here. Going from Active to Background thus takes two steps, with Inactive between
            // them.
            if (target == ApplicationState::Background) {
                state_ = ApplicationState::Background;
                center.post(kApplicationDidEnterBackgroundNotification);
            } else {
                state_ = ApplicationState::Active;
                center.post(kApplicationDidBecomeActiveNotification);
            }
            break;
        case ApplicationState::Background:
            center.post(kApplicationWillEnterForegroundNotification);
            state_ = ApplicationState::Inactive;
            break;
        }
    }
}

void Application::userDidTakeScreenshot() {
    NotificationCenter::defaultCenter().post(kApplicationUserDidTakeScreenshotNotification);
}

// Returns the part before the first colon in lower case, so "Tel:123" gives "tel". No colon, a
// leading colon or a character outside letters, digits, '+', '-' and '.' gives an empty string.
std::string Application::schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        // isalnum and tolower are undefined for negative values, which a plain char can hold for
        // non-ASCII bytes.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return scheme;
}

void Application::registerUrlHandler(const std::string& scheme, UrlHandler handler) {
    // The added colon sends a bare name through the same check as a URL, so "Mail" is stored as
    // "mail". An empty key is never stored, which is why a URL without a valid scheme finds no
    // handler.
    std::string key = schemeOf(scheme + ":");
    if (key.empty()) return;
    if (handler) {
        handlers_[key] = std::move(handler);
    } else {
        handlers_.erase(key);
    }
}

void Application::unregisterUrlHandler(const std::string& scheme) { handlers_.erase(schemeOf(scheme + ":")); }

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    return !scheme.empty() && handlers_.count(scheme) > 0;
}

void Application::openURL(const std::string& url, std::function<void(bool)> completion) {
    // An index is kept rather than a reference, because the handler may open another URL and make
    // the vector reallocate.
    const size_t index = opened_.size();
    opened_.push_back({url, false});
    bool opened = false;
    auto it = handlers_.find(schemeOf(url));
    if (it != handlers_.end()) {
        UrlHandler handler = it->second; // it may unregister itself
        opened = handler(url);
    }
    if (index < opened_.size()) opened_[index].opened = opened;
    if (completion) {
        RunLoop::main().post([completion = std::move(completion), opened] { completion(opened); });
    }
}

Window* Application::keyWindow() const { return Window::keyWindow(); }

Application::BackgroundTaskId Application::beginBackgroundTask(std::function<void()> expiration) {
    const BackgroundTaskId id = nextBackgroundTask_++;
    std::shared_ptr<Timer> timer = RunLoop::main().postAfter(kBackgroundTaskSeconds, [this, id] { expireBackgroundTask(id); });
    backgroundTasks_[id] = BackgroundTask{std::move(expiration), timer};
    return id;
}

void Application::endBackgroundTask(BackgroundTaskId id) {
    auto it = backgroundTasks_.find(id);
    if (it == backgroundTasks_.end()) return;
    if (it->second.timer) it->second.timer->invalidate();
    backgroundTasks_.erase(it);
}

void Application::expireBackgroundTask(BackgroundTaskId id) {
    auto it = backgroundTasks_.find(id);
    if (it == backgroundTasks_.end()) return;
    std::function<void()> expiration = it->second.expiration; // it may end the task
    if (expiration) expiration();
    // Does nothing if the handler has already ended the task.
    endBackgroundTask(id);
}

void Application::resetForTesting() {
    // Ids start at 1 again after the reset, so a timer left running could expire a new task with
    // the same id.
    for (auto& [id, task] : backgroundTasks_)
        if (task.timer) task.timer->invalidate();
    *this = Application();
}

} // namespace platform
