// The desktop picture loader behind the avatars, against pictures served on
// loopback: room pictures composed from member thumbnails, avatars and name
// tiles on image views, downloaded images shown, and the loader's caches.

#include "../ApiTestSupport.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpTestServer.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "UiTest.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "memberData.h"
#include "ZPServer+Avatar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Written as text since user defaults, the shared server and the saved room picture's path all
// take it in that form.
constexpr const char* kMe = "10000050";
constexpr const char* kRoomJid = "8b1e2f4c6d@muc.im.example";
constexpr const char* kRoomId = "5f0c";

using platform::Color;
using platform::ImageRef;

// Compares channel by channel and ignores alpha. The slack is needed because most pictures here
// pass through JPEG, which shifts colours slightly; the default 0.08 is about 20 steps of 255, far
// too little to confuse red, green and blue.
bool near(const Color& a, const Color& b, double tolerance = 0.08) {
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
           std::fabs(a.blue - b.blue) <= tolerance;
}

// Each test runs the real desktop loader against a loopback server. A test registers the
// thumbnails it wants served, calls the avatar code or the loader, then turns the main loop until
// the result shows. The request count tells whether a picture came from the server or from a
// cache, so a wrong count means a caching rule has changed even when the picture looks right.
class AvatarLoaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The temporary home is set up before cacheFolder() is read further down, so the loader's
        // cache belongs to this test alone and a picture from an earlier one can't answer a
        // request.
        appHome_.emplace();
        resetApiSharedObjects();
        QV_SkinManage::resetForTesting();
        platform::UserDefaults::standard().set("myUserId", std::string(kMe));
        server().myself->userId = kMe;
        // Thumbnail addresses have to start with the test server's base, because path() cuts that
        // base off to register the replies.
        server().config->downloadAvatarUrl = http.url("/");
        server().imageLoader = makeDesktopImageLoader(cacheFolder());
        // The token is kept in a member because the callback captures this and appends to
        // announced; TearDown ends the observation first.
        observer = platform::observe(
            ZPServer::kGroupHeadImageModifyNotifaction,
            [this](const std::shared_ptr<const ZPServer::GroupHeadImage>& object) { announced.push_back(object); });
    }
    void TearDown() override {
        // The order matters: first nobody listens, then the loader goes, then its background jobs
        // run out, and one turn of the main loop delivers what they queued. Only after that are
        // the shared objects reset and the home folder removed, so no late job works on state that
        // is already gone.
        observer.reset();
        server().imageLoader.reset();
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        resetApiSharedObjects();
        QV_SkinManage::resetForTesting();
        appHome_.reset();
        UiTest::TearDown();
    }

    static ZPServer& server() { return ZPServer::sharedServer(); }
    static std::string cacheFolder() { return platform::AppPaths::caches() + "/ZPImageCache"; }

    // A JPEG of one colour at the user's thumbnail address.
    void serveThumbnail(int64_t userId, uint32_t rgb) {
        // The JPEG is written at full quality, yet its pixels may still differ a little from rgb,
        // so tests compare them with near().
        TestReply reply;
        reply.body = platform::Image::solidColor(Color::fromRgb(rgb), {40, 40}, 1.0)->jpegData(1.0);
        reply.contentType = "image/jpeg";
        http.reply("GET", path(server().avatars().headImageSmallUrlWithUserId(userId)), reply);
    }
    // Works only for addresses on the test server: it drops as many characters as the base URL
    // has, without looking at them.
    std::string path(const std::string& url) const { return url.substr(http.baseUrl().size()); }

    // Fills the member store the room picture is composed from. The assertion needs a void
    // function, and its failure ends this helper, not the calling test.
    static void storeMembers(const std::vector<int64_t>& ids) {
        memberData::MemberList list;
        for (const int64_t id : ids) {
            auto m = std::make_shared<memberData>();
            m->roomId = kRoomId;
            m->userId = id;
            m->role = 3;
            list.push_back(m);
        }
        ASSERT_TRUE(memberData::storeRoomMembers(kRoomId, list));
    }

    // Turns the main loop while waiting, since completions and announcements are delivered there
    // and a plain sleep would never see them. Gives false when the patience runs out, so callers
    // assert on it.
    static bool waitFor(const std::function<bool()>& done) {
        return platform::RunLoop::main().runUntil(done, kPatienceSeconds);
    }

    // The colours at the centres of the three cells of a three-picture group.
    static std::vector<Color> cellCentres(const ImageRef& picture) {
        // One cell sits centred in the top row and two share the bottom row: the bottom centres at
        // 52 and 148 lie 48 to either side of the middle, 100. The points fit only the 200 by 200
        // picture of exactly three members.
        return {picture->pixel(100, 52), picture->pixel(52, 148), picture->pixel(148, 148)};
    }

    HttpTestServer http;
    std::optional<TemporaryAppHome> appHome_;
    std::vector<std::shared_ptr<const ZPServer::GroupHeadImage>> announced;
    // Declared after announced, so it is destroyed before the list its callback writes to.
    platform::ObserverToken observer;
};

} // namespace

