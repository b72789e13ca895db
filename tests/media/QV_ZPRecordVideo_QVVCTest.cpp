// The short-video recorder on the camera stand-in's test pattern and the
// manual clock: its controls, the camera chain, segments written to real
// files in the user's own folder and read back with the ffmpeg libraries, the 0.01 s
// ticks up to the 15-second limit, completion, a refused segment, two users
// at once, the background track's choice dropping the segments, the
// background notice and leaving.

#include "RecorderTestSupport.h"

#include "FileInfo.h"
#include "FileSystem.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "Label.h"
#include "TypedNotification.h"
#include "ProgressView.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectMusicModel.h"
#include "QV_ZPSelectMusic_QVVC.h"
#include "Screen.h"
#include "ZPAppShellNotifications.h"
#include "ZPServer.h"

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

class QV_ZPRecordVideo_QVVCTest : public RecorderTest {};

TEST_F(QV_ZPRecordVideo_QVVCTest, BuildsItsControlsAndTheCameraChain) {
    openRecorder();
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
    EXPECT_EQ(recorder->cropFilter->cropRegion, platform::Rect(0.19, 0, 0.62, 1));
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
    platform::CaptureDevices::shared().setCameras({});
    openRecorder();
    EXPECT_FALSE(recorder->hasCamera());
    EXPECT_FALSE(recorder->photoCaptureButton);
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
    EXPECT_EQ(recorder->timerNum, 400);
    EXPECT_EQ(recorder->timeLabel->text(), "00:04");
    EXPECT_FALSE(recorder->completeBtn->isHidden());
    recordSegment(6);
    EXPECT_EQ(recorder->timerNum, 1000);
    EXPECT_EQ(recorder->timeLabel->text(), "00:10");
    EXPECT_DOUBLE_EQ(recorder->progressView->progress(), 10.0 / 15);
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_EQ(recorder->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    ASSERT_TRUE(segmentsWritten());

    // Two files of this recording in the user's tmp folder, 4 s and 6 s of
    // the cropped picture with sound.
    const auto segments = recorder->urlArray;
    ASSERT_EQ(segments.size(), 2u);
    const std::regex name(std::regex_replace(FileInfo::temporaryMediaFolder(), std::regex("[.]"), "\\.") +
                          "Movie-([0-9a-f]{32})-([0-9]+)\\.mov");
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
        // The last picture lasts one picture's time.
        EXPECT_NEAR(movie.seconds, lengths[i] + 0.5 / kRate, 0.5 / kRate + 0.01);
    }

    // The third segment runs into the limit: at 1,500 ticks the clip
    // completes by itself.
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    advance(4.99);
    EXPECT_TRUE(recorder->isRecording);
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

    // Half a second later (the files complete) the clip goes to the merge:
    // the list is empty and the complete button hides.
    ASSERT_TRUE(segmentsWritten());
    advance(QV_ZPRecordVideo_QVVC::kMergeDelay);
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    EXPECT_EQ(recorder->outputFileName, movie);
    advance(QV_ZPRecordVideo_QVVC::kCaptureRestAfterComplete);
    EXPECT_TRUE(recorder->photoCaptureButton->isEnabled());
    for (const auto& path : segments) EXPECT_TRUE(platform::FileSystem::exists(path)) << path;
}

TEST_F(QV_ZPRecordVideo_QVVCTest, ASegmentThatCannotBeWrittenIsReportedAndNotListed) {
    openRecorder();
    // The folder is gone; a plain file stands in its place.
    std::string folder = recorder->segmentFolder;
    folder.pop_back();
    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "not a folder"; }
    ASSERT_TRUE(std::filesystem::is_regular_file(folder));
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->recordTimer);
    EXPECT_EQ(recorder->photoCaptureButton->backgroundImage(), QV_SkinManage::imageNamed("QV_StartRecord_QVIcon"));
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZP_RecordSegmentFailed")});
    advance(1);
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    std::filesystem::remove(folder);
}

