// Picked media: a confirmed selection of library items made into the
// receiver's results: thumbnails, images, the data list (JPEG at the
// quality, a GIF's bytes kept) and for a video an MPEG-4 copy of its
// streams with its length in whole seconds.

#include "AppHome.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "MediaComposer.h"
#include "MediaTestSignals.h"
#include "MediaTestStreams.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "PickedPhotosMaker.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPPhotoPicker.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "VideoClips.h"
#include "WavFile.h"
#include "WorkerPool.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Asset = platform::PhotoLibrary::Asset;

// The smallest GIF: one transparent pixel.
const std::string kPickedTestGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                                 ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                 43);

// Writes down what each callback delivers, so a test can check both the content and whether the
// call came at all. The optional lists stay without a value until their callback runs, which keeps
// "never called" apart from "called with an empty list".
class PickedReceiver : public PickedPhotosDelegate {
public:
    // Accepts whatever operation is asked about, so a callback that stays away in a test was held
    // back by the code under test and not declined here.
    bool respondsToPickedPhotos(Operation) const override { return true; }
    void photosViewControllerAssetIdentifiers(QV_ZPPhotoPicker&, const std::vector<std::string>& ids) override {
        identifiers = ids;
    }
    void photosViewControllerThumbnailImagesInfos(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>& images,
                                                  const std::vector<PickedPhotoInfo>&) override {
        thumbnails = images;
    }
    void photosViewControllerImagesInfos(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>& list,
                                         const std::vector<PickedPhotoInfo>&) override {
        images = list;
    }
    void photosViewController(QV_ZPPhotoPicker&, const std::vector<QV_ZPPhotoPickerData>& list) override {
        datas = list;
    }
    // Records are appended while the list callbacks overwrite, because videos arrive one call at a
    // time; a record delivered twice would show in the count.
    void photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>& record) override {
        media.push_back(record);
    }

    std::vector<std::string> identifiers;
    std::optional<std::vector<platform::ImageRef>> thumbnails, images;
    std::optional<std::vector<QV_ZPPhotoPickerData>> datas;
    std::vector<std::shared_ptr<QV_ZPMediaObject>> media;
};

