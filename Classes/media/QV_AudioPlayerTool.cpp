// The app's audio player: its views, loading (local file, cache or
// download), playback through the media layer, the pause and stop notices
// that keep one medium sounding, the progress strip, the proximity switch
// and the events on the main run loop.

#include "QV_AudioPlayerTool.h"

#include "ActivityIndicatorView.h"
#include "AppPaths.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileSystem.h"
#include "Font.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "ProgressView.h"
#include "ProximitySensor.h"
#include "QV_SkinManage.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TypedNotification.h"
#include "ZPAppShellNotifications.h"
#include "ZPMediaCache.h"
#include "ZPMediaNotifications.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using platform::Rect;

namespace {

// The player that sounds now (at most one).
std::weak_ptr<QV_AudioPlayerTool>& audioPlayerToolSounding() {
    // Held weakly, so being remembered here does not keep a player alive; one that is gone reads
    // as null.
    static std::weak_ptr<QV_AudioPlayerTool> sounding;
    return sounding;
}

} // namespace

// ---- the audio session ---------------------------------------------------------------------------

bool QV_AudioSessionControl::pauseBackgroundSoundWithError(std::string* error) {
    auto& session = platform::AudioSession::shared();
    // Activation is tried only once the category has been accepted; either refusal gives the same
    // error text.
    const bool done = session.setCategory(platform::AudioSessionCategory::Playback) && session.setActive(true);
    if (!done && error) *error = "the audio session refused the playback category";
    return done;
}

// Giving up the session with the notify option tells other apps that they may take up their own
// sound again.
bool QV_AudioSessionControl::resumeBackgroundSoundWithError(std::string* error) {
    const bool done = platform::AudioSession::shared().setActive(false, platform::kAudioSessionNotifyOthersOnDeactivation);
    if (!done && error) *error = "the audio session could not be made inactive";
    return done;
}

// ---- construction --------------------------------------------------------------------------------

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::init() {
    std::shared_ptr<QV_AudioPlayerTool> tool(new QV_AudioPlayerTool());
    // Has to follow the construction of the shared pointer: reset() calls weak_from_this(), which
    // yields nothing inside a constructor.
    tool->reset();
    return tool;
}

// The variant without a bubble: one pause button centred in the parent, and a wait indicator
// placed there too. qv_tapView stays null, so layoutBubble() and the wave code skip their work.
std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::initWithParent(const std::shared_ptr<platform::View>& parent) {
    std::shared_ptr<QV_AudioPlayerTool> tool(new QV_AudioPlayerTool());
    tool->reset();
    tool->parent_ = parent;
    tool->pauseBtn = std::make_shared<platform::Button>(Rect(0, 0, kPauseButtonSide, kPauseButtonSide));
    tool->pauseBtn->setBackgroundImage(QV_SkinManage::imageNamed(kPlayButtonImage));
    tool->pauseBtn->setBackgroundImage(QV_SkinManage::imageNamed(kPlayButtonSelectedImage),
                                       platform::ControlState::Selected);
    // The tool owns the button and the button owns this handler, so a strong pointer would keep
    // both alive for good.
    std::weak_ptr<QV_AudioPlayerTool> weak = tool;
    tool->pauseBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->qv_switch();
    });
    tool->qv_waitView = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    tool->qv_waitView->setHidesWhenStopped(true);
    tool->qv_waitView->setUserInteractionEnabled(false);
    tool->adjust();
    return tool;
}

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::initWithParentFrameIsLeft(
    const std::shared_ptr<platform::View>& parent, Rect frame, bool isLeft) {
    std::shared_ptr<QV_AudioPlayerTool> tool(new QV_AudioPlayerTool());
    tool->reset();
    tool->frame_ = frame;
    tool->buildBubble(parent, true);
    // Comes last because it needs the views and the frame: it lays out the bubble and loads the
    // wave pictures for the side.
    tool->setQv_isLeft(isLeft);
    return tool;
}

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::initWithParentFrameIsLeftIsCollect(
    const std::shared_ptr<platform::View>& parent, Rect frame, bool isLeft, bool isCollect) {
    std::shared_ptr<QV_AudioPlayerTool> tool(new QV_AudioPlayerTool());
    tool->reset();
    tool->frame_ = frame;
    tool->buildBubble(parent, false);
    if (isCollect) {
        tool->collectBadge = std::make_shared<platform::ImageView>(Rect(0, 0, kCollectBadgeSide, kCollectBadgeSide));
        tool->collectBadge->setImage(QV_SkinManage::imageNamed(kCollectBadgeImage));
        tool->collectBadge->setUserInteractionEnabled(false);
        tool->qv_tapView->addSubview(tool->collectBadge);
    }
    tool->setQv_isLeft(isLeft);
    // Runs the side's setup once more, now with the collect flag known, which clears the wave
    // pictures and switches the length text to its other form.
    tool->setQv_isCollect(isCollect);
    return tool;
}

