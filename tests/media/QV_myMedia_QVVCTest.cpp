// My videos: the photo library's videos copied in once (real MPEG-4, the
// streams as they stand), camera recordings added at the top, deletion soft
// for library copies and hard (with the file) for recordings, the rows'
// length and date, the tap that hands the record back and the add button.

#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "CaptureDevices.h"
#include "Database.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Label.h"
#include "MediaComposer.h"
#include "MediaTestSignals.h"
#include "MediaTestStreams.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPUserObject.h"
#include "QV_myMedia_QVVC.h"
#include "TableView.h"
#include "TimeUtil.h"
#include "VideoClips.h"
#include "WavFile.h"
#include "WorkerPool.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <fstream>
#include <map>
#include <optional>

namespace {

// Each test starts from a library of two videos and a photo with fixed dates, and a recording kept
// outside it. Opening the list starts the imports, which open() waits for before a test looks at
// the rows. Time moves by the manual clock, so transitions and delays finish when a test calls
// advance(). What the list shows and what the database stores are read separately, because a
// deleted library copy leaves the first but stays in the second.
class MyVideosTest : public ShellHttpTest {
protected:
    // Whole seconds, because stamp() drops fractions and SetUp compares a creation date with
    // kOlder for equality.
    static constexpr double kOlder = 1600000000;
    static constexpr double kNewer = 1700000000;

