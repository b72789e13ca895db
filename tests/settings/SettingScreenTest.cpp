// The settings screen over a recording loopback server with the signed-in
// user's real store and a temporary app home: the cards and rows, their
// pushes and pixels; the cache size of <home>/tmp/ and <home>/Library/Caches/
// and their clearing (the folders, the media table, the files of messages
// still waiting to be uploaded and the user's documents stay); clearing every conversation's messages but the system
// ones with "vornel/emptyMyMsg" type 1, its success and its refusal; the
// logout with its tap guard, its fields and the local sign-out a second
// after the reply; the language switch, its cancel and its logout. Time
// runs on the manual clock.

#include "organisation/CompanyScreensTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileInfo.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_LoginViewController.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPProgressIndicator.h"
#include "ProgressHud.h"
#include "QV_ZPSelector_QVVC.h"
#include "QV_ZPSetChatBackground_QVVC.h"
#include "QV_ZPSetChatTextFont_QVVC.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_forgetPwd_QVVC.h"
#include "Screen.h"
#include "SecureStore.h"
#include "ShownTexts.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPConversationNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Setting = QV_ZPSetting_QVVC;

// Fixture for the settings screen. Tests open it on the navigation stack, tap rows, answer the
// alert through `shell` and then compare files, messages, stored values and the requests the
// loopback server recorded.
class SettingScreenTest : public CompanyScreensTest {
protected:
    void SetUp() override {
        CompanyScreensTest::SetUp();
        // These four values come back as fields of the logout request, the telephone as a digest
        // and the others as they are.
        me()->profile().telephone = "13900000120";
        me()->profile().areaCode = "86";
        me()->profile().model = "desk-1";
        me()->profile().serialNumber = "serial-9";
    }

    std::shared_ptr<Setting> open() {
        auto screen = std::make_shared<Setting>();
        screen->init();
        navigation->pushViewController(screen, false);
        settleUi();
        return screen;
    }
    // Taps the row (its action runs a main-loop turn later).
    void tapRow(const std::shared_ptr<QV_ZPImageView>& row) {
        // The short settle gives the row's delayed action its turn, so a caller can go straight on
        // to the alert or the pushed screen.
        ASSERT_TRUE(driver->tap(row));
        settle(0.1);
    }
    // The alert shown last, once its 0.5 s delay passed.
    std::shared_ptr<AppAlert> lastAlert() {
        // Null when there was no alert yet. If a tap raised nothing new, this returns the previous
        // alert, so a test that needs a fresh one has to compare the pointers.
        settle(0.6);
        return shell.alerts.empty() ? nullptr : shell.alerts.back();
    }
    // The path ends with a slash, and the tests append file names to it directly.
    static std::string cache() { return Setting::cacheFolder(); }
    // Creates the parent folders as needed. The stream is a temporary and closes at the end of the
    // statement, so the full size is on disk when this returns.
    static void writeFile(const std::string& path, size_t bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    // Counts text and image messages, the types the tests store; a null list counts as 0.
    static size_t messagesOf(const std::string& peer) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUserWithTypes(peer, {Msg::kTypeText, Msg::kTypeImage});
        return list ? list->size() : 0;
    }
    void serveOk(const std::string& path) { serve(path, {{"resultCode", 1}, {"data", nlohmann::json::object()}}); }
    // The real login screen, as the app shell makes it.
    void realLoginScreen() {
        // Replaces the hook that the sign-out calls. Tests that look at the login screen itself
        // need this; the refused logout does without it and counts shell.loginRoots.
        AppDelegateHooks::shared().setLoginScreenAsRoot = [] { AppDelegate::shared().showLoginUIPushEntering(); };
    }
    // True when the login screen is the sole entry of the navigation stack, so nothing of the
    // signed-in user is left beneath it.
    bool onlyTheLoginScreen() const {
        const auto& stack = navigation->viewControllers();
        return stack.size() == 1 && std::dynamic_pointer_cast<QV_LoginViewController>(stack.front()) != nullptr;
    }
};