// Sets up the session and the notices that each way of creating a player needs. The handlers hold
// weak pointers, so a notice that arrives late finds no tool and does nothing.
void QV_AudioPlayerTool::reset() {
    // The loudspeaker in the playback category, unless a recording holds
    // the session.
    auto& session = platform::AudioSession::shared();
    if (!session.allowsRecording()) {
        session.setCategory(platform::AudioSessionCategory::Playback);
        session.overrideOutputAudioPort(platform::AudioSessionPortOverride::Speaker);
    }
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    pauseObserver_ = platform::observe(zpmedia::kAllAudioPlayerPause, [weak](const std::shared_ptr<const void>& from) {
        auto tool = weak.lock();
        // The sender is the player about to start, which must not pause itself. A notice without a
        // sender matches no tool and therefore pauses whichever one is playing.
        if (tool && from.get() != static_cast<const void*>(tool.get()) && tool->qv_isPlaying()) tool->qv_pause();
    });
    // Unlike the pause notice this one asks for no playing state: a loaded but silent player is
    // unloaded too, and a running download is cancelled.
    stopObserver_ = platform::observe(zpappshell::kAllAudioPlayerStop, [weak] {
        if (auto tool = weak.lock()) tool->qv_stop();
    });
    foregroundObserver_ = platform::observe(zpappshell::kApplicationWillEnterForeground, [weak] {
        auto tool = weak.lock();
        // Without a loaded player there is nothing to pause, so no delayed call is queued.
        if (!tool || !tool->player_) return;
        tool->foregroundPause_ = platform::RunLoop::main().postAfter(kForegroundPauseDelay, [weak] {
            if (auto later = weak.lock()) later->qv_pause();
        });
    });
}

// Ends what could outlive the tool: timer, download, sound and the views, which their parent also
// holds. No event goes out from here, since the weak pointers to the tool have already expired.
QV_AudioPlayerTool::~QV_AudioPlayerTool() {
    progressTimer_.reset();
    if (download_) platform::HttpClient::shared().cancel(download_);
    if (player_) player_->stop();
    // Only a player that is still sounding gives the session back; after a pause the flag is
    // already down.
    if (isPlaying_) QV_AudioSessionControl::resumeBackgroundSoundWithError();
    if (qv_tapView) qv_tapView->removeFromSuperview();
    if (pauseBtn) pauseBtn->removeFromSuperview();
    if (qv_waitView) qv_waitView->removeFromSuperview();
}

// Builds the tappable bubble with wave, length text and progress strip. It needs a tool already
// held by a shared pointer, and frame_ set beforehand, because adjust() at the end places the
// bubble by it.
void QV_AudioPlayerTool::buildBubble(const std::shared_ptr<platform::View>& parent, bool rounded) {
    parent_ = parent;
    qv_showProgress = true;
    qv_tapView = std::make_shared<platform::Button>();
    qv_tapView->setBackgroundColor(platform::Color::clearColor());
    if (rounded) {
        qv_tapView->setCornerRadius(3);
        qv_tapView->setClipsToBounds(true);
    }
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    qv_tapView->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto tool = weak.lock()) tool->qv_switch();
    });
    qv_waveView = std::make_shared<platform::ImageView>();
    // The picture and the label take no touches, so a tap on them counts as a tap on the bubble
    // and reaches qv_switch().
    qv_waveView->setUserInteractionEnabled(false);
    qv_waveView->setContentMode(platform::ImageContentMode::Center);
    qv_timeLenView = std::make_shared<platform::Label>();
    qv_timeLenView->setFont(platform::Font::systemFont(16));
    qv_timeLenView->setTextColor(platform::Color::blackColor());
    qv_timeLenView->setBackgroundColor(platform::Color::clearColor());
    qv_timeLenView->setUserInteractionEnabled(false);
    qv_pgBGView = std::make_shared<platform::View>();
    // Hidden until doPlayBegin() finds the voice long enough to show progress.
    qv_pgBGView->setHidden(true);
    qv_progressView = std::make_shared<platform::ProgressView>();
    qv_progressView->setProgress(0);
    qv_progressView->setUserInteractionEnabled(false);
    qv_pgBGView->addSubview(qv_progressView);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The strip has its own recognizer: a tap there seeks, with x measured from the strip's left
    // edge.
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto tool = weak.lock();
        if (tool) tool->gotoAudioTime(recognizer.locationInView(tool->qv_pgBGView.get()).x);
    });
    qv_pgBGView->addGestureRecognizer(tap);
    qv_waitView = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    qv_waitView->setHidesWhenStopped(true);
    qv_waitView->setUserInteractionEnabled(false);
    qv_tapView->addSubview(qv_waveView);
    qv_tapView->addSubview(qv_timeLenView);
    qv_tapView->addSubview(qv_pgBGView);
    adjust();
}