    void SetUp() override {
        ShellHttpTest::SetUp();
        // These objects are shared by the whole process, so anything an earlier test left in them
        // is cleared before the app launches.
        platform::PhotoLibrary::resetForTesting();
        platform::CaptureDevices::resetForTesting();
        QV_ZPMediaObject::resetForTesting();
        launchToMainScreen();
        const std::string library = platform::PhotoLibrary::folder();
        const std::string scratch = platform::AppPaths::home() + "/scratch";
        ASSERT_TRUE(platform::FileSystem::createDirectories(library));
        ASSERT_TRUE(platform::FileSystem::createDirectories(scratch));
        // The clips are encoded once for the suite and written anew here.
        const auto& clips = suiteClips();
        ASSERT_FALSE(clips.empty());
        // The recording goes to the scratch folder; in the library it would be imported as a third
        // video.
        for (const auto& [name, bytes] : clips)
            ASSERT_TRUE(platform::FileSystem::writeAtomically((name == "recorded.mp4" ? scratch : library) + "/" + name,
                                                              bytes));
        stamp(library + "/sound.mov", kOlder);
        stamp(library + "/plain.mov", kNewer);
        // A photo is no video.
        platform::Image picture(8, 8);
        ASSERT_TRUE(platform::FileSystem::writeAtomically(library + "/photo.jpg", picture.jpegData(0.9)));
        // Ten seconds newer than the newest video, so if the photo were taken in it would show up
        // at the top of the list.
        stamp(library + "/photo.jpg", kNewer + 10);
        // Whatever is not dated kOlder counts as the newer one, which works because the library
        // holds just two videos.
        for (const auto& asset : platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos))
            (asset.creationDate == kOlder ? older : newer) = asset;
        ASSERT_FALSE(older.path.empty());
        ASSERT_FALSE(newer.path.empty());
        recording = scratch + "/recorded.mp4";
    }
    // A QuickTime clip with pictures and AAC sound (1 s, the older library
    // video), one with pictures only (2.5 s, the newer) and a recording:
    // file name -> bytes; empty when one could not be made.
    static const std::map<std::string, std::string>& suiteClips() {
        // A local static is initialised once per process, so the costly encoding happens in the
        // first test that asks. Bytes are kept instead of paths, so later tests do not depend on
        // the folder they were made in.
        static const std::map<std::string, std::string> clips = [] {
            std::map<std::string, std::string> out;
            const std::string folder = platform::AppPaths::home() + "/suite-clips";
            if (!platform::FileSystem::createDirectories(folder)) return out;
            mediatest::VideoClip clip;
            // At 10 frames a second this is one second, the same length as the tone that is laid
            // under it.
            clip.frames = 10;
            platform::BackgroundMix mix;
            mix.videoPath = folder + "/silent.mov";
            mix.backgroundPath = folder + "/tone.wav";
            // The chain stops at the first step that fails, and made carries that failure through
            // the later clips.
            bool made = mediatest::writeVideoClip(mix.videoPath, clip) &&
                        platform::writeWavFile(mix.backgroundPath, mediatestsignals::steppedTone(1)) &&
                        platform::composeBackgroundUnderVideo(mix, folder + "/sound.mov");
            // The same clip settings are used again with another frame count: 25 frames make 2.5
            // s, and the 12 below make 1.2 s.
            clip.frames = 25;
            made = made && mediatest::writeVideoClip(folder + "/plain.mov", clip);
            clip.frames = 12;
            made = made && mediatest::writeVideoClip(folder + "/recorded.mp4", clip);
            for (const char* name : {"sound.mov", "plain.mov", "recorded.mp4"}) {
                auto bytes = platform::FileSystem::readFile(folder + "/" + name);
                // One missing clip empties the whole map, so SetUp stops at its check instead of
                // going on with half a library.
                if (!made || !bytes) return std::map<std::string, std::string>{};
                out[name] = *bytes;
            }
            return out;
        }();
        return clips;
    }
    void TearDown() override {
        // Import work has to end before the shared objects are reset, or a job still running could
        // write into the next test's state.
        platform::WorkerPool::shared().waitIdle();
        // The driver is tested because SetUp may have stopped at a failed assertion before there
        // was one.
        if (driver) advance(0.1);
        QV_ZPMediaObject::resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::PhotoLibrary::resetForTesting();
        ShellHttpTest::TearDown();
    }
    static void stamp(const std::string& path, double seconds) {
        // Access and modification time are both set. A failed assertion here leaves only stamp(),
        // not the function that called it, though the test is still marked as failed.
        const timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimes(path.c_str(), times), 0);
    }
    // Opened and pushed, its library copies all made.
    std::shared_ptr<QV_myMedia_QVVC> open(std::shared_ptr<int> owner = nullptr,
                                          std::function<void(const std::shared_ptr<QV_ZPMediaObject>&)> chosen = {}) {
        // The receiver and the callback are in place before init() and the push. The wait then
        // ends when no import is pending, and the 0.6 s lets the push transition finish. Leaving
        // owner null gives a list without a receiver.
        auto list = std::make_shared<QV_myMedia_QVVC>();
        list->delegate = owner;
        list->didSelect = std::move(chosen);
        list->init();
        ZPNavigation::push(list);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(runUntil([&] { return list->pendingImports() == 0; }));
        advance(0.6);
        return list;
    }
    void close(const std::shared_ptr<QV_myMedia_QVVC>& list) {
        list->actionQuit();
        advance(0.6);
    }
    // The manual clock moved on, the window laid out and drawn.
    void advance(double seconds) {
        clock->advance(seconds);
        driver->settle();
    }
    // The paths serve as the rows' identities in order. A recording has no library source and
    // shows up as an empty string.
    static std::vector<std::string> photoPaths(const QV_myMedia_QVVC& list) {
        std::vector<std::string> out;
        for (const auto& media : list.dataArray) out.push_back(media->photoPath);
        return out;
    }
    static std::string brandOf(const std::string& path) {
        // An MPEG-4 or QuickTime file opens with a four-byte size, the type ftyp and a four-byte
        // brand, so bytes 4 to 11 hold type and brand together. The buffer starts zeroed, so a
        // short or missing file gives zeros and fails the comparison.
        std::ifstream in(path, std::ios::binary);
        char head[12] = {};
        in.read(head, sizeof head);
        return std::string(head + 4, 8);
    }
    // Counts straight from the table, so rows marked as deleted are included although the list
    // hides them.
    static size_t rowsStored() {
        auto db = ZPXMPP::sharedInstance().openUserDb(QV_ZPUserObject::sharedUserInstance()->userId);
        auto rs = db->executeQuery("SELECT COUNT(*) AS n FROM media");
        return rs.next() ? static_cast<size_t>(rs.int64ForColumn("n")) : 0;
    }
    // What the list presented (from the navigation stack it is on).
    static platform::ViewControllerRef presented() {
        return AppDelegate::shared().navigation->presentedViewController();
    }
    bool onTop(const std::shared_ptr<QV_myMedia_QVVC>& list) const {
        return AppDelegate::shared().navigation->topViewController() == list;
    }

    // The two library videos as the library itself reports them, filled in by SetUp.
    platform::PhotoLibrary::Asset older, newer;
    std::string recording;
};

