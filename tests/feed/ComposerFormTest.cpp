// The friend circle's post composer, its form and media: the form of each
// kind, the picture grid with its upload files, prepared pictures, a
// picked video, the voice recorder, the text box, and snapshots. Headless,
// on the manual clock, with a real per-user database and loopback HTTP.

#include "FeedScreenTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "AudioSession.h"
#include "BottomSheet.h"
#include "Button.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Label.h"
#include "Microphone.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAudioRecorder_QVViewController.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_webpage_QVVC.h"
#include "ScrollView.h"
#include "TextView.h"
#include "VideoClips.h"
#include "WorkerPool.h"
#include "addMsgVC.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Fixture for the composer's form. It stands in for the parts a user would answer: a presented
// photo picker lands in `shownPicker`, toast texts pile up in `toasts`, and `cameraVC` is called
// directly with an image. A test then drives the composer's own handlers and reads its public
// fields. Time moves just when a test advances `clock`, so work that finishes later needs `settle`
// or `runUntil` before it is checked.
class ComposerFormTest : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        // The presenter catches the picker instead of showing it; a test answers it later with
        // `choose` or `cancel`.
        platform::MultiPhotoPicker::setPresenter([this](const std::shared_ptr<platform::MultiPhotoPicker>& p) {
            shownPicker = p;
        });
        setObjectStorage(false);
        setLocation(true);
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    void TearDown() override {
        // Both hooks hold a lambda that captured this fixture, and gtest destroys the fixture
        // after its test. Left in place, the next toast or picker would write into a dead object.
        AppDelegateHooks::shared().toast = nullptr;
        platform::MultiPhotoPicker::setPresenter(nullptr);
        shownPicker.reset();
        // Background jobs end here, before the base fixture takes its own state down.
        platform::WorkerPool::shared().waitIdle();
        setObjectStorage(false);
        setLocation(true);
        FeedScreenTest::TearDown();
    }

    // Off is JSON null rather than 0; on is the number 1.
    void setObjectStorage(bool on) { server().config->isOpenOSStatus = on ? nlohmann::json(1) : nlohmann::json(); }
    // This switch is inverted: 0 means the location service is on, 1 means it is off.
    void setLocation(bool on) { server().config->isOpenPositionService = on ? 0 : 1; }

    // Made as its openers make it: inputs, then the kind, then pushed.
    std::shared_ptr<addMsgVC> compose(int kind, const std::function<void(addMsgVC&)>& inputs = {}) {
        // The inputs have to be in place before `setDataType`, because fields such as
        // `qv_isShortVideo` decide which rows the form gets.
        auto composer = std::make_shared<addMsgVC>();
        if (inputs) inputs(*composer);
        composer->setDataType(kind);
        navigation->pushViewController(composer, false);
        settle();
        return composer;
    }

    // A picture of one colour.
    static platform::ImageRef picture(uint32_t rgb, int side = 60) {
        return platform::Image::solidColor(platform::Color::fromRgb(rgb), {double(side), double(side)}, 1);
    }
    // The encoded bytes of a 40 by 30 picture, made by writing a scratch file and reading it back.
    // The colour is part of the file name in decimal (0x3366CC gives scratch-3368652.png), so two
    // colours never share a file. A failed read gives an empty string.
    static std::string pngBytes(uint32_t rgb) {
        platform::Canvas canvas(platform::Size(40, 30), 1);
        canvas.clear(platform::Color::fromRgb(rgb));
        const std::string file = platform::AppPaths::home() + "/scratch-" + std::to_string(rgb) + ".png";
        EXPECT_TRUE(canvas.writePng(file));
        return platform::FileSystem::readFile(file).value_or("");
    }
    // Turns the library's completion callback into a return value: it starts the save, runs the
    // loop until the result arrives, and returns the new asset's identifier. A save without an
    // asset gives an empty string, and a timeout also marks the test as failed.
    std::string save(const std::function<void(platform::PhotoLibrary::SaveCompletion)>& start) {
        std::optional<platform::PhotoLibrary::SaveResult> result;
        start([&](const platform::PhotoLibrary::SaveResult& r) { result = r; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result && result->asset ? result->asset->identifier : std::string();
    }
    std::string libraryPhoto(uint32_t rgb) {
        const std::string bytes = pngBytes(rgb);
        return save([&](auto done) { platform::PhotoLibrary::saveImageData(bytes, done); });
    }
    std::string libraryVideo() {
        const std::string file = platform::AppPaths::home() + "/clip-source.mp4";
        EXPECT_TRUE(mediatest::writeVideoClip(file, {}));
        return save([&](auto done) { platform::PhotoLibrary::saveVideo(file, done); });
    }

    // Runs the loop on the manual clock until `done` (or the patience ends).
    bool runUntil(const std::function<bool()>& done) {
        // The clock moves 0.01 s before each check of `done`, so timers on the manual clock can
        // fire while the loop also takes in results from worker threads. Returns whether `done`
        // came true.
        return platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.01);
                return done();
            },
            kPatienceSeconds);
    }
    // A null view counts as not in the body, so this can be asked about rows and boxes that a kind
    // never built.
    static bool inBody(const addMsgVC& composer, const std::shared_ptr<platform::View>& view) {
        return view && view->superview() == composer.qv_tableBody;
    }
    // Counts by view type, which leaves the add button out: with eight pictures and the button in
    // the strip the answer is 8.
    static int gridPictures(const addMsgVC& composer) {
        int count = 0;
        for (const auto& v : composer.mediaStrip->subviews()) count += std::dynamic_pointer_cast<QV_ZPImageView>(v) ? 1 : 0;
        return count;
    }
    // The grid's picture at an index.
    static std::shared_ptr<platform::View> gridPicture(const addMsgVC& composer, int index) {
        // A picture's tag is its index in the grid. The type check keeps out other subviews that
        // happen to carry the same number.
        for (const auto& v : composer.mediaStrip->subviews())
            if (std::dynamic_pointer_cast<QV_ZPImageView>(v) && v->tag() == index) return v;
        return nullptr;
    }

    // The camera's answer (the screen itself is not shown).
    void takePhoto(addMsgVC& composer, const platform::ImageRef& image) { composer.cameraVC(*camera, image); }

    // Grows through a whole test and is not cleared between steps, so comparing the full list also
    // proves that no earlier step raised a toast.
    std::vector<std::string> toasts;
    // The last picker presented, null until there is one. Reset it before a step that must present
    // a new one, or the old picker would satisfy the check.
    std::shared_ptr<platform::MultiPhotoPicker> shownPicker;
    // Serves just as the sender argument of `cameraVC`; the tests never push it.
    std::shared_ptr<QV_ZPCamera_QVVC> camera = std::make_shared<QV_ZPCamera_QVVC>();
};