// ---- settings ------------------------------------------------------------------------------------

void QV_AudioPlayerTool::setQv_audioFile(const std::string& file) {
    // Setting the same file again must not interrupt it while it plays.
    if (file == audioFile_) return;
    // Stops before the name changes, so a download still running for the old file is cancelled and
    // its answer dropped. Nothing is loaded yet; qv_open() does that.
    qv_stop();
    audioFile_ = file;
}

// Lengths below 1 are shown as 1. 7 seconds read 7'' in a bubble and 00:07 in the collect form.
std::string QV_AudioPlayerTool::lengthText(int64_t seconds, bool isCollect) {
    const long long shown = std::max<int64_t>(1, seconds);
    char text[32];
    if (isCollect && shown == 60) return "1:00";
    if (isCollect) std::snprintf(text, sizeof text, "00:%02lld", shown);
    else std::snprintf(text, sizeof text, "%lld''", shown);
    return text;
}

// Pure geometry without any view, so it can be worked out from numbers alone. The seconds and the
// screen width matter only for the right-hand side.
QV_AudioPlayerTool::BubbleLayout QV_AudioPlayerTool::bubbleLayout(platform::Size bubble, bool isLeft,
                                                                  int64_t seconds, double screenWidth) {
    BubbleLayout layout;
    const double y = (bubble.height - kIconSide) / 2;
    if (isLeft) {
        layout.icon = Rect(10, y, kIconSide, kIconSide);
        // 50 in: the length of the shortest voice ("1''") ends inside the
        // bubble of the shortest width (70) with room to spare.
        layout.label = Rect(50, y, kLabelWidth, kIconSide);
        // The strip fills the gap between icon and label; the lower bound of 0 prevents a negative
        // width if they overlap.
        layout.strip = Rect(layout.icon.maxX(), 0, std::max(0.0, layout.label.minX() - layout.icon.maxX()), bubble.height);
    } else {
        // Points added per second of voice. On a screen 375 wide this is 249 / 30, cut to 8.
        const double step = std::trunc((screenWidth - 36 - 20 - 70) / 30);
        // With 8 points a second, 10 seconds reach 150; from 17 seconds on the cap of 130 holds
        // the reach at 200.
        const double reach = 70 + std::min(130.0, std::max(0.0, static_cast<double>(std::max<int64_t>(1, seconds)) * step));
        // The icon ends at the reach or at the bubble's edge, whichever is nearer: a reach of 150
        // in a bubble 180 wide puts it at x 116.
        layout.icon = Rect(std::min(std::trunc(bubble.width), reach) - 34, y, kIconSide, kIconSide);
        layout.label = Rect(9, y, kLabelWidth, kIconSide);
        layout.strip = Rect(layout.label.maxX(), 0, std::max(0.0, layout.icon.minX() - layout.label.maxX()), bubble.height);
    }
    return layout;
}

void QV_AudioPlayerTool::setQv_timeLen(int64_t seconds) {
    // Zero and negative lengths become 1, so later code can count on at least one second.
    timeLen_ = seconds < 2 ? 1 : seconds;
    layoutBubble();
}

