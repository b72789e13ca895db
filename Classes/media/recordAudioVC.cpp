/*
 * Drives one audio engine through the life of a take and mirrors its state on the screen. init()
 * builds the views, then the engine, then makes the screen own itself through pSelf. The record
 * button's selected flag is what says whether a take is running: onRecord flips it, doShowBtn
 * derives the other controls from it, and a repeating timer feeds the meter and the clock
 * meanwhile. Done and back both drop the timer, stop the engine, close the screen and release
 * pSelf last; done keeps the file and tells the owner on a later turn, back deletes it.
 */
#include "recordAudioVC.h"

#include "AppDelegateHooks.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "MixerHostAudio.h"
#include "Photo.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "View.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cstdio>

recordAudioVC::recordAudioVC() = default;

// While pSelf is set the screen can't be destroyed, so this runs after done or back, or when
// init() never ran; stop() copes with a missing engine.
recordAudioVC::~recordAudioVC() { stop(); }

void recordAudioVC::viewDidLoad() {
    if (!initialised_)
        init();
}

void recordAudioVC::init() {
    if (initialised_)
        return;
    // Set before view() is touched: if that loads the view, viewDidLoad finds the flag set and
    // does not build everything twice.
    initialised_ = true;
    view()->setBackgroundColor(platform::Color::blackColor());
    // The views come first because prepareToRecord chooses effect 0, which frames a tile that must
    // exist by then.
    build();
    prepareToRecord();
    // A deliberate cycle: the screen holds itself until onEnter or onBack resets this.
    pSelf = std::static_pointer_cast<recordAudioVC>(shared_from_this());
}

std::shared_ptr<QV_ZPImageView> recordAudioVC::makeButton(platform::Rect frame, const char* image,
                                                          ZPDelegateSelector tap) {
    auto button = std::make_shared<QV_ZPImageView>(frame);
    button->setImage(QV_SkinManage::imageNamed(image));
    button->qv_delegate = std::static_pointer_cast<recordAudioVC>(shared_from_this());
    // A null selector leaves the picture without a tap action.
    if (tap)
        button->setDidTouch(tap);
    return button;
}