// `shortVideo` and `location` work both ways in the table: they are set as inputs before the form
// is built, and they are also the expected presence of the category and place rows.
TEST_F(ComposerFormTest, eachKindBuildsItsTitleMediaAreaAndRows) {
    struct Case {
        int kind;
        const char* title;
        bool shortVideo;
        bool location;
    } cases[] = {{addMsgVC::kDataText, "ZP_SendImage", false, true},
                 {addMsgVC::kDataAudio, "ZP_SendVoice", false, false},
                 {addMsgVC::kDataVideo, "ZP_SendVideo", true, true},
                 {addMsgVC::kDataFile, "ZP_SendFile", false, true},
                 {addMsgVC::kDataLink, "ZP_ShareLifeCircle", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Set before `compose`, since the place row is decided while the form is being built.
        setLocation(c.location);
        auto composer = compose(c.kind, [&](addMsgVC& m) { m.qv_isShortVideo = c.shortVideo; });
        EXPECT_EQ(composer->title(), localized(c.title));
        ASSERT_TRUE(composer->textView);
        // The hint is ordinary text inside the text view, so `postText` has to tell it apart from
        // typed words: the box shows the hint while the post text is still empty.
        EXPECT_EQ(composer->textView->text(), localized("addMsgVC_Mind"));
        EXPECT_EQ(composer->postText(), "");
        ASSERT_TRUE(composer->publishButton);
        EXPECT_EQ(composer->publishButton->superview(), composer->qv_tableHeader);
        EXPECT_EQ(composer->publishButton->titleLabel()->text(), localized("addMsgVC_Publish"));

        // The media area: a link box for links, else a strip whose add
        // button stands alone while the kind has no media.
        EXPECT_EQ(inBody(*composer, composer->linkBox), c.kind == addMsgVC::kDataLink);
        EXPECT_EQ(inBody(*composer, composer->mediaStrip), c.kind != addMsgVC::kDataLink);
        // The text kind is checked by the add button's tag, the others by the strip holding a
        // single view. The null check is for the link kind, which need not have a strip.
        if (c.kind == addMsgVC::kDataText) {
            EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kAddButtonTag));
        } else if (composer->mediaStrip) {
            EXPECT_EQ(composer->mediaStrip->subviews().size(), 1u);
        }

        // The rows: category only for a short video, place only with
        // location on, each 9 points under the last, the comment row right
        // under the last of them.
        EXPECT_TRUE(inBody(*composer, composer->whoCanSeeRow));
        EXPECT_TRUE(inBody(*composer, composer->remindRow));
        EXPECT_EQ(inBody(*composer, composer->lableRow), c.shortVideo);
        EXPECT_EQ(inBody(*composer, composer->locationRow), c.location);
        // Lists the rows from top to bottom, skipping those the case leaves out, so one loop
        // checks the gaps of any form. The video case has four rows and three gaps; the link case
        // has two rows and one gap.
        std::vector<std::shared_ptr<platform::View>> column = {composer->whoCanSeeRow, composer->remindRow};
        if (c.shortVideo) column.push_back(composer->lableRow);
        if (c.location) column.push_back(composer->locationRow);
        for (size_t i = 1; i < column.size(); ++i)
            EXPECT_DOUBLE_EQ(column[i]->frame().y(), column[i - 1]->frame().maxY() + addMsgVC::kRowGap) << i;
        EXPECT_DOUBLE_EQ(composer->commentRow->frame().y(), column.back()->frame().maxY());
        EXPECT_EQ(composer->visibleLabel->text(), localized("ZPBlogVisibel_public"));
        EXPECT_EQ(composer->lableLabel->text(), localized("OTHER"));
        // Closes this composer so that the next case does not push its own on top of it.
        composer->actionQuit();
        settle();
    }
}