TEST_F(SettingScreenTest, CardsRowsAndTheirScreens) {
    auto screen = open();
    const auto& style = UIFactory::sharedUIFactory();
    // Card tops and heights, from the top.
    const std::vector<std::pair<double, double>> cards = {{12, 111}, {135, 55}, {202, 55}, {269, 111}, {392, 55}, {459, 55}};
    // The pairs are top and height. A card with one row is 55 high and one with two rows 111. The
    // gap is 12: 12 + 111 + 12 = 135 for the second card, and 459 + 55 + 12 = 526 for the logout
    // button checked below.
    ASSERT_EQ(screen->cards.size(), cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(screen->cards[i]->frame(), platform::Rect(style.globelEdgeInset, cards[i].first,
                                                            platform::Screen::width() - 2 * style.globelEdgeInset,
                                                            cards[i].second));
        EXPECT_EQ(screen->cards[i]->cornerRadius(), style.cardCornerRadius);
    }
    const double w = std::floor(platform::Screen::width() - 2 * style.globelEdgeInset);
    EXPECT_EQ(screen->clearChatLogRow->frame(), platform::Rect(0, 55, w, 55));
    EXPECT_EQ(screen->logOutButton->frame(), platform::Rect(style.globelEdgeInset, 526, w, 44));
    // The label starts at w / 2 - 29 and is w / 2 wide, so its right edge stands 29 short of the
    // row's end.
    EXPECT_EQ(screen->fileSizelab->frame(), platform::Rect(w / 2 - 29, 0, w / 2, 55));
    EXPECT_EQ(screen->languageLabel->text(),
              localized(Setting::kLanguages[Setting::languageIndexOf(QV_ZPConstant::sharedConstant().sysLanguage())].nameKey));
    EXPECT_EQ(screen->logOutButton->title(), localized("Quvo_ZPSetting_QuvoVC_LogOut"));

    // Each row pushes its screen; the password one in change mode.
    struct Case {
        std::shared_ptr<QV_ZPImageView> row;
        std::function<bool(const std::shared_ptr<platform::ViewController>&)> is;
    };
    // Builds a predicate for a screen class. The argument is a null pointer that serves just to
    // name the type, so no screen has to be made for the table.
    const auto is = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](const std::shared_ptr<platform::ViewController>& s) { return std::dynamic_pointer_cast<T>(s) != nullptr; };
    };
    for (const Case& c : {Case{screen->groupMessagesRow, is((QV_ZPGroupMessagesSelectFriend_QVVC*)nullptr)},
                          Case{screen->backgroundRow, is((QV_ZPSetChatBackground_QVVC*)nullptr)},
                          Case{screen->fontRow, is((QV_ZPSetChatTextFont_QVVC*)nullptr)},
                          Case{screen->changePasswordRow, is((QV_forgetPwd_QVVC*)nullptr)},
                          Case{screen->aboutRow, is((QV_ZPAbout_QVVC*)nullptr)}}) {
        settle(1.1); // past the rows' repeat guard
        tapRow(c.row);
        settleUi();
        auto pushed = navigation->topViewController();
        EXPECT_TRUE(c.is(pushed));
        // Of the five rows the password one leads here, and the same screen class also serves a
        // forgotten password, so the flag has to be checked as well as the type.
        if (auto change = std::dynamic_pointer_cast<QV_forgetPwd_QVVC>(pushed)) {
            EXPECT_TRUE(change->qv_isModify);
        }
        navigation->popViewController(false);
        settleUi();
        EXPECT_EQ(navigation->topViewController(), screen);
    }

    // Pixels: the red button, a card's clipped corner and its white inside.
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("settings_screen").empty());
    const PixelProbe probe(window->snapshot());
    const auto button = driver->visibleFrame(*screen->logOutButton);
    EXPECT_TRUE(PixelProbe::near(probe.at({button.minX() + 30, button.midY()}), platform::Color::fromRgb(0xED6350)))
        << PixelProbe::describe(probe.at({button.minX() + 30, button.midY()}));
    const auto first = driver->visibleFrame(*screen->cards[0]);
    // Half a point inside the card's corner lies outside its rounded edge, so the page background
    // must show there. If the card were not clipped, the probe would find its white.
    EXPECT_TRUE(PixelProbe::near(probe.at({first.minX() + 0.5, first.minY() + 0.5}), style.globalBgColor, 0.1))
        << "the corner is rounded off: " << PixelProbe::describe(probe.at({first.minX() + 0.5, first.minY() + 0.5}));
    EXPECT_TRUE(PixelProbe::near(probe.at({first.midX(), first.minY() + 3}), platform::Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at({button.minX() + 0.5, button.minY() + 0.5}), style.globalBgColor, 0.1))
        << "the button's corner too";
}

