/*
 * Plays the user's part in the two photo pickers: a test makes a picker, presents it, then calls
 * choose or cancel and looks at what the callbacks received. Presenting needs a registered
 * presenter, which PresentedPickers supplies by recording the pickers it is given. The library is
 * filled by hand first, and the pickers offer its items. An accepted choice finishes a picker; a
 * refused one leaves it open with no answer sent.
 */
#include "PhotoTestSupport.h"

#include "Image.h"

using platform::Color;
using platform::ImagePicker;
using platform::MultiPhotoPicker;
using platform::PhotoLibrary;
using platform::Rect;

namespace {

const Color kRed = Color::fromRgb(0xff0000);
const Color kGreen = Color::fromRgb(0x00ff00);
const Color kBlue = Color::fromRgb(0x0000ff);

// Compares the channels red, green and blue with a tolerance of 0.05 and ignores alpha, so small
// rounding in drawing or cropping does not matter.
bool nearColor(const Color& a, const Color& b) {
    return std::abs(a.red - b.red) < 0.05 && std::abs(a.green - b.green) < 0.05 && std::abs(a.blue - b.blue) < 0.05;
}

// The pickers the code under test presented, in order.
template <class Picker>
struct PresentedPickers {
    // The presenter keeps a plain pointer to this object, so the object must not be copied or
    // moved, and no picker of this type may be presented once it is gone. The fixture's TearDown
    // unregisters the presenter after the test body ends.
    PresentedPickers() {
        Picker::setPresenter([this](const std::shared_ptr<Picker>& p) { shown.push_back(p); });
    }
    std::vector<std::shared_ptr<Picker>> shown;
};

class PhotoPickerTest : public PhotoLibraryTest {
protected:
    // A photo, a GIF and a video, the video newest.
    void fillLibrary() {
        putFile("IMG_0001.png", phototest::stripedPng(480, {{640, kGreen}}));
        putFile("IMG_0002.gif", phototest::gifBytes());
        // The clip writer works on a path and not on bytes, so putFile does not fit here. The
        // putFile calls before it have already made the folder.
        phototest::writeRedVideo(libraryFile("IMG_0003.mp4"), 64, 48);
    }
};

} // namespace

TEST_F(PhotoPickerTest, MultiPickerGivesTheChosenItemsWithThumbnails) {
    fillLibrary();
    PresentedPickers<MultiPhotoPicker> presented;
    auto picker = MultiPhotoPicker::make({9, true, {320, 320}, "视频"});
    std::optional<platform::MultiPhotoPickerResult> picked;
    picker->onPick = [&](const auto& result) { picked = result; };
    ASSERT_TRUE(picker->present());
    ASSERT_EQ(presented.shown.size(), 1u);
    EXPECT_EQ(presented.shown[0], picker);
    EXPECT_EQ(picker->assets().size(), 3u);

    // The order is deliberately not that of the listing, which would be video, GIF, photo. The
    // result has to follow the order of choosing, and the second argument has to come back as
    // fullQuality.
    ASSERT_TRUE(picker->choose({"IMG_0002.gif", "IMG_0003.mp4", "IMG_0001.png"}, true));
    EXPECT_TRUE(picker->isFinished());
    // choose has finished the picker by now, but the result with its thumbnails is waited for on
    // the main loop.
    ASSERT_TRUE(waitFor([&] { return picked.has_value(); }));

    EXPECT_TRUE(picked->fullQuality);
    ASSERT_EQ(picked->items.size(), 3u);
    std::vector<std::string> order;
    for (const auto& item : picked->items) {
        order.push_back(item.asset.identifier);
        ASSERT_TRUE(item.thumbnail) << item.asset.identifier;
        EXPECT_EQ(item.thumbnail->pixelWidth(), 320);
        EXPECT_EQ(item.thumbnail->pixelHeight(), 320);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"IMG_0002.gif", "IMG_0003.mp4", "IMG_0001.png"}));
    // What an item carries depends on its kind: the GIF brings its original bytes, the video a
    // thumbnail but no image, and the photo a full-size image without GIF data.
    const auto& gif = picked->items[0];
    EXPECT_EQ(gif.gifData, phototest::gifBytes());
    const auto& video = picked->items[1];
    EXPECT_TRUE(video.asset.isVideo());
    EXPECT_FALSE(video.image);
    EXPECT_GT(video.thumbnail->pixel(160, 160).red, 0.7) << "the video's red first frame";
    const auto& photo = picked->items[2];
    EXPECT_FALSE(photo.gifData);
    ASSERT_TRUE(photo.image);
    EXPECT_EQ(photo.image->pixelWidth(), 640);
    EXPECT_EQ(photo.image->pixelHeight(), 480);
}

