// Room pictures composed from member thumbnails, the saving of downloaded
// images, voice and video files, the no-overwrite saves, locating and
// distances.

#include "AvatarTestSupport.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "QV_ZPLocation.h"
#include "ZPServer+Avatar.h"
#include "ZPMediaCache.h"
#include "Md5.h"

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;

namespace {

// The two names of a room have different jobs: the jid names the picture file and the room's
// address, while the id finds the stored members.
constexpr const char* kRoomJid = "8b1e2f4c6d@muc.im.example";
constexpr const char* kRoomId = "5f0c";

// Saved room pictures and media lie in a folder named after the account in use, 10000050, below
// the home's tmp folder.
std::string mediaFolder() { return platform::AppPaths::home() + "/tmp/10000050"; }
std::string roomFile() { return mediaFolder() + "/" + kRoomJid + ".jpg"; }

// Collects the announcements of finished room pictures, which is how a composition that ends after
// roomHeadImage has returned can be observed.
class RoomAvatarTest : public AvatarTest {
protected:
    void SetUp() override {
        // The base set-up runs first so that the observer joins an environment that is already in
        // place.
        AvatarTest::SetUp();
        observer = platform::observe(
            ZPServer::kGroupHeadImageModifyNotifaction,
            [this](const std::shared_ptr<const ZPServer::GroupHeadImage>& object) { announced.push_back(object); });
    }

    // Member loads and the loader's memory are both keyed by this address, so one helper serves to
    // prepare pictures and to check requests.
    std::string thumbnail(int64_t id) { return server().avatars().headImageSmallUrlWithUserId(id); }

    std::vector<std::shared_ptr<const ZPServer::GroupHeadImage>> announced;
    // Declared after the list, so it is destroyed before it: the callback's target outlives the
    // token.
    platform::ObserverToken observer;
};

} // namespace

TEST_F(RoomAvatarTest, FewerThanTwoMembersShowThePlaceholder) {
    const auto placeholder = builtIn("fangxinggroupImagePlaceholder");
    // Without this check a missing resource could make the comparisons below pass with two null
    // pictures.
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(samePicture(server().avatars().roomHeadImage(kRoomJid, kRoomId), placeholder));
    storeMembers(kRoomId, {10000101});
    EXPECT_TRUE(samePicture(server().avatars().roomHeadImage(kRoomJid, kRoomId), placeholder));
    storeMembers(kRoomId, {10000102});
    EXPECT_TRUE(samePicture(server().avatars().roomHeadImage("", kRoomId), placeholder));
    // None of the three early exits may start a member load, not even the one for the single
    // member already stored.
    EXPECT_TRUE(loader->loads.empty());
}

// Four members are enough to get past the placeholder, but all of them are filtered out
// afterwards, 9999999 included. The result is then null and not the placeholder, and nothing is
// saved under the room's name or announced.
TEST_F(RoomAvatarTest, SystemAccountsComposeNothing) {
    storeMembers(kRoomId, {10000, 10001, 10005, 9999999});
    EXPECT_EQ(server().avatars().roomHeadImage(kRoomJid, kRoomId), nullptr);
    EXPECT_TRUE(loader->loads.empty());
    EXPECT_TRUE(announced.empty());
}

TEST_F(RoomAvatarTest, TheFirstNinePeopleAmongTheFirstTenMembers) {
    // The list becomes 10000 followed by 10000101 to 10000111, twelve members. The cut to ten
    // comes before the filter: ten members less the system account leave nine, 10000101 to
    // 10000109. Filtering first would give the same nine only if the limit were nine people.
    std::vector<int64_t> ids = {10000}; // a system account first
    for (int64_t i = 1; i <= 11; ++i) ids.push_back(10000100 + i);
    storeMembers(kRoomId, ids);
    // Null means that no picture is ready yet. The loads have been started, and the result follows
    // as an announcement.
    EXPECT_EQ(server().avatars().roomHeadImage(kRoomJid, kRoomId), nullptr);
    ASSERT_EQ(loader->loads.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        // The + 1 skips the system account at the front, and the stored order of the members must
        // be kept.
        EXPECT_EQ(loader->loads[i].url, thumbnail(ids[i + 1]));
        EXPECT_EQ(loader->loads[i].options, ZPImageLoader::RetryFailed);
        EXPECT_FALSE(loader->loads[i].intoView);
    }
}

