// The camera's picture graph: each style on a known picture, groups and
// targets rewired, the preview sink, and the camera source on the manual
// clock (portrait frames, mirroring, photos processed up to a stage).

#include "CaptureSession.h"
#include "FilterGraph.h"
#include "ImageView.h"
#include "MediaVideoTestSupport.h"
#include "Microphone.h"
#include "WavFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

using mediatest::looksLike;
using platform::CameraPosition;
using platform::CaptureAuthorization;
using platform::CaptureDevices;
using platform::CaptureMediaType;
using platform::Image;
using platform::ImageRef;
using namespace platform::filters;

namespace {

// One pixel's channels as plain ints, so that tests can subtract them without wrapping below zero.
struct FilterGraphTestRgb {
    int r, g, b;
};

FilterGraphTestRgb filterGraphTestAt(const Image& image, int x, int y) {
    // Pixels are packed as 0xAARRGGBB; the orange 0xffc8783c comes apart as 200, 120, 60. Alpha is
    // dropped.
    const uint32_t p = image.rawPixel(x, y);
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
}

// 48 x 32: the left half white over a muted orange (200, 120, 60) over
// dark blue (20, 30, 90); the right half mid grey with a +-3 level
// checkerboard of grain, then black. Edges at x = 24, y = 11 and y = 22.
ImageRef knownPicture() {
    auto image = std::make_shared<Image>(48, 32);
    for (int y = 0; y < 32; ++y) {
        // Rows are found by the stride, which may be larger than 48 * 4 bytes.
        auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->stride());
        for (int x = 0; x < 48; ++x) {
            int r, g, b;
            if (x < 24) {
                if (y < 11) r = g = b = 255;
                else if (y < 22) r = 200, g = 120, b = 60;
                else r = 20, g = 30, b = 90;
            } else if (y < 22) {
                // Levels 131 and 125 alternate along rows and columns, so neighbours differ by 6.
                // Where x + y is even the pixel is the darker one.
                r = g = b = 128 + (((x + y) % 2) ? 3 : -3);
            } else {
                r = g = b = 0;
            }
            // Alpha is always 0xff, which lets tests compare whole pixels with constants such as
            // 0xff000000.
            row[x] = 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        }
    }
    return image;
}

// The mean absolute step between neighbours across the grain (x 28...43,
// y 3...18): 6 for the untouched checkerboard, less when smoothed.
double grain(const Image& image) {
    // The measured area stays a few pixels away from the edges at x = 24 and y = 22, so that a
    // smoothing filter's spill from the white, orange or black has little effect on the figure.
    double sum = 0;
    int n = 0;
    for (int y = 3; y < 19; ++y) {
        for (int x = 28; x < 43; ++x) {
            sum += std::abs(filterGraphTestAt(image, x, y).r - filterGraphTestAt(image, x + 1, y).r);
            ++n;
        }
    }
    return sum / n;
}

// The step across the edge between the white and the orange (x 8, y 10/11).
int whiteToOrangeStep(const Image& image) {
    // Blue has the largest step of the three channels here: 255 - 60 = 195, against 55 in red and
    // 135 in green.
    return filterGraphTestAt(image, 8, 10).b - filterGraphTestAt(image, 8, 11).b;
}

// Compares alpha as well as colour. The sizes go first, since the loops use a's bounds to read
// from b.
bool samePixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (a.rawPixel(x, y) != b.rawPixel(x, y)) return false;
    return true;
}

// Keeps what it is handed.
class FrameRecorder : public FrameTarget {
public:
    // Holds on to the frame itself rather than its pixels, which lets tests check by pointer that
    // two places were given the same image.
    void newFrame(const ImageRef& frame, double time) override {
        frames.push_back(frame);
        times.push_back(time);
    }
    std::vector<ImageRef> frames;
    std::vector<double> times;
};