TEST_F(MyVideosTest, LibraryVideosAreCopiedInOnceAsMpeg4WithTheirStreams) {
    auto list = open();
    // Taken in oldest first, each at the top: the newest shows first.
    ASSERT_EQ(photoPaths(*list), (std::vector<std::string>{"file://" + newer.path, "file://" + older.path}));
    const std::vector<platform::PhotoLibrary::Asset> sources = {newer, older};
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].path);
        const auto& media = *list->dataArray[i];
        EXPECT_EQ(media.isVideo, 1);
        EXPECT_EQ(media.userId, QV_ZPUserObject::sharedUserInstance()->userId);
        // The source file's own creation date.
        EXPECT_EQ(media.createTime, QV_myMedia_QVVC::getAudioCreatDate(sources[i].path));
        // rfind with position 0 can match only at the start, so this checks that the copy lies in
        // the temporary media folder.
        EXPECT_EQ(media.fileName.rfind(FileInfo::temporaryMediaFolder(), 0), 0u) << media.fileName;
        EXPECT_EQ(media.fileName.substr(media.fileName.size() - 4), ".mp4");
        // A real MPEG-4 file, not QuickTime under another name, carrying
        // the original's streams packet for packet.
        EXPECT_EQ(brandOf(media.fileName).substr(0, 4), "ftyp");
        EXPECT_NE(brandOf(media.fileName).substr(4), "qt  ");
        const auto streams = mediateststreams::streamsOf(media.fileName);
        // Without this check two files that both failed to read would compare as equal below.
        EXPECT_FALSE(streams.empty());
        EXPECT_EQ(streams, mediateststreams::streamsOf(sources[i].path));
    }
    // 2.5 s is kept as 2 and not rounded up.
    EXPECT_EQ(list->dataArray[0]->timeLen, 2); // 25 frames at 10 a second
    EXPECT_EQ(list->dataArray[1]->timeLen, 1);
    // Counted once the imports are done; the same number after the second opening shows that no
    // further copy was written.
    const auto copies = FileInfo::getFiles(FileInfo::temporaryMediaFolder()).size();
    close(list);

    // A second opening lists them from the store and copies nothing.
    auto again = open();
    EXPECT_EQ(photoPaths(*again), photoPaths(*list));
    EXPECT_EQ(rowsStored(), 2u);
    EXPECT_EQ(FileInfo::getFiles(FileInfo::temporaryMediaFolder()).size(), copies);
}

