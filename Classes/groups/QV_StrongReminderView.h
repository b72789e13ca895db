#pragma once

#include "View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioPlayer;
class Button;
class ImageView;
class Label;
class TextView;
}

// The full-screen strong reminder of a group announcement: over a dark
// blur the author's avatar, name and time, the title row, the text, and at
// the bottom "ignore" (closes) and "enter group" (runs entryGroupCallback),
// with the help link that slides up a hint.
//
// From its creation it vibrates (SystemSound's vibration, played again on
// each completion, on the run loop) and plays the sound resource
// "group_strong_reminder" 7 times (kSoundLoops extra loops); qv_close()
// stops both. One reminder is up at a time: showing one closes any other,
// and the vibration repeat is one loop whatever number were made.
//
// Create it with the screen bounds, set the properties, setupUI(), then
// qv_show(). Main thread only.
class QV_StrongReminderView : public platform::View {
public:
    static constexpr int kIgnoreButtonTag = 0;
    static constexpr int kEnterButtonTag = 1;
    // The sound resource (in the resources' "sounds" folder) and its loops
    // after the first play.
    static constexpr const char* kSoundName = "group_strong_reminder";
    static constexpr const char* kSoundType = "wav";
    static constexpr int kSoundLoops = 6;
    // Layout (points).
    static constexpr double kSide = 12;
    static constexpr double kAuthorTop = 50;
    static constexpr double kAvatarSide = 50;
    static constexpr double kTitleGap = 25;
    static constexpr double kTitleHeight = 20;
    static constexpr double kTitleBarHeight = 5;
    static constexpr double kTitleLabelWidth = 80;
    static constexpr double kTitleDotSide = 9;
    static constexpr double kTextGap = 12;
    static constexpr double kBottomHeight = 149;
    static constexpr double kButtonSide = 55;
    static constexpr double kButtonTop = 14;
    static constexpr double kCaptionHeight = 20;
    static constexpr double kHelpFromBottom = 36;
    static constexpr double kHelpWidth = 118;
    static constexpr double kHelpHeight = 16;
    static constexpr double kQuestionSide = 15;
    static constexpr double kBackdropBlur = 20;
    // The help hint's panel and its animation.
    static constexpr double kHintInset = 47.5;
    static constexpr double kHintHeight = 50;
    static constexpr double kHintRise = 94;
    static constexpr double kHintRiseSeconds = 0.3;
    static constexpr double kHintFadeSeconds = 3;
    static constexpr double kHintCornerRadius = 5;
    static constexpr double kHintMargin = 12;

    static constexpr const char* kPlaceholderImage = "circleUser";
    static constexpr const char* kDotImage = "video_yuan";
    static constexpr const char* kIgnoreImage = "ignoreReminder";
    static constexpr const char* kEnterImage = "intoGroup";
    static constexpr const char* kQuestionImage = "questionMark";

    // Starts the alert (vibration and sound) at once; the content waits for
    // setupUI().
    explicit QV_StrongReminderView(const platform::Rect& frame);
    ~QV_StrongReminderView() override;
    std::string className() const override { return "QV_StrongReminderView"; }

    // The reminder shown now, if any.
    static std::shared_ptr<QV_StrongReminderView> shown();
    // The path of the sound resource.
    static std::string soundPath();
    // Seconds since 1970 as "yyyy-MM-dd HH:mm:ss" in the device's zone.
    static std::string timestampToDate(double seconds);

    std::string qv_name;
    std::string qv_headUrl;
    // The announcement: "text" and "time" (seconds since 1970).
    nlohmann::json qv_notice;
    // What "enter group" does (with this view); the view itself stays.
    std::function<void(QV_StrongReminderView&)> entryGroupCallback;
    // The alert sound while it plays.
    std::shared_ptr<platform::AudioPlayer> player;

    // Builds the content for the frame.
    void setupUI();
    // Adds the view to the key window above every screen, closing any other
    // reminder shown.
    void qv_show();
    // Stops the vibration repeat and the sound and removes the view.
    void qv_close();
    // The image buttons' action, by tag (kIgnoreButtonTag, kEnterButtonTag).
    void btnClick(int tag);
    // The help link's action: a new hint panel rises and fades.
    void questionMarkMethod();

    std::shared_ptr<platform::ImageView> headView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::TextView> noticeText;
    std::shared_ptr<platform::Button> ignoreButton;
    std::shared_ptr<platform::Button> enterButton;
    std::shared_ptr<platform::Label> helpLabel;
    std::shared_ptr<platform::Button> questionButton;
    // The hint panels added by the help link, oldest first.
    std::vector<std::shared_ptr<platform::View>> hintPanels;

private:
    // The vibration repeats from now on (one loop however often called).
    static void startVibrationLoop();
    static void stopVibrationLoop();
    void startSound();
    void stopSound();
    void addImageButton(std::shared_ptr<platform::Button>& button, int tag, const char* image,
                        const std::string& caption, double centreX);
};
