// The avatar chooser in register mode through the UI driver: the grid's
// geometry on a 375-point screen, the picture equal to the one chosen
// before marked by comparing pictures, the mark's pixels, a second tap
// unmarking, and a library photo handed back half a second after the
// picker closed, with no tap on confirm.

#include "SettingsStackSupport.h"

#include "Button.h"
#include "ImagePicker.h"
#include "PhotoLibrary.h"
#include "PixelProbe.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_SettingHeadImgViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TGBaseViewController.h"
#include "UiTest.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class AvatarChooserTest : public SettingsScreenTest {
protected:
    void TearDown() override {
        // The library test's presenter holds a reference to one of its local variables, so it must
        // be gone before another test can cause a picker to be presented.
        platform::ImagePicker::setPresenter(nullptr);
        SettingsScreenTest::TearDown();
    }
    // The mode, the earlier picture and the block are given before init and the push, so the
    // screen is built knowing them. Null means that no picture was chosen before.
    std::shared_ptr<QV_SettingHeadImgViewController> open(platform::ImageRef chosenBefore = nullptr) {
        auto chooser = std::make_shared<QV_SettingHeadImgViewController>();
        chooser->setIsNeedRegistFirst(true);
        chooser->setDefaultImage(std::move(chosenBefore));
        chooser->setChangeHeadImageBlock([this](const platform::ImageRef& image) { returned.push_back(image); });
        chooser->init();
        navigation->pushViewController(chooser, false);
        settle();
        return chooser;
    }
    // The clock passes the transition first and layout comes last, so the frames read afterwards
    // are those of the screen at rest.
    void settle() {
        advance(platform::ViewController::kTransitionDuration);
        driver->settle();
        driver->layout();
    }
    bool onTop(const std::shared_ptr<QV_SettingHeadImgViewController>& chooser) const {
        return navigation->topViewController() == chooser;
    }

    std::vector<platform::ImageRef> returned;
};

TEST_F(AvatarChooserTest, TheGridOfAThreeHundredSeventyFivePointScreen) {
    auto chooser = open();
    EXPECT_DOUBLE_EQ(chooser->headWidth, 60);
    // Four rows of 80 points (60 of picture, 20 of gap) below a border of 20 make 20 + 4 x 80 =
    // 340.
    EXPECT_DOUBLE_EQ(chooser->headCellTotalHeight, 340);
    ASSERT_EQ(chooser->imageArray.size(), 16u);
    EXPECT_EQ(chooser->imageArray.front(), "headimage_1");
    EXPECT_EQ(chooser->imageArray.back(), "headimage_16");
    EXPECT_EQ(chooser->qv_headerTitle->text(), localized("HeadImage_ChooseTitle"));
    ASSERT_EQ(chooser->headButtons.size(), 16u);
    // Index 4 x row + column, at the border and spacing the grid names.
    EXPECT_EQ(chooser->headButtons[0]->frame(), platform::Rect(20, 20, 60, 60));
    // Index 6 is row 1, column 2, so its origin is (190, 100). Columns step by 85, the 60-point
    // picture plus a gap of 25; rows step by 80.
    EXPECT_EQ(chooser->headButtons[6]->frame(), platform::Rect(20 + 2 * 85, 20 + 80, 60, 60));
    EXPECT_EQ(chooser->headButtons[15]->frame(), platform::Rect(20 + 3 * 85, 20 + 3 * 80, 60, 60));
    auto table = chooser->headTable;
    EXPECT_DOUBLE_EQ(table->frame().minY(), TGBaseViewController::standardHeaderHeight());
    auto confirmCell = table->cellForRowAtIndexPath(platform::IndexPath(2, 0));
    ASSERT_TRUE(confirmCell);
    ASSERT_TRUE(chooser->confirmBtn);
    EXPECT_EQ(chooser->confirmBtn->title(), localized("ZP_Confirm"));
    // The confirm card is red, the album card white with its label.
    const PixelProbe probe(window->snapshot());
    const auto confirmFrame = chooser->confirmBtn->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({confirmFrame.minX() + 6, confirmFrame.midY()}),
                                 QV_SettingHeadImgViewController::confirmColor()))
        << PixelProbe::describe(probe.at({confirmFrame.minX() + 6, confirmFrame.midY()}));
    EXPECT_TRUE(driver->findByText(localized("ZPRegister_HeadImageAlbum")));
    driver->writeSnapshot();
}