TEST_F(RoomAvatarTest, ThumbnailsInMemoryComposeAtOnceAndAreSaved) {
    storeMembers(kRoomId, {10000101, 10000102, 10000103});
    // Pictures in the loader's memory finish their loads inside the call, so the composition is
    // complete before roomHeadImage returns and can be its result.
    loader->memory[thumbnail(10000101)] = solid(0xFF0000);
    loader->memory[thumbnail(10000102)] = solid(0x00FF00);
    loader->memory[thumbnail(10000103)] = solid(0x0000FF);

    const auto composed = server().avatars().roomHeadImage(kRoomJid, kRoomId);
    ASSERT_TRUE(composed);
    // The 200 pixels come from two cells of 70 and three gaps of 20: 20 + 70 + 20 + 70 + 20.
    EXPECT_EQ(composed->pixelWidth(), 200);
    EXPECT_EQ(composed->pixelHeight(), 200);
    EXPECT_EQ(composed->pixel(2, 2), platform::Color::fromRgb(0xDDDEE0));
    // Three pictures in 70 x 70 cells: one centred on top at (65, 20), two
    // below at (20, 110) and (110, 110), in the order they came.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{65, 20}, {134, 89}})
        EXPECT_EQ(composed->pixel(x, y), platform::Color::fromRgb(0xFF0000));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 110}, {89, 179}})
        EXPECT_EQ(composed->pixel(x, y), platform::Color::fromRgb(0x00FF00));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{110, 110}, {179, 179}})
        EXPECT_EQ(composed->pixel(x, y), platform::Color::fromRgb(0x0000FF));
    // These points lie just outside the cells: 64 and 135 flank the top cell, which covers columns
    // 65 to 134, (100, 100) is between the rows, and (100, 180) is one pixel below the lower row,
    // which ends at 179.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{64, 50}, {135, 50}, {100, 100}, {100, 180}})
        EXPECT_EQ(composed->pixel(x, y), platform::Color::fromRgb(0xDDDEE0));

    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->roomJid, kRoomJid);
    // The same object is returned and announced, so a caller and an observer never see two
    // different compositions of one call.
    EXPECT_EQ(announced[0]->groupHeadImage, composed);
    ASSERT_TRUE(platform::FileSystem::exists(roomFile()));

    // From now on the saved file is the room's picture: no more loads.
    loader->loads.clear();
    // This call finds the file written by the first one. It returns the picture without announcing
    // it again, since nothing about the room has changed.
    const auto saved = server().avatars().roomHeadImage(kRoomJid, kRoomId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), 200);
    EXPECT_TRUE(loader->loads.empty());
    EXPECT_EQ(announced.size(), 1u);
}

