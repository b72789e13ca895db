/*
 * Puts up a full-screen alert whose vibration and sound start in the constructor, before any
 * content exists; setupUI() later builds the subviews from the public fields as they stand at that
 * moment. A weak pointer shared by all instances names the reminder on screen. qv_show() moves it
 * to the new view and closes the old one, while qv_close() and the destructor consult it so that a
 * departing view leaves its successor's registration or vibration alone. The vibration loop is
 * likewise common to all instances, whereas each view owns its sound player. Taps come back
 * through weak references into btnClick() and questionMarkMethod().
 */
#include "QV_StrongReminderView.h"

#include "AppInfo.h"
#include "AudioPlayer.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "SystemSound.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "TextView.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "Window.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>

namespace {

using Reminder = QV_StrongReminderView;

// The slot is weak, so being registered here does not keep a reminder alive; once its last owner
// lets go, lock() gives null even if qv_close() was not called.
std::weak_ptr<QV_StrongReminderView>& shownReminder() {
    static std::weak_ptr<QV_StrongReminderView> shown;
    return shown;
}

// A vibration started less than its length ago, whose completion is still
// to come.
bool vibrationUnderWay() {
    // The last entry is taken as the latest start, and an empty list means nothing is under way.
    // The end moment itself still counts, so at that instant startVibrationLoop() waits for the
    // completion and starts no second vibration.
    const auto& started = platform::SystemSound::vibrations();
    return !started.empty() && platform::RunLoop::main().clock().monotonicNow() <=
                                   started.back() + platform::SystemSound::kVibrationSeconds;
}

std::shared_ptr<platform::Label> whiteLabel(const platform::Rect& frame, const std::string& text,
                                            const platform::Font& font) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(platform::Color::whiteColor());
    return label;
}

} // namespace

QV_StrongReminderView::QV_StrongReminderView(const platform::Rect& frame) : View(frame) {
    setBackgroundColor(platform::Color::blackColor().withAlpha(0.6));
    startVibrationLoop();
    startSound();
}

// If this view was the registered one, its weak pointer has already expired here, so lock() is
// null and the repeat ends. A non-null result can only be a different reminder, which still needs
// the loop.
QV_StrongReminderView::~QV_StrongReminderView() {
    stopSound();
    // A reminder that goes without being closed ends the repeat, unless
    // another one is up.
    if (!shownReminder().lock()) stopVibrationLoop();
}

std::shared_ptr<QV_StrongReminderView> QV_StrongReminderView::shown() { return shownReminder().lock(); }

// Gives the resource path of "sounds/group_strong_reminder.wav".
std::string QV_StrongReminderView::soundPath() {
    return platform::AppInfo::resourcePath(std::string("sounds/") + kSoundName + "." + kSoundType);
}

std::string QV_StrongReminderView::timestampToDate(double seconds) {
    return TimeUtil::formatDate(seconds, "yyyy-MM-dd HH:mm:ss");
}

// ---- the alert

void QV_StrongReminderView::startVibrationLoop() {
    using platform::SystemSound;
    // The handler is set before the first play, so that the first completion already finds it and
    // plays the next vibration. It captures nothing and therefore does not depend on the view that
    // installed it.
    SystemSound::setCompletion(platform::kSystemSoundVibrate,
                               [] { SystemSound::play(platform::kSystemSoundVibrate); });
    // A vibration on its way keeps the loop going through its completion.
    if (!vibrationUnderWay()) SystemSound::play(platform::kSystemSoundVibrate);
}

// Removes just the handler that replays; a vibration already started is not cut short, but nothing
// follows it.
void QV_StrongReminderView::stopVibrationLoop() { platform::SystemSound::removeCompletion(platform::kSystemSoundVibrate); }

void QV_StrongReminderView::startSound() {
    // An earlier player is stopped first, so that a repeated start does not leave two sounds
    // running for one view.
    stopSound();
    std::string error;
    player = platform::AudioPlayer::create(soundPath(), &error);
    // Without a player the reminder goes on with vibration alone; `player` stays null, which
    // stopSound() accepts.
    if (!player) {
        ZPLOG_WARN("strong reminder: no sound ({})", error);
        return;
    }
    player->setNumberOfLoops(kSoundLoops);
    player->play();
}

