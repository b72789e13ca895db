#pragma once

#include "QV_AudioRecorderDelegate.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioRecorder;
class Button;
class ImageView;
class Label;
} // namespace platform

// The full-screen sheet on which the friend-circle composer records a voice:
// the record button starts, pauses and continues the take (8 kHz mono
// 16-bit WAV in the user's temporary folder), the delete button throws it
// away, send converts it to AMR-NB beside the WAV and hands the AMR file
// and the whole seconds counted to the delegate, then closes. With
// qv_maxTime above 0 the clock counts down and the take is sent by itself
// when it reaches 0. Back (while idle) and cancel (while paused) close
// without a result and leave no file.
//
// The WAV stays until the AMR is written: a conversion that fails keeps the
// take, says so and can be sent again. A recorder that does not start says
// so and the sheet stays as it was.
//
// Create it with std::make_shared, set delegate and qv_maxTime, init(),
// push. Main thread only.
class QV_ZPAudioRecorder_QVViewController : public TGBaseViewController {
public:
    static constexpr double kRecordButtonSide = 98;
    static constexpr double kTickSeconds = 1.0;

    // What the sheet shows: the take about to be recorded, being recorded,
    // or paused.
    enum class Display { Idle, Recording, Paused };

    QV_ZPAudioRecorder_QVViewController();
    ~QV_ZPAudioRecorder_QVViewController() override;

    std::weak_ptr<QV_AudioRecorderDelegate> delegate;
    // The longest take in seconds; 0 or less: no limit.
    int32_t qv_maxTime = 0;

    // Builds the views, prepares the recorder and pauses every other medium.
    void init();
    // Whether the microphone may be used (a first ask answered later counts
    // as yes).
    bool canRecord();
    // The record button: starts, pauses or continues.
    void audioRecorderClick();
    // Converts the take and hands it over (the send button, the limit).
    void confirmAudio();
    void cancelBtnClick();
    // Closes without a result; the take's file goes.
    void back();
    // Throws the take away and shows the idle sheet.
    void stopAndReset();
    void actionQuit() override;

    Display display() const { return display_; }
    bool isRecording() const;
    uint32_t timeCount = 0;
    std::shared_ptr<platform::AudioRecorder> audioRecorder;
    // The take's WAV file; the AMR file made from it at sending.
    std::string pathURL;
    std::string lastRecordFile;

    std::shared_ptr<platform::Button> recordButton;
    std::shared_ptr<platform::Label> noticeLabel;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Button> sendButton;
    std::shared_ptr<platform::Label> tipsLabel;
    std::shared_ptr<platform::ImageView> timeBar;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Button> backButton;
    std::shared_ptr<platform::Button> deleteButton;

    // "%d:%02d" of minutes and seconds.
    static std::string clockText(int64_t seconds);

protected:
    void viewDidLoad() override;

private:
    void buildViews();
    void recorderSetting();
    void doShowBtn(Display display);
    void updateTimerCount();
    void startTimer();
    void dropTake();

    Display display_ = Display::Idle;
    // The take's file is open in the recorder (prepared and not stopped).
    bool takeOpen_ = false;
    platform::TimerToken timer_;
};