// Runs every stage on its own through process(), with no source or targets, and gives the result
// to that row's check. The picture's flat areas, edges and grain each show a different property of
// a filter.
TEST(FilterGraphStylesTest, EachStyleDoesItsPixelOperation) {
    const auto picture = knownPicture();
    // Rows in the middle of the three bands. With x = 4 they hit white, orange and dark blue; with
    // x = 30 the first two hit the grey grain and the last hits black.
    const int whiteY = 5, orangeY = 16, darkY = 27;
    // The factor sets how strongly a difference in colour keeps pixels from being mixed. At
    // FLT_MAX even the grain's 6 levels are enough and the picture comes back unchanged; at 13.95
    // the grain is averaged while the step of 195 is kept.
    auto bilateral = [](double factor) {
        auto stage = std::make_shared<BilateralFilter>();
        stage->distanceNormalizationFactor = factor;
        return stage;
    };
    struct Case {
        const char* name;
        std::shared_ptr<FilterStage> stage;
        // Returns void because the ASSERT macros need that. A failed ASSERT inside a check leaves
        // just that check, and the loop goes on to the next style.
        std::function<void(const Image& out)> check;
    };
    const Case cases[] = {
        {"greyscale", std::make_shared<GrayscaleFilter>(),
         [&](const Image& out) {
             for (int y = 0; y < 32; ++y)
                 for (int x = 0; x < 48; ++x) {
                     const auto c = filterGraphTestAt(out, x, y);
                     ASSERT_TRUE(c.r == c.g && c.g == c.b) << x << "," << y;
                 }
             EXPECT_EQ(filterGraphTestAt(out, 4, whiteY).r, 255);
         }},
        {"invert", std::make_shared<ColorInvertFilter>(),
         [&](const Image& out) {
             const auto orange = filterGraphTestAt(out, 4, orangeY);
             // Each channel is taken from 255: 200, 120, 60 become 55, 135, 195.
             EXPECT_EQ(std::vector<int>({orange.r, orange.g, orange.b}), std::vector<int>({55, 135, 195}));
             EXPECT_EQ(filterGraphTestAt(out, 30, darkY).r, 255);
         }},
        {"sepia", std::make_shared<SepiaFilter>(),
         [&](const Image& out) {
             // White turns a warm cream; black stays black.
             const auto white = filterGraphTestAt(out, 4, whiteY);
             // Packed, this is 0xffffffcc, the pixel the rewiring test looks for after its sepia
             // stage.
             EXPECT_EQ(std::vector<int>({white.r, white.g, white.b}), std::vector<int>({255, 255, 204}));
             const auto black = filterGraphTestAt(out, 30, darkY);
             EXPECT_EQ(std::vector<int>({black.r, black.g, black.b}), std::vector<int>({0, 0, 0}));
         }},
        {"threshold", std::make_shared<LuminanceThresholdFilter>(),
         [&](const Image& out) {
             for (int y = 0; y < 32; ++y)
                 for (int x = 0; x < 48; ++x) {
                     // Looks at the whole pixel, so a grey level, a tint or a lost alpha would all
                     // fail.
                     const uint32_t p = out.rawPixel(x, y);
                     ASSERT_TRUE(p == 0xffffffffu || p == 0xff000000u) << x << "," << y;
                 }
             EXPECT_EQ(out.rawPixel(4, whiteY), 0xffffffffu);
             EXPECT_EQ(out.rawPixel(4, darkY), 0xff000000u);
         }},
        {"bilateral at FLT_MAX", bilateral(FLT_MAX), [&](const Image& out) { EXPECT_TRUE(samePixels(out, *picture)); }},
        {"bilateral at 13.95", bilateral(13.95),
         [&](const Image& out) {
             // The mean step of 6 has to fall below 3.
             EXPECT_LT(grain(out), grain(*picture) / 2);
             // The edge between white and orange stays as sharp.
             EXPECT_EQ(whiteToOrangeStep(out), whiteToOrangeStep(*picture));
         }},
        {"saturation", std::make_shared<SaturationFilter>(),
         [&](const Image& out) {
             const auto orange = filterGraphTestAt(out, 4, orangeY);
             // The orange starts with red 140 above blue, and the gap has to widen by more than
             // 60.
             EXPECT_GT(orange.r - orange.b, 140 + 60) << orange.r << " " << orange.b;
             // Grey has no colour to strengthen, so it must come through exactly.
             EXPECT_EQ(filterGraphTestAt(out, 30, orangeY).r, filterGraphTestAt(*picture, 30, orangeY).r);
         }},
        {"brightness", std::make_shared<BrightnessFilter>(),
         [&](const Image& out) { EXPECT_GT(filterGraphTestAt(out, 4, darkY).r, 20 + 50); }},
        {"gaussian blur", std::make_shared<GaussianBlurFilter>(),
         [&](const Image& out) {
             // Unlike the bilateral filter, the blur spares nothing: the grain goes from 6 to
             // under 1 and the step of 195 to below 97.
             EXPECT_LT(grain(out), 1);
             EXPECT_LT(whiteToOrangeStep(out), whiteToOrangeStep(*picture) / 2);
         }},
        {"edges", std::make_shared<XYDerivativeFilter>(),
         [&](const Image& out) {
             // A flat area has no gradient and comes out black. The two rows below it, y = 11 and
             // y = 22, lie right on a change of band and must light up.
             EXPECT_EQ(out.rawPixel(4, whiteY), 0xff000000u);
             EXPECT_GT(filterGraphTestAt(out, 8, 11).r, 100);
             EXPECT_GT(filterGraphTestAt(out, 30, 22).r, 100);
         }},
        {"haze", std::make_shared<HazeFilter>(),
         [&](const Image& out) {
             // The grey deepens, white stays white.
             EXPECT_LT(filterGraphTestAt(out, 31, 5).r, 128 - 20);
             EXPECT_EQ(filterGraphTestAt(out, 4, whiteY).r, 255);
         }},
        {"stretch", std::make_shared<StretchDistortionFilter>(),
         [&](const Image& out) {
             // Magnified around the centre: the orange band reaches further up.
             EXPECT_EQ(filterGraphTestAt(out, 20, 10).b, 60);
             EXPECT_EQ(out.rawPixel(0, 0), picture->rawPixel(0, 0));
         }},
        {"beautify", std::make_shared<BeautifyFilter>(),
         [&](const Image& out) {
             EXPECT_LT(grain(out), grain(*picture) / 2);
             // The pixel at (30, 10) is one of the darker ones, 125, so reaching 128 means that it
             // was lifted and not merely left alone.
             EXPECT_GE(filterGraphTestAt(out, 30, 10).r, 128);
         }},
    };
    for (const auto& c : cases) {
        // The checks do not say which style they belong to; the trace adds the name to their
        // failures.
        SCOPED_TRACE(c.name);
        const auto out = c.stage->process(picture);
        ASSERT_TRUE(out);
        // These stages keep the picture's size, which the checks rely on when they read fixed
        // positions. A failure here ends the whole test.
        ASSERT_EQ(out->pixelWidth(), 48);
        ASSERT_EQ(out->pixelHeight(), 32);
        c.check(*out);
    }
}