TEST_F(SettingScreenTest, TheCacheSizeOfNestedFilesAndAMissingFolder) {
    // Both cache folders go, because the label adds them up and anything left in the second would
    // give it a text.
    fs::remove_all(cache());
    fs::remove_all(platform::AppPaths::home() + "/Library/Caches");
    EXPECT_EQ(Setting::folderSizeAtPath(cache()), std::nullopt);
    auto screen = open();
    EXPECT_EQ(screen->fileSizelab->text(), "") << "no folder, no size";
    // Closes this screen; the label is checked again further down on a newly opened one.
    screen->actionQuit();
    settleUi();

    struct Case {
        std::vector<std::pair<const char*, size_t>> files;
        const char* text;
    };
    // An existing but empty folder is "0.00M", unlike the missing one above, which has no size. M
    // stands for 1048576 bytes: 1048576 + 524288 = 1572864 gives 1.50, and 5000 + 5000 + 100 =
    // 10100 gives 0.0096, rounded to 0.01. The files lie at several depths, so the sum has to go
    // through subfolders.
    for (const Case& c : {Case{{}, "0.00M"},
                          Case{{{"a.bin", 1048576}}, "1.00M"},
                          Case{{{"a.bin", 1048576}, {"u/v/w/b.bin", 524288}}, "1.50M"},
                          Case{{{"x/c.bin", 5000}, {"x/y/d.bin", 5000}, {"e.bin", 100}}, "0.01M"}}) {
        fs::remove_all(cache());
        fs::create_directories(cache());
        for (const auto& [name, bytes] : c.files) writeFile(cache() + name, bytes);
        EXPECT_EQ(Setting::folderSizeAtPath(cache()).value_or("(none)"), c.text);
    }
    // The 10100 bytes of the last case are still on disk, so the screen must show the same text as
    // the function.
    auto again = open();
    EXPECT_EQ(again->fileSizelab->text(), "0.01M");
}