TEST_F(QV_ZPRecordVideo_QVVCTest, TwoUsersRecordingAtOnceWriteFilesOfTheirOwn) {
    auto first = openRecorder();
    ZPServer::sharedServer().myself->userId = "10002";
    auto second = std::make_shared<QV_ZPRecordVideo_QVVC>();
    second->init();
    // The second screen is not on show: its capture button is pressed directly.
    ASSERT_TRUE(driver->tap(first->photoCaptureButton));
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
    EXPECT_EQ(second->segmentFolder, FileInfo::temporaryMediaFolder());
    for (const auto& r : {first, second}) {
        SCOPED_TRACE(r->urlArray[0]);
        EXPECT_EQ(r->urlArray[0].rfind(r->segmentFolder, 0), 0u);
        const RecorderTestMovie movie = recorderTestRead(r->urlArray[0]);
        ASSERT_TRUE(movie.opened);
        EXPECT_NEAR(movie.seconds, 1 + 0.5 / kRate, 0.5 / kRate + 0.01);
    }
}

TEST_F(QV_ZPRecordVideo_QVVCTest, ChoosingATrackDropsTheSegmentsAndTheBackgroundEndsOne) {
    ZPServer::sharedServer().config = std::make_shared<QV_VersionManageTool>();
    ZPServer::sharedServer().config->downloadUrl = "http://127.0.0.1:9/files/";
    openRecorder();
    // The background notice ends a segment as a stop does.
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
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
    EXPECT_EQ(recorder->timerNum, 500);
    EXPECT_EQ(recorder->urlArray.size(), 2u);
    advance(platform::ViewController::kTransitionDuration);
    auto chooser = std::dynamic_pointer_cast<QV_ZPSelectMusic_QVVC>(top());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->delegate.lock().get(), static_cast<ZPSelectMusicVCDelegate*>(recorder.get()));

    auto track = QV_ZPSelectMusicModel::setModelWithDict(
        nlohmann::json{{"id", "7"}, {"name", "Sea Breeze"}, {"nikeName", "Tide"}, {"path", "music/sea breeze.m4a"}});
    recorder->selectMusicVC(*chooser, track);
    EXPECT_TRUE(recorder->urlArray.empty());
    EXPECT_EQ(recorder->timerNum, 0);
    EXPECT_DOUBLE_EQ(recorder->progressView->progress(), 0);
    EXPECT_TRUE(recorder->completeBtn->isHidden());
    EXPECT_EQ(recorder->musicBtn->title(), "Sea Breeze");
    EXPECT_EQ(recorder->selectMusicModel, track);
    ASSERT_TRUE(recorder->audioPlayer);
    EXPECT_EQ(recorder->audioPlayer->qv_audioFile(), "http://127.0.0.1:9/files/music/sea%20breeze.m4a");
    EXPECT_EQ(recorder->audioPlayer->qv_audioFile(), track->audioAddress());
    EXPECT_FALSE(recorder->audioPlayer->qv_isOpenProximityMonitoring());
    ASSERT_TRUE(segmentsWritten());
}

TEST_F(QV_ZPRecordVideo_QVVCTest, LeavingWhileRecordingLeavesNoUnfinishedFile) {
    openRecorder();
    ASSERT_TRUE(driver->tap(recorder->photoCaptureButton));
    advance(1.001);
    const std::string unfinished = recorder->outputFileName;
    ASSERT_TRUE(platform::FileSystem::exists(unfinished));
    ASSERT_TRUE(driver->tap(recorder->cancelBtn));
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(recorder->recordTimer);
    EXPECT_FALSE(recorder->movieWriter);
    EXPECT_FALSE(recorder->videoCamera->isRunning());
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_NE(top(), recorder);
    EXPECT_FALSE(platform::FileSystem::exists(unfinished));
    const int64_t ticks = recorder->timerNum;
    advance(1);
    EXPECT_EQ(recorder->timerNum, ticks);
}

} // namespace