// Builds a library of two photos, a GIF and a clip in the test's home folder, and a picker whose
// results go to `receiver`. Tests name the items through `byName` and start most runs with pick().
class PickedPhotosMakerTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        auto me = std::make_shared<QV_ZPUserObject>();
        // The first test expects this id on the video's record.
        me->userId = "10001";
        ZPServer::sharedServer().myself = me;
        const std::string library = platform::PhotoLibrary::folder();
        ASSERT_TRUE(platform::FileSystem::createDirectories(library));
        const std::string scratch = home() + "/scratch";
        ASSERT_TRUE(platform::FileSystem::createDirectories(scratch));
        // Two photos of 640 x 480 with detail a JPEG's quality shows.
        for (int n = 0; n < 2; ++n) {
            platform::Image picture(640, 480);
            // The factor differs by photo, so the two never have the same pixels: byte 1 is 7 in
            // the first and 8 in the second.
            for (int i = 0; i < 640 * 480 * 4; ++i) picture.mutableData()[i] = static_cast<uint8_t>((i * (7 + n)) % 251);
            // Every fourth byte from index 3 is the alpha, set to opaque after the pattern has
            // filled it.
            for (int i = 3; i < 640 * 480 * 4; i += 4) picture.mutableData()[i] = 255;
            ASSERT_TRUE(platform::FileSystem::writeAtomically(library + "/photo" + std::to_string(n) + ".jpg",
                                                              picture.jpegData(1.0)));
        }
        ASSERT_TRUE(platform::FileSystem::writeAtomically(library + "/moving.gif", kPickedTestGif));
        // A QuickTime clip of 2.5 s with pictures and AAC sound.
        mediatest::VideoClip clip;
        clip.fps = 10;
        // 25 pictures at 10 a second make the 2.5 s whose fraction the record's length must drop.
        clip.frames = 25;
        ASSERT_TRUE(mediatest::writeVideoClip(scratch + "/silent.mov", clip));
        ASSERT_TRUE(platform::writeWavFile(scratch + "/tone.wav", mediatestsignals::steppedTone(3)));
        platform::BackgroundMix mix;
        mix.videoPath = scratch + "/silent.mov";
        mix.backgroundPath = scratch + "/tone.wav";
        // Only the finished clip is written to the library; the silent pictures and the tone it is
        // made from stay in the scratch folder.
        ASSERT_TRUE(platform::composeBackgroundUnderVideo(mix, library + "/clip.mov"));
        // The counter moves only for items that are neither GIF nor video, so "jpg0" and "jpg1"
        // follow the order in which the library lists them, not necessarily the file names.
        for (const auto& asset : platform::PhotoLibrary::assets()) byName[asset.isGif() ? "gif" : asset.isVideo() ? "mov" : "jpg" + std::to_string(jpegs++)] = asset;
        ASSERT_EQ(byName.size(), 4u);
        // The 320 x 320 given here is the exact pixel size the first test expects of the
        // thumbnails, though the photos are 640 x 480.
        picker = QV_ZPPhotoPicker::make({9, true, platform::Size(320, 320), ""});
        receiver = std::make_shared<PickedReceiver>();
        picker->delegate = receiver;
    }
    void TearDown() override {
        // Jobs still running finish first, then the main loop turns for 0.05 s (the condition is
        // never true) to handle what they left for it. Only then are the user and the library they
        // may use taken away.
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runUntil([] { return false; }, 0.05);
        ZPServer::sharedServer().myself.reset();
        platform::PhotoLibrary::resetForTesting();
        AppHomeTest::TearDown();
    }

    // Delivers the named items as a confirmed selection, in the given order, and runs the main
    // loop until the data list and at least `videos` records are in, for up to 60 s. With `videos`
    // 0 it returns as soon as the data list comes, even an empty one.
    void pick(const std::vector<std::string>& names, bool fullQuality, size_t videos) {
        platform::MultiPhotoPickerResult result;
        result.fullQuality = fullQuality;
        for (const auto& name : names) result.items.push_back({byName.at(name), nullptr, nullptr, std::nullopt});
        picker->deliver(result);
        ASSERT_TRUE(platform::RunLoop::main().runUntil(
            [&] { return receiver->datas.has_value() && receiver->media.size() >= videos; }, 60));
    }
    // The raw bytes at 4 per pixel, for comparing whole images; a null image gives an empty
    // string.
    static std::string pixels(const platform::ImageRef& image) {
        return image ? std::string(reinterpret_cast<const char*>(image->data()),
                                   static_cast<size_t>(image->pixelWidth() * image->pixelHeight() * 4))
                     : std::string();
    }
    // The pixels expected of a photo after JPEG at `quality`: encoded and decoded again, since the
    // loss makes the original's pixels useless for comparison.
    static std::string roundTrip(const Asset& asset, double quality) {
        return pixels(platform::Image::decode(platform::PhotoLibrary::image(asset)->jpegData(quality)));
    }

    int jpegs = 0;
    std::map<std::string, Asset> byName;
    std::shared_ptr<QV_ZPPhotoPicker> picker;
    std::shared_ptr<PickedReceiver> receiver;
};