TEST_F(SettingScreenTest, ClearingTheCacheKeepsFoldersTheMediaOfPendingMessagesAndEmptiesTheMediaTable) {
    const std::string media = FileInfo::temporaryMediaFolder();
    ASSERT_FALSE(media.empty());
    writeFile(cache() + "old/deep/a.bin", 2 * 1048576);
    // Four files with different claims: one belongs to a sent message, one to a message not yet
    // uploaded, one to a message whose sending failed, and received.jpg to no stored message. Just
    // the second and third may survive.
    writeFile(media + "sent.jpg", 4096);
    writeFile(media + "pending.jpg", 300);
    writeFile(media + "failed.amr", 200);
    writeFile(media + "received.jpg", 1000);
    // A link to a file outside: the link goes, never what it points to.
    const std::string outside = platform::AppPaths::home() + "/Documents/keep-me.txt";
    writeFile(outside, 10);
    fs::create_symlink(outside, cache() + "old/link-out");
    friendRow();
    storeText("m-sent", "http://files.test/sent.jpg", true, 60, kFriend, Msg::kTypeImage,
              [&](Msg& m) { m.setFileName(media + "sent.jpg"); });
    storeText("m-pending", "pending.jpg", true, 50, kFriend, Msg::kTypeImage, [&](Msg& m) {
        m.setFileName(media + "pending.jpg");
        // Neither uploaded nor sent: the local file is the one copy there is, and deleting it
        // would make the message impossible to send.
        m.isUpload = 0;
        m.isSend = 0;
    });
    storeText("m-failed", "http://files.test/failed.amr", true, 40, kFriend, Msg::kTypeImage, [&](Msg& m) {
        m.setFileName(media + "failed.amr");
        // This message already has a web address as its content, yet a failed send also protects
        // the file. A check of isUpload alone would not be what keeps it.
        m.isSend = -2;
    });
    // A row in the media table, so that its being empty after the clearing means something.
    QV_ZPMediaObject item;
    item.fileName = media + "sent.jpg";
    ASSERT_TRUE(item.insert());
    ASSERT_FALSE(QV_ZPMediaObject::sharedInstance()->fetch().empty());

    auto screen = open();
    // The files come to 2097152 + 4096 + 300 + 200 + 1000 = 2102748 bytes, which is 2.005 M and
    // rounds up to 2.01.
    EXPECT_EQ(screen->fileSizelab->text(), "2.01M");
    tapRow(screen->clearCacheRow);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag, Setting::kClearCacheAlertTag);
    EXPECT_EQ(alert->message, localized("ZP_ConfirmClearData"));
    // Button 1 confirms and button 0 cancels, in this alert and in the others of this screen.
    alert->tap(1);
    settle(0.1);

    EXPECT_EQ(screen->fileSizelab->text(), "0.00M") << "500 bytes left";
    EXPECT_TRUE(fs::is_directory(cache() + "old/deep")) << "folders stay";
    EXPECT_TRUE(fs::is_directory(media));
    for (const char* gone : {"sent.jpg", "received.jpg"}) EXPECT_FALSE(fs::exists(media + gone)) << gone;
    EXPECT_FALSE(fs::exists(cache() + "old/deep/a.bin"));
    // Asks about the link itself. A plain exists() would follow it to the file outside, which is
    // still there, and report the wrong thing.
    EXPECT_FALSE(fs::is_symlink(cache() + "old/link-out"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(fs::file_size(media + "pending.jpg"), 300u) << "waiting to be uploaded";
    EXPECT_EQ(fs::file_size(media + "failed.amr"), 200u) << "waiting to be sent again";
    EXPECT_TRUE(QV_ZPMediaObject::sharedInstance()->fetch().empty());

    // Cancelling keeps everything.
    writeFile(media + "new.jpg", 10);
    settle(1.1); // the indicator goes a second after clearing
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->hud() && QV_ZPProgressIndicator::sharedInstance()->hud()->isShown());
    tapRow(screen->clearCacheRow);
    auto second = lastAlert();
    // A different pointer proves that the second tap raised its own alert; otherwise the old one
    // would be answered again.
    ASSERT_TRUE(second && second != alert);
    second->tap(0);
    settle(0.1);
    EXPECT_TRUE(fs::exists(media + "new.jpg"));
}

