/*
 * Runs a voice-recording sheet as three displays, Idle, Recording and Paused, over one recorder
 * that writes a WAV file. init() builds the views and prepares the recorder. After that the record
 * button moves between the displays, and a one-second timer feeds the clock and, when a limit is
 * set, triggers the send itself. takeOpen_ ties the paths together: it says whether the recorder
 * still holds an unfinished take, so stopping, preparing again and deleting all depend on it. A
 * send converts the WAV first, then deletes it, closes the sheet and tells the delegate last.
 */
#include "QV_ZPAudioRecorder_QVViewController.h"

#include "AmrEncoder.h"
#include "AppDelegateHooks.h"
#include "AudioRecorder.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TypedNotification.h"
#include "ZPMediaNotifications.h"

#include <algorithm>
#include <cstdio>

using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::Rect;

namespace {

// The cast is unchecked. It holds because the callers here pass the controller locked from this
// sheet's own weak_from_this().
QV_ZPAudioRecorder_QVViewController& audioRecorderSheet(platform::ViewController& controller) {
    return static_cast<QV_ZPAudioRecorder_QVViewController&>(controller);
}

std::shared_ptr<platform::Button> audioRecorderTextButton(Rect frame, const char* key) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(localized(key));
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(Font::named("HelveticaNeue", 18));
    return button;
}

void audioRecorderToast(const char* key) { AppDelegateHooks::shared().showAlert(localized(key)); }

} // namespace

QV_ZPAudioRecorder_QVViewController::QV_ZPAudioRecorder_QVViewController() = default;

// takeOpen_ keeps the recorder from being stopped a second time after a send or a delete has
// already done so.
QV_ZPAudioRecorder_QVViewController::~QV_ZPAudioRecorder_QVViewController() {
    timer_ = {};
    if (audioRecorder && takeOpen_) audioRecorder->stop();
    // Sound goes back to playback.
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::Playback);
    session.setActive(true);
}

// Negative input is shown as zero and minutes are not folded into hours: 75 gives "1:15", 5 gives
// "0:05" and 3600 gives "60:00".
std::string QV_ZPAudioRecorder_QVViewController::clockText(int64_t seconds) {
    const long long shown = std::max<int64_t>(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", shown / 60, shown % 60);
    return text;
}

// The sheet must already be owned by a shared_ptr, because shared_from_this() below and the weak
// references taken in buildViews() depend on it.
void QV_ZPAudioRecorder_QVViewController::init() {
    (void)view();
    view()->setBackgroundColor(Color::rgba(117 / 255.0, 117 / 255.0, 117 / 255.0));
    recorderSetting();
    timeCount = 0;
    // Every voice and video falls silent.
    const auto self = std::static_pointer_cast<const void>(shared_from_this());
    platform::post(zpmedia::kAllAudioPlayerPause, self);
    platform::post(zpmedia::kAllVideoPlayerPause, self);
}

void QV_ZPAudioRecorder_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // Must come before doShowBtn(), which returns early without a record button and then uses the
    // other views unchecked.
    buildViews();
    doShowBtn(Display::Idle);
}

