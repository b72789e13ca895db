// The player's forms and the rules shared by all: the bubble layout and
// label as one table, the pause and stop notices, the progress strip and
// its seeking on the clock, the plain player's missing end event, the
// loops its callers set, the foreground pause, and a remote AMR fetched
// once for two players.

#include "QV_ZPAudio_QVCellTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "Md5.h"
#include "ProgressView.h"
#include "TypedNotification.h"
#include "ZPAppShellNotifications.h"
#include "ZPMediaCache.h"
#include "ZPMediaNotifications.h"

namespace {

// Records the four player events as words in one list, so a test compares the whole sequence and
// an extra, missing or misplaced event shows up as well as a wrong one.
class AudioPlayerFormsEvents : public QV_AudioPlayerToolDelegate {
public:
    void didAudioOpen() override { events.push_back("open"); }
    void didAudioPlayBegin() override { events.push_back("begin"); }
    void didAudioPause() override { events.push_back("pause"); }
    void didAudioPlayEnd() override { events.push_back("end"); }
    std::vector<std::string> events;
};

} // namespace

// Puts each bubble player under one shared parent and pairs it with its own recorder, so tests
// with two players can tell whose events came.
class AudioPlayerFormsTest : public AudioCellTest {
protected:
    // The base class goes first because the window it provides is used here. The parent must sit
    // in that window: the tests tap its players and read frames in window coordinates, where it
    // starts at y 100.
    void SetUp() override {
        AudioCellTest::SetUp();
        parent = std::make_shared<platform::View>(platform::Rect(0, 100, 320, 60));
        window->addSubview(parent);
    }
    // Builds a left-side player and appends its recorder to `delegates`, so the order of the calls
    // here is the index `eventsOf` takes. Players a test makes through the other init functions
    // have no entry there.
    std::shared_ptr<QV_AudioPlayerTool> bubble(double width = 240) {
        auto tool = QV_AudioPlayerTool::initWithParentFrameIsLeft(parent, platform::Rect(0, 0, width, 40), true);
        auto events = std::make_shared<AudioPlayerFormsEvents>();
        tool->delegate = events;
        delegates.push_back(events);
        return tool;
    }
    // `at` throws when fewer than i + 1 bubbles were made, instead of reading past the end.
    AudioPlayerFormsEvents& eventsOf(size_t i) { return *delegates.at(i); }
    std::shared_ptr<platform::View> parent;
    std::vector<std::shared_ptr<AudioPlayerFormsEvents>> delegates;
};

