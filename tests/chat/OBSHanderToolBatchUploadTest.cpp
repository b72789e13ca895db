// A post's media going up one file after the other, over loopback to the
// development server in this process: its object store stand-in (signed
// PUTs checked against the stack's key pair, thumbnails made on request,
// switchable to refuse, drop or ignore uploads) and its own upload service
// as each file's fallback, whose requests the server counts.

#include "devserver/DevServerTestSupport.h"
#include "OBSHanderToolTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "Image.h"
#include "OBSHanderTool.h"
#include "RunLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A signer that signs every request; the local signer puts the stack's key
// pair (or a broken one) in its place.
struct OBSHanderToolBatchSigner : platform::CosSignatureProvider {
    // Completes within the call, with an empty signature and nothing in the second argument.
    void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                             const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
        done(platform::CosSignature{}, std::nullopt);
    }
};

// Drives the batch form of OBSHanderTool::handleUploadFile against a server started anew for each
// test. upload() only starts a batch, and its three callbacks fill outcome, so a test turns the
// run loop with waitForEnd() before it reads anything there.
class OBSHanderToolBatchUploadTest : public DevServerTest {
protected:
    // Successes and failures are counted rather than flagged, so a callback that runs twice shows
    // as 2. A test that uploads more than once has to set this back to {} before each batch.
    struct Outcome {
        int successes = 0;
        int failures = 0;
        int code = 0;
        nlohmann::json result;
        std::vector<std::pair<int64_t, int64_t>> progress; // (sent, total)
        // True from the first callback of either kind on. It says nothing of a second one, which
        // is why tests give the run loop another turn before they check the counts.
        bool ended() const { return successes + failures > 0; }
    };

    // objectStorage has to be set before startServer() takes the options, and the server must
    // exist before the last line hands *dev to the storage set-up.
    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.objectStorage = true;
        startServer(options);
        account = signedInAccount("13700000377", "Poster");
        obsHanderToolUseLocalObjectStorage(*dev, signer);
    }
    void TearDown() override {
        // Held uploads end before the server stops.
        dev->setObjectStorageSilent(false);
        DevServerTest::TearDown();
    }

    // Returns the full path, which upload() takes. The results are compared with the bare name,
    // since oFileName carries just the last part of the path.
    std::string mediaFile(const std::string& name, const std::string& bytes) {
        const std::string folder = platform::AppPaths::home() + "/tmp/circle";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }
    // A gradient from one corner to the other, as a JPEG of quality 0.9 or as a PNG. The bytes
    // returned are both the file's content and the yardstick for what the server gives back.
    static std::string picture(double width, double height, bool jpeg) {
        const auto image = platform::Image::linearGradient(
            {width, height}, {platform::Color::rgba(0.9, 0.2, 0.1), platform::Color::rgba(0.1, 0.3, 0.9)}, {0, 0},
            {width, height});
        return jpeg ? image->jpegData(0.9) : image->pngData();
    }

    // The callbacks hold this, so a test has to see its batch end before the fixture goes. The
    // fourth argument is nullopt in each batch started here, and the validity is "-1".
    void upload(const std::vector<std::string>& images, const std::optional<std::string>& audio,
                const std::optional<std::string>& video) {
        OBSHanderTool::handleUploadFile(
            images, audio, video, std::nullopt, 3, std::string("-1"), 0, makeCaller(),
            [this](int code, const nlohmann::json& result) {
                ++outcome.successes;
                outcome.code = code;
                outcome.result = result;
            },
            [this] { ++outcome.failures; },
            [this](int64_t sent, int64_t total) { outcome.progress.emplace_back(sent, total); });
    }
    // Turns the main run loop, where the callbacks arrive, until the first success or failure;
    // false if kPatienceSeconds pass without one.
    bool waitForEnd() {
        return platform::RunLoop::main().runUntil([&] { return outcome.ended(); }, kPatienceSeconds);
    }

    // The body the server gives back at an address; nullopt without one.
    static std::optional<std::string> fetched(const std::string& url) {
        std::optional<std::string> body;
        bool done = false;
        platform::HttpClient::shared().start(platform::HttpRequest::get(url), [&](const platform::HttpResponse& r) {
            // A response that is no success leaves body empty, so an error page can't be taken for
            // the stored file.
            if (r.isSuccess()) body = r.body;
            done = true;
        });
        // The response comes through the run loop; waiting here lets the tests use the fetch like
        // a plain function.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, kPatienceSeconds));
        return body;
    }

    // Only growing, ending at the total of the file sizes.
    void expectProgressUpTo(int64_t total) const {
        ASSERT_FALSE(outcome.progress.empty());
        // Starting at -1 allows a first report of 0 bytes sent. From then on each number must be
        // greater than the one before, so a repeated report fails as well as one that goes back.
        // Files of 100 and 5 bytes, for instance, must show a total of 105 in every report and end
        // at (105, 105).
        int64_t last = -1;
        for (const auto& [sent, all] : outcome.progress) {
            EXPECT_EQ(all, total);
            EXPECT_GT(sent, last);
            last = sent;
        }
        EXPECT_EQ(last, total);
    }

    Account account;
    Outcome outcome;
    std::shared_ptr<OBSHanderToolBatchSigner> signer = std::make_shared<OBSHanderToolBatchSigner>();
};