void QV_AudioPlayerTool::setQv_isCollect(bool isCollect) {
    isCollect_ = isCollect;
    // The wave pictures and the text both depend on the collect flag, so the whole side is set up
    // again.
    setQv_isLeft(isLeft_);
}

// Doubles as the general refresh for side, length and collect state: it lays out the bubble first,
// then swaps the wave pictures.
void QV_AudioPlayerTool::setQv_isLeft(bool isLeft) {
    isLeft_ = isLeft;
    setQv_timeLen(timeLen_);
    if (!qv_waveView) return;
    // The animation is halted before its pictures are exchanged; the last line starts it again if
    // a voice is sounding.
    qv_waveView->stopAnimating();
    if (isCollect_) {
        qv_waveView->setAnimationImages({});
        qv_waveView->setImage(nullptr);
        return;
    }
    const std::string prefix = isLeft ? kLeftWavePrefix : kRightWavePrefix;
    std::vector<platform::ImageRef> frames;
    for (int i = 1; i <= kWaveFrames; ++i) frames.push_back(QV_SkinManage::imageNamed(prefix + std::to_string(i)));
    // The last frame is also the resting picture. It has to be taken before the list is moved away
    // on the next line.
    qv_waveView->setImage(frames.back());
    qv_waveView->setAnimationImages(std::move(frames));
    qv_waveView->setAnimationDuration(kWaveCycleSeconds);
    if (isPlaying_) qv_waveView->startAnimating();
}

// adjust() moves the bubble itself; setQv_isLeft() then lays out its contents for the new size.
void QV_AudioPlayerTool::setQv_frame(Rect frame) {
    frame_ = frame;
    adjust();
    setQv_isLeft(isLeft_);
}

// Puts the outer views into the parent and positions them. Views already there are not added
// twice, so it may be called repeatedly; once the parent is gone it does nothing.
void QV_AudioPlayerTool::adjust() {
    auto parent = parent_.lock();
    if (!parent) return;
    if (qv_tapView) {
        if (qv_tapView->superview().get() != parent.get()) parent->addSubview(qv_tapView);
        qv_tapView->setFrame(frame_);
    }
    if (pauseBtn) {
        if (pauseBtn->superview().get() != parent.get()) parent->addSubview(pauseBtn);
        const auto b = parent->bounds();
        pauseBtn->setFrame(Rect(b.midX() - kPauseButtonSide / 2, b.midY() - kPauseButtonSide / 2, kPauseButtonSide,
                                kPauseButtonSide));
    }
    if (qv_waitView) {
        // The indicator spins inside the bubble if there is one, otherwise in the middle of the
        // parent.
        const std::shared_ptr<platform::View> holder = qv_tapView ? std::static_pointer_cast<platform::View>(qv_tapView) : parent;
        if (qv_waitView->superview().get() != holder.get()) holder->addSubview(qv_waitView);
        const auto b = holder->bounds();
        const double spin = std::min(20.0, b.height());
        qv_waitView->setFrame(Rect(b.midX() - spin / 2, b.midY() - spin / 2, spin, spin));
    }
}

void QV_AudioPlayerTool::layoutBubble() {
    if (!qv_tapView) return;
    // A positive screenWidth on the tool takes precedence over the real screen.
    const double width = screenWidth > 0 ? screenWidth : platform::Screen::width();
    const auto layout = bubbleLayout(frame_.size, isLeft_, timeLen_, width);
    qv_waveView->setFrame(layout.icon);
    qv_timeLenView->setFrame(layout.label);
    qv_timeLenView->setTextAlignment(platform::TextAlignment::Left);
    qv_timeLenView->setText(lengthText(timeLen_, isCollect_));
    qv_pgBGView->setFrame(layout.strip);
    // The scale from the previous layout is taken off before the frame is set, so that it cannot
    // distort the new one. Afterwards the bar, 2 high, is drawn 3 high.
    qv_progressView->setTransform(platform::AffineTransform::identity());
    const double stripHeight = layout.strip.height();
    qv_progressView->setFrame(Rect(0, (stripHeight - 2) / 2, layout.strip.width(), 2));
    qv_progressView->setTransform(platform::AffineTransform::scaling(1, 1.5));
}