TEST(FilterGraphStylesTest, CropKeepsTheRegionsPixels) {
    const auto picture = knownPicture();
    // The region is given in fractions of the picture: on 48 x 32 it starts at (12, 16) and is 24
    // x 16 pixels.
    CropFilter crop({0.25, 0.5, 0.5, 0.5});
    const auto out = crop.process(picture);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->pixelWidth(), 24);
    ASSERT_EQ(out->pixelHeight(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(out->rawPixel(x, y), picture->rawPixel(12 + x, 16 + y)) << x << "," << y;
}

// Follows one source through three wirings: a group of two filters, then a single sepia stage in
// its place, then both side by side with the group made longer. The number of frames each recorder
// holds shows who was still connected.
TEST(FilterGraphWiringTest, AGroupAndRewiredTargetsDeliverToTheNewChainOnly) {
    auto source = std::make_shared<PictureSource>(knownPicture());
    auto group = std::make_shared<FilterGroup>();
    // The order of adding is the order of processing.
    group->addFilter(std::make_shared<ColorInvertFilter>());
    group->addFilter(std::make_shared<GrayscaleFilter>());
    auto first = std::make_shared<FrameRecorder>();
    auto second = std::make_shared<FrameRecorder>();
    source->addTarget(group);
    source->addTarget(group); // once only
    group->addTarget(first);
    // Has to come before the frame is processed, because the request is for the next frame to be
    // kept for imageFromCurrentFramebuffer().
    group->useNextFrameForImageCapture();
    // Pushes the picture through the chain before it returns, so the results can be checked
    // without advancing a clock.
    source->processImage();
    ASSERT_EQ(first->frames.size(), 1u);
    // Inverted, then grey: the orange's inverse (55, 135, 195) as one grey.
    const auto grey = filterGraphTestAt(*first->frames[0], 4, 16);
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b);
    // The weights 54, 183 and 19 add up to 256. The sum 31380 / 256 is cut to 122 by the integer
    // division, and the tolerance of 1 allows for a filter that rounds up.
    EXPECT_NEAR(grey.r, (55 * 54 + 135 * 183 + 195 * 19) / 256, 1);
    // The very image that was delivered, not an equal copy.
    EXPECT_EQ(group->imageFromCurrentFramebuffer(), first->frames[0]);
    // Calling process() on the group directly gives the same pixels as a run through the source.
    EXPECT_TRUE(samePixels(*group->process(knownPicture()), *first->frames[0]));

    source->removeAllTargets();
    EXPECT_TRUE(source->targets().empty());
    auto sepia = std::make_shared<SepiaFilter>();
    source->addTarget(sepia);
    sepia->addTarget(second);
    // Adding a target twice has no effect on a filter stage either: the recorder gets one frame,
    // not two.
    sepia->addTarget(second);
    source->processImage();
    // The group still has its recorder but no longer a source, so nothing new arrives there.
    EXPECT_EQ(first->frames.size(), 1u);
    ASSERT_EQ(second->frames.size(), 1u);
    EXPECT_EQ(second->frames[0]->rawPixel(4, 5), 0xffffffccu);

    // A new terminal stage: targets on the group follow it.
    auto threshold = std::make_shared<LuminanceThresholdFilter>();
    // The recorder was attached while the greyscale stage was last. It must now be fed by the
    // threshold stage, or it would go on receiving grey.
    group->addFilter(threshold);
    source->addTarget(group);
    source->processImage();
    ASSERT_EQ(first->frames.size(), 2u);
    EXPECT_EQ(first->frames[1]->rawPixel(4, 5), 0xff000000u); // white inverted: black
    // The sepia stage was never removed, so this run feeds both branches.
    EXPECT_EQ(second->frames.size(), 2u);
}

