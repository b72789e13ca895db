// The me tab over the local stack (the development API server and a real
// Prosody), signed in as Ann with her second client online on a raw stream
// and her friend Bob on another: the row cards and their tags by the
// red-packet switch, each row to its screen (privacy after "user/settings"),
// one my-information message (1000) per appearance reaching the second
// client, a profile change (2000) from that client costing one "user/get"
// and Bob's costing nothing, the telephone shown without its "86" while the
// record keeps it, the other settings' three rows, the drawn card and a
// snapshot.

#include "GroupStackTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_Collect_QVViewController.h"
#include "QV_LoginViewController.h"
#include "QV_MineViewController.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "QV_PersonalData_QVViewController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPImageScroll_QVVC.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_ZPSettings_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "QV_forgetPwd_QVVC.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "UIFactory.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"
#include "userWeiboVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Checks the me tab from its rules up to its screens: two tests call the static rules for
// telephone numbers and row tags, and three run the tab signed in on a local server. The
// red-packet switch is shared state outside the page, set just before a tab is built and cleared
// after each stack test. The messaging test watches the server's traffic through raw connections
// and counts from a baseline. The last one ends with the sign-out, which has to come after the
// steps that need a signed-in user.
ZPCHAT_TEST_TIME_LIMIT("MeTabStackTest", 150);

