/*
 * Drives the photo library through its saving, listing, filtering, reading and refusing, against
 * real files in a temporary app home. Saves go through the fixture's saveAndWait, which hands in a
 * completion and runs the main loop until it has answered; what was stored is then checked through
 * listedIdentifiers, asset, data and image. Other files are put into the folder by hand, past the
 * library. Listings are expected newest first, so the tests control age either by stamping file
 * times or by moving the manual clock between saves.
 */
#include "PhotoTestSupport.h"

#include "FileSystem.h"
#include "Image.h"
#include "TestPaths.h"

#include <fcntl.h>
#include <sys/stat.h>

using platform::Color;
using platform::PhotoLibrary;
using Filter = PhotoLibrary::Filter;
using SaveError = PhotoLibrary::SaveError;

namespace {

// Sets access and modification time alike, cutting fractions of a second off. The ASSERT leaves
// just this helper when it fails, so the calling test carries on.
void setFileTime(const std::string& path, double seconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

TEST_F(PhotoLibraryTest, SavedItemsComeFirstAndKeepTheirIndexes) {
    // A picture put into the folder by hand, older than anything saved.
    setFileTime(putFile("holiday.png", phototest::stripedPng(4, {{4, Color::fromRgb(0x00ff00)}})),
                clock->wallNow() - 1000);
    // This first listing matters: it is where holiday.png is seen to have taken index 1 and a name
    // to match. The two saves below therefore get 2 and 3.
    EXPECT_EQ(listedIdentifiers(), std::vector<std::string>{"IMG_0001.png"});

    const std::string png = phototest::stripedPng(8, {{8, Color::fromRgb(0xff0000)}});
    const auto first = saveAndWait([&](auto done) { PhotoLibrary::saveImageData(png, done); });
    ASSERT_TRUE(first.asset) << static_cast<int>(first.error);
    // Without this step both saves would carry the same clock time, and newest first would not
    // settle their order.
    clock->advance(60);
    const auto second = saveAndWait([&](auto done) {
        // An Image has no file bytes of its own to keep, so it is stored as a .jpg, while the PNG
        // data above keeps its format and extension.
        PhotoLibrary::saveImage(platform::Image::solidColor(Color::fromRgb(0x0000ff), {16, 8}), done);
    });
    ASSERT_TRUE(second.asset);

    EXPECT_EQ(listedIdentifiers(), (std::vector<std::string>{"IMG_0003.jpg", "IMG_0002.png", "IMG_0001.png"}));
    EXPECT_EQ(second.asset->creationDate, clock->wallNow());
    EXPECT_EQ(PhotoLibrary::data(*first.asset), png) << "picture data is kept byte for byte";
    const auto saved = PhotoLibrary::asset("IMG_0003.jpg");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->index, 3);
    const auto image = PhotoLibrary::image(*saved);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 16);

    // An index is never given twice, not even after the newest item went.
    ASSERT_TRUE(platform::FileSystem::removeItem(saved->path));
    // With IMG_0003.jpg gone the highest index left in the folder is 2, yet this save must get 4,
    // not 3 again.
    const auto third = saveAndWait([&](auto done) { PhotoLibrary::saveImageData(png, done); });
    ASSERT_TRUE(third.asset);
    EXPECT_EQ(third.asset->index, 4);
    EXPECT_EQ(listedIdentifiers().front(), "IMG_0004.png");
}

TEST_F(PhotoLibraryTest, FiltersKeepPhotosOrVideos) {
    // The times 1000, 2000 and 3000 fix the order as video, GIF, photo. The .jpg holds PNG bytes
    // and the .mp4 plain text, and both are still expected in the lists, so listing does not
    // depend on contents matching the extension.
    setFileTime(putFile("IMG_0001.jpg", phototest::stripedPng(2, {{2, Color::fromRgb(0xff0000)}})), 1000);
    setFileTime(putFile("IMG_0002.gif", phototest::gifBytes()), 2000);
    setFileTime(putFile("IMG_0003.mp4", "a video"), 3000);
    putFile("notes.txt", "not an item");
    putFile(".hidden.jpg", "not an item");

    const struct {
        Filter filter;
        std::vector<std::string> listed;
    } cases[] = {
        {Filter::All, {"IMG_0003.mp4", "IMG_0002.gif", "IMG_0001.jpg"}},
        {Filter::Photos, {"IMG_0002.gif", "IMG_0001.jpg"}},
        {Filter::Videos, {"IMG_0003.mp4"}},
    };
    // The filter is printed as a number because a scoped enum has no stream output of its own.
    for (const auto& c : cases) EXPECT_EQ(listedIdentifiers(c.filter), c.listed) << static_cast<int>(c.filter);
    EXPECT_TRUE(PhotoLibrary::asset("IMG_0002.gif")->isGif());
}