TEST(FilterGraphWiringTest, APreviewSinkShowsEachFrameInItsView) {
    auto view = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 48, 32));
    auto source = std::make_shared<PictureSource>(knownPicture());
    auto invert = std::make_shared<ColorInvertFilter>();
    source->addTarget(invert);
    // The sink is held by nothing but the stage's list of targets, so the stage has to keep it
    // alive.
    invert->addTarget(std::make_shared<PreviewSink>(view));
    source->processImage();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->rawPixel(4, 5), 0xff000000u);
}

// Starts from fresh default cameras with permission already given, so that no prompt holds the
// frames back.
class CameraSourceTest : public mediatest::VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        CaptureDevices::resetForTesting();
        CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Authorized);
    }
    void TearDown() override {
        CaptureDevices::resetForTesting();
        VideoTest::TearDown();
    }

    // The colour in the middle of bar `bar` (counted across the frame) of
    // the test pattern's picture.
    static platform::Color barOf(const Image& frame, int bar) {
        // Works in proportion to the frame, so it serves any size or orientation. On a 480 x 640
        // frame bar 0 is read at x = 30, y = 213, well above the strip that changes with the frame
        // number.
        return frame.pixel(static_cast<int>((bar + 0.5) / 8 * frame.pixelWidth()), frame.pixelHeight() / 3);
    }
    static platform::Color patternBar(int bar) { return platform::cameraTestPatternColor((bar + 0.5) / 8, 0.3, 0); }
};

