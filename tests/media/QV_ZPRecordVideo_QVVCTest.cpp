// The short-video recorder on the camera stand-in's test pattern and the
// manual clock: its controls, the camera chain, segments written to real
// files in the user's own folder and read back with the ffmpeg libraries,
// the 0.01 s ticks up to the 15-second limit, completion handing the clip
// to the merge, a refused segment, two users at once, the background
// track's choice dropping the segments and playing while recording, the
// background notice and leaving; the style and beauty panel: its strip,
// the sliders' memory, a style reaching the segment, none while recording.

#include "RecorderTestSupport.h"

#include "Application.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "MediaDecoder.h"
#include "MediaTestSignals.h"
#include "PixelProbe.h"
#include "TypedNotification.h"
#include "WavFile.h"
#include "ProgressView.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectMusicModel.h"
#include "QV_ZPSelectMusic_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Slider.h"
#include "ZPAppShellNotifications.h"
#include "ZPServer.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own, apart from the panel
// tests further down, which need extra helpers.
class QV_ZPRecordVideo_QVVCTest : public RecorderTest {};

TEST_F(QV_ZPRecordVideo_QVVCTest, BuildsItsControlsAndTheCameraChain) {
    openRecorder();
    // Positions tied to the right or bottom edge are worked out from the screen size. The buttons
    // at w - 38 are 28 wide, which leaves 10 points to the edge, and stand 30 apart: the switch
    // ends at 99 + 46 = 145 and beauty starts at 175, ends at 224, and filter starts at 254.
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    struct Case {
        const char* name;
        std::shared_ptr<platform::View> view;
        platform::Rect frame;
    } cases[] = {
        {"capture", recorder->photoCaptureButton, platform::Rect(151, h - 123, 73, 73)},
        {"close", recorder->cancelBtn, platform::Rect(15, 99, 30, 30)},
        {"complete", recorder->completeBtn, platform::Rect(w - 93, h - 107, 40, 40)},
        {"switch", recorder->switchBtn, platform::Rect(w - 38, 99, 28, 46)},
        {"beauty", recorder->beautyBtn, platform::Rect(w - 38, 175, 28, 49)},
        {"filter", recorder->filterBtn, platform::Rect(w - 38, 254, 28, 49)},
        {"time label", recorder->timeLabel, platform::Rect((w - 55) / 2, 35, 55, 30)},
        {"progress", recorder->progressView, platform::Rect(10, 73, w - 20, 6)},
        {"music", recorder->musicBtn, platform::Rect((w - 100) / 2, 100, 100, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.view);
        EXPECT_EQ(c.view->frame(), c.frame);
    }
    EXPECT_EQ(recorder->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    EXPECT_EQ(recorder->timeLabel->text(), "00:00");
    EXPECT_EQ(recorder->switchBtn->title(), localized("ZP_RecordSwitchCamera"));
    EXPECT_EQ(recorder->musicBtn->title(), localized("ZP_ChooseMusic"));

    // Front camera, portrait, the crop for a tall status bar fed by the
    // pass-through behind the neutral smoothing group.
    ASSERT_TRUE(recorder->videoCamera);
    EXPECT_EQ(recorder->videoCamera->cameraPosition(), platform::CameraPosition::Front);
    EXPECT_TRUE(recorder->videoCamera->isPortrait());
    EXPECT_TRUE(recorder->videoCamera->isRunning());
    // The crop works in fractions of the picture: it leaves out 0.19 on the left, keeps 0.62, and
    // so leaves 0.19 on the right, at full height.
    EXPECT_EQ(recorder->cropFilter->cropRegion, platform::Rect(0.19, 0, 0.62, 1));
    // The whole list of targets is compared, so the camera has to feed the group and nothing
    // beside it. Within the group smoothing comes first and brightness last.
    EXPECT_EQ(recorder->videoCamera->targets(), std::vector<std::shared_ptr<platform::filters::FrameTarget>>{
                                                    recorder->filterGroup});
    EXPECT_EQ(recorder->filterGroup->initialFilter(), recorder->bilateralFilter);
    EXPECT_EQ(recorder->filterGroup->terminalFilter(), recorder->brightnessFilter);
    EXPECT_EQ(recorder->filter->targets().front(), recorder->cropFilter);
    EXPECT_DOUBLE_EQ(recorder->brightnessFilter->brightness, 0);
    EXPECT_EQ(recorder->segmentFolder, FileInfo::temporaryMediaFolder());

    // The switch turns to the back camera, whose flash is automatic.
    ASSERT_TRUE(driver->tap(recorder->switchBtn));
    EXPECT_EQ(recorder->videoCamera->cameraPosition(), platform::CameraPosition::Back);
    advance(1 / kRate);
    driver->layout();
    EXPECT_TRUE(recorder->preview->image()) << "the live picture";
    EXPECT_FALSE(driver->writeSnapshot("recorder").empty());
}

TEST_F(QV_ZPRecordVideo_QVVCTest, WithoutACameraTheScreenClosesAndTheAlertFollows) {
    // The cameras are taken away before the recorder opens, because it decides while opening
    // whether to build its controls; the capture button is then never made.
    platform::CaptureDevices::shared().setCameras({});
    openRecorder();
    EXPECT_FALSE(recorder->hasCamera());
    EXPECT_FALSE(recorder->photoCaptureButton);
    // The opening transition counts towards the close delay, so its duration is taken off. The
    // extra 0.01 steps just past the moment of closing, early enough to see that no alert is up
    // yet.
    advance(QV_ZPRecordVideo_QVVC::kNoCameraCloseDelay - platform::ViewController::kTransitionDuration + 0.01);
    driver->settle();
    EXPECT_NE(top(), recorder) << "closed after 0.5 s";
    EXPECT_TRUE(toasts.empty());
    advance(0.5);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPAlert_NoCenmar")});
}

TEST_F(QV_ZPRecordVideo_QVVCTest, SegmentsAddUpToFifteenSecondsAndTheClipCompletesByItself) {
    openRecorder();
    recordSegment(4);
    // A tick is 0.01 s, so 4 seconds are 400 ticks. The next segment counts on from there: 6 more
    // seconds bring 1,000, not 600.
    EXPECT_EQ(recorder->timerNum, 400);
    EXPECT_EQ(recorder->timeLabel->text(), "00:04");
    EXPECT_FALSE(recorder->completeBtn->isHidden());
    recordSegment(6);
    EXPECT_EQ(recorder->timerNum, 1000);
    EXPECT_EQ(recorder->timeLabel->text(), "00:10");
    // The bar shows the share of the 15-second limit, here 1,000 of 1,500 ticks.
    EXPECT_DOUBLE_EQ(recorder->progressView->progress(), 10.0 / 15);
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_EQ(recorder->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    ASSERT_TRUE(segmentsWritten());

    // Two files of this recording in the user's tmp folder, 4 s and 6 s of
    // the cropped picture with sound.
    const auto segments = recorder->urlArray;
    ASSERT_EQ(segments.size(), 2u);
    // The dots of the folder's path are escaped, or each would match any character. The first
    // group takes the recording's 32 hex digits, which the segments of one recording share, and
    // the second takes the number after them.
    const std::regex name(std::regex_replace(FileInfo::temporaryMediaFolder(), std::regex("[.]"), "\\.") +
                          "Movie-([0-9a-f]{32})-([0-9]+)\\.mov");
    // The matches point into the strings they were made from, so these must live as long as the
    // matches are read; segments is a local copy that stays unchanged.
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(segments[0], first, name)) << segments[0];
    ASSERT_TRUE(std::regex_match(segments[1], second, name)) << segments[1];
    EXPECT_EQ(first[1], second[1]) << "one recording";
    EXPECT_NE(segments[0], segments[1]);
    const double lengths[] = {4, 6};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(segments[i]);
        const RecorderTestMovie movie = recorderTestRead(segments[i]);
        ASSERT_TRUE(movie.opened);
        EXPECT_EQ(movie.width, 368);
        EXPECT_EQ(movie.height, 800);
        EXPECT_TRUE(movie.sound);
        EXPECT_TRUE(recorderTestLasts(movie, lengths[i])) << movie.seconds;
    }

    // The third segment runs into the limit: at 1,500 ticks the clip
    // completes by itself.
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    // 1,000 ticks and 4.99 seconds make 1,499, one short of the limit, so the segment still runs.
    advance(4.99);
    EXPECT_TRUE(recorder->isRecording);
    // The limit is one tick of 0.01 s away; the additional 0.001 keeps a rounding error in the
    // summed times from missing it.
    advance(0.011);
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->recordTimer);
    EXPECT_EQ(recorder->timerNum, 0);
    EXPECT_EQ(recorder->timeLabel->text(), "00:00");
    EXPECT_FALSE(recorder->photoCaptureButton->isEnabled()) << "resting for a second";
    const std::string movie = recorder->outputFileName;
    EXPECT_EQ(movie.rfind(FileInfo::temporaryMediaFolder(), 0), 0u) << movie;
    EXPECT_EQ(movie.substr(movie.size() - 4), ".mp4");
    ASSERT_EQ(recorder->urlArray.size(), 3u);
    EXPECT_TRUE(std::equal(segments.begin(), segments.end(), recorder->urlArray.begin()));
    // Copied now because the recorder empties its own list when the merge starts, and the segments
    // handed over are compared with this copy.
    const auto clip = recorder->urlArray;

    // Half a second later (the files complete) the clip goes to the merge,
    // with its percent overlay: the list is empty and the complete button
    // hides.
    ASSERT_TRUE(segmentsWritten());
    // The files being written is not enough to start the merge; it also waits for the delay on the
    // manual clock.
    EXPECT_FALSE(recorder->exporter);
    advance(QV_ZPRecordVideo_QVVC::kMergeDelay);
    EXPECT_TRUE(recorder->exporter);
    EXPECT_EQ(recorder->exportSegments, clip);
    EXPECT_FALSE(recorder->exportContent->isHidden());
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    // The movie's name was settled when the clip completed, and the merge must keep it.
    EXPECT_EQ(recorder->outputFileName, movie);
    // (The merge itself is the merge's tests' business: dropped here.)
    recorder->exporter.reset();
    advance(QV_ZPRecordVideo_QVVC::kCaptureRestAfterComplete);
    EXPECT_TRUE(recorder->photoCaptureButton->isEnabled());
    // Handing the segments to the merge does not delete them, so they remain for another try.
    for (const auto& path : segments) EXPECT_TRUE(platform::FileSystem::exists(path)) << path;
}