void QV_ZPAudioRecorder_QVViewController::buildViews() {
    const double W = platform::Screen::width(), H = platform::Screen::height();
    auto root = view();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Turns a member function into a touch handler. The sheet owns its buttons, so a strong
    // reference in the handler would keep the sheet alive for good; the lock holds it just for the
    // length of the call.
    const auto on = [weak](void (QV_ZPAudioRecorder_QVViewController::*action)()) {
        return [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (audioRecorderSheet(*self).*action)();
        };
    };

    // The button ends at H - 73, which leaves 22 points above the row of texts at H - 51. The
    // insets of 19 leave the icon 98 - 38 = 60 points a side.
    recordButton = std::make_shared<platform::Button>(
        Rect((W - kRecordButtonSide) / 2, H - 171, kRecordButtonSide, kRecordButtonSide));
    recordButton->setImageEdgeInsets({19, 19, 19, 19});
    recordButton->setImage(QV_SkinManage::imageNamed("tapToStartRecorderAudio"));
    recordButton->setImage(QV_SkinManage::imageNamed("stopPlayAudio"), ControlState::Selected);
    recordButton->setBackgroundImage(QV_SkinManage::imageNamed("audio_record_normal"));
    recordButton->setBackgroundImage(QV_SkinManage::imageNamed("complete_selected"), ControlState::Selected);
    recordButton->addTarget(platform::ControlEvent::TouchUpInside,
                            on(&QV_ZPAudioRecorder_QVViewController::audioRecorderClick));
    root->addSubview(recordButton);

    const double noticeWidth = kRecordButtonSide + 85;
    noticeLabel = std::make_shared<platform::Label>(Rect((W - noticeWidth) / 2, H - 51, noticeWidth, 24));
    noticeLabel->setFont(Font::named("HelveticaNeue", 18));
    noticeLabel->setTextColor(Color::whiteColor());
    noticeLabel->setTextAlignment(platform::TextAlignment::Center);
    // Between the two buttons: a longer prompt takes a smaller font.
    noticeLabel->setAdjustsFontSizeToFitWidth(true);
    noticeLabel->setText(localized("ZP_Recorder"));
    root->addSubview(noticeLabel);

    cancelButton = audioRecorderTextButton(Rect(45, H - 51, 60, 30), "ZP_Cencal");
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside,
                            on(&QV_ZPAudioRecorder_QVViewController::cancelBtnClick));
    root->addSubview(cancelButton);
    // Mirrors the cancel button: it runs from W - 105 to W - 45, so both keep 45 points from their
    // edge.
    sendButton = audioRecorderTextButton(Rect(W - 60 - 45, H - 51, 60, 30), "ZP_Send");
    sendButton->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_ZPAudioRecorder_QVViewController::confirmAudio));
    root->addSubview(sendButton);

    tipsLabel = std::make_shared<platform::Label>(Rect(W / 7, 150, W / 1.2, H / 3));
    tipsLabel->setText(localized("QV_AudioRecorder_RecorderTip1") + "\r\n" + localized("QV_AudioRecorder_RecorderTip2") +
                       "\r\n" + localized("QV_AudioRecorder_RecorderTip3") + "\r\n" +
                       localized("QV_AudioRecorder_RecorderTip4"));
    tipsLabel->setTextColor(Color::whiteColor());
    tipsLabel->setNumberOfLines(0);
    tipsLabel->setTextAlignment(platform::TextAlignment::Left);
    tipsLabel->setBackgroundColor(Color::clearColor());
    root->addSubview(tipsLabel);

    const double barY = H - kRecordButtonSide - 100 - 2;
    timeBar = std::make_shared<platform::ImageView>(Rect((W - 200) / 2, barY, 200, 2));
    timeBar->setImage(QV_SkinManage::imageNamed("timeBG"));
    root->addSubview(timeBar);
    // Centred on the bar: barY + 1 is the middle of its 2 points and 15 is half the label's
    // height. With H = 667 the bar starts at 467 and the label runs from 453 to 483, around 468.
    timeLabel = std::make_shared<platform::Label>(Rect((W - 40) / 2, barY + 1 - 15, 40, 30));
    timeLabel->setTextColor(Color::whiteColor());
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    timeLabel->setText(clockText(0));
    root->addSubview(timeLabel);

    backButton = std::make_shared<platform::Button>(Rect(16, 36, 32, 32));
    backButton->setImage(QV_SkinManage::imageNamed("goback"));
    backButton->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_ZPAudioRecorder_QVViewController::back));
    root->addSubview(backButton);
    // Takes the same frame as the back button. doShowBtn() shows back while idle and delete while
    // recording, so the two are not visible together.
    deleteButton = std::make_shared<platform::Button>(Rect(16, 36, 32, 32));
    deleteButton->setImage(QV_SkinManage::imageNamed("deleteAudio"));
    deleteButton->addTarget(platform::ControlEvent::TouchUpInside,
                            on(&QV_ZPAudioRecorder_QVViewController::stopAndReset));
    root->addSubview(deleteButton);
}

// ---- the recorder -------------------------------------------------------------------------------

bool QV_ZPAudioRecorder_QVViewController::canRecord() {
    // Known answers come inside the call; a first ask counts as yes until
    // the user answers.
    auto allowed = std::make_shared<bool>(true);
    // The flag is shared, not a captured local, because the answer may arrive after this call has
    // returned. A late refusal then changes a flag nobody reads, and the next canRecord() asks
    // again.
    platform::AudioSession::shared().requestRecordPermission([allowed](bool granted) { *allowed = granted; });
    return *allowed;
}

