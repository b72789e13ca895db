// The personal-data page over the local stack: its rows by the
// configuration's switches, the nickname's cut counting characters, a
// birthday never set shown as the empty field with its hint, a save
// without a photo (exactly the profile fields, no pay password, a 2000 to
// my other session, the profile document rewritten, closed; the sign-in
// screen after it greets the new name), a save with a
// photo through the upload service or the object store under my own user
// id, a refused full-size put reported as the failure it is, and a 2000
// from another device showing the server's copy.

#include "SettingsStackSupport.h"
#include "groups/GroupsTestSupport.h"

#include "Button.h"
#include "FileSystem.h"
#include "Label.h"
#include "OBSHanderTool.h"
#include "PixelProbe.h"
#include "QV_LoginViewController.h"
#include "QV_PersonalData_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDatePicker.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSetTessuNum_QVVC.h"
#include "SegmentedControl.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPSessionNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

ZPCHAT_TEST_TIME_LIMIT("PersonalDataStackTest", 180);

namespace {

using Page = QV_PersonalData_QVViewController;

class PersonalDataStackTest : public SettingsStackTest {
protected:
    std::shared_ptr<Page> open(std::shared_ptr<QV_ZPUserObject> record = nullptr) {
        auto page = std::make_shared<Page>();
        page->setUser(record ? record : myself);
        page->setQv_headImage(platform::Image::solidColor(platform::Color::fromRgb(0x777777), {40, 40}));
        page->init();
        navigation->pushViewController(page, false);
        settleScreens();
        return page;
    }
    bool onTop(const std::shared_ptr<Page>& page) const { return navigation->topViewController() == page; }
    void typeNickname(Page& page, const std::string& text) {
        page.qv_name->setText("");
        ASSERT_TRUE(driver->tap(page.qv_name));
        ASSERT_TRUE(driver->typeText(text));
    }
    void save(Page& page) {
        ASSERT_TRUE(page.saveButton);
        ASSERT_TRUE(driver->tap(page.saveButton));
    }
    std::string uploadFolder() const {
        const auto& options = stack->api().options();
        return options.uploadFolder.empty() ? options.dataFolder + "/uploads" : options.uploadFolder;
    }
    std::string uploadedAvatar(const std::string& size) const {
        const std::string id = std::to_string(me.userId);
        return uploadFolder() + "/avatar/" + size + "/" + std::to_string(me.userId % 10000) + "/" + id + ".jpg";
    }
};

TEST_F(PersonalDataStackTest, TheRowsFollowTheConfigurationSwitches) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001141", "Ann"));
    // Shown as the national number, stored as it is.
    myself->profile().areaCode = "86";
    myself->profile().telephone = "8613900001141";
    myself->profile().myInviteCode = "INV42";
    struct Case {
        int qr, tel, invite;
        std::vector<std::vector<int>> rows;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, {{Page::kAvatarTag}, {11, 12, 13}, {102}, {Page::kSaveTag}}},
        {1, 1, 1, {{Page::kAvatarTag}, {11, 12, 13, 15}, {101, 102, 103}, {Page::kSaveTag}}},
        {1, 0, 2, {{Page::kAvatarTag}, {11, 12, 13, 15}, {102, 103}, {Page::kSaveTag}}},
    };
    auto& config = *ZPServer::sharedServer().config;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.qr << c.tel << c.invite);
        config.isOpenTwoBarCode = c.qr;
        config.isOpenTelnum = c.tel;
        config.registerInviteCode = c.invite;
        auto page = open();
        EXPECT_EQ(page->array, c.rows);
        EXPECT_EQ(page->qv_headerTitle->text(), localized("PersonalData_Title"));
        EXPECT_EQ(page->qv_name->text(), "Ann");
        EXPECT_EQ(page->qv_name->placeholder(), localized("ZP_InputName"));
        EXPECT_EQ(page->qv_sex->numberOfSegments(), 2);
        if (c.tel) {
            EXPECT_TRUE(driver->findByText("13900001141"));
            EXPECT_FALSE(driver->findByText("8613900001141"));
            EXPECT_EQ(myself->profile().telephone, "8613900001141");
        }
        if (c.invite) {
            EXPECT_TRUE(driver->findByText("INV42"));
        }
        page->actionQuit();
        settleScreens(0.2);
    }
    // The save button's red at its left end; the rows' cards are white.
    auto page = open();
    const PixelProbe probe(window->snapshot());
    const auto saveFrame = page->saveButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({saveFrame.minX() + 8, saveFrame.midY()}), Page::saveColor()))
        << PixelProbe::describe(probe.at({saveFrame.minX() + 8, saveFrame.midY()}));
    const auto nameFrame = page->qv_name->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({nameFrame.minX() - 6, nameFrame.minY() + 4}), platform::Color::whiteColor()));
    driver->writeSnapshot();
}