// Lets the loads end out of order, with one good picture and two kinds of failure. The composition
// has to wait for the last of the three, whatever its outcome; one that counted only successes
// would never be finished.
TEST_F(RoomAvatarTest, ALaterCompositionIsAnnouncedAndFailuresBecomeStandIns) {
    storeMembers(kRoomId, {10000101, 10000102, 10000103});
    EXPECT_EQ(server().avatars().roomHeadImage(kRoomJid, kRoomId), nullptr);
    ASSERT_EQ(loader->loads.size(), 3u);
    loader->finish(2, solid(0x0000FF), false);
    loader->finish(0, nullptr, true);   // failed
    // Two of three loads have ended here, so a picture announced now would be incomplete.
    EXPECT_TRUE(announced.empty());
    loader->finish(1, nullptr, false);  // ended without a picture and without an error
    ASSERT_EQ(announced.size(), 1u);

    const auto composed = announced[0]->groupHeadImage;
    ASSERT_TRUE(composed);
    const auto standIn = builtIn("userhead");
    ASSERT_TRUE(standIn);
    // The stand-in as it looks stretched into a 70 x 70 cell on the grey.
    const auto cell = platform::Image::fromDrawing({70, 70}, 1.0, [&](platform::Canvas& canvas) {
        canvas.fillRect(platform::Rect(0, 0, 70, 70), platform::Color::fromRgb(0xDDDEE0));
        canvas.drawImage(*standIn, platform::Rect(0, 0, 70, 70));
    });
    // In the order the loads ended: the blue one on top at (65, 20), the
    // stand-ins below at (20, 110) and (110, 110).
    EXPECT_EQ(composed->pixel(100, 52), platform::Color::fromRgb(0x0000FF));
    // Three points on the cell's diagonal are compared in both lower cells. For (5, 5) these are
    // (25, 115) and (115, 115) in the composed picture.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {32, 38}, {64, 64}}) {
        EXPECT_EQ(composed->pixel(20 + x, 110 + y), cell->pixel(x, y));
        EXPECT_EQ(composed->pixel(110 + x, 110 + y), cell->pixel(x, y));
    }
    EXPECT_TRUE(platform::FileSystem::exists(roomFile()));
    // A completion that comes again changes nothing.
    loader->finish(1, solid(0x00FF00), false);
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(RoomAvatarTest, TheRoomAvatarLoadsTheRoomAddressOverItsLocalPicture) {
    // A single member keeps the local picture at the placeholder and starts no member loads, so
    // the one load counted below must be the room's own.
    storeMembers(kRoomId, {10000101});
    server().avatars().QV_getRoomHeadImageSmallWithUserId(kRoomJid, std::string(kRoomId), nullptr);
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0].url, server().avatars().roomHeadImageUrlWithRoomJid(kRoomJid));
    EXPECT_EQ(loader->loads[0].options, ZPImageLoader::RetryFailed);
    EXPECT_TRUE(loader->loads[0].intoView);
    EXPECT_TRUE(samePicture(loader->loads[0].placeholder, builtIn("fangxinggroupImagePlaceholder")));
    EXPECT_EQ(loader->subviewRemovals, 1);

    // A missing room id does nothing at all.
    for (const auto& missing : {std::optional<std::string>(), std::optional<std::string>("NULL"),
                                std::optional<std::string>("<null>"), std::optional<std::string>("(null)")}) {
        // The texts NULL, <null> and (null) are treated like an absent id. The counts after the
        // loop are still those of the first call, so neither a load nor the removal of the old
        // tile may take place.
        server().avatars().QV_getRoomHeadImageSmallWithUserId(kRoomJid, missing, nullptr);
    }
    EXPECT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->subviewRemovals, 1);
}

// The jid becomes part of a file path, so one with a slash in it could lead out of the folder. The
// announcement still goes out, because the picture itself is usable for display.
TEST_F(RoomAvatarTest, AJidThatNamesNoFileIsAnnouncedButNotStored) {
    for (const std::string jid : {"../escape", "a/b", "/abs"}) {
        SCOPED_TRACE(jid);
        server().avatars().saveGroupHeadImage(solid(0x00FF00, 200, 200), jid);
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back()->roomJid, jid);
    }
    EXPECT_TRUE(platform::FileSystem::contentsOfDirectory(mediaFolder()).empty());
    // This is where ../escape would end up when resolved from the account's folder, which lies
    // directly below tmp.
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::home() + "/tmp/escape.jpg"));
    EXPECT_FALSE(platform::FileSystem::exists("/abs.jpg"));
}

// Room pictures change with their members, so this save has to replace the file, unlike the
// general saves tested in TheSavesNeverOverwrite.
TEST_F(RoomAvatarTest, SavingAgainReplacesTheRoomPicture) {
    server().avatars().saveGroupHeadImage(solid(0xFF0000, 200, 200), kRoomJid);
    server().avatars().saveGroupHeadImage(solid(0x0000FF, 200, 200), kRoomJid);
    const auto saved = platform::Image::fromFile(roomFile(), 1.0);
    ASSERT_TRUE(saved);
    const auto centre = saved->pixel(100, 100);
    // Bounds instead of an exact colour leave room for the loss of a JPEG encoding.
    EXPECT_LT(centre.red, 0.1);
    EXPECT_GT(centre.blue, 0.9);
}