TEST_F(AvatarLoaderTest, ARoomPictureIsComposedFromServedThumbnails) {
    // Four members are stored but three pictures are expected: 10000 takes no cell and causes no
    // request, which the three-cell layout and the request count below both depend on.
    storeMembers({10000, 10000101, 10000102, 10000103});
    serveThumbnail(10000101, 0xFF0000);
    serveThumbnail(10000102, 0x00FF00);
    serveThumbnail(10000103, 0x0000FF);

    // Nothing is in memory yet: the picture is announced when it is done.
    EXPECT_EQ(server().avatars().roomHeadImage(kRoomJid, kRoomId), nullptr);
    ASSERT_TRUE(waitFor([&] { return !announced.empty(); }));
    // Three loads finish one by one, but the room picture is announced once, when the last is in.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->roomJid, kRoomJid);
    const auto composed = announced[0]->groupHeadImage;
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->pixelWidth(), 200);
    EXPECT_EQ(composed->pixelHeight(), 200);
    // Three samples lie just inside outer corners and the fourth, (100, 100), in the gap between
    // the cells. They are compared exactly because this picture has not been through a JPEG file
    // yet.
    for (const auto& corner : {composed->pixel(1, 1), composed->pixel(198, 1), composed->pixel(100, 100),
                               composed->pixel(1, 198)})
        EXPECT_EQ(corner, Color::fromRgb(0xDDDEE0));
    // One picture per cell, in the order the loads finished.
    std::set<uint32_t> seen;
    // Each cell adds the colour it matches to a set, so three entries mean three different
    // members, whatever their order; the same thumbnail drawn twice would leave only two.
    for (const auto& colour : cellCentres(composed)) {
        for (const uint32_t expected : {0xFF0000u, 0x00FF00u, 0x0000FFu})
            if (near(colour, Color::fromRgb(expected))) seen.insert(expected);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(http.requestCount(), 3u);

    // Saved: the next request is answered from the file, with no loads.
    const std::string file = platform::AppPaths::home() + "/tmp/" + kMe + "/" + kRoomJid + ".jpg";
    ASSERT_TRUE(platform::FileSystem::exists(file));
    // The answer comes from the call itself this time, with no wait and no announcement.
    const auto saved = server().avatars().roomHeadImage(kRoomJid, kRoomId);
    ASSERT_TRUE(saved);
    // The saved copy is a JPEG, so the background is now compared with a small tolerance instead
    // of exactly.
    EXPECT_TRUE(near(saved->pixel(2, 2), Color::fromRgb(0xDDDEE0), 0.03));
    EXPECT_EQ(http.requestCount(), 3u);
}

