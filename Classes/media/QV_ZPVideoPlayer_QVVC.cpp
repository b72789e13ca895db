/*
 * Drives one media item from opening to its end and keeps the attached button, labels and slider
 * in step with it. open() hands the address to the platform player, whose status callback then
 * sets up the sound and the slider's timer and starts playing once the item is ready. One timer
 * writes the time labels, a second one moves the slider, and a drag suspends the second until the
 * finger lifts. The callbacks hold the controller weakly, which needs a shared_ptr owner before
 * init() is called. stop() gives up the player and the sound, after which play and seek calls find
 * no player and return.
 */
#include "QV_ZPVideoPlayer_QVVC.h"

#include "AudioPlayer.h"
#include "Button.h"
#include "FileSystem.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Slider.h"
#include "TapGestureRecognizer.h"
#include "VideoPlayer.h"
#include "View.h"
#include "ZPServer.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The label timer's and the unscaled slider follow-up's period.
constexpr double kVideoControllerTick = 0.1;

// False for zero, for negative values such as the -1 of playerItemDuration(), for infinity and for
// NaN (which fails the comparison), so a caller may divide by an accepted value.
bool videoControllerFinite(double seconds) { return seconds > 0 && std::isfinite(seconds); }

} // namespace

// ---- the picture ---------------------------------------------------------------

QV_MyPlayerLayerView::QV_MyPlayerLayerView(platform::Rect frame) : platform::ImageView(frame) {
    setContentMode(platform::ImageContentMode::AspectFit);
}

void QV_MyPlayerLayerView::setPlayer(const std::shared_ptr<platform::VideoPlayer>& player) {
    // itemStatusChanged() hands over the same player again when the item is ready; returning here
    // keeps the running subscription.
    if (player == player_) return;
    player_ = player;
    // The old player's subscription is let go before a new one is made. With null the method ends
    // here, and the last picture shown stays in the view.
    pictures_.reset();
    if (!player) return;
    // Shows the picture the player already has instead of waiting for the next one.
    setImage(player->currentPicture());
    std::weak_ptr<View> weak = weak_from_this();
    pictures_ = player->observePictures([weak](const platform::ImageRef& picture) {
        if (auto self = std::static_pointer_cast<QV_MyPlayerLayerView>(weak.lock())) self->setImage(picture);
    });
}

// The frame takes the screen's sides swapped, so that the quarter turn makes it fit. On a 390 x
// 844 screen the view is laid out as 844 x 390 around (195, 422) and covers 390 x 844 once turned.
void QV_MyPlayerLayerView::set90() {
    const double w = platform::Screen::width(), h = platform::Screen::height();
    // Back to no rotation first, so that a repeated call sizes the unturned view and not one
    // already turned.
    setTransform(platform::AffineTransform{});
    setFrame(platform::Rect(0, 0, h, w));
    setCenter({w / 2, h / 2});
    setTransform(platform::AffineTransform::rotation(std::numbers::pi / 2));
}

// ---- the controller ------------------------------------------------------------

QV_ZPVideoPlayer_QVVC::QV_ZPVideoPlayer_QVVC() = default;

// The slider and the button are handed in and may outlive the controller, so its targets are taken
// off the slider here. The timers are stopped before the player is closed.
QV_ZPVideoPlayer_QVVC::~QV_ZPVideoPlayer_QVVC() {
    stopTimer();
    removePlayerTimeObserver();
    if (qv_movieTimeControl_)
        for (int id : sliderTargets_) qv_movieTimeControl_->removeTarget(id);
    if (qv_playerLayerView) {
        qv_playerLayerView->setPlayer(nullptr);
        qv_playerLayerView->removeFromSuperview();
    }
    if (player_) player_->close();
}

