// The media converter on real files read back with the ffmpeg libraries:
// the video cut to the first audio file's length, the whole video without
// one, the logo in the written frames, stills every few seconds, the second
// sound blended in at half level, the size reduced to multiples of 16, the
// progress seen by the main loop while the conversion runs.

#include "AppHome.h"
#include "AppPaths.h"
#include "AudioDecoder.h"
#include "FileSystem.h"
#include "Image.h"
#include "Label.h"
#include "MediaDecoder.h"
#include "MediaTestSignals.h"
#include "MovieStreamsTestSupport.h"
#include "ProgressView.h"
#include "QV_ZPConvertMedia.h"
#include "RunLoop.h"
#include "VideoClips.h"
#include "WavFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mediatestsignals;

// Builds a mono 16-bit sine starting at phase zero. The frame count is cut to a whole number, so a
// length that is no multiple of 1 / kRate loses its last fraction of a frame.
platform::PcmAudio convertTone(double seconds, double hz) {
    platform::PcmAudio audio;
    audio.sampleRate = kRate;
    audio.channels = 1;
    const auto frames = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < frames; ++i)
        audio.samples.push_back(static_cast<int16_t>(kAmplitude * std::sin(2 * M_PI * hz * double(i) / kRate)));
    return audio;
}

class ConvertMediaTest : public AppHomeTest {
protected:
    // The documents folder is made here because stills() lists it. A failed ASSERT in SetUp makes
    // the framework skip the test body, so no test runs without its folders.
    void SetUp() override {
        AppHomeTest::SetUp();
        folder = home() + "/convert-sources";
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::documents()));
        output = folder + "/out.mp4";
    }

    // A red clip of 160 x 120 at 2 frames a second, optionally with a tone.
    std::string video(const std::string& name, int seconds, double toneHz = 0) {
        // At 2 frames a second the count is twice the length: 20 seconds give 40 frames, 0.5 s
        // apart. Without a frequency above 0 the clip keeps its default tone setting. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        mediatest::VideoClip clip;
        clip.width = 160;
        clip.height = 120;
        clip.fps = 2;
        clip.frames = 2 * seconds;
        if (toneHz > 0) clip.toneHz = toneHz;
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip));
        return path;
    }
    std::string sound(const std::string& name, double seconds, double hz) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::writeWavFile(path, convertTone(seconds, hz)));
        return path;
    }
    std::vector<std::string> stills() const {
        std::vector<std::string> names;
        // rfind at position 0 matches only a name that begins with the prefix. The sort makes the
        // result independent of directory order, but it goes by text: a still numbered 10 would
        // come before one numbered 2.
        for (const auto& name : platform::FileSystem::contentsOfDirectory(platform::AppPaths::documents()))
            if (name.rfind("convert_video_", 0) == 0) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder, output;
};

TEST_F(ConvertMediaTest, VideoIsCutToTheFirstAudioAndWrittenAsMainProfileAtReducedSize) {
    QV_ZPConvertMedia converter;
    converter.outputFileName = output;
    converter.videoWidth = 500;
    converter.videoHeight = 375;
    converter.openMedia(video("long.mp4", 20), sound("five.wav", 5, 600), "");
    converter.convert();

    const auto movie = readMovieStreams(output);
    ASSERT_TRUE(movie.read);
    EXPECT_NEAR(movie.duration, 5, 0.2);
    EXPECT_EQ(movie.videoCodec, "h264");
    EXPECT_EQ(movie.profile, FF_PROFILE_H264_MAIN);
    // ffmpeg gives an H.264 level as ten times its number, so 31 is level 3.1.
    EXPECT_EQ(movie.level, 31);
    // Each side goes down to a multiple of 16: 500 becomes 31 * 16 = 496 and 375 becomes 23 * 16 =
    // 368.
    EXPECT_EQ(movie.width, 496);
    EXPECT_EQ(movie.height, 368);
    EXPECT_EQ(movie.audioCodec, "aac");
    EXPECT_EQ(movie.channels, 1);
    EXPECT_EQ(movie.sampleRate, 44100);
    // Laid out for streaming: the index before the media data.
    const auto bytes = platform::FileSystem::readFile(output);
    ASSERT_TRUE(bytes.has_value());
    // npos is the largest position, so without this check a missing mdat would let the comparison
    // below pass. A missing moov fails it by itself.
    ASSERT_NE(bytes->find("mdat"), std::string::npos);
    EXPECT_LT(bytes->find("moov"), bytes->find("mdat"));
    auto pictures = platform::MediaDecoder::open(output);
    ASSERT_NE(pictures, nullptr);
    double last = -1;
    while (auto frame = pictures->nextFrame()) last = frame->time;
    // Source frames start every 0.5 s, so the last one inside the 5-second cut starts at 4.5; 4.4
    // leaves room for rounding. If no frame was decoded, last is still -1 and fails here.
    EXPECT_GE(last, 4.4);
    EXPECT_LT(last, 5);
}