TEST_F(AvatarLoaderTest, AThumbnailThatFailsStillLetsTheRoomPictureComplete) {
    storeMembers({10000101, 10000102, 10000103});
    serveThumbnail(10000101, 0xFF0000);
    serveThumbnail(10000103, 0x0000FF);
    // 10000102 has no picture: the server answers 404.

    EXPECT_EQ(server().avatars().roomHeadImage(kRoomJid, kRoomId), nullptr);
    // A failed load must count as finished too; if the composer waited for three pictures, nothing
    // would be announced and this wait would time out.
    ASSERT_TRUE(waitFor([&] { return !announced.empty(); }));
    const auto composed = announced[0]->groupHeadImage;
    ASSERT_TRUE(composed);
    // Checks that the silhouette resource can be found at all, so that a missing resource is
    // reported here and not as a wrong cell colour below.
    ASSERT_TRUE(QV_SkinManage::imageNamed("userhead"));
    // The stand-in is the grey silhouette: which cell it takes depends on
    // which load ends first, and the top cell shows another part of it
    // than the bottom ones, so only its neutral grey is checked (not the
    // composition's own background).
    const auto isStandIn = [](Color c) {
        // The background 0xDDDEE0 is itself nearly neutral: its channels are about 0.867, 0.871
        // and 0.878, which pass the 0.02 limits. The last condition is what keeps an empty cell
        // from counting as the silhouette.
        return std::abs(c.red - c.green) < 0.02 && std::abs(c.green - c.blue) < 0.02 && c.red > 0.5 &&
               !near(c, Color::fromRgb(0xDDDEE0), 0.01);
    };
    // The comparisons add 0 or 1 per cell, so one of each accounts for all three cells.
    int red = 0, blue = 0, stood = 0;
    for (const auto& colour : cellCentres(composed)) {
        red += near(colour, Color::fromRgb(0xFF0000));
        blue += near(colour, Color::fromRgb(0x0000FF));
        stood += isStandIn(colour);
    }
    EXPECT_EQ(red, 1);
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(stood, 1);
}

TEST_F(AvatarLoaderTest, AvatarsAndNameTilesOnImageViews) {
    serveThumbnail(10000101, 0x00AA00);
    auto found = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60)));
    server().avatars().QV_getHeadImageSmallWIthUserId("10000101", "", found);
    // The placeholder is set before the call returns; it is kept so that the wait below can tell
    // the real picture from it by pointer.
    const auto placeholder = found->image();
    ASSERT_TRUE(placeholder);
    ASSERT_TRUE(waitFor([&] { return found->image() != placeholder; }));
    EXPECT_TRUE(near(found->image()->pixel(20, 20), Color::fromRgb(0x00AA00)));
    EXPECT_TRUE(found->subviews().empty());

    // No thumbnail is registered for 10000109, so the load fails and the name tile takes the
    // picture's place.
    auto missing = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60)));
    server().avatars().QV_getHeadImageSmallWIthUserId("10000109", "Alice", missing);
    ASSERT_TRUE(waitFor([&] { return !missing->subviews().empty(); }));
    auto tile = std::dynamic_pointer_cast<platform::Label>(missing->subviews()[0]);
    ASSERT_TRUE(tile);
    // The name is shortened from the front: of the five letters of "Alice" the last four stay.
    EXPECT_EQ(tile->text(), "lice");
    EXPECT_EQ(tile->frame(), missing->bounds());
    EXPECT_EQ(tile->backgroundColor(), QV_SkinManage::sharedInstance().themeColor());
    EXPECT_EQ(tile->textColor(), Color::whiteColor());
    // A third of the view's height: 60 / 3 = 20.
    EXPECT_EQ(tile->font().pointSize(), 20);

    // Asked again, the old tile goes first; the address that failed fails at
    // once without asking the server again.
    const size_t requests = http.requestCount();
    server().avatars().QV_getHeadImageSmallWIthUserId("10000109", "Alice", missing);
    // Checked without a wait, so the failure is handled inside the call. Two subviews here would
    // mean that tiles pile up each time a row is reused.
    EXPECT_EQ(missing->subviews().size(), 1u);
    EXPECT_EQ(http.requestCount(), requests);

    // A row's view that is laid out only after the tile came: the tile
    // takes its size and a third of its height as its text's.
    auto unsized = add(std::make_shared<platform::ImageView>());
    // The address is already known to have failed, so the tile is there on return, while the view
    // still has no size.
    server().avatars().QV_getHeadImageSmallWIthUserId("10000109", "Alice", unsized);
    ASSERT_EQ(unsized->subviews().size(), 1u);
    unsized->setFrame(platform::Rect(15, 9, 42, 42));
    // The tile is compared with the bounds, not the frame: the view's own offset of 15, 9 must not
    // be applied again inside it.
    EXPECT_EQ(unsized->subviews()[0]->frame(), unsized->bounds());
    // The text follows the new height, 42 / 3 = 14.
    EXPECT_EQ(std::static_pointer_cast<platform::Label>(unsized->subviews()[0])->font().pointSize(), 14);
}

