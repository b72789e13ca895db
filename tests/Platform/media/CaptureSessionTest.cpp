// The camera stand-in on the manual clock: the test pattern and a filmed
// file, photos, and the user's capture permission.

#include "CaptureSession.h"
#include "MediaVideoTestSupport.h"

using mediatest::looksLike;
using mediatest::solidFrameColor;
using platform::CameraPosition;
using platform::CaptureAuthorization;
using platform::CaptureDevices;
using platform::CaptureMediaType;
using platform::CaptureSession;

namespace {

// The capture devices are one shared object, so they are reset on both sides of a test; otherwise
// cameras, permission or a prompt presenter would carry over into the next.
class CaptureSessionTest : public mediatest::VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        CaptureDevices::resetForTesting();
    }
    void TearDown() override {
        CaptureDevices::resetForTesting();
        VideoTest::TearDown();
    }

    // With the permission settled beforehand, start() delivers frames without waiting for a
    // prompt.
    static void allowCamera() {
        CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video, CaptureAuthorization::Authorized);
    }
};

TEST_F(CaptureSessionTest, APhotoOfTheTestPatternShowsThePattern) {
    allowCamera();
    auto session = CaptureSession::create(CameraPosition::Back);
    int frames = 0;
    session->setFrameHandler([&](const platform::VideoFrame&) { ++frames; });
    std::string error;
    ASSERT_TRUE(session->start(&error)) << error;
    // 30 frames a second, the first at once.
    advance(0.09);
    // Frames fall due at 0, 1/30 and 2/30 s; the fourth, at 0.1 s, is still ahead. The latest is
    // therefore frame 2, the number the pattern is compared with below.
    EXPECT_EQ(frames, 3);

    platform::ImageRef photo;
    session->capturePhoto([&](platform::ImageRef image, const std::string&) { photo = std::move(image); });
    EXPECT_FALSE(photo);
    // Moves no time but runs what is due, which is when the photo's callback is called.
    advance(0);
    ASSERT_TRUE(photo);
    ASSERT_EQ(photo->pixelWidth(), 640);
    ASSERT_EQ(photo->pixelHeight(), 480);
    // The middle of each bar, and of each block of the strip under them
    // (frame 2 lights the third).
    for (int bar = 0; bar < 8; ++bar) {
        // On the 480-row photo these are row 192, within the bars, and row 450, within the strip.
        for (const double y : {0.4, 15.0 / 16}) {
            // The bar's centre as a fraction of the width: bar 0 gives 1/16, pixel 40 of 640, and
            // bar 7 gives 15/16, pixel 600.
            const double x = (bar + 0.5) / 8;
            EXPECT_TRUE(looksLike(photo->pixel(static_cast<int>(x * 640), static_cast<int>(y * 480)),
                                  platform::cameraTestPatternColor(x, y, 2)))
                << "bar " << bar << " at " << y;
        }
    }
    session->stop();
    advance(1);
    EXPECT_EQ(frames, 3);
}