TEST_F(QV_ZPRecordVideo_QVVCTest, ASegmentThatCannotBeWrittenIsReportedAndNotListed) {
    openRecorder();
    // The folder is gone; a plain file stands in its place.
    std::string folder = recorder->segmentFolder;
    // The folder's path ends in a slash. It has to go, since a plain file cannot be created under
    // a name with a slash at its end.
    folder.pop_back();
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "not a folder"; }
    // The stream above closes at the end of its block, so the file is complete here. Without this
    // check the test could pass or fail for a reason other than the blocked folder.
    ASSERT_TRUE(std::filesystem::is_regular_file(folder));
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    // The failure shows at once, within the tap: no recording state, no timer, and the button back
    // to its start picture. The second that passes below proves that nothing is listed late
    // either.
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->recordTimer);
    EXPECT_EQ(recorder->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZP_RecordSegmentFailed")});
    advance(1);
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    // Clears the path again, so that the folder can be made there later.
    std::filesystem::remove(folder);
}

TEST_F(QV_ZPRecordVideo_QVVCTest, TwoUsersRecordingAtOnceWriteFilesOfTheirOwn) {
    auto first = openRecorder();
    // The user changes between the two recorders. Each takes its segment folder when it is set up,
    // so the second has to be initialised after this line to get a folder of its own.
    ZPServer::sharedServer().myself->userId = "10002";
    auto second = std::make_shared<QV_ZPRecordVideo_QVVC>();
    second->init();
    // The second screen is not on show: its capture button is pressed directly.
    ASSERT_TRUE(driver->tap(first->photoCaptureButton));
    // The same call starts and, further down, stops the segment, as a tap on the capture button
    // does. Both recorders run over the same stretch of the clock, so their files are open at the
    // same time.
    second->takePhoto();
    advance(1.001);
    ASSERT_TRUE(driver->tap(first->photoCaptureButton));
    second->takePhoto();
    ASSERT_TRUE(segmentsWritten(first));
    ASSERT_TRUE(segmentsWritten(second));
    ASSERT_EQ(first->urlArray.size(), 1u);
    ASSERT_EQ(second->urlArray.size(), 1u);
    EXPECT_NE(first->urlArray[0], second->urlArray[0]);
    EXPECT_NE(first->segmentFolder, second->segmentFolder);
    // The folder is worked out for the current user, by now the second. The first recorder must
    // still hold the one from its own opening, which is why the two differ.
    EXPECT_EQ(second->segmentFolder, FileInfo::temporaryMediaFolder());
    for (const auto& r : {first, second}) {
        SCOPED_TRACE(r->urlArray[0]);
        EXPECT_EQ(r->urlArray[0].rfind(r->segmentFolder, 0), 0u);
        const RecorderTestMovie movie = recorderTestRead(r->urlArray[0]);
        ASSERT_TRUE(movie.opened);
        EXPECT_TRUE(recorderTestLasts(movie, 1)) << movie.seconds;
    }
}