void QV_AudioPlayerTool::setQv_isOpenProximityMonitoring(bool on) {
    // Takes effect at once, even in the middle of a voice.
    proximityMonitoring_ = on;
    updateProximity();
}

// ---- loading ------------------------------------------------------------------------------------

bool QV_AudioPlayerTool::isRemoteAddress(const std::string& file) {
    // The comparison is case-sensitive, and whatever fails it is opened as a local path.
    return file.starts_with("http://") || file.starts_with("https://");
}

// Only names the place; whether a file is there is for the caller to check.
std::string QV_AudioPlayerTool::cachePathForURL(const std::string& url) {
    // The API client's name for a downloaded voice; before anyone signs in
    // the caches folder holds it.
    if (std::string path = zpmediacache::cachedPathFor(url); !path.empty()) return path;
    return platform::AppPaths::caches() + "/voice/" + zpmediacache::cacheFileName(url);
}

void QV_AudioPlayerTool::qv_switch() {
    if (download_) return; // on its way; it plays when it arrives
    if (!player_) {
        // A local or cached file is loaded by the time qv_open() returns, so qv_play() starts it.
        // If a download began instead, player_ is still null, qv_play() does nothing and the
        // download's handler plays later.
        qv_open();
        qv_play();
        return;
    }
    if (isPlaying_) qv_pause();
    else qv_play();
}

void QV_AudioPlayerTool::qv_open() {
    if (audioFile_.empty()) {
        ZPLOG_INFO("voice player: no file to play");
        return;
    }
    if (!isRemoteAddress(audioFile_)) {
        // A local path wins, then a cached copy, and only then the network. A download already
        // under way is not started twice.
        loadLocalFile(audioFile_);
    } else if (const std::string cached = cachePathForURL(audioFile_); platform::FileSystem::exists(cached)) {
        loadLocalFile(cached);
    } else if (!download_) {
        startDownload();
    }
}

void QV_AudioPlayerTool::loadLocalFile(const std::string& path) {
    std::string error;
    // The new player is made before the present one is touched, so a file that fails to open
    // leaves the loaded one as it was.
    auto player = platform::AudioPlayer::create(path, &error);
    if (!player) {
        ZPLOG_WARN("voice player: the file does not play ({})", error);
        return;
    }
    if (player_) {
        // The file again: the player loaded already serves.
        const std::string file = audioFile_;
        qv_stop();
        audioFile_ = file;
    }
    player_ = std::move(player);
    player_->setVolume(1.0f);
    player_->setDelegate(std::static_pointer_cast<platform::AudioPlayerDelegate>(shared_from_this()));
    // Posted after any qv_stop() above, so it carries the current generation and is not discarded.
    deliver(&QV_AudioPlayerToolDelegate::didAudioOpen);
}

void QV_AudioPlayerTool::startDownload() {
    const std::string url = audioFile_;
    const std::string path = cachePathForURL(url);
    // The target's folder may not exist yet, so it is made from the path up to the last slash.
    platform::FileSystem::createDirectories(path.substr(0, path.rfind('/')));
    platform::HttpRequest request = platform::HttpRequest::download(url, path);
    request.timeout = kDownloadTimeout;
    request.owner = this;
    if (qv_waitView) qv_waitView->startAnimating();
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    // Remembers which file this download serves: each qv_stop() raises the number, so an answer
    // for an abandoned file can be told apart.
    const uint64_t generation = generation_;
    download_ = platform::HttpClient::shared().start(std::move(request), [weak, generation, path](
                                                                              const platform::HttpResponse& response) {
        auto tool = weak.lock();
        if (!tool || tool->generation_ != generation) return;
        // Cleared before the result is looked at, because qv_switch() ignores presses while it is
        // set. That way a press after a failure tries again.
        tool->download_ = 0;
        if (tool->qv_waitView) tool->qv_waitView->stopAnimating();
        // A failed download is only logged; the delegate gets no event for it.
        if (!response.isSuccess()) {
            if (response.error != platform::HttpError::None)
                ZPLOG_INFO("voice download failed ({})", platform::httpErrorName(response.error));
            else
                ZPLOG_INFO("voice download: status {}", response.status);
            return;
        }
        tool->loadLocalFile(path);
        // A download that does not play is no voice: not kept.
        if (!tool->player_) {
            // If it stayed, qv_open() would find it in the cache next time and fail on it again
            // instead of downloading.
            platform::FileSystem::removeItem(path);
            return;
        }
        tool->qv_play();
    });
}