TEST_F(CaptureSessionTest, ACameraFilmingAFileDeliversItsFramesAtItsRateOverAndOver) {
    allowCamera();
    platform::CameraDevice camera;
    camera.position = CameraPosition::Front;
    camera.sourcePath = solidClip("film.mp4", 3);
    // Replaces the whole list, so no back camera is left and starting a session on one fails.
    CaptureDevices::shared().setCameras({camera});
    EXPECT_FALSE(CaptureSession::create(CameraPosition::Back)->start());

    auto session = CaptureSession::create(CameraPosition::Front);
    std::vector<int> seen;
    // Records which of the three solid colours the middle of the 64 x 48 picture shows. A frame
    // that matches none adds nothing and would leave the sequence short.
    session->setFrameHandler([&](const platform::VideoFrame& frame) {
        for (int i = 0; i < 3; ++i) {
            if (looksLike(frame.image->pixel(32, 24), solidFrameColor(i))) seen.push_back(i);
        }
    });
    ASSERT_TRUE(session->start());
    advance(0.45);
    // Five frames in 0.45 s fit a spacing of 0.1 s, at 0 to 0.4 s. After the clip's last picture
    // it starts again from the first.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(CaptureSessionTest, TheUsersAnswerDecidesAccess) {
    // One row per situation: the status beforehand, the user's reply, what the requester is told
    // and the status left behind. Where the status is already settled, the reply is chosen to
    // contradict the expected result, so a prompt shown by mistake would be noticed.
    struct Case {
        const char* name;
        CaptureAuthorization before;
        // How the prompt is answered; nullopt: no one to ask.
        std::optional<bool> userAllows;
        bool granted;
        CaptureAuthorization after;
    };
    const std::vector<Case> cases = {
        {"refused before", CaptureAuthorization::Denied, true, false, CaptureAuthorization::Denied},
        {"restricted", CaptureAuthorization::Restricted, true, false, CaptureAuthorization::Restricted},
        {"allowed before", CaptureAuthorization::Authorized, false, true, CaptureAuthorization::Authorized},
        {"user refuses", CaptureAuthorization::NotDetermined, false, false, CaptureAuthorization::Denied},
        {"user allows", CaptureAuthorization::NotDetermined, true, true, CaptureAuthorization::Authorized},
        {"nobody to ask", CaptureAuthorization::NotDetermined, std::nullopt, false, CaptureAuthorization::NotDetermined},
    };
    for (const Case& c : cases) {
        CaptureDevices::resetForTesting();
        auto& devices = CaptureDevices::shared();
        devices.setAuthorizationStatus(CaptureMediaType::Video, c.before);
        int prompts = 0;
        // Without a presenter nobody can be asked: the request is refused but the status stays
        // undecided.
        if (c.userAllows) {
            devices.setAccessPromptPresenter([&](std::shared_ptr<platform::CaptureAccessPrompt> prompt) {
                ++prompts;
                EXPECT_EQ(prompt->mediaType(), CaptureMediaType::Video);
                // The prompt is answered inside the presenter itself, yet the requester must still
                // hear of it on a later turn, as the check before advance(0) demands.
                if (*c.userAllows)
                    prompt->allow();
                else
                    prompt->deny();
            });
        }
        std::optional<bool> answer;
        devices.requestAccess(CaptureMediaType::Video, [&](bool granted) { answer = granted; });
        EXPECT_FALSE(answer) << c.name << ": answered at once";
        advance(0);
        EXPECT_EQ(answer, c.granted) << c.name;
        // A prompt is due in just two rows, those that are undecided and have someone to answer.
        EXPECT_EQ(prompts, c.before == CaptureAuthorization::NotDetermined && c.userAllows ? 1 : 0) << c.name;
        EXPECT_EQ(devices.authorizationStatus(CaptureMediaType::Video), c.after) << c.name;
        // Camera and microphone permission are separate; settling one leaves the other undecided.
        EXPECT_EQ(devices.authorizationStatus(CaptureMediaType::Audio), CaptureAuthorization::NotDetermined);

        std::string error;
        const bool started = CaptureSession::create()->start(&error);
        // An undecided status does not stop start(), as the "nobody to ask" row shows. A denied or
        // restricted one does, and then the error text must be filled in.
        EXPECT_EQ(started, c.after != CaptureAuthorization::Denied && c.after != CaptureAuthorization::Restricted)
            << c.name;
        EXPECT_EQ(error.empty(), started) << c.name;
    }
}

// Here start() itself brings up the prompt. The session counts as started but holds its frames
// back until the answer, then either delivers or stops with a reason.
TEST_F(CaptureSessionTest, ACameraStartedBeforeAnyoneAskedWaitsForTheAnswer) {
    std::shared_ptr<platform::CaptureAccessPrompt> prompt;
    CaptureDevices::shared().setAccessPromptPresenter([&](auto shown) { prompt = std::move(shown); });
    for (const bool allows : {false, true}) {
        auto session = CaptureSession::create();
        int frames = 0;
        std::string reason;
        session->setFrameHandler([&](const platform::VideoFrame&) { ++frames; });
        session->setErrorHandler([&](const std::string& why) { reason = why; });
        ASSERT_TRUE(session->start());
        ASSERT_TRUE(prompt);
        // A whole second would be 30 frames if they were not being held back.
        advance(1);
        EXPECT_EQ(frames, 0);
        if (allows) {
            prompt->allow();
            advance(0.05);
            // Frames are timed from the answer, not from start(): one at once and one 1/30 s
            // later, with no backlog from the second of waiting.
            EXPECT_EQ(frames, 2);
            EXPECT_TRUE(session->isRunning());
        } else {
            // start() has already returned true, so the refusal can only be reported through the
            // error handler.
            prompt->deny();
            advance(0);
            EXPECT_NE(reason, "");
            EXPECT_FALSE(session->isRunning());
            EXPECT_EQ(frames, 0);
            // Undecided again for the second round.
            CaptureDevices::shared().setAuthorizationStatus(CaptureMediaType::Video,
                                                            CaptureAuthorization::NotDetermined);
        }
        // Cleared so that the check for a prompt in the second round cannot be met by the old one.
        prompt.reset();
    }
}

} // namespace