// Runs from init() and again from audioRecorderClick() while there is no recorder. The early
// returns leave audioRecorder null, which is what makes that second attempt happen.
void QV_ZPAudioRecorder_QVViewController::recorderSetting() {
    if (!canRecord()) {
        // Posted to the main loop, so the message appears after init() has gone on; the task
        // captures nothing and does not need the sheet.
        platform::RunLoop::main().post([] { audioRecorderToast("ZP_CanNotOpenMicr"); });
        return;
    }
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    pathURL = FileInfo::getUUIDFileName("wav");
    if (pathURL.empty()) {
        ZPLOG_WARN("voice recorder: nobody is signed in; there is no folder for the take");
        return;
    }
    platform::AudioRecorderSettings settings;
    // AMR narrowband works on 8 kHz mono speech, so the take is recorded in the form the
    // conversion wants. One second is 8000 samples of 2 bytes, 16,000 bytes.
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.bitDepth = 16;
    std::string error;
    audioRecorder = platform::AudioRecorder::create(pathURL, settings, &error);
    if (!audioRecorder) {
        ZPLOG_WARN("voice recorder: no recorder ({})", error);
        return;
    }
    // A failed preparation is not final: with takeOpen_ false, the next press of the record button
    // prepares again.
    takeOpen_ = audioRecorder->prepareToRecord();
    audioRecorder->setMeteringEnabled(true);
}

bool QV_ZPAudioRecorder_QVViewController::isRecording() const {
    return audioRecorder && audioRecorder->isRecording();
}

// ---- the display --------------------------------------------------------------------------------

void QV_ZPAudioRecorder_QVViewController::doShowBtn(Display display) {
    // Stored before the early return, so the state is right even while there are no views to
    // update.
    display_ = display;
    if (!recordButton) return;
    const bool idle = display == Display::Idle, recording = display == Display::Recording;
    // Recording and Paused both use the Selected look, so the line below has to swap the Selected
    // image to tell them apart.
    recordButton->setSelected(!idle);
    recordButton->setImage(QV_SkinManage::imageNamed(recording ? "stopPlayAudio" : "playAudio"), ControlState::Selected);
    noticeLabel->setText(localized(idle        ? "ZP_Recorder"
                                   : recording ? "QV_AudioRecorder_PauseRecorder"
                                               : "QV_AudioRecorder_ContinueRecorder"));
    cancelButton->setHidden(!(display == Display::Paused));
    sendButton->setHidden(!(display == Display::Paused));
    timeBar->setHidden(!recording);
    timeLabel->setHidden(idle);
    tipsLabel->setHidden(display == Display::Paused);
    backButton->setHidden(!idle);
    deleteButton->setHidden(!recording);
    // Going idle is also what resets the count; pausing leaves it alone so that continuing counts
    // on from there.
    if (idle) {
        timeCount = 0;
        timeLabel->setText(clockText(0));
    }
}

void QV_ZPAudioRecorder_QVViewController::startTimer() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    timer_ = platform::RunLoop::main().scheduleTimer(kTickSeconds, true, [weak] {
        if (auto self = weak.lock()) audioRecorderSheet(*self).updateTimerCount();
    });
}

void QV_ZPAudioRecorder_QVViewController::updateTimerCount() {
    ++timeCount;
    // The limit is widened to 64 bits first, since subtracting the unsigned count from a 32-bit
    // limit would wrap instead of going below zero. With a limit of 60 the first tick shows 0:59;
    // with no limit the clock counts up.
    const int64_t shown = qv_maxTime > 0 ? static_cast<int64_t>(qv_maxTime) - timeCount : timeCount;
    if (timeLabel) timeLabel->setText(clockText(shown));
    // Reached on the 60th tick for a limit of 60. The sheet may be closed from inside its own
    // timer callback, where the locked reference in startTimer() keeps it alive until the callback
    // returns.
    if (qv_maxTime > 0 && shown <= 0) confirmAudio();
}

// ---- the buttons --------------------------------------------------------------------------------

