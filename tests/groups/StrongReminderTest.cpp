// The strong reminder as the session's hook shows it: over whatever screen
// is open, vibrating again on each vibration's completion (the manual
// clock) until it is closed, its sound played 7 times (SDL's disk driver),
// one reminder at a time, "enter group" opening the chat, the content and
// the help hint, and how it looks.

#include "GroupInfoTestSupport.h"
#include "Platform/media/MediaAudioTestSupport.h"

#include "AppDelegate.h"
#include "AudioDecoder.h"
#include "AudioOutput.h"
#include "AudioPlayer.h"
#include "AudioSession.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_StrongReminderView.h"
#include "SystemSound.h"
#include "TextView.h"
#include "TimeUtil.h"


namespace {

using ShownReminder = QV_StrongReminderView;

// The reminder, the vibrations and the audio output are process-wide, so each test starts and ends
// by clearing them. Time moves only through advance(), which makes the vibration times exact.
class StrongReminderTest : public GroupInfoTest {
protected:
    void SetUp() override {
        // SDL picks its driver from the environment when audio is opened, so both variables come
        // before anything that could open it. The disk driver writes the played samples to a file,
        // which the first test counts.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", folder.pathOf("device.raw").c_str(), 1);
        resetMedia();
        GroupInfoTest::SetUp();
        // Installs the hooks through which show() brings the reminder up.
        installDesktopAppDelegateHooks();
    }
    void TearDown() override {
        // A test may leave its reminder open. It is closed while the window and clock still exist,
        // so that its vibration loop does not run on into the next test.
        if (auto shown = ShownReminder::shown()) shown->qv_close();
        GroupInfoTest::TearDown();
        resetMedia();
    }
    static void resetMedia() {
        platform::SystemSound::resetForTesting();
        platform::AudioOutput::shared().resetForTesting();
        platform::AudioSession::shared().resetForTesting();
    }
    static Json notice(const std::string& text) { return {{"text", text}, {"time", 1700000000}}; }
    // The reminder as the session shows it, over the key window.
    static std::shared_ptr<ShownReminder> show(const Json& content) {
        // Goes through the hook and not the view's constructor, so the reminder comes with its
        // "enter group" callback. The view is then fetched from shown(), the one current reminder.
        AppDelegateHooks::shared().showStrongReminderView("Ann", "", content, kGroupJid);
        return ShownReminder::shown();
    }
    static size_t vibrations() { return platform::SystemSound::vibrations().size(); }
    // Counts the views on the window itself. shown() can name only one reminder, so it would not
    // reveal an older one left underneath.
    int remindersOnWindow() const {
        int n = 0;
        for (const auto& v : window->subviews())
            if (std::dynamic_pointer_cast<ShownReminder>(v)) ++n;
        return n;
    }
    zpchat::testing::ScratchFolder folder{"strong-reminder"};
};

TEST_F(StrongReminderTest, OverAnyScreenItVibratesUntilClosedAndSoundsSevenTimes) {
    auto page = openPage(teamWithMe(3));
    const double start = clock->monotonicNow();
    auto reminder = show(notice("Fire drill at ten"));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(window->subviews().back(), reminder) << "above every screen";
    EXPECT_EQ(reminder->frame(), window->bounds());
    EXPECT_EQ(vibrations(), 1u);
    // At 0.4 seconds apart, vibrations start at 0, 0.4, 0.8, 1.2 and 1.6, five in all; the sixth
    // is due at 2.0, just after this stop.
    advance(1.9);
    // Each vibration starts as the last one ends.
    ASSERT_EQ(vibrations(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(platform::SystemSound::vibrations()[i] - start, 0.4 * static_cast<double>(i), 1e-6);

    ASSERT_TRUE(reminder->player);
    // The loop count is the number of repeats after the first play, so 6 means 7 plays.
    EXPECT_EQ(reminder->player->numberOfLoops(), 6);
    const double once = reminder->player->duration();
    // Stops 0.05 seconds before the seventh play ends, taking off the 1.9 already passed; the next
    // step ends 0.05 seconds after it. With a sound of 2 seconds, that is 13.95 and then 14.05.
    advance(7 * once - 1.9 - 0.05);
    EXPECT_TRUE(reminder->player && reminder->player->isPlaying());
    advance(0.1);
    EXPECT_FALSE(reminder->player->isPlaying()) << "7 plays, then silence";
    // Decoded at the output's own rate and channel count, so that its samples can be counted
    // against those the device received.
    const auto file = platform::decodeAudioFile(
        ShownReminder::soundPath(), platform::PcmFormat{platform::AudioOutput::kSampleRate, platform::AudioOutput::kChannels});
    ASSERT_TRUE(file);
    size_t soundedOnce = 0;
    // Samples are taken in pairs, one for each channel, and a pair counts if either is not zero.
    // Silence is left out because the device file may also hold silence around the sound, which
    // would spoil an exact count.
    for (size_t at = 0; at + 1 < file->samples.size(); at += 2)
        if (file->samples[at] != 0 || file->samples[at + 1] != 0) soundedOnce += 2;
    ASSERT_GT(soundedOnce, 0u);
    EXPECT_EQ(waitForSoundedSamplesIn(folder.pathOf("device.raw"), 7 * soundedOnce).size(), 7 * soundedOnce);

    const size_t before = vibrations();
    ASSERT_TRUE(driver->tap(reminder->ignoreButton));
    EXPECT_EQ(remindersOnWindow(), 0);
    EXPECT_FALSE(ShownReminder::shown());
    advance(3);
    // Three more seconds would have brought at least seven further vibrations if the loop still
    // ran.
    EXPECT_EQ(vibrations(), before) << "closing ends the repeat";

    // Closing stops a sound still playing.
    auto again = show(notice("Again"));
    ASSERT_TRUE(again && again->player && again->player->isPlaying());
    ASSERT_TRUE(driver->tap(again->ignoreButton));
    EXPECT_FALSE(again->player);
}

TEST_F(StrongReminderTest, OneReminderAtATimeWithOneVibrationLoop) {
    auto first = show(notice("First"));
    advance(0.2);
    auto second = show(notice("Second"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(ShownReminder::shown(), second);
    EXPECT_EQ(remindersOnWindow(), 1);
    EXPECT_FALSE(first->player) << "the earlier sound stopped";
    EXPECT_TRUE(second->player && second->player->isPlaying());
    // Drops the test's own hold on the first reminder, so the rest of the loop cannot depend on
    // the test keeping it alive.
    first.reset();
    advance(1.9);
    // One loop: at 0, 0.4, ... 2.0 since the first.
    EXPECT_EQ(vibrations(), 6u);
    second->qv_close();
    advance(2);
    EXPECT_EQ(vibrations(), 6u);
}

TEST_F(StrongReminderTest, EnterGroupClosesItAndOpensTheGroupsChatWithoutACallbackNothing) {
    teamWithMe(3);
    auto reminder = show(notice("Come in"));
    ASSERT_TRUE(reminder);
    ASSERT_TRUE(driver->tap(reminder->enterButton));
    settle();
    EXPECT_FALSE(ShownReminder::shown());
    auto chat = top<QV_ZPChat_QVViewController>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->roomJid.value_or(""), kGroupJid);

    // Built by hand, without the hook, so nothing is set to run on "enter group". The notice is
    // set before setupUI, which builds the view. The tap must then leave the reminder up, and
    // TearDown closes it.
    auto bare = std::make_shared<ShownReminder>(window->bounds());
    bare->qv_notice = notice("No callback");
    bare->setupUI();
    bare->qv_show();
    ASSERT_TRUE(driver->tap(bare->enterButton));
    EXPECT_EQ(ShownReminder::shown(), bare);
    EXPECT_EQ(remindersOnWindow(), 1);
}

TEST_F(StrongReminderTest, TheContentAndTheHelpHint) {
    struct Case {
        const char* what;
        Json content;
        std::string time, text;
    };
    // The expected times come from the same formatter and not from fixed text, since the wall time
    // of 1700000000 depends on the machine's zone. A missing time or text, or content that is no
    // object at all, leaves the field empty.
    const std::vector<Case> cases = {
        {"time and text", notice("Hello"), TimeUtil::formatDate(1700000000, "yyyy-MM-dd HH:mm:ss"), "Hello"},
        {"no time", Json{{"text", "Only text"}}, "", "Only text"},
        {"no text", Json{{"time", 1700000000}}, TimeUtil::formatDate(1700000000, "yyyy-MM-dd HH:mm:ss"), ""},
        {"no dictionary", Json("just text"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reminder = show(c.content);
        ASSERT_TRUE(reminder);
        EXPECT_EQ(reminder->nameLabel->text(), "Ann");
        EXPECT_EQ(reminder->timeLabel->text(), c.time);
        EXPECT_EQ(reminder->noticeText->text(), c.text);
        EXPECT_FALSE(reminder->noticeText->isEditable());
        reminder->qv_close();
    }
    // Zero is still formatted as a date; only an absent time gives an empty label.
    EXPECT_EQ(ShownReminder::timestampToDate(0), TimeUtil::formatDate(0, "yyyy-MM-dd HH:mm:ss"));

    auto reminder = show(notice("Help"));
    const double height = reminder->bounds().height();
    ASSERT_TRUE(driver->tap(reminder->questionButton));
    ASSERT_EQ(reminder->hintPanels.size(), 1u);
    const auto panel = reminder->hintPanels[0];
    EXPECT_DOUBLE_EQ(panel->frame().x(), 47.5);
    EXPECT_DOUBLE_EQ(panel->frame().height(), 50);
    // By now the panel has come to rest with its top 94 above the reminder's bottom edge; a
    // further 3.1 seconds see it faded out.
    advance(0.31);
    EXPECT_NEAR(panel->frame().y(), height - 94, 1e-6);
    advance(3.1);
    settle();
    EXPECT_NEAR(panel->alpha(), 0, 1e-6);
    // The label does the same as the question button. It adds a panel of its own, while the first
    // stays a subview with alpha 0.
    ASSERT_TRUE(driver->tap(reminder->helpLabel));
    EXPECT_EQ(reminder->hintPanels.size(), 2u) << "each tap a new panel; faded ones stay";
    EXPECT_EQ(panel->superview().get(), static_cast<platform::View*>(reminder.get()));
}

TEST_F(StrongReminderTest, TheSnapshot) {
    auto page = openPage(teamWithMe(3));
    auto reminder = show(notice("Fire drill at ten in the main hall. Everybody takes the stairs."));
    ASSERT_TRUE(reminder);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("strong_reminder");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto isRed = [](platform::Color c) { return c.red > 0.75 && c.green < 0.35 && c.blue < 0.35; };
    const auto isWhite = [](platform::Color c) { return PixelProbe::near(c, platform::Color::whiteColor(), 0.1); };
    // "Enter group": a red disc; "ignore": white strokes on the dark.
    const auto enter = driver->visibleFrame(*reminder->enterButton);
    // A disc fills about 79 % of its square, so asking for half leaves room for the caption. In a
    // 60 by 60 frame that is about 2827 red pixels against a limit of 1800.
    EXPECT_GT(probe.count(enter, isRed), static_cast<int>(enter.width() * enter.height() / 2));
    const auto ignore = driver->visibleFrame(*reminder->ignoreButton);
    EXPECT_GT(probe.count(ignore, isWhite), 20);
    EXPECT_EQ(probe.count(ignore, isRed), 0);
    // The page under it is dimmed: no white left in a corner.
    EXPECT_EQ(probe.count({0, 0, 10, 10}, isWhite), 0);
    // The title bars are white; the text is white on the dark.
    const auto title = driver->visibleFrame(*reminder->titleLabel);
    // Thirty points left of the title, where one of the bars runs.
    EXPECT_TRUE(isWhite(probe.at({title.x() - 30, title.midY()})));
    const auto text = driver->visibleFrame(*reminder->noticeText);
    // Only the top 24 points are counted, where the text begins. The point near the bottom edge
    // must not be white, which rules out a white text background passing as white letters.
    EXPECT_GT(probe.count({text.x(), text.y(), text.width(), 24}, isWhite), 10);
    EXPECT_FALSE(isWhite(probe.at({text.midX(), text.maxY() - 4})));
    // The placeholder avatar stands in the author row.
    const auto head = driver->visibleFrame(*reminder->headView);
    EXPECT_GT(probe.count(head, [](platform::Color c) { return c.red > 0.6; }),
              static_cast<int>(head.width() * head.height() / 3));
}

} // namespace