TEST_F(CameraSourceTest, PortraitFramesOfThePatternAndAPhotoProcessedUpToAStage) {
    auto camera = CameraSource::create(CameraPosition::Back);
    camera->setPortrait(true);
    auto grey = std::make_shared<GrayscaleFilter>();
    auto recorder = std::make_shared<FrameRecorder>();
    camera->addTarget(grey);
    grey->addTarget(recorder);
    EXPECT_TRUE(camera->hasFlash());

    // Not running: the answer is an error, on a later turn.
    std::optional<std::string> refused;
    camera->capturePhotoProcessedUpToFilter(grey, [&](ImageRef photo, std::string error) {
        EXPECT_FALSE(photo);
        refused = error;
    });
    // Even a refusal does not call back from inside the capture call; it waits for the next turn
    // of the clock.
    EXPECT_FALSE(refused);
    advance(0);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->empty());

    std::string error;
    ASSERT_TRUE(camera->startCameraCapture(&error)) << error;
    advance(0.05);
    // Frames at 0 and 1/30 s, the third being due at 0.067 s. The recorder's times count from the
    // first frame.
    ASSERT_EQ(recorder->frames.size(), 2u);
    EXPECT_DOUBLE_EQ(recorder->times[1], 1.0 / 30);
    // Refers to the image and not to the vector's element, so it stays valid when more frames are
    // appended.
    const auto& frame = *recorder->frames[0];
    EXPECT_EQ(frame.pixelWidth(), 480);
    EXPECT_EQ(frame.pixelHeight(), 640);

    ImageRef photo;
    // The photo is not taken from a frame already delivered: it waits for the next one to pass
    // through the grey stage.
    camera->capturePhotoProcessedUpToFilter(grey, [&](ImageRef image, std::string) { photo = std::move(image); });
    EXPECT_FALSE(photo);
    advance(1.0 / 30);
    ASSERT_TRUE(photo);
    // Photo and preview share one image, so the stage ran once for both.
    EXPECT_EQ(photo, recorder->frames.back());
    EXPECT_EQ(photo->pixelWidth(), 480);
    for (int bar = 0; bar < 8; ++bar) {
        const auto c = barOf(*photo, bar);
        // Equal channels show that the photo had gone through the grey stage and was not the
        // camera's raw frame.
        EXPECT_TRUE(c.red == c.green && c.green == c.blue) << bar;
    }
    // The capture hook is gone: the next frames go on as before.
    advance(0.1);
    // The clock is at about 0.183 s, and frames 0 to 5 have fallen due, the last at 0.167 s.
    EXPECT_EQ(recorder->frames.size(), 6u);

    // A photo still waiting when the camera stops: null, with the reason.
    std::optional<std::string> stopped;
    // This request has no frame to be met by, since the camera stops before the next one. It must
    // still be answered, or its caller would wait for ever.
    camera->capturePhotoProcessedUpToFilter(grey, [&](ImageRef image, std::string error) {
        EXPECT_FALSE(image);
        stopped = error;
    });
    camera->stopCameraCapture();
    advance(0);
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(stopped->empty());
}