void QV_ZPAudioRecorder_QVViewController::audioRecorderClick() {
    // Asked on each press, because a first ask counts as yes and may have been refused since.
    if (!canRecord()) {
        audioRecorderToast("ZP_CanNotOpenMicr");
        return;
    }
    const Display before = display_;
    // Read before anything changes: the recorder's own state, not the display, decides between
    // pausing and starting.
    const bool wasRecording = isRecording();
    if (before == Display::Idle && !wasRecording) timeCount = 0;
    doShowBtn(wasRecording ? Display::Paused : Display::Recording);
    // Ended on both paths: a pause freezes the count, and a start that succeeds gets a new timer
    // below.
    timer_ = {};
    if (wasRecording) {
        // takeOpen_ stays true through a pause, so the next press goes on with the same take
        // instead of preparing a new one. isRecording() has already shown that the recorder
        // exists.
        audioRecorder->pause();
        return;
    }
    if (!audioRecorder) recorderSetting();
    bool started = false;
    if (audioRecorder) {
        auto& session = platform::AudioSession::shared();
        session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
        session.setActive(true);
        // Also taken after the delete button, since dropTake() closes the take but keeps the
        // recorder and its path.
        if (!takeOpen_) {
            // A take finished by a send that failed: a new one begins.
            timeCount = 0;
            if (timeLabel) timeLabel->setText(clockText(qv_maxTime > 0 ? qv_maxTime : 0));
            takeOpen_ = audioRecorder->prepareToRecord();
        }
        started = takeOpen_ && audioRecorder->record();
    }
    if (started) {
        startTimer();
        return;
    }
    ZPLOG_WARN("voice recorder: the recorder did not start");
    audioRecorderToast("QV_AudioRecorder_NotStarted");
    // Undoes the display that was switched before the start was tried. A failed first start goes
    // back to Idle, a failed continue to Paused, where send and cancel remain within reach.
    doShowBtn(before == Display::Idle ? Display::Idle : Display::Paused);
}

void QV_ZPAudioRecorder_QVViewController::confirmAudio() {
    timer_ = {};
    // On a second try after a failed conversion the take is already closed, so this is skipped and
    // the same WAV is converted again.
    if (audioRecorder && takeOpen_) audioRecorder->stop();
    takeOpen_ = false;
    std::string amr;
    // The suffix check also guards the subtraction, which would wrap on a path shorter than four
    // characters. "a.wav" becomes "a.amr"; any other path leaves amr empty and counts as no take.
    if (!pathURL.empty() && pathURL.ends_with(".wav")) amr = pathURL.substr(0, pathURL.size() - 4) + ".amr";
    std::string error;
    // The order matters: the conversion runs only with a usable name and an existing file. The
    // first two tests leave error empty, which is why the log falls back to "no take".
    if (amr.empty() || !platform::FileSystem::exists(pathURL) || !platform::amrnb::convertWavToAmr(pathURL, amr, &error)) {
        // The take stays for another try.
        ZPLOG_WARN("voice recorder: the take was not converted ({})", error.empty() ? "no take" : error);
        audioRecorderToast("QV_AudioRecorder_NotRecorder");
        doShowBtn(Display::Paused);
        return;
    }
    platform::FileSystem::removeItem(pathURL);
    // A name here marks the take as sent, so a later actionQuit() does not drop it.
    lastRecordFile = amr;
    // Listener, name and seconds are put in locals before the sheet closes, so the hand-over at
    // the end needs none of its members.
    auto listener = delegate.lock();
    const int seconds = static_cast<int>(timeCount);
    TGBaseViewController::actionQuit();
    if (listener) listener->QV_AudioRecorderDidFinish(amr, seconds);
}

// Closes the recorder before removing its file. The recorder and pathURL are kept, so a new take
// can be prepared on them.
void QV_ZPAudioRecorder_QVViewController::dropTake() {
    if (audioRecorder && takeOpen_) audioRecorder->stop();
    takeOpen_ = false;
    if (!pathURL.empty()) platform::FileSystem::removeItem(pathURL);
}

void QV_ZPAudioRecorder_QVViewController::cancelBtnClick() {
    timer_ = {};
    back();
}

void QV_ZPAudioRecorder_QVViewController::back() {
    timer_ = {};
    dropTake();
    TGBaseViewController::actionQuit();
}

// Throws the take away but leaves the sheet open; doShowBtn(Idle) also brings the count and the
// clock back to zero.
void QV_ZPAudioRecorder_QVViewController::stopAndReset() {
    timer_ = {};
    dropTake();
    doShowBtn(Display::Idle);
}

// Closing by this route deletes the take unless a send has succeeded, whereas back() drops it
// without asking.
void QV_ZPAudioRecorder_QVViewController::actionQuit() {
    timer_ = {};
    if (lastRecordFile.empty()) dropTake();
    TGBaseViewController::actionQuit();
}