// ---- playback -----------------------------------------------------------------------------------

void QV_AudioPlayerTool::qv_play() {
    // A player that is already sounding is left alone, so its begin event is not repeated.
    if (!player_ || player_->isPlaying() || !player_->prepareToPlay()) return;
    // Every other medium falls silent first.
    const auto self = std::static_pointer_cast<const void>(shared_from_this());
    // Passes this tool as the sender, by which the observer set in reset() recognises it and
    // spares it.
    platform::post(zpmedia::kAllAudioPlayerPause, self);
    platform::post(zpmedia::kAllVideoPlayerPause, self);
    // Whatever the two notices set off may have called qv_stop() on this tool, so the player is
    // checked again before use.
    if (!player_) return;
    player_->play();
    doPlayBegin();
}

// Does not ask whether the voice is sounding, so a loaded but silent player reports a pause too.
// The player stays loaded and qv_play() can go on with it.
void QV_AudioPlayerTool::qv_pause() {
    if (!player_) return;
    doPause();
    player_->pause();
}

void QV_AudioPlayerTool::qv_stop() {
    foregroundPause_.reset();
    if (download_) {
        platform::HttpClient::shared().cancel(download_);
        download_ = 0;
        if (qv_waitView) qv_waitView->stopAnimating();
    }
    if (!player_) {
        // Raised even without a player, so that a cancelled download's answer and events still
        // queued are recognised as old.
        ++generation_;
        return;
    }
    // The pause is told for the stop; what was queued for the file is not.
    ++generation_;
    // Must follow the raise. If the number was 4, a queued open event carries 4 and is dropped,
    // while the pause event posted here carries 5 and arrives.
    doPause();
    player_->stop();
    player_.reset();
}

// Seeks to a touch on the strip. The bar moves even when no player is loaded.
void QV_AudioPlayerTool::gotoAudioTime(double x) {
    if (!qv_pgBGView) return;
    const double width = qv_pgBGView->bounds().width();
    if (width <= 0) return;
    // At x 30 on a strip 120 wide the fraction is 0.25, or 10 seconds into a voice of 40. A touch
    // outside is held to either end.
    const double fraction = std::clamp(x / width, 0.0, 1.0);
    qv_progressView->setProgress(fraction);
    if (player_) player_->setCurrentTime(player_->duration() * fraction);
}

void QV_AudioPlayerTool::setPlaying(bool playing) {
    // The session is switched only when the state really changes, so repeated calls do not
    // activate or release it again.
    if (playing == isPlaying_) return;
    isPlaying_ = playing;
    if (playing) QV_AudioSessionControl::pauseBackgroundSoundWithError();
    else QV_AudioSessionControl::resumeBackgroundSoundWithError();
}

void QV_AudioPlayerTool::doPlayBegin() {
    setPlaying(true);
    audioPlayerToolSounding() = weak_from_this();
    // Asks qv_isPlaying(), so it has to come after setPlaying(true).
    updateProximity();
    if (pauseBtn) pauseBtn->setSelected(true);
    if (qv_waveView && !isCollect_) qv_waveView->startAnimating();
    if (qv_pgBGView) qv_pgBGView->setHidden(!(timeLen_ >= kProgressMinSeconds && qv_showProgress));
    // A timer that is still running is kept, so there is one at most.
    if (!progressTimer_.get()) {
        std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
        progressTimer_ = platform::RunLoop::main().scheduleTimer(kProgressInterval, true, [weak] {
            if (auto tool = weak.lock()) tool->updateProgress();
        });
    }
    deliver(&QV_AudioPlayerToolDelegate::didAudioPlayBegin);
}

// Leaves the progress value as it is, since the voice may go on from there; doPlayEnd() sets it
// back to 0.
void QV_AudioPlayerTool::doPause() {
    // Other apps stay silent until a voice plays to its end.
    isPlaying_ = false;
    // qv_stop() can reach a silent tool while another one sounds; the other's entry must then
    // stay.
    if (audioPlayerToolSounding().lock().get() == this) audioPlayerToolSounding().reset();
    updateProximity();
    if (pauseBtn) pauseBtn->setSelected(false);
    if (qv_waveView) qv_waveView->stopAnimating();
    if (qv_pgBGView) qv_pgBGView->setHidden(true);
    progressTimer_.reset();
    deliver(&QV_AudioPlayerToolDelegate::didAudioPause);
}