TEST(RoomPictureTest, MemberPicturesInTheGroupCellsOnTheRoomGrey) {
    const auto grey = platform::Color::fromRgb(0xDDDEE0);
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    struct Case {
        size_t count;
        std::vector<platform::Point> corners; // of the 70 x 70 cells, in order
    };
    // One picture gives a plain grey square without a cell. Two share a row that is centred
    // vertically at (200 - 70) / 2 = 65. Four fill a grid whose cells start at 20 and 110 in both
    // directions.
    const std::vector<Case> cases = {
        {1, {}},
        {2, {{20, 65}, {110, 65}}},
        {4, {{20, 20}, {110, 20}, {20, 110}, {110, 110}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<ZPServer::Avatars::AvatarImage> pictures;
        // The sources are 30 x 50, neither square nor of cell size, so the corner checks pass only
        // if each is stretched over its whole cell.
        for (size_t i = 0; i < c.count; ++i)
            pictures.push_back(platform::Image::solidColor(platform::Color::fromRgb(colours[i]), {30, 50}, 1.0));
        const auto composed = ZPServer::Avatars::combineImages(pictures);
        ASSERT_TRUE(composed);
        ASSERT_EQ(composed->pixelWidth(), 200);
        ASSERT_EQ(composed->pixelHeight(), 200);
        // All four points lie in a margin or a gap in each layout, (100, 100) included, because
        // columns 90 to 109 stay free between the cells.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {199, 199}, {100, 100}, {100, 10}})
            EXPECT_EQ(composed->pixel(x, y), grey) << x << "," << y;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            const int x = static_cast<int>(c.corners[i].x), y = static_cast<int>(c.corners[i].y);
            const auto colour = platform::Color::fromRgb(colours[i]);
            EXPECT_EQ(composed->pixel(x, y), colour) << i;
            // A cell covers offsets 0 to 69, so + 69 is still coloured, while - 1 and + 70 must be
            // grey. An error of one pixel in position or size shows up here.
            EXPECT_EQ(composed->pixel(x + 69, y + 69), colour) << i;
            EXPECT_EQ(composed->pixel(x - 1, y), grey) << i;
            EXPECT_EQ(composed->pixel(x + 70, y + 69), grey) << i;
        }
    }
}

// ---- downloaded media --------------------------------------------------------------------

namespace {

// Starts where the network part ends: the tests pass finished connections straight to the save
// methods, and then look at the files, the list of open connections and the caller's results.
class MediaSaveTest : public AvatarTest {
protected:
    // A finished download as the pipeline hands it over.
    std::shared_ptr<QV_ZPConnection> download(const std::string& address, std::string bytes,
                                              const std::shared_ptr<ZPServerResult>& caller = nullptr) {
        auto c = std::make_shared<QV_ZPConnection>();
        c->action = address;
        c->url = address;
        c->toView = caller;
        c->responseData = std::move(bytes);
        // The connection has to be in the server's list, since the tests check that the save takes
        // it out again.
        server().arrayConnections.push_back(c);
        return c;
    }
    bool pending(const std::shared_ptr<QV_ZPConnection>& c) {
        const auto& list = server().arrayConnections;
        return std::find(list.begin(), list.end(), c) != list.end();
    }
    static std::string tmp(const std::string& rest) { return platform::AppPaths::home() + "/tmp/" + rest; }
    // The bytes serve both as the download and as the expected file content, so the encoder has to
    // give the same bytes for the same picture.
    static std::string png() { return solid(0x3366CC, 8, 8)->pngData(); }
};

} // namespace

TEST_F(MediaSaveTest, ImagesGoToTheThumbnailOrTheOriginalFolder) {
    struct Case {
        std::string address;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"http://files.test/avatar/t/50/10000050.jpg", "t/10000050@2x.jpg"},
        {"http://files.test/avatar/o/50/10000050.jpg", "o/10000050@2x.jpg"},
        {"http://files.test/pics/photo.large.png?v=2", "o/photo.large@2x.png"},
        {"http://files.test/pics/noextension", "o/noextension@2x"},
        // The name stays as the address writes it, inside the folder.
        {"http://files.test/t/%2F..%2Fevil.gif", "t/%2F..%2Fevil@2x.gif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        auto connection = download(c.address, png());
        server().avatars().doSaveImage(connection);
        // The connection leaves the list before the file is awaited, so the check stands in front
        // of settle and not behind it.
        EXPECT_FALSE(pending(connection));
        settle();
        const auto saved = platform::Image::fromFile(tmp(c.file));
        ASSERT_TRUE(saved);
        // No scale is passed to fromFile here; the 2.0 comes from the @2x in the file name. This
        // is why the save has to add that mark.
        EXPECT_EQ(saved->scale(), 2.0);
        EXPECT_EQ(platform::FileSystem::readFile(tmp(c.file)), png());
    }
    // These are places the last address could reach if its %2F were decoded into slashes before
    // the path is built.
    EXPECT_FALSE(platform::FileSystem::exists(tmp("evil@2x.gif")));
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::home() + "/evil@2x.gif"));
}

