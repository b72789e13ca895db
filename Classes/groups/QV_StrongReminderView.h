#pragma once

#include "RunLoop.h"
#include "SystemSound.h"
#include "View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
}

// The full-screen reminder of a group notice that must not be missed: the
// sender's avatar and name, the notice text, "enter group" and "close".
// While it is shown it plays the message sound once and vibrates every
// kVibrationInterval seconds (run-loop time) until it closes.
//
// Create it with the screen bounds, set the properties, setupUI(), then
// qv_show(). Main thread only.
class QV_StrongReminderView : public platform::View {
public:
    static constexpr double kVibrationInterval = 2;
    static constexpr const char* kSoundPath = "/System/Library/Audio/UISounds/sms-received1.caf";
    static constexpr int kEnterButtonTag = 101;
    static constexpr int kCloseButtonTag = 102;

    explicit QV_StrongReminderView(const platform::Rect& frame);
    ~QV_StrongReminderView() override;
    std::string className() const override { return "QV_StrongReminderView"; }

    std::string qv_name;
    std::string qv_headUrl;
    // The notice dictionary; its "text" is shown.
    nlohmann::json qv_notice;
    // Run when the person chooses to open the group (with this view).
    std::function<void(QV_StrongReminderView&)> entryGroupCallback;

    // Builds the content for the frame.
    void setupUI();
    // Adds the view to the key window and starts the sound and vibration.
    void qv_show();
    // Stops the sound and the vibration and removes the view.
    void qv_close();
    bool isAlerting() const { return alerting_; }

    std::shared_ptr<platform::ImageView> headView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> noticeLabel;
    std::shared_ptr<platform::Button> enterButton;
    std::shared_ptr<platform::Button> closeButton;

private:
    void vibrateAgainLater();

    bool alerting_ = false;
    std::optional<platform::SystemSoundId> sound_;
    platform::TimerRef vibrationTimer_;
};
