// Segments merged into one movie: in order, each at the cursor its
// predecessors' lengths leave, at 30 frames a second, the size capped by the
// export's box; segments that cannot be read left out; cancelling and
// failing leave no file; the packet-copying form for like segments.

#include "AudioDecoder.h"
#include "FileSystem.h"
#include "MediaDecoder.h"
#include "MediaVideoTestSupport.h"
#include "MovieMerge.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using mediatest::looksLike;

constexpr double kMovieMergeToneHz = 1000;

// Builds segments that can be told apart after a merge: the solid colour shows which segment a
// picture came from, and the optional tone which one a stretch of sound came from.
class MovieMergeTest : public mediatest::VideoTest {
protected:
    // A clip of one colour all over at 10 frames a second, with a tone
    // when asked.
    std::string clip(const std::string& name, int frames, platform::Color color, std::optional<double> toneHz) {
        mediatest::VideoClip clip;
        clip.width = 64;
        clip.height = 48;
        clip.frames = frames;
        clip.toneHz = toneHz;
        clip.color = [color](int, int, int) { return color; };
        const std::string path = folder.pathOf(name);
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }

    // Counts by decoding to the end rather than trusting the header. A file that does not open
    // counts as 0.
    static int picturesIn(const std::string& path) {
        auto decoder = platform::MediaDecoder::open(path);
        int count = 0;
        while (decoder && decoder->nextFrame()) ++count;
        return count;
    }

    // The mean absolute level of the first channel over [from, to) seconds.
    static double levelOf(const platform::PcmAudio& audio, double from, double to) {
        // Seconds become frame indices, and the end is clamped to the sound's length. Samples are
        // interleaved, so stepping by the channel count stays on the first channel. A range beyond
        // the end gives 0, which looks like silence.
        const auto first = static_cast<size_t>(from * audio.sampleRate);
        const auto last = std::min(audio.frames(), static_cast<size_t>(to * audio.sampleRate));
        double sum = 0;
        for (size_t i = first; i < last; ++i) sum += std::abs(audio.samples[i * static_cast<size_t>(audio.channels)]);
        return last > first ? sum / static_cast<double>(last - first) : 0;
    }
};

// Ten and fifteen pictures at 10 a second last 1.0 and 1.5 seconds, so the movie lasts 2.5 seconds
// and holds 2.5 x 30 = 75 pictures, each source picture shown three times.
TEST_F(MovieMergeTest, SegmentsFollowEachOtherAtThirtyFramesASecond) {
    platform::MovieMerge merge;
    merge.segments = {clip("a.mov", 10, platform::Color::redColor(), kMovieMergeToneHz),
                      "file://" + clip("b.mov", 15, platform::Color::blueColor(), std::nullopt)};
    merge.outputPath = folder.pathOf("merged.mov");
    std::vector<double> shares;
    merge.progress = [&](double share) { shares.push_back(share); };
    const auto result = platform::mergeMovies(merge);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.segments, 2);
    EXPECT_NEAR(result.duration, 2.5, 0.02);
    EXPECT_EQ(result.width, 64);
    EXPECT_EQ(result.height, 48);
    ASSERT_FALSE(shares.empty());
    // Equal neighbours pass, so progress may stand still but not go back. The last share has to be
    // exactly 1.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);

    auto movie = platform::MediaDecoder::open(merge.outputPath);
    ASSERT_NE(movie, nullptr);
    EXPECT_NEAR(movie->info().duration, 2.5, 0.05);
    EXPECT_NEAR(movie->info().frameRate, 30, 0.01);
    EXPECT_EQ(movie->info().width, 64);
    EXPECT_EQ(picturesIn(merge.outputPath), 75);
    // 0.95 and 1.05 lie on either side of the join at 1.0, so a cursor off by more than 0.05
    // seconds shows the wrong colour.
    for (auto [at, color] : {std::pair{0.5, platform::Color::redColor()}, {0.95, platform::Color::redColor()},
                             {1.05, platform::Color::blueColor()}, {2.4, platform::Color::blueColor()}}) {
        auto picture = platform::videoFrameAt(merge.outputPath, at);
        ASSERT_NE(picture, nullptr) << at;
        EXPECT_TRUE(looksLike(picture->pixel(32, 24), color)) << at;
    }
    // The first segment's tone for its second, then the second's silence.
    const auto sound = platform::decodeAudioFile(merge.outputPath);
    ASSERT_TRUE(sound.has_value());
    // Checked before the levels, because sound that stopped after the first segment would also
    // measure as silent.
    EXPECT_NEAR(sound->duration(), 2.5, 0.05);
    // Levels are in 16-bit sample units. The windows keep 0.1 seconds away from the join and the
    // ends, where a small shift of the sound would blur the result.
    EXPECT_GT(levelOf(*sound, 0.1, 0.9), 5000);
    EXPECT_LT(levelOf(*sound, 1.1, 2.4), 50);
}

