#pragma once

#include "AudioPlayer.h"
#include "Geometry.h"
#include "HttpHandlers.h"
#include "NotificationCenter.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ProgressView;
class View;
} // namespace platform

// What a voice player tells its owner, each on the main run loop after the
// fact: the file is loaded and ready (after its download), playback
// starts, and the file has played to its end.
class QV_AudioPlayerToolDelegate {
public:
    virtual ~QV_AudioPlayerToolDelegate() = default;
    virtual void didAudioOpen() {}
    virtual void didAudioPlayBegin() {}
    virtual void didAudioPlayEnd() {}
};

// The voice player of a voice bubble: a tap area over the bubble that
// plays and pauses, the sound-wave icon (animated while playing), the
// length label, a hidden progress bar and a wait spinner shown while the
// file downloads. The file is a local path or an http(s) address; an
// address is downloaded once into the caches folder (<caches>/voice/<md5 of
// the address>) and played from there. Any format the media layer decodes
// plays, the phone's AMR-NB recordings included, with no conversion.
//
// Only one player sounds at a time: starting one pauses the one that
// sounds. Events reach the delegate on the main run loop; an event queued
// for a file that the player has left since (another file, qv_stop) is
// dropped. Main thread only.
class QV_AudioPlayerTool : public platform::AudioPlayerDelegate,
                           public std::enable_shared_from_this<QV_AudioPlayerTool> {
public:
    // The wave icon's pictures: "<prefix><n>" for frames 1 to 3 by side;
    // the last frame is the still icon.
    static constexpr const char* kLeftWavePrefix = "chat_voice_left_";
    static constexpr const char* kRightWavePrefix = "chat_voice_right_";
    static constexpr int kWaveFrames = 3;
    static constexpr double kWaveSide = 20;
    static constexpr double kWaveCycleSeconds = 1.0;
    // Seconds a download may take in all.
    static constexpr double kDownloadTimeout = 60.0;

    // A player laid out over `frame` inside `parent`, in the left
    // (received) or right (mine) style.
    static std::shared_ptr<QV_AudioPlayerTool> initWithParentFrameIsLeft(const std::shared_ptr<platform::View>& parent,
                                                                         platform::Rect frame, bool isLeft);
    ~QV_AudioPlayerTool() override;
    QV_AudioPlayerTool(const QV_AudioPlayerTool&) = delete;
    QV_AudioPlayerTool& operator=(const QV_AudioPlayerTool&) = delete;

    // ---- settings
    const std::string& qv_audioFile() const { return audioFile_; }
    // A different file stops the current playback (and download) first.
    void setQv_audioFile(const std::string& file);
    int64_t qv_timeLen() const { return timeLen_; }
    // Whole seconds; the label shows at least 1.
    void setQv_timeLen(int64_t seconds);
    bool qv_isLeft() const { return isLeft_; }
    // The side's icon and animation frames.
    void setQv_isLeft(bool isLeft);
    platform::Rect qv_frame() const { return frame_; }
    // Lays the player out over the frame in its parent.
    void setQv_frame(platform::Rect frame);
    bool qv_isOpenProximityMonitoring() const { return proximityMonitoring_; }
    // While playing, the proximity sensor moves the sound to the earpiece
    // when the phone is held to the ear, and back to the loudspeaker.
    void setQv_isOpenProximityMonitoring(bool on);
    std::weak_ptr<QV_AudioPlayerToolDelegate> delegate;

    // ---- playback
    // Loads the file when none is loaded (downloading an address first) and
    // plays it; pauses while playing; else plays.
    void qv_switch();
    // When a file is loaded (or downloading): pauses, stops and releases
    // the player; the next qv_switch loads again. Otherwise nothing.
    void qv_stop();
    bool qv_isPlaying() const { return player_ && player_->isPlaying(); }
    // A file is loaded (ready to play).
    bool isLoaded() const { return static_cast<bool>(player_); }
    bool isDownloading() const { return download_ != 0; }

    // ---- views
    std::shared_ptr<platform::Button> qv_tapView;
    std::shared_ptr<platform::ImageView> qv_waveView;
    std::shared_ptr<platform::Label> qv_timeLenView;
    std::shared_ptr<platform::ProgressView> qv_progressView;
    std::shared_ptr<platform::ActivityIndicatorView> qv_waitView;

    // Where an address's voice is cached.
    static std::string cachePathForURL(const std::string& url);
    // Whether the text is an http or https address.
    static bool isRemoteAddress(const std::string& file);
    // The player that sounds now, if any.
    static std::shared_ptr<QV_AudioPlayerTool> soundingPlayer();

    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;

private:
    QV_AudioPlayerTool() = default;
    void buildViews(const std::shared_ptr<platform::View>& parent);
    void layoutViews();
    void loadLocalFile(const std::string& path);
    void startDownload();
    void play();
    void pause();
    void playbackStopped();
    void updateProximity();
    void proximityChanged();
    // Queues an event for the delegate, dropped when the file changed since.
    void deliver(void (QV_AudioPlayerToolDelegate::*event)());

    std::string audioFile_;
    int64_t timeLen_ = 0;
    bool isLeft_ = true;
    platform::Rect frame_;
    bool proximityMonitoring_ = false;
    std::shared_ptr<platform::AudioPlayer> player_;
    platform::HttpRequestId download_ = 0;
    // Moves on whenever the player leaves its file (another file, a stop).
    uint64_t generation_ = 0;
    platform::ObserverToken proximityObserver_;
};
