// The voice player on its own: the phone's AMR-NB recordings play, the
// events come in order on the run loop, a new file or a stop drops what
// was queued for the old one, downloads are cached and a failed one
// plays nothing, and the proximity sensor moves the sound to the earpiece.

#include "QV_ZPAudio_QVCellTestSupport.h"

#include "AppPaths.h"
#include "Md5.h"
#include "ZPMediaCache.h"

namespace {

class AudioPlayerToolEvents : public QV_AudioPlayerToolDelegate {
public:
    void didAudioOpen() override { events.push_back("open"); }
    void didAudioPlayBegin() override { events.push_back("begin"); }
    void didAudioPlayEnd() override { events.push_back("end"); }
    std::vector<std::string> events;
};

} // namespace

class AudioPlayerToolTest : public AudioCellTest {
protected:
    void SetUp() override {
        AudioCellTest::SetUp();
        parent = std::make_shared<platform::View>(platform::Rect(0, 0, 200, 37));
        tool = QV_AudioPlayerTool::initWithParentFrameIsLeft(parent, platform::Rect(0, 0, 120, 37), true);
        events = std::make_shared<AudioPlayerToolEvents>();
        tool->delegate = events;
    }
    std::shared_ptr<platform::View> parent;
    std::shared_ptr<QV_AudioPlayerTool> tool;
    std::shared_ptr<AudioPlayerToolEvents> events;
};

TEST_F(AudioPlayerToolTest, AnAmrRecordingPlaysItsLengthWithItsEventsOnTheRunLoop) {
    // 40 frames of 20 ms, as the phone writes them.
    const std::string path = writeFile("rec.amr", audioCellAmrBytes(40));
    const auto decoded = platform::decodeAudioFile(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sampleRate, 8000);
    EXPECT_NEAR(decoded->duration(), 0.8, 1e-9);

    tool->setQv_audioFile(path);
    tool->qv_switch();
    // Played at once, told on the loop.
    EXPECT_TRUE(tool->qv_isPlaying());
    EXPECT_TRUE(events->events.empty());
    step(0);
    EXPECT_EQ(events->events, (std::vector<std::string>{"open", "begin"}));
    step(0.79);
    EXPECT_EQ(events->events.size(), 2u);
    step(0.02);
    EXPECT_EQ(events->events, (std::vector<std::string>{"open", "begin", "end"}));
    // Loaded still: the next play opens nothing.
    tool->qv_switch();
    step(0);
    EXPECT_EQ(events->events.back(), "begin");
    EXPECT_EQ(std::count(events->events.begin(), events->events.end(), "open"), 1);
    // The sound reached the device.
    EXPECT_FALSE(waitForSounded(2).empty());
}

TEST_F(AudioPlayerToolTest, AnotherFileOrAStopDropsWhatWasQueuedAndTheLabelShowsAtLeastOneSecond) {
    tool->setQv_timeLen(0);
    EXPECT_EQ(tool->qv_timeLenView->text(), "1''");
    tool->setQv_timeLen(12);
    EXPECT_EQ(tool->qv_timeLenView->text(), "12''");

    const std::string a = writeTone("a.wav", audioCellTone(0.2));
    tool->setQv_audioFile(a);
    tool->qv_switch();
    EXPECT_TRUE(tool->isLoaded());
    // The same file again changes nothing; another stops the playback, and
    // the events queued for the first file never come.
    tool->setQv_audioFile(a);
    EXPECT_TRUE(tool->qv_isPlaying());
    tool->setQv_audioFile(writeTone("b.wav", audioCellTone(0.2)));
    EXPECT_FALSE(tool->qv_isPlaying());
    EXPECT_FALSE(tool->isLoaded());
    step(0.5);
    EXPECT_TRUE(events->events.empty());

    tool->qv_switch();
    step(0.1);
    tool->qv_stop();
    EXPECT_FALSE(tool->isLoaded());
    EXPECT_FALSE(tool->qv_waveView->isAnimating());
    step(0.5);
    EXPECT_EQ(events->events, (std::vector<std::string>{"open", "begin"}));
    // Stopping a player with nothing loaded does nothing.
    tool->qv_stop();
    EXPECT_FALSE(tool->isLoaded());
}