TEST_F(SettingScreenTest, ThePictureMediaAndAnimationCachesAreMeasuredAndCleared) {
    fs::remove_all(cache());
    const std::string caches = platform::AppPaths::home() + "/Library/Caches/";
    fs::remove_all(caches);
    // Three files under Library/Caches and one under tmp: 1048576 + 262144 + 262144 + 524288 =
    // 2097152 bytes, exactly 2.00M. The label is right only if it adds up both folders, and the
    // gif shows that files directly in the caches folder count too.
    writeFile(caches + "ZPImageCache/3f/picture", 1048576);
    writeFile(caches + "voice/clip.amr", 262144);
    writeFile(caches + "0a1b.gif", 262144);
    writeFile(cache() + "o/avatar.jpg", 524288);
    // What the user keeps: the database and the files beside it.
    const std::string kept = platform::AppPaths::home() + "/Documents/kept.db";
    writeFile(kept, 4096);

    auto screen = open();
    EXPECT_EQ(screen->fileSizelab->text(), "2.00M");
    tapRow(screen->clearCacheRow);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    alert->tap(1);
    settle(0.1);
    EXPECT_EQ(screen->fileSizelab->text(), "0.00M");
    for (const char* gone : {"ZPImageCache/3f/picture", "voice/clip.amr", "0a1b.gif"})
        EXPECT_FALSE(fs::exists(caches + gone)) << gone;
    EXPECT_FALSE(fs::exists(cache() + "o/avatar.jpg"));
    EXPECT_TRUE(fs::is_directory(caches + "ZPImageCache/3f")) << "folders stay";
    // The file lies in Documents, outside both cache folders, and must keep its full length.
    EXPECT_EQ(fs::file_size(kept), 4096u);
}

TEST_F(SettingScreenTest, ClearingAllChatRecordsKeepsOnlyTheSystemConversations) {
    serveOk("/vornel/emptyMyMsg");
    constexpr const char* kOutside = "10077"; // messages, but no conversation row
    friendRow();
    friendRow("10000", "System");
    friendRow("1100", "Payments");
    // Two messages for each of six peers: a friend, two system ids, the payments id, a peer
    // without a conversation row and a room. The second message also becomes the conversation's
    // summary, so there is a "hello" to clear or to keep.
    for (const char* peer : {kFriend, "10000", "10001", "1100", kOutside, kRoomJid}) {
        for (int i = 0; i < 2; ++i) {
            auto m = storeText(std::string(peer) + "-" + std::to_string(i), "hello", false, 100 - i, peer);
            if (i == 1) m->updateLastSend(1);
        }
    }
    // Pins down the premise for this peer: it is missing from the recent chats, so a clearing that
    // walked just that list would leave its messages behind.
    ASSERT_FALSE(Msg::isRecentChat(kOutside));
    NotificationRecorder<> cleared(zpconversations::kDeleteAllChatLogNotification);

    auto screen = open();
    tapRow(screen->clearChatLogRow);
    auto alert = lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag, Setting::kClearChatLogAlertTag);
    // Taken before the confirmation, so that the wait further down is for one request more than
    // there were.
    const size_t sent = sentTo("/vornel/emptyMyMsg");
    alert->tap(1);
    // Nothing has run the clock or the loop since the tap, so the notification and the local
    // deletion checked next must both happen inside the alert's callback.
    EXPECT_EQ(cleared.count, 1) << "posted at once, before the reply";
    for (const char* peer : {kFriend, "1100", kOutside, kRoomJid}) EXPECT_EQ(messagesOf(peer), 0u) << peer;
    // Ids 10000 and 10001 keep both messages, while 1100 loses them although it has a named row
    // just like 10000.
    EXPECT_EQ(messagesOf("10000"), 2u);
    EXPECT_EQ(messagesOf("10001"), 2u);
    auto row = me()->getUserById(kFriend);
    ASSERT_TRUE(row);
    // A missing summary and an empty one both count as cleared.
    EXPECT_FALSE(row->content.has_value() && !row->content->empty()) << "the summary is cleared";
    EXPECT_EQ(row->msgsNew.value_or(0), 0);
    auto system = me()->getUserById("10000");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->content.value_or(""), "hello") << "the system row keeps its summary";

    ASSERT_TRUE(waitForRequests("/vornel/emptyMyMsg", sent + 1));
    const auto request = http.requestsTo("/vornel/emptyMyMsg").back();
    EXPECT_EQ(fieldOf(request, "type"), "1");
    EXPECT_EQ(fieldOf(request, "toUserId"), "");
    ASSERT_TRUE(runUntil([&] { return toasted("ZP_ClearSuccess"); }));

    // A refusal is told: the server's message, else a text of our own.
    for (const auto& [body, shown] :
         {std::pair{nlohmann::json{{"resultCode", 0}, {"resultMsg", "not now"}}, std::string("not now")},
          std::pair{nlohmann::json{{"resultCode", 0}}, localized("ZPSetting_ClearChatsRefused")}}) {
        serve("/vornel/emptyMyMsg", body);
        // Emptied so that the next toast is this round's reply and not the success shown before.
        shell.toasts.clear();
        settle(1.1);
        tapRow(screen->clearChatLogRow);
        auto again = lastAlert();
        ASSERT_TRUE(again);
        again->tap(1);
        ASSERT_TRUE(runUntil([&] { return !shell.toasts.empty(); })) << shown;
        EXPECT_EQ(shell.toasts.back(), shown);
    }
    // One for the accepted clearing and two for the refused ones: the local messages go before the
    // server answers, so a refusal does not hold the notification back.
    EXPECT_EQ(cleared.count, 3);
}