// Follows the nine picture limit through one composer: four taken and five picked fill it, a tenth
// is refused with a toast, and deleting one makes room again. `imageList` and `uploadFiles` must
// keep the same length and order all the way, as the file at an index belongs to the picture at
// that index.
TEST_F(ComposerFormTest, NinePicturesFillThreeRowsThePickerOffersWhatIsLeftAndDeletingDropsTheUploadFile) {
    setObjectStorage(true);
    auto composer = compose(addMsgVC::kDataText);
    // Camera pictures are added within the call itself, so the count below needs no turn of the
    // loop.
    for (uint32_t rgb : {0xCC3333u, 0x33CC33u, 0x3333CCu, 0xCCCC33u}) takePhoto(*composer, picture(rgb));
    ASSERT_EQ(composer->imageList.size(), 4u);

    // The add button's sheet, its first row the picker of what is left.
    composer->actionImage(addMsgVC::kAddButtonTag);
    ASSERT_TRUE(composer->addImageSheet);
    EXPECT_EQ(composer->addImageSheet->qv_tag, addMsgVC::kAddImageSheetTag);
    EXPECT_EQ(composer->addImageSheet->names(),
              (std::vector<std::string>{localized("ZP_ChoosePhoto"), localized("ZP_TakePhoto")}));
    // A reference of its own keeps the sheet alive for the dismissal, whatever the handler does
    // with `addImageSheet`.
    auto sheet = composer->addImageSheet;
    composer->actionSheet(*sheet, 0);
    sheet->dismissViewController();
    ASSERT_TRUE(shownPicker);
    // Nine less the four already in the grid.
    EXPECT_EQ(shownPicker->options().maxCount, 5);
    EXPECT_FALSE(shownPicker->options().allowsVideo);
    std::vector<std::string> picks;
    for (uint32_t rgb : {0x111111u, 0x222222u, 0x333333u, 0x444444u, 0x555555u}) picks.push_back(libraryPhoto(rgb));
    ASSERT_TRUE(shownPicker->choose(picks));
    // Picked photos arrive later, through the loop. Waiting for at least nine rather than exactly
    // nine lets an overrun end the wait at once and fail the exact check below.
    ASSERT_TRUE(runUntil([&] { return composer->imageList.size() >= 9; }));
    settle();

    // Three rows of pictures, no add button, the rows under the grid.
    ASSERT_EQ(composer->imageList.size(), 9u);
    EXPECT_EQ(gridPictures(*composer), 9);
    EXPECT_FALSE(composer->mediaStrip->viewWithTag(addMsgVC::kAddButtonTag));
    // Three pictures share the strip's width after 20 points are taken off, and a row is one side
    // plus 5 points high. A strip 320 wide gives sides of 100 and a height of 3 * 105 = 315.
    const double side = (composer->mediaStrip->frame().width() - 20) / 3;
    EXPECT_DOUBLE_EQ(composer->mediaStrip->frame().height(), 3 * (side + 5));
    EXPECT_DOUBLE_EQ(composer->whoCanSeeRow->frame().y(), composer->mediaStrip->frame().maxY() + addMsgVC::kRowGap);
    // Every picture, picked or taken, has its JPEG for object storage.
    ASSERT_EQ(composer->uploadFiles.size(), 9u);
    // Loading the file proves that it holds a readable picture and not merely that a path was
    // noted down.
    for (const auto& file : composer->uploadFiles) {
        ASSERT_TRUE(platform::Image::fromFile(file, 1)) << file;
    }

    // A tenth asks in vain.
    composer->actionImage(addMsgVC::kAddButtonTag);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("addMsgVC_SelNinePhoto")});

    // A picture's sheet: delete drops it and its file; the add button is back.
    const std::string third = composer->uploadFiles[2];
    composer->actionImage(2);
    // A picture's sheet is found through the presentation list, unlike the add button's sheet,
    // which the composer keeps in `addImageSheet`.
    auto sheets = platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ActionSheet});
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->buttonTitles(),
              (std::vector<std::string>{localized("ZP_Update"), localized("ZP_Delete"), localized("ZP_Cencal")}));
    ASSERT_TRUE(sheets[0]->answer(localized("ZP_Delete")));
    settle();
    EXPECT_EQ(composer->imageList.size(), 8u);
    EXPECT_EQ(composer->uploadFiles.size(), 8u);
    EXPECT_FALSE(platform::FileSystem::exists(third));
    EXPECT_EQ(gridPictures(*composer), 8);
    EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kAddButtonTag));
    // Its other row picks more, the tapped one kept.
    shownPicker.reset();
    // With `shownPicker` cleared, the picker checked below can come only from this sheet.
    composer->actionImage(0);
    sheets = platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ActionSheet});
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_TRUE(sheets[0]->answer(localized("ZP_Update")));
    settle();
    ASSERT_TRUE(shownPicker);
    // Nine less the eight still held: the tapped picture counts as kept, so there is room for one
    // more and not two.
    EXPECT_EQ(shownPicker->options().maxCount, 1);
    shownPicker->cancel();
    settle();
    EXPECT_EQ(composer->imageList.size(), 8u);
}