void QV_StrongReminderView::stopSound() {
    if (player) player->stop();
    player.reset();
}

// ---- the content

void QV_StrongReminderView::setupUI() {
    // Subviews are added back to front, the blur first. The view must already be owned by a
    // shared_ptr, because the tap handlers below take weak_from_this() and would do nothing with
    // an empty one.
    const platform::Size size = bounds().size;
    const double width = size.width;

    auto blur = std::make_shared<platform::View>(bounds());
    blur->setBackdropBlur(kBackdropBlur);
    blur->setBackgroundColor(platform::Color::blackColor().withAlpha(0.3));
    // The blur covers the whole view but is decoration, so it takes no part in touch handling.
    blur->setUserInteractionEnabled(false);
    addSubview(blur);

    // The author row.
    headView = std::make_shared<platform::ImageView>(platform::Rect(kSide, kAuthorTop, kAvatarSide, kAvatarSide));
    // The placeholder goes in before the load, because headView->image() is handed to the loader
    // below as the interim picture. With no loader or an empty URL it simply stays.
    headView->setImage(QV_SkinManage::imageNamed(kPlaceholderImage));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headView, 0);
    if (auto loader = ZPServer::sharedServer().imageLoader; loader && !qv_headUrl.empty())
        loader->setImageWithUrl(headView, qv_headUrl, headView->image(), ZPImageLoader::None, {});
    addSubview(headView);
    // Name and time share the avatar's height: at width 375 both start at x = 12 + 50 + 10 = 72
    // and are 291 wide, the name at y = 50 and the time at y = 75. A notice without a readable
    // time leaves the second label empty.
    const double textLeft = kSide + kAvatarSide + 10;
    const double rowHalf = kAvatarSide / 2;
    nameLabel = whiteLabel(platform::Rect(textLeft, kAuthorTop, width - textLeft - kSide, rowHalf), qv_name,
                           platform::Font::named("PingFangSC-Medium", 17));
    addSubview(nameLabel);
    std::string time;
    if (const auto seconds = ZPDate(ZPEntry(qv_notice, "time")))
        time = timestampToDate(static_cast<double>(static_cast<int64_t>(*seconds)));
    timeLabel = whiteLabel(platform::Rect(textLeft, kAuthorTop + rowHalf, width - textLeft - kSide, rowHalf), time,
                           platform::Font::systemFont(13));
    addSubview(timeLabel);

    // The title row: the title between two bars, a dot at each bar's inner end.
    const double titleTop = kAuthorTop + kAvatarSide + kTitleGap;
    const std::string title = localized("ZPStrongReminder_LatestNotice");
    const platform::Font titleFont = platform::Font::systemFont(14);
    // As wide as its text needs, at least kTitleLabelWidth.
    const double titleWidth = std::min(
        width - 4 * kSide, std::max(kTitleLabelWidth, platform::TextLayout::measure(title, titleFont, 0).width + 8));
    // The width is capped at width - 4 * kSide even for a long title, which keeps room for the
    // bars: the label then starts at x = 24 and each bar is still 24 - 12 - 6 = 6 wide.
    titleLabel = whiteLabel(platform::Rect((width - titleWidth) / 2, titleTop, titleWidth, kTitleHeight), title,
                            titleFont);
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    addSubview(titleLabel);
    const double barY = titleTop + (kTitleHeight - kTitleBarHeight) / 2;
    // At width 375 with an 80 wide title, the label starts at 147.5, so each bar is 129.5 wide.
    // The left one spans 12 to 141.5 and the right one 233.5 to 363, leaving 6 points beside the
    // title and kSide at the edges.
    const double barWidth = titleLabel->frame().x() - kSide - 6;
    for (const double x : {kSide, titleLabel->frame().maxX() + 6}) {
        auto bar = std::make_shared<platform::View>(platform::Rect(x, barY, barWidth, kTitleBarHeight));
        bar->setBackgroundColor(platform::Color::whiteColor());
        bar->setCornerRadius(kTitleBarHeight / 2);
        addSubview(bar);
        // The exact comparison of doubles holds because x is a plain copy of kSide in the first
        // pass. In the example above the left dot sits at 141.5 - 9 = 132.5, the right one at
        // 233.5.
        const bool left = x == kSide;
        const double dotX = left ? x + barWidth - kTitleDotSide : x;
        auto dot = std::make_shared<platform::ImageView>(
            platform::Rect(dotX, titleTop + (kTitleHeight - kTitleDotSide) / 2, kTitleDotSide, kTitleDotSide));
        dot->setImage(QV_SkinManage::imageNamed(kDotImage));
        addSubview(dot);
    }

    // The announcement text.
    const double textTop = titleTop + kTitleHeight + kTextGap;
    const double bottomTop = size.height - kBottomHeight;
    // The text fills what the title row and the bottom area leave: at height 667 it runs from 157
    // to 506, 349 points. Below a height of 318 the difference would turn negative, hence the
    // floor of 0.
    noticeText = std::make_shared<platform::TextView>(
        platform::Rect(kSide, textTop, width - 2 * kSide, std::max(0.0, bottomTop - kTextGap - textTop)));
    noticeText->setEditable(false);
    // Text longer than the frame is reached by scrolling, since the frame does not grow with it.
    noticeText->setScrollEnabled(true);
    noticeText->setBackgroundColor(platform::Color::clearColor());
    noticeText->setTextColor(platform::Color::whiteColor());
    noticeText->setFont(platform::Font::systemFont(16));
    noticeText->setText(ZPTextOrEmpty(ZPEntry(qv_notice, "text")));
    addSubview(noticeText);

    // The bottom area: the two image buttons with their captions, the help link.
    addImageButton(ignoreButton, kIgnoreButtonTag, kIgnoreImage, localized("ZPStrongReminder_Ignore"), width / 4);
    addImageButton(enterButton, kEnterButtonTag, kEnterImage, localized("ZPStrongReminder_EnterGroup"),
                   width * 3 / 4);
    // The handlers belong to subviews that this view owns, so a strong pointer in them would form
    // a cycle and the destructor, which stops the sound, would not run.
    std::weak_ptr<View> weak = weak_from_this();
    const double helpTop = size.height - kHelpFromBottom;
    helpLabel = std::make_shared<platform::Label>(
        platform::Rect((width - kHelpWidth) / 2, helpTop, kHelpWidth, kHelpHeight));
    helpLabel->setText(localized("我该如何关闭提醒"));
    helpLabel->setFont(platform::Font::systemFont(13));
    helpLabel->setTextColor(platform::Color::white(0.8));
    helpLabel->setTextAlignment(platform::TextAlignment::Center);
    // The label has to accept touches for its tap recognizer to fire.
    helpLabel->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<Reminder>(weak.lock())) self->questionMarkMethod();
    });
    helpLabel->addGestureRecognizer(tap);
    addSubview(helpLabel);
    // The icon sits against the label's right edge, centred on its height, and runs the same
    // action, so both work as one link.
    questionButton = std::make_shared<platform::Button>(platform::Rect(
        helpLabel->frame().maxX(), helpTop + (kHelpHeight - kQuestionSide) / 2, kQuestionSide, kQuestionSide));
    questionButton->setImage(QV_SkinManage::imageNamed(kQuestionImage));
    questionButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<Reminder>(weak.lock())) self->questionMarkMethod();
    });
    addSubview(questionButton);
}

