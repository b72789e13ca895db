/*
 * Plays one video inside a caller's view, with a bar at the top and bottom, a first-frame cover
 * and, for a clip just made, return and send buttons. initWithParent builds the views,
 * setVideoFile names the source, and qv_switch creates the inner player when there is none, then
 * toggles play and pause. The inner player reports clicks, opening and the end through callbacks;
 * these update the shared state and reach the owner through tell while its delegate lives. adjust
 * restacks the player's view and the bars in parent_ whenever they have moved, and exitVideoPlayer
 * takes everything down.
 */
#include "QV_ZPVideoPlayer.h"

#include "AppPaths.h"
#include "Application.h"
#include "Button.h"
#include "Canvas.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "LongPressGestureRecognizer.h"
#include "PhotoLibrary.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "QV_ZPWaitView.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Slider.h"
#include "TypedNotification.h"
#include "Uuid.h"
#include "View.h"
#include "Window.h"
#include "ZPChatNotifications.h"
#include "ZPMediaCache.h"
#include "ZPMediaNotifications.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr double kVideoPlayerBottomBarHeight = 90;
// Both bars share this shade height, so the shade is taller than either: 100 against 90 at the
// bottom and 62 or 42 at the top.
constexpr double kVideoPlayerGradientHeight = 100;
constexpr double kVideoPlayerBarAlpha = 0.6;
constexpr double kVideoPlayerPreviewButton = 80;
constexpr double kVideoPlayerPreviewIcon = 32;
// Callers start playing this long after building; the preview buttons come
// in as late.
constexpr double kVideoPlayerPreviewDelay = 0.2;
// From the item's opening to the re-attachment and the spinner's stop.
constexpr double kVideoPlayerOpenDelay = 0.1;
constexpr double kVideoPlayerSavedToastSeconds = 0.5;

// A bar's shade: black at `topAlpha` at the top edge to `bottomAlpha` at the
// bottom, in thin bands.
class QV_ZPVideoPlayerGradientView : public platform::View {
public:
    QV_ZPVideoPlayerGradientView(platform::Rect frame, double topAlpha, double bottomAlpha)
        : platform::View(frame), top_(topAlpha), bottom_(bottomAlpha) {
        // The shade is decoration only and must not take touches meant for what lies under it.
        setUserInteractionEnabled(false);
    }
    std::string className() const override { return "QV_ZPVideoPlayerGradientView"; }
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override {
        constexpr int kBands = 50;
        const double band = bounds.height() / kBands;
        for (int i = 0; i < kBands; ++i) {
            // Each band takes the alpha at its middle. From 0.6 to 0 over 50 bands, the first gets
            // 0.6 - 0.6 * 0.5 / 50 = 0.594 and the last 0.006.
            const double alpha = top_ + (bottom_ - top_) * (i + 0.5) / kBands;
            // The extra 0.5 makes neighbouring bands overlap, so fractional edges leave no light
            // seams; at a height of 100 each band steps by 2 but is 2.5 high.
            canvas.fillRect(platform::Rect(0, i * band, bounds.width(), band + 0.5),
                            platform::Color::fromRgb(0x000000, alpha));
        }
    }

private:
    double top_;
    double bottom_;
};

std::string videoPlayerLower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Call this before adding a bar's controls: the shade then becomes the lowest subview and does not
// dim them.
void videoPlayerSetupView(const std::shared_ptr<platform::View>& bar, double topAlpha, double bottomAlpha) {
    bar->addSubview(std::make_shared<QV_ZPVideoPlayerGradientView>(
        platform::Rect(0, 0, platform::Screen::width(), kVideoPlayerGradientHeight), topAlpha, bottomAlpha));
}

std::shared_ptr<platform::Label> videoPlayerTimeLabel(platform::Rect frame) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setFont(platform::Font::systemFont(10));
    label->setTextColor(platform::Color::whiteColor());
    return label;
}

