// Every list a person meets on an empty account says that it is empty: the
// app launched against the development server with an account that has
// nothing yet, each main tab shown, then each screen the development switch
// (zpchat --open-screen) names and each list screen the tabs open, one at a
// time on top of the tabs; once a screen's requests have answered, no
// table or grid in view may show no rows and say nothing
// (silentEmptyLists). The findings name the screen and the list.

#include "ShellTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "Database.h"
#include "HZAddEmoticonViewController.h"
#include "HZEmoticonManagerViewController.h"
#include "HZMyEmotViewController.h"
#include "InProcessDevServer.h"
#include "NoVek_CompanyListController.h"
#include "QV_BlackList_QVController.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_RoomData.h"
#include "QV_Signature_QVViewController.h"
#include "QV_WeiboViewControlle.h"
#include "QV_WithdrawalList_QVViewController.h"
#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "QV_ZPCourseList_QVVC.h"
#include "QV_ZPFile_QVViewController.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "QV_ZPLabel_QVVC.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPMyFile.h"
#include "QV_ZPMyInvitationList_QVVC.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPNewFriend_QVViewController.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "QV_ZPRedPacketList_QVVC.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPSearchGroup_QVVC.h"
#include "QV_ZPSelectMusic_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPTopSiftJobView.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPTransferRecordTableVC.h"
#include "SilentEmptyLists.h"
#include "TestRun.h"
#include "ZPBlogRemindVC.h"
#include "ZPOpenScreenSwitch.h"
#include "ZPTabButton.h"
#include "emojiViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Some forty screens, each waited on until its requests have answered.
ZPCHAT_TEST_TIME_LIMIT("EmptyListsTest", 120);

namespace {

constexpr const char* kEmptyListsRoomId = "5f00000000000000000000e1";
constexpr const char* kEmptyListsRoomJid = "e1alone@muc.localhost";

std::shared_ptr<QV_RoomData> emptyListsRoom() {
    auto room = std::make_shared<QV_RoomData>();
    room->roomId = kEmptyListsRoomId;
    room->roomJid = kEmptyListsRoomJid;
    room->name = "Alone";
    return room;
}

// A new screen of that class after `set` and its init().
template <class Screen>
platform::ViewControllerRef emptyListsMade(std::function<void(Screen&)> set = {}) {
    auto screen = std::make_shared<Screen>();
    if (set) set(*screen);
    if constexpr (requires { screen->init(); }) screen->init();
    return screen;
}

class EmptyListsTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        const std::string folder = platform::AppPaths::home() + "/devserver";
        devServer = zpchat::testing::startInProcessDevServer(folder);
        auto opened = platform::Database::open(folder + "/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        zpchat::testing::addSignedInDevServerUser(*opened.database, std::stoll(kMe), "8613700000050", "Me", kToken);
        server().config->apiUrl = devServer->baseUrl();
    }
    void TearDown() override {
        ZPNavigation::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        devServer.reset();
        ShellHttpTest::TearDown();
    }

    // The screen on top of the app's navigator.
    static platform::ViewControllerRef topScreen() {
        const auto& stack = AppDelegate::shared().navigation->subViews();
        return stack.empty() ? nullptr : stack.back();
    }
    // Runs until `screen` has no request pending, then a while longer.
    void answered(const platform::ViewControllerRef& screen) {
        EXPECT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen); }, 3 * kPatienceSeconds))
            << "requests still pending";
        settle(0.1);
        driver->layout();
    }
    // What `screen` shows that is silent, each finding named `where`.
    void check(const std::string& where, const platform::ViewControllerRef& screen) {
        ASSERT_TRUE(screen && screen->view()) << where;
        for (const auto& list : silentEmptyLists(*driver, *screen->view())) findings.push_back(where + ": " + list);
    }
    // Pushes a screen, checks it once it has answered (and again after each
    // of the taps `then` makes, a page of its own each), and closes it.
    void checkPushed(const std::string& where, const platform::ViewControllerRef& screen,
                     const std::function<std::vector<platform::ViewRef>(platform::ViewController&)>& then = {}) {
        ASSERT_TRUE(screen) << where;
        ZPNavigation::push(screen);
        ASSERT_TRUE(runUntil([&] { return topScreen() == screen; })) << where << " did not come up";
        answered(screen);
        check(where, screen);
        if (then) {
            int page = 0;
            for (const auto& button : then(*screen)) {
                ++page;
                ASSERT_TRUE(driver->tap(button)) << where << " page " << page;
                answered(screen);
                check(where + " page " + std::to_string(page), screen);
            }
        }
        AppDelegate::shared().navigation->popToRootViewController();
        EXPECT_TRUE(runUntil([&] { return topScreen() == AppDelegate::shared().mainVc; })) << where << " stays";
    }

    // A group of the account's own, with nobody else, no notice and no file.
    void makeTheGroup() {
        auto opened = platform::Database::open(platform::AppPaths::home() + "/devserver/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        auto& db = *opened.database;
        ASSERT_TRUE(db.executeUpdate("INSERT INTO rooms (id, jid, name, userId, createTime, updateTime) "
                                     "VALUES (?, ?, 'Alone', ?, 0, 0)",
                                     {std::string(kEmptyListsRoomId), std::string(kEmptyListsRoomJid), std::stoll(kMe)}));
        ASSERT_TRUE(db.executeUpdate("INSERT INTO room_members (roomId, userId, nickname, role, createTime) "
                                     "VALUES (?, ?, 'Me', 1, 0)",
                                     {std::string(kEmptyListsRoomId), std::stoll(kMe)}));
    }

    std::unique_ptr<devserver::DevServer> devServer;
    std::vector<std::string> findings;
};

