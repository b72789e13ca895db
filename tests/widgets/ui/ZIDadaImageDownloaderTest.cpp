// The small image loader's downloader against pictures served on loopback:
// its two slots and one download per address, requesters sharing a
// download, the one retry, cache hits, progress, the notifications and
// indirect addresses.

#include "ZIDadaTestSupport.h"

#include "NotificationCenter.h"
#include "ZPWidgetNotifications.h"

namespace {

using platform::Color;

// Drives the downloader against a loopback server and compares what requesters were told with what
// the server was asked. Replies can be held back by path, which freezes a download half way so
// that its slots, waiting requests and sharing can be looked at. The tests then open the path,
// turn the loop until the completions have come, and count the requests.
class ZIDadaImageDownloaderTest : public ZIDadaLoaderTest {
protected:
    // Serves the picture at the path, held until the test opens the path.
    std::string serveHeld(const std::string& path, const platform::ImageRef& image) {
        // The server counts a request when it arrives, not when it is answered, so tests can wait
        // on requestCount() to know that a download is under way while its reply is still held.
        http.on("GET", path, held.holding(path, pngReply(image)));
        return http.url(path);
    }
    void load(const std::string& url, LoaderResult& result, int32_t option = kZIDadaDefaultOptions) {
        // The empty arguments leave out the progress block and the block that receives the cancel
        // handle; tests that need either call the downloader directly.
        downloader().downBitmapWithURL(url, {}, result.block(), option, {});
    }
};

} // namespace

TEST_F(ZIDadaImageDownloaderTest, AtMostTwoDownloadsRunAndTheThirdStartsWhenOneEnds) {
    const std::string first = serveHeld("/slow/1.png", solid(Color::redColor()));
    const std::string second = serveHeld("/slow/2.png", solid(Color::greenColor()));
    const std::string third = serveHeld("/slow/3.png", solid(Color::blueColor()));
    LoaderResult results[3];
    load(first, results[0]);
    load(second, results[1]);
    load(third, results[2]);

    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 2; }));
    // Waiting for two requests alone would also pass if a third were about to start. The extra
    // idle time gives such a request the chance to show up before the count is checked.
    idleBriefly();
    EXPECT_EQ(http.requestCount(), 2u);
    EXPECT_EQ(downloader().runningCount(), 2u);
    EXPECT_EQ(downloader().waitingCount(), 1u);
    EXPECT_TRUE(http.requestsTo("/slow/3.png").empty());

    // Opens the second address while the first stays held, so a slot is seen to be handed on
    // whichever download ends first.
    held.open("/slow/2.png");
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 3; }));
    EXPECT_EQ(http.requestsTo("/slow/3.png").size(), 1u);
    // This is not waited for: the second requester must have its answer by the time the third
    // request reaches the server.
    EXPECT_EQ(results[1].completions, 1);

    held.openAll();
    ASSERT_TRUE(waitFor([&] { return results[0].completions && results[2].completions; }));
    for (const auto& result : results) {
        EXPECT_TRUE(result.image);
        EXPECT_TRUE(result.finished);
        EXPECT_FALSE(result.error);
    }
    // The third requester got its own picture, not that of the download whose slot it took over.
    EXPECT_TRUE(nearColor(results[2].image->pixel(1, 1), Color::blueColor()));
    EXPECT_EQ(http.requestCount(), 3u);
}

TEST_F(ZIDadaImageDownloaderTest, TwoRequestersOfOneAddressShareOneDownload) {
    const auto picture = solid(Color::greenColor());
    const std::string url = serveHeld("/slow/shared.png", picture);
    LoaderResult first, second;
    std::vector<int64_t> secondsProgress;
    load(url, first);
    // The first load looks in the cache before it goes to the server. Waiting for its request
    // makes sure there is a running download for the second requester to join.
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 1; }));
    // Without the cache option it joins at once (no lookup first).
    downloader().downBitmapWithURL(
        url, [&](int64_t received, int64_t) { secondsProgress.push_back(received); }, second.block(),
        ZIDadaOptionRetry, {});
    EXPECT_TRUE(downloader().isDownloading(url));

    held.openAll();
    ASSERT_TRUE(waitFor([&] { return first.completions && second.completions; }));
    EXPECT_EQ(http.requestCount(), 1u);
    ASSERT_TRUE(first.image);
    // Both receive the very same image, not two decoded copies, and the joiner gets the complete
    // bytes as well.
    EXPECT_EQ(first.image, second.image);
    EXPECT_EQ(second.data, picture->pngData());
    ASSERT_FALSE(secondsProgress.empty()); // the joiner hears the progress too
    EXPECT_EQ(secondsProgress.back(), static_cast<int64_t>(second.data.size()));
    EXPECT_FALSE(downloader().isDownloading(url));
}