void videoPlayerRemove(const std::shared_ptr<platform::View>& view) {
    if (view) view->removeFromSuperview();
}

} // namespace

QV_ZPVideoPlayer::QV_ZPVideoPlayer() = default;

// Releasing the object without exitVideoPlayer still ends the observers and the playback, but no
// callback goes out.
QV_ZPVideoPlayer::~QV_ZPVideoPlayer() {
    stopObserving();
    if (player) player->stop();
}

// ---- building ------------------------------------------------------------------

void QV_ZPVideoPlayer::initWithParent(const std::shared_ptr<platform::View>& view) {
    // A repeated call drops the earlier inner player first, so the next qv_switch builds one
    // against the new views. This happens even when the given view is null.
    stop();
    if (!view) return;
    // The handlers below are held by views and observers that this object itself holds, so a
    // strong capture would keep it alive for good. The object must be owned by a shared_ptr for
    // this pointer to lock.
    std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
    // parent_ is a child of its own that fills the caller's view, so exitVideoPlayer can remove it
    // and leave the caller's view in place.
    parent_ = std::make_shared<platform::View>(platform::Rect(platform::Point{}, view->bounds().size));
    parent_->setBackgroundColor(platform::Color::clearColor());
    // The back key is the close button.
    parent_->setBackHandler([weak] {
        if (auto self = weak.lock()) self->exitVideoPlayer();
        return true;
    });
    view->addSubview(parent_);
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        // A long press goes through several states; acting on Began alone opens one sheet for one
        // press.
        if (self && recognizer.state() == platform::GestureRecognizer::State::Began) self->longPress();
    });
    parent_->addGestureRecognizer(press);
    isPlaying = false;

    const double width = platform::Screen::width();
    // The top bar grows with a tall status bar: a height of 44 gives 62, the ordinary 20 gives 42.
    topView = std::make_shared<platform::View>(
        platform::Rect(0, 0, width, platform::Screen::statusBarHeight() > 20 ? 62 : 42));
    botView = std::make_shared<platform::View>(platform::Rect(
        0, platform::Screen::height() - kVideoPlayerBottomBarHeight, width, kVideoPlayerBottomBarHeight));
    videoPlayerSetupView(topView, kVideoPlayerBarAlpha, 0);
    videoPlayerSetupView(botView, 0, kVideoPlayerBarAlpha);
    for (const auto& bar : {topView, botView}) {
        // The bars start hidden; a click on the video toggles them, and for type 0 the end of the
        // video shows them.
        bar->setHidden(true);
        parent_->addSubview(bar);
        parent_->bringSubviewToFront(bar);
    }

    const double h = kVideoPlayerBottomBarHeight;
    // Controls are placed up from the bar's lower edge. With h = 90 the button's top is at 33 and
    // its centre at 46, close to the labels' 44.5 and the slider's 45.
    pauseBtn = std::make_shared<platform::Button>(platform::Rect(20, h - 57, 26, 26));
    pauseBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->qv_switch();
    });
    pauseBtn->setHidden(true);
    botView->addSubview(pauseBtn);
    // setIsVideo may have run before the button existed and then only stored the flag, so it is
    // applied again to set the images.
    setIsVideo(isVideo_);
    timeLab = videoPlayerTimeLabel(platform::Rect(60, h - 52, 40, 13));
    botView->addSubview(timeLab);
    timeEnd = videoPlayerTimeLabel(platform::Rect(width - 50, h - 52, 40, 13));
    botView->addSubview(timeEnd);
    // The slider fills the gap between the two labels: on a width of 375 it runs from 100, where
    // the left label ends, to 315, and the right label starts at 325.
    movieTimeControl = std::make_shared<platform::Slider>(platform::Rect(100, h - 50, width - 160, 10));
    movieTimeControl->setMaximumTrackTintColor(platform::Color::lightGrayColor());
    movieTimeControl->setMinimumTrackTintColor(platform::Color::whiteColor());
    movieTimeControl->setContinuous(true);
    movieTimeControl->setMinimumValue(0);
    movieTimeControl->setMaximumValue(timeLen_);
    botView->addSubview(movieTimeControl);
    if (timeLen_ > 0) timeLab->setText(formatTime(timeLen_));

    // The black cover with the first frame is what shows while no player view exists. It is not
    // removed on opening: adjust puts the player's view above it.
    firstBaseView = std::make_shared<platform::View>(parent_->bounds());
    firstBaseView->setBackgroundColor(platform::Color::blackColor());
    parent_->addSubview(firstBaseView);
    videoFirst = std::make_shared<platform::ImageView>(firstBaseView->bounds());
    videoFirst->setContentMode(platform::ImageContentMode::AspectFit);
    firstBaseView->addSubview(videoFirst);
    FileInfo::getFullFirstImageFromVideo(playableSource(), videoFirst);
    // The spinner runs on the cover until doVideoOpen stops it; it may be null, so both places
    // check.
    wait = QV_ZPWaitView::initWithParent(firstBaseView);
    if (wait) wait->QV_start();

    auto& center = platform::NotificationCenter::defaultCenter();
    backgroundObserver_ = center.addObserver(platform::kApplicationDidEnterBackgroundNotification,
                                             [weak](const platform::Notification&) {
                                                 if (auto self = weak.lock()) self->EnterBackground();
                                             });
    foregroundObserver_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                             [weak](const platform::Notification&) {
                                                 if (auto self = weak.lock()) self->EnterForeground();
                                             });
    // Posting this notification elsewhere closes the player just as its close button does.
    cancelObserver_ = platform::observe(zpchat::kCancelVideoPlayNotification, [weak] {
        if (auto self = weak.lock()) self->exitVideoPlayer();
    });
}