// Fills the caller's member through the reference and adds the caption below. At height 667 the
// button spans 532 to 587 and the caption 591 to 611, above the help link at 631; changing
// kButtonTop or kButtonSide moves these together.
void QV_StrongReminderView::addImageButton(std::shared_ptr<platform::Button>& button, int tag, const char* image,
                                           const std::string& caption, double centreX) {
    const double top = bounds().height() - kBottomHeight + kButtonTop;
    button = std::make_shared<platform::Button>(
        platform::Rect(centreX - kButtonSide / 2, top, kButtonSide, kButtonSide));
    const auto picture = QV_SkinManage::imageNamed(image);
    button->setImage(picture);
    // The pressed state gets the same picture, so a press does not swap the image.
    button->setImage(picture, platform::ControlState::Highlighted);
    button->setTag(tag);
    std::weak_ptr<View> weak = weak_from_this();
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
        if (auto self = std::static_pointer_cast<Reminder>(weak.lock())) self->btnClick(tag);
    });
    addSubview(button);
    auto label = whiteLabel(platform::Rect(centreX - 60, top + kButtonSide + 4, 120, kCaptionHeight), caption,
                            platform::Font::systemFont(13));
    label->setTextAlignment(platform::TextAlignment::Center);
    addSubview(label);
}