TEST_F(MyVideosTest, DeletingHidesALibraryCopyForGoodAndRemovesARecordingWithItsFile) {
    auto list = open();
    // A recording comes in at the top; a result without its file adds nothing.
    QV_ZPCamera_QVVC camera;
    // The camera's callback is called directly, so nothing has to be recorded. The path names a
    // file that does not exist, and the list stays at two.
    list->cameraVCDidFinishWithVideoPath(camera, recording + ".gone", 3);
    ASSERT_EQ(list->dataArray.size(), 2u);
    list->cameraVCDidFinishWithVideoPath(camera, recording, 1);
    ASSERT_EQ(list->dataArray.size(), 3u);
    EXPECT_EQ(list->dataArray[0]->fileName, recording);
    EXPECT_TRUE(list->dataArray[0]->photoPath.empty());
    EXPECT_EQ(list->tableView->numberOfRows(0), 3);

    const std::string deleteTitle = localized("ZP_Delete");
    // The newer library copy (row 1) is marked deleted; its copy stays.
    const std::string copy = list->dataArray[1]->fileName;
    // The index is section 0, row 1. The copy's path was read before this, since the record leaves
    // the array with the deletion.
    ASSERT_TRUE(list->tableView->performRowAction({0, 1}, deleteTitle));
    EXPECT_EQ(list->refreshCount, 1);
    EXPECT_EQ(photoPaths(*list), (std::vector<std::string>{"", "file://" + older.path}));
    EXPECT_TRUE(platform::FileSystem::exists(copy));
    // The video is still in the library, so the marked row has to stay findable by its source
    // path; that is how the next opening knows it was taken in before.
    EXPECT_TRUE(QV_ZPMediaObject::sharedInstance()->haveTheMediaWithPhotoPath("file://" + newer.path));
    // The recording goes, row and file.
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, deleteTitle));
    EXPECT_EQ(list->tableView->numberOfRows(0), 1);
    EXPECT_FALSE(platform::FileSystem::exists(recording));
    // Three rows were stored and only the recording's was removed, while the table now shows a
    // single row.
    EXPECT_EQ(rowsStored(), 2u) << "the marked copy and the older one";
    close(list);

    // Reopened: the deleted copy is neither shown nor taken in again.
    auto again = open();
    // The imports have run again by now, with the newer video still in the library folder.
    EXPECT_EQ(photoPaths(*again), (std::vector<std::string>{"file://" + older.path}));
    EXPECT_EQ(rowsStored(), 2u);
}

TEST_F(MyVideosTest, RowsShowLengthDateAndFirstFrame) {
    auto list = open();
    QV_ZPCamera_QVVC camera;
    struct Case {
        int64_t timeLen;
        bool shown;
        const char* text;
    };
    // A length of zero hides the label. The length is the one the camera reports and is not
    // measured from the file: the clip runs 1.2 s, yet the row must say 12.
    const Case cases[] = {{0, false, ""}, {12, true, "12''"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeLen);
        // Each round puts one more row on top for the same recording, so after both rounds the
        // newer library copy has moved from row 0 to row 2.
        list->cameraVCDidFinishWithVideoPath(camera, recording, c.timeLen);
        driver->settle();
        auto cell = std::dynamic_pointer_cast<QV_ZPMedia_QVCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "msg_0");
        EXPECT_DOUBLE_EQ(list->tableView->rectForRow({0, 0}).height(), QV_ZPMedia_QVCell::kRowHeight);
        EXPECT_EQ(!cell->timeLenLabel->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(cell->timeLenLabel->text(), c.text);
        }
        EXPECT_EQ(cell->dateLabel->text(),
                  TimeUtil::getTimeStrStyle1(static_cast<int64_t>(*list->dataArray[0]->createTime)));
        EXPECT_TRUE(cell->head->image());
        EXPECT_TRUE(cell->bageImage->isHidden());
    }
    // The library copy's row shows its source's date.
    auto cell = std::dynamic_pointer_cast<QV_ZPMedia_QVCell>(list->tableView->cellForRowAtIndexPath({0, 2}));
    // Row 2 is the newer library video, below the two recordings added by the loop.
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->dateLabel->text(),
              TimeUtil::getTimeStrStyle1(static_cast<int64_t>(*QV_myMedia_QVVC::getAudioCreatDate(newer.path))));
    EXPECT_EQ(cell->timeLenLabel->text(), "2''");
    // Drawn: the first row's thumbnail is the clip's red first frame.
    driver->layout();
    PixelProbe window(AppDelegate::shared().window->snapshot());
    auto first = std::dynamic_pointer_cast<QV_ZPMedia_QVCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    const platform::Rect thumb = first->head->convertRectTo(first->head->bounds(), nullptr);
    // Pixels per point, needed because the rectangles are in points and the probe counts pixels.
    const double scale = window.image().pixelWidth() / platform::Screen::width();
    // The inset of 10 on each side keeps the thumbnail's edges out of the count, and the divisor
    // is the same smaller area in pixels. At scale 2 a 60 by 60 thumbnail gives 40 * 40 * 4 =
    // 6400.
    const double share = static_cast<double>(window.count(thumb.inset(10, 10), [](platform::Color c) {
                             return c.red > 0.8 && c.green < 0.3 && c.blue < 0.3;
                         })) /
                         ((thumb.width() - 20) * (thumb.height() - 20) * scale * scale);
    EXPECT_GT(share, 0.9);
    driver->writeSnapshot("my-videos");
}