void QV_ZPVideoPlayer::stopObserving() {
    backgroundObserver_.reset();
    foregroundObserver_.reset();
    cancelObserver_.reset();
}

// ---- properties ----------------------------------------------------------------

void QV_ZPVideoPlayer::setVideoFile(const std::string& file) {
    // Restacking and stopping come before the comparison, so setting the same file again still
    // halts playback.
    adjust();
    if (player) player->stop();
    if (file == videoFile_) return;
    videoFile_ = file;
    const std::string lower = videoPlayerLower(file);
    // The extension is searched for anywhere in the lowercased name, so "clip.MP4?size=2" counts
    // as a video. A name with none of them is not one, which selects the other button images and
    // rules out full screen.
    bool video = false;
    for (const char* extension : {".mp4", ".qt", ".mpg", ".mov", ".avi"})
        video = video || lower.find(extension) != std::string::npos;
    setIsVideo(video);
}

void QV_ZPVideoPlayer::setParent(const std::shared_ptr<platform::View>& view) {
    adjust();
    if (view == parent_) return;
    // Here parent_ is the given view itself, not a child made for the player. With null, the
    // adjust below takes the player's view out and leaves it detached.
    parent_ = view;
    adjust();
}

void QV_ZPVideoPlayer::setIsVideo(bool video) {
    isVideo_ = video;
    // Without a button the flag is still kept, and initWithParent applies it later.
    if (!pauseBtn) return;
    pauseBtn->setImage(QV_SkinManage::imageNamed(video ? "player_play" : "feeds_play_btn_u"),
                       platform::ControlState::Normal);
    pauseBtn->setImage(QV_SkinManage::imageNamed(video ? "player_pause" : "feeds_play_btn_h_u"),
                       platform::ControlState::Selected);
}

void QV_ZPVideoPlayer::setHidden(bool hide) {
    // Only the pause button and the left time label follow this flag; the picture and the bars do
    // not.
    hidden_ = hide;
    if (pauseBtn) pauseBtn->setHidden(hide);
    if (timeLab) timeLab->setHidden(hide);
}

