// Voice messages: the talk button records while it is held (the overlay
// shows the level), a release on the button turns the recording into an
// AMR-NB file that is stored, shown and uploaded (the upload's end sends
// it), a release elsewhere throws it away; the meter stops a recording at
// kMaxRecordSeconds as if the finger had lifted.

#include "QV_ZPChat_QVViewController.h"

#include "AmrEncoder.h"
#include "AppDelegateHooks.h"
#include "AudioRecorder.h"
#include "AudioSession.h"
#include "Button.h"
#include "Color.h"
#include "FileInfo.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_VolumeView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "RunLoop.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPMediaNotifications.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

// The talk button while held, and at rest.
const platform::Color kZPChatVoicePressedButton = platform::Color::rgba(184 / 255.0, 185 / 255.0, 189 / 255.0);
const platform::Color kZPChatVoiceRestingButton = platform::Color::rgba(254 / 255.0, 254 / 255.0, 254 / 255.0);

// Hands the recorder's end to the screen, which it does not keep alive.
class ZPChatVoiceRecorderDelegate : public platform::AudioRecorderDelegate {
public:
    explicit ZPChatVoiceRecorderDelegate(std::weak_ptr<platform::ViewController> screen) : screen_(std::move(screen)) {}
    void audioRecorderDidFinishRecording(platform::AudioRecorder& recorder, bool successfully) override {
        if (auto self = screen_.lock())
            static_cast<QV_ZPChat_QVViewController&>(*self).audioRecorderDidFinishRecording(recorder, successfully);
    }

private:
    std::weak_ptr<platform::ViewController> screen_;
};

// The AMR file beside the recording: ".wav" becomes ".amr".
std::string zpChatVoiceAmrPath(const std::string& wavPath) {
    std::filesystem::path path(wavPath);
    path.replace_extension(".amr");
    return path.string();
}

// After any end of a recording: no overlay, no meter, no recording.
void zpChatVoiceEndRecording(QV_ZPChat_QVViewController& chat) {
    if (chat.voice) chat.voice->qv_hide();
    chat.peakTimer.reset();
    chat.recording = false;
}

} // namespace

// ---- the switch between the text and the talk button

void QV_ZPChat_QVViewController::recordSwitch() {
    if (showDisableSay()) return;
    auto& bar = composer();
    if (!bar.messageText || !bar.recordBtnLeft || !bar.recordBtn) return;
    bar.messageText->setInputView(nullptr);
    bar.messageText->reloadInputViews();
    bar.recordBtnLeft->setSelected(!bar.recordBtnLeft->isSelected());
    bar.recordBtn->setHidden(!bar.recordBtnLeft->isSelected());
    bar.messageText->setHidden(!bar.recordBtn->isHidden());
    if (!bar.recordBtn->isHidden()) hideKeyboard(true);
    bar.setTableFooterFrame(*bar.messageText);
}

void QV_ZPChat_QVViewController::offRecordBtns() {
    auto& bar = composer();
    if (bar.recordBtnLeft) bar.recordBtnLeft->setSelected(false);
    if (bar.recordBtn) bar.recordBtn->setHidden(true);
    if (bar.messageText) bar.messageText->setHidden(false);
}

// ---- recording

bool QV_ZPChat_QVViewController::canRecord() {
    // Known permissions answer inside the call; a question that waits for
    // the person leaves this press unrecorded (the next one records).
    auto answer = std::make_shared<std::optional<bool>>();
    composer().canRecord([answer](bool granted) { *answer = granted; });
    if (!answer->has_value()) {
        ZPLOG_INFO("chat voice: the microphone question waits for its answer; nothing recorded");
        return false;
    }
    return **answer;
}