TEST_F(QV_ZPRecordVideo_QVVCTest, ChoosingATrackDropsTheSegmentsAndTheBackgroundEndsOne) {
    // The track's address is joined from the download address in this configuration and the
    // track's own path, so it must be set before a track is chosen.
    ZPServer::sharedServer().config = std::make_shared<QV_VersionManageTool>();
    ZPServer::sharedServer().config->downloadUrl = "http://127.0.0.1:9/files/";
    openRecorder();
    // The background notice ends a segment as a stop does.
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    // 2 seconds for 200 ticks, with 0.001 more so that rounding cannot lose the last one.
    advance(2.001);
    platform::post(zpappshell::kApplicationDidEnterBackground);
    driver->settle();
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_EQ(recorder->urlArray.size(), 1u);
    advance(1);
    EXPECT_EQ(recorder->timerNum, 200) << "no ticks while stopped";

    // The music button stops the running segment and opens the chooser.
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    advance(3.001);
    ASSERT_TRUE(driver->tap(recorder->musicBtn));
    EXPECT_FALSE(recorder->isRecording);
    // The second segment added 300 ticks to the 200 of the first. Opening the chooser alone keeps
    // the time and both segments; they are dropped when a track is chosen.
    EXPECT_EQ(recorder->timerNum, 500);
    EXPECT_EQ(recorder->urlArray.size(), 2u);
    advance(platform::ViewController::kTransitionDuration);
    auto chooser = std::dynamic_pointer_cast<QV_ZPSelectMusic_QVVC>(top());
    ASSERT_TRUE(chooser);
    // The chooser holds its delegate weakly, so it does not keep the recorder alive. The recorder
    // is cast to the delegate's type so that two pointers of the same type are compared.
    EXPECT_EQ(chooser->delegate.lock().get(), static_cast<ZPSelectMusicVCDelegate*>(recorder.get()));

    auto track = QV_ZPSelectMusicModel::setModelWithDict(
        nlohmann::json{{"id", "7"}, {"name", "Sea Breeze"}, {"nikeName", "Tide"}, {"path", "music/sea breeze.m4a"}});
    // Called as the chooser would call its delegate. Segments recorded without the track would not
    // fit it, so the list, the ticks, the progress and the complete button all go back to the
    // start.
    recorder->selectMusicVC(*chooser, track);
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_EQ(recorder->timerNum, 0);
    EXPECT_DOUBLE_EQ(recorder->progressView->progress(), 0);
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    EXPECT_EQ(recorder->musicBtn->title(), "Sea Breeze");
    EXPECT_EQ(recorder->selectMusicModel, track);
    ASSERT_TRUE(recorder->audioPlayer);
    // The space in the path has to be percent-encoded, or the address would not be a valid one.
    EXPECT_EQ(recorder->audioPlayer->qv_audioFile(), "http://127.0.0.1:9/files/music/sea%20breeze.m4a");
    EXPECT_EQ(recorder->audioPlayer->qv_audioFile(), track->audioAddress());
    EXPECT_FALSE(recorder->audioPlayer->qv_isOpenProximityMonitoring());
    // A dropped segment may still be on its way to the disk, so the writing is waited for before
    // the next part of the test.
    ASSERT_TRUE(segmentsWritten());

    // The chooser closes after a choice; the track (here already fetched)
    // plays while a segment records and pauses when it stops.
    chooser->actionQuit();
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_EQ(top(), recorder);
    const std::string local = platform::AppPaths::home() + "/track.wav";
    ASSERT_TRUE(platform::writeWavFile(local, steppedTone(3)));
    // A local file takes the place of the address, so that playing needs no server. Its 3 seconds
    // outlast the short recording, so the track cannot stop by reaching its end.
    recorder->audioPlayer->setQv_audioFile(local);
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    ASSERT_TRUE(playUntil([&] { return recorder->audioPlayer->qv_isPlaying(); }, 0.5));
    advance(0.2);
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    driver->settle();
    EXPECT_FALSE(recorder->audioPlayer->qv_isPlaying());
    // A paused track stays loaded and can go on with the next segment; a stopped one would fail
    // here.
    EXPECT_TRUE(recorder->audioPlayer->isLoaded()) << "paused, not stopped";
    ASSERT_TRUE(segmentsWritten());
}