TEST_F(ComposerFormTest, APreparedPictureIsFetchedOffTheLoopOnlyOverHttpOrFromTheAppsFolders) {
    setObjectStorage(true);
    const std::string png = pngBytes(0x3366CC);
    http.on("GET", "/shared.png", [png](const RecordedRequest&, TestReply& reply) {
        reply.body = png;
        reply.contentType = "image/png";
    });
    const std::string inside = platform::AppPaths::documents() + "/prepared.png";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::documents()));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(inside, png));
    // This copy exists and is readable, so a refusal is down to where it lies and not to a missing
    // file.
    const std::string outsideFolder = ::testing::TempDir() + "composer-outside";
    ASSERT_TRUE(platform::FileSystem::createDirectories(outsideFolder));
    const std::string outside = outsideFolder + "/prepared.png";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(outside, png));

    struct Case {
        std::string address;
        bool added;
    } cases[] = {{http.baseUrl() + "/shared.png", true},
                 {inside, true},
                 {"file://" + inside, false},
                 {outside, false},
                 {"javascript:fetch('" + http.baseUrl() + "/shared.png')", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The server's record of requests runs on through the loop, and the first case already
        // fetches the picture once. A refused case is therefore compared with the count before it,
        // not with zero.
        const size_t fetches = http.requestsTo("/shared.png").size();
        // Built by hand instead of through `compose`, which would push it and settle, leaving no
        // moment to see that `setDataType` alone loads nothing.
        auto composer = std::make_shared<addMsgVC>();
        composer->qv_shareUr = c.address;
        composer->setDataType(addMsgVC::kDataText);
        // Nothing is read while the form is built.
        EXPECT_TRUE(composer->imageList.empty());
        navigation->pushViewController(composer, false);
        if (c.added) {
            ASSERT_TRUE(runUntil([&] { return !composer->imageList.empty(); }));
            ASSERT_EQ(composer->uploadFiles.size(), 1u);
            EXPECT_TRUE(platform::Image::fromFile(composer->uploadFiles[0], 1)) << "its upload file";
            EXPECT_EQ(gridPictures(*composer), 1);
        } else {
            // Showing that nothing arrives takes three steps: let the loop start any work, wait
            // for the workers to finish it, then let the loop deliver what they found. Without the
            // last two, an empty list could simply mean a late picture.
            settle(1);
            platform::WorkerPool::shared().waitIdle();
            settle();
            EXPECT_TRUE(composer->imageList.empty());
            EXPECT_EQ(http.requestsTo("/shared.png").size(), fetches) << "nothing fetched";
        }
        composer->actionQuit();
        settle();
    }
}