// Each row holds a choice that breaks one rule, such as three items where the maximum is 2. A
// choice is refused whole: no valid part of it is delivered.
TEST_F(PhotoPickerTest, MultiPickerRefusesWhatItCannotGive) {
    fillLibrary();
    PresentedPickers<MultiPhotoPicker> presented;
    const struct {
        const char* name;
        MultiPhotoPicker::Options options;
        std::vector<std::string> chosen;
    } cases[] = {
        {"nothing", {}, {}},
        {"more than the maximum", {2, true, {}, ""}, {"IMG_0001.png", "IMG_0002.gif", "IMG_0003.mp4"}},
        {"an item twice", {}, {"IMG_0001.png", "IMG_0001.png"}},
        {"an unknown item", {}, {"IMG_0009.png"}},
        {"a video when videos are not offered", {9, false, {}, ""}, {"IMG_0003.mp4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = MultiPhotoPicker::make(c.options);
        bool answered = false;
        picker->onPick = [&](const auto&) { answered = true; };
        ASSERT_TRUE(picker->present());
        EXPECT_FALSE(picker->choose(c.chosen));
        EXPECT_FALSE(picker->isFinished());
        // One pass of the loop without waiting gives an answer that was wrongly queued the chance
        // to run. Without it the check below could pass too early.
        platform::RunLoop::main().runOnce(0);
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(MultiPhotoPicker::make({9, false, {}, ""})->assets().size(), 2u) << "videos are not offered";
}

// Walks a picker through its states: cancelling before it is shown does nothing, the first cancel
// after that answers, and the second is ignored. The count is read without running the loop, so
// onCancel has to run inside cancel.
TEST_F(PhotoPickerTest, CancelAnswersOnce) {
    fillLibrary();
    PresentedPickers<MultiPhotoPicker> presented;
    auto picker = MultiPhotoPicker::make();
    int cancels = 0;
    bool picked = false;
    picker->onCancel = [&] { ++cancels; };
    picker->onPick = [&](const auto&) { picked = true; };
    picker->cancel();
    EXPECT_EQ(cancels, 0) << "a picker that is not shown cannot be cancelled";
    ASSERT_TRUE(picker->present());
    picker->cancel();
    picker->cancel();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(picker->isFinished());
    // The item exists and would be a valid choice; it is refused because the picker is already
    // finished.
    EXPECT_FALSE(picker->choose({"IMG_0001.png"}));
    platform::RunLoop::main().runOnce(0);
    EXPECT_FALSE(picked);
}

TEST_F(PhotoPickerTest, PresentingNeedsAPresenter) {
    fillLibrary();
    // SetUp has cleared the presenters and none is registered here, so the picker stays unshown
    // and cannot take a choice, even of an existing photo.
    auto picker = ImagePicker::make();
    EXPECT_FALSE(picker->present());
    EXPECT_FALSE(picker->isPresented());
    EXPECT_FALSE(picker->choose("IMG_0001.png"));
}

// Checks the crop by colour as well as by size. With no crop given, the square's side is the
// shorter edge, 300, and it starts at (400 - 300) / 2 = 50, just where green begins. The user's
// square starts at x = 0, in the red. The last row is refused because 200 + 300 = 500 passes the
// right edge at 400.
TEST_F(PhotoPickerTest, ImagePickerWithEditingGivesASquare) {
    // 400 x 300: a red, a green and a blue stripe.
    putFile("IMG_0001.png", phototest::stripedPng(300, {{50, kRed}, {300, kGreen}, {50, kBlue}}));
    putFile("IMG_0002.mp4", "not offered: a video");
    PresentedPickers<ImagePicker> presented;

    const struct {
        const char* name;
        bool editing;
        std::optional<Rect> crop;
        bool accepted;
        Rect cropRect;
        Color leftEdge; // of the edited image
    } cases[] = {
        {"no editing", false, std::nullopt, true, Rect(), {}},
        {"the centred square", true, std::nullopt, true, Rect(50, 0, 300, 300), kGreen},
        {"a square of the user's", true, Rect(0, 100, 200, 200), true, Rect(0, 100, 200, 200), kRed},
        {"no square", true, Rect(0, 0, 200, 100), false, Rect(), {}},
        {"outside the photo", true, Rect(200, 0, 300, 300), false, Rect(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = ImagePicker::make({c.editing});
        std::optional<platform::ImagePickerResult> picked;
        picker->onPick = [&](const auto& result) { picked = result; };
        ASSERT_TRUE(picker->present());
        ASSERT_EQ(picker->assets().size(), 1u);
        // Unlike the multi picker's test, this one reads the result with no wait, so onPick has to
        // run before choose returns.
        EXPECT_EQ(picker->choose("IMG_0001.png", c.crop), c.accepted);
        EXPECT_EQ(picker->isFinished(), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(picked);
            continue;
        }
        ASSERT_TRUE(picked);
        ASSERT_TRUE(picked->originalImage);
        EXPECT_EQ(picked->originalImage->pixelWidth(), 400);
        EXPECT_EQ(picked->cropRect, c.cropRect);
        // Without editing the original comes alone: there is no edited image, and the crop is the
        // empty Rect compared above.
        if (!c.editing) {
            EXPECT_FALSE(picked->editedImage);
            continue;
        }
        ASSERT_TRUE(picked->editedImage);
        EXPECT_EQ(picked->editedImage->pixelWidth(), int(c.cropRect.width()));
        EXPECT_EQ(picked->editedImage->pixelHeight(), int(c.cropRect.height()));
        EXPECT_TRUE(nearColor(picked->editedImage->pixel(0, 0), c.leftEdge));
    }
    // The listing has already left the video out; naming its identifier directly must not get
    // round that.
    auto picker = ImagePicker::make();
    ASSERT_TRUE(picker->present());
    EXPECT_FALSE(picker->choose("IMG_0002.mp4")) << "a video is no image";
}
