// The playback controller: it plays a file to its end on the run loop's
// clock, keeps the labels and the slider in step, seeks where the slider
// is dragged, and tells a failed item by its toast.

#include "MediaVideoTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "Slider.h"
#include "VideoPlayer.h"

namespace {

// The fixture hands each test a controller wired to counters and plain widgets, so a test can wait
// on what the controller reports instead of on fixed delays. A test calls controller(), then
// open(), waits for opened or for a message, and reads the labels, the button and the window's
// pixels. The counters run on for the whole test, over all the controllers made in it.
class QV_ZPVideoPlayer_QVVCTest : public MediaVideoTest {
protected:
    // Widgets and callbacks are attached before the caller can call open(), so the first report is
    // not missed. A second call replaces pauseButton, which then belongs to the newest controller;
    // without a slider the slider member is left as it was.
    std::shared_ptr<QV_ZPVideoPlayer_QVVC> controller(bool withSlider = true) {
        auto c = std::make_shared<QV_ZPVideoPlayer_QVVC>();
        c->init();
        c->delegate = delegateObject;
        c->didOpen = [this] { ++opened; };
        c->didPlayNext = [this] { ++ended; };
        c->qv_timeCur = std::make_shared<platform::Label>();
        c->qv_timeEnd = std::make_shared<platform::Label>();
        pauseButton = std::make_shared<platform::Button>();
        c->setPauseBtn(pauseButton);
        if (withSlider) {
            slider = add(std::make_shared<platform::Slider>(platform::Rect(40, 700, 295, 30)));
            c->setQv_movieTimeControl(slider);
        }
        home->view()->addSubview(c->view());
        c->setFrame(home->view()->bounds());
        return c;
    }
    // Layout comes first so that the snapshot shows the current state. The point lies 300 down,
    // well clear of the slider, which starts at 700.
    platform::Color centre() {
        driver->layout();
        const PixelProbe probe(window->snapshot());
        return probe.at({platform::Screen::width() / 2, 300});
    }