void QV_ZPChat_QVViewController::recordStart() {
    if (showDisableSay()) return;
    if (recording || sendMsgCheck()) return;
    if (!canRecord()) {
        if (platform::AudioSession::shared().recordPermission() == platform::RecordPermission::Denied)
            AppDelegateHooks::shared().showAlert(localized("ZP_CanNotOpenMicr"));
        return;
    }
    if (auto& button = composer().recordBtn) button->setBackgroundColor(kZPChatVoicePressedButton);
    platform::post(zpmedia::kAllAudioPlayerPause, sharedSelf());
    platform::post(zpmedia::kAllVideoPlayerPause, sharedSelf());
    hideKeyboard(true);
    recording = true;

    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    pathURL = FileInfo::getUUIDFileName("wav");
    platform::AudioRecorderSettings settings;
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.bitDepth = 16;
    settings.bigEndian = false;
    settings.floatingPoint = false;
    std::string error;
    audioRecorder = pathURL.empty() ? nullptr : platform::AudioRecorder::create(pathURL, settings, &error);
    if (!audioRecorder) {
        // Nothing to record into (no signed-in folder): the release finds
        // no recording and shows the too-short caption.
        ZPLOG_WARN("chat voice: no recorder: {}", error.empty() ? "no file name" : error);
    } else {
        if (!audioRecorderDelegate)
            audioRecorderDelegate = std::make_shared<ZPChatVoiceRecorderDelegate>(weak_from_this());
        audioRecorder->setDelegate(audioRecorderDelegate);
    }

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    peakTimer = platform::RunLoop::main().scheduleTimer(kPeakInterval, true, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).updatePeak();
    });
    updatePeak();
    if (audioRecorder) {
        audioRecorder->prepareToRecord();
        audioRecorder->setMeteringEnabled(true);
        if (!audioRecorder->record()) ZPLOG_WARN("chat voice: the recorder did not start");
    }
    if (voice) {
        voice->setCenter(view()->center());
        voice->qv_show();
    }
}

void QV_ZPChat_QVViewController::updatePeak() {
    if (!audioRecorder) return;
    timeLen = audioRecorder->currentTime();
    if (timeLen >= kMaxRecordSeconds) {
        recordStop();
        return;
    }
    audioRecorder->updateMeters();
    const double peak = std::pow(10.0, 0.05 * audioRecorder->peakPower(0));
    lowPassResults = 0.5 * peak + 0.5 * lowPassResults;
    if (voice) voice->setQv_volume(lowPassResults);
}

void QV_ZPChat_QVViewController::recordStop() {
    if (!recording) return;
    zpChatVoiceEndRecording(*this);
    if (auto& button = composer().recordBtn) button->setBackgroundColor(kZPChatVoiceRestingButton);

    auto recorder = audioRecorder;
    timeLen = recorder ? recorder->currentTime() : 0;
    if (recorder) {
        recorder->pause();
        recorder->stop();
    }
    if (timeLen < 1) timeLen = 1;

    const std::string amrPath = zpChatVoiceAmrPath(pathURL);
    std::string error = "no recording";
    const bool made = !pathURL.empty() && platform::amrnb::convertWavToAmr(pathURL, amrPath, &error);
    ChatCacheFileUtil::sharedInstance().deleteWithContentPath(pathURL);
    if (!made) {
        ZPLOG_INFO("chat voice: nothing to send: {}", error);
        ZPServer::sharedServer().showMsgDelay(localized("ZPChatVC_TimeLess"), 1);
        return;
    }
    if (isGroupMessages) {
        // One message per receiver, each with its own upload of the file.
        for (const auto& receiver : std::vector<std::string>(userIds))
            sendPipeline().uploadThenSend(sendVoice(amrPath, receiver), amrPath);
        return;
    }
    sendPipeline().uploadThenSend(sendVoice(amrPath), amrPath);
}

void QV_ZPChat_QVViewController::recordCancel() {
    if (!recording) return;
    if (auto& button = composer().recordBtn) button->setBackgroundColor(kZPChatVoiceRestingButton);
    if (auto recorder = std::move(audioRecorder)) recorder->stop();
    ChatCacheFileUtil::sharedInstance().deleteWithContentPath(pathURL);
    // A recorder that never opened its file reports no end.
    zpChatVoiceEndRecording(*this);
}

void QV_ZPChat_QVViewController::audioRecorderDidFinishRecording(platform::AudioRecorder&, bool) {
    zpChatVoiceEndRecording(*this);
}

// ---- the message

QV_ZPChat_QVViewController::MsgRef QV_ZPChat_QVViewController::sendVoice(const std::string& amrPath,
                                                                         const std::string& userId) {
    auto msg = sendPipeline().messageTo(userId);
    msg->type = Msg::kTypeVoice;
    msg->setFileName(amrPath);
    msg->content = std::filesystem::path(amrPath).stem().string();
    msg->isUpload = 0;
    msg->timeLen = std::max(1.0, std::trunc(timeLen));
    msg->insert(roomJid);
    QV_show_QVOneMsg(msg);
    return msg;
}
