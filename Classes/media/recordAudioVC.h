#pragma once

#include "RunLoop.h"
#include "ViewController.h"
#include "ZPSelector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace platform
class MixerHostAudio;
class QV_AudioPlayerTool;
class QV_ZPImageView;

// A full-screen voice recorder: the microphone through the voice-effects
// engine into an MP3 file in the user's temporary folder, a live level
// meter while recording (every 0.1 s), the take played back through a
// simple voice player, delete and record again, done (the owner is told
// the file and its length) and back (the take is deleted, the owner hears
// nothing). A take may be recorded in several spans: record pauses and
// resumes into the same file. The strip's five tiles choose the voice
// effect (original, high voice and three reverbs), each named, the chosen
// one framed; the recorded time runs above the meter; done says in a toast
// what was kept.
//
// Create with std::make_shared and call init(); the screen keeps itself
// alive (pSelf) until done or back. Main thread only.
class recordAudioVC : public platform::ViewController, public ZPSelectorTarget {
public:
    static constexpr double kBottomHeight = 200;
    static constexpr double kStripHeight = 80;
    static constexpr double kBarHeight = 120;
    static constexpr double kGrey = 17.0 / 255.0;
    static constexpr double kMeterInterval = 0.1;
    // The level bar's well in the level frame, and what the meter leaves
    // out at the bottom of the level.
    static constexpr double kWellX = 9, kWellY = 1, kWellWidth = 34, kWellHeight = 66;
    static constexpr double kLevelFloor = 0.13;
    static constexpr int kEffectButtons = 5;
    static constexpr const char* kLevelFrameImage = "pub_recorder";
    static constexpr const char* kLevelImage = "pub_microphone_volume";
    static constexpr const char* kPlayImage = "rss_post_play";
    static constexpr const char* kEffectImage = "Accelerate_Audio";
    static constexpr const char* kBackImage = "navi_arrow_left_white";
    static constexpr const char* kDeleteImage = "shareactivity_delete";
    static constexpr const char* kDoneImage = "alert_tick";
    static constexpr const char* kRecordImage = "publish_toolbar_record_normal";
    static constexpr const char* kRecordingImage = "pub_record_button_4i_h";
    // The tiles' names, by the chooser's index.
    static constexpr const char* kEffectNameKeys[kEffectButtons] = {
        "recordAudioVC_FxOriginal", "recordAudioVC_FxHighVoice", "recordAudioVC_FxRoom", "recordAudioVC_FxHall",
        "recordAudioVC_FxStadium"};
    static constexpr const char* kSavedKey = "recordAudioVC_Saved";
    static constexpr const char* kNothingKey = "recordAudioVC_NothingRecorded";
    static constexpr double kSelectedBorderWidth = 2;

    recordAudioVC();
    ~recordAudioVC() override;

    // Black, the views built, the engine running (paused) into a new MP3
    // file; the screen holds itself. A screen pushed without it runs it
    // when its view loads.
    void init();
    void viewDidLoad() override;

    // The owner and what it is told when the user finishes, on a later
    // turn of the main loop, while the owner lives.
    std::weak_ptr<void> delegate;
    std::function<void(recordAudioVC&)> didRecord;
    // Set when finishing.
    std::string outputFileName;
    int64_t timeLen = 0;

    std::unique_ptr<MixerHostAudio> mixRecorder;
    std::shared_ptr<QV_AudioPlayerTool> player;
    platform::TimerToken timer;
    std::shared_ptr<recordAudioVC> pSelf;

    std::shared_ptr<QV_ZPImageView> iv;
    std::shared_ptr<platform::ImageView> volume;
    std::shared_ptr<platform::ImageView> input;
    std::shared_ptr<QV_ZPImageView> btnPlay;
    std::shared_ptr<platform::ScrollView> effectType;
    std::vector<std::shared_ptr<QV_ZPImageView>> effectTiles;
    std::vector<std::shared_ptr<platform::Label>> effectNames;
    // The recorded time, "00:00".
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::View> bottomBar;
    std::shared_ptr<QV_ZPImageView> btnBack;
    std::shared_ptr<QV_ZPImageView> btnDel;
    std::shared_ptr<QV_ZPImageView> btnEnter;
    std::shared_ptr<QV_ZPImageView> btnRecord;

    // Whether a take is being recorded (the record button's selected state).
    bool isRecording() const;

    void build();
    void prepareToRecord();
    // The effect by the chooser's index (0: none), its tile framed.
    void micFxSelectorChanged(int index);
    int selectedEffect() const { return selectedEffect_; }
    void onEffect(QV_ZPImageView& sender);
    // The recorded time shown as minutes and seconds.
    void showTime();
    void doShowBtn();
    void showVolPeak();

    void onRecord(QV_ZPImageView& sender);
    void onPlay(QV_ZPImageView& sender);
    void onDel(QV_ZPImageView& sender);
    void onEnter(QV_ZPImageView& sender);
    void onBack(QV_ZPImageView& sender);
    void pause();
    void stop();

private:
    // Off the view stack (or its view out of its parent's).
    void close();
    bool initialised_ = false;
    int selectedEffect_ = 0;
    std::shared_ptr<QV_ZPImageView> makeButton(platform::Rect frame, const char* image, ZPDelegateSelector tap);
};