TEST_F(AvatarLoaderTest, ADownloadedImageIsShownOnItsView) {
    auto view = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60)));
    auto target = std::make_shared<ZPImageViewTarget>(view);
    // The connection is built by hand with its response bytes already in place, so this covers
    // only the step from received data to the view, not the download.
    auto connection = std::make_shared<QV_ZPConnection>();
    connection->action = http.url("/avatar/o/101/10000101.jpg");
    connection->toView = target;
    // PNG keeps colours exactly, which is why the pixel below is compared without tolerance.
    connection->responseData = platform::Image::solidColor(Color::fromRgb(0x3366CC), {8, 8}, 1.0)->pngData();
    server().arrayConnections.push_back(connection);
    server().avatars().doSaveImage(connection);
    ASSERT_TRUE(waitFor([&] { return view->image() != nullptr; }));
    // The picture was made at scale 1, so the 2 is given by the code that decodes the response.
    EXPECT_EQ(view->image()->scale(), 2.0);
    EXPECT_EQ(view->image()->pixel(3, 3), Color::fromRgb(0x3366CC));
}

TEST_F(AvatarLoaderTest, TheLoaderKeepsWhatItFetched) {
    serveThumbnail(10000101, 0xFF0000);
    const std::string url = server().avatars().headImageSmallUrlWithUserId(10000101);
    auto& loader = *server().imageLoader;

    bool done = false;
    loader.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef image, bool failed) {
        // A failure leaves done false, so the wait below times out instead of passing on an empty
        // answer.
        done = image && !failed;
    });
    // Nothing is cached yet, so the completion can't run inside the call; it needs the main loop.
    EXPECT_FALSE(done);
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(http.requestCount(), 1u);

    // In memory: complete before the call returns.
    bool atOnce = false;
    loader.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef image, bool) { atOnce = image != nullptr; });
    EXPECT_TRUE(atOnce);

    // A new loader on the same folder reads the disk cache.
    platform::WorkerPool::shared().waitIdle();
    // The pool was drained first because the disk copy may still be on its way to the file; a
    // second loader made too early could miss it and ask the server. Its own memory starts empty,
    // so an answer without a request has to come from the disk.
    auto second = makeDesktopImageLoader(cacheFolder());
    bool fromDisk = false;
    second->loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef image, bool) { fromDisk = image != nullptr; });
    ASSERT_TRUE(waitFor([&] { return fromDisk; }));
    EXPECT_EQ(http.requestCount(), 1u);

    // Removed: fetched again.
    server().avatars().QV_delHeadImageWithUserId(10000101);
    bool again = false;
    loader.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef image, bool) { again = image != nullptr; });
    // Still false on return, so the memory copy is gone; the second request below shows that the
    // disk copy went with it.
    EXPECT_FALSE(again);
    ASSERT_TRUE(waitFor([&] { return again; }));
    EXPECT_EQ(http.requestCount(), 2u);
}