void QV_ZPVideoPlayer_QVVC::init() {
    isFullScreen = false;
    isOpened_ = false;
    isUserPause = false;
    // Until the first item is ready, the status label reads as loading even when isUserPause is
    // set.
    isIniting_ = true;
    auto root = view();
    root->setBackgroundColor(platform::Color::clearColor());
    qv_playerLayerView = std::make_shared<QV_MyPlayerLayerView>(root->bounds());
    qv_playerLayerView->setBackgroundColor(platform::Color::clearColor());
    qv_playerLayerView->setVideoFillMode(platform::ImageContentMode::AspectFit);
    root->addSubview(qv_playerLayerView);

    // shared_from_this() needs an owning shared_ptr, so this setup can't move into the
    // constructor. The weak pointer keeps the view's recognizer from holding the controller that
    // owns the view.
    std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak = std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
    singleTap_ = std::make_shared<platform::TapGestureRecognizer>();
    singleTap_->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->onClick();
    });
    root->addGestureRecognizer(singleTap_);
    curProFloat_ = 0;
    n_ = 0;
    startLabelTimer();
}

void QV_ZPVideoPlayer_QVVC::startLabelTimer() {
    // startPlay() comes here on each start, also for every move of a drag; a timer that still runs
    // is kept, so they don't pile up.
    if (timerShowPeak_ && timerShowPeak_->isValid()) return;
    std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak = std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
    timerShowPeak_ = platform::RunLoop::main().scheduleTimer(kVideoControllerTick, true, [weak] {
        if (auto self = weak.lock()) self->showVolPeak();
    });
}

void QV_ZPVideoPlayer_QVVC::stopTimer() {
    if (timerShowPeak_) timerShowPeak_->invalidate();
    timerShowPeak_.reset();
}

void QV_ZPVideoPlayer_QVVC::open(const std::string& pathOrUrl) {
    if (pathOrUrl.empty()) return;
    // Hides the play/pause button until itemStatusChanged() reports the item ready.
    setIsOpened(false);
    qv_filepath = pathOrUrl;
    // A path that names no file is still a file to the person (the file
    // toast), not a server.
    const bool isFile = platform::FileSystem::exists(pathOrUrl) || pathOrUrl.front() == '/' ||
                        pathOrUrl.rfind("file:", 0) == 0;
    prepareToPlayItemWithURL(pathOrUrl, isFile);
}

void QV_ZPVideoPlayer_QVVC::prepareToPlayItemWithURL(const std::string& url, bool isFile) {
    if (url == qv_movieURL) return;
    qv_movieURL = url;
    isFileUrl_ = isFile;
    // The mark may stand anywhere in the address: "clip-isPortrait.mp4" is shown turned by a
    // quarter, "clip.mp4" is not.
    isNeed90_ = url.find("-isPortrait") != std::string::npos;
    set90();
    if (!isVideo && qv_playerLayerView) qv_playerLayerView->setHidden(true);
    seekToZeroBeforePlay = false;
    isSeeking = false;
    // The player and its hooks are made once; a later address is opened on the same player.
    if (!player_) {
        player_ = platform::VideoPlayer::create();
        std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak =
            std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
        platform::VideoPlayer::Delegate hooks;
        hooks.statusChanged = [weak](platform::VideoPlayer::Status) {
            if (auto self = weak.lock()) self->itemStatusChanged();
        };
        hooks.playedToEnd = [weak] {
            if (auto self = weak.lock()) self->playerItemDidPlayToEnd();
        };
        player_->setDelegate(std::move(hooks));
        if (qv_playerLayerView) qv_playerLayerView->setPlayer(player_);
    }
    // Opened last, so that the hooks and the picture view are in place before the first status
    // change.
    player_->open(url);
}