TEST_F(PersonalDataStackTest, ABirthdayNeverSetLeavesTheFieldToItsHint) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001145", "Ann"));
    // The server's zero for a birthday never set, and none at all.
    for (const std::optional<double> birthday : {std::optional<double>(0), std::optional<double>()}) {
        for (const char* code : {"en", "zh"}) {
            SCOPED_TRACE(code);
            GroupsLanguageScope language(code);
            myself->profile().birthday = birthday;
            auto page = open();
            EXPECT_EQ(page->qv_birthday->text(), "");
            EXPECT_EQ(page->qv_birthday->placeholder(), localized("ZP_BirthDay"));
            EXPECT_FALSE(driver->findByText("1970-01-01"));
            if (birthday) driver->writeSnapshot(std::string("no-birthday-") + code);
            page->actionQuit();
            settleScreens(0.2);
        }
    }
}

TEST_F(PersonalDataStackTest, TheNicknameIsCutToThirtyCharactersNeverInsideAnEmoji) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001142", "Bob"));
    auto page = open();
    struct Case {
        std::string typed, kept;
    };
    const std::string thumbs = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, medium skin tone
    const std::vector<Case> cases = {
        {std::string(40, 'a'), std::string(30, 'a')},
        {std::string(29, 'b') + thumbs + "cc", std::string(29, 'b') + thumbs},
        {std::string(30, 'c') + thumbs, std::string(30, 'c')},
        {"名字" + thumbs, "名字" + thumbs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(typeNickname(*page, c.typed));
        EXPECT_EQ(page->qv_name->text(), c.kept);
    }
}

TEST_F(PersonalDataStackTest, ASaveWithoutAPhotoSendsTheProfileTellsMyOtherSessionAndCloses) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001143", "Cat", true));
    // The shared record holds a pay password; the profile never sends it
    // (the stack refuses a "user/update" that carries one).
    myself->profile().payPassword = "123456";
    myself->profile().birthday.reset();
    auto page = open();
    // Nothing to save without a birthday.
    ASSERT_NO_FATAL_FAILURE(typeNickname(*page, "Catherine"));
    save(*page);
    EXPECT_TRUE(toasted(localized("ZP_SelectDateOfBirth")));
    EXPECT_TRUE(onTop(page));
    // The birthday field opens the picker over the window instead of a keyboard.
    ASSERT_TRUE(driver->tap(page->qv_birthday));
    ASSERT_TRUE(page->qv_date->superview());
    const double birthday = 631152000.4; // 1990-01-01
    page->qv_date->setQv_date(birthday);
    page->qv_date->onSelect();
    settleScreens(0.2);
    EXPECT_EQ(page->qv_birthday->text(), "1990-01-01");
    page->qv_sex->setSelectedSegmentIndex(1);
    toasts.clear();
    save(*page);
    ASSERT_TRUE(client->runUntil([&] { return !onTop(page); }));
    EXPECT_TRUE(toasted(localized("ZPAlert_UpdateOK")));

    const auto profile = stackProfile();
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(profile, "nickname")), "Catherine");
    EXPECT_EQ(ZPInteger(profile.value("sex", nlohmann::json())), 1);
    ASSERT_TRUE(profile.contains("birthday"));
    EXPECT_EQ(ZPInteger(profile["birthday"]), 631152000);
    EXPECT_EQ(myself->userNickname, "Catherine");
    // The profile document has the new name.
    QV_ZPUserObject stored;
    stored.getCurrentUserFromDocument();
    EXPECT_EQ(stored.userNickname, "Catherine");
    // My other session hears a 2000 from me.
    ASSERT_TRUE(client->runUntil([&] { return !raw->ofType(2000).empty(); }));
    const auto told = raw->ofType(2000).front();
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(told, "fromUserId")), std::to_string(me.userId));
}

TEST_F(PersonalDataStackTest, TheSignInScreenOfTheRememberedUserGreetsTheSavedName) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001148", "Hal", true));
    auto page = open();
    ASSERT_NO_FATAL_FAILURE(typeNickname(*page, "Harold"));
    page->qv_date->setQv_date(631152000.4);
    page->qv_date->onSelect();
    settleScreens(0.2);
    save(*page);
    ASSERT_TRUE(client->runUntil([&] { return !onTop(page); }));
    // The sign-in screen a sign-out leaves, for the remembered user.
    auto& defaults = platform::UserDefaults::standard();
    defaults.set("myUserLoginName", "13900001148");
    ZPServer::sharedServer().isLogin = false;
    for (const char* code : {"en", "zh"}) {
        SCOPED_TRACE(code);
        GroupsLanguageScope language(code);
        auto login = std::make_shared<QV_LoginViewController>();
        navigation->pushViewController(login, false);
        settleScreens(0.2);
        ASSERT_TRUE(login->isHadLoginName);
        driver->writeSnapshot(std::string("signin-after-rename-") + code);
        EXPECT_TRUE(driver->findByText("Harold"));
        EXPECT_FALSE(driver->findByText("Hal"));
        navigation->popViewController(false);
        settleScreens(0.2);
    }
}

