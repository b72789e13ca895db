#pragma once

#include "ImageView.h"
#include "ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
class Button;
class Label;
class Slider;
class TapGestureRecognizer;
class Timer;
class VideoPlayer;
class View;
} // namespace platform

// The picture of a playing video: an aspect-fit image view showing the
// pictures of the player it is given.
class QV_MyPlayerLayerView : public platform::ImageView {
public:
    explicit QV_MyPlayerLayerView(platform::Rect frame = {});
    std::string className() const override { return "QV_MyPlayerLayerView"; }

    const std::shared_ptr<platform::VideoPlayer>& player() const { return player_; }
    // Shows the player's pictures from now on (null: none).
    void setPlayer(const std::shared_ptr<platform::VideoPlayer>& player);
    void setVideoFillMode(platform::ImageContentMode mode) { setContentMode(mode); }
    // Turns the picture a quarter over the whole screen (a portrait-marked
    // video).
    void set90();

private:
    std::shared_ptr<platform::VideoPlayer> player_;
    std::shared_ptr<void> pictures_;
};

// Plays one video or sound file (a path or an address) on
// platform::VideoPlayer, shows its picture and keeps the play/pause button,
// the time labels and the progress slider it is handed in step; dragging
// the slider seeks. Tells its delegate (while it lives) when the item is
// ready and playing starts (didOpen), when it played to its end
// (didPlayNext) and when the picture was tapped (didClick), each as a task
// posted to the main loop. A stopped controller is not opened again.
// Main thread only.
class QV_ZPVideoPlayer_QVVC : public platform::ViewController {
public:
    QV_ZPVideoPlayer_QVVC();
    ~QV_ZPVideoPlayer_QVVC() override;
    // Builds the picture, the tap and the label timer.
    void init();

    // Opens a path (when such a file exists) or an address; nothing for "".
    void open(const std::string& pathOrUrl);
    void startPlay();
    void pause(const void* sender = nullptr);
    void stop();
    void setFrame(const platform::Rect& frame);
    void set90();
    static std::string formatTime(double seconds);
    // Playing, or held by a slider drag.
    bool isPlaying() const;
    // Seconds; negative while the item is not ready.
    double playerItemDuration() const;

    bool isOpened() const { return isOpened_; }
    void setIsOpened(bool opened);
    void setQv_movieTimeControl(const std::shared_ptr<platform::Slider>& slider);
    const std::shared_ptr<platform::Slider>& qv_movieTimeControl() const { return qv_movieTimeControl_; }
    void setQv_playStatus(const std::shared_ptr<platform::Label>& label);
    void setPauseBtn(const std::shared_ptr<platform::Button>& button);
    const std::shared_ptr<platform::Button>& qv_pauseButton() const { return qv_pauseButton_; }

    // The slider's actions (registered by setQv_movieTimeControl).
    void beginScrubbing();
    void scrub(platform::Slider& slider);
    void endScrubbing();

    bool isVideo = true;
    // A video from a file on the device also sounds, its sound kept with
    // the picture (a preview of a clip just made).
    bool playsSound = false;
    bool isPause = false;
    bool isUserPause = false;
    bool isFullScreen = false;
    int64_t timeLen = 0;
    std::shared_ptr<QV_MyPlayerLayerView> qv_playerLayerView;
    std::shared_ptr<platform::Label> qv_playStatus;
    std::shared_ptr<platform::Label> qv_timeCur;
    std::shared_ptr<platform::Label> qv_timeEnd;
    std::shared_ptr<platform::View> qv_parent;
    std::string qv_filepath;
    std::string qv_movieURL;
    std::function<void(platform::View&)> didClick;
    std::function<void()> didPlayNext;
    std::function<void()> didOpen;
    std::weak_ptr<void> delegate;

    const std::shared_ptr<platform::VideoPlayer>& mediaPlayer() const { return player_; }
    // The sound being played with the picture (null without one).
    const std::shared_ptr<platform::AudioPlayer>& sound() const { return sound_; }
    bool isSeekToZeroBeforePlay() const { return seekToZeroBeforePlay; }
    bool isNeed90() const { return isNeed90_; }

private:
    void prepareToPlayItemWithURL(const std::string& url, bool isFile);
    void itemStatusChanged();
    void syncScrubber();
    void initScrubberTimer();
    void removePlayerTimeObserver();
    void syncPlayPauseButtons();
    void playerItemDidPlayToEnd();
    void showVolPeak();
    void stopTimer();
    void startLabelTimer();
    void onClick();
    // A delegate call as a task on the main loop, while the delegate lives.
    void tellDelegate(std::function<void(QV_ZPVideoPlayer_QVVC&)> call);
    // The file's sound for playsSound, once the picture is ready; kept at
    // the picture's position, playing while it plays.
    void openSound();
    void syncSound();

    std::shared_ptr<platform::VideoPlayer> player_;
    std::shared_ptr<platform::AudioPlayer> sound_;
    std::shared_ptr<platform::Slider> qv_movieTimeControl_;
    std::shared_ptr<platform::Button> qv_pauseButton_;
    std::shared_ptr<platform::TapGestureRecognizer> singleTap_;
    std::shared_ptr<platform::Timer> timeObserver_;
    std::shared_ptr<platform::Timer> timerShowPeak_;
    std::vector<int> sliderTargets_;
    bool isIniting_ = true;
    bool isSeeking = false;
    bool isNeed90_ = false;
    bool isFileUrl_ = false;
    bool seekToZeroBeforePlay = false;
    bool isOpened_ = false;
    float restoreAfterScrubbingRate = 0;
    double curProFloat_ = 0;
    double n_ = 0;
};