void recordAudioVC::build() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    const auto root = view();
    root->setFrame(platform::Rect(0, 0, w, h));

    // The strip (80) and the bar (120) fill the 200 points left below. On a screen 812 high this
    // part ends at 612, the strip runs from 612 to 692 and the bar from 692 to 812.
    const platform::Rect upper(0, 0, w, h - kBottomHeight);
    iv = std::make_shared<QV_ZPImageView>(upper);
    iv->setUserInteractionEnabled(true);
    root->addSubview(iv);

    volume = std::make_shared<platform::ImageView>(
        platform::Rect((upper.width() - 53) / 2, (upper.height() - 96) / 2, 53, 96));
    volume->setImage(QV_SkinManage::imageNamed(kLevelFrameImage));
    iv->addSubview(volume);
    input = std::make_shared<platform::ImageView>(platform::Rect(kWellX, kWellY, kWellWidth, kWellHeight));
    input->setImage(QV_SkinManage::imageNamed(kLevelImage));
    // A child of the level frame, so the well's coordinates count from that frame's corner and not
    // from the screen's.
    volume->addSubview(input);

    timeLabel = std::make_shared<platform::Label>(platform::Rect(0, volume->frame().y() - 44, upper.width(), 30));
    timeLabel->setTextColor(platform::Color::whiteColor());
    timeLabel->setFont(platform::Font::mediumSystemFont(22));
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
    iv->addSubview(timeLabel);

    // Centred on the same spot as the level meter; doShowBtn shows one or the other.
    btnPlay = makeButton(platform::Rect((upper.width() - 60) / 2, (upper.height() - 60) / 2, 60, 60), kPlayImage,
                         &recordAudioVC::onPlay);
    iv->addSubview(btnPlay);
    player = QV_AudioPlayerTool::initWithParent(btnPlay);
    player->setQv_isOpenProximityMonitoring(false);

    effectType = std::make_shared<platform::ScrollView>(platform::Rect(0, h - kBottomHeight, w, kStripHeight));
    effectType->setBackgroundColor(platform::Color::rgba(kGrey, kGrey, kGrey));
    effectType->setContentSize(platform::Size{480, kStripHeight});
    effectType->setShowsHorizontalScrollIndicator(false);
    root->addSubview(effectType);
    // Each tile chooses its effect; its name across its lower part.
    for (int i = 0; i < kEffectButtons; ++i) {
        // A tile starts every 70 points, at 5, 75, 145, 215 and 285; the last ends at 350, within
        // the strip's content width of 480.
        auto tile = makeButton(platform::Rect(5 + 70 * i, 2, 65, 65), kEffectImage, &recordAudioVC::onEffect);
        tile->setCornerRadius(6);
        tile->setClipsToBounds(true);
        // The tag is the effect's index, which onEffect hands to micFxSelectorChanged.
        tile->setTag(i);
        auto name = std::make_shared<platform::Label>(platform::Rect(0, 35, 65, 30));
        name->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.55));
        name->setTextColor(platform::Color::whiteColor());
        name->setFont(platform::Font::systemFont(11));
        name->setTextAlignment(platform::TextAlignment::Center);
        name->setNumberOfLines(2);
        name->setText(localized(kEffectNameKeys[i]));
        tile->addSubview(name);
        effectType->addSubview(tile);
        effectTiles.push_back(tile);
        effectNames.push_back(name);
    }

    bottomBar = std::make_shared<platform::View>(platform::Rect(0, h - kBarHeight, w, kBarHeight));
    bottomBar->setBackgroundColor(platform::Color::rgba(kGrey, kGrey, kGrey));
    root->addSubview(bottomBar);
    btnBack = makeButton(platform::Rect(40, 30, 40, 40), kBackImage, &recordAudioVC::onBack);
    // Same place as the back button: delete takes its spot while recording.
    btnDel = makeButton(platform::Rect(40, 30, 40, 40), kDeleteImage, &recordAudioVC::onDel);
    btnEnter = makeButton(platform::Rect(w - 80, 30, 60, 60), kDoneImage, &recordAudioVC::onEnter);
    btnRecord = makeButton(platform::Rect((w - 68) / 2, 20, 68, 69), kRecordImage, &recordAudioVC::onRecord);
    for (const auto& button : {btnBack, btnDel, btnEnter, btnRecord})
        bottomBar->addSubview(button);
    // Needs all the buttons above, which it uses without a null check. The engine does not exist
    // yet, so the player gets no file here and the time reads 00:00.
    doShowBtn();
    showTime();
}

void recordAudioVC::prepareToRecord() {
    mixRecorder = std::make_unique<MixerHostAudio>();
    mixRecorder->isPlayer = false;
    mixRecorder->isIOS5 = true;
    mixRecorder->isIOS6 = true;
    mixRecorder->isRecorder = true;
    // On while setup() runs and off again after it; choosing a tile later changes only the
    // engine's effect fields, with no new setup().
    mixRecorder->isEffecter = true;
    mixRecorder->isMixSave = false;
    mixRecorder->isOutputer = true;
    mixRecorder->isPlayMic = false;
    mixRecorder->isReadFileToMemory = false;
    // A weak reference, so the engine that this screen owns does not own the screen in turn.
    mixRecorder->delegate = weak_from_this();
    mixRecorder->setup();
    mixRecorder->isEffecter = false;
    micFxSelectorChanged(0);
    mixRecorder->setOutputAudioFile(FileInfo::getUUIDFileName("mp3"));
    mixRecorder->setVolumeRecorder(1.0f);
    // Paused before it is started, so the engine waits for the play() in onRecord.
    mixRecorder->pause();
    mixRecorder->start();
}

void recordAudioVC::onEffect(QV_ZPImageView& sender) { micFxSelectorChanged(static_cast<int>(sender.tag())); }

