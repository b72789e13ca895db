// The recorder's merge on real files and the manual clock: segments become
// one movie at 30 frames a second while the percent overlay counts, a
// chosen track (fetched first from a loopback server) replaces the clip's
// sound with its first seconds, the preview opens on the finished file only,
// failures say so and keep the segments for another try, and send hands the
// clip to the composer as a short-video post.

#include "MergeTestSupport.h"

#include "AppPaths.h"
#include "AudioDecoder.h"
#include "AudioPlayer.h"
#include "Button.h"
#include "Label.h"
#include "MediaDecoder.h"
#include "MediaTestSignals.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "VideoPlayer.h"
#include "WavFile.h"
#include "addMsgVC.h"

#include <gtest/gtest.h>

namespace {

using namespace mediatestsignals;

// The tone recorded in the segments themselves. It differs from the chosen track's sound, so a
// test can measure whether any of it is left after the mix.
constexpr double kMergeOwnToneHz = 3000;

TEST_F(RecordVideoMergeTest, SegmentsBecomeOneMovieWhileThePercentCountsThenThePreviewOpens) {
    openRecorder();
    // Length and colour tell the segments apart and fix their order: 4 red seconds and 6 blue ones
    // make 10, and the frame at second 7, 3 seconds into the second segment, must be blue.
    const std::vector<std::string> segments = {segment("seg-a.mov", 4, platform::Color::redColor(), kMergeOwnToneHz),
                                               segment("seg-b.mov", 6, platform::Color::blueColor(), kMergeOwnToneHz)};
    merge(segments);
    ASSERT_TRUE(recorder->exportContent);
    EXPECT_FALSE(recorder->exportContent->isHidden());
    EXPECT_EQ(recorder->exportPro->text(), "0%");
    EXPECT_TRUE(recorder->exportTimer);
    EXPECT_FALSE(driver->writeSnapshot("merge-overlay").empty());
    // The white ring of the percent, centred 10 points above the middle,
    // on the recorder's black.
    driver->layout();
    const PixelProbe shown(window->snapshot());
    const platform::Rect overlay = recorder->exportContent->frame();
    const double centreX = overlay.midX(), centreY = overlay.midY() - 10;
    // The points 24 above and 24 left of the centre lie on the ring. The third is 15 away in both
    // directions, about 21 in a straight line, so it falls inside the ring and must be black.
    EXPECT_TRUE(PixelProbe::near(shown.at({centreX, centreY - 24}), platform::Color::whiteColor(), 0.1));
    EXPECT_TRUE(PixelProbe::near(shown.at({centreX - 24, centreY}), platform::Color::whiteColor(), 0.1));
    EXPECT_TRUE(PixelProbe::near(shown.at({centreX - 15, centreY - 15}), platform::Color::blackColor(), 0.1));

    // Starting with the text already checked makes back() valid on the first poll. The condition
    // below does two jobs: it records each change of the text and tells whether the preview is
    // open.
    std::vector<std::string> percents{"0%"};
    ASSERT_TRUE(runExportUntil(
        [&] {
            if (percents.back() != recorder->exportPro->text()) percents.push_back(recorder->exportPro->text());
            return previewing();
        },
        &percents));
    // Counted up, and no longer refreshed once the merge ended.
    EXPECT_EQ(percents.back(), "100%");
    // stoi stops at the percent sign, so the texts are compared as numbers; as text, "9%" would
    // come after "10%".
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_LT(std::stoi(percents[i - 1]), std::stoi(percents[i])) << percents[i];
    EXPECT_FALSE(recorder->exportTimer);
    EXPECT_TRUE(recorder->exportContent->isHidden());

    const std::string movie = recorder->outputFileName;
    EXPECT_EQ(movie.rfind(FileInfo::temporaryMediaFolder(), 0), 0u) << movie;
    auto decoder = platform::MediaDecoder::open(movie);
    ASSERT_NE(decoder, nullptr);
    EXPECT_NEAR(decoder->info().duration, 10, 0.1);
    EXPECT_NEAR(decoder->info().frameRate, 30, 0.01);
    EXPECT_EQ(decoder->info().width, 64);
    auto late = platform::videoFrameAt(movie, 7);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(PixelProbe::near(late->pixel(32, 24), platform::Color::blueColor(), 0.08));

    // The capture preview on that file, playing 0.2 s later.
    EXPECT_EQ(recorder->player->type, 2);
    EXPECT_TRUE(recorder->player->isPreview);
    EXPECT_TRUE(recorder->player->isShowHide);
    EXPECT_EQ(recorder->player->videoFile(), movie);
    // The inner player does not exist until the start delay has passed on the manual clock.
    EXPECT_FALSE(recorder->player->player);
    advance(QV_ZPVideoPlayer::kStartDelay);
    settle();
    ASSERT_TRUE(recorder->player->player);
    // It plays with the clip's sound, which keeps to the picture.
    auto playback = recorder->player->player;
    ASSERT_TRUE(playUntil([&] { return playback->isOpened() && playback->isPlaying(); }, 5));
    ASSERT_TRUE(playback->sound());
    EXPECT_TRUE(playback->sound()->isPlaying());
    EXPECT_EQ(playback->sound()->path(), movie);
    // The condition never holds and the result is not checked: the call just lets playback run on,
    // so that the positions of sound and picture are compared in mid-play and not at the start.
    playUntil([] { return false; }, 1);
    EXPECT_NEAR(playback->sound()->currentTime(), playback->mediaPlayer()->currentTime(), 0.1);
    recorder->player->qv_switch();
    EXPECT_FALSE(playback->sound()->isPlaying()) << "paused with the picture";
}

TEST_F(RecordVideoMergeTest, AChosenTrackIsFetchedAndItsFirstSecondsReplaceTheClipsSound) {
    openRecorder();
    // At 12 seconds the track is longer than the 10-second movie, so it can cover the whole
    // picture and its end has to be cut.
    const std::string trackFile = platform::AppPaths::home() + "/track.wav";
    ASSERT_TRUE(platform::writeWavFile(trackFile, steppedTone(12)));
    tracks.reply("GET", "/music/track.wav", TestReply::text(readAll(trackFile)));
    const std::string address = tracks.url("/music/track.wav");
    recorder->audioPlayer = QV_AudioPlayerTool::init();
    recorder->audioPlayer->setQv_audioFile(address);

    merge({segment("seg-a.mov", 4, platform::Color::redColor(), kMergeOwnToneHz),
           segment("seg-b.mov", 6, platform::Color::blueColor(), kMergeOwnToneHz)});
    // Read before the export has run: the mix goes to a file of its own, and outputFileName names
    // that one afterwards.
    const std::string merged = recorder->outputFileName;
    ASSERT_TRUE(runExportUntil([&] { return previewing(); }));

    // Fetched once into the user's media cache, under the player's name.
    EXPECT_EQ(tracks.requestsTo("/music/track.wav").size(), 1u);
    const std::string cached = QV_AudioPlayerTool::cachePathForURL(address);
    EXPECT_EQ(cached.rfind(FileInfo::temporaryMediaFolder(), 0), 0u) << cached;
    EXPECT_EQ(readAll(cached), readAll(trackFile));

    const std::string mixed = recorder->outputFileName;
    EXPECT_NE(mixed, merged);
    EXPECT_EQ(recorder->player->videoFile(), mixed);
    auto decoder = platform::MediaDecoder::open(mixed);
    ASSERT_NE(decoder, nullptr);
    EXPECT_NEAR(decoder->info().duration, 10, 0.1);
    EXPECT_NEAR(decoder->info().frameRate, 30, 0.01);
    auto audio = platform::decodeAudioFile(mixed, platform::PcmFormat{kRate, 1});
    ASSERT_TRUE(audio.has_value());
    EXPECT_NEAR(audio->duration(), 10, 0.1);
    const auto sound = firstChannel(*audio);
    const auto reference = firstChannel(steppedTone(12));
    // 3.9 lies just before the join of the segments at 4 seconds and 8.5 well behind it, so the
    // track has to run on across the join without starting again. Correlation is used because
    // coding changes the single samples.
    for (double from : {0.5, 3.9, 8.5}) EXPECT_GT(bestCorrelation(sound, reference, from, 0.1), 0.97) << from;
    // Measured at 1.3, 5.3 and 9.3 seconds, so in both segments. Less than 2% of kAmplitude may be
    // left: the clip's sound is replaced, not blended.
    for (int second : {1, 5, 9})
        EXPECT_LT(amplitudeAt(sound, kMergeOwnToneHz, second + 0.3), kAmplitude * 0.02) << second;
}

TEST_F(RecordVideoMergeTest, AFailedMergeOrMixSaysSoKeepsTheSegmentsAndOpensNoPreview) {
    openRecorder();
    const std::string one = segment("seg-one.mov", 1, platform::Color::greenColor(), kMergeOwnToneHz);
    tracks.reply("GET", "/music/text.mp3", TestReply::text("no sound in here"));
    struct Case {
        const char* what;
        std::string output;
        std::string track;
        const char* key;
    };
    // An empty output asks for a fresh file name, an empty track for no audio player. The missing
    // track has no reply set up here, while text.mp3 is served but holds no sound; both must end
    // in the same message.
    const std::vector<Case> cases = {
        {"an output that cannot be written", platform::AppPaths::home() + "/no-such-folder/out.mp4", "",
         QV_ZPRecordVideo_QVVC::kExportFailedKey},
        {"a track that cannot be fetched", "", tracks.url("/music/missing.mp3"),
         QV_ZPRecordVideo_QVVC::kMusicFailedKey},
        {"a track without sound", "", tracks.url("/music/text.mp3"), QV_ZPRecordVideo_QVVC::kMusicFailedKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases wait for the same message, so old tips are removed first, or the third case
        // could pass on the tip of the second. The loop runs over a copy, because removing a view
        // changes the window's own list.
        const auto shown = window->subviews();
        for (const auto& v : shown)
            if (std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) v->removeFromSuperview();
        // The case before left its segment and its ticks in the recorder. Clearing them makes the
        // checks below prove that this failure put them back.
        recorder->urlArray.clear();
        recorder->timerNum = 0;
        recorder->audioPlayer.reset();
        if (!c.track.empty()) {
            recorder->audioPlayer = QV_AudioPlayerTool::init();
            recorder->audioPlayer->setQv_audioFile(c.track);
        }
        recorder->outputFileName = c.output.empty() ? FileInfo::getUUIDFileName("mp4") : c.output;
        recorder->mergeAndExportVideos({one}, recorder->outputFileName);
        const auto tipKey = localized(c.key);
        ASSERT_TRUE(runExportUntil([&] {
            const auto shown = tips();
            return std::find(shown.begin(), shown.end(), tipKey) != shown.end();
        }));
        settle();
        EXPECT_FALSE(previewing());
        EXPECT_FALSE(recorder->exportTimer);
        EXPECT_TRUE(recorder->exportContent->isHidden());
        // Back as a paused clip of one second: complete tries again.
        EXPECT_EQ(recorder->urlArray, std::vector<std::string>{one});
        // A tick is 0.01 s, so the one-second segment counts as 100.
        EXPECT_EQ(recorder->timerNum, 100);
    }
    // The try again, with the track fetchable now.
    recorder->audioPlayer.reset();
    // The list put back by the last failure is merged as it stands, which shows that the kept
    // segment is still usable.
    merge(recorder->urlArray);
    ASSERT_TRUE(runExportUntil([&] { return previewing(); }));
    EXPECT_TRUE(platform::MediaDecoder::open(recorder->player->videoFile()));
}

TEST_F(RecordVideoMergeTest, SendPushesTheComposerAsAShortVideoAndCloseLeavesTheClip) {
    openRecorder();
    const std::string one = segment("seg-one.mov", 1, platform::Color::greenColor());
    // Close has to come first: it leaves the recorder on top, ready for another merge, while send
    // puts the composer there.
    for (bool send : {false, true}) {
        SCOPED_TRACE(send ? "send" : "close");
        merge({one});
        ASSERT_TRUE(runExportUntil([&] { return previewing(); }));
        const std::string clip = recorder->outputFileName;
        // Playing 0.2 s later; its close and send buttons 0.2 s after that.
        advance(QV_ZPVideoPlayer::kStartDelay);
        settle();
        advance(QV_ZPVideoPlayer::kStartDelay);
        settle();
        if (send) {
            EXPECT_FALSE(driver->writeSnapshot("preview").empty());
        }
        ASSERT_TRUE(driver->tap(send ? recorder->player->sendBtn : recorder->player->disBtn));
        settle();
        // Both ways out drop the player and its view, but the file must stay, since the composer
        // refers to it by its path.
        EXPECT_FALSE(recorder->player);
        EXPECT_FALSE(recorder->playerView);
        EXPECT_TRUE(platform::FileSystem::exists(clip));
        if (!send) {
            EXPECT_EQ(top(), recorder);
            continue;
        }
        advance(platform::ViewController::kTransitionDuration);
        // The cast gives null when another screen is on top, so the check after it also proves
        // which screen was pushed.
        auto composer = std::dynamic_pointer_cast<addMsgVC>(top());
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->qv_videoFile, clip);
        EXPECT_TRUE(composer->qv_isShortVideo);
        EXPECT_EQ(composer->dataType, addMsgVC::kDataVideo);
    }
}

} // namespace
