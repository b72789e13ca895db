// The sticker loader against GIFs served on loopback into a temporary app
// home: the cache file named by the address's digest, reads from disk
// without a request, addresses that share a file name or end in ".." or
// "/", and replies that are no GIF.

#include "AppHome.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "ImageTestSupport.h"
#include "Md5.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "WorkerPool.h"
#include "ZPAnimatedImageLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using imagetest::Rgba;

// Runs the sticker loader end to end: GIF bytes are served on loopback, loaded by address, and the
// result is judged by the completion's picture, the cache folder and the requests the server
// recorded. LoaderCalls hands the loader its completion and keeps what it received, while the
// fixture builds the GIFs and does the waiting. A test that expects a picture from the network
// waits for the first completion and then calls settle(), so that a late second completion or a
// pending file write shows before the checks. The HTTP client and the worker pool are shared by
// the whole process, so TearDown drains them before the temporary home goes.
constexpr Rgba kLoaderRed{220, 30, 30, 255};
constexpr Rgba kLoaderGreen{30, 200, 60, 255};
constexpr Rgba kLoaderBlue{40, 60, 230, 255};

// What the completions of one load saw.
struct LoaderCalls {
    int count = 0;
    platform::ImageRef image;

    ZPAnimatedImageLoader::Completion block() {
        // The block points back at this object, so the object must stay in place until its load is
        // over. A copy of it would not receive the calls.
        return [this](platform::ImageRef i) {
            // A count, not a flag: it shows a completion that ran twice, and tells a call with a
            // null image from no call.
            ++count;
            image = std::move(i);
        };
    }
};

class ZPAnimatedImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_.emplace();
        platform::HttpClient::shared().resetForTesting();
    }
    void TearDown() override {
        // The order matters: the client is reset first, settle() then runs what is still queued,
        // and the home goes last. With the home gone earlier, a late write would use paths that no
        // longer stand.
        platform::HttpClient::shared().resetForTesting();
        settle();
        home_.reset();
    }

    // An animation of 16 x 16: `first` for 0.1 s, then `second`.
    static std::string twoFrameGif(Rgba first, Rgba second) {
        // The last argument of gifFill picks the palette entry: 0 gives `first`, 1 gives `second`.
        // Both frames cover the full 16 x 16, so the second hides the first completely.
        return imagetest::gifBytes(16, 16, {first, second},
                                   {imagetest::gifFill(0, 0, 16, 16, 0), imagetest::gifFill(0, 0, 16, 16, 1)});
    }
    static TestReply gifReply(std::string bytes) {
        // The status stays at the default of TestReply; the 404 case changes it on the returned
        // value.
        TestReply reply;
        reply.body = std::move(bytes);
        reply.contentType = "image/gif";
        return reply;
    }

    // Every transfer ended and everything it queued (decoding, writing, the
    // main-loop half) has run.
    static void settle() {
        // One stage can queue work for another: a finished transfer starts a worker job, which may
        // post to the main loop, which may start another job. Each round drains the three stages
        // in that order, and the repeats catch what a later stage queued for an earlier one.
        for (int round = 0; round < 3; ++round) {
            // The result is ignored, so a transfer that outlasts the patience does not fail here
            // but in the checks that follow.
            platform::RunLoop::main().runUntil([] { return platform::HttpClient::shared().activeCount() == 0; },
                                               kPatienceSeconds);
            platform::WorkerPool::shared().waitIdle();
            // Stops at the first turn that reports nothing done; the limit of 50 keeps a source
            // that is busy all the time from hanging the test.
            for (int turn = 0; turn < 50 && platform::RunLoop::main().runOnce(0); ++turn) {
            }
        }
    }
    static bool waitFor(const std::function<bool()>& done) {
        // The main loop turns while this waits, which lets completions posted to it arrive.
        // Sleeping on this thread would hold them back.
        return platform::RunLoop::main().runUntil(done, kPatienceSeconds);
    }

    static std::string caches() { return platform::AppPaths::caches(); }
    static std::vector<std::string> cachedNames() { return platform::FileSystem::contentsOfDirectory(caches()); }
    static void expectColour(const platform::ImageRef& image, Rgba colour) {
        // Guards the dereference below. A failed ASSERT leaves just this helper, so the calling
        // test continues.
        ASSERT_TRUE(image);
        EXPECT_TRUE(imagetest::pixelNear(*image, 8, 8, imagetest::toColor(colour)));
    }

    HttpTestServer http;

private:
    // An optional, so that TearDown can end the home at a chosen moment; the server, a plain
    // member, lives on until the fixture is destroyed.
    std::optional<TemporaryAppHome> home_;
};

} // namespace