TEST_F(ZIDadaImageDownloaderTest, ACacheHitMakesNoRequest) {
    const auto picture = solid(Color::redColor());
    const std::string url = servePng("/cached.png", picture);
    LoaderResult downloaded;
    load(url, downloaded);
    ASSERT_TRUE(waitFor([&] { return downloaded.completions == 1; }));
    // The completion may run before the image is in the cache, so the memory entry is waited for
    // on its own. Without this the first pass below could miss it.
    ASSERT_TRUE(waitFor([&] { return cache().getBitmapFromMemory(url) != nullptr; }));
    // The bytes are kept as they came.
    EXPECT_EQ(platform::FileSystem::readFile(storedRecord(kFirstUser, url)->cacheData), picture->pngData());
    // Forgets the request of the first download, so the final count covers the two cache passes
    // alone.
    http.clearRequests();

    // Memory has to come first: restartCache() drops what is in memory and leaves the files, so
    // the second pass can be answered from disk only.
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "from disk" : "from memory");
        if (fromDisk) restartCache();
        LoaderResult hit;
        load(url, hit, ZIDadaOptionCache);
        ASSERT_TRUE(waitFor([&] { return hit.completions == 1; }));
        ASSERT_TRUE(hit.image);
        EXPECT_TRUE(nearColor(hit.image->pixel(2, 2), Color::redColor()));
        // A hit hands over the image without its bytes; callers that need the data get it from a
        // real download.
        EXPECT_TRUE(hit.data.empty());
        EXPECT_FALSE(hit.error);
        EXPECT_TRUE(hit.finished);
    }
    EXPECT_EQ(http.requestCount(), 0u);
}

TEST_F(ZIDadaImageDownloaderTest, ProgressIsARunningTotalWithOrWithoutALength) {
    const std::string body = solid(Color::blueColor(), 120, 120)->pngData();
    struct Case {
        const char* path;
        TestReply reply;
        // The total that the last progress call should report: the body's size when the reply
        // states a length, -1 when it comes in chunks.
        int64_t expected;
    };
    TestReply sized;
    sized.body = body;
    sized.contentType = "image/png";
    TestReply unsized = TestReply::chunked({body.substr(0, body.size() / 2), body.substr(body.size() / 2)}, 0.05);
    unsized.contentType = "image/png";
    const Case cases[] = {
        {"/sized.png", sized, static_cast<int64_t>(body.size())},
        {"/chunked.png", unsized, -1},
    };
    std::vector<std::string> started, stopped;
    const auto startToken = platform::observe(zpwidgets::kImageDownloadStartNotification,
                                              [&](const std::string& url) { started.push_back(url); });
    const auto stopToken = platform::observe(zpwidgets::kImageDownloadStopNotification, [&](const std::string& url) {
        stopped.push_back(url);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        http.reply("GET", c.path, c.reply);
        const std::string url = http.url(c.path);
        std::vector<std::pair<int64_t, int64_t>> progress;
        LoaderResult result;
        // Option 0 asks for neither cache nor retry, so one request is made and the progress
        // belongs to a single attempt.
        downloader().downBitmapWithURL(
            url, [&](int64_t received, int64_t expected) { progress.emplace_back(received, expected); },
            result.block(), 0, {});
        ASSERT_TRUE(waitFor([&] { return result.completions == 1; }));
        ASSERT_TRUE(result.image);
        EXPECT_EQ(result.data, body);
        ASSERT_GE(progress.size(), 2u);
        // The first report is (0, -1) in both cases, sent before a length is known. A reply with a
        // length therefore changes from -1 to the real total on the way.
        EXPECT_EQ(progress.front(), std::make_pair(int64_t{0}, int64_t{-1}));
        for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
        EXPECT_EQ(progress.back(), std::make_pair(static_cast<int64_t>(body.size()), c.expected));
        EXPECT_EQ(started.back(), url);
        EXPECT_EQ(stopped.back(), url);
    }
    // One start and one stop for each of the two downloads, carrying the address as text.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_EQ(stopped.size(), 2u);
}

TEST_F(ZIDadaImageDownloaderTest, CancellingTheLastRequesterFreesTheAddressAtOnce) {
    const std::string url = serveHeld("/slow/cancelled.png", solid(Color::redColor()));
    LoaderResult cancelled;
    std::shared_ptr<ZIDadaOperationDelegate> handle;
    downloader().downBitmapWithURL(url, {}, cancelled.block(), 0, [&](const auto& h) { handle = h; });
    // The handle is passed out during the call itself, so it can be checked without turning the
    // loop.
    ASSERT_TRUE(handle);
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 1; }));
    // Cancelling takes effect before it returns: address and slot are free without a turn of the
    // loop. The next load of the address therefore makes a second request instead of joining the
    // cancelled one.
    handle->cancel();
    EXPECT_FALSE(downloader().isDownloading(url));
    EXPECT_EQ(downloader().runningCount(), 0u);

    LoaderResult again;
    load(url, again, 0);
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 2; }));
    held.openAll();
    ASSERT_TRUE(waitFor([&] { return again.completions == 1; }));
    EXPECT_TRUE(again.image);
    // Leaves time for a late answer to the cancelled requester, whose reply has been opened too,
    // before checking that none came.
    idleBriefly();
    EXPECT_EQ(cancelled.completions, 0);
}