void QV_ZPVideoPlayer::setTimeLen(int seconds) {
    timeLen_ = seconds;
    // The left label shows the whole length here; start later hands the same label to the inner
    // player as its current time.
    if (timeLab) timeLab->setText(formatTime(seconds));
}

std::string QV_ZPVideoPlayer::formatTime(double seconds) { return QV_ZPVideoPlayer_QVVC::formatTime(seconds); }

// ---- playing -------------------------------------------------------------------

void QV_ZPVideoPlayer::switchAfterStartDelay() {
    // A weak pointer lets a player released during the delay go away without starting.
    std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
    platform::RunLoop::main().postAfter(kStartDelay, [weak] {
        if (auto self = weak.lock()) self->qv_switch();
    });
}

// The caller must keep both the returned player and the delegate alive: the delayed start and the
// button handlers hold the player weakly, and neither send nor exit is called once the delegate is
// gone.
std::shared_ptr<QV_ZPVideoPlayer> QV_ZPVideoPlayer::capturePreview(const std::shared_ptr<platform::View>& view,
                                                                   const std::string& file,
                                                                   std::weak_ptr<void> delegate, Callback send,
                                                                   Callback exit) {
    auto player = std::make_shared<QV_ZPVideoPlayer>();
    player->type = 2;
    // With isShowHide set, play hides the status bar and actionFullScreen returns at once, so the
    // preview stays within its parent.
    player->isShowHide = true;
    player->didSendBtn = std::move(send);
    player->didExitBtn = std::move(exit);
    player->isStartFullScreenPlay = true;
    player->isPreview = true;
    player->delegate = std::move(delegate);
    player->initWithParent(view);
    // The file has to be named before the delayed start fires, because start refuses an empty one.
    player->setVideoFile(file);
    player->switchAfterStartDelay();
    return player;
}

void QV_ZPVideoPlayer::qv_switch() {
    if (pauseBtn) pauseBtn->setHidden(false);
    if (!player || !player->isOpened()) {
        // start runs only while there is no player. A press during opening comes here again and
        // repeats play's preparations, but does not open the item twice.
        if (!player) start();
        play();
    } else if (player->isPlaying()) {
        pause();
    } else {
        play();
    }
}

std::string QV_ZPVideoPlayer::playableSource() const {
    // A downloaded copy plays from the device.
    const std::string cached = zpmediacache::cachedPathFor(videoFile_);
    // The cache may name a path for a video that is not on the device yet, so the file itself is
    // checked; otherwise the original address is played.
    const bool haveCopy = !cached.empty() && platform::FileSystem::exists(cached);
    return haveCopy ? cached : videoFile_;
}