TEST_F(AudioPlayerFormsTest, TheBubbleLayoutAndTheLabel) {
    using R = platform::Rect;
    struct Case {
        const char* name;
        platform::Size bubble;
        bool isLeft;
        int64_t seconds;
        double screen;
        R icon, label, strip;
    };
    // On the left the strip fills the gap between icon and label: 10 + 24 = 34 up to 50, so 16
    // wide. On the right the label ends at 9 + 60 = 69 and the icon starts 34 before the reach: a
    // reach of 150 gives 116 and a strip of 116 - 69 = 47. Where the icon would start before 69,
    // as at 26 or 44, the strip's width is 0, not negative.
    const std::vector<Case> cases = {
        {"left", {200, 40}, true, 10, 375, R(10, 8, 24, 24), R(50, 8, 60, 24), R(34, 0, 16, 40)},
        {"right, narrow: the bubble's width rules", {60, 37}, false, 30, 375, R(26, 6.5, 24, 24), R(9, 6.5, 60, 24),
         R(69, 0, 0, 37)},
        {"right, 10 s on 375: reach 150", {200, 40}, false, 10, 375, R(116, 8, 24, 24), R(9, 8, 60, 24),
         R(69, 0, 47, 40)},
        {"right, long: the reach stops at 200", {260.7, 40}, false, 60, 375, R(166, 8, 24, 24), R(9, 8, 60, 24),
         R(69, 0, 97, 40)},
        {"right, no length counts 1 s", {200, 40}, false, -5, 375, R(44, 8, 24, 24), R(9, 8, 60, 24), R(69, 0, 0, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = QV_AudioPlayerTool::bubbleLayout(c.bubble, c.isLeft, c.seconds, c.screen);
        EXPECT_EQ(layout.icon, c.icon);
        EXPECT_EQ(layout.label, c.label);
        EXPECT_EQ(layout.strip, c.strip);
    }

    struct Text {
        int64_t seconds;
        bool isCollect;
        const char* text;
    };
    // The plain form raises 0 and negative lengths to one second. The favourites form pads to two
    // digits, so 7 reads 00:07.
    for (const auto& t : std::vector<Text>{{5, false, "5''"}, {0, false, "1''"}, {-5, false, "1''"}, {60, true, "1:00"},
                                           {59, true, "00:59"}, {61, true, "00:61"}, {7, true, "00:07"}}) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(QV_AudioPlayerTool::lengthText(t.seconds, t.isCollect), t.text);
    }

    // A player applies them: the length stored as at least 1, the
    // favourites player without waves.
    auto tool = bubble();
    // Fixes the width the layout is worked out from, so the frame expected below can be taken from
    // the table whatever screen the fixture uses.
    tool->screenWidth = 375;
    tool->setQv_timeLen(-5);
    EXPECT_EQ(tool->qv_timeLen(), 1);
    EXPECT_EQ(tool->qv_timeLenView->text(), "1''");
    tool->setQv_isLeft(false);
    // Same frame as the table's last row although this bubble is 240 wide, not 200: at one second
    // the icon's place comes from the length, 78 - 34 = 44, and not from the bubble's width.
    EXPECT_EQ(tool->qv_waveView->frame(), R(44, 8, 24, 24));
    EXPECT_EQ(tool->qv_waveView->animationImages().size(), 3u);
    auto collect = QV_AudioPlayerTool::initWithParentFrameIsLeftIsCollect(parent, R(0, 0, 200, 40), true, true);
    collect->setQv_timeLen(60);
    EXPECT_EQ(collect->qv_timeLenView->text(), "1:00");
    EXPECT_TRUE(collect->qv_waveView->animationImages().empty());
    ASSERT_TRUE(collect->collectBadge);
    EXPECT_TRUE(collect->collectBadge->image());
    EXPECT_EQ(collect->collectBadge->frame(), R(0, 0, 45, 45));
}

TEST_F(AudioPlayerFormsTest, ASecondPlayerPausesTheFirstAndTheStopNoticeUnloadsAll) {
    const std::string tone = writeTone("pair.wav", audioCellTone(2));
    auto first = bubble();
    auto second = bubble();
    first->setQv_audioFile(tone);
    second->setQv_audioFile(tone);
    // Declared before the watch whose callback writes to it, so it is destroyed after the watch.
    // The raw pointers are only compared, never followed.
    std::vector<const void*> videoPauses;
    auto videoWatch = platform::observe(zpmedia::kAllVideoPlayerPause,
                                        [&](const std::shared_ptr<const void>& from) { videoPauses.push_back(from.get()); });

    first->qv_switch();
    step(0.5);
    EXPECT_TRUE(first->qv_isPlaying());
    second->qv_switch();
    // Runs the loop without moving the clock: the queued events arrive, but neither voice gets any
    // further.
    step(0);
    EXPECT_TRUE(second->qv_isPlaying());
    EXPECT_FALSE(first->qv_isPlaying());
    EXPECT_TRUE(first->isLoaded());
    EXPECT_FALSE(first->qv_waveView->isAnimating());
    EXPECT_FALSE(first->hasProgressTimer());
    EXPECT_EQ(eventsOf(0).events, (std::vector<std::string>{"open", "begin", "pause"}));
    EXPECT_EQ(eventsOf(1).events, (std::vector<std::string>{"open", "begin"}));
    // Each start asks the video players to pause, once, and names the starting player as the
    // sender.
    EXPECT_EQ(videoPauses, (std::vector<const void*>{first.get(), second.get()}));
    EXPECT_EQ(QV_AudioPlayerTool::soundingPlayer(), second);

    // The chat's talk key pauses every voice, as any other medium does.
    platform::post(zpmedia::kAllAudioPlayerPause, std::shared_ptr<const void>());
    // Checked with no step in between: the pause takes effect while the notice is being posted.
    EXPECT_FALSE(second->qv_isPlaying());

    // Starts the second player again so that the stop notice meets one sounding and one paused
    // player. Only 0.5 s of the 2 s tone has been stepped through, so neither can have ended by
    // itself.
    second->qv_switch();
    EXPECT_TRUE(second->qv_isPlaying());
    platform::post(zpappshell::kAllAudioPlayerStop);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_FALSE(second->isLoaded());
    EXPECT_FALSE(second->qv_isPlaying());
    EXPECT_FALSE(QV_AudioPlayerTool::soundingPlayer());
    // Other apps may sound again once a voice has played to its end; the
    // session keeps the loudspeaker in the playback category.
    EXPECT_EQ(platform::AudioSession::shared().category(), platform::AudioSessionCategory::Playback);
    EXPECT_EQ(platform::AudioSession::shared().currentRoute(), platform::AudioRoute::Speaker);
}

TEST_F(AudioPlayerFormsTest, ALongVoiceShowsTheStripAndATapSeeks) {
    const std::string tone = writeTone("long.wav", audioCellTone(10));
    // Both players get the same 10 s file, so what hides or shows the strip is the length set by
    // `setQv_timeLen`: 9 hides it, 10 shows it.
    auto shortOne = bubble();
    shortOne->setQv_timeLen(9);
    shortOne->setQv_audioFile(tone);
    shortOne->qv_switch();
    EXPECT_TRUE(shortOne->qv_isPlaying());
    EXPECT_TRUE(shortOne->qv_pgBGView->isHidden());
    shortOne->qv_stop();

    auto tool = bubble();
    tool->setQv_timeLen(10);
    tool->setQv_audioFile(tone);
    // The right-hand layout is needed for the tap: on the left the strip is just 16 wide, below
    // the 20 asserted further down.
    tool->setQv_isLeft(false);
    tool->qv_switch();
    ASSERT_TRUE(tool->qv_isPlaying());
    EXPECT_FALSE(tool->qv_pgBGView->isHidden());
    EXPECT_TRUE(tool->hasProgressTimer());
    step(2);
    // 2 s of 10 s is 0.2. The tolerance leaves room for a bar that lags the clock by up to 0.2 s.
    EXPECT_NEAR(tool->qv_progressView->progress(), 0.2, 0.02);

    // A tap at three quarters of the strip.
    const auto strip = tool->qv_pgBGView->frameInWindow();
    ASSERT_GT(strip.width(), 20);
    // `tapAt` gives back the view that took the tap, so this also shows that nothing lies over the
    // strip.
    EXPECT_EQ(driver->tapAt({strip.minX() + strip.width() * 0.75, strip.midY()}), tool->qv_pgBGView);
    step(0);
    EXPECT_TRUE(tool->qv_isPlaying());
    // 0.75 of 10 s is 7.5 s. The step before it was 0, so playback has not moved on from the place
    // sought.
    EXPECT_NEAR(tool->qv_player()->currentTime(), 7.5, 0.05);
    EXPECT_NEAR(tool->qv_progressView->progress(), 0.75, 0.01);
    // It plays on from there to the end: the strip goes, the bar is back at 0.
    step(2.6);
    // 7.5 + 2.6 = 10.1 s, just past the end of the file.
    EXPECT_FALSE(tool->qv_isPlaying());
    EXPECT_TRUE(tool->qv_pgBGView->isHidden());
    EXPECT_EQ(tool->qv_progressView->progress(), 0);
    EXPECT_FALSE(tool->hasProgressTimer());
    // Index 1, as `shortOne` took index 0.
    EXPECT_EQ(eventsOf(1).events.back(), "end");
}

TEST_F(AudioPlayerFormsTest, ThePlainAndSimplePlayersAndTheForegroundPause) {
    const std::string tone = writeTone("ring.wav", audioCellTone(0.5));
    // The plain player: sound only, its loops set by the caller, no end told.
    auto ring = QV_AudioPlayerTool::init();
    auto ringEvents = std::make_shared<AudioPlayerFormsEvents>();
    ring->delegate = ringEvents;
    ring->setQv_audioFile(tone);
    ring->qv_open();
    ring->qv_play();
    ASSERT_TRUE(ring->qv_player());
    // Two loops mean two repeats after the first pass: 3 x 0.5 = 1.5 s. The voice therefore still
    // plays at 1.4 s and is over at 1.6 s. The loops are set on the inner player, which has to
    // exist first, hence the assertion above.
    ring->qv_player()->setNumberOfLoops(2);
    step(1.4);
    EXPECT_TRUE(ring->qv_isPlaying());
    step(0.2);
    EXPECT_FALSE(ring->qv_isPlaying());
    EXPECT_EQ(ringEvents->events, (std::vector<std::string>{"open", "begin"}));

    // The simple player: its button, centred, selected while playing.
    auto simple = QV_AudioPlayerTool::initWithParent(parent);
    simple->setQv_audioFile(tone);
    ASSERT_TRUE(simple->pauseBtn);
    // Centred in the parent's own coordinates: (320 - 35) / 2 = 142.5 and (60 - 35) / 2 = 12.5.
    EXPECT_EQ(simple->pauseBtn->frame(), platform::Rect(142.5, 12.5, 35, 35));
    ASSERT_TRUE(driver->tap(simple->pauseBtn));
    EXPECT_TRUE(simple->qv_isPlaying());
    EXPECT_TRUE(simple->pauseBtn->isSelected());

    // Back in the foreground: the loaded player pauses a moment later.
    platform::post(zpappshell::kApplicationWillEnterForeground);
    // The two steps place the pause between 0.05 and 0.11 s after the notice. The tone lasts 0.5
    // s, so the stop in playback cannot be its natural end.
    step(0.05);
    EXPECT_TRUE(simple->qv_isPlaying());
    step(0.06);
    EXPECT_FALSE(simple->qv_isPlaying());
    EXPECT_FALSE(simple->pauseBtn->isSelected());
    EXPECT_TRUE(simple->isLoaded());
}

TEST_F(AudioPlayerFormsTest, ARemoteAmrIsFetchedOnceForTwoPlayersAndSounds) {
    const std::string amr = audioCellAmrBytes(50);
    http.reply("GET", "/voice/twice.amr", TestReply::text(amr));
    const std::string address = http.url("/voice/twice.amr");
    auto first = bubble();
    first->setQv_audioFile(address);
    first->qv_switch();
    EXPECT_TRUE(first->isDownloading());
    ASSERT_TRUE(waitReal([&] { return first->qv_isPlaying(); }));
    const std::string cached = zpmediacache::cachedPathFor(address);
    // The cache holds the bytes as served, not the decoded sound.
    EXPECT_EQ(fileBytes(cached), amr);
    // Nothing is written beside the voice.
    const std::string folder = cached.substr(0, cached.rfind('/'));
    // Demands that a name starts with the address's hash exactly when it is the cache file itself.
    // Files of other addresses may share the folder, but a partial or converted copy named after
    // this hash would fail.
    for (const auto& name : platform::FileSystem::contentsOfDirectory(folder))
        EXPECT_EQ(name.find(platform::md5Hex(address)) == 0, name == zpmediacache::cacheFileName(address)) << name;

    auto second = bubble();
    second->setQv_audioFile(address);
    second->qv_switch();
    // No wait before this check: with the file cached, the second player starts within the call,
    // and the single request below confirms it.
    EXPECT_TRUE(second->qv_isPlaying());
    EXPECT_FALSE(first->qv_isPlaying());
    EXPECT_EQ(http.requestsTo("/voice/twice.amr").size(), 1u);
    // 50 AMR frames of 20 ms make 1.0 s, which the step of 1.01 then passes.
    EXPECT_NEAR(second->qv_player()->duration(), 1.0, 1e-9);
    // Played to its end, the device got the decoded voice (the frames that
    // sound at all), and nothing else.
    step(1.01);
    EXPECT_FALSE(second->qv_isPlaying());
    // Decoded at the device's own rate and channel count, so the samples can be compared one to
    // one with what sounded.
    const auto decoded = platform::decodeAudioFile(
        cached, platform::PcmFormat{platform::AudioOutput::kSampleRate, platform::AudioOutput::kChannels});
    ASSERT_TRUE(decoded);
    std::vector<int16_t> heard;
    const size_t channels = platform::AudioOutput::kChannels;
    // Goes frame by frame, not sample by sample: a frame is dropped only if every channel is 0,
    // and one with a single non-zero channel is kept whole, so the channels stay aligned. The
    // bound leaves out an incomplete last frame.
    for (size_t at = 0; at + channels <= decoded->samples.size(); at += channels) {
        const auto frame = decoded->samples.begin() + static_cast<std::ptrdiff_t>(at);
        if (std::any_of(frame, frame + static_cast<std::ptrdiff_t>(channels), [](int16_t v) { return v != 0; }))
            heard.insert(heard.end(), frame, frame + static_cast<std::ptrdiff_t>(channels));
    }
    // Guards the comparison below: were the decoded voice mostly silence, little or nothing would
    // be left to compare.
    ASSERT_GT(heard.size(), decoded->samples.size() / 2);
    EXPECT_EQ(waitForSounded(heard.size()), heard);
}