TEST_F(ConvertMediaTest, StillsEveryTwoSecondsAndTheLogoOnlyInTheWrittenFrames) {
    QV_ZPConvertMedia converter;
    converter.outputFileName = output;
    converter.videoWidth = 160;
    converter.videoHeight = 120; // written as 112
    converter.saveVideoToImage = 2;
    converter.logoImage = platform::Image::solidColor(platform::Color::blueColor(), {32, 32});
    converter.logoRect = platform::Rect{0, 0, 32, 32}; // the bottom left corner
    converter.openMedia(video("seven.mp4", 7), sound("eight.wav", 8, 600), "");
    converter.convert();

    // The number in a name is the second of the still. The clip's last frame starts at 6.5 s, so
    // second 8 brings no still although the sound lasts that long.
    EXPECT_EQ(stills(), (std::vector<std::string>{"convert_video_0.jpg", "convert_video_2.jpg", "convert_video_4.jpg",
                                                  "convert_video_6.jpg"}));
    // Cut from x 80 of the frame before the logo went in: no blue.
    const auto still = platform::Image::fromFile(platform::AppPaths::documents() + "/convert_video_2.jpg");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->pixelWidth(), 80);
    // The still keeps the source's 120 rows, not the 112 of the written movie.
    EXPECT_EQ(still->pixelHeight(), 120);
    EXPECT_GT(still->pixel(4, 116).red, 0.8);
    EXPECT_LT(still->pixel(4, 116).blue, 0.2);

    auto pictures = platform::MediaDecoder::open(output);
    ASSERT_NE(pictures, nullptr);
    const auto frame = pictures->nextFrame();
    ASSERT_TRUE(frame && frame->image);
    const auto& image = *frame->image;
    ASSERT_EQ(image.pixelHeight(), 112);
    // Pixel rows count from the top, logoRect from the bottom. In 112 rows the logo covers rows 80
    // to 111, so (8, 104) lies inside it and (8, 8) keeps the clip's red. The bounds are wide
    // because the colours went through lossy coding.
    const auto corner = image.pixel(8, image.pixelHeight() - 8);
    EXPECT_GT(corner.blue, 0.7);
    EXPECT_LT(corner.red, 0.3);
    const auto top = image.pixel(8, 8);
    EXPECT_GT(top.red, 0.7);
    EXPECT_LT(top.blue, 0.3);
}

TEST_F(ConvertMediaTest, WithoutFirstAudioTheWholeVideoWithProgressSeenByTheMainLoop) {
    QV_ZPConvertMedia converter;
    converter.outputFileName = output;
    converter.videoWidth = 160;
    converter.videoHeight = 112;
    converter.progress = std::make_shared<platform::ProgressView>();
    converter.progressText = std::make_shared<platform::Label>();
    converter.openMedia(video("three.mp4", 3), "", "");

    // What the window would draw on each pass of the main loop.
    std::vector<double> seen;
    auto& loop = platform::RunLoop::main();
    // The hook holds seen and converter by reference, so it has to be removed before either goes
    // out of scope.
    const auto hook = loop.addBeforeWaitHook([&] {
        seen.push_back(converter.progress->progress());
        return false;
    });
    converter.convert();
    loop.removeBeforeWaitHook(hook);

    const auto movie = readMovieStreams(output);
    ASSERT_TRUE(movie.read);
    EXPECT_NEAR(movie.duration, 3, 0.2);
    EXPECT_DOUBLE_EQ(converter.progress->progress(), 1);
    EXPECT_EQ(converter.progressText->text(), "100%");
    // A conversion that held up the main loop would leave too few readings. The check also guards
    // back() below, which is undefined on an empty vector. is_sorted accepts equal neighbours, so
    // several passes may see the same value.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), 0.5);
}