// An error page can arrive as the body of a finished download. It must not be stored as an avatar,
// and the caller gets neither a success nor a failure for it.
TEST_F(MediaSaveTest, ADownloadThatIsNoPictureIsDropped) {
    auto caller = makeCaller();
    auto connection = download("http://files.test/avatar/t/50/10000050.jpg", "<html>not found</html>", caller);
    server().avatars().doSaveImage(connection);
    settle();
    EXPECT_FALSE(pending(connection));
    EXPECT_FALSE(platform::FileSystem::exists(tmp("t/10000050@2x.jpg")));
    EXPECT_TRUE(caller->results().empty());
}

TEST_F(MediaSaveTest, ASavedImageReplacesTheEarlierOne) {
    const std::string address = "http://files.test/avatar/o/50/10000050.jpg";
    server().avatars().doSaveImage(download(address, png()));
    settle();
    // A picture of another size and colour, so its bytes cannot be mistaken for those of the first
    // save.
    const std::string second = solid(0xFF0000, 4, 4)->pngData();
    server().avatars().doSaveImage(download(address, second));
    settle();
    EXPECT_EQ(platform::FileSystem::readFile(tmp("o/10000050@2x.jpg")), second);
}

TEST_F(MediaSaveTest, TheCacheNameIsTheAddressDigestAndItsExtension) {
    struct Case {
        std::string address;
        std::string extension;
    };
    // The digest covers the whole address, query and fragment included, while the extension comes
    // from the last path segment alone. Dots in a folder or in the host therefore give none, and
    // an ending with an escape in it, such as .m%20p, is dropped.
    const std::vector<Case> cases = {
        {"http://files.test/u/voice.amr", ".amr"},
        {"http://files.test/u/clip%20one.mp4?v=2#t", ".mp4"},
        {"http://files.test/u/noextension", ""},
        {"http://files.test/u.dir/", ""},
        {"http://files.test.example", ""},
        {"http://files.test/u/%2F..%2F..%2Fevil.mp3", ".mp3"},
        {"http://files.test/u/odd.m%20p", ""},
        {"/local/recording.wav", ".wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(zpmediacache::cacheFileName(c.address), platform::md5Hex(c.address) + c.extension);
        // The name consists of hex digits and a plain extension, so whatever the address contains,
        // the joined path stays directly inside the account's folder.
        EXPECT_EQ(zpmediacache::cachedPathFor(c.address), mediaFolder() + "/" + platform::md5Hex(c.address) + c.extension);
    }
}

TEST_F(MediaSaveTest, VoiceAndVideoFilesAreSavedAndReported) {
    auto caller = makeCaller();
    const std::string address = "http://files.test/u/clip%20one.mp4";
    const std::string file = zpmediacache::cachedPathFor(address);
    auto connection = download(address, "video bytes", caller);
    server().avatars().doSaveVideoAudio(connection);
    // The path is already set when the method returns, before the write has been awaited; a failed
    // write takes it back, as AFileThatCannotBeWrittenReportsAFailure shows.
    EXPECT_EQ(connection->downloadFile, file);
    settle();
    EXPECT_EQ(platform::FileSystem::readFile(file), std::string("video bytes"));
    const auto results = caller->results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, "success");
    // The success carries no data of its own. The receiver finds the file through the connection's
    // downloadFile.
    EXPECT_TRUE(results[0].dict.is_null());
    EXPECT_TRUE(results[0].array.is_null());
    EXPECT_FALSE(pending(connection));

    // A second download of the address replaces the file; another address
    // ending in the same name keeps a file of its own.
    server().avatars().doSaveVideoAudio(download(address, "newer", caller));
    // The last segment is the same but the host and folder differ, so the digest differs too. A
    // name built from the last segment alone would let this download replace the first one's file.
    const std::string other = "http://other.test/x/clip%20one.mp4";
    server().avatars().doSaveVideoAudio(download(other, "other", caller));
    settle();
    EXPECT_EQ(platform::FileSystem::readFile(file), std::string("newer"));
    EXPECT_EQ(platform::FileSystem::readFile(zpmediacache::cachedPathFor(other)), std::string("other"));
}