// Runs when a voice has played through. Unlike doPause() it goes through setPlaying(), which
// releases the session to other apps. The player stays loaded, so the next press plays it again.
void QV_AudioPlayerTool::doPlayEnd() {
    setPlaying(false);
    if (audioPlayerToolSounding().lock().get() == this) audioPlayerToolSounding().reset();
    updateProximity();
    if (pauseBtn) pauseBtn->setSelected(false);
    if (qv_waveView) qv_waveView->stopAnimating();
    if (qv_progressView) qv_progressView->setProgress(0);
    if (qv_pgBGView) qv_pgBGView->setHidden(true);
    progressTimer_.reset();
    // Without a living parent view the end is not reported.
    if (parent_.lock()) deliver(&QV_AudioPlayerToolDelegate::didAudioPlayEnd);
}

void QV_AudioPlayerTool::updateProgress() {
    if (!player_ || !qv_progressView) return;
    const double duration = player_->duration();
    // 5 seconds into 20 gives 0.25; a length of 0 shows an empty bar instead of dividing by it.
    qv_progressView->setProgress(duration > 0 ? player_->currentTime() / duration : 0, true);
}

void QV_AudioPlayerTool::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool) {
    // A late report from a player that has since been replaced or dropped must not end the present
    // one.
    if (&player != player_.get()) return;
    doPlayEnd();
}

std::shared_ptr<QV_AudioPlayerTool> QV_AudioPlayerTool::soundingPlayer() { return audioPlayerToolSounding().lock(); }

// ---- proximity ----------------------------------------------------------------------------------

void QV_AudioPlayerTool::updateProximity() {
    auto& sensor = platform::ProximitySensor::shared();
    // Listening is wanted only while the setting is on and a voice sounds, so this is called at
    // each change of either.
    const bool want = proximityMonitoring_ && qv_isPlaying();
    // The active observer doubles as the record that this tool switched the sensor on, so repeated
    // calls do nothing and on and off stay paired.
    if (want && !proximityObserver_.isActive()) {
        std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
        proximityObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
            platform::kProximityStateDidChangeNotification, [weak](const platform::Notification&) {
                if (auto tool = weak.lock()) tool->proximityChanged();
            });
        sensor.setMonitoringEnabled(true);
        // Notices come only on a change, so the present state is applied by hand once.
        proximityChanged();
    } else if (!want && proximityObserver_.isActive()) {
        proximityObserver_.reset();
        sensor.setMonitoringEnabled(false);
        auto& session = platform::AudioSession::shared();
        // Undoes only the category that proximityChanged() sets for the ear; a session in any
        // other category is left as it is.
        if (session.category() == platform::AudioSessionCategory::PlayAndRecord)
            session.setCategory(platform::AudioSessionCategory::Playback);
    }
}

void QV_AudioPlayerTool::proximityChanged() {
    // Held to the ear: the earpiece; else the loudspeaker.
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::ProximitySensor::shared().proximityState()
                            ? platform::AudioSessionCategory::PlayAndRecord
                            : platform::AudioSessionCategory::Playback);
    // Lifts the loudspeaker override that reset() may have set, so the route follows from the
    // category just chosen.
    session.overrideOutputAudioPort(platform::AudioSessionPortOverride::None);
}

// ---- events -------------------------------------------------------------------------------------

void QV_AudioPlayerTool::deliver(void (QV_AudioPlayerToolDelegate::*event)()) {
    // Hands one event to the delegate on a later turn of the main loop, so the delegate is not
    // called from inside the player's own methods and may safely change the tool.
    std::weak_ptr<QV_AudioPlayerTool> weak = weak_from_this();
    const uint64_t generation = generation_;
    platform::RunLoop::main().post([weak, generation, event] {
        auto tool = weak.lock();
        // Events posted before the latest qv_stop() belong to a file given up and are dropped.
        if (!tool || tool->generation_ != generation) return;
        // The delegate is looked up on delivery, so whoever is set by then gets the event, and one
        // that is gone is skipped.
        if (auto target = tool->delegate.lock()) ((*target).*event)();
    });
}
