#include "QV_ZPAudioRecorder_QVViewController.h"

#include "AudioRecorder.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

constexpr double kAudioRecButtonSide = 100;

} // namespace

QV_ZPAudioRecorder_QVViewController::QV_ZPAudioRecorder_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPAudioRecorder_QVViewController::~QV_ZPAudioRecorder_QVViewController() {
    if (recorder) recorder->stop();
}

void QV_ZPAudioRecorder_QVViewController::init() {
    setTitle(localized("ZPAudioRecorder_Title"));
    (void)view();
}

void QV_ZPAudioRecorder_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    if (!qv_tableBody) return;
    const double W = platform::Screen::width();
    timeLabel = std::make_shared<platform::Label>(Rect(0, 60, W, 40));
    timeLabel->setFont(Font::systemFont(28));
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_tableBody->addSubview(timeLabel);
    showSeconds(0);

    recordButton = std::make_shared<platform::Button>(
        Rect((W - kAudioRecButtonSide) / 2, 140, kAudioRecButtonSide, kAudioRecButtonSide));
    recordButton->setCornerRadius(kAudioRecButtonSide / 2);
    recordButton->setClipsToBounds(true);
    recordButton->setBackgroundColor(Color::fromRgb(0xEF3C34));
    recordButton->setTitleColor(Color::whiteColor());
    recordButton->titleLabel()->setFont(Font::systemFont(16));
    recordButton->setTitle(localized("ZPAudioRecorder_Record"));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    recordButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPAudioRecorder_QVViewController&>(*self).recordAction();
    });
    qv_tableBody->addSubview(recordButton);
}

bool QV_ZPAudioRecorder_QVViewController::isRecording() const { return recorder && recorder->isRecording(); }

double QV_ZPAudioRecorder_QVViewController::recordedSeconds() const {
    return recorder ? recorder->currentTime() : 0;
}

void QV_ZPAudioRecorder_QVViewController::recordAction() {
    if (isRecording()) stopRecording();
    else startRecording();
}

void QV_ZPAudioRecorder_QVViewController::startRecording() {
    if (recorder) return;
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    recordFile = FileInfo::getUUIDFileName("wav");
    std::string error;
    recorder = recordFile.empty() ? nullptr : platform::AudioRecorder::create(recordFile, {}, &error);
    if (!recorder || !recorder->prepareToRecord() || !recorder->record()) {
        ZPLOG_WARN("voice recorder: the recording did not start: {}", error.empty() ? "no file" : error);
        recorder.reset();
        return;
    }
    if (recordButton) recordButton->setTitle(localized("ZPAudioRecorder_Stop"));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    ticker_ = platform::RunLoop::main().scheduleTimer(kTickSeconds, true, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPAudioRecorder_QVViewController&>(*self).tick();
    });
}

void QV_ZPAudioRecorder_QVViewController::tick() {
    const double seconds = recordedSeconds();
    if (qv_maxTime > 0 && seconds >= qv_maxTime) {
        stopRecording();
        return;
    }
    showSeconds(seconds);
}

void QV_ZPAudioRecorder_QVViewController::showSeconds(double seconds) {
    if (timeLabel) timeLabel->setText(std::to_string(static_cast<int>(std::trunc(seconds))) + "\"");
}

void QV_ZPAudioRecorder_QVViewController::stopRecording() {
    auto made = std::move(recorder);
    ticker_ = {};
    if (!made) return;
    double seconds = made->currentTime();
    if (qv_maxTime > 0) seconds = std::min(seconds, static_cast<double>(qv_maxTime));
    made->stop();
    const int whole = std::max(1, static_cast<int>(std::trunc(seconds)));
    showSeconds(whole);
    auto listener = delegate.lock();
    const std::string file = recordFile;
    recordFile.clear();
    TGBaseViewController::actionQuit();
    if (listener) listener->QV_AudioRecorderDidFinish(file, whole);
}

void QV_ZPAudioRecorder_QVViewController::actionQuit() {
    ticker_ = {};
    if (auto made = std::move(recorder)) {
        made->stop();
        if (!recordFile.empty()) platform::FileSystem::removeItem(recordFile);
        recordFile.clear();
    }
    TGBaseViewController::actionQuit();
}