std::string emptyListsJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += "\n  " + line;
    return out;
}

TEST_F(EmptyListsTest, EveryScreenSaysWhereItsListIsEmpty) {
    auto& main = launchToMainScreen();
    answered(AppDelegate::shared().mainVc);
    settle(1.0);

    // The main tabs, tapped as a person taps them.
    ASSERT_TRUE(main.tb);
    for (size_t i = 0; i < main.tb->arrayBtns.size(); ++i) {
        ASSERT_TRUE(driver->tap(main.tb->arrayBtns[i]));
        answered(AppDelegate::shared().mainVc);
        check("tab " + std::to_string(i), AppDelegate::shared().mainVc);
    }

    // Every name of the development switch.
    for (const auto& name : ZPOpenScreenSwitch::names()) checkPushed(name, ZPOpenScreenSwitch::factoryFor(name)());

    // The list screens the tabs open.
    struct Opened {
        const char* name;
        std::function<platform::ViewControllerRef()> make;
        // The buttons that show the screen's other pages, tapped in turn.
        std::function<std::vector<platform::ViewRef>(platform::ViewController&)> pages = {};
    };
    const std::vector<Opened> opened = {
        // The discover tab's entries.
        {"feed", [] { return emptyListsMade<QV_WeiboViewControlle>([](auto& s) { s.user = ZPServer::sharedServer().myself; }); }},
        {"feed notices", [] { return emptyListsMade<ZPBlogRemindVC>([](auto& s) { s.qv_isShowAll = true; }); }},
        {"short videos", [] { return emptyListsMade<QV_GKDYHome_QVViewController>(); }},
        {"live list", [] { return emptyListsMade<QV_ZPLive_QVViewController>(); }},
        {"nearby", [] { return emptyListsMade<QV_ZPNear_QVVC>(); },
         [](platform::ViewController& s) {
             const auto& tabs = static_cast<QV_ZPNear_QVVC&>(s).topSiftView->btnArray;
             return std::vector<platform::ViewRef>{tabs.at(QV_ZPNear_QVVC::kGridTab)};
         }},
        {"public accounts", [] { return emptyListsMade<QV_ZPPublicNumber_QVVC>(); }},
        {"sign-in", [] { return emptyListsMade<QV_Signature_QVViewController>(); }},
        // The contacts tab's.
        {"new friends", [] { return emptyListsMade<QV_ZPNewFriend_QVViewController>(); }},
        {"my groups", [] { return emptyListsMade<QV_ZPGroup_QVViewController>(); }},
        {"group search", [] { return emptyListsMade<QV_ZPSearchGroup_QVVC>([](auto& s) { s.searchName = "nobody"; }); }},
        {"black list", [] { return emptyListsMade<QV_BlackList_QVController>(); }},
        {"labels", [] { return emptyListsMade<QV_ZPLabel_QVVC>(); }},
        {"phone contacts", [] { return emptyListsMade<QV_ZPAddressBook_QVVC>(); }},
        {"phone invitations", [] { return emptyListsMade<QV_ZPInviteAddressBook_QVVC>(); }},
        {"companies", [] { return emptyListsMade<NoVek_CompanyListController>(); }},
        {"courses", [] { return emptyListsMade<QV_ZPCourseList_QVVC>(); }},
        // The me tab's.
        {"my files", [] { return emptyListsMade<QV_ZPMyFile>(); }},
        {"my invitations", [] { return emptyListsMade<QV_ZPMyInvitationList_QVVC>(); }},
        {"payment notices", [] { return emptyListsMade<QV_ZPTransferNotice_QVVC>(); }},
        {"red packets", [] { return emptyListsMade<QV_ZPRedPacketList_QVVC>(); }},
        {"code records", [] { return emptyListsMade<QV_ZPRecordCode_QVVC>(); }},
        {"transfer records", [] { return emptyListsMade<QV_ZPTransferRecordTableVC>([](auto& s) { s.qv_userId = kPeer; }); }},
        {"withdrawal accounts", [] { return emptyListsMade<QV_WithdrawalList_QVViewController>(); }},
        {"sticker store", [] { return emptyListsMade<HZAddEmoticonViewController>(); }},
        {"my sticker packs", [] { return emptyListsMade<HZMyEmotViewController>(); }},
        // As the sticker panel opens it: its manage entry first.
        {"my stickers",
         [] {
             return emptyListsMade<HZEmoticonManagerViewController>([](auto& s) {
                 s.dataArray = nlohmann::json::array({{{"url", emojiViewController::kManageEntryUrl}}});
             });
         }},
        {"music", [] { return emptyListsMade<QV_ZPSelectMusic_QVVC>(); }},
    };
    for (const auto& o : opened) checkPushed(o.name, o.make(), o.pages);

    // The pages of a group with nobody else in it.
    makeTheGroup();
    const std::vector<Opened> groupPages = {
        {"group notices", [] { return emptyListsMade<QV_ZPAnnounce_QVViewController>([](auto& s) { s.room = emptyListsRoom(); }); }},
        {"group files", [] { return emptyListsMade<QV_ZPFile_QVViewController>([](auto& s) { s.room = emptyListsRoom(); }); }},
        {"group members", [] { return emptyListsMade<QV_ZPRoomMemberList_QVVC>([](auto& s) { s.room = emptyListsRoom(); }); }},
    };
    for (const auto& o : groupPages) checkPushed(o.name, o.make(), o.pages);

    EXPECT_TRUE(findings.empty()) << "lists that show no rows and say nothing:" << emptyListsJoined(findings);
}

} // namespace