// The box has a long and a short side and turns with the picture. The scale is the smaller of the
// two ratios, and at most 1: 2560 x 1000 gives min(1280/2560, 720/1000) = 0.5, hence 1280 x 500,
// while 368 x 800 already fits and stays.
TEST_F(MovieMergeTest, TheBoxCapsTheSizeAndNeverEnlarges) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    for (const Case& c : {Case{368, 800, 368, 800}, Case{640, 480, 640, 480}, Case{1920, 1080, 1280, 720},
                          Case{1080, 1920, 720, 1280}, Case{2000, 2000, 720, 720}, Case{2560, 1000, 1280, 500}}) {
        int width = 0, height = 0;
        platform::movieMergeRenderSize(c.width, c.height, 1280, 720, &width, &height);
        EXPECT_EQ(width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.expectedHeight) << c.width << "x" << c.height;
    }
    // A picture larger than the box is scaled down into it.
    platform::MovieMerge merge;
    merge.segments = {clip("big.mov", 3, platform::Color::greenColor(), std::nullopt)};
    merge.outputPath = folder.pathOf("small.mov");
    // For the 64 x 48 clip the ratios are 32/64 and 32/48; the smaller, 0.5, gives 32 x 24.
    merge.maxLongSide = 32;
    merge.maxShortSide = 32;
    ASSERT_TRUE(platform::mergeMovies(merge).ok);
    auto movie = platform::MediaDecoder::open(merge.outputPath);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->info().width, 32);
    EXPECT_EQ(movie->info().height, 24);
}

TEST_F(MovieMergeTest, UnreadableSegmentsAreLeftOutAndNoneLeavesNoFile) {
    const std::string good = clip("good.mov", 5, platform::Color::redColor(), std::nullopt);
    const std::string broken = folder.pathOf("broken.mov");
    ASSERT_TRUE(platform::FileSystem::writeAtomically(broken, "not a movie"));
    platform::MovieMerge merge;
    // The readable segment stands between a file that is no movie and a path that does not exist,
    // so a failure before or after it must not cost the rest. Only the segment used is counted,
    // and the cursor does not move for the others: 5 pictures, 0.5 seconds.
    merge.segments = {broken, good, folder.pathOf("missing.mov")};
    merge.outputPath = folder.pathOf("out.mov");
    auto result = platform::mergeMovies(merge);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.segments, 1);
    EXPECT_NEAR(result.duration, 0.5, 0.02);

    // With nothing readable the merge fails with a reason and must not leave an empty movie
    // behind.
    merge.segments = {broken, folder.pathOf("missing.mov")};
    merge.outputPath = folder.pathOf("none.mov");
    result = platform::mergeMovies(merge);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(platform::FileSystem::exists(merge.outputPath));

    // An output that cannot be written; the segments' length is told still.
    merge.segments = {good};
    // The folder does not exist, so the failure comes from the output while the segment itself is
    // fine.
    merge.outputPath = folder.pathOf("no-such-folder/out.mov");
    result = platform::mergeMovies(merge);
    EXPECT_FALSE(result.ok);
    EXPECT_NEAR(result.segmentSeconds, 0.5, 0.02);
}

TEST_F(MovieMergeTest, ExportRunsOnAWorkerAndCancellingDropsTheFile) {
    platform::MovieMerge merge;
    merge.segments = {clip("a.mov", 5, platform::Color::redColor(), std::nullopt)};
    merge.outputPath = folder.pathOf("async.mov");
    std::optional<platform::MovieMergeResult> result;
    // The handle is kept in a variable, since letting go of it would cancel the export.
    auto task = platform::MovieExport::start(merge, [&](const platform::MovieMergeResult& r) { result = r; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok);
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->progress(), 1.0);

    merge.outputPath = folder.pathOf("cancelled.mov");
    bool called = false;
    auto cancelled = platform::MovieExport::start(merge, [&](const platform::MovieMergeResult&) { called = true; });
    cancelled->cancel();
    // A cancelled export still reaches its finished state. Waiting for that comes before the
    // checks, as the worker could otherwise still be busy with the file.
    ASSERT_TRUE(waitFor([&] { return cancelled->isFinished(); }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(platform::FileSystem::exists(merge.outputPath));

    // Dropping the handle cancels too.
    merge.outputPath = folder.pathOf("dropped.mov");
    // Reuses the flag, which the cancelled export has left false.
    platform::MovieExport::start(merge, [&](const platform::MovieMergeResult&) { called = true; }).reset();
    // No handle is left to ask, so the whole pool is waited for. The loop is drained after that,
    // not before: a callback the worker had posted would then have run and set the flag.
    platform::WorkerPool::shared().waitIdle();
    while (loop().runOnce(0)) {
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(platform::FileSystem::exists(merge.outputPath));
}

TEST_F(MovieMergeTest, CopyingFormJoinsLikeSegmentsPacketForPacket) {
    platform::MovieMerge merge;
    merge.segments = {clip("a.mov", 10, platform::Color::redColor(), kMovieMergeToneHz),
                      clip("b.mov", 5, platform::Color::blueColor(), kMovieMergeToneHz)};
    merge.outputPath = folder.pathOf("copied.mov");
    const auto result = platform::concatenateMovies(merge);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.segments, 2);
    EXPECT_EQ(picturesIn(merge.outputPath), 15);
    auto movie = platform::MediaDecoder::open(merge.outputPath);
    ASSERT_NE(movie, nullptr);
    EXPECT_NEAR(movie->info().duration, 1.5, 0.05);
    // 1.2 seconds is 0.2 into the second segment, so blue shows that its packets were shifted by
    // the first one's length.
    auto late = platform::videoFrameAt(merge.outputPath, 1.2);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(looksLike(late->pixel(32, 24), platform::Color::blueColor()));
}

} // namespace