TEST_F(AudioPlayerToolTest, ADownloadIsCachedOnceAndAFailedOnePlaysNothing) {
    const std::string wav = fileBytes(writeTone("d.wav", audioCellTone(0.2)));
    http.reply("GET", "/d.wav", TestReply::text(wav));
    http.reply("GET", "/gone.amr", TestReply::text("no such voice", 404));
    http.reply("GET", "/junk.amr", TestReply::text("this is no sound at all"));

    tool->setQv_audioFile(http.url("/gone.amr"));
    tool->qv_switch();
    EXPECT_TRUE(tool->isDownloading());
    EXPECT_TRUE(tool->qv_waitView->isAnimating());
    ASSERT_TRUE(waitReal([&] { return !tool->isDownloading(); }));
    EXPECT_FALSE(tool->qv_waitView->isAnimating());
    EXPECT_FALSE(tool->isLoaded());
    EXPECT_FALSE(platform::FileSystem::exists(QV_AudioPlayerTool::cachePathForURL(http.url("/gone.amr"))));

    tool->setQv_audioFile(http.url("/junk.amr"));
    tool->qv_switch();
    ASSERT_TRUE(waitReal([&] { return !tool->isDownloading(); }));
    EXPECT_FALSE(tool->isLoaded());
    EXPECT_FALSE(platform::FileSystem::exists(QV_AudioPlayerTool::cachePathForURL(http.url("/junk.amr"))));
    step(0);
    EXPECT_TRUE(events->events.empty());

    tool->setQv_audioFile(http.url("/d.wav"));
    tool->qv_switch();
    ASSERT_TRUE(waitReal([&] { return tool->qv_isPlaying(); }));
    const std::string cached = QV_AudioPlayerTool::cachePathForURL(http.url("/d.wav"));
    EXPECT_EQ(cached, zpmediacache::cachedPathFor(http.url("/d.wav")));
    EXPECT_EQ(cached.substr(cached.rfind('/') + 1), platform::md5Hex(http.url("/d.wav")) + ".wav");
    EXPECT_EQ(fileBytes(cached), wav);
    // Stopped and played again: from the cache, no second download.
    tool->qv_stop();
    tool->qv_switch();
    EXPECT_TRUE(tool->qv_isPlaying());
    EXPECT_EQ(http.requestsTo("/d.wav").size(), 1u);
}

TEST_F(AudioPlayerToolTest, WhilePlayingTheProximitySensorSwitchesEarpieceAndLoudspeaker) {
    auto& sensor = platform::ProximitySensor::shared();
    auto& session = platform::AudioSession::shared();
    tool->setQv_isOpenProximityMonitoring(true);
    EXPECT_FALSE(sensor.isMonitoringEnabled());
    tool->setQv_audioFile(writeTone("p.wav", audioCellTone(1.0)));
    tool->qv_switch();
    EXPECT_TRUE(sensor.isMonitoringEnabled());
    EXPECT_EQ(session.currentRoute(), platform::AudioRoute::Speaker);
    sensor.setObjectNear(true);
    EXPECT_EQ(session.currentRoute(), platform::AudioRoute::Receiver);
    sensor.setObjectNear(false);
    EXPECT_EQ(session.currentRoute(), platform::AudioRoute::Speaker);
    sensor.setObjectNear(true);
    // The end turns the sensor off and the sound back to the loudspeaker.
    step(1.01);
    EXPECT_FALSE(sensor.isMonitoringEnabled());
    EXPECT_EQ(session.currentRoute(), platform::AudioRoute::Speaker);

    // Without monitoring the sensor stays off.
    tool->setQv_isOpenProximityMonitoring(false);
    tool->qv_switch();
    EXPECT_TRUE(tool->qv_isPlaying());
    EXPECT_FALSE(sensor.isMonitoringEnabled());
}