// Covers escaped slashes, an escaped parent folder, a broken escape and an address without a file
// name. Each is saved and reported under its digest name; none is refused.
TEST_F(MediaSaveTest, EveryMediaAddressIsSavedInsideItsFolder) {
    auto caller = makeCaller();
    for (const std::string address :
         {"http://files.test/u/%2F..%2F..%2Fevil.mp3", "http://files.test/u/%2Ftmp%2Fabsolute.amr",
          "http://files.test/u/..%2Fup.wav", "http://files.test/u/bad%zzescape.mp4", "http://files.test/u/"}) {
        SCOPED_TRACE(address);
        auto connection = download(address, "payload", caller);
        server().avatars().doSaveVideoAudio(connection);
        settle();
        EXPECT_FALSE(pending(connection));
        EXPECT_EQ(connection->downloadFile, zpmediacache::cachedPathFor(address));
        EXPECT_EQ(platform::FileSystem::readFile(connection->downloadFile), std::string("payload"));
    }
    // Five addresses have to give five files. Fewer would mean that two of them share a name, more
    // that something else was left in the folder.
    EXPECT_EQ(platform::FileSystem::contentsOfDirectory(mediaFolder()).size(), 5u);
    EXPECT_FALSE(platform::FileSystem::exists(tmp("evil.mp3")));
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::home() + "/evil.mp3"));
    EXPECT_FALSE(platform::FileSystem::exists("/tmp/absolute.amr"));
    EXPECT_FALSE(platform::FileSystem::exists(tmp("up.wav")));
}

TEST_F(MediaSaveTest, AFileThatCannotBeWrittenReportsAFailure) {
    auto caller = makeCaller();
    const std::string address = "http://files.test/u/voice.amr";
    // A folder standing where the file would go.
    ASSERT_TRUE(platform::FileSystem::createDirectories(zpmediacache::cachedPathFor(address) + "/inside"));
    auto connection = download(address, "amr", caller);
    server().avatars().doSaveVideoAudio(connection);
    settle();
    EXPECT_FALSE(pending(connection));
    const auto results = caller->results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, "failed");
    // An empty path keeps later code from opening a file that was never written.
    EXPECT_TRUE(connection->downloadFile.empty());
}

TEST_F(MediaSaveTest, AStoppedDownloadReportsNothing) {
    auto caller = makeCaller();
    auto connection = download("http://files.test/u/voice.amr", "amr", caller);
    server().avatars().doSaveVideoAudio(connection);
    // The stop comes after the save has begun but before settle delivers its result. It finds the
    // connection by its caller, so the result must be held back even though the download itself
    // was complete.
    server().stopConnection(std::weak_ptr<ZPServerResult>(caller));
    settle();
    EXPECT_TRUE(caller->results().empty());
}

// Here an existing file makes the save return false and keep its old content, for data and for
// pictures alike. A caller who wants to replace a file has to remove it first.
TEST_F(MediaSaveTest, TheSavesNeverOverwrite) {
    const std::string folder = platform::AppPaths::tmp();
    const std::string data = folder + "/data.bin";
    EXPECT_TRUE(ZPServer::Avatars::QV_saveDataToFileWithData("first", data));
    EXPECT_FALSE(ZPServer::Avatars::QV_saveDataToFileWithData("second", data));
    EXPECT_EQ(platform::FileSystem::readFile(data), std::string("first"));

    const std::string picture = folder + "/picture.jpg";
    EXPECT_TRUE(ZPServer::Avatars::QV_saveImageToFileWithImage(solid(0xFF0000, 10, 10), picture, true));
    const auto first = platform::FileSystem::readFile(picture);
    EXPECT_FALSE(ZPServer::Avatars::QV_saveImageToFileWithImage(solid(0x0000FF, 10, 10), picture, false));
    EXPECT_EQ(platform::FileSystem::readFile(picture), first);
    // Full quality is larger than the 0.4 quality of the same picture.
    const std::string low = folder + "/low.jpg";
    // Stripes one pixel wide are hard to compress, so the two qualities give clearly different
    // sizes. A flat colour could come out almost the same in both.
    const auto noisy = platform::Image::fromDrawing({64, 64}, 1.0, [](platform::Canvas& canvas) {
        for (int i = 0; i < 64; ++i)
            canvas.fillRect({static_cast<double>(i), 0, 1, 64}, platform::Color::white(i % 2 ? 0.9 : 0.1));
    });
    const std::string high = folder + "/high.jpg";
    // Both files must exist before their sizes are read, because the comparison dereferences the
    // optional that fileSize returns.
    ASSERT_TRUE(ZPServer::Avatars::QV_saveImageToFileWithImage(noisy, high, true));
    ASSERT_TRUE(ZPServer::Avatars::QV_saveImageToFileWithImage(noisy, low, false));
    EXPECT_GT(*platform::FileSystem::fileSize(high), *platform::FileSystem::fileSize(low));
    EXPECT_FALSE(ZPServer::Avatars::QV_saveImageToFileWithImage(nullptr, folder + "/none.jpg", true));
}