TEST_F(CameraSourceTest, TheFrontCameraIsMirroredWhenAskedAndAFileIsTurnedUpright) {
    auto camera = CameraSource::create(CameraPosition::Back, 640, 480);
    camera->setPortrait(true);
    camera->setHorizontallyMirrorFrontFacingCamera(true);
    auto recorder = std::make_shared<FrameRecorder>();
    camera->addTarget(recorder);
    ASSERT_TRUE(camera->startCameraCapture());
    advance(0);
    ASSERT_EQ(recorder->frames.size(), 1u);
    // Mirroring was asked for, but it applies to the front camera alone: with the back one, bar 0
    // stays on the left.
    EXPECT_TRUE(looksLike(barOf(*recorder->frames[0], 0), patternBar(0)));
    // Switches while the camera is running; the new one delivers its first frame without a second
    // start.
    ASSERT_TRUE(camera->rotateCamera());
    EXPECT_EQ(camera->cameraPosition(), CameraPosition::Front);
    EXPECT_FALSE(camera->hasFlash());
    advance(0);
    ASSERT_EQ(recorder->frames.size(), 2u);
    const auto& mirrored = *recorder->frames[1];
    EXPECT_EQ(mirrored.pixelWidth(), 480);
    // Mirrored, the bars run backwards: bar 0 shows the pattern's bar 7.
    for (int bar = 0; bar < 8; ++bar) EXPECT_TRUE(looksLike(barOf(mirrored, bar), patternBar(7 - bar))) << bar;
    camera->stopCameraCapture();

    // A camera filming a landscape file (64 x 48): its pictures turned to
    // stand 48 x 64, then sized to the preset.
    // The default cameras film the file $ZPCHAT_CAMERA_SOURCE names.
    ::setenv("ZPCHAT_CAMERA_SOURCE", solidClip("landscape.mp4", 2).c_str(), 1);
    // The variable is set before the reset, so the default cameras made afterwards pick it up. It
    // is removed again once they have been looked up, to keep it away from later tests.
    CaptureDevices::resetForTesting();
    EXPECT_EQ(CaptureDevices::shared().camera(CameraPosition::Front)->sourcePath, ::getenv("ZPCHAT_CAMERA_SOURCE"));
    ::unsetenv("ZPCHAT_CAMERA_SOURCE");
    // The reset has also put the permission back to undecided, and without this line the camera
    // would hold its frames.
    CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Authorized);
    // The preset is given in landscape, 64 x 48; portrait swaps it to 48 x 64.
    auto fileCamera = CameraSource::create(CameraPosition::Back, 64, 48);
    fileCamera->setPortrait(true);
    auto fileFrames = std::make_shared<FrameRecorder>();
    fileCamera->addTarget(fileFrames);
    ASSERT_TRUE(fileCamera->startCameraCapture());
    advance(0);
    ASSERT_EQ(fileFrames->frames.size(), 1u);
    EXPECT_EQ(fileFrames->frames[0]->pixelWidth(), 48);
    EXPECT_EQ(fileFrames->frames[0]->pixelHeight(), 64);
    EXPECT_TRUE(looksLike(fileFrames->frames[0]->pixel(24, 32), mediatest::solidFrameColor(0)));
}

} // namespace

namespace {

// The streams' codecs of a file, read with libavformat.
std::vector<AVCodecID> filterGraphTestCodecs(const std::string& path) {
    std::vector<AVCodecID> codecs;
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close, and
    // the caller gets an empty list.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return codecs;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) codecs.push_back(format->streams[i]->codecpar->codec_id);
    }
    // Reached whether or not the stream info could be read, so an opened file is closed either
    // way.
    avformat_close_input(&format);
    return codecs;
}