TEST_F(ConvertMediaTest, TheVideosOwnSoundBlendedAtHalfLevelOnOneTimeline) {
    const std::string clip = video("toned.mov", 3, 3000);
    for (int channels : {1, 2}) {
        // The first file in the output's channels, so that nothing is
        // mixed up or down on the way.
        auto tone = convertTone(2, 600);
        // PCM samples are interleaved left, right, so each one is written twice. The channel count
        // must change with them: the doubled list read as mono would last 4 seconds instead of 2.
        if (channels == 2) {
            std::vector<int16_t> both;
            for (int16_t v : tone.samples) both.insert(both.end(), {v, v});
            tone.samples = std::move(both);
            tone.channels = 2;
        }
        const std::string first = folder + "/two.wav";
        ASSERT_TRUE(platform::writeWavFile(first, tone));
        QV_ZPConvertMedia converter;
        converter.outputFileName = output;
        converter.videoWidth = 160;
        converter.videoHeight = 112;
        converter.audioChannels = channels;
        converter.openMedia(clip, first, clip);
        converter.convert();

        const auto movie = readMovieStreams(output);
        ASSERT_TRUE(movie.read) << channels;
        EXPECT_EQ(movie.channels, channels);
        EXPECT_NEAR(movie.duration, 2, 0.2) << channels;
        // Both passes on one timeline from its start.
        EXPECT_NEAR(movie.videoStart, 0, 0.01) << channels;
        EXPECT_NEAR(movie.audioStart, 0, 0.03) << channels;
        const auto audio = platform::decodeAudioFile(output);
        ASSERT_TRUE(audio.has_value()) << channels;
        const auto samples = firstChannel(*audio);
        for (double at : {0.4, 1.4}) {
            // Each tone must come out at half its own level: the 3,000 Hz one at 8,192 instead of
            // 16,384, give or take about 983. The two frequencies let both sounds be measured in
            // one mix.
            EXPECT_NEAR(amplitudeAt(samples, 600, at), kAmplitude / 2, kAmplitude * 0.06) << channels << " " << at;
            EXPECT_NEAR(amplitudeAt(samples, 3000, at), 16384 / 2, 16384 * 0.06) << channels << " " << at;
        }
    }
}

TEST_F(ConvertMediaTest, InputsThatCannotBeReadAreLeftOutAndAnUnwritableOutputWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(QV_ZPConvertMedia&)> open;
        double duration; // < 0: no file
    };
    // A first file without sound sets no length, so the movie keeps the video's 2 seconds and not
    // that file's 1. With the video missing, the sound alone still makes a movie of 1 second.
    const std::vector<Case> cases = {
        {"a first audio file without sound",
         [&](QV_ZPConvertMedia& c) { c.openMedia(video("a.mp4", 2), video("mute.mp4", 1), ""); }, 2},
        {"a missing video", [&](QV_ZPConvertMedia& c) { c.openMedia(folder + "/none.mp4", sound("b.wav", 1, 600), ""); },
         1},
        {"an output in a missing folder",
         [&](QV_ZPConvertMedia& c) {
             c.outputFileName = folder + "/missing/out.mp4";
             c.openMedia(video("c.mp4", 1), "", "");
         },
         -1},
    };
    for (const auto& test : cases) {
        // A movie left by the case before could otherwise satisfy the checks of this one.
        platform::FileSystem::removeItem(output);
        QV_ZPConvertMedia converter;
        converter.outputFileName = output;
        converter.videoWidth = 160;
        converter.videoHeight = 112;
        test.open(converter);
        converter.convert();
        if (test.duration < 0) {
            // The path is asked of the converter, because the case replaced the common output
            // name.
            EXPECT_FALSE(platform::FileSystem::exists(converter.outputFileName)) << test.name;
            continue;
        }
        const auto movie = readMovieStreams(output);
        ASSERT_TRUE(movie.read) << test.name;
        EXPECT_NEAR(movie.duration, test.duration, 0.25) << test.name;
    }
}

} // namespace