void recordAudioVC::micFxSelectorChanged(int index) {
    // An index out of range counts as 0 here and takes the default case below, so the framed tile
    // and the engine agree: 7 frames the first tile and turns the effect off.
    selectedEffect_ = index >= 0 && index < kEffectButtons ? index : 0;
    const auto mark = platform::Color::rgba(1, 0.8, 0);
    for (size_t i = 0; i < effectTiles.size(); ++i) {
        const bool chosen = static_cast<int>(i) == selectedEffect_;
        effectTiles[i]->qv_selected = chosen;
        effectTiles[i]->setBorderWidth(chosen ? kSelectedBorderWidth : 0);
        effectTiles[i]->setBorderColor(mark);
        effectNames[i]->setFont(chosen ? platform::Font::boldSystemFont(11) : platform::Font::systemFont(11));
    }
    if (!mixRecorder)
        return;
    auto& engine = *mixRecorder;
    switch (index) {
    case 1:
        engine.isEffecter = true;
        engine.micFxType = 1;
        engine.micFxControl = 0.8f;
        break;
    case 2:
        engine.isEffecter = true;
        engine.micFxType = 2;
        engine.micFxControl = 0.2f;
        break;
    case 3:
    case 4:
        // For these two the tile's index is itself the engine's effect type.
        engine.isEffecter = true;
        engine.micFxType = index;
        break;
    default:
        engine.isEffecter = false;
        break;
    }
}

// False before build() has made the button.
bool recordAudioVC::isRecording() const { return btnRecord && btnRecord->qv_selected; }

void recordAudioVC::doShowBtn() {
    const bool recording = isRecording();
    volume->setHidden(!recording);
    btnBack->setHidden(recording);
    btnDel->setHidden(!recording);
    btnPlay->setHidden(recording);
    // Done neither reacts nor looks active during recording, so a take has to be paused before it
    // can be finished.
    btnEnter->setUserInteractionEnabled(!recording);
    btnEnter->setAlpha(recording ? 0.5 : 1.0);
    // The player's own button (over the play button's centre) plays the
    // take once one is shown.
    if (!recording && mixRecorder)
        player->setQv_audioFile(mixRecorder->outputAudioFile());
}

void recordAudioVC::onRecord(QV_ZPImageView&) {
    // Flipped first, because doShowBtn and isRecording() both read this flag.
    btnRecord->qv_selected = !btnRecord->qv_selected;
    doShowBtn();
    if (isRecording()) {
        btnRecord->setImage(QV_SkinManage::imageNamed(kRecordingImage));
        // The screen holds the timer, so a strong reference in the callback would be a second
        // cycle, one that outlives pSelf.
        std::weak_ptr<recordAudioVC> weak = std::static_pointer_cast<recordAudioVC>(shared_from_this());
        timer = platform::RunLoop::main().scheduleTimer(kMeterInterval, true, [weak] {
            if (auto self = weak.lock()) {
                self->showVolPeak();
                self->showTime();
            }
        });
        mixRecorder->play();
    } else {
        btnRecord->setImage(QV_SkinManage::imageNamed(kRecordImage));
        timer.reset();
        mixRecorder->pause();
        // No tick follows once the timer is dropped, so the final length is shown here.
        showTime();
    }
}

void recordAudioVC::showTime() {
    // Fractions are cut off: 125.7 seconds shows as 02:05. Minutes run on past an hour, so 3725
    // seconds is 62:05.
    const auto seconds = mixRecorder ? static_cast<int64_t>(mixRecorder->timeLenRecord()) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    timeLabel->setText(text);
}