// Any status but ReadyToPlay ends in the failure part below: the button is hidden and a toast
// tells a file from a server by isFileUrl_. timeLen is cut to whole seconds, 12.9 giving 12, and
// is 0 when the length is unknown.
void QV_ZPVideoPlayer_QVVC::itemStatusChanged() {
    if (!player_) return;
    const double duration = player_->duration();
    timeLen = videoControllerFinite(duration) ? static_cast<int64_t>(duration) : 0;
    syncPlayPauseButtons();
    if (player_->status() == platform::VideoPlayer::Status::ReadyToPlay) {
        if (isVideo && qv_playerLayerView) qv_playerLayerView->setPlayer(player_);
        if (qv_movieTimeControl_) qv_movieTimeControl_->setEnabled(true);
        // Comes before startPlay(), which sets the new sound to the picture's position and starts
        // it.
        openSound();
        initScrubberTimer();
        isIniting_ = false;
        setIsOpened(true);
        // Posted, so didOpen runs in a later task, after the startPlay() below.
        tellDelegate([](QV_ZPVideoPlayer_QVVC& self) {
            if (self.didOpen) self.didOpen();
        });
        startPlay();
        return;
    }
    setIsOpened(false);
    ZPLOG_WARN("video: cannot open the item: " + player_->error());
    if (qv_playStatus) qv_playStatus->setText(localized("StreamPlayerViewController_ReadFailure"));
    ZPServer::sharedServer().showMsg(localized(isFileUrl_ ? "StreamPlayerViewController_OpenSongFails"
                                                          : "StreamPlayerViewController_OpenServerFails"));
}

// A sound that can't be created is only logged; sound_ stays null, syncSound() then does nothing
// and the picture plays silently.
void QV_ZPVideoPlayer_QVVC::openSound() {
    sound_.reset();
    if (!playsSound || !isVideo || !isFileUrl_) return;
    std::string path = qv_movieURL;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    std::string error;
    sound_ = platform::AudioPlayer::create(path, &error);
    if (!sound_) ZPLOG_INFO("video: plays without sound: " + error);
}

// Copies the picture's position and play state to the sound, so it has to be called after the
// player was changed, not before. It runs on starts, pauses and drags, not continuously.
void QV_ZPVideoPlayer_QVVC::syncSound() {
    if (!sound_ || !player_) return;
    sound_->setCurrentTime(player_->currentTime());
    if (player_->isPlaying())
        sound_->play();
    else
        sound_->pause();
}

void QV_ZPVideoPlayer_QVVC::tellDelegate(std::function<void(QV_ZPVideoPlayer_QVVC&)> call) {
    std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak = std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
    // The delegate is looked up when the task runs, so one that went away after the posting is not
    // called. The waiting task doesn't keep the controller alive either.
    platform::RunLoop::main().post([weak, call = std::move(call)] {
        auto self = weak.lock();
        if (!self || !self->delegate.lock()) return;
        call(*self);
    });
}

void QV_ZPVideoPlayer_QVVC::startPlay() {
    if (!player_) return;
    // Set when the item played to its end: the rewind waits until the next start, which then
    // begins at 0.
    if (seekToZeroBeforePlay) {
        seekToZeroBeforePlay = false;
        player_->seek(0);
    }
    // pause() and scrub() stop the label timer and the end of the item takes the tap away; both
    // are put back here.
    startLabelTimer();
    if (singleTap_ && isViewLoaded()) view()->addGestureRecognizer(singleTap_);
    player_->play();
    syncSound();
    isPause = false;
    syncPlayPauseButtons();
}

void QV_ZPVideoPlayer_QVVC::pause(const void*) {
    // The labels don't change while paused; startPlay() starts the timer again.
    stopTimer();
    if (player_) player_->pause();
    syncSound();
    isPause = true;
    syncPlayPauseButtons();
}

// pause() comes first, while the player still exists, because syncSound() needs it to silence the
// sound. The picture view lets go of the player before it is closed and dropped.
void QV_ZPVideoPlayer_QVVC::stop() {
    isOpened_ = false;
    pause();
    stopTimer();
    removePlayerTimeObserver();
    if (qv_playerLayerView) {
        qv_playerLayerView->setPlayer(nullptr);
        qv_playerLayerView->removeFromSuperview();
        qv_playerLayerView->setHidden(true);
    }
    if (player_) player_->close();
    player_.reset();
    sound_.reset();
}

// Nothing is rewound here: the flag makes the status read as paused and the next startPlay() begin
// at 0. Taps on the picture are not reported until then.
void QV_ZPVideoPlayer_QVVC::playerItemDidPlayToEnd() {
    if (sound_) sound_->pause();
    if (singleTap_ && isViewLoaded()) view()->removeGestureRecognizer(singleTap_);
    seekToZeroBeforePlay = true;
    syncPlayPauseButtons();
    tellDelegate([](QV_ZPVideoPlayer_QVVC& self) {
        if (self.didPlayNext) self.didPlayNext();
    });
}