// The picked video is followed to the three places it must reach: the media table, the picture
// list with its first frame, and the upload files with that frame as an image.
TEST_F(ComposerFormTest, APickedVideoIsStoredInTheMediaTableWithItsFirstFrameInTheList) {
    setObjectStorage(true);
    auto composer = compose(addMsgVC::kDataVideo);
    ASSERT_TRUE(composer->mediaStrip);
    EXPECT_FALSE(composer->mediaStrip->viewWithTag(addMsgVC::kVideoThumbTag));
    const std::string video = libraryVideo();
    composer->onAddVideo();
    ASSERT_TRUE(shownPicker);
    EXPECT_EQ(shownPicker->options().maxCount, 1);
    EXPECT_TRUE(shownPicker->options().allowsVideo);
    ASSERT_TRUE(shownPicker->choose({video}));
    // The file name marks the end of the import. It is empty until the picked asset has been
    // handled.
    ASSERT_TRUE(runUntil([&] { return !composer->qv_videoFile.empty(); }));
    settle();

    // The name, the video mark and the owner must match on one and the same row; matches spread
    // over different rows do not count.
    bool stored = false;
    for (const auto& row : QV_ZPMediaObject::sharedInstance()->fetch())
        stored = stored || (row->fileName == composer->qv_videoFile && row->isVideo == 1 && row->userId == kMe);
    EXPECT_TRUE(stored) << "in the media table";
    ASSERT_EQ(composer->imageList.size(), 1u);
    EXPECT_GT(composer->imageList[0]->pixelWidth(), 0);
    ASSERT_EQ(composer->uploadFiles.size(), 1u);
    EXPECT_TRUE(platform::Image::fromFile(composer->uploadFiles[0], 1)) << "the frame's upload file";
    EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kVideoThumbTag));
}

// The opener supplies the path before the kind is set, so no picker takes part, and the frame and
// its upload file must be there as soon as `compose` has settled.
TEST_F(ComposerFormTest, AnOpenersVideoShowsItsFrameWithAnUploadFile) {
    setObjectStorage(true);
    const std::string video = platform::AppPaths::documents() + "/recorded.mp4";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::documents()));
    ASSERT_TRUE(mediatest::writeVideoClip(video, {}));
    auto composer = compose(addMsgVC::kDataVideo, [&](addMsgVC& m) {
        m.qv_videoFile = video;
        m.qv_isShortVideo = true;
    });
    ASSERT_EQ(composer->imageList.size(), 1u);
    ASSERT_EQ(composer->uploadFiles.size(), 1u);
    EXPECT_TRUE(platform::Image::fromFile(composer->uploadFiles[0], 1)) << "so object storage has it to send";
    EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kVideoThumbTag));
    EXPECT_TRUE(inBody(*composer, composer->lableRow));
}