TEST_F(OBSHanderToolBatchUploadTest, PicturesVoiceAndVideoAreStoredWithThumbnailsInOrderAndProgressEndsAtTheSizes) {
    // A landscape PNG and a portrait JPEG cover both encodings and both shapes. Voice and video
    // are filler of 24576 and 184320 bytes, which is enough because they are only stored and
    // compared.
    const std::string wide = picture(480, 320, false);
    const std::string tall = picture(300, 520, true);
    const std::string voice(24 * 1024, 'a');
    const std::string video(180 * 1024, 'v');
    upload({mediaFile("wide.png", wide), mediaFile("tall.jpg", tall)}, mediaFile("voice.amr", voice),
           mediaFile("clip.mp4", video));
    ASSERT_TRUE(waitForEnd());

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(outcome.code, 1);
    const auto& result = outcome.result;
    // Exactly images, audios and videos: the input left at nullopt must not add an empty list of
    // its own.
    ASSERT_EQ(result.size(), 3u) << result.dump();
    ASSERT_EQ(result["images"].size(), 2u) << result.dump();
    const std::vector<std::pair<std::string, const std::string*>> images = {{"wide.png", &wide}, {"tall.jpg", &tall}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].first);
        const auto& entry = result["images"][i];
        EXPECT_EQ(entry.value("oFileName", std::string()), images[i].first);
        EXPECT_EQ(entry.value("status", std::string()), "1");
        const std::string url = entry.value("oUrl", std::string());
        // rfind() with position 0 looks at the start of the text alone, so 0 means that the
        // address begins with this prefix and npos that it does not.
        EXPECT_EQ(url.rfind(dev->objectStorageUrl() + "/circle/" + std::to_string(account.userId) + "/", 0), 0u) << url;
        EXPECT_EQ(fetched(url), *images[i].second);
        const std::string thumbnailUrl = entry.value("tUrl", std::string());
        // A separate address alone would not prove a thumbnail, so the picture behind it is
        // decoded below and must be smaller on both sides.
        ASSERT_NE(thumbnailUrl, url);
        const auto thumbnailBytes = fetched(thumbnailUrl);
        ASSERT_TRUE(thumbnailBytes);
        const auto full = platform::Image::decode(*images[i].second);
        const auto thumbnail = platform::Image::decode(*thumbnailBytes);
        ASSERT_TRUE(full && thumbnail);
        EXPECT_LT(thumbnail->pixelWidth(), full->pixelWidth());
        EXPECT_LT(thumbnail->pixelHeight(), full->pixelHeight());
    }
    for (const auto& [list, name, bytes] : {std::tuple{"audios", "voice.amr", &voice}, {"videos", "clip.mp4", &video}}) {
        SCOPED_TRACE(list);
        ASSERT_EQ(result[list].size(), 1u);
        const auto& entry = result[list][0];
        // The expected object borrows the entry's own oUrl, which leaves the address open but
        // fixes the set of fields: a tUrl or any other extra on a voice or video would fail here.
        EXPECT_EQ(entry, (nlohmann::json{{"oFileName", name}, {"oUrl", entry["oUrl"]}, {"status", "1"}}));
        EXPECT_EQ(fetched(entry.value("oUrl", std::string())), *bytes);
    }
    // The addresses of the voice and the video are not checked for their host above, so it is this
    // count that shows they were stored without the fallback.
    EXPECT_EQ(dev->uploadServletRequests(), 0);
    expectProgressUpTo(static_cast<int64_t>(wide.size() + tall.size() + voice.size() + video.size()));
}

