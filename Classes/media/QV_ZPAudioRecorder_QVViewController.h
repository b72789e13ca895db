#pragma once

#include "QV_AudioRecorderDelegate.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class AudioRecorder;
class Button;
class Label;
} // namespace platform

// The voice recorder screen in its least form: a titled screen with one
// record / stop button and the seconds recorded so far. The recording is
// a WAV file of the user's temporary folder; it stops by the button or on
// reaching qv_maxTime, then the delegate gets the file and its length in
// whole seconds (at least 1) and the screen closes. Leaving by the back
// button discards the recording.
//
// Create it with std::make_shared, set delegate and qv_maxTime, init(),
// push. Main thread only.
class QV_ZPAudioRecorder_QVViewController : public TGBaseViewController {
public:
    // How often the seconds label and the limit are checked.
    static constexpr double kTickSeconds = 0.1;

    QV_ZPAudioRecorder_QVViewController();
    ~QV_ZPAudioRecorder_QVViewController() override;

    std::weak_ptr<QV_AudioRecorderDelegate> delegate;
    // Seconds; 0 or less: no limit.
    int qv_maxTime = 60;

    void init();
    // The button: starts a recording, or stops the one under way.
    void recordAction();
    void startRecording();
    // Ends the recording, hands it over and closes.
    void stopRecording();
    bool isRecording() const;
    // Seconds recorded so far.
    double recordedSeconds() const;
    void actionQuit() override;

    std::shared_ptr<platform::Button> recordButton;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::AudioRecorder> recorder;
    std::string recordFile;

protected:
    void viewDidLoad() override;

private:
    void tick();
    void showSeconds(double seconds);
    platform::TimerToken ticker_;
};