TEST_F(ComposerFormTest, TheFileSlotShowsItsKindAndTheLinkBoxOpensOnlyWebAddresses) {
    auto file = compose(addMsgVC::kDataFile);
    // The test never writes plan.pdf: the slot takes the path and shows its kind without needing
    // the file's contents.
    file->onSelFile(platform::AppPaths::documents() + "/plan.pdf");
    EXPECT_EQ(file->qv_fileFile, platform::AppPaths::documents() + "/plan.pdf");
    EXPECT_TRUE(file->mediaStrip->viewWithTag(addMsgVC::kFileThumbTag));
    EXPECT_EQ(addMsgVC::fileTypeWithExt("a/plan.pdf"), 10);
    EXPECT_EQ(addMsgVC::fileTypeWithExt("a/plan.PDF"), 9) << "the extension compares exactly";
    file->actionQuit();
    settle();

    struct Case {
        const char* address;
        const char* opened; // empty: nothing opens
    } cases[] = {{"https://page.example/a", "https://page.example/a"},
                 {"page.example/b", "http://page.example/b"},
                 {"javascript:alert('http://x')", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto link = compose(addMsgVC::kDataLink, [&](addMsgVC& m) {
            m.qv_shareUr = c.address;
            m.qv_shareTitle = "A page";
        });
        link->shareAction();
        // Tests the first character: an empty string starts with its terminator, which is false.
        if (*c.opened) {
            ASSERT_TRUE(link->webPage);
            EXPECT_EQ(link->webPage->url, c.opened);
            EXPECT_TRUE(link->webPage->isSend);
            EXPECT_EQ(link->webPage->view()->superview(), navigation->navigationView());
            // The page sits as a view on top of the navigation view, so the test takes it off by
            // hand before the next case.
            link->webPage->view()->removeFromSuperview();
        } else {
            EXPECT_FALSE(link->webPage);
        }
        link->actionQuit();
        settle();
    }
}

// The two cases end a recording in different ways. After 12.4 seconds it is paused and sent by
// hand, and the length is cut to 12. The 75 second case runs into `kMaxVoiceSeconds`, where the
// recorder finishes and closes by itself.
TEST_F(ComposerFormTest, TheVoiceRecorderHandsBackItsFileAndWholeSecondsWithinSixty) {
    platform::AudioSession::shared().resetForTesting();
    // The session is shared by the whole process. Permission is given beforehand so that the first
    // tap starts recording at once, as the check right after it expects.
    platform::AudioSession::shared().setRecordPermission(platform::RecordPermission::Granted);
    struct Case {
        double recordFor; // then pause and send, unless the limit came first
        int seconds;
    } cases[] = {{12.4, 12}, {75, addMsgVC::kMaxVoiceSeconds}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordFor);
        auto composer = compose(addMsgVC::kDataAudio);
        composer->onAddAudio();
        settle();
        auto recorder = std::dynamic_pointer_cast<QV_ZPAudioRecorder_QVViewController>(navigation->topViewController());
        ASSERT_TRUE(recorder);
        EXPECT_EQ(recorder->qv_maxTime, addMsgVC::kMaxVoiceSeconds);
        ASSERT_TRUE(driver->tap(recorder->recordButton));
        ASSERT_TRUE(recorder->isRecording());
        std::weak_ptr<platform::ViewController> open = recorder;
        // Feeds the recorder time in steps of 0.05 s with one turn of the loop after each, about
        // 248 steps for 12.4 s. It also stops as soon as the recorder is no longer the top screen,
        // which is how reaching the limit shows.
        for (double t = 0; t < c.recordFor && open.lock() == navigation->topViewController(); t += 0.05) {
            clock->advance(0.05);
            platform::RunLoop::main().runOnce(0);
        }
        // Still on top means the limit has not closed it. The record button works as a toggle: the
        // tap that started the recording is followed here by one that pauses it, and then it is
        // sent.
        if (navigation->topViewController() == recorder) {
            // Paused, then sent.
            ASSERT_TRUE(driver->tap(recorder->recordButton));
            ASSERT_TRUE(driver->tap(recorder->sendButton));
        }
        // The test lets go of its reference before settling, so the checks below do not lean on a
        // recorder kept alive here.
        recorder.reset();
        settle();
        EXPECT_EQ(composer->timeLen, c.seconds);
        EXPECT_FALSE(composer->qv_audioFile.empty());
        // An AMR file opens with these six bytes. An unreadable file gives an empty string and
        // fails the comparison too.
        EXPECT_EQ(platform::FileSystem::readFile(composer->qv_audioFile).value_or("").substr(0, 6), "#!AMR\n")
            << "an AMR file";
        EXPECT_EQ(navigation->topViewController(), composer) << "the recorder closed";
        EXPECT_TRUE(composer->mediaStrip->viewWithTag(addMsgVC::kVoiceThumbTag));
        composer->actionQuit();
        settle();
    }
    // Back while recording hands nothing over and leaves no file.
    auto composer = compose(addMsgVC::kDataAudio);
    composer->onAddAudio();
    settle();
    auto recorder = std::dynamic_pointer_cast<QV_ZPAudioRecorder_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(recorder);
    recorder->audioRecorderClick();
    ASSERT_TRUE(recorder->isRecording());
    // Noted while recording, so that the file can still be looked up once the recorder is gone.
    const std::string file = recorder->pathURL;
    clock->advance(2);
    platform::RunLoop::main().runOnce(0);
    recorder->actionQuit();
    settle();
    EXPECT_TRUE(composer->qv_audioFile.empty());
    EXPECT_FALSE(platform::FileSystem::exists(file));
    platform::AudioSession::shared().resetForTesting();
}

// The box has two kinds of text that the user did not type: the hint, which must go when editing
// starts, and an opener's `qv_urlShare`, which is put in once and must never replace later words.
TEST_F(ComposerFormTest, TheTextBoxDropsItsHintKeepsATypedReturnAndTakesTheSharedTextOnce) {
    auto composer = compose(addMsgVC::kDataText);
    auto& text = *composer->textView;
    ASSERT_TRUE(text.becomeFirstResponder());
    EXPECT_EQ(text.text(), "");
    text.insertText("hello");
    // Return does two things here: it adds the line break to the text and it gives up the keyboard
    // focus.
    text.returnKeyPressed();
    settle();
    EXPECT_EQ(text.text(), "hello\n");
    EXPECT_FALSE(text.isFirstResponder()) << "a return ends editing";
    EXPECT_EQ(composer->postText(), "hello\n");
    composer->actionQuit();
    settle();

    auto shared = compose(addMsgVC::kDataText, [](addMsgVC& m) { m.qv_urlShare = "https://page.example/a"; });
    EXPECT_EQ(shared->textView->text(), "https://page.example/a");
    shared->textView->setText("my words");
    // Called by hand to act as a second appearance, such as coming back from another screen.
    // Filling in the shared address again here would wipe out the user's words.
    shared->viewDidAppear(false);
    EXPECT_EQ(shared->textView->text(), "my words") << "only on the first appearance";
}

