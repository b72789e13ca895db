#pragma once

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
// (Shown through AppDelegateHooks, whose source defines tap().)
class AppAlert : public std::enable_shared_from_this<AppAlert> {
public:
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    long tag = 0;
    std::weak_ptr<AppAlertDelegate> delegate;

    void tap(long buttonIndex);
};