TEST_F(AvatarChooserTest, ThePictureChosenBeforeIsMarkedAndASecondTapUnmarksIt) {
    auto chooser = open(QV_SkinManage::imageNamed("headimage_5"));
    // The names count from 1 and the grid from 0, so "headimage_5" sits at index 4.
    EXPECT_EQ(chooser->selectedIndex, 4);
    ASSERT_TRUE(chooser->selectedImage);
    ASSERT_TRUE(chooser->maskView);
    // The mark is a subview of the chosen button, so its superview tells which picture is marked,
    // independently of selectedIndex.
    EXPECT_EQ(chooser->maskView->superview().get(), chooser->headButtons[4].get());
    // The mark darkens the picture: its edge is darker than the same place
    // of an unmarked neighbour.
    {
        const PixelProbe probe(window->snapshot());
        const auto marked = chooser->headButtons[4]->frameInWindow();
        const auto plain = chooser->headButtons[5]->frameInWindow();
        const auto dark = probe.at({marked.minX() + 30, marked.minY() + 8});
        const auto light = probe.at({plain.minX() + 30, plain.minY() + 8});
        // The two buttons show different pictures, so merely being darker could be chance. The
        // factor asks for a clear gap: a neighbour summing to 600 needs a marked sum below 360.
        EXPECT_LT(dark.red + dark.green + dark.blue, 0.6 * (light.red + light.green + light.blue))
            << PixelProbe::describe(dark) << " vs " << PixelProbe::describe(light);
    }
    driver->writeSnapshot("marked");

    // Another picture moves the mark; tapping it again clears the choice.
    ASSERT_TRUE(driver->tap(chooser->headButtons[9]));
    EXPECT_EQ(chooser->selectedIndex, 9);
    EXPECT_EQ(chooser->maskView->superview().get(), chooser->headButtons[9].get());
    ASSERT_TRUE(driver->tap(chooser->headButtons[9]));
    EXPECT_FALSE(chooser->selectedImage);
    // Zero is also the index of the first picture, so the index alone cannot tell "none" from
    // "first"; selectedImage being null is what says that nothing is chosen.
    EXPECT_EQ(chooser->selectedIndex, 0);
    EXPECT_FALSE(chooser->maskView->superview());
    ASSERT_TRUE(driver->tap(chooser->confirmBtn));
    // Confirming without a choice only asks for one: nothing is handed back and the chooser stays
    // open.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("SELECT_AVATARS")});
    EXPECT_TRUE(returned.empty());
    EXPECT_TRUE(onTop(chooser));

    // Marked again and confirmed: handed back, closed.
    ASSERT_TRUE(driver->tap(chooser->headButtons[4]));
    ASSERT_TRUE(driver->tap(chooser->confirmBtn));
    settle();
    ASSERT_EQ(returned.size(), 1u);
    // Compared by content, since a new lookup by name need not give the same image object.
    EXPECT_TRUE(PixelProbe::samePicture(returned.front(), QV_SkinManage::imageNamed("headimage_5")));
    EXPECT_FALSE(onTop(chooser));
}

TEST_F(AvatarChooserTest, NothingIsMarkedForAPictureThatIsNoneOfTheGrid) {
    auto chooser = open(platform::Image::solidColor(platform::Color::fromRgb(0x123456), {80, 80}));
    EXPECT_FALSE(chooser->selectedImage);
    // The mark's view may not exist at all or may exist without a parent; both count as unmarked,
    // and the null check has to come first.
    EXPECT_FALSE(chooser->maskView && chooser->maskView->superview());
}

TEST_F(AvatarChooserTest, ALibraryPhotoIsHandedBackHalfASecondAfterThePickerClosed) {
    std::shared_ptr<platform::ImagePicker> shownPicker;
    // Keeps the picker instead of showing it, so the test can make the choice itself. It must be
    // in place before the sheet's action asks for a picker.
    platform::ImagePicker::setPresenter([&](const std::shared_ptr<platform::ImagePicker>& p) { shownPicker = p; });
    platform::PhotoLibrary::setAuthorizationStatus(platform::PhotoLibrary::Authorization::Authorized);
    bool saved = false;
    platform::PhotoLibrary::saveImage(platform::Image::solidColor(platform::Color::fromRgb(0x2E7D32), {400, 300}),
                                      [&](const auto&) { saved = true; });
    // The save reports back through the run loop. The limit of 200 rounds makes a save that never
    // reports fail the assertion below instead of hanging the test.
    for (int i = 0; i < 200 && !saved; ++i) platform::RunLoop::main().runOnce(0.01);
    ASSERT_TRUE(saved);
    const auto assets = platform::PhotoLibrary::assets();
    ASSERT_FALSE(assets.empty());

    auto chooser = open(QV_SkinManage::imageNamed("headimage_2"));
    ASSERT_TRUE(driver->tap(chooser->headTable->cellForRowAtIndexPath(platform::IndexPath(0, 0))));
    ASSERT_TRUE(chooser->photoSheet);
    // Action 1 leads to the library picker, as the next checks show. The sheet is dropped as soon
    // as an action is taken.
    chooser->photoSheet->qv_selectActionBlock(1);
    EXPECT_FALSE(chooser->photoSheet);
    ASSERT_TRUE(shownPicker);
    EXPECT_TRUE(shownPicker->options().allowsEditing);
    ASSERT_TRUE(shownPicker->choose(assets.front().identifier));
    // Checked with no clock movement in between: the photo is taken over at once and only the
    // hand-back waits.
    ASSERT_TRUE(chooser->selectedImage);
    EXPECT_EQ(chooser->selectedImage->size(), platform::Size(640, 640));
    // The mark stays where it was.
    EXPECT_EQ(chooser->selectedIndex, 1);
    // Stops just short of the half second. The driver's own settle is used next because the
    // fixture's settle() would also advance the clock by a transition and could run past the
    // limit.
    advance(0.45);
    driver->settle();
    EXPECT_TRUE(returned.empty());
    EXPECT_TRUE(onTop(chooser));
    // Brings the total to 0.55 seconds, past the delay; settle() then lets the closing transition
    // finish.
    advance(0.1);
    settle();
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned.front(), chooser->selectedImage);
    EXPECT_FALSE(onTop(chooser));
}

} // namespace