// Checks a few chosen pixels rather than comparing whole images, so small differences in text
// drawing do not matter. Positions come from the views' visible frames, which keeps the checks
// valid when the layout moves.
TEST_F(ComposerFormTest, SnapshotsOfTwoPicturesAndOfALinkCard) {
    const auto shoot = [&](const std::string& name) {
        // 300 steps of 0.01 s make three seconds on the manual clock, time for animations and
        // other timed changes to end before the picture is drawn.
        for (int i = 0; i < 300; ++i) {
            clock->advance(0.01);
            platform::RunLoop::main().runOnce(0);
        }
        window->layoutIfNeeded();
        const std::string path = driver->writeSnapshot(name);
        // An empty path means that no file was written. The pixel checks do not depend on it, as
        // they use the image returned below.
        if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
        return window->snapshot();
    };
    const auto frameOf = [&](const std::shared_ptr<platform::View>& v) { return driver->visibleFrame(*v); };

    auto composer = compose(addMsgVC::kDataText);
    takePhoto(*composer, picture(0x2E7D32));
    takePhoto(*composer, picture(0x1565C0));
    {
        const PixelProbe probe(shoot("composer_pictures"));
        const auto publish = frameOf(composer->publishButton);
        // Four points in from the left edge at mid height lands on the button's background, clear
        // of its rounded ends' outside and of the centred title.
        EXPECT_TRUE(PixelProbe::near(probe.at({publish.x() + 4, publish.midY()}), platform::Color::fromRgb(0xEF3C34), 0.1))
            << PixelProbe::describe(probe.at({publish.x() + 4, publish.midY()}));
        const auto first = frameOf(gridPicture(*composer, 0));
        EXPECT_TRUE(PixelProbe::near(probe.at({first.midX(), first.midY()}), platform::Color::fromRgb(0x2E7D32), 0.1))
            << PixelProbe::describe(probe.at({first.midX(), first.midY()}));
        const auto second = frameOf(gridPicture(*composer, 1));
        EXPECT_TRUE(PixelProbe::near(probe.at({second.midX(), second.midY()}), platform::Color::fromRgb(0x1565C0), 0.1));
        // The who-can-see row's grey eye.
        const auto row = frameOf(composer->whoCanSeeRow);
        // Counts the pixels that are not white in a 20 by 20 point square where the icon belongs.
        // The bound is low on purpose: it tells a drawn icon from an empty row without fixing its
        // shape.
        const int ink = probe.count(platform::Rect(row.x() + 20, row.y() + 15, 20, 20), [](platform::Color c) {
            return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1);
        });
        EXPECT_GT(ink, 20) << "the row's icon";
    }
    composer->actionQuit();
    settle();

    auto link = compose(addMsgVC::kDataLink, [](addMsgVC& m) {
        m.qv_shareUr = "https://page.example/a";
        m.qv_shareTitle = "A page worth reading";
    });
    {
        const PixelProbe probe(shoot("composer_link"));
        const auto box = frameOf(link->linkBox);
        // The tolerance is tighter than elsewhere because this grey is only 15/255, about 0.06,
        // away from white in each channel. With 0.1 a plain white background could pass as the
        // box.
        EXPECT_TRUE(PixelProbe::near(probe.at({box.maxX() - 4, box.y() + 4}), platform::Color::fromRgb(0xF0F0F0), 0.02))
            << PixelProbe::describe(probe.at({box.maxX() - 4, box.y() + 4}));
        // The area starts 65 points into the box and ends 10 short of its right edge (65 + width -
        // 75 = width - 10). Ink here means pixels that differ from the box's grey, not from white.
        const int ink = probe.count(platform::Rect(box.x() + 65, box.y() + 10, box.width() - 75, 50), [](platform::Color c) {
            return !PixelProbe::near(c, platform::Color::fromRgb(0xF0F0F0), 0.1);
        });
        EXPECT_GT(ink, 30) << "the link's title";
    }
}

