// The avatar chooser over the local stack: in upload mode a built-in
// picture goes to the upload service under the signed-in user's id
// (whatever record the chooser was given), "kUpdateUser_QVNotifaction"
// follows and the choice is handed back as the screen closes; a refused
// full-size put in the object store is shown as the failure it is; in
// register mode a camera photo comes back half a second after the camera
// closed.

#include "SettingsStackSupport.h"

#include "Button.h"
#include "CaptureDevices.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "NotificationCenter.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_SettingHeadImgViewController.h"
#include "FilterGraph.h"
#include "QV_ZPCamera_QVVC.h"
#include "TestRun.h"
#include "ZPAccountNotifications.h"

#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("AvatarChooserStackTest", 120);

namespace {

using Chooser = QV_SettingHeadImgViewController;

class AvatarChooserStackTest : public SettingsStackTest {
protected:
    std::shared_ptr<Chooser> open(bool registerMode, std::shared_ptr<QV_ZPUserObject> record) {
        auto chooser = std::make_shared<Chooser>();
        chooser->setIsNeedRegistFirst(registerMode);
        chooser->setUser(std::move(record));
        chooser->setChangeHeadImageBlock([this](const platform::ImageRef& image) { returned.push_back(image); });
        chooser->init();
        navigation->pushViewController(chooser, false);
        settleScreens();
        return chooser;
    }
    std::vector<platform::ImageRef> returned;
};

TEST_F(AvatarChooserStackTest, UploadModeStoresMyAvatarAndTellsTheApp) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001151", "Hal"));
    int updates = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        zpaccount::kUpdateUserNotification.text, [&](const platform::Notification&) { ++updates; });
    auto other = std::make_shared<QV_ZPUserObject>();
    other->userId = "515151";
    auto chooser = open(false, other);
    ASSERT_TRUE(driver->tap(chooser->headButtons[2]));
    ASSERT_TRUE(driver->tap(chooser->confirmBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<Chooser>() != chooser; }));
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned.front(), chooser->selectedImage);
    const auto& options = stack->api().options();
    const std::string uploads = options.uploadFolder.empty() ? options.dataFolder + "/uploads" : options.uploadFolder;
    EXPECT_TRUE(platform::FileSystem::exists(uploads + "/avatar/o/" + std::to_string(me.userId % 10000) + "/" +
                                             std::to_string(me.userId) + ".jpg"));
    EXPECT_FALSE(platform::FileSystem::exists(uploads + "/avatar/o/5151/515151.jpg"));
}

// In the object store with the full-size put refused: the failure is the
// outcome, nothing goes to the upload service, the chooser stays.
TEST_F(AvatarChooserStackTest, UploadModeWithTheFullSizePutRefusedShowsTheFailureAlone) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001153", "Ida"));
    ASSERT_NO_FATAL_FAILURE(storageOn());
    stack->api().setObjectStorageRefusing("avatar/o/");
    int updates = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        zpaccount::kUpdateUserNotification.text, [&](const platform::Notification&) { ++updates; });
    auto chooser = open(false, myself);
    ASSERT_TRUE(driver->tap(chooser->headButtons[1]));
    ASSERT_TRUE(driver->tap(chooser->confirmBtn));
    ASSERT_TRUE(client->runUntil([&] { return toasted(localized("PersonalData_AvatarFailed")); }));
    // Time enough for an upload on the loopback stack to have come back.
    settleScreens(2);
    EXPECT_EQ(top<Chooser>(), chooser);
    EXPECT_FALSE(toasted(localized("ZPAlert_UpdateOK")));
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(returned.empty());
    const auto& options = stack->api().options();
    const std::string uploads = options.uploadFolder.empty() ? options.dataFolder + "/uploads" : options.uploadFolder;
    EXPECT_FALSE(platform::FileSystem::exists(uploads + "/avatar/o/" + std::to_string(me.userId % 10000) + "/" +
                                              std::to_string(me.userId) + ".jpg"));
}

TEST_F(AvatarChooserStackTest, RegisterModeHandsACameraPhotoBackHalfASecondAfterTheCameraClosed) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001152", "Ivy"));
    platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video,
                                                              platform::CaptureAuthorization::Authorized);
    auto chooser = open(true, myself);
    chooser->pickImageFromeAlbum();
    ASSERT_TRUE(chooser->photoSheet);
    chooser->photoSheet->qv_selectActionBlock(0);
    settleScreens();
    auto camera = top<QV_ZPCamera_QVVC>();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(client->runUntil([&] { return camera->stillCamera && camera->stillCamera->isRunning(); }));
    client->settle(0.2);
    camera->takePhoto();
    ASSERT_TRUE(client->runUntil([&] { return !camera->iv->isHidden(); }));
    camera->QV_confirmBtnAction();
    // The photo arrives once the camera has closed (the run loop's clock
    // moves by 0.2 s a round, less than the hand-back's half second).
    ASSERT_TRUE(client->runUntil([&] { return chooser->selectedImage != nullptr; }));
    EXPECT_EQ(top<Chooser>(), chooser);
    EXPECT_EQ(chooser->selectedImage->size(), platform::Size(640, 640));
    EXPECT_TRUE(returned.empty());
    ASSERT_TRUE(client->runUntil([&] { return !returned.empty(); }));
    EXPECT_EQ(returned.front(), chooser->selectedImage);
    settleScreens();
    EXPECT_NE(top<Chooser>(), chooser);
}

} // namespace