// A drag pauses the player but leaves the rate set, so the button keeps its playing look while the
// finger is down.
bool QV_ZPVideoPlayer_QVVC::isPlaying() const {
    return restoreAfterScrubbingRate != 0 || (player_ && player_->isPlaying());
}

double QV_ZPVideoPlayer_QVVC::playerItemDuration() const {
    if (!player_ || player_->status() != platform::VideoPlayer::Status::ReadyToPlay) return -1;
    return player_->duration();
}

void QV_ZPVideoPlayer_QVVC::syncPlayPauseButtons() {
    if (!isPlaying() && qv_playStatus) {
        // After the end of the item this is true even without isUserPause, since the rewind is
        // pending; in the other cases a user's pause counts only once the first item was ready.
        const bool paused = (!isIniting_ && isUserPause) || seekToZeroBeforePlay;
        qv_playStatus->setText(
            localized(paused ? "StreamPlayerViewController_Paused" : "StreamPlayerViewController_Loading"));
    }
    if (qv_pauseButton_) qv_pauseButton_->setSelected(isPlaying());
}

void QV_ZPVideoPlayer_QVVC::setQv_playStatus(const std::shared_ptr<platform::Label>& label) {
    qv_playStatus = label;
    if (label) label->setText(localized("StreamPlayerViewController_Loading"));
}

void QV_ZPVideoPlayer_QVVC::setIsOpened(bool opened) {
    isOpened_ = opened;
    if (qv_pauseButton_) qv_pauseButton_->setHidden(!opened);
}

void QV_ZPVideoPlayer_QVVC::setPauseBtn(const std::shared_ptr<platform::Button>& button) {
    if (button != qv_pauseButton_) qv_pauseButton_ = button;
}

void QV_ZPVideoPlayer_QVVC::setQv_movieTimeControl(const std::shared_ptr<platform::Slider>& slider) {
    if (slider == qv_movieTimeControl_) return;
    // The ids belong to the old slider, so they are taken off it before the list is cleared for
    // the new one.
    if (qv_movieTimeControl_)
        for (int id : sliderTargets_) qv_movieTimeControl_->removeTarget(id);
    sliderTargets_.clear();
    qv_movieTimeControl_ = slider;
    if (!slider) return;
    std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak = std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
    using platform::ControlEvent;
    sliderTargets_.push_back(slider->addTarget(ControlEvent::TouchDown, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->beginScrubbing();
    }));
    sliderTargets_.push_back(
        slider->addTarget(ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->endScrubbing();
        }));
    sliderTargets_.push_back(slider->addTarget(ControlEvent::ValueChanged, [weak](platform::Control& control) {
        auto self = weak.lock();
        if (auto* moved = dynamic_cast<platform::Slider*>(&control); self && moved) self->scrub(*moved);
    }));
}

void QV_ZPVideoPlayer_QVVC::setFrame(const platform::Rect& frame) {
    auto root = view();
    root->setFrame(frame);
    // A turned picture keeps the whole-screen frame from set90(); laying it out by the root's
    // bounds would undo that.
    if (qv_playerLayerView && !isNeed90_) qv_playerLayerView->setFrame(root->bounds());
}

void QV_ZPVideoPlayer_QVVC::set90() {
    if (isNeed90_ && qv_playerLayerView) qv_playerLayerView->set90();
}