TEST_F(QV_ZPRecordVideo_QVVCTest, LeavingWhileRecordingLeavesNoUnfinishedFile) {
    openRecorder();
    EXPECT_TRUE(platform::Application::shared().isStatusBarHidden());
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    advance(1.001);
    const std::string unfinished = recorder->outputFileName;
    // The file must exist now, or its absence after leaving would prove nothing. While a segment
    // records, outputFileName is the name of that segment's file.
    ASSERT_TRUE(platform::FileSystem::exists(unfinished));
    ASSERT_TRUE(driver->tap(recorder->cancelBtn));
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->recordTimer);
    EXPECT_FALSE(recorder->movieWriter);
    EXPECT_FALSE(recorder->videoCamera->isRunning());
    EXPECT_FALSE(platform::Application::shared().isStatusBarHidden());
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_NE(top(), recorder);
    EXPECT_FALSE(platform::FileSystem::exists(unfinished));
    // A timer left running would add 100 ticks in the second that follows.
    const int64_t ticks = recorder->timerNum;
    advance(1);
    EXPECT_EQ(recorder->timerNum, ticks);
}

// ---- the style and beauty panel

class QV_ZPRecordVideo_QVVCPanelTest : public RecorderTest {
protected:
    // The tag is also the index in the strip, and at() throws when there is none. The strip is
    // wider than what it shows, so the thumbnail is scrolled into view first, without animation,
    // for the tap to hit it. A failed ASSERT leaves only this helper, not the test that called it.
    void tapStyle(int tag) {
        auto thumbnail = recorder->photoStyleImages.at(static_cast<size_t>(tag));
        recorder->scrollView->scrollRectToVisible(thumbnail->frame(), false);
        ASSERT_TRUE(driver->tap(thumbnail));
    }
    // The value is set by code, so the action that a finger on the slider would cause is sent by
    // hand; it is what makes the recorder apply the value.
    void moveSlider(const std::shared_ptr<platform::Slider>& slider, double value) {
        slider->setValue(value);
        slider->sendActions(platform::ControlEvent::ValueChanged);
    }
    // The thumbnails whose check mark shows.
    std::vector<int> checked() const {
        // Gives all marked thumbnails and not just the first, so comparing with a list of one also
        // proves that the old mark went away.
        std::vector<int> found;
        for (const auto& t : recorder->photoStyleImages)
            if (!t->viewWithTag(QV_ZPRecordVideo_QVVC::kCheckMarkTag)->isHidden()) found.push_back(t->tag());
        return found;
    }
    // Height 300 is above the panel, which starts 151 points over the bottom edge, so the tap
    // counts as one outside it.
    void closePanel() {
        driver->tapAt({platform::Screen::width() / 2, 300});
        ASSERT_TRUE(recorder->baseView->isHidden());
    }
};