TEST_F(SettingScreenTest, LogoutTakesOneTapAndSignsOutASecondAfterTheReply) {
    realLoginScreen();
    serveOk("/user/logout");
    auto& app = platform::SecureStore::app();
    auto& sharedStore = platform::SecureStore::shared();
    // The credentials lie in two stores, the app's own and the shared one. All four entries are
    // put in here so that their absence at the end is the logout's doing.
    app.set("myToken", "token-1");
    app.set("myUserPassword", "digest-1");
    sharedStore.set("myShareExtensionToken", "token-1");
    sharedStore.set("myShareExtensionPassword", "digest-1");
    platform::UserDefaults::standard().set("AutoLogin", true);
    NotificationRecorder<> loggedOut(zpsession::kSystemLogoutNotification);

    auto screen = open();
    // Two taps within a second make one confirmation.
    ASSERT_TRUE(driver->tap(screen->logOutButton));
    // Half a second is within the one-second guard, so the second tap has to be swallowed. By the
    // end of the next settle 1.2 s have passed since the first tap and 0.7 s since the second,
    // time enough for either alert to show its delay over.
    clock->advance(0.5);
    ASSERT_TRUE(driver->tap(screen->logOutButton));
    settle(0.7);
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts.back()->message, localized("ZPAlert_LoginOut"));
    shell.alerts.back()->tap(1);
    ASSERT_TRUE(waitForRequests("/user/logout", 1));
    const auto request = http.requestsTo("/user/logout").front();
    // The telephone goes out as an MD5 digest; the other fields are compared in plain form.
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"telephone", *ZPServer::QV_getMD5StringWithStr(std::string("13900000120"))},
             {"areaCode", "86"},
             {"userId", kMe},
             {"model", "desk-1"},
             {"serialNumber", "serial-9"},
             {"deviceKey", "ios"}})
        EXPECT_EQ(fieldOf(request, name), value) << name;
    // The request has reached the server but the sign-out has not been posted. A logout that
    // cleared things right after sending would fail here.
    EXPECT_EQ(loggedOut.count, 0) << "nothing before the reply and its second";

    ASSERT_TRUE(runUntil([&] { return loggedOut.count == 1; }));
    EXPECT_EQ(http.requestsTo("/user/logout").size(), 1u);
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("AutoLogin"));
    for (const char* key : {"myToken", "myUserPassword"}) EXPECT_FALSE(app.contains(key)) << key;
    for (const char* key : {"myShareExtensionToken", "myShareExtensionPassword"})
        EXPECT_FALSE(sharedStore.contains(key)) << key;
    EXPECT_FALSE(ZPServer::sharedServer().access_token.has_value());
    EXPECT_FALSE(ZPServer::sharedServer().isLogin);
    settleUi();
    EXPECT_TRUE(onlyTheLoginScreen());
    auto login = std::dynamic_pointer_cast<QV_LoginViewController>(navigation->viewControllers().front());
    EXPECT_TRUE(login && login->isPushEntering);
    // The main tab screen must be let go as well, or the next user would meet the previous one's
    // screens.
    EXPECT_FALSE(AppDelegate::shared().mainVc);
}