// Records the camera's pattern, cropped, into a movie file. The chain is camera, crop, writer for
// pictures, with sound going from the camera to the writer directly. The members keep the chain
// alive and let a test detach or cancel its parts after startRecording() has returned.
class MovieWriterTest : public CameraSourceTest {
protected:
    void TearDown() override {
        // The microphone's source is shared by the whole process; left set, it would be heard in
        // later tests.
        platform::Microphone::resetForTesting();
        CameraSourceTest::TearDown();
    }

    // The camera as the camera screen sets it up for a recording: portrait
    // pattern, the crop of a notched screen, a 368 x 800 writer with sound.
    void startRecording(const std::string& path) {
        camera = CameraSource::create(CameraPosition::Back);
        camera->setPortrait(true);
        // Of the 480 x 640 portrait frame this keeps the full height and about 298 columns, a
        // shape of 0.465 that nearly matches the writer's 368 / 800 = 0.46, so scaling hardly
        // distorts it.
        crop = std::make_shared<CropFilter>(platform::Rect(0.19, 0, 0.62, 1));
        camera->addTarget(crop);
        writer = std::make_shared<MovieWriter>(path, 368, 800);
        writer->setAudioSettings(2, 16000, 32000);
        writer->setEncodingLiveVideo(true);
        std::string error;
        // The writer is started before it is connected and before the camera runs, so the camera's
        // first frame is already recorded.
        ASSERT_TRUE(writer->startRecording(&error)) << error;
        camera->addAudioInputsAndOutputs();
        camera->setAudioEncodingTarget(writer);
        crop->addTarget(writer);
        ASSERT_TRUE(camera->startCameraCapture(&error)) << error;
    }

    std::shared_ptr<CameraSource> camera;
    std::shared_ptr<CropFilter> crop;
    std::shared_ptr<MovieWriter> writer;
};

TEST_F(MovieWriterTest, TwoSecondsOfTheCroppedPatternWithTheMicrophonesSound) {
    // The microphone hears a tone, one second round and round.
    platform::PcmAudio tone;
    // 16000 samples are one second and hold 500 whole cycles, so the end joins the beginning
    // without a jump when the tone repeats.
    tone.sampleRate = 16000;
    tone.channels = 1;
    for (int i = 0; i < 16000; ++i)
        tone.samples.push_back(static_cast<int16_t>(std::lround(12000 * std::sin(2 * 3.14159265358979 * 500 * i / 16000.0))));
    const std::string tonePath = folder.pathOf("tone.wav");
    ASSERT_TRUE(platform::writeWavFile(tonePath, tone));
    platform::Microphone::setSourcePath(tonePath);

    const std::string path = folder.pathOf("movie.mp4");
    startRecording(path);
    advance(1.99); // frames 0 ... 59
    // This is the time of the last frame, not the length of the movie: frame 59 starts at 1.967 s
    // and is shown until 2.0 s.
    EXPECT_NEAR(writer->recordedSeconds(), 59.0 / 30, 1e-9);
    std::optional<std::pair<bool, std::string>> finished;
    // Finishing completes later through the callback, so the chain is taken apart first and the
    // result awaited below.
    writer->finishRecording([&](bool ok, std::string error) { finished.emplace(ok, std::move(error)); });
    crop->removeTarget(writer);
    camera->setAudioEncodingTarget(nullptr);
    ASSERT_TRUE(waitFor([&] { return finished.has_value(); }));
    ASSERT_TRUE(finished->first) << finished->second;

    // The order matters too: the video stream comes first, then the sound.
    EXPECT_EQ(filterGraphTestCodecs(path), (std::vector<AVCodecID>{AV_CODEC_ID_H264, AV_CODEC_ID_AAC}));
    std::string error;
    auto decoder = platform::MediaDecoder::open(path, &error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->info().width, 368);
    EXPECT_EQ(decoder->info().height, 800);
    EXPECT_NEAR(decoder->info().duration, 2.0, 1.0 / 30 + 1e-3);
    // Chooses the format for the sound, and is called before the first frame is read so that the
    // sound is decoded alongside the pictures.
    ASSERT_TRUE(decoder->decodeAudio(16000, 2));
    int frames = 0;
    double sound = 0, loudness = 0;
    while (auto frame = decoder->nextFrame()) {
        // Traced back, x = 73 is 0.198 of the width, or 0.19 + 0.198 * 0.62 = 0.313 of the
        // uncropped frame, the middle of bar 2. In the same way x = 295 comes to 0.687, the middle
        // of bar 5.
        if (frames++ == 0) {
            // After the crop and the scaling: the cyan bar at x 73, the red at 295.
            EXPECT_TRUE(looksLike(frame->image->pixel(73, 300), patternBar(2)));
            EXPECT_TRUE(looksLike(frame->image->pixel(295, 300), patternBar(5)));
        }
        for (const auto& part : decoder->takeAudio()) {
            // The samples of the two channels are interleaved, so 32000 values make one second.
            sound += part.samples.size() / 2.0 / 16000;
            for (int16_t s : part.samples) loudness = std::max(loudness, std::abs(s) / 32768.0);
        }
    }
    EXPECT_EQ(frames, 60);
    EXPECT_NEAR(sound, 2.0, 0.1);
    // The tone's peak is 12000 / 32768, about 0.37, which leaves room for losses in the encoding.
    EXPECT_GT(loudness, 0.2); // the tone, not silence
}