TEST_F(QV_ZPRecordVideo_QVVCPanelTest, ThePanelShowsTheStylesOrTheSlidersAndClosesOnTapsAboveIt) {
    openRecorder();
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    ASSERT_TRUE(driver->tap(recorder->filterBtn));
    ASSERT_TRUE(recorder->baseView);
    EXPECT_FALSE(recorder->baseView->isHidden());
    EXPECT_TRUE(recorder->filterBtn->isSelected());
    // The panel is 161 high but starts 151 above the bottom, so its last 10 points lie below the
    // screen.
    EXPECT_EQ(recorder->bigView->frame(), platform::Rect(0, h - 151, w, 161));
    EXPECT_FALSE(recorder->scrollView->isHidden());
    EXPECT_TRUE(recorder->bottomControlView->isHidden());
    // One thumbnail more than there are filters: the first stands for the picture without a style,
    // and style n uses filterArray[n - 1], as style 10 uses entry 9.
    ASSERT_EQ(recorder->photoStyleImages.size(), 11u);
    ASSERT_EQ(recorder->filterArray.size(), 10u);
    EXPECT_EQ(recorder->photoStyleImages[0]->frame(), platform::Rect(15, 0, 53, 53));
    // Each thumbnail is 53 wide with a gap of 15, a step of 68, so the eleventh starts at 15 + 10
    // * 68 = 695. It ends at 748, and 10 more points make the content width of 758.
    EXPECT_EQ(recorder->photoStyleImages[10]->frame(), platform::Rect(695, 0, 53, 53));
    EXPECT_DOUBLE_EQ(recorder->scrollView->contentSize().width, 758);
    EXPECT_EQ(checked(), std::vector<int>{0});
    // The sample as it is, through greyscale and through inversion.
    const auto sample = QV_SkinManage::imageNamed("QV_RecordStyleSample");
    ASSERT_TRUE(sample);
    EXPECT_EQ(recorder->photoStyleImages[0]->image(), sample);
    const platform::Color sky = sample->pixel(10, 10);
    // Greyscale leaves the three channels equal whatever the colour was, so no exact value is
    // needed. The inverted thumbnail is compared with one minus each channel of the sample's own
    // pixel.
    const platform::Color grey = recorder->photoStyleImages[3]->image()->pixel(10, 10);
    EXPECT_NEAR(grey.red, grey.green, 0.02);
    EXPECT_NEAR(grey.green, grey.blue, 0.02);
    const platform::Color inverted = recorder->photoStyleImages[7]->image()->pixel(10, 10);
    EXPECT_TRUE(PixelProbe::near(inverted, platform::Color{1 - sky.red, 1 - sky.green, 1 - sky.blue, 1}))
        << PixelProbe::describe(inverted);
    EXPECT_FALSE(driver->writeSnapshot("styles").empty());

    // The beauty button stands above the open panel: the sliders, both at 0.
    ASSERT_TRUE(driver->tap(recorder->beautyBtn));
    EXPECT_TRUE(recorder->scrollView->isHidden());
    EXPECT_FALSE(recorder->bottomControlView->isHidden());
    EXPECT_DOUBLE_EQ(recorder->bilateralSld->value(), 0);
    EXPECT_DOUBLE_EQ(recorder->brightnessSld->value(), 0);
    // The point is 40 above the bottom edge and so inside the panel; only taps above the panel may
    // close it.
    driver->tapAt({w - 20, h - 40});
    EXPECT_FALSE(recorder->baseView->isHidden()) << "a tap inside the panel";
    closePanel();
}