void QV_ZPVideoPlayer::start() {
    // initWithParent must have run before: the bars, labels and slider are used below without a
    // check.
    if (!parent_) return;
    if (videoFile_.empty()) {
        ZPLOG_WARN("video player: no video to play");
        return;
    }
    std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
    player = std::make_shared<QV_ZPVideoPlayer_QVVC>();
    // The kind is handed over once, here; a later setIsVideo changes only the button's images for
    // this player.
    player->isVideo = isVideo_;
    // A clip just made is heard as it will be sent.
    player->playsSound = isPreview;
    player->init();
    player->setPauseBtn(pauseBtn);
    // The inner player gets weak references back to this object, which owns it, so neither keeps
    // the other alive.
    player->delegate = weak;
    player->qv_parent = parent_;
    player->qv_timeCur = timeLab;
    player->qv_timeEnd = timeEnd;
    player->setQv_movieTimeControl(movieTimeControl);
    player->didClick = [weak](platform::View&) {
        if (auto self = weak.lock()) self->onClickVideo();
    };
    player->didPlayNext = [weak] {
        if (auto self = weak.lock()) self->didPlayEnd();
    };
    player->didOpen = [weak] {
        if (auto self = weak.lock()) self->doVideoOpen();
    };
    player->open(playableSource());
    player->setFrame(parent_->bounds());

    // The touch area is 100 by 100 although the cross drawn in it is only 16 by 16. The cross
    // ignores touches so that they reach the button.
    exitBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, 100, 100));
    auto cross = std::make_shared<platform::ImageView>(platform::Rect(25, 25, 16, 16));
    cross->setImage(QV_SkinManage::imageNamed("fork_white"));
    cross->setUserInteractionEnabled(false);
    exitBtn->addSubview(cross);
    exitBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->exitVideoPlayer();
    });
    // The button stays hidden until play shows it.
    exitBtn->setHidden(true);
    topView->addSubview(exitBtn);
    timeEnd->setText(formatTime(timeLen_));

    if (isPreview) {
        for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
                 timeEnd, movieTimeControl, pauseBtn, exitBtn, timeLab})
            view->setHidden(true);
        // Both buttons are 80 wide and high, so offsets of 100 leave a margin of 20: on a height
        // of 812 they span 712 to 792, and the send button ends 20 before the right edge.
        const double top = platform::Screen::height() - 100;
        disBtn = QV_create_QVButtonWithFrame(20, top, "video_return", [weak] {
            if (auto self = weak.lock()) self->exitVideoPlayer();
        });
        sendBtn = QV_create_QVButtonWithFrame(platform::Screen::width() - 100, top, "video_gou", [weak] {
            if (auto self = weak.lock()) self->didButtonWithSendVideo();
        });
        // The player may be closed during the delay; exitVideoPlayer clears parent_, and the
        // buttons are then not added.
        platform::RunLoop::main().postAfter(kVideoPlayerPreviewDelay, [weak] {
            auto self = weak.lock();
            if (!self || !self->parent_) return;
            self->parent_->addSubview(self->disBtn);
            self->parent_->addSubview(self->sendBtn);
        });
    }
    adjust();
}

std::shared_ptr<platform::Button> QV_ZPVideoPlayer::QV_create_QVButtonWithFrame(double x, double y,
                                                                               const std::string& image,
                                                                               std::function<void()> action) {
    const double side = kVideoPlayerPreviewButton;
    auto button = std::make_shared<platform::Button>(platform::Rect(x, y, side, side));
    button->setBackgroundColor(platform::Color::fromRgb(0xFFFFFF, 0.7));
    button->setCornerRadius(side / 2);
    // The icon is centred: (80 - 32) / 2 = 24 on each side. The corner radius of 40 makes the
    // button a circle.
    const double inset = (side - kVideoPlayerPreviewIcon) / 2;
    auto icon = std::make_shared<platform::ImageView>(
        platform::Rect(inset, inset, kVideoPlayerPreviewIcon, kVideoPlayerPreviewIcon));
    icon->setImage(QV_SkinManage::imageNamed(image));
    icon->setUserInteractionEnabled(false);
    button->addSubview(icon);
    // The button owns the action and calls it unchecked, so pass a non-empty one that captures the
    // player weakly.
    button->addTarget(platform::ControlEvent::TouchUpInside,
                      [action = std::move(action)](platform::Control&) { action(); });
    return button;
}

void QV_ZPVideoPlayer::play() {
    // The pause requests carry this object along and go out before its own playback starts.
    // shared_from_this throws unless a shared_ptr owns the player.
    const std::shared_ptr<const void> self = shared_from_this();
    platform::post(zpmedia::kAllVideoPlayerPause, self);
    platform::post(zpmedia::kAllAudioPlayerPause, self);
    if (isShowHide) platform::Application::shared().setStatusBarHidden(true);
    // Entering full screen once: a later play (after a pause) stays there.
    if (isStartFullScreenPlay && player && !player->isFullScreen) actionFullScreen();
    // While the item is still opening, nothing starts here and didVideoPlayBegin is not sent; the
    // steps around it still take effect.
    if (player && player->isOpened() && !player->isPlaying()) {
        player->startPlay();
        doPlayBegin();
    }
    if (exitBtn) exitBtn->setHidden(false);
}