TEST_F(PickedPhotosMakerTest, PhotosAGifAndAClipWithoutFullQuality) {
    pick({"jpg0", "gif", "mov", "jpg1"}, false, 1);
    EXPECT_EQ(receiver->identifiers, (std::vector<std::string>{byName["jpg0"].identifier, byName["gif"].identifier,
                                                                byName["mov"].identifier, byName["jpg1"].identifier}));
    ASSERT_TRUE(receiver->thumbnails.has_value());
    // Three for four items: the clip gets no thumbnail.
    ASSERT_EQ(receiver->thumbnails->size(), 3u);
    for (const auto& thumbnail : *receiver->thumbnails) {
        EXPECT_EQ(thumbnail->pixelWidth(), 320);
        EXPECT_EQ(thumbnail->pixelHeight(), 320);
    }
    EXPECT_FALSE(receiver->images.has_value());

    // In the order picked: JPEG at 0.4, the GIF's own bytes, JPEG at 0.4.
    ASSERT_EQ(receiver->datas->size(), 3u);
    const auto& datas = *receiver->datas;
    EXPECT_EQ(pixels(datas[0].image), roundTrip(byName["jpg0"], 0.4));
    // Shows that the quality matters for this picture; otherwise the check against 0.4 would pass
    // at any quality.
    EXPECT_NE(pixels(datas[0].image), roundTrip(byName["jpg0"], 1.0));
    EXPECT_FALSE(datas[0].gifData.has_value());
    EXPECT_EQ(datas[1].gifData, kPickedTestGif);
    // The GIF is also written to the temporary folder, under its library identifier.
    EXPECT_EQ(platform::FileSystem::readFile(FileInfo::temporaryMediaFolder() + byName["gif"].identifier), kPickedTestGif);
    EXPECT_EQ(pixels(datas[2].image), roundTrip(byName["jpg1"], 0.4));

    ASSERT_EQ(receiver->media.size(), 1u);
    const auto& record = *receiver->media[0];
    EXPECT_EQ(record.userId, "10001");
    EXPECT_EQ(record.isVideo, 1);
    // `rfind` from position 0 finds the folder only as a prefix, so this checks that the path
    // starts with it.
    EXPECT_EQ(record.fileName.rfind(FileInfo::temporaryMediaFolder(), 0), 0u);
    EXPECT_TRUE(record.fileName.ends_with(".mp4"));
    // 2.5 s counts as 2 whole seconds.
    EXPECT_EQ(record.timeLen, 2);
    EXPECT_TRUE(record.createTime.has_value());
    // The record points back to the library's original here, while `fileName` is the converted
    // copy.
    EXPECT_EQ(record.photoPath, "file://" + byName["mov"].path);
    const auto source = mediateststreams::streamsOf(byName["mov"].path);
    // Pictures and sound must both be there, so the comparison below cannot pass on two empty
    // lists.
    ASSERT_EQ(source.size(), 2u);
    EXPECT_EQ(mediateststreams::streamsOf(record.fileName), source);
}

TEST_F(PickedPhotosMakerTest, FullQualityGivesImagesAndDataAtFullQualityWithoutThumbnails) {
    pick({"jpg1", "jpg0"}, true, 0);
    EXPECT_FALSE(receiver->thumbnails.has_value());
    ASSERT_TRUE(receiver->images.has_value());
    ASSERT_EQ(receiver->images->size(), 2u);
    EXPECT_EQ((*receiver->images)[0]->pixelWidth(), 640);
    EXPECT_EQ((*receiver->images)[0]->pixelHeight(), 480);
    ASSERT_EQ(receiver->datas->size(), 2u);
    // Picked in reverse of the naming order, so the results must follow the selection and not the
    // library.
    EXPECT_EQ(pixels((*receiver->datas)[0].image), roundTrip(byName["jpg1"], 1.0));
    EXPECT_EQ(pixels((*receiver->datas)[1].image), roundTrip(byName["jpg0"], 1.0));
}

TEST_F(PickedPhotosMakerTest, VideosOnlyGiveNoImageListEvenAtFullQuality) {
    pick({"mov"}, true, 1);
    EXPECT_FALSE(receiver->images.has_value());
    // The data list is still delivered, only empty, and that is what lets pick() return.
    EXPECT_TRUE(receiver->datas->empty());
    EXPECT_EQ(receiver->media.size(), 1u);
}

TEST_F(PickedPhotosMakerTest, WithoutTheLibrarysPermissionTheListsAreEmptyAndNoVideoIsConverted) {
    // Refused only after the fixture has listed the library, so `byName` still has items to pick.
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Denied);
    pick({"jpg0", "gif", "mov"}, false, 0);
    ASSERT_TRUE(receiver->thumbnails.has_value());
    EXPECT_TRUE(receiver->thumbnails->empty());
    EXPECT_TRUE(receiver->datas->empty());
    // pick() waited for no video, so a late conversion has to get its chance before its absence
    // means anything.
    platform::WorkerPool::shared().waitIdle();
    platform::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(receiver->media.empty());
    EXPECT_TRUE(FileInfo::getFiles(FileInfo::temporaryMediaFolder()).empty());
}

TEST_F(PickedPhotosMakerTest, NoReceiverDoesNothingAtAll) {
    auto maker = PickedPhotosMaker::sharedInstance();
    EXPECT_EQ(PickedPhotosMaker::sharedInstance(), maker);
    maker->bindViewController = picker;
    bool completed = false;
    // Calls the maker directly instead of through the picker's deliver(), with a completion that
    // must not run.
    maker->makeResults({{byName["jpg0"], byName["mov"]}, false}, [&] { completed = true; });
    platform::WorkerPool::shared().waitIdle();
    platform::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(FileInfo::getFiles(FileInfo::temporaryMediaFolder()).empty());
}

} // namespace