// ---- locating ----------------------------------------------------------------------------

namespace {

// Each lookup in the test ends in an error, so the number of errors equals the number of lookups
// started.
class CountingDelegate : public ZPLocationDelegate {
public:
    int failures = 0;
    void getLocationError(QV_ZPLocation&, const std::string&) override { ++failures; }
};

} // namespace

TEST_F(AvatarTest, LocateAsksTheLocatingServiceBySettings) {
    // The settings are json because they can also be null, as in the last row, which must start no
    // lookup. With the services switched off, only a refusal together with the permission to
    // locate by address leads to one: {false, 2, true} gives 1, {false, 0, false} gives 0.
    struct Case {
        json enabled;
        json status;
        bool byAddressWhenRefused;
        int requests;
    };
    // A refusal (status 2) locates by address only where the setting allows
    // it, and then once.
    const std::vector<Case> cases = {
        {true, 0, false, 1}, {true, 3, false, 1},  {true, 2, false, 0}, {false, 2, false, 0},
        {true, 2, true, 1},  {false, 2, true, 1},  {false, 0, false, 0}, {nullptr, nullptr, false, 0},
    };
    // The device's prompt is answered "while in use"; the device has no
    // position and no IP-location service is set, so every lookup fails.
    platform::LocationService::setPromptPresenter([](const auto& prompt) {
        // Answering at once keeps a lookup from waiting for a person to respond to the prompt.
        prompt->answer(platform::LocationAuthorizationStatus::AuthorizedWhenInUse);
    });
    BuildSettings::shared().set("ipLocationBaseUrl", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled.dump() + " " + c.status.dump() + (c.byAddressWhenRefused ? " allowed" : ""));
        BuildSettings::shared().set("locationServicesEnabled", c.enabled);
        BuildSettings::shared().set("locationAuthorizationStatus", c.status);
        BuildSettings::shared().set("locateByAddressWhenRefused", c.byAddressWhenRefused);
        // Each case gets its own delegate and service, so its count starts at 0 and an error for
        // an earlier case is not added to it.
        auto delegate = std::make_shared<CountingDelegate>();
        auto location = std::make_shared<QV_ZPLocation>();
        location->delegate = delegate;
        server().location = location;
        server().locate();
        // For rows that expect no lookup the first condition holds from the start, and the wait
        // ends as soon as no HTTP request is active. The comparison below is exact, so a second
        // error for one request fails the case too.
        platform::RunLoop::main().runUntil(
            [&] { return delegate->failures >= c.requests && platform::HttpClient::shared().activeCount() == 0; },
            kPatienceSeconds);
        EXPECT_EQ(delegate->failures, c.requests);
    }
    server().location.reset();
    server().locate(); // no service: nothing
}

TEST_F(AvatarTest, DistancesFromMyLastKnownPosition) {
    server().latitude = 39.9042;
    server().longitude = 116.4074;
    // A 0 in either coordinate is taken as an unknown position and gives distance 0, not the
    // distance to the equator or the zero meridian. The result 0 thus has two meanings: no
    // position, or the same place.
    EXPECT_EQ(server().QV_getLocationWithLatitude(0, 12.5), 0);
    EXPECT_EQ(server().QV_getLocationWithLatitude(12.5, 0), 0);
    // A tolerance is needed because the trigonometric functions may leave a tiny remainder even
    // for identical points.
    EXPECT_NEAR(server().QV_getLocationWithLatitude(39.9042, 116.4074), 0, 1e-6);
    // Beijing to Shanghai along the great circle.
    EXPECT_NEAR(server().QV_getLocationWithLatitude(31.2304, 121.4737), 1067311.6, 1.0);
}