TEST_F(AvatarLoaderTest, FailedAddressesAreRetriedOnlyWhenAsked) {
    const std::string url = server().avatars().headImageSmallUrlWithUserId(10000109);
    auto& loader = *server().imageLoader;
    bool failed = false;
    loader.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef, bool f) { failed = f; });
    // No reply is registered for this user, so the first try fails at the server and the loader
    // remembers the address.
    ASSERT_TRUE(waitFor([&] { return failed; }));
    EXPECT_EQ(http.requestCount(), 1u);

    bool failedAtOnce = false;
    loader.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef, bool f) { failedAtOnce = f; });
    // The remembered failure is reported inside the call, and the unchanged request count confirms
    // that the server was not asked.
    EXPECT_TRUE(failedAtOnce);
    EXPECT_EQ(http.requestCount(), 1u);

    // The server has the picture from now on, but the loader can't know that: only the RetryFailed
    // option makes it look past the remembered failure.
    serveThumbnail(10000109, 0x0000FF);
    bool loaded = false;
    loader.loadImageWithUrl(url, ZPImageLoader::RetryFailed, [&](ImageRef image, bool) { loaded = image != nullptr; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    EXPECT_EQ(http.requestCount(), 2u);
}

TEST_F(AvatarLoaderTest, RevalidationAsksTheServerWithTheCachedValidator) {
    const std::string url = http.url("/pictures/wide.jpg");
    const std::string bytes = platform::Image::solidColor(Color::fromRgb(0x00FF00), {40, 20}, 1.0)->jpegData(1.0);
    // The handler plays a server that supports ETag: the first request gets the bytes and the tag
    // "v1", and a request that sends the tag back gets a 304 without a body. The quotes belong to
    // the tag's value, so they are compared too.
    http.on("GET", "/pictures/wide.jpg", [bytes](const RecordedRequest& request, TestReply& reply) {
        if (request.header("If-None-Match") == "\"v1\"") {
            reply.status = 304;
            reply.contentType = "";
            return;
        }
        reply.body = bytes;
        reply.contentType = "image/jpeg";
        reply.headers = {{"ETag", "\"v1\""}};
    });
    auto view = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60)));
    server().avatars().QV_getImageWithUrl(url, view);
    // The source is 40 by 20 and is cut to its shorter side, giving 20 by 20. Waiting for that
    // width instead of just an image keeps the wait from ending on some other picture.
    ASSERT_TRUE(waitFor([&] { return view->image() && view->image()->pixelWidth() == 20; }));
    EXPECT_EQ(view->image()->pixelHeight(), 20);
    // The picture and its tag have to be stored before the second showing, or there would be no
    // validator to send.
    platform::WorkerPool::shared().waitIdle();

    // Shown again: the server is asked, answers "not modified", and the
    // cached copy is shown cut to its square.
    auto again = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60)));
    server().avatars().QV_getImageWithUrl(url, again);
    // Both conditions are needed: the cached picture might be shown before the server has
    // answered, and the request might arrive before the view is filled.
    ASSERT_TRUE(waitFor([&] { return http.requestCount() == 2 && again->image() &&
                                     again->image()->pixelWidth() == 20; }));
    EXPECT_EQ(http.requests()[1].header("If-None-Match"), "\"v1\"");
    EXPECT_TRUE(near(again->image()->pixel(10, 10), Color::fromRgb(0x00FF00)));
}

TEST_F(AvatarLoaderTest, LocalFilesLoadWithNoRequestAndTheCacheAnswersAndForgets) {
    auto& loader = *server().imageLoader;
    // Turns a load into a plain call that gives the image and the failed flag. The optional tells
    // "no completion yet" from a completion with a null image, and a load that never completes
    // counts as failed.
    auto load = [&](ZPImageLoader& from, const std::string& url) {
        std::optional<std::pair<ImageRef, bool>> result;
        from.loadImageWithUrl(url, ZPImageLoader::None, [&](ImageRef image, bool failed) { result = {image, failed}; });
        EXPECT_TRUE(waitFor([&] { return result.has_value(); })) << url;
        return result.value_or(std::pair<ImageRef, bool>{nullptr, true});
    };

    // A picture on the disk, by path and by file URL (its name escaped).
    const std::string file = platform::AppPaths::documents() + "/a picture.png";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(
        file, platform::Image::solidColor(Color::fromRgb(0xCC3300), {8, 8}, 1.0)->pngData()));
    // The same file is named twice, by its plain path with a space and by a file URL with the
    // space as %20; the second works only if the loader undoes the escaping.
    for (const std::string& url : {file, "file://" + platform::AppPaths::documents() + "/a%20picture.png"}) {
        const auto [image, failed] = load(loader, url);
        ASSERT_TRUE(image) << url;
        EXPECT_FALSE(failed);
        EXPECT_EQ(image->pixel(4, 4), Color::fromRgb(0xCC3300));
    }
    // A missing local file is reported as a failure through the completion, and it does not fall
    // back to the network.
    EXPECT_TRUE(load(loader, platform::AppPaths::documents() + "/missing.png").second);
    EXPECT_EQ(http.requestCount(), 0u);

    // A fetched picture is cached: asked and read at once, by a new loader
    // from the disk too.
    serveThumbnail(10000101, 0x00FF00);
    const std::string url = server().avatars().headImageSmallUrlWithUserId(10000101);
    EXPECT_FALSE(loader.isImageCached(url));
    EXPECT_EQ(loader.cachedImage(url), nullptr);
    ASSERT_TRUE(load(loader, url).first);
    // Lets the disk write finish before the second loader looks for the file.
    platform::WorkerPool::shared().waitIdle();
    auto second = makeDesktopImageLoader(cacheFolder());
    // The first loader may answer from memory, while the second has never loaded anything and has
    // to find the picture on disk. Both give it directly, with no completion to wait for.
    for (ZPImageLoader* each : {&loader, second.get()}) {
        EXPECT_TRUE(each->isImageCached(url));
        const ImageRef cached = each->cachedImage(url);
        ASSERT_TRUE(cached);
        EXPECT_TRUE(near(cached->pixel(20, 20), Color::fromRgb(0x00FF00)));
    }

    // Removed, with its completion: gone from both caches, fetched again.
    bool removed = false;
    loader.removeImageForUrl(url, [&] { removed = true; });
    // The completion has already run when the call returns, so the cache can be questioned right
    // after it.
    EXPECT_TRUE(removed);
    EXPECT_FALSE(loader.isImageCached(url));
    EXPECT_EQ(http.requestCount(), 1u);
    ASSERT_TRUE(load(loader, url).first);
    EXPECT_EQ(http.requestCount(), 2u);
}