TEST_F(PersonalDataStackTest, APhotoGoesToTheUploadServiceUnderMyIdWhateverRecordIsShown) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001144", "Dan"));
    // A copy of my record with another id: the avatar is still mine.
    auto shown = std::make_shared<QV_ZPUserObject>();
    shown->userId = "424242";
    shown->userNickname = "Dan";
    shown->profile().birthday = 631152000;
    auto page = open(shown);
    page->takePhoto(platform::Image::solidColor(platform::Color::fromRgb(0x1565C0), {300, 200}));
    ASSERT_TRUE(page->image);
    EXPECT_EQ(page->image->size(), platform::Size(640, 640));
    EXPECT_EQ(page->head->image(), page->image);
    save(*page);
    ASSERT_TRUE(client->runUntil([&] { return !onTop(page); }));
    EXPECT_TRUE(toasted(localized("ZPAlert_UpdateOK")));
    EXPECT_FALSE(page->image);
    for (const char* size : {"o", "t"}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(platform::FileSystem::exists(uploadedAvatar(size)));
    }
    EXPECT_FALSE(platform::FileSystem::exists(uploadFolder() + "/avatar/o/4242/424242.jpg"));
}

TEST_F(PersonalDataStackTest, InTheObjectStoreAPhotoTakesMyKeysAndARefusedFullSizePutIsReported) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001145", "Eve"));
    ASSERT_NO_FATAL_FAILURE(storageOn());
    myself->profile().birthday = 631152000;
    const std::string id = std::to_string(me.userId);
    auto page = open();
    page->takePhoto(platform::Image::solidColor(platform::Color::fromRgb(0xAD1457), {640, 640}));
    save(*page);
    ASSERT_TRUE(client->runUntil([&] { return !onTop(page); }));
    for (const auto& key : {OBSHanderTool::avatarThumbnailObjectKey(id), OBSHanderTool::avatarObjectKey(id)}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(stack->api().objectAccessControl(key));
    }

    // The full-size put refused: the failure is shown and stays the
    // outcome; nothing goes to the upload service, the page stays with
    // its photo for another try.
    stack->api().setObjectStorageRefusing("avatar/o/");
    toasts.clear();
    auto again = open();
    again->takePhoto(platform::Image::solidColor(platform::Color::fromRgb(0x00838F), {640, 640}));
    save(*again);
    ASSERT_TRUE(client->runUntil([&] { return toasted(localized("PersonalData_AvatarFailed")); }));
    // Time enough for an upload on the loopback stack to have come back.
    settleScreens(2);
    EXPECT_TRUE(onTop(again));
    EXPECT_TRUE(again->image);
    EXPECT_FALSE(toasted(localized("ZPAlert_UpdateOK")));
    EXPECT_FALSE(platform::FileSystem::exists(uploadedAvatar("o")));
    EXPECT_FALSE(platform::FileSystem::exists(uploadedAvatar("t")));
}

TEST_F(PersonalDataStackTest, AProfileChangeFromAnotherDeviceShowsTheServersCopy) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001146", "Fay"));
    auto page = open();
    EXPECT_EQ(page->qv_name->text(), "Fay");
    // Another device renamed me on the stack and said so.
    const auto renamed = stack->requestAs(me, "user/update", {{"nickname", "Fiona"}, {"sex", "1"}});
    ASSERT_EQ(ZPInteger(renamed.value("resultCode", nlohmann::json())), 1) << renamed.dump();
    platform::post(zpsession::kUserInfoChangedNotification);
    ASSERT_TRUE(client->runUntil([&] { return page->user && page->user->userNickname == "Fiona"; }));
    settleScreens(0.2);
    EXPECT_NE(page->user, myself);
    EXPECT_EQ(page->qv_name->text(), "Fiona");
    EXPECT_EQ(page->qv_sex->selectedSegmentIndex(), 1);
}

TEST_F(PersonalDataStackTest, TheAccountRowOpensTheNumberOnceAndThePageShowsTheNewNumber) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001147", "Gus"));
    auto page = open();
    // A nickname typed and a sex chosen before, not saved yet.
    page->qv_name->setText("Gustav");
    page->qv_sex->setSelectedSegmentIndex(1);
    page->buttonClick(Page::kAccountTag);
    settleScreens();
    auto number = top<QV_ZPSetTessuNum_QVVC>();
    ASSERT_TRUE(number);
    ASSERT_TRUE(driver->typeText("gus77"));
    ASSERT_TRUE(driver->tap(number->confirmButton));
    ASSERT_TRUE(client->runUntil([&] { return onTop(page); }));
    settleScreens();
    ASSERT_TRUE(page->accountLabel);
    EXPECT_EQ(page->accountLabel->text(), "gus77");
    EXPECT_FALSE(page->mayStillSetAccount());
    // The rows built again keep them.
    EXPECT_EQ(page->qv_name->text(), "Gustav");
    EXPECT_EQ(page->qv_sex->selectedSegmentIndex(), 1);
    // Set once: the row does nothing now.
    page->buttonClick(Page::kAccountTag);
    settleScreens();
    EXPECT_TRUE(onTop(page));
}

} // namespace
