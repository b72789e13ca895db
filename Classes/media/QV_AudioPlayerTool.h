#pragma once

#include "AudioPlayer.h"
#include "Geometry.h"
#include "HttpHandlers.h"
#include "NotificationCenter.h"
#include "RunLoop.h"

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
// starts, it pauses or stops, and the file has played to its end (told
// only to a player with a parent view).
class QV_AudioPlayerToolDelegate {
public:
    virtual ~QV_AudioPlayerToolDelegate() = default;
    virtual void didAudioOpen() {}
    virtual void didAudioPlayBegin() {}
    virtual void didAudioPause() {}
    virtual void didAudioPlayEnd() {}
};

// Silencing other apps' sound while a voice plays and handing it back when
// it ends, over the shared platform::AudioSession. The error, when asked
// for, says what failed.
class QV_AudioSessionControl {
public:
    // The playback category on an active session.
    static bool pauseBackgroundSoundWithError(std::string* error = nullptr);
    // The session inactive, telling other apps they may sound again.
    static bool resumeBackgroundSoundWithError(std::string* error = nullptr);
};

// The app's audio player, in four forms: the plain player (`init`, sound
// only: the call ring tones), the simple player (`initWithParent`, a 35 x 35
// play/pause button centred in the parent), the voice bubble
// (`initWithParentFrameIsLeft`: a tap area over the bubble that plays and
// pauses, the sound-wave icon animated while playing, the length label, the
// progress strip of a long voice and a wait spinner while the file
// downloads) and the favourites bubble (`initWithParentFrameIsLeftIsCollect`:
// no animation, the length as a clock). The file is a local path or an
// http(s) address; an address is downloaded once under its cache name
// (zpmediacache, the name the API client saves media under) and played
// from there. Any format the media layer decodes plays, the phone's AMR-NB
// recordings included, with no conversion and nothing written beside them.
//
// Only one medium sounds at a time: starting a player posts the audio and
// the video pause notices with itself as object, and every other player
// pauses on them; the stop notice (no object) unloads every player; coming
// back to the foreground pauses a loaded player 0.1 s later. Events reach
// the delegate on the main run loop; an event queued for a file that the
// player has left since (another file, qv_stop) is dropped. Main thread
// only.
class QV_AudioPlayerTool : public platform::AudioPlayerDelegate,
                           public std::enable_shared_from_this<QV_AudioPlayerTool> {
public:
    // The wave icon's pictures: "<prefix><n>" for frames 1 to 3 by side;
    // the last frame is the still icon.
    static constexpr const char* kLeftWavePrefix = "chat_voice_left_";
    static constexpr const char* kRightWavePrefix = "chat_voice_right_";
    static constexpr int kWaveFrames = 3;
    static constexpr double kWaveCycleSeconds = 1.0;
    // The icon and the label are this high, centred in the bubble.
    static constexpr double kIconSide = 24;
    static constexpr double kLabelWidth = 60;
    // The simple player's button and its pictures (selected while playing).
    static constexpr double kPauseButtonSide = 35;
    static constexpr const char* kPlayButtonImage = "feeds_play_btn_u";
    static constexpr const char* kPlayButtonSelectedImage = "feeds_play_btn_h_u";
    // The favourites badge at the bubble's top-left corner.
    static constexpr const char* kCollectBadgeImage = "QV_Collect_Audio";
    static constexpr double kCollectBadgeSide = 45;
    // A voice this long or longer shows the progress strip while it plays.
    static constexpr int64_t kProgressMinSeconds = 10;
    static constexpr double kProgressInterval = 0.01;
    // After coming back to the foreground, a loaded player pauses this late.
    static constexpr double kForegroundPauseDelay = 0.1;
    // Seconds a download may take in all.
    static constexpr double kDownloadTimeout = 60.0;

    // Where a bubble's icon, label and progress strip go, and the label.
    struct BubbleLayout {
        platform::Rect icon;
        platform::Rect label;
        platform::Rect strip;
    };
    // A bubble of `bubble` size for a voice of `seconds` (at least 1) on a
    // screen `screenWidth` wide.
    static BubbleLayout bubbleLayout(platform::Size bubble, bool isLeft, int64_t seconds, double screenWidth);
    // "5''"; the favourites style "00:05", and "1:00" for exactly 60.
    static std::string lengthText(int64_t seconds, bool isCollect);

    // The plain player: no views.
    static std::shared_ptr<QV_AudioPlayerTool> init();
    // The simple player: the play/pause button centred in `parent`.
    static std::shared_ptr<QV_AudioPlayerTool> initWithParent(const std::shared_ptr<platform::View>& parent);
    // A bubble player laid out over `frame` inside `parent`, in the left
    // (received) or right (mine) style.
    static std::shared_ptr<QV_AudioPlayerTool> initWithParentFrameIsLeft(const std::shared_ptr<platform::View>& parent,
                                                                         platform::Rect frame, bool isLeft);
    // As the bubble without its rounded corners; the favourites style (and
    // its badge) when `isCollect`.
    static std::shared_ptr<QV_AudioPlayerTool> initWithParentFrameIsLeftIsCollect(
        const std::shared_ptr<platform::View>& parent, platform::Rect frame, bool isLeft, bool isCollect);
    ~QV_AudioPlayerTool() override;
    QV_AudioPlayerTool(const QV_AudioPlayerTool&) = delete;
    QV_AudioPlayerTool& operator=(const QV_AudioPlayerTool&) = delete;

    // ---- settings
    const std::string& qv_audioFile() const { return audioFile_; }
    // A different file stops the current playback (and download) first.
    void setQv_audioFile(const std::string& file);
    int64_t qv_timeLen() const { return timeLen_; }
    // Whole seconds; anything below 2 is stored as 1.
    void setQv_timeLen(int64_t seconds);
    bool qv_isLeft() const { return isLeft_; }
    // The side's icon and animation frames (none in the favourites style).
    void setQv_isLeft(bool isLeft);
    bool qv_isCollect() const { return isCollect_; }
    void setQv_isCollect(bool isCollect);
    platform::Rect qv_frame() const { return frame_; }
    // Lays the player out over the frame in its parent.
    void setQv_frame(platform::Rect frame);
    // Whether the progress strip may show (bubble players).
    bool qv_showProgress = false;
    bool qv_isOpenProximityMonitoring() const { return proximityMonitoring_; }
    // While playing, the proximity sensor moves the sound to the earpiece
    // when the phone is held to the ear, and back to the loudspeaker.
    void setQv_isOpenProximityMonitoring(bool on);
    std::weak_ptr<QV_AudioPlayerToolDelegate> delegate;
    // The width the right bubble's icon position is reckoned on; the
    // screen's by default.
    double screenWidth = 0;

    // ---- playback
    // Loads the file when none is loaded (downloading an address first) and
    // plays it; pauses while playing; else plays.
    void qv_switch();
    // Loads the file (a download first for an address not cached yet).
    void qv_open();
    // Plays the loaded file after the pause notices.
    void qv_play();
    void qv_pause();
    // When a file is loaded (or downloading): pauses, stops and releases
    // the player; the next qv_switch loads again. Otherwise nothing.
    void qv_stop();
    // A tap on the progress strip at `x` (strip coordinates) moves the
    // position to that fraction of the voice.
    void gotoAudioTime(double x);
    bool qv_isPlaying() const { return isPlaying_; }
    // The loaded platform player (callers set its loops); null when none.
    const std::shared_ptr<platform::AudioPlayer>& qv_player() const { return player_; }
    // A file is loaded (ready to play).
    bool isLoaded() const { return static_cast<bool>(player_); }
    bool isDownloading() const { return download_ != 0; }

    // ---- views (the plain player has none; the simple one the button and
    // the spinner)
    std::shared_ptr<platform::Button> qv_tapView;
    std::shared_ptr<platform::ImageView> qv_waveView;
    std::shared_ptr<platform::Label> qv_timeLenView;
    std::shared_ptr<platform::View> qv_pgBGView;
    std::shared_ptr<platform::ProgressView> qv_progressView;
    std::shared_ptr<platform::ActivityIndicatorView> qv_waitView;
    std::shared_ptr<platform::Button> pauseBtn;
    std::shared_ptr<platform::ImageView> collectBadge;
    // Whether the progress timer runs (only while playing).
    bool hasProgressTimer() const { return static_cast<bool>(progressTimer_.get()); }

    // Where an address's voice is cached.
    static std::string cachePathForURL(const std::string& url);
    // Whether the text is an http or https address.
    static bool isRemoteAddress(const std::string& file);
    // The player that sounds now, if any.
    static std::shared_ptr<QV_AudioPlayerTool> soundingPlayer();

    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;

private:
    QV_AudioPlayerTool() = default;
    void reset();
    void buildBubble(const std::shared_ptr<platform::View>& parent, bool rounded);
    void adjust();
    void layoutBubble();
    void loadLocalFile(const std::string& path);
    void startDownload();
    void setPlaying(bool playing);
    void doPlayBegin();
    void doPause();
    void doPlayEnd();
    void updateProgress();
    void updateProximity();
    void proximityChanged();
    // Queues an event for the delegate, dropped when the file changed since.
    void deliver(void (QV_AudioPlayerToolDelegate::*event)());

    std::weak_ptr<platform::View> parent_;
    std::string audioFile_;
    int64_t timeLen_ = 1;
    bool isLeft_ = true;
    bool isCollect_ = false;
    bool isPlaying_ = false;
    platform::Rect frame_;
    bool proximityMonitoring_ = false;
    std::shared_ptr<platform::AudioPlayer> player_;
    platform::HttpRequestId download_ = 0;
    // Moves on whenever the player leaves its file (another file, a stop).
    uint64_t generation_ = 0;
    platform::ObserverToken proximityObserver_;
    platform::ObserverToken pauseObserver_;
    platform::ObserverToken stopObserver_;
    platform::ObserverToken foregroundObserver_;
    platform::TimerToken progressTimer_;
    platform::TimerToken foregroundPause_;
};