TEST_F(ZPAnimatedImageLoaderTest, ADownloadedGifIsDecodedAndCachedUnderTheDigestOfTheAddress) {
    const std::string bytes = twoFrameGif(kLoaderRed, kLoaderGreen);
    http.reply("GET", "/stickers/wave.gif", gifReply(bytes));
    const std::string url = http.url("/stickers/wave.gif");

    LoaderCalls calls;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, calls.block());
    EXPECT_EQ(calls.count, 0); // nothing cached yet: the completion waits for the download
    ASSERT_TRUE(waitFor([&] { return calls.count > 0; }));
    settle();

    EXPECT_EQ(calls.count, 1);
    ASSERT_TRUE(calls.image);
    ASSERT_EQ(calls.image->frames().size(), 2u);
    expectColour(calls.image->frames()[0].image, kLoaderRed);
    expectColour(calls.image->frames()[1].image, kLoaderGreen);

    // The digest is taken over the whole address string, not over its path or its last part.
    const std::string name = platform::md5Hex(url) + ".gif";
    // Comparing the full listing also shows that no temporary or second file was left.
    EXPECT_EQ(cachedNames(), std::vector<std::string>{name});
    EXPECT_EQ(ZPAnimatedImageLoader::cachePathForURL(url), caches() + "/" + name);
    EXPECT_EQ(platform::FileSystem::readFile(caches() + "/" + name), bytes); // the bytes unchanged
    EXPECT_EQ(http.requestsTo("/stickers/wave.gif").size(), 1u);
}

TEST_F(ZPAnimatedImageLoaderTest, ACachedGifIsReadFromDiskAtOnceWithoutARequest) {
    http.reply("GET", "/stickers/cached.gif", gifReply(twoFrameGif(kLoaderBlue, kLoaderRed)));
    const std::string url = http.url("/stickers/cached.gif");
    LoaderCalls first;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, first.block());
    ASSERT_TRUE(waitFor([&] { return first.count > 0; }));
    settle();
    // Forgets the request of the first load, so the zero at the end speaks for the second load
    // alone.
    http.clearRequests();

    LoaderCalls second;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, second.block());
    EXPECT_EQ(second.count, 1); // on the calling thread, before any turn of the loop
    ASSERT_TRUE(second.image);
    EXPECT_EQ(second.image->frames().size(), 2u);
    expectColour(second.image->frames()[0].image, kLoaderBlue);
    // A refresh behind the cached picture would show up here, as a second completion or as a
    // request.
    settle();
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(http.requestCount(), 0u);
}

TEST_F(ZPAnimatedImageLoaderTest, ACacheFileThatIsNoGifIsFetchedAgainAndReplaced) {
    const std::string bytes = twoFrameGif(kLoaderGreen, kLoaderBlue);
    http.reply("GET", "/stickers/planted.gif", gifReply(bytes));
    const std::string url = http.url("/stickers/planted.gif");
    const std::string path = ZPAnimatedImageLoader::cachePathForURL(url);
    // The file sits exactly where the loader will look, but its bytes do not decode.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(path, "not a picture"));

    LoaderCalls calls;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, calls.block());
    EXPECT_EQ(calls.count, 0);
    ASSERT_TRUE(waitFor([&] { return calls.count > 0; }));
    settle();
    // The pixel of an animated image is that of its first frame, here green.
    expectColour(calls.image, kLoaderGreen);
    EXPECT_EQ(platform::FileSystem::readFile(path), bytes);
    EXPECT_EQ(http.requestCount(), 1u);
}

TEST_F(ZPAnimatedImageLoaderTest, TwoAddressesEndingInTheSameFileNameKeepTheirOwnPictures) {
    // Both frames have one colour, so the colour tells the address whichever frame is looked at.
    http.reply("GET", "/peerA/sticker.gif", gifReply(twoFrameGif(kLoaderRed, kLoaderRed)));
    http.reply("GET", "/peerB/sticker.gif", gifReply(twoFrameGif(kLoaderBlue, kLoaderBlue)));
    const std::string urlA = http.url("/peerA/sticker.gif");
    const std::string urlB = http.url("/peerB/sticker.gif");

    LoaderCalls a, b;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(urlA, a.block());
    ASSERT_TRUE(waitFor([&] { return a.count > 0; }));
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(urlB, b.block());
    ASSERT_TRUE(waitFor([&] { return b.count > 0; }));
    settle();
    expectColour(a.image, kLoaderRed);
    expectColour(b.image, kLoaderBlue);
    // With a cache named by the last part of the address, both would share "sticker.gif": one
    // file, and the second load would get the red picture from disk.
    EXPECT_EQ(cachedNames().size(), 2u);

    // Read back from disk, each address still shows its own picture.
    LoaderCalls againA, againB;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(urlA, againA.block());
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(urlB, againB.block());
    ASSERT_EQ(againA.count, 1);
    ASSERT_EQ(againB.count, 1);
    expectColour(againA.image, kLoaderRed);
    expectColour(againB.image, kLoaderBlue);
    // The two downloads of the first pass; reading back added none.
    EXPECT_EQ(http.requestCount(), 2u);
}

