#pragma once

#include "NotificationCenter.h"
#include "RunLoop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class LivePlayer;
class LivePlayerView;
class View;
} // namespace platform
class VB_GKDYVideoPlayer;

// The player's status.
enum class GKDYVideoPlayerStatus : uint64_t {
    Unload = 0,   // no video
    Prepared = 1, // a URL was asked to play
    Loading = 2,
    Playing = 3,
    Paused = 4,
    Ended = 5,
    Error = 6,    // the start failed or the network broke off
};

class GKDYVideoPlayerDelegate {
public:
    virtual ~GKDYVideoPlayerDelegate() = default;
    virtual void playerStatusChanged(VB_GKDYVideoPlayer& player, GKDYVideoPlayerStatus status) = 0;
    // Progress 0 to 1; 0.95 and more come as exactly 1.
    virtual void playerCurrentTime(VB_GKDYVideoPlayer& player, float currentTime, float totalTime, float progress) = 0;
};

// The short videos' one player: the platform's stream and video-on-demand
// player (looping) drawn into a given view, its events turned into the
// status above and progress reports. Make with std::make_shared. Main
// thread only.
class VB_GKDYVideoPlayer : public std::enable_shared_from_this<VB_GKDYVideoPlayer> {
public:
    VB_GKDYVideoPlayer();
    ~VB_GKDYVideoPlayer();

    std::weak_ptr<GKDYVideoPlayerDelegate> delegate;
    float duration = 0;
    bool isNeedResume = false;
    GKDYVideoPlayerStatus status = GKDYVideoPlayerStatus::Unload;

    // Draws into `view` and starts `url`; a start that fails sets Error.
    void playVideoWithView(const std::shared_ptr<platform::ImageView>& view, const std::string& url);
    void removeVideo();
    void pause();
    void resume();
    bool isPlaying() const;

    // One event of the platform player (its codes and parameters).
    void onPlayEvent(int event, const std::map<std::string, std::string>& params);
    // The app went to the background / came back.
    void didEnterBackground();
    void willEnterForeground();

    // Progress reports from this fraction on show a full bar.
    static constexpr float kFullFrom = 0.95f;
    // Back from the background, a video the background paused goes on
    // this much later.
    static constexpr double kResumeDelay = 0.5;

    // The player component, made on first use: quiet, looping, this wrapper
    // hearing its events.
    const std::shared_ptr<platform::LivePlayer>& component();

private:
    void setStatus(GKDYVideoPlayerStatus newStatus);
    std::shared_ptr<platform::LivePlayer> player_;
    std::shared_ptr<platform::LivePlayerView> renderView_;
    platform::ObserverToken backgroundObserver_;
    platform::ObserverToken foregroundObserver_;
    platform::TimerToken resumeTimer_;
};