TEST_F(MovieWriterTest, SoundInAnotherFormatIsConvertedToTheWritersOwn) {
    // A second of frames and of mono 8 kHz sound handed in directly; the
    // file's sound is the writer's stereo 16 kHz, a second long.
    const std::string path = folder.pathOf("converted.mp4");
    auto movie = std::make_shared<MovieWriter>(path, 64, 48);
    movie->setAudioSettings(2, 16000, 32000);
    ASSERT_TRUE(movie->startRecording());
    const auto picture = knownPicture();
    // 800 samples at 8 kHz last 0.1 s, exactly the distance between two frames, so ten rounds give
    // a second of both without gaps.
    std::vector<int16_t> mono(800);
    // A square wave: 20 samples high and 20 low, or 200 Hz.
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(i % 40 < 20 ? 8000 : -8000);
    for (int n = 0; n < 10; ++n) {
        // Times begin at 5 s instead of zero. Picture and sound carry the same times, which is
        // what ties them together.
        movie->newFrame(picture, 5 + n * 0.1);
        movie->appendSound(mono.data(), static_cast<int>(mono.size()), 1, 8000, 5 + n * 0.1);
    }
    std::optional<bool> ok;
    movie->finishRecording([&](bool done, std::string) { ok = done; });
    ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
    ASSERT_TRUE(*ok);
    auto decoder = platform::MediaDecoder::open(path);
    ASSERT_TRUE(decoder);
    // The 48 x 32 picture is scaled to the size the writer was given.
    EXPECT_EQ(decoder->info().width, 64);
    ASSERT_TRUE(decoder->decodeAudio(16000, 2));
    double sound = 0;
    // The pictures do not matter here; reading them is what makes the decoder hand out its sound.
    while (decoder->nextFrame()) {
        for (const auto& part : decoder->takeAudio()) sound += part.samples.size() / 2.0 / 16000;
    }
    EXPECT_NEAR(sound, 1.0, 0.1);
}

TEST_F(MovieWriterTest, ACancelledRecordingLeavesNoFile) {
    const std::string path = folder.pathOf("cancelled.mp4");
    startRecording(path);
    advance(0.5);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Takes effect before it returns: the checks that follow need no turn of the clock. The camera
    // keeps running and the writer stays attached to the crop, so more frames do reach it.
    writer->cancelRecording();
    EXPECT_FALSE(writer->isRecording());
    EXPECT_FALSE(std::filesystem::exists(path));
    advance(0.2); // frames after the cancel go nowhere
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