TEST_F(OBSHanderToolBatchUploadTest, EachStoreFaultFallsBackToTheUploadServiceOnceAndItsRefusalFailsOnce) {
    // fault is applied to a server and signer that have just been put back to normal. silent marks
    // the case in which no answer comes at all, so that the test has to move the clock itself.
    struct Case {
        const char* what;
        std::function<void(devserver::DevServer&)> fault;
        bool silent = false;
    };
    // The first two faults spoil the signing on the client's side; the other three change how the
    // store behaves. Together they cover a refusal, a broken connection and no answer.
    const std::vector<Case> cases = {
        {"a wrong signature", [](auto&) { obsHanderToolLocalSigner()->signing = OBSHanderToolSigning::WrongSecret; }},
        {"an expired credential", [](auto&) { obsHanderToolLocalSigner()->signing = OBSHanderToolSigning::Expired; }},
        {"the store out of service (503)", [](auto& server) { server.setObjectStorageFailing(true); }},
        {"a dropped connection", [](auto& server) { server.setObjectStorageDropping(true); }},
        {"a silent store", [](auto& server) { server.setObjectStorageSilent(true); }, true},
    };
    const std::string bytes = picture(240, 160, false);
    const std::string voice(8 * 1024, 'a');
    const std::string picturePath = mediaFile("shot.png", bytes);
    const std::string voicePath = mediaFile("note.amr", voice);
    for (const auto& c : cases) {
        // Each fault runs twice, first with the upload service taking the file and then with it
        // refusing, which makes ten runs.
        for (const bool servletRefuses : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (servletRefuses ? ", the upload service refusing" : ""));
            // Server and signer are shared by all ten runs, so every switch goes back first; a
            // fault left on would mix with the next one.
            obsHanderToolLocalSigner()->signing = OBSHanderToolSigning::Valid;
            dev->setObjectStorageFailing(false);
            dev->setObjectStorageDropping(false);
            dev->setObjectStorageSilent(false);
            // The upload the silent store held before has had its answer.
            ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return dev->objectStorageHeld() == 0; },
                                                           kPatienceSeconds));
            dev->setUploadServletRefusing(servletRefuses);
            // Has to come after the reset and the wait above, which would otherwise undo it.
            c.fault(*dev);
            outcome = {};
            // The server's count runs on from one run to the next, so each run is measured by the
            // difference.
            const int servletBefore = dev->uploadServletRequests();
            // With the picture failing, the voice is left alone; with it
            // stored, the voice takes the same road.
            upload({picturePath}, servletRefuses ? std::optional(voicePath) : std::nullopt, std::nullopt);
            if (c.silent) {
                // The clock is moved only once the store holds the upload, so that the time-out
                // belongs to a request that has really arrived.
                ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return dev->objectStorageHeld() == 1; },
                                                               kPatienceSeconds));
                // Nothing falls back before the time-out on the run loop's clock.
                clock->advance(OBSHanderTool::kBatchStorageTimeoutSeconds - 1);
                platform::RunLoop::main().runOnce(0.05);
                EXPECT_EQ(dev->uploadServletRequests(), servletBefore);
                EXPECT_FALSE(outcome.ended());
                // One second of the time-out is left here, so the first step of the clock already
                // crosses it. The predicate moves the clock each time it is asked, and the loop
                // goes on until the fallback has ended the batch.
                ASSERT_TRUE(platform::RunLoop::main().runUntil(
                    [&] {
                        clock->advance(OBSHanderTool::kBatchStorageTimeoutSeconds);
                        return outcome.ended();
                    },
                    kPatienceSeconds));
                // Still held, which shows that the batch ended by the time-out and not by a late
                // answer from the store.
                EXPECT_EQ(dev->objectStorageHeld(), 1);
            }
            ASSERT_TRUE(waitForEnd());
            // Late answers or repeats would show now.
            platform::RunLoop::main().runOnce(0.05);
            // One request more, no matter how the service answers: a refusal is not tried again,
            // and the voice waiting behind the refused picture would have made it two.
            EXPECT_EQ(dev->uploadServletRequests(), servletBefore + 1);
            if (servletRefuses) {
                EXPECT_EQ(outcome.failures, 1);
                EXPECT_EQ(outcome.successes, 0);
                continue;
            }
            EXPECT_EQ(outcome.failures, 0);
            ASSERT_EQ(outcome.successes, 1);
            ASSERT_EQ(outcome.result.size(), 1u) << outcome.result.dump();
            const auto& entry = outcome.result["images"][0];
            EXPECT_EQ(entry.value("oFileName", std::string()), "shot.png");
            EXPECT_EQ(entry.value("status", std::string()), "1");
            const std::string url = entry.value("oUrl", std::string());
            // files/ under the server's base address is where the upload service keeps its copies,
            // so this prefix tells them from objects in the store.
            EXPECT_EQ(url.rfind(dev->baseUrl() + "files/", 0), 0u) << url;
            EXPECT_EQ(fetched(url), bytes);
            const auto thumbnail = fetched(entry.value("tUrl", std::string()));
            ASSERT_TRUE(thumbnail);
            EXPECT_LT(platform::Image::decode(*thumbnail)->pixelWidth(), 240);
            // The picture may have been sent to the store and then again to the service, yet the
            // total stays its size once, and the second road must not take the reports back to a
            // smaller number.
            expectProgressUpTo(static_cast<int64_t>(bytes.size()));
        }
    }
}

