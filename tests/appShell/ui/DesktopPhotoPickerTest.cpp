// The desktop window's photo picker: the library's items as rows, marked
// in order, confirmed into the platform picker's answer; back cancels.

#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImagePicker.h"
#include "MultiPhotoPicker.h"
#include "PhotoLibrary.h"
#include "WorkerPool.h"
#include "ZPDesktopPhotoPicker.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Presents the platform's pickers and works the desktop screens that appear for them: present()
// brings a screen to the top of the app's navigation, taps on its rows choose, and the outcome
// returns through onPick or onCancel. A screen's assets and rows run in parallel, so one index
// serves both. Screens come and go with animations, so settle() has to run before the top screen
// is read. Each test starts with the same three small files in the library folder.
class DesktopPhotoPickerTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        launchToMainScreen();
        ZPDesktopPhotoPicker::install();
        // Two pictures and a clip put into the library folder by hand.
        const std::string folder = platform::PhotoLibrary::folder();
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        for (const char* name : {"a.jpg", "b.png", "c.mp4"})
            EXPECT_TRUE(platform::FileSystem::writeAtomically(folder + "/" + name, std::string("bytes of ") + name));
    }
    void TearDown() override {
        // The presenters are static and would outlive the fixture, so both are cleared. The worker
        // pool is then waited out before the base class takes down what its jobs may still use.
        platform::MultiPhotoPicker::setPresenter(nullptr);
        platform::ImagePicker::setPresenter(nullptr);
        platform::WorkerPool::shared().waitIdle();
        ShellHttpTest::TearDown();
    }

    // Lets the pushes and pops (animated) finish on the manual clock.
    void settle(double seconds) {
        // The clock moves first so that the animations come due; the driver then lets the
        // interface catch up.
        clock->advance(seconds);
        driver->settle();
    }

    // Gives null when there is no navigation and also when the top screen is of another class, so
    // the tests use it both to find a picker and to see that it has gone.
    template <typename Screen = ZPDesktopPhotoPicker>
    std::shared_ptr<Screen> shownScreen() const {
        auto& navigation = AppDelegate::shared().navigation;
        return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
    }
};

TEST_F(DesktopPhotoPickerTest, MarkedRowsAreChosenInTheirOrder) {
    auto picker = platform::MultiPhotoPicker::make();
    std::optional<platform::MultiPhotoPickerResult> result;
    picker->onPick = [&](const platform::MultiPhotoPickerResult& r) { result = r; };
    ASSERT_TRUE(picker->present());
    settle(0.6);
    auto screen = shownScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->assets.size(), 3u);
    ASSERT_EQ(screen->rows.size(), 3u);
    // Nothing marked: the confirm keeps the picker open.
    screen->confirm();
    EXPECT_FALSE(picker->isFinished());
    // Tapped against the list's order, row 2 before row 0. The result must be assets[2], then
    // assets[0]; sorting by row would swap them.
    ASSERT_TRUE(driver->tap(screen->rows[2]));
    ASSERT_TRUE(driver->tap(screen->rows[0]));
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->items.size(), 2u);
    EXPECT_EQ(result->items[0].asset.identifier, screen->assets[2].identifier);
    EXPECT_EQ(result->items[1].asset.identifier, screen->assets[0].identifier);
    settle(0.6);
    EXPECT_EQ(shownScreen(), nullptr);
}

TEST_F(DesktopPhotoPickerTest, BackCancelsThePicker) {
    auto picker = platform::MultiPhotoPicker::make();
    bool cancelled = false;
    picker->onCancel = [&] { cancelled = true; };
    ASSERT_TRUE(picker->present());
    settle(0.6);
    auto screen = shownScreen();
    ASSERT_NE(screen, nullptr);
    // Stands for the back button. The cancel must be heard before the call returns, while the
    // screen itself needs the settle below to leave.
    screen->actionQuit();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(picker->isFinished());
    settle(0.6);
    EXPECT_EQ(shownScreen(), nullptr);
}

TEST_F(DesktopPhotoPickerTest, TheOnePhotoPickerTakesTheTappedPhotoOrCancelsOnBack) {
    // A photo that decodes (the hand-made files above are no pictures).
    const std::string folder = platform::PhotoLibrary::folder();
    ASSERT_TRUE(platform::FileSystem::writeAtomically(
        folder + "/d.png", platform::Image::solidColor(platform::Color::rgba(0, 0.5, 1), {40, 20})->pngData()));
    platform::PhotoLibrary::resetForTesting();

    auto picker = platform::ImagePicker::make({.allowsEditing = true});
    std::optional<platform::ImagePickerResult> result;
    picker->onPick = [&](const platform::ImagePickerResult& r) { result = r; };
    ASSERT_TRUE(picker->present());
    settle(0.6);
    auto screen = shownScreen<ZPDesktopImagePicker>();
    ASSERT_NE(screen, nullptr);
    // Photos only, no clip.
    ASSERT_EQ(screen->assets.size(), 3u);
    // Starts one past the end and stays there if no photo decodes, so the assert after the loop
    // stops the test before a bad index is used. Of a.jpg, b.png and d.png only the last decodes,
    // as the others hold plain text.
    std::size_t png = screen->assets.size();
    for (std::size_t i = 0; i < screen->assets.size(); ++i) {
        EXPECT_FALSE(screen->assets[i].isVideo());
        if (platform::Image::fromFile(screen->assets[i].path)) png = i;
    }
    ASSERT_LT(png, screen->assets.size());
    // One tap is the whole choice here: no confirm follows, and the result must be there at once.
    ASSERT_TRUE(driver->tap(screen->rows[png]));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->asset.identifier, screen->assets[png].identifier);
    ASSERT_TRUE(result->editedImage);
    // The picture is 40 by 20 and editing is allowed, so the edited image is cut to a square on
    // the shorter side: 20 by 20.
    EXPECT_EQ(result->editedImage->pixelWidth(), 20);
    EXPECT_EQ(result->editedImage->pixelHeight(), 20);
    settle(0.6);
    EXPECT_EQ(shownScreen<ZPDesktopImagePicker>(), nullptr);

    // A fresh picker, since the first has already given its answer; this one is left without
    // choosing.
    auto second = platform::ImagePicker::make();
    bool cancelled = false;
    second->onCancel = [&] { cancelled = true; };
    ASSERT_TRUE(second->present());
    settle(0.6);
    auto again = shownScreen<ZPDesktopImagePicker>();
    ASSERT_NE(again, nullptr);
    again->actionQuit();
    EXPECT_TRUE(cancelled);
}

} // namespace