TEST_F(ZPAnimatedImageLoaderTest, AddressesEndingInDotDotOrASlashAreCachedInsideTheCachesFolder) {
    // The client resolves "/stickers/.." to "/" before sending it.
    http.reply("GET", "/", gifReply(twoFrameGif(kLoaderRed, kLoaderGreen)));
    http.reply("GET", "/stickers/", gifReply(twoFrameGif(kLoaderBlue, kLoaderGreen)));
    const std::string library = platform::AppPaths::library();
    caches(); // made before the look at the library folder
    const auto libraryBefore = platform::FileSystem::contentsOfDirectory(library);

    struct Case {
        std::string path;
        Rgba colour;
    };
    // The last part of these addresses is ".." and the empty string. Used as a file name, the
    // first would lead to the parent folder and the second to the caches folder itself.
    for (const Case& c : {Case{"/stickers/..", kLoaderRed}, Case{"/stickers/", kLoaderBlue}}) {
        SCOPED_TRACE(c.path);
        const std::string url = http.url(c.path);
        LoaderCalls calls;
        ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, calls.block());
        ASSERT_TRUE(waitFor([&] { return calls.count > 0; }));
        settle();
        expectColour(calls.image, c.colour);

        const std::string path = ZPAnimatedImageLoader::cachePathForURL(url);
        EXPECT_TRUE(platform::FileSystem::isPathInside(caches(), path));
        EXPECT_TRUE(platform::FileSystem::exists(path));
        // Needed beside the check for existence, which a path naming the caches folder would also
        // pass.
        EXPECT_FALSE(platform::FileSystem::isDirectory(path));
    }
    EXPECT_EQ(cachedNames().size(), 2u);
    EXPECT_EQ(platform::FileSystem::contentsOfDirectory(library), libraryBefore); // nothing beside the caches
}

TEST_F(ZPAnimatedImageLoaderTest, RepliesThatAreNoGifWriteNothingAndCallNothing) {
    const std::string gif = twoFrameGif(kLoaderRed, kLoaderGreen);
    TestReply png;
    png.body = platform::Image::solidColor(platform::Color::redColor(), {16, 16})->pngData();
    png.contentType = "image/gif"; // the type a server claims does not count
    // The body is a good GIF, so the status alone must be the reason to refuse it.
    TestReply notFound = gifReply(gif);
    notFound.status = 404;
    // Twelve bytes hold the 6-byte signature and all but one of the 7 bytes of the screen
    // descriptor, so a look at the signature alone would take this for a GIF.
    TestReply truncated = gifReply(gif.substr(0, 12));

    struct Case {
        std::string path;
        TestReply reply;
    };
    const std::vector<Case> cases = {
        {"/bad/png.gif", png},
        {"/bad/text.gif", TestReply::text("<html>busy</html>")},
        {"/bad/missing.gif", notFound},
        {"/bad/cut.gif", truncated},
        {"/bad/dropped.gif", TestReply::dropConnection()},
    };
    for (const Case& c : cases) http.reply("GET", c.path, c.reply);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LoaderCalls calls;
        ZPAnimatedImageLoader::loadAnimatedImageWithURL(http.url(c.path), calls.block());
        // No completion is expected, so the arrival of the request is the sign that the load got
        // under way; settle() then gives a wrong completion time to appear.
        ASSERT_TRUE(waitFor([&] { return !http.requestsTo(c.path).empty(); }));
        settle();
        EXPECT_EQ(calls.count, 0);
        EXPECT_FALSE(platform::FileSystem::exists(ZPAnimatedImageLoader::cachePathForURL(http.url(c.path))));
    }
    // A refused connection too.
    LoaderCalls refused;
    ZPAnimatedImageLoader::loadAnimatedImageWithURL("http://127.0.0.1:1/sticker.gif", refused.block());
    settle();
    EXPECT_EQ(refused.count, 0);
    // Covers the whole folder after all six loads, so a file under an unexpected name would be
    // noticed too.
    EXPECT_TRUE(cachedNames().empty());
}