TEST_F(OBSHanderToolBatchUploadTest, AMissingFileFailsOnceAndNothingElseGoesUp) {
    const std::string first = picture(40, 40, false);
    const std::string firstPath = mediaFile("first.png", first);
    upload({firstPath, platform::AppPaths::home() + "/tmp/circle/gone.png"}, mediaFile("after.amr", "voice"),
           std::nullopt);
    ASSERT_TRUE(waitForEnd());
    platform::RunLoop::main().runOnce(0.05);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    // A file that is not there is no fault of the store, so the upload service is not asked for it
    // either.
    EXPECT_EQ(dev->uploadServletRequests(), 0);
    // The first picture went up; the voice after the missing one did not.
    ASSERT_FALSE(outcome.progress.empty());
    // The 5 is the length of "voice". The total counts the files that exist, so with a picture of
    // n bytes the last report is (n, n + 5): the picture done, the voice still outstanding.
    EXPECT_EQ(outcome.progress.back(), std::make_pair(static_cast<int64_t>(first.size()),
                                                      static_cast<int64_t>(first.size() + 5)));
}

TEST_F(OBSHanderToolBatchUploadTest, NothingToUploadSucceedsWithAnEmptyResultAfterTheCallReturns) {
    upload({}, std::nullopt, std::nullopt);
    // Even with nothing to do, the success waits for a turn of the run loop, so the caller's code
    // after the call runs first.
    EXPECT_FALSE(outcome.ended());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(outcome.successes, 1);
    // outcome.result starts as JSON null, so equality with an empty object also shows that the
    // callback handed one over.
    EXPECT_EQ(outcome.result, nlohmann::json::object());
}

} // namespace