TEST_F(ZIDadaImageDownloaderTest, IndirectAddressesAreResolvedThenDownloadedAndCachedUnderThemselves) {
    const auto picture = solid(Color::greenColor());
    servePng("/real/picture.png", picture);
    // The ways an address can name its picture: an HTTP redirect, a JSON reply with the address
    // under data.url, and a plain text body. The text is a path with a line break at its end, so
    // it must be trimmed and resolved against the server's address.
    http.reply("GET", "/indirect/redirect", TestReply::redirect("/real/picture.png"));
    http.reply("GET", "/indirect/json", TestReply::json(R"({"data":{"url":")" + http.url("/real/picture.png") + "\"}}"));
    http.reply("GET", "/indirect/text", TestReply::text("/real/picture.png\n"));
    servePng("/indirect/itself.png", picture);
    http.reply("GET", "/indirect/missing", TestReply::text("no such picture", 404));
    http.reply("GET", "/indirect/nonsense", TestReply::text("this names nothing"));
    struct Case {
        const char* path;
        bool image;
        // The error carries the HTTP status of the reply: 404 for the missing one, but 200 for a
        // reply that arrived well and names no picture.
        int64_t errorCode;
    };
    const Case cases[] = {
        {"/indirect/redirect", true, 0}, {"/indirect/json", true, 0},       {"/indirect/text", true, 0},
        {"/indirect/itself.png", true, 0}, {"/indirect/missing", false, 404}, {"/indirect/nonsense", false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string indirect = http.url(c.path);
        LoaderResult result;
        downloader().downBitmapWithIndirectURL(indirect, {}, result.block(), kZIDadaDefaultOptions, {});
        ASSERT_TRUE(waitFor([&] { return result.completions == 1; }));
        if (!c.image) {
            EXPECT_EQ(result.image, nullptr);
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->code, c.errorCode);
            EXPECT_EQ(result.error->localizedDescription, localized("ZP_ImageIsNull"));
            continue;
        }
        ASSERT_TRUE(result.image);
        EXPECT_TRUE(nearColor(result.image->pixel(3, 3), Color::greenColor()));
        // The cache key is the address the caller asked for, so the same indirect address can be
        // answered later without resolving it again.
        ASSERT_TRUE(waitFor([&] { return cache().getBitmapFromMemory(indirect) != nullptr; }));
        EXPECT_TRUE(storedRecord(kFirstUser, indirect));
        // The address behind it gets no record. All cases lead to the same picture, so a record
        // here would mean that the wrong key was used.
        EXPECT_FALSE(storedRecord(kFirstUser, http.url("/real/picture.png")));
    }
    // An address that is its own picture is asked twice: once to learn so.
    EXPECT_EQ(http.requestsTo("/indirect/itself.png").size(), 2u);
}