// Fractions are cut and there is no hour part: 7.9 gives "0:07", 75 gives "1:15" and 3725 gives
// "62:05". Negative values and NaN give "0:00".
std::string QV_ZPVideoPlayer_QVVC::formatTime(double seconds) {
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    char text[32];
    if (whole < 60)
        std::snprintf(text, sizeof text, "0:%02d", whole);
    else
        std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

// ---- the slider ----------------------------------------------------------------

void QV_ZPVideoPlayer_QVVC::initScrubberTimer() {
    if (!qv_movieTimeControl_) return;
    const double duration = playerItemDuration();
    if (duration < 0) return;
    removePlayerTimeObserver();
    double interval = kVideoControllerTick;
    const double width = qv_movieTimeControl_->bounds().width();
    // The time in which the knob travels half a point, so a tick never moves it further than that:
    // 120 s on a 240 point slider give 0.25 s. Without a usable length or width the fixed tick
    // stays.
    if (videoControllerFinite(duration) && width > 0) interval = 0.5 * duration / width;
    std::weak_ptr<QV_ZPVideoPlayer_QVVC> weak = std::static_pointer_cast<QV_ZPVideoPlayer_QVVC>(shared_from_this());
    timeObserver_ = platform::RunLoop::main().scheduleTimer(interval, true, [weak] {
        if (auto self = weak.lock()) self->syncScrubber();
    });
}

void QV_ZPVideoPlayer_QVVC::removePlayerTimeObserver() {
    if (timeObserver_) timeObserver_->invalidate();
    timeObserver_.reset();
}

void QV_ZPVideoPlayer_QVVC::syncScrubber() {
    if (!qv_movieTimeControl_ || !player_) return;
    const double duration = playerItemDuration();
    if (!videoControllerFinite(duration)) {
        qv_movieTimeControl_->setMinimumValue(0);
        return;
    }
    const double lo = qv_movieTimeControl_->minimumValue(), hi = qv_movieTimeControl_->maximumValue();
    // Maps the position to the slider's own range: 30 s of 120 s is 0.25 on a 0 to 1 slider and 30
    // on a 0 to 120 one.
    qv_movieTimeControl_->setValue(lo + (hi - lo) * player_->currentTime() / duration);
}

void QV_ZPVideoPlayer_QVVC::showVolPeak() {
    if (!player_ || !isPlaying()) return;
    if (qv_playStatus) qv_playStatus->setText("");
    const double second = std::floor(player_->currentTime());
    curProFloat_ = second;
    if (qv_timeCur) qv_timeCur->setText(formatTime(second));
    if (qv_timeEnd) qv_timeEnd->setText(formatTime(static_cast<double>(timeLen)));
    // The timer ticks ten times a second, but the slider is touched only when the whole second
    // changes. n_ starts at 0, so the maximum becomes timeLen with the first second other than 0.
    if (second != n_ && qv_movieTimeControl_) {
        qv_movieTimeControl_->setMaximumValue(static_cast<double>(timeLen));
        qv_movieTimeControl_->setValue(second);
    }
    n_ = second;
}

void QV_ZPVideoPlayer_QVVC::beginScrubbing() {
    if (!player_) return;
    // Remembered for endScrubbing(), and read before the pause, which would make it 0 in each
    // case. The slider's timer is removed so that it doesn't pull the knob from under the finger.
    restoreAfterScrubbingRate = player_->isPlaying() ? 1.0f : 0.0f;
    player_->pause();
    syncSound();
    removePlayerTimeObserver();
}

void QV_ZPVideoPlayer_QVVC::scrub(platform::Slider& slider) {
    stopTimer();
    const double duration = playerItemDuration();
    const double lo = slider.minimumValue(), hi = slider.maximumValue();
    // An empty range would divide by zero below. With a range of 0 to 120, a 120 s item and the
    // knob at 30, the seek goes to 30 s.
    if (!player_ || !videoControllerFinite(duration) || hi <= lo) return;
    player_->seek(duration * (slider.value() - lo) / (hi - lo));
    // After a finished item the flag is still set, and startPlay() would jump back to 0 instead of
    // staying at the chosen place.
    seekToZeroBeforePlay = false;
    startPlay();
}

void QV_ZPVideoPlayer_QVVC::endScrubbing() {
    if (!timeObserver_ && videoControllerFinite(playerItemDuration())) initScrubberTimer();
    if (restoreAfterScrubbingRate != 0) {
        if (player_) player_->play();
        syncSound();
        // Cleared before the button is synced, so that isPlaying() answers for the player itself
        // again.
        restoreAfterScrubbingRate = 0;
        syncPlayPauseButtons();
    }
}

void QV_ZPVideoPlayer_QVVC::onClick() {
    tellDelegate([](QV_ZPVideoPlayer_QVVC& self) {
        if (self.didClick) self.didClick(*self.view());
    });
}