TEST_F(AvatarLoaderTest, OneRequestPerAddressAndAReusedViewShowsOnlyItsNewPicture) {
    auto& loader = *server().imageLoader;
    // The delay holds a reply back, which lets a test act while the request is still under way.
    auto serve = [&](const std::string& path, uint32_t rgb, double delay) {
        TestReply reply;
        reply.body = platform::Image::solidColor(Color::fromRgb(rgb), {10, 10}, 1.0)->jpegData(1.0);
        reply.contentType = "image/jpeg";
        reply.delaySeconds = delay;
        http.reply("GET", path, reply);
    };
    // The 0.3 seconds keep the red picture on its way while the third view is turned to the blue
    // one, so the outdated picture tends to arrive last, when it could do harm.
    serve("/slow.jpg", 0xFF0000, 0.3);
    serve("/fast.jpg", 0x0000FF, 0);
    const std::string slow = http.url("/slow.jpg");
    const std::string fast = http.url("/fast.jpg");

    auto one = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 20, 20)));
    auto two = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 20, 20)));
    auto reused = add(std::make_shared<platform::ImageView>(platform::Rect(0, 0, 20, 20)));
    int slowDone = 0;
    for (const auto& view : {one, two, reused})
        loader.setImageWithUrl(view, slow, nullptr, ZPImageLoader::None, [&](ImageRef, bool) { ++slowDone; });
    // The reused view is given another address while the first is under way.
    bool fastDone = false;
    loader.setImageWithUrl(reused, fast, nullptr, ZPImageLoader::None, [&](ImageRef, bool) { fastDone = true; });

    // The load the reused view no longer shows completes for nobody.
    ASSERT_TRUE(waitFor([&] { return slowDone == 2 && fastDone; }));
    platform::WorkerPool::shared().waitIdle();
    platform::RunLoop::main().runOnce(0);
    // Counted again after the pool is drained and the loop turned once more, so that a late third
    // completion would show up here.
    EXPECT_EQ(slowDone, 2);
    // One request for the slow address, shared by three views, and one for the fast.
    EXPECT_EQ(http.requestCount(), 2u);
    for (const auto& view : {one, two}) {
        ASSERT_TRUE(view->image());
        EXPECT_TRUE(near(view->image()->pixel(5, 5), Color::fromRgb(0xFF0000)));
    }
    ASSERT_TRUE(reused->image());
    // Stays blue although the red load it began with has finished as well.
    EXPECT_TRUE(near(reused->image()->pixel(5, 5), Color::fromRgb(0x0000FF)));
}