// First the wording for each choice on one composer, then the drawn row in two languages, where
// longer or shorter words must neither be cut nor run into each other.
TEST_F(ComposerFormTest, TheWhoCanSeeRowNamesWhomThePostIsForOrLeavesOutAndTheCommentSwitchReadsAsAChoice) {
    const auto named = [](const std::string& id, const std::string& name) {
        auto u = std::make_shared<QV_ZPUserObject>();
        u->userId = id;
        u->userNickname = name;
        return u;
    };
    const auto bob = named("10071", "Bob"), cy = named("10072", "Cy");
    auto composer = compose(addMsgVC::kDataText);
    // Puts the names where the localized text has its "%@". The text must contain that mark,
    // otherwise `replace` throws. The lookup happens at each call, so the result follows the
    // language in force at that moment.
    const auto fill = [](const char* key, const std::string& names) {
        std::string text = localized(key);
        return text.replace(text.find("%@"), 2, names);
    };
    // Option 3 leaves the named people out and option 2 is for them alone. With nobody named,
    // option 3 falls back to its general wording, and option 0 stays public even when a user is
    // passed along.
    struct Case {
        int option;
        std::vector<std::shared_ptr<QV_ZPUserObject>> users;
        std::string shown;
    } cases[] = {
        {3, {bob, cy}, fill("ZPBlogVisibel_nonSeeNames", "Bob, Cy")},
        {2, {bob}, fill("ZPBlogVisibel_seeNames", "Bob")},
        {3, {}, localized("ZPBlogVisibel_nonSee")},
        {0, {bob}, localized("ZPBlogVisibel_public")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The calls follow one another on the same composer, so each one must also replace what
        // the last one showed.
        composer->seeVisibel(c.option, c.users, {}, {});
        EXPECT_EQ(composer->visibleLabel->text(), c.shown);
    }
    // The table compares localized text with localized text, so a wrong wording would go unseen
    // there. This pins one real sentence, and with it that the test starts in English.
    EXPECT_EQ(fill("ZPBlogVisibel_nonSeeNames", "Bob"), "All but Bob");

    // Shown whole in the row, in English and in Chinese; the comment switch
    // says what ticking it does, its hint beside it.
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        // The language is stored first and the loaded strings are reset after it. The composer is
        // then rebuilt, because its labels got their words when the form was made.
        platform::UserDefaults::standard().set("kLocalLanguage", std::string(language));
        QV_ZPConstant::sharedConstant().resetlocalized();
        composer->actionQuit();
        settle();
        composer = compose(addMsgVC::kDataText);
        composer->seeVisibel(3, {bob, cy}, {}, {});
        for (int i = 0; i < 50; ++i) {
            clock->advance(0.01);
            platform::RunLoop::main().runOnce(0);
        }
        window->layoutIfNeeded();
        const std::string path = driver->writeSnapshot(std::string("composer_visibility_") + language);
        if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
        const PixelProbe probe(window->snapshot());
        const auto ink = [&](const platform::Rect& r) {
            return probe.count(r, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); });
        };
        const auto& value = composer->visibleLabel;
        const auto valueFrame = driver->visibleFrame(*value);
        EXPECT_EQ(value->text(), fill("ZPBlogVisibel_nonSeeNames", "Bob, Cy"));
        // Compares the label's height with what its text needs at that width, the 1000 standing
        // for unlimited room. The half point forgives rounding: a 34 point frame passes for text
        // needing 34.3 and fails for 35.
        EXPECT_GE(valueFrame.height() + 0.5, value->sizeThatFits({valueFrame.width(), 1000}).height) << "cut";
        EXPECT_GT(ink(valueFrame), 40);
        const auto closed = driver->findByText(localized("ZP_DoNotCommentOnThem"));
        // The space after "ZP_" is part of the key; without it the lookup would ask for a
        // different string.
        const auto hint = driver->findByText(localized("ZP_ EveryoneCanNotComment"));
        ASSERT_TRUE(closed && hint);
        const auto closedFrame = driver->visibleFrame(*closed), hintFrame = driver->visibleFrame(*hint);
        // Measured without a width limit, so the words must fit on one line; the hint below is
        // allowed to wrap within its own width.
        EXPECT_GE(closedFrame.width() + 0.5, closed->sizeThatFits({1000, 1000}).width) << "the switch's words cut";
        EXPECT_GE(hintFrame.x(), closedFrame.maxX()) << "the hint over the switch's words";
        EXPECT_GE(hintFrame.height() + 0.5, hint->sizeThatFits({hintFrame.width(), 1000}).height) << "the hint cut";
        EXPECT_GT(ink(closedFrame), 20);
        EXPECT_GT(ink(hintFrame), 20);
    }
    // Relies on "zh" being the last language of the loop, as its strings are still loaded here.
    EXPECT_EQ(localized("ZP_DoNotCommentOnThem"), "不让评论");
    // Stored language and loaded strings are both put back, since they are shared beyond this
    // test; the last check shows that English is in force again.
    platform::UserDefaults::standard().set("kLocalLanguage", std::string("en"));
    QV_ZPConstant::sharedConstant().resetlocalized();
    EXPECT_EQ(localized("ZP_DoNotCommentOnThem"), "Turn off comments");
}

} // namespace
