#pragma once

// Shared by the recorder's merge tests: segments as the recorder leaves
// them (short clips of one colour with a tone, in the signed-in user's
// temporary folder), a recorder on the navigation with its export overlay,
// a loopback server for the chosen track, and the tips shown.

#include "MediaVideoTestSupport.h"

#include "FileInfo.h"
#include "HttpTestServer.h"
#include "PixelProbe.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "QV_ZPTipBlackView.h"
#include "VideoClips.h"
#include "ZPNavigation.h"

#include <optional>
#include <string>
#include <vector>

class RecordVideoMergeTest : public MediaVideoTest {
protected:
    void TearDown() override {
        recorder.reset();
        settle();
        ZPNavigation::setAppNavigatorSource({});
        MediaVideoTest::TearDown();
    }
    void settle() { driver->settle(); }

    // A segment of `seconds` at 10 pictures a second, 64 x 48, all `color`,
    // with a tone of `toneHz` when asked; in the user's temporary folder.
    static std::string segment(const std::string& name, int seconds, platform::Color color,
                               std::optional<double> toneHz = std::nullopt) {
        const std::string folder = FileInfo::temporaryMediaFolder();
        EXPECT_FALSE(folder.empty());
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        mediatest::VideoClip clip;
        clip.width = 64;
        clip.height = 48;
        clip.fps = 10;
        clip.frames = seconds * 10;
        clip.toneHz = toneHz;
        clip.color = [color](int, int, int) { return color; };
        const std::string path = folder + name;
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }

    // The recorder shown on black, its export overlay built (as its set-up
    // does).
    std::shared_ptr<QV_ZPRecordVideo_QVVC> openRecorder() {
        recorder = std::make_shared<QV_ZPRecordVideo_QVVC>();
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
        pushAndSettle(recorder);
        recorder->view()->setBackgroundColor(platform::Color::blackColor());
        recorder->buildExportOverlay();
        return recorder;
    }

    // Completes as the complete button does: the merge into a new file.
    void merge(const std::vector<std::string>& segments) {
        recorder->outputFileName = FileInfo::getUUIDFileName("mp4");
        recorder->mergeAndExportVideos(segments, recorder->outputFileName);
    }

    // Runs the loop, the clock moving a tick of the percent timer at a
    // time, until `done`; the percent texts seen on the way.
    bool runExportUntil(const std::function<bool()>& done, std::vector<std::string>* percents = nullptr) {
        for (int i = 0; i < 600; ++i) {
            if (loop().runUntil(done, 0.02)) return true;
            advance(QV_ZPRecordVideo_QVVC::kExportTick);
            if (percents && recorder->exportPro &&
                (percents->empty() || percents->back() != recorder->exportPro->text()))
                percents->push_back(recorder->exportPro->text());
        }
        return done();
    }
    bool previewing() const { return recorder->player && recorder->playerView && recorder->playerView->superview(); }

    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }

    std::shared_ptr<QV_ZPRecordVideo_QVVC> recorder;
    HttpTestServer tracks;
};