namespace {

using Mine = QV_MineViewController;
using Msg = QV_ZPMessageObject;

// The number also gives the password, "pw-" followed by the phone, with which the raw clients log
// in further down.
constexpr const char* kAnnPhone = "13900000795";
constexpr const char* kBobPhone = "13900000796";

// Adds the opening of the tab, a round trip from a row to its screen and back, and a way to send
// profile changes from another connection.
class MeTabStackTest : public GroupStackTest {
protected:
    // The switch lives in an object shared by the whole process, so a value left behind would
    // carry over into the next test.
    void TearDown() override {
        AppDelegateHooks::shared().isShowRedPacket = nullptr;
        GroupStackTest::TearDown();
    }
    // The switch is set before the tab is made, because its rows and tags follow it. The value is
    // JSON, as tests pass both the text "1" and the number 0.
    std::shared_ptr<Mine> openMeTab(const nlohmann::json& redPacket) {
        AppDelegateHooks::shared().isShowRedPacket = redPacket;
        auto mine = std::make_shared<Mine>();
        mine->init();
        navigation->pushViewController(mine, false);
        EXPECT_TRUE(idle());
        return mine;
    }
    // Taps the row with that tag; true when a screen of that kind came on
    // top (then taken off again).
    bool opens(Mine& mine, int tag, const std::function<bool(const platform::ViewControllerRef&)>& isIt) {
        // No button under the tag, or one that can't be tapped, counts as a plain false, so a
        // missing row fails the caller's check without crashing.
        auto button = mine.buttonWithTag(tag);
        if (!button || !tapWhenFree(*button)) return false;
        const bool came = client->runUntil([&] { return navigation->topViewController().get() != &mine; });
        // Waits for the new screen's requests before isIt looks at it; the privacy check reads
        // data that arrives with such a reply.
        EXPECT_TRUE(idle());
        const bool right = came && isIt(navigation->topViewController());
        // Pops as often as needed, in case the row put more than one screen on top. The size check
        // stops the loop before it could try to empty the stack.
        while (navigation->topViewController().get() != &mine && navigation->subViews().size() > 1)
            navigation->popViewController(false);
        EXPECT_TRUE(idle());
        return right;
    }
    template <class Screen>
    static std::function<bool(const platform::ViewControllerRef&)> is() {
        // A dynamic cast, so a screen derived from the named kind is accepted as well, and a null
        // screen gives false.
        return [](const platform::ViewControllerRef& vc) { return std::dynamic_pointer_cast<Screen>(vc) != nullptr; };
    }
    size_t userGets() const { return served({"user/get"}).size(); }
    // A type-2000 message from that raw client, in the name of `fromId`,
    // to the app's connection.
    void profileChangeFrom(StackRawClient& from, const std::string& fromId) {
        // Addressed to the app's own connection, so the app is what receives it. The sender named
        // in the body is the caller's choice, and the message id is new each time, so a repeat is
        // not taken for a duplicate.
        auto m = platform::XmlElement::message("chat", ZPXMPP::myJid(), platform::xmppstanza::newId());
        m.setBody(nlohmann::json{{"type", Msg::kTypeUserProfileChanged},
                                 {"fromUserId", fromId},
                                 {"toUserId", annId},
                                 {"timeSend", 1700000000},
                                 {"messageId", platform::xmppstanza::newId()}}
                      .dump());
        from.stream->send(m);
    }
};

// The area code may come as text or as a number. At most one prefix goes: "8686139..." keeps its
// second 86, and "1386000001" stays whole because its 86 is not at the start.
TEST(MeTabRules, TheNationalTelephoneDropsALeading86OnlyForAreaCode86) {
    struct Case {
        nlohmann::json areaCode;
        std::string telephone, shown;
    } const cases[] = {
        {"86", "8613900000001", "13900000001"},
        {86, "8613900000001", "13900000001"},
        {"86", "1386000001", "1386000001"},
        {"86", "868613900000001", "8613900000001"},
        {"1", "8612025550100", "8612025550100"},
        {nullptr, "8613900000001", "8613900000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.telephone + " area " + c.areaCode.dump());
        QV_ZPUserObject user;
        user.profile().areaCode = c.areaCode;
        user.profile().telephone = c.telephone;
        EXPECT_EQ(Mine::nationalTelephone(user), c.shown);
        // The function must work on a copy; the stored number is what other screens read.
        EXPECT_EQ(user.profile().telephone, c.telephone);
    }
}

// The same tag means different rows by the switch: 1 is the wallet when it is on and the
// collection when off, 5 is security when on and privacy when off. Both functions must therefore
// get the same switch value.
TEST(MeTabRules, TagsFollowTheRedPacketSwitch) {
    using R = Mine::Row;
    // With the switch on, the second section starts at 5 and not at 4, so the tags are not one
    // unbroken run; with it off they run on from 1 to 4.
    struct Case {
        bool on;
        std::vector<int> section1, section2;
        std::vector<R> opens1, opens2;
    } const cases[] = {
        {true, {1, 2, 3}, {5, 6, 7}, {R::Wallet, R::Collection, R::MyPosts}, {R::Security, R::Privacy, R::OtherSettings}},
        {false, {1}, {4, 5, 6}, {R::Collection}, {R::Security, R::Privacy, R::OtherSettings}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on ? "on" : "off");
        EXPECT_EQ(Mine::rowForTag(Mine::tagForRow(0, 0, c.on), c.on), R::PersonalData);
        for (size_t row = 0; row < c.section1.size(); ++row) {
            EXPECT_EQ(Mine::tagForRow(1, static_cast<int>(row), c.on), c.section1[row]);
            EXPECT_EQ(Mine::rowForTag(c.section1[row], c.on), c.opens1[row]);
        }
        for (size_t row = 0; row < c.section2.size(); ++row) {
            EXPECT_EQ(Mine::tagForRow(2, static_cast<int>(row), c.on), c.section2[row]);
            EXPECT_EQ(Mine::rowForTag(c.section2[row], c.on), c.opens2[row]);
        }
        // 8 lies past the last row in both states, and 7 is past it just with the switch off, as
        // the check after the loop adds.
        EXPECT_EQ(Mine::rowForTag(8, c.on), R::None);
    }
    EXPECT_EQ(Mine::rowForTag(7, false), R::None);
}

// Builds a fresh tab for each switch state, compares the titles and icons, and then taps the rows
// to see which screen comes.
TEST_F(MeTabStackTest, RowsByTheSwitchEachToItsScreen) {
    makeUser(kBobPhone, "Bob");
    makeUser(kAnnPhone, "Ann", false);
    signInAsAnn(kAnnPhone);

    // The two states differ in more than the number of rows: the collection row has another icon,
    // and the last row takes its title from another text key.
    struct Case {
        nlohmann::json redPacket;
        std::vector<std::string> section1, section2, icons1;
    } const cases[] = {
        {"1",
         {localized("ZP_MyBalance"), localized("ZP_MyCollection"), localized("Quvo_LifeStatus_Quvo")},
         {localized("ZP_SecuritySettings"), localized("ZP_PrivacySettings"), localized("Quvo_OtherSetting_Quvo")},
         {"MyWallet", "MyCollection", "My_DongTai"}},
        {0,
         {localized("ZP_MyCollection")},
         {localized("ZP_SecuritySettings"), localized("ZP_PrivacySettings"), localized("ZPMine_OtherSettings")},
         {"icon_wd_collect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.redPacket.dump());
        auto mine = openMeTab(c.redPacket);
        ASSERT_EQ(mine->qv_dataArray.size(), 3u);
        EXPECT_EQ(mine->qv_dataArray[0], std::vector<std::string>{""});
        EXPECT_EQ(mine->qv_dataArray[1], c.section1);
        EXPECT_EQ(mine->qv_dataArray[2], c.section2);
        EXPECT_EQ(mine->qv_imgsArray[1], c.icons1);
        EXPECT_EQ(mine->qv_tableView->numberOfSections(), 3);
        const bool on = mine->qv_redPacketOn;
        EXPECT_EQ(on, c.redPacket == "1");
        if (on) {
            EXPECT_TRUE(opens(*mine, Mine::kWalletTag, is<QV_MyWallet_QVViewController>()));
            // The posts screen must show the shared record of the signed-in user, compared by
            // pointer, and have its way back switched on.
            EXPECT_TRUE(opens(*mine, Mine::kMyPostsTag, [&](const platform::ViewControllerRef& vc) {
                auto posts = std::dynamic_pointer_cast<userWeiboVC>(vc);
                return posts && posts->user == ZPServer::sharedServer().myself && posts->qv_isGotoBack;
            }));
        }
        // The collection is the second row when the wallet stands above it and the first when it
        // does not, hence the changing row number.
        EXPECT_TRUE(opens(*mine, Mine::tagForRow(1, on ? 1 : 0, on), is<QV_Collect_QVViewController>()));
        EXPECT_TRUE(opens(*mine, Mine::tagForRow(2, 0, on), is<QV_ZPSecuritySetting_QVVC>()));
        // Counted before the tap, because the other switch state's round has already asked for the
        // settings once.
        const size_t settingsAsked = served({"user/settings"}).size();
        EXPECT_TRUE(opens(*mine, Mine::tagForRow(2, 1, on), [](const platform::ViewControllerRef& vc) {
            auto privacy = std::dynamic_pointer_cast<QV_ZPSettings_QVViewController>(vc);
            return privacy && privacy->dataSorce.is_object() && !privacy->dataSorce.empty();
        }));
        EXPECT_EQ(served({"user/settings"}).size(), settingsAsked + 1);
        EXPECT_TRUE(opens(*mine, Mine::tagForRow(2, 2, on), is<QV_ZPSetting_QVVC>()));
        // Takes the tab itself off, so the next case starts from the same stack and not on top of
        // the old tab.
        navigation->popViewController(false);
        ASSERT_TRUE(idle());
    }
}

// The second client is signed in to the same account as the app, which makes it both a witness of
// the messages the app sends to itself and a legitimate source of profile changes.
TEST_F(MeTabStackTest, OneMyInfoMessagePerAppearanceAndProfileChangesOnlyFromMyOwnClient) {
    makeUser(kBobPhone, "Bob");
    makeUser(kAnnPhone, "Ann", false);
    signInAsAnn(kAnnPhone);
    auto secondClient = StackRawClient::connect(*stack, *client, stack->logIn(kAnnPhone, std::string("pw-") + kAnnPhone));
    auto bob = StackRawClient::connect(*stack, *client, stack->logIn(kBobPhone, std::string("pw-") + kBobPhone));
    ASSERT_TRUE(secondClient && bob);
    // Lets the traffic of the sign-ins pass before the baseline is taken, so that later counts are
    // differences from a quiet state.
    settle(0.5);
    const auto myInfo = [&] { return secondClient->ofType(Msg::kTypeMyProfileChanged).size(); };
    const size_t before = myInfo();

    // Each appearance: one type-1000 message to my own account.
    auto mine = openMeTab(0);
    ASSERT_TRUE(client->runUntil([&] { return myInfo() == before + 1; }));
    const auto first = secondClient->ofType(Msg::kTypeMyProfileChanged).back();
    EXPECT_EQ(first.value("content", std::string()), "1");
    EXPECT_EQ(ZPTextOrJson(ZPValueIn(first, "fromUserId")), annId);
    EXPECT_EQ(ZPTextOrJson(ZPValueIn(first, "toUserId")), annId);
    // Any screen will do here: covering the tab and uncovering it makes it appear a second time,
    // which must cost a second message.
    auto cover = std::make_shared<QV_ZPSetting_QVVC>();
    cover->init();
    navigation->pushViewController(cover, false);
    ASSERT_TRUE(idle());
    navigation->popViewController(false);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(client->runUntil([&] { return myInfo() == before + 2; }));

    // Bob's 2000 costs nothing; my second client's costs one "user/get".
    const size_t gets = userGets();
    // Bob is the first entry in the fixture's friend list, as Ann was made with false and is not
    // entered there.
    const std::string bobId = friends.front().first;
    profileChangeFrom(*bob, bobId);
    // That nothing happens can't be waited for, so two seconds pass in which a request would have
    // shown up.
    settle(2);
    ASSERT_TRUE(idle());
    EXPECT_EQ(userGets(), gets);

    // Changed in memory alone, so the label reading "Ann" below proves that the fetched profile
    // was put into the record and drawn.
    ZPServer::sharedServer().myself->userNickname = "Ann before";
    profileChangeFrom(*secondClient, annId);
    ASSERT_TRUE(client->runUntil([&] { return userGets() == gets + 1; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(mine->qv_nameLabel->text(), "Ann");
    // ... and no my-information message of its own.
    EXPECT_EQ(myInfo(), before + 2);
}

// Uses one open tab for its header, avatar and settings, coming back to it after each step; the
// telephone is checked again once the header's screens have been visited.
TEST_F(MeTabStackTest, TheHeaderKeepsTheStoredTelephoneAndTheOtherSettingsHoldTheirThreeRows) {
    makeUser(kAnnPhone, "Ann", false);
    signInAsAnn(kAnnPhone);
    auto& me = *ZPServer::sharedServer().myself;
    // Set after the sign-in, which fills the record, and before the tab is built. The number
    // becomes "8613900000795" and is to be shown as "13900000795".
    me.profile().areaCode = "86";
    me.profile().telephone = std::string("86") + kAnnPhone;
    auto mine = openMeTab("1");
    // A tab of the main screen: no way back in its header.
    EXPECT_FALSE(mine->qv_gotoBackBtn);
    EXPECT_EQ(Mine::nationalTelephone(me), kAnnPhone);
    // The header card opens my personal data on the shared record, twice
    // without shortening the stored number.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tapWhenFree(*mine->buttonWithTag(Mine::kPersonalDataTag)));
        ASSERT_TRUE(idle());
        auto page = top<QV_PersonalData_QVViewController>();
        ASSERT_TRUE(page);
        // The page works on the same object as the tab, so a number shortened for display there
        // would shorten the stored one; the second visit would show it.
        EXPECT_EQ(page->user, ZPServer::sharedServer().myself);
        navigation->popToViewController(mine, false);
        ASSERT_TRUE(idle());
    }
    // The QR icon opens my QR card when the configuration has cards, else
    // the personal data as the rest of the card does.
    auto& config = *ZPServer::sharedServer().config;
    // The two outcomes differ in how they come: the QR card is presented over the stack and must
    // be dismissed, while the personal data is pushed and has to be popped.
    for (const int cards : {1, 0}) {
        SCOPED_TRACE(cards);
        config.isOpenTwoBarCode = cards;
        ASSERT_TRUE(tapWhenFree(*mine->qv_qrButton));
        ASSERT_TRUE(idle());
        auto card = std::dynamic_pointer_cast<QV_QRCode_QVViewController>(navigation->presentedViewController());
        EXPECT_EQ(card != nullptr, cards == 1);
        if (card) {
            EXPECT_EQ(card->qv_userId, me.userId);
            EXPECT_EQ(card->type, QV_QRCode_QVViewController::kTypeUser);
            card->dismissViewController();
            ASSERT_TRUE(idle());
            EXPECT_FALSE(navigation->presentedViewController());
        } else {
            EXPECT_TRUE(top<QV_PersonalData_QVViewController>());
            navigation->popToViewController(mine, false);
            ASSERT_TRUE(idle());
        }
    }
    // The avatar opens its viewer over the tab, and a tap closes it.
    mine->imageTap();
    ASSERT_TRUE(idle());
    // The viewer is presented and not pushed, so it is found through the navigation's presented
    // screen and the tab stays on top of the stack.
    auto viewer = std::dynamic_pointer_cast<QV_ZPImageScroll_QVVC>(navigation->presentedViewController());
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(driver->tap(viewer->view()));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(me.profile().telephone, std::string("86") + kAnnPhone);
    EXPECT_EQ(Mine::nationalTelephone(me), kAnnPhone);

    // The drawn card: white cards on the page colour, the wallet row's tile.
    ASSERT_TRUE(idle());
    EXPECT_TRUE(mine->userId->text().starts_with(localized("ZPMine_Account").substr(0, 2)));
    const PixelProbe probe(window->snapshot());
    const auto wallet = mine->buttonWithTag(Mine::kWalletTag);
    ASSERT_TRUE(wallet);
    const platform::Rect row = wallet->frameInWindow();
    // Three points are read from one snapshot: 21.5 points into the wallet row for its coloured
    // tile, 150 points in for the empty card, and x = 3 in the window for the margin beside the
    // card.
    EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 21.5, row.y() + 27}), platform::Color::fromRgb(0xF5A623), 0.1))
        << PixelProbe::describe(probe.at({row.x() + 21.5, row.y() + 27}));
    EXPECT_TRUE(PixelProbe::near(probe.at({row.x() + 150, row.y() + 10}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({row.x() + 150, row.y() + 10}));
    EXPECT_TRUE(PixelProbe::near(probe.at({3, row.y() + 27}), UIFactory::sharedUIFactory().globalBgColor))
        << PixelProbe::describe(probe.at({3, row.y() + 27}));
    EXPECT_FALSE(driver->writeSnapshot("settings_me_tab").empty());

    // Other settings: the password change, the mass send, the sign-out.
    auto other = [&] {
        // Taps the row and returns the screen on top, or null if another kind came, which the
        // caller has to check.
        EXPECT_TRUE(tapWhenFree(*mine->buttonWithTag(Mine::kOtherSettingsTag)));
        EXPECT_TRUE(idle());
        return top<QV_ZPSetting_QVVC>();
    };
    auto settings = other();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(tapWhenFree(*settings->changePasswordRow));
    ASSERT_TRUE(idle());
    auto change = top<QV_forgetPwd_QVVC>();
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->qv_isModify);
    navigation->popViewController(false);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(tapWhenFree(*settings->groupMessagesRow));
    // Waits for the screen itself, as it need not be there as soon as the tap returns.
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPGroupMessagesSelectFriend_QVVC>() != nullptr; }));
    navigation->popViewController(false);
    ASSERT_TRUE(idle());
    EXPECT_FALSE(driver->writeSnapshot("settings_other_settings").empty());
    // The sign-out asks first; confirmed, it signs out a second after the
    // reply.
    shell.alerts.clear();
    // The alerts were emptied just before, so the one answered below is the question of this tap;
    // 1 confirms it.
    ASSERT_TRUE(tapWhenFree(*settings->logOutButton));
    ASSERT_TRUE(client->runUntil([&] { return !shell.alerts.empty(); }));
    shell.alerts.back()->tap(1);
    ASSERT_TRUE(client->runUntil([&] { return !served({"user/logout"}).empty(); }));
    // A wait of its own, because the app stays signed in for a while after the logout request has
    // been served.
    ASSERT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().isLogin; }));
}

} // namespace