TEST_F(SettingScreenTest, ARefusedLogoutStillSignsOutAndAnUnreachableOneDoesNot) {
    serve("/user/logout", {{"resultCode", 0}, {"resultMsg", "gone"}});
    auto screen = open();
    // Calls the logout directly, without the button and its confirmation, which the test above
    // covers.
    screen->doLogout();
    ASSERT_TRUE(waitForRequests("/user/logout", 1));
    // A refusal is still an answer from the server, so the sign-out goes on. The hook is counted
    // here instead of a real login screen being built.
    ASSERT_TRUE(runUntil([&] { return shell.loginRoots == 1; }));
    EXPECT_TRUE(shell.overlays.empty() && shell.toasts.empty()) << "nothing is shown";

    // No server: the user stays signed in.
    ZPServer::sharedServer().isLogin = true;
    http.reply("POST", "/user/logout", TestReply::dropConnection());
    auto other = std::make_shared<Setting>();
    other->init();
    navigation->pushViewController(other, false);
    other->doLogout();
    // Something that must not happen cannot be waited for, so the clock runs for three seconds,
    // well past the one second between a reply and the sign-out. The count then stays at the 1
    // from the first half.
    settle(3);
    EXPECT_EQ(shell.loginRoots, 1);
    EXPECT_TRUE(ZPServer::sharedServer().isLogin);
}

// The settings screen's sign-out and the server's order leave one state:
// the main tab screen dropped, automatic login off, no credential, signed
// out, no reconnect, a fresh login screen as the only screen.
TEST_F(SettingScreenTest, TheScreensAndTheServersSignOutLeaveTheSameState) {
    realLoginScreen();
    // Two ways into the sign-out: the settings screen's doSwitch, which is run without a logout
    // request, and the method that handles the server's order. The loop applies the same checks to
    // both, so a change to one that the other does not get shows up here.
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"the settings screen", [this] { open()->doSwitch(); }},
        {"the server's order", [] { ZPXMPP::sharedInstance().loginOutMethod(); }},
    };
    for (const auto& [name, signOut] : roads) {
        SCOPED_TRACE(name);
        // The signed-in state is rebuilt for each way, since the one before has cleared it.
        // Without this the second round would pass without doing anything.
        AppDelegate::shared().showMainUI();
        ASSERT_TRUE(AppDelegate::shared().mainVc);
        platform::SecureStore::app().set("myToken", "token-1");
        platform::UserDefaults::standard().set("AutoLogin", true);
        auto& server = ZPServer::sharedServer();
        server.isLogin = true;
        ZPXMPP::sharedInstance().setIsReconnect(true);
        // Made anew in each round, so its count starts at 0 and 1 means exactly one notification
        // per sign-out.
        NotificationRecorder<> loggedOut(zpsession::kSystemLogoutNotification);

        signOut();
        settleUi();
        EXPECT_EQ(loggedOut.count, 1);
        EXPECT_FALSE(AppDelegate::shared().mainVc);
        EXPECT_FALSE(platform::UserDefaults::standard().boolValue("AutoLogin"));
        EXPECT_FALSE(platform::SecureStore::app().contains("myToken"));
        EXPECT_FALSE(server.access_token.has_value());
        EXPECT_FALSE(server.isLogin);
        EXPECT_FALSE(ZPXMPP::sharedInstance().isReconnect());
        EXPECT_TRUE(onlyTheLoginScreen());
    }
}