TEST_F(QV_ZPRecordVideo_QVVCPanelTest, SkinCareRemembersTheSlidersAndASliderEndsAStyle) {
    openRecorder();
    ASSERT_TRUE(driver->tap(recorder->filterBtn));
    tapStyle(1);
    // The values style 1 starts with, as no slider has been moved yet.
    EXPECT_DOUBLE_EQ(recorder->bilateralSld->value(), 4.2);
    EXPECT_DOUBLE_EQ(recorder->brightnessSld->value(), 0.07);
    // The slider's value goes into 60000 / (value * 1024): 4.2 gives 60000 / 4300.8, about 13.95.
    // A higher slider therefore means a smaller factor.
    EXPECT_NEAR(recorder->bilateralFilter->distanceNormalizationFactor, 13.95, 0.01);
    EXPECT_DOUBLE_EQ(recorder->brightnessFilter->brightness, 0.07);
    EXPECT_EQ(checked(), std::vector<int>{1});

    // Moved while style 1 is on, so these are the values it must bring back. Style 10 in between
    // sets the slider to 0, which shows that the memory is kept apart from the sliders.
    moveSlider(recorder->bilateralSld, 3);
    moveSlider(recorder->brightnessSld, 0.05);
    tapStyle(10);
    EXPECT_EQ(checked(), std::vector<int>{10});
    EXPECT_DOUBLE_EQ(recorder->bilateralSld->value(), 0);
    EXPECT_EQ(recorder->filter, recorder->filterArray[9]);
    tapStyle(1);
    EXPECT_DOUBLE_EQ(recorder->bilateralSld->value(), 3);
    EXPECT_DOUBLE_EQ(recorder->brightnessSld->value(), 0.05);
    EXPECT_NEAR(recorder->bilateralFilter->distanceNormalizationFactor, 60000.0 / (3 * 1024), 1e-9);

    // A slider moved under style 5 brings the smoothing chain back at its value.
    tapStyle(5);
    // Under a style the camera feeds that style's filter alone, so the smoothing group is out of
    // the chain until a slider or style 1 brings it back.
    EXPECT_EQ(recorder->videoCamera->targets(), std::vector<std::shared_ptr<platform::filters::FrameTarget>>{
                                                    recorder->filterArray[4]});
    moveSlider(recorder->bilateralSld, 2);
    EXPECT_EQ(recorder->videoCamera->targets(), std::vector<std::shared_ptr<platform::filters::FrameTarget>>{
                                                    recorder->filterGroup});
    // The way back has to restore the rest of the chain too: with the crop cut off, no picture
    // would get from the camera through it.
    EXPECT_EQ(recorder->filter->targets().front(), recorder->cropFilter);
    EXPECT_NEAR(recorder->bilateralFilter->distanceNormalizationFactor, 60000.0 / 2048, 1e-9);
    EXPECT_EQ(checked(), std::vector<int>{1});
    // The formula by itself at 6: 60000 / 6144, about 9.77.
    EXPECT_DOUBLE_EQ(QV_ZPRecordVideo_QVVC::getBilValue(6), 60000.0 / 6144);
}