void QV_ZPVideoPlayer::pause() {
    // The check keeps didVideoPause from being sent for a video that is already paused or not
    // open.
    if (player && player->isOpened() && player->isPlaying()) {
        player->pause();
        doPause();
    }
}

void QV_ZPVideoPlayer::stop() {
    if (!player) return;
    player->stop();
    // Asking for the view could load it just to remove it, hence the test first.
    if (player->isViewLoaded()) player->view()->removeFromSuperview();
    // Dropping the player makes the next qv_switch go through start again; the bars and parent_
    // stay.
    player.reset();
}

void QV_ZPVideoPlayer::tell(const Callback QV_ZPVideoPlayer::*callback) {
    // The callback and the delegate are tested now and again when the posted block runs, since the
    // owner may clear one or disappear in between. The block holds the player strongly, so an exit
    // notice still arrives if the owner lets go of it meanwhile.
    if (!(this->*callback) || !delegate.lock()) return;
    auto self = shared_from_this();
    platform::RunLoop::main().post([self, callback] {
        if ((*self).*callback && self->delegate.lock()) ((*self).*callback)(*self);
    });
}

void QV_ZPVideoPlayer::doPlayBegin() {
    isPlaying = true;
    tell(&QV_ZPVideoPlayer::didVideoPlayBegin);
}

void QV_ZPVideoPlayer::doPause() {
    isPlaying = false;
    tell(&QV_ZPVideoPlayer::didVideoPause);
}

void QV_ZPVideoPlayer::doPlayEnd() {
    // A preview or a type 1 video loops: once the player has stopped at the end, qv_switch plays
    // it again, and QV_didVideoPlayEnd is not sent.
    if (isPreview || type == 1) {
        qv_switch();
        return;
    }
    isPlaying = false;
    tell(&QV_ZPVideoPlayer::QV_didVideoPlayEnd);
}

void QV_ZPVideoPlayer::doVideoOpen() {
    std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
    platform::RunLoop::main().postAfter(kVideoPlayerOpenDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->adjust();
        if (self->wait) self->wait->QV_stop();
    });
    isPlaying = false;
    tell(&QV_ZPVideoPlayer::didVideoOpen);
    // qv_switch shows the pause button whenever it is called, so a preview hides it again once the
    // item is open.
    if (isPreview && pauseBtn) pauseBtn->setHidden(true);
}

void QV_ZPVideoPlayer::didPlayEnd() {
    isEndPlay = true;
    if (!isPreview) dismissVideoPlayer();
    doPlayEnd();
    // actionFullScreen toggles, so the test makes sure that the end of a video only leaves full
    // screen and never enters it.
    if (player && player->isFullScreen) actionFullScreen();
}

void QV_ZPVideoPlayer::dismissVideoPlayer() {
    // Despite the name this only shows the bars, which brings the close button within reach after
    // the end. Other types keep their bars as they are.
    if (type != 0) return;
    if (topView) topView->setHidden(false);
    if (botView) botView->setHidden(false);
}

void QV_ZPVideoPlayer::onClickVideo() {
    if (type == 2 || !topView || !botView) return;
    // Both bars follow the top bar's state, so they stay in step even if one was changed alone.
    const bool hide = !topView->isHidden();
    topView->setHidden(hide);
    botView->setHidden(hide);
}