void recordAudioVC::showVolPeak() {
    if (!mixRecorder || !mixRecorder->isPlaying())
        return;
    // The bar stays inside its well: quiet input shows none, loud input
    // fills it.
    const double a = std::clamp(static_cast<double>(mixRecorder->displayInputLevelLeft()) - kLevelFloor, 0.0, 1.0);
    // The top edge moves down as the height shrinks, which keeps the bottom fixed at 67. A level
    // of 0.63 gives a = 0.5, so the bar starts at 34 and is 33 high.
    input->setFrame(platform::Rect(kWellX, kWellY + (1 - a) * kWellHeight, kWellWidth, a * kWellHeight));
    // Taken afresh on each tick, since the picture in the bar has already been cropped to an
    // earlier level.
    const auto image = QV_SkinManage::imageNamed(kLevelImage);
    if (!image)
        return;
    const double ih = image->pixelHeight();
    // Less than one row of pixels is left to cut out, so the bar goes blank instead.
    if (a * ih < 1.0) {
        input->setImage(nullptr);
        return;
    }
    // The bottom share a of the picture goes into a frame of the same share, so the level uncovers
    // the picture rather than squashing it: at a = 0.5, a picture 100 pixels high gives rows 50 to
    // 100.
    input->setImage(Photo::imageAtRect(image, platform::Rect(0, ih * (1 - a), image->pixelWidth(), ih * a)));
}

void recordAudioVC::onPlay(QV_ZPImageView&) {
    if (mixRecorder)
        player->setQv_audioFile(mixRecorder->outputAudioFile());
}

void recordAudioVC::onDel(QV_ZPImageView&) {
    auto& engine = *mixRecorder;
    // The engine is stopped before its file is deleted. The same path is then set again, and
    // pause() comes before start() as in prepareToRecord.
    engine.stop();
    engine.deleteOutput();
    const std::string path = engine.outputAudioFile();
    engine.setOutputAudioFile(path);
    engine.pause();
    engine.start();
    showTime();
}

void recordAudioVC::onEnter(QV_ZPImageView&) {
    timer.reset();
    // Stopped before the name, length and sample count are read, so they describe the finished
    // take.
    mixRecorder->stop();
    outputFileName = mixRecorder->outputAudioFile();
    timeLen = static_cast<int64_t>(mixRecorder->timeLenRecord());
    if (mixRecorder->recordSamples() > 0) {
        std::string saved = localized(kSavedKey);
        // The number is put in by text search and not through a format call, so a translation
        // without "%d" is shown as it stands.
        if (const auto at = saved.find("%d"); at != std::string::npos)
            saved.replace(at, 2, std::to_string(timeLen));
        AppDelegateHooks::shared().toast(saved);
    } else {
        AppDelegateHooks::shared().toast(localized(kNothingKey));
    }
    if (!delegate.expired() && didRecord) {
        auto self = std::static_pointer_cast<recordAudioVC>(shared_from_this());
        // The strong self keeps the screen alive for the callback after pSelf is released below.
        // The owner is held weakly and checked again, as it may go away before this runs.
        platform::RunLoop::main().post([self, owner = delegate] {
            if (!owner.expired() && self->didRecord)
                self->didRecord(*self);
        });
    }
    close();
    // Last on purpose: this may drop the final reference that the screen holds on itself, so no
    // member is used after it.
    pSelf.reset();
}

void recordAudioVC::close() {
    // Keeps the screen alive through its own dismissal, when the stack may release it.
    auto keep = shared_from_this();
    // Taken off the view stack when it is on one (its view alone would
    // leave an empty screen on top), else only its view is removed.
    if (auto* stack = dynamic_cast<ZPNavigation*>(navigationController()))
        stack->QV_dismiss_QVViewController(keep, true);
    else if (auto navigation = ZPNavigation::appNavigator())
        navigation->QV_dismiss_QVViewController(keep, true);
    else
        view()->removeFromSuperview();
}

void recordAudioVC::onBack(QV_ZPImageView&) {
    timer.reset();
    // Stopped before the take is deleted, as in onDel; didRecord is not called on this path.
    mixRecorder->stop();
    mixRecorder->deleteOutput();
    close();
    pSelf.reset();
}

void recordAudioVC::pause() {
    if (mixRecorder)
        mixRecorder->pause();
}

// After done or back, the destructor calls this on an engine that has been stopped once already.
// One still playing is paused first.
void recordAudioVC::stop() {
    if (!mixRecorder)
        return;
    if (mixRecorder->isPlaying())
        mixRecorder->pause();
    mixRecorder->stop();
}