    std::shared_ptr<int> delegateObject = std::make_shared<int>(0);
    std::shared_ptr<platform::Slider> slider;
    std::shared_ptr<platform::Button> pauseButton;
    int opened = 0;
    int ended = 0;
};

TEST_F(QV_ZPVideoPlayer_QVVCTest, PlaysAFileToItsEndKeepingTheLabelsAndTheButton) {
    auto c = controller();
    c->open(clipFile("three.mp4"));
    ASSERT_TRUE(waitFor([&] { return opened == 1; }));
    EXPECT_TRUE(c->isOpened());
    EXPECT_EQ(c->timeLen, 3);
    EXPECT_TRUE(c->isPlaying());
    EXPECT_TRUE(pauseButton->isSelected());
    EXPECT_FALSE(pauseButton->isHidden());

    // Halfway into the three seconds, the small step after this leaves the time near 1.6, which
    // the label must cut to 0:01 and not round to 0:02.
    ASSERT_TRUE(playUntil([&] { return c->mediaPlayer()->currentTime() >= 1.5; }));
    advance(0.1);
    EXPECT_EQ(c->qv_timeCur->text(), "0:01");
    EXPECT_EQ(c->qv_timeEnd->text(), "0:03");
    EXPECT_TRUE(PixelProbe::near(centre(), platform::Color::greenColor())) << PixelProbe::describe(centre());

    ASSERT_TRUE(playUntil([&] { return ended == 1; }));
    EXPECT_FALSE(c->isPlaying());
    EXPECT_FALSE(pauseButton->isSelected());
    // The end leaves the player in place with a mark to rewind, which startPlay() then acts on.
    EXPECT_TRUE(c->isSeekToZeroBeforePlay());
    // Starting again plays from the beginning.
    c->startPlay();
    EXPECT_LT(c->mediaPlayer()->currentTime(), 0.01);
    EXPECT_TRUE(c->isPlaying());
    c->stop();
    EXPECT_FALSE(c->mediaPlayer());
    EXPECT_EQ(c->qv_playerLayerView->superview(), nullptr);
}

TEST_F(QV_ZPVideoPlayer_QVVCTest, ADragToThreeQuartersShowsThePictureDueThereAndRestoresTheRate) {
    auto c = controller();
    c->open(clipFile("drag.mp4"));
    ASSERT_TRUE(waitFor([&] { return opened == 1; }));
    ASSERT_TRUE(playUntil([&] { return c->mediaPlayer()->currentTime() >= 0.3; }));
    // The picture can come later than the clock, so the probe waits until there is one.
    ASSERT_TRUE(waitFor([&] { return c->qv_playerLayerView->image() != nullptr; }));
    EXPECT_TRUE(PixelProbe::near(centre(), platform::Color::redColor())) << PixelProbe::describe(centre());
    // With the maximum at the clip's length the slider's value is a time in seconds: 0.75 of the
    // track is 2.25.
    slider->setMaximumValue(3);

    const platform::Rect thumb = driver->visibleFrame(*slider);
    // The thumb and track rectangles are in the slider's own coordinates, so the frame's origin is
    // added. The drag has to begin on the thumb's middle to take hold of it.
    const double x0 = thumb.x() + slider->thumbRect().midX();
    const double track = slider->trackRect().width();
    const double y = thumb.y() + thumb.height() / 2;
    const double at = thumb.x() + slider->trackRect().x() + track * 0.75;
    driver->drag({x0, y}, {at, y}, 5);
    EXPECT_NEAR(slider->value(), 2.25, 0.1);
    EXPECT_NEAR(c->mediaPlayer()->currentTime(), 2.25, 0.15);
    // The rate saved at the touch (playing) is back.
    EXPECT_TRUE(c->mediaPlayer()->isPlaying());
    // The clock jumps at the seek while the picture follows later; probing at once could still
    // find the old frame.
    ASSERT_TRUE(waitFor([&] { return c->mediaPlayer()->currentPictureTime() >= 2.0; }));
    EXPECT_TRUE(PixelProbe::near(centre(), platform::Color::blueColor())) << PixelProbe::describe(centre());
}

TEST_F(QV_ZPVideoPlayer_QVVCTest, AFailedItemShowsItsToastAndHidesTheButton) {
    HttpTestServer server;
    server.reply("GET", "/gone.mp4", TestReply::text("not here", 404));
    const std::string broken = platform::AppPaths::home() + "/broken.mp4";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(broken, "not a video"));
    const struct {
        std::string source;
        const char* toast;
    } cases[] = {
        {platform::AppPaths::home() + "/missing.mp4", "StreamPlayerViewController_OpenSongFails"},
        {broken, "StreamPlayerViewController_OpenSongFails"},
        {server.url("/gone.mp4"), "StreamPlayerViewController_OpenServerFails"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.source);
        // Emptied for each case, so the comparison below also proves that one failure gives one
        // toast.
        messages.clear();
        auto c = controller(false);
        auto status = std::make_shared<platform::Label>();
        c->setQv_playStatus(status);
        EXPECT_EQ(status->text(), localized("StreamPlayerViewController_Loading"));
        c->open(item.source);
        ASSERT_TRUE(waitFor([&] { return !messages.empty(); }));
        EXPECT_EQ(messages, std::vector<std::string>{localized(item.toast)});
        EXPECT_FALSE(c->isOpened());
        EXPECT_TRUE(pauseButton->isHidden());
        EXPECT_EQ(status->text(), localized("StreamPlayerViewController_ReadFailure"));
        EXPECT_EQ(opened, 0);
        c->stop();
    }
}

TEST_F(QV_ZPVideoPlayer_QVVCTest, EdgeCasesOfOpeningAndTheTimeText) {
    auto c = controller(false);
    c->open("");
    EXPECT_FALSE(c->mediaPlayer());
    const std::string file = clipFile("twice.mp4");
    c->open(file);
    auto first = c->mediaPlayer();
    c->open(file);
    // Opening the file that is already open keeps the same player, and so opened stays at 1 even
    // after the window has settled.
    EXPECT_EQ(c->mediaPlayer(), first);
    EXPECT_FALSE(c->isNeed90());
    ASSERT_TRUE(waitFor([&] { return opened == 1; }));
    driver->settle();
    EXPECT_EQ(opened, 1);

    auto portrait = controller(false);
    portrait->open(clipFile("clip-isPortrait.mp4"));
    // Read straight after open(), with no wait for the clip to be ready.
    EXPECT_TRUE(portrait->isNeed90());
    EXPECT_EQ(portrait->qv_playerLayerView->transform(), platform::AffineTransform::rotation(M_PI / 2));

    // Fractions are dropped, minutes are not padded and seconds take two digits: 75.4 gives 1:15.
    for (const auto& [seconds, text] : std::vector<std::pair<double, std::string>>{
             {0, "0:00"}, {5.9, "0:05"}, {59, "0:59"}, {60, "1:00"}, {75.4, "1:15"}, {600, "10:00"}})
        EXPECT_EQ(QV_ZPVideoPlayer_QVVC::formatTime(seconds), text) << seconds;
}

} // namespace
