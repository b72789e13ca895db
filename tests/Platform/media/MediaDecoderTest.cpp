// The decoder on clips written for the test: what it reports, the pictures
// in order and at given times, and inputs it cannot read.

#include "MediaDecoder.h"
#include "MediaVideoTestSupport.h"

#include <sys/stat.h>

using mediatest::looksLike;
using mediatest::solidFrameColor;
using platform::MediaDecoder;

namespace {

class MediaDecoderTest : public mediatest::VideoTest {};

TEST_F(MediaDecoderTest, AClipReportsItsLengthSizeAndRate) {
    struct Case {
        std::optional<double> rotation;
        int width, height;
    };
    // A quarter turn shows the 64 x 48 pictures 48 wide.
    for (const Case& c : {Case{std::nullopt, 64, 48}, Case{-90, 48, 64}}) {
        std::string error;
        auto decoder = MediaDecoder::open(solidClip(c.rotation ? "turned.mp4" : "plain.mp4", 5, c.rotation), &error);
        ASSERT_TRUE(decoder) << error;
        const auto& info = decoder->info();
        EXPECT_TRUE(info.hasVideo);
        EXPECT_NEAR(info.duration, 0.5, 0.01);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_NEAR(info.frameRate, 10, 0.01);
        auto first = decoder->nextFrame();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->image->pixelWidth(), c.width);
        EXPECT_EQ(first->image->pixelHeight(), c.height);
    }
}

TEST_F(MediaDecoderTest, PicturesComeInOrderAndAtTheTimesAsked) {
    const std::string path = solidClip("clip.mp4", 5);
    auto decoder = MediaDecoder::open(path);
    ASSERT_TRUE(decoder);
    for (int i = 0; i < 5; ++i) {
        auto frame = decoder->nextFrame();
        ASSERT_TRUE(frame) << i;
        EXPECT_NEAR(frame->time, i * 0.1, 1e-3);
        EXPECT_TRUE(looksLike(frame->image->pixel(32, 24), solidFrameColor(i))) << i;
    }
    EXPECT_FALSE(decoder->nextFrame());
    EXPECT_EQ(decoder->error(), "");

    // The picture shown at a time is the last one not after it, read from
    // the end of the clip back as well as forward.
    struct Case {
        double seconds;
        int frame;
    };
    for (const Case& c : {Case{0.25, 2}, Case{0, 0}, Case{0.49, 4}, Case{0.1, 1}, Case{7, 4}}) {
        auto image = decoder->frameAt(c.seconds);
        ASSERT_TRUE(image) << c.seconds;
        EXPECT_TRUE(looksLike(image->pixel(32, 24), solidFrameColor(c.frame))) << c.seconds;
        // Reading on goes on after it.
        auto next = decoder->nextFrame();
        EXPECT_EQ(next.has_value(), c.frame < 4) << c.seconds;
        if (next) {
            EXPECT_NEAR(next->time, (c.frame + 1) * 0.1, 1e-3) << c.seconds;
        }
    }
    std::string error;
    auto image = platform::videoFrameAt(path, 0.3, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_TRUE(looksLike(image->pixel(0, 0), solidFrameColor(3)));
}

TEST_F(MediaDecoderTest, WhatCannotBeReadFailsWithTheReason) {
    const std::string garbage = folder.write("broken.mp4", std::string(4096, 'x'));
    for (const std::string& input : {folder.pathOf("missing.mp4"), garbage, std::string("http://"), std::string()}) {
        std::string error;
        EXPECT_FALSE(MediaDecoder::open(input, &error)) << input;
        EXPECT_NE(error, "") << input;
        error.clear();
        EXPECT_FALSE(platform::videoFrameAt(input, 0, &error)) << input;
        EXPECT_NE(error, "") << input;
    }
}

TEST_F(MediaDecoderTest, AFifoOrADeviceNamedAsAVideoIsRefusedWithoutWaiting) {
    // Each of these blocks a reader for ever when opened or read the
    // ordinary way; the decoder refuses them at once.
    const std::string fifo = folder.pathOf("pipe.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {fifo, "file://" + fifo, std::string("/dev/ptmx"), std::string("file:///dev/ptmx"),
                                     std::string("/dev/zero")}) {
        std::string error;
        EXPECT_FALSE(MediaDecoder::open(input, &error)) << input;
        EXPECT_EQ(error, "not a regular file") << input;
    }
    // A clip is still read through its descriptor.
    const std::string clip = solidClip("ok.mp4", 2);
    EXPECT_TRUE(MediaDecoder::open(clip));
    EXPECT_TRUE(MediaDecoder::open("file://" + clip));
}

} // namespace