// Runs a table of saves that must fail, each through saveAndWait, so an error too has to arrive by
// the completion and not inside the call. The order of the rows matters: the denial set by the
// fifth lasts until the sixth resets the library. Without that reset the last row would meet the
// missing authorisation before the blocked folder.
TEST_F(PhotoLibraryTest, SaveErrorsAreReported) {
    zpchat::testing::ScratchFolder scratch("photo-save-errors");
    const std::string notAVideo = scratch.write("clip.mp4", "plain text");
    const std::string png = phototest::stripedPng(2, {{2, Color::fromRgb(0xff0000)}});
    const std::string library = PhotoLibrary::folder();

    const struct {
        const char* name;
        std::function<void()> before;
        std::function<void(PhotoLibrary::SaveCompletion)> save;
        SaveError error;
    } cases[] = {
        {"no image", nullptr, [](auto done) { PhotoLibrary::saveImage(nullptr, done); }, SaveError::BadData},
        {"no picture", nullptr, [](auto done) { PhotoLibrary::saveImageData("hello", done); }, SaveError::BadData},
        {"broken PNG", nullptr, [&](auto done) { PhotoLibrary::saveImageData(png.substr(0, 20), done); },
         SaveError::BadData},
        {"video the decoder cannot read", nullptr, [&](auto done) { PhotoLibrary::saveVideo(notAVideo, done); },
         SaveError::IncompatibleVideo},
        {"no authorisation", [] { PhotoLibrary::setAuthorizationStatus(PhotoLibrary::Authorization::Denied); },
         [&](auto done) { PhotoLibrary::saveImageData(png, done); }, SaveError::NotAuthorized},
        // A file where the folder should be (root may write anywhere else).
        {"folder cannot be made",
         [&] {
             PhotoLibrary::resetForTesting();
             platform::FileSystem::removeItem(library);
             ASSERT_TRUE(platform::FileSystem::writeAtomically(library, "in the way"));
         },
         [&](auto done) { PhotoLibrary::saveImageData(png, done); }, SaveError::Unwritable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling an empty std::function throws, so rows without a preparation step are skipped
        // here.
        if (c.before) c.before();
        const auto result = saveAndWait(c.save);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.asset);
    }
    // Takes away the plain file that the last row put in the folder's place. Listing must then
    // give an empty result even though no folder is there.
    platform::FileSystem::removeItem(library);
    EXPECT_TRUE(listedIdentifiers().empty());
}

TEST_F(PhotoLibraryTest, VideoIsSavedWhenTheAlbumTakesIt) {
    zpchat::testing::ScratchFolder scratch("photo-video");
    const std::string clip = scratch.pathOf("clip.mp4");
    phototest::writeRedVideo(clip, 64, 48);
    // The same bytes under another extension: the clip is accepted as .mp4 and refused as .avi, so
    // the name counts as well as the contents.
    const std::string renamed = scratch.write("clip.avi", *platform::FileSystem::readFile(clip));
    EXPECT_TRUE(PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(clip));
    EXPECT_FALSE(PhotoLibrary::isVideoCompatibleWithSavedPhotosAlbum(renamed));

    const auto result = saveAndWait([&](auto done) { PhotoLibrary::saveVideo(clip, done); });
    ASSERT_TRUE(result.asset) << static_cast<int>(result.error);
    EXPECT_TRUE(result.asset->isVideo());
    EXPECT_EQ(listedIdentifiers(Filter::Videos), std::vector<std::string>{"IMG_0001.mp4"});
    EXPECT_EQ(platform::FileSystem::readFile(result.asset->path), platform::FileSystem::readFile(clip));

    // The clip is 64 x 48, smaller than the size asked for and not square, yet the thumbnail must
    // measure exactly 320 x 320. The colour bounds below are loose because video coding does not
    // keep exact values.
    const auto thumbnail = PhotoLibrary::thumbnail(*result.asset, {320, 320});
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 320);
    EXPECT_EQ(thumbnail->pixelHeight(), 320);
    const Color middle = thumbnail->pixel(160, 160);
    EXPECT_GT(middle.red, 0.7);
    EXPECT_LT(middle.green, 0.3);
}

TEST_F(PhotoLibraryTest, WithoutAuthorisationNothingIsListedOrRead) {
    putFile("IMG_0001.gif", phototest::gifBytes());
    // Fetched while access is still allowed. Holding an asset from before the denial must not open
    // a way to its data or image afterwards.
    const auto asset = PhotoLibrary::asset("IMG_0001.gif");
    ASSERT_TRUE(asset);
    PhotoLibrary::setAuthorizationStatus(PhotoLibrary::Authorization::Denied);
    EXPECT_TRUE(PhotoLibrary::assets().empty());
    EXPECT_FALSE(PhotoLibrary::asset("IMG_0001.gif"));
    EXPECT_FALSE(PhotoLibrary::data(*asset));
    EXPECT_FALSE(PhotoLibrary::image(*asset));
}