void QV_ZPVideoPlayer::exitVideoPlayer() {
    // Observers go first, so a return to the foreground cannot resume a video that is being
    // closed.
    stopObserving();
    tell(&QV_ZPVideoPlayer::didExitBtn);
    doPlayEnd();
    stop();
    // A type 2 player leaves the status bar as it is on exit.
    if (type != 2) platform::Application::shared().setStatusBarHidden(false);
    for (const auto& view : {topView, botView, parent_, std::static_pointer_cast<platform::View>(videoFirst),
                             firstBaseView})
        videoPlayerRemove(view);
    // With parent_ cleared, a later start returns at once and adjust attaches nothing.
    parent_.reset();
}

void QV_ZPVideoPlayer::didButtonWithSendVideo() {
    // Without a handler or a delegate the press does nothing and the clip plays on. Otherwise
    // playback stops but the views stay, so closing is left to the owner.
    if (!didSendBtn || !delegate.lock()) return;
    if (player) player->stop();
    tell(&QV_ZPVideoPlayer::didSendBtn);
}

void QV_ZPVideoPlayer::actionFullScreen() {
    // Only a video goes full screen, and not with isShowHide. Past this line each call switches to
    // the other state.
    if (isShowHide || !player || !player->isVideo || !parent_) return;
    if (!player->isFullScreen) {
        platform::Window* key = platform::Window::keyWindow();
        player->setFrame(key ? key->bounds() : platform::Screen::bounds());
        parent_->addSubview(player->view());
        parent_->bringSubviewToFront(player->view());
        platform::Application::shared().setStatusBarHidden(true);
        // The bars move into the player's view, which now covers parent_ and would hide them
        // there.
        player->view()->addSubview(topView);
        player->view()->addSubview(botView);
        // The kept target stops each entry into full screen from adding one more handler to the
        // same button.
        if (exitBtn && !exitFullScreenTarget_) {
            std::weak_ptr<QV_ZPVideoPlayer> weak = weak_from_this();
            exitFullScreenTarget_ = exitBtn->addTarget(platform::ControlEvent::TouchUpInside,
                                                       [weak](platform::Control&) {
                                                           if (auto self = weak.lock()) self->nowExitVideoPlayer();
                                                       });
        }
        player->isFullScreen = true;
    } else {
        // Back into the parent with the bars.
        player->isFullScreen = false;
        adjust();
    }
    player->set90();
}

void QV_ZPVideoPlayer::nowExitVideoPlayer() {
    isEndPlay = false;
    platform::Application::shared().setStatusBarHidden(false);
    // The close button also carries exitVideoPlayer, which may already have dropped the player.
    if (!player) return;
    player->stop();
    if (parent_) {
        player->setFrame(parent_->bounds());
        parent_->addSubview(player->view());
    }
    // This brings the bars back from the player's view into parent_; the close button then stays
    // hidden until the next play.
    adjust();
    if (exitBtn) exitBtn->setHidden(true);
}

void QV_ZPVideoPlayer::adjust() {
    if (!player) return;
    // Detaching comes first, so a player without a parent ends up in no view at all.
    player->view()->removeFromSuperview();
    if (!parent_) return;
    parent_->addSubview(player->view());
    player->setFrame(parent_->bounds());
    // The order sets the stacking: the player's view was just added on top, so the bars, and then
    // a preview's buttons, must be raised after it or they would be covered.
    for (const auto& bar : {topView, botView}) {
        if (!bar) continue;
        parent_->addSubview(bar);
        parent_->bringSubviewToFront(bar);
    }
    if (isPreview) {
        // start adds the preview buttons only after a delay, so adjust can run before they are in
        // parent_; raising them is skipped until then.
        if (sendBtn && sendBtn->superview() == parent_) parent_->bringSubviewToFront(sendBtn);
        if (disBtn && disBtn->superview() == parent_) parent_->bringSubviewToFront(disBtn);
    }
}

// ---- the background ------------------------------------------------------------

void QV_ZPVideoPlayer::EnterBackground() {
    // The state is noted before pausing, because afterwards isPlaying would report false.
    playingAtBackground_ = player && player->isOpened() && player->isPlaying();
    if (player && player->isOpened()) pause();
}