TEST_F(MyVideosTest, ATapHandsTheRecordBackOnlyToALivingReceiver) {
    for (bool withReceiver : {true, false}) {
        SCOPED_TRACE(withReceiver);
        std::shared_ptr<QV_ZPMediaObject> chosen;
        // The callback is set in both rounds; only the receiver is missing in the second, so that
        // alone must keep the record from being handed over.
        auto owner = withReceiver ? std::make_shared<int>(0) : nullptr;
        auto list = open(owner, [&](const std::shared_ptr<QV_ZPMediaObject>& media) { chosen = media; });
        ASSERT_TRUE(onTop(list));
        auto cell = list->tableView->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(cell);
        // The cell's bounds are converted to window coordinates, since the tap is made at a point
        // of the window.
        ASSERT_TRUE(driver->tapAt(cell->convertRectTo(cell->bounds(), nullptr).center()));
        EXPECT_FALSE(chosen) << "not inside the tap";
        // The record is handed over after the tap has returned, and this step covers both that and
        // the list's closing.
        advance(0.6);
        EXPECT_EQ(chosen, withReceiver ? list->dataArray[1] : nullptr);
        // With a receiver the list closes itself after the choice. Without one it stays on top, so
        // the test has to close it.
        EXPECT_EQ(onTop(list), !withReceiver);
        if (!withReceiver) close(list);
        // More than a second goes by before the next round's tap, so it cannot be taken for a
        // repeat of this one.
        advance(1.1);
    }
}

TEST_F(MyVideosTest, TheAddButtonOpensTheVideoCameraOrSaysItCannot) {
    auto list = open();
    auto& devices = platform::CaptureDevices::shared();
    devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Denied);
    ASSERT_TRUE(driver->tap(*list->addButton));
    driver->settle();
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{localized("ZP_CanNotopenCenmar")});
    EXPECT_FALSE(presented());
    // A second tap within the second is ignored; after it the camera opens.
    devices.setAuthorizationStatus(platform::CaptureMediaType::Video, platform::CaptureAuthorization::Authorized);
    // Access is already granted here, so only the short time since the first tap can be what keeps
    // the camera closed.
    ASSERT_TRUE(driver->tap(*list->addButton));
    driver->settle();
    EXPECT_FALSE(presented());
    advance(1.1);
    ASSERT_TRUE(driver->tap(*list->addButton));
    advance(0.4);
    auto camera = std::dynamic_pointer_cast<QV_ZPCamera_QVVC>(presented());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->isVideo);
    EXPECT_FALSE(camera->isPhoto);
    // The list passes its own limit on to the camera it presents.
    EXPECT_EQ(camera->maxTime, QV_myMedia_QVVC::kMaxRecordSeconds);
    // Closed without animation, so no camera is left presented when TearDown begins.
    camera->dismissViewController(false);
}

} // namespace