// ---- showing and closing

void QV_StrongReminderView::qv_show() {
    // With no key window the method returns before touching the registration, so a reminder
    // already up remains the shown one.
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        ZPLOG_WARN("strong reminder: no key window to show it on");
        return;
    }
    auto self = std::static_pointer_cast<Reminder>(shared_from_this());
    auto earlier = shownReminder().lock();
    // Registration comes before closing the earlier view: its qv_close() then sees that the slot
    // no longer names it and leaves it alone, and its destructor finds a live reminder and keeps
    // the vibration.
    shownReminder() = self;
    if (earlier && earlier != self) {
        // The newest announcement takes the screen; its own sound plays on
        // and the one vibration loop goes on.
        earlier->qv_close();
        // Closing the earlier view removed the completion handler both relied on, so it is put
        // back here. A vibration still under way is not doubled; its completion resumes the loop.
        startVibrationLoop();
    }
    window->addSubview(self);
}

void QV_StrongReminderView::qv_close() {
    stopVibrationLoop();
    stopSound();
    // Clears the slot only when it names this view; when called from a successor's qv_show() it
    // already names the successor.
    if (shownReminder().lock().get() == this) shownReminder().reset();
    auto keep = shared_from_this(); // the superview may hold the last reference
    removeFromSuperview();
}

void QV_StrongReminderView::btnClick(int tag) {
    if (tag == kIgnoreButtonTag) {
        qv_close();
    } else if (tag == kEnterButtonTag && entryGroupCallback) {
        // The callback may close this view and release its last reference; the local pointer keeps
        // the object alive until the call returns. Without a callback the enter button does
        // nothing.
        auto keep = shared_from_this();
        entryGroupCallback(*this);
    }
}

void QV_StrongReminderView::questionMarkMethod() {
    const platform::Size size = bounds().size;
    // The panel starts just below the bottom edge. At 375 by 667 it is 280 wide and rises from y =
    // 667 to 573, ending at 623, 8 points above the help link.
    auto panel = std::make_shared<platform::View>(
        platform::Rect(kHintInset, size.height, size.width - 2 * kHintInset, kHintHeight));
    panel->setBackgroundColor(platform::Color::fromRgb(0x646464));
    panel->setCornerRadius(kHintCornerRadius);
    auto label = std::make_shared<platform::Label>(platform::Rect(
        kHintMargin, 0, panel->bounds().width() - 2 * kHintMargin, kHintHeight));
    label->setText(localized("QV_EnterGroupCloseAlert"));
    label->setFont(platform::Font::named("PingFangSC-Regular", 14));
    label->setTextColor(platform::Color::whiteColor());
    label->setNumberOfLines(0);
    panel->addSubview(label);
    addSubview(panel);
    hintPanels.push_back(panel);
    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    std::weak_ptr<platform::View> weakPanel = panel;
    // Two animations are chained: a linear rise of 0.3 seconds, then a fade of 3 seconds started
    // from the completion. The completion ignores its flag and holds the panel weakly, so it skips
    // the fade if the panel has gone.
    platform::View::animate(
        kHintRiseSeconds, 0, linear,
        [panel] {
            auto frame = panel->frame();
            frame.origin.y -= kHintRise;
            panel->setFrame(frame);
        },
        [weakPanel](bool) {
            auto shownPanel = weakPanel.lock();
            if (!shownPanel) return;
            platform::View::animate(kHintFadeSeconds, [shownPanel] {
                shownPanel->setAlpha(0);
                for (const auto& sub : shownPanel->subviews()) sub->setAlpha(0);
            });
        });
}