TEST_F(SettingScreenTest, TheLanguageSwitchWritesReloadsRenamesAndLogsOut) {
    realLoginScreen();
    serveOk("/user/logout");
    auto& constants = QV_ZPConstant::sharedConstant();
    const int64_t before = Setting::languageIndexOf(constants.sysLanguage());
    // Picks a language other than the current one whatever that is: 0 if the current index is 2,
    // otherwise 2. The last check relies on index 2 being English.
    const int64_t target = before == 2 ? 0 : 2;
    // Makes sure the system row exists, because its name is compared before and after the switch.
    me()->QV_createSystemFriend();
    const std::string systemBefore = me()->getUserById("10000")->userNickname;
    const std::string textBefore = localized("ZP_ClearSuccess");
    const auto storedBefore = platform::UserDefaults::standard().string("kLocalLanguage");

    auto screen = open();
    // The same screen is first cancelled and then confirmed, so the second round also shows that a
    // cancelled choice does not block a later one.
    for (long answer : {0L, 1L}) {
        SCOPED_TRACE(answer);
        settle(1.1);
        tapRow(screen->languageRow);
        settleUi();
        auto chooser = std::dynamic_pointer_cast<QV_ZPSelector_QVVC>(navigation->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->title(), localized("ZP_SelectLanguage"));
        EXPECT_EQ(chooser->QV_array, (std::vector<std::string>{"简体中文", "繁體中文(香港)", "English"}));
        // In the second round too: the screen's currentLanguageIndex then already holds `target`
        // from the cancelled try, but the chooser starts from the language in force.
        EXPECT_EQ(chooser->QV_selectIndex, before);
        chooser->QV_selectIndex = target;
        chooser->QV_confirmBtnAction();
        auto alert = lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->tag, Setting::kLanguageAlertTag);
        // The index is taken over as soon as the chooser is confirmed, before the alert is
        // answered.
        EXPECT_EQ(screen->currentLanguageIndex, target);
        alert->tap(answer);
        if (answer == 0) {
            // Cancelled: the index stays chosen, nothing else changes.
            settle(1);
            EXPECT_EQ(platform::UserDefaults::standard().string("kLocalLanguage"), storedBefore);
            EXPECT_EQ(localized("ZP_ClearSuccess"), textBefore);
            EXPECT_EQ(screen->languageLabel->text(), localized(Setting::kLanguages[before].nameKey));
            EXPECT_EQ(http.requestsTo("/user/logout").size(), 0u);
        }
    }
    EXPECT_EQ(platform::UserDefaults::standard().string("kLocalLanguage").value_or(""),
              Setting::kLanguages[target].code);
    EXPECT_EQ(constants.sysLanguage(), Setting::kLanguages[target].code);
    EXPECT_NE(localized("ZP_ClearSuccess"), textBefore) << "the texts are reloaded";
    const std::string systemAfter = me()->getUserById("10000")->userNickname;
    EXPECT_NE(systemAfter, systemBefore) << "the system row is renamed";
    // The loop ends right after the confirming tap without settling. Any time added there would
    // let the delayed logout start and break this check.
    EXPECT_EQ(http.requestsTo("/user/logout").size(), 0u) << "the logout waits half a second";
    // Moves the manual clock over exactly the delay, after which the request must arrive.
    clock->advance(0.5);
    ASSERT_TRUE(waitForRequests("/user/logout", 1));
    ASSERT_TRUE(runUntil([&] { return onlyTheLoginScreen(); }));
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("AutoLogin"));
    // The login screen is built in the new language.
    settleUi();
    const auto texts = shownTexts(*driver);
    // One Chinese character in any visible text is enough. With target 2 the screen must have
    // none, which also catches a single label left in the old language; with target 0 there must
    // be at least one.
    const bool chinese = std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return hasHanCharacter(t); });
    EXPECT_EQ(chinese, target != 2) << ::testing::PrintToString(texts);
}

} // namespace