TEST_F(QV_ZPRecordVideo_QVVCPanelTest, GreyscaleReachesTheSegmentAndTheStripWaitsWhileRecording) {
    openRecorder();
    ASSERT_TRUE(driver->tap(recorder->filterBtn));
    tapStyle(3);
    EXPECT_EQ(recorder->filter, recorder->filterArray[2]);
    closePanel();

    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    EXPECT_TRUE(recorder->scrollView->isHidden()) << "a segment hides the strip";
    // While recording a style tap only tips; the sliders still work and
    // the writer stays on the crop.
    recorder->filterBtnAction();
    // The filter in use is remembered so that the refused tap on style 7 can be shown to have
    // changed nothing. The panel was opened by a direct call, without a tap on its button.
    const auto before = recorder->filter;
    tapStyle(7);
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZP_CannotSwitchDuringRecording")});
    EXPECT_EQ(recorder->filter, before);
    closePanel();
    advance(1.001);
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    ASSERT_TRUE(segmentsWritten());
    ASSERT_EQ(recorder->urlArray.size(), 1u);
    auto frame = platform::videoFrameAt(recorder->urlArray[0], 0.5);
    ASSERT_TRUE(frame);
    // Three columns spread over the width, a third of the way down. In a frame of 368 x 800 these
    // are columns 36, 147 and 257 in row 266. Equal channels at all three show that the style is
    // in the file and not just in the preview; 0.06 allows for coding.
    for (double x : {0.1, 0.4, 0.7}) {
        SCOPED_TRACE(x);
        const platform::Color c = frame->pixel(static_cast<int>(frame->pixelWidth() * x), frame->pixelHeight() / 3);
        EXPECT_NEAR(c.red, c.green, 0.06) << PixelProbe::describe(c);
        EXPECT_NEAR(c.green, c.blue, 0.06) << PixelProbe::describe(c);
    }

    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    recorder->beautyBtnAction();
    // Moving a slider ends the greyscale style while the segment is being written. The camera
    // switches to the smoothing group, but the writer must stay among the crop's targets, or the
    // file would get no more pictures.
    moveSlider(recorder->brightnessSld, 0.05);
    EXPECT_EQ(recorder->videoCamera->targets().front(), recorder->filterGroup);
    ASSERT_TRUE(recorder->movieWriter);
    // The list is taken once, so that begin and end belong to the same one; iterators from two
    // separate copies could not be compared.
    const auto& fed = recorder->cropFilter->targets();
    EXPECT_NE(std::find(fed.begin(), fed.end(), recorder->movieWriter), fed.end());
    closePanel();
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    ASSERT_TRUE(segmentsWritten());
    // The segment that lived through the change of filters is finished and listed like the first.
    EXPECT_EQ(recorder->urlArray.size(), 2u);
}

} // namespace