void QV_ZPVideoPlayer::EnterForeground() {
    // Only a video that was playing goes on; a paused one stays paused.
    if (!playingAtBackground_) return;
    // Cleared at once, so another foreground notice does not resume a video paused since.
    playingAtBackground_ = false;
    play();
}

// ---- saving to the photo library -----------------------------------------------

void QV_ZPVideoPlayer::longPress() {
    actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages({}, {localized("ZP_SaveVideo")});
    actionSheetVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(shared_from_this());
    platform::Window* key = platform::Window::keyWindow();
    if (!key) {
        ZPLOG_WARN("video player: no window for the save sheet");
        actionSheetVC.reset();
        return;
    }
    // Only the sheet's view goes into the window; actionSheetVC keeps its controller alive to
    // deliver the choice.
    key->addSubview(actionSheetVC->view());
}

void QV_ZPVideoPlayer::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    // The sheet has a single entry, so index 0 is the save action and any other index means
    // nothing was chosen.
    if (index != 0) return;
    // The search also matches "https"; an address without it is taken as a local file and saved
    // directly.
    if (videoFile_.find("http") != std::string::npos)
        playerDownload(videoFile_);
    else
        saveVideo(videoFile_);
}

void QV_ZPVideoPlayer::playerDownload(const std::string& address) {
    const std::string folder = platform::AppPaths::documents();
    if (!platform::FileSystem::createDirectories(folder)) {
        ZPLOG_WARN("video player: no documents folder for the download");
        savedPhotoImage(true, {});
        return;
    }
    // A fresh file for each download, so two saves at once keep apart.
    const std::string file = folder + "/" + platform::Uuid::randomLowercase() + ".mp4";
    // The strong reference lets a download finish, report and clean up after the player has been
    // closed.
    auto self = shared_from_this();
    platform::HttpClient::shared().start(
        platform::HttpRequest::download(address, file), [self, file](const platform::HttpResponse& response) {
            if (!response.isSuccess()) {
                ZPLOG_WARN("video player: the video to save did not download: " +
                           (response.errorMessage.empty() ? std::to_string(response.status) : response.errorMessage));
                // The file name is passed on failure too, so a partly written download is removed.
                self->savedPhotoImage(true, file);
                return;
            }
            // The download is both the source and the temporary file, so it is deleted once the
            // photo library has answered.
            self->saveVideoFile(file, file);
        });
}

// No temporary file is named, so the local original is kept after saving.
void QV_ZPVideoPlayer::saveVideo(const std::string& path) { saveVideoFile(path, {}); }

void QV_ZPVideoPlayer::saveVideoFile(const std::string& pathOrUrl, const std::string& temporaryFile) {
    if (pathOrUrl.empty()) return;
    std::string path = pathOrUrl;
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    if (!platform::PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(path)) {
        ZPLOG_WARN("video player: the video cannot go into the photo library");
        savedPhotoImage(true, temporaryFile);
        return;
    }
    auto self = shared_from_this();
    platform::PhotoLibrary::saveVideo(path, [self, temporaryFile](const platform::PhotoLibrary::SaveResult& result) {
        self->savedPhotoImage(result.error != platform::PhotoLibrary::SaveError::None, temporaryFile);
    });
}

// Every save that gets past the empty-path check ends here, with one toast and the temporary file
// removed. The file may be missing after a failed download, hence the existence test; an empty
// name means there is nothing to delete.
void QV_ZPVideoPlayer::savedPhotoImage(bool failed, const std::string& temporaryFile) {
    ZPServer::sharedServer().showMsgDelay(localized(failed ? "ZP_SaveVideoFailed" : "ZP_SaveVideoSucceeded"),
                                          kVideoPlayerSavedToastSeconds);
    if (!temporaryFile.empty() && platform::FileSystem::exists(temporaryFile))
        platform::FileSystem::removeItem(temporaryFile);
}
