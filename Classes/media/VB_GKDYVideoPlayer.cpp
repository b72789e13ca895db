/*
 * Wraps one platform player and turns its events into a status and progress reports for a weakly
 * held delegate. The player is created on first use and kept for later videos, while the render
 * view is replaced with each one. Commands and events both go through setStatus, and the stored
 * status then decides whether a resume, a progress report or a background pause is allowed. The
 * object has to be owned by a shared_ptr, because the event and timer callbacks find it through
 * weak_from_this().
 */
#include "VB_GKDYVideoPlayer.h"

#include "Application.h"
#include "AudioSession.h"
#include "ImageView.h"
#include "LivePlayer.h"
#include "LivePlayerView.h"

#include <cstdlib>

namespace {

// A number the player sent as text; 0 when it is missing or no number.
float vbPlayerEventSeconds(const std::map<std::string, std::string>& params, const char* key) {
    const auto it = params.find(key);
    if (it == params.end()) return 0;
    char* end = nullptr;
    const float value = std::strtof(it->second.c_str(), &end);
    // strtof leaves end at the start of the text when it finds no number, so "abc" gives 0, while
    // "12.5s" gives 12.5.
    return end == it->second.c_str() ? 0 : value;
}

} // namespace

VB_GKDYVideoPlayer::VB_GKDYVideoPlayer() {
    // The tokens go with this object, so the observers never outlive it.
    auto& center = platform::NotificationCenter::defaultCenter();
    // weak_from_this() is still empty inside a constructor, so both callbacks capture this
    // directly.
    backgroundObserver_ = center.addObserver(platform::kApplicationDidEnterBackgroundNotification,
                                             [this](const platform::Notification&) { didEnterBackground(); });
    foregroundObserver_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                             [this](const platform::Notification&) { willEnterForeground(); });
}

VB_GKDYVideoPlayer::~VB_GKDYVideoPlayer() {
    if (player_) player_->stopPlay();
    if (renderView_) renderView_->removeFromSuperview();
}

const std::shared_ptr<platform::LivePlayer>& VB_GKDYVideoPlayer::component() {
    if (!player_) {
        platform::LivePlayer::setLogLevel(platform::LivePlayer::kLogLevelNone);
        player_ = platform::LivePlayer::create();
        platform::LivePlayer::Delegate events;
        // This object owns the player and the player holds the callback, so a strong pointer here
        // would keep both alive for good. Without a shared_ptr owner the weak pointer is empty and
        // events are silently dropped.
        events.onPlayEvent = [weak = weak_from_this()](int event, const std::map<std::string, std::string>& params) {
            if (auto self = weak.lock()) self->onPlayEvent(event, params);
        };
        player_->setDelegate(std::move(events));
        player_->setLoop(true);
    }
    return player_;
}

void VB_GKDYVideoPlayer::playVideoWithView(const std::shared_ptr<platform::ImageView>& view, const std::string& url) {
    const auto& player = component();
    if (renderView_) renderView_->removeFromSuperview();
    // Without a view the URL is still started, only with nothing to draw into.
    renderView_ = view ? platform::LivePlayerView::attach(player, *view, 0) : nullptr;
    // Set before the start, so that a failure or an event raised by startPlay is not overwritten
    // by Prepared.
    setStatus(GKDYVideoPlayerStatus::Prepared);
    if (player->startPlay(url, platform::LivePlayer::PlayType::Vod) != 0) setStatus(GKDYVideoPlayerStatus::Error);
}

void VB_GKDYVideoPlayer::removeVideo() {
    if (player_) player_->stopPlay();
    if (renderView_) renderView_->removeFromSuperview();
    renderView_.reset();
    // Drops the token of a delayed resume; resume() would also turn it down, as the status is no
    // longer Paused.
    resumeTimer_.reset();
    setStatus(GKDYVideoPlayerStatus::Unload);
}

void VB_GKDYVideoPlayer::pause() {
    // Changed before the player is told, so a loading event that arrives during the pause already
    // finds Paused and keeps it.
    setStatus(GKDYVideoPlayerStatus::Paused);
    if (player_) player_->pause();
}

void VB_GKDYVideoPlayer::resume() {
    if (status != GKDYVideoPlayerStatus::Paused) return;
    if (player_) player_->resume();
    setStatus(GKDYVideoPlayerStatus::Playing);
}

bool VB_GKDYVideoPlayer::isPlaying() const { return player_ && player_->isPlaying(); }

void VB_GKDYVideoPlayer::onPlayEvent(int event, const std::map<std::string, std::string>& params) {
    using platform::LivePlayer;
    switch (event) {
    case LivePlayer::kPlayBegin:
        setStatus(GKDYVideoPlayerStatus::Playing);
        break;
    case LivePlayer::kPlayProgress: {
        // Late progress after a pause or an end is dropped. Progress does not bring Loading back
        // to Playing either; that takes a begin event or resume().
        if (status != GKDYVideoPlayerStatus::Playing) break;
        duration = vbPlayerEventSeconds(params, LivePlayer::kEventDuration);
        const float current = vbPlayerEventSeconds(params, LivePlayer::kEventProgress);
        // A missing or zero duration gives 0 instead of a division by zero. At 30 of 60 seconds
        // this is 0.5; at 58 of 60 it is about 0.97, which is reported as 1.
        float progress = duration > 0 ? current / duration : 0;
        if (progress >= kFullFrom) progress = 1;
        if (auto d = delegate.lock()) d->playerCurrentTime(*this, current, duration, progress);
        break;
    }
    case LivePlayer::kPlayEnd:
        setStatus(GKDYVideoPlayerStatus::Ended);
        break;
    case LivePlayer::kPlayLoading:
        setStatus(status == GKDYVideoPlayerStatus::Paused ? GKDYVideoPlayerStatus::Paused
                                                          : GKDYVideoPlayerStatus::Loading);
        break;
    case LivePlayer::kNetworkDisconnect:
        setStatus(GKDYVideoPlayerStatus::Error);
        break;
    default:
        break; // network reports and the like
    }
}

void VB_GKDYVideoPlayer::didEnterBackground() {
    // A video that is already paused, ended or failed is not marked for resuming here.
    if (status != GKDYVideoPlayerStatus::Loading && status != GKDYVideoPlayerStatus::Playing) return;
    pause();
    isNeedResume = true;
}

void VB_GKDYVideoPlayer::willEnterForeground() {
    if (!isNeedResume || status != GKDYVideoPlayerStatus::Paused) return;
    // Cleared before the timer is set, so a repeated foreground notification does not schedule a
    // second resume.
    isNeedResume = false;
    platform::AudioSession::shared().setActive(true);
    resumeTimer_ = platform::RunLoop::main().postAfter(kResumeDelay, [weak = weak_from_this()] {
        // resume() checks the status again when the delay is over, so it does nothing if the video
        // was removed or restarted meanwhile.
        if (auto self = weak.lock()) self->resume();
    });
}

void VB_GKDYVideoPlayer::setStatus(GKDYVideoPlayerStatus newStatus) {
    status = newStatus;
    if (auto d = delegate.lock()) d->playerStatusChanged(*this, newStatus);
}
