// The promotion and invitation screens over the local stack: Ann's code and
// pass cards (made by the stack command make-pass-cards), Bob joining with
// her code and Cy with one of her pass cards; the pass cards' pages, copying
// a card's own code and the header's code, clearing the used card, and the
// invited users with "已添加" for a stored friend and the profile page for
// the others. The paging rule against a table of pages.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "DevServer.h"
#include "GroupsTestSupport.h"
#include "Label.h"
#include "LocalStack.h"
#include "Md5.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPMyInvitationList_QVVC.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "StackClientSetup.h"
#include "TestRun.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Account.h"
#include "ZPTableView.h"

#include "ZPSettingsText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("PromotionStackTest", 120);

namespace {

constexpr const char* kPromotionStackKey = "promotion-stack-key";

// Fixture that runs the real client code against a server started for each test. SetUp builds the
// stack first and then a client from it; the helpers drive requests through `client`, look into
// the server's database and wait for the screen under test.
class PromotionStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kPromotionStackKey;
        options.xmppLogLevel = "info";
        options.signUp.registerInviteCode = 2;
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        // A fatal failure here makes the framework skip the test body, so the tests can use
        // `client` without checking it again.
        ASSERT_TRUE(client);
    }
    // The first three resets clear process-wide objects that outlive the fixture, so that nothing
    // one test left in them reaches the next. They run while the stack and the client still exist,
    // and the base class, set up first, is torn down last.
    void TearDown() override {
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }
    // Registers a user through the account request and returns the id from the reply as text. The
    // stored password is the MD5 digest of "pw-" plus the phone number, so signIn must later be
    // given that plain form. A refusal is a non-fatal failure: the caller goes on, and a reply
    // without a userId gives "0".
    std::string makeUser(const std::string& phone, const std::string& name,
                         const std::optional<std::string>& inviteCode = std::nullopt) {
        QV_ZPUserObject user;
        user.profile().telephone = phone;
        user.profile().password = platform::md5Hex("pw-" + phone);
        user.profile().areaCode = "86";
        user.userNickname = name;
        user.profile().sex = 1;
        ZPServer::sharedServer().isLogin = false;
        const auto up = client->request([&](ZPServer& s, const auto& to) {
            s.accounts().registerUser(user, inviteCode, false, 0, std::nullopt, std::nullopt, to);
        });
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        return std::to_string(up.dict.value("userId", int64_t{0}));
    }
    // Sends a stack command to the running server, using a copy of its options with the port the
    // API reports. On failure the error text is printed and the returned value is whatever was
    // filled in, a null value if nothing was.
    nlohmann::json command(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
        auto options = stack->api().options();
        options.port = stack->api().port();
        nlohmann::json data;
        std::string error;
        EXPECT_TRUE(devserver::sendStackCommand(options, {name, fields}, &data, &error)) << error;
        return data;
    }
    // Reads the first column of the first row straight from the server's database file. The SQL
    // needs one placeholder, which takes `key`. The file is opened anew on every call, so a caller
    // may poll with it, and the two texts in brackets tell a missing database from an empty
    // result.
    std::string stored(const std::string& sql, int64_t key) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return "(no database)";
        auto rs = opened.database->executeQuery(sql, std::vector<platform::SqlValue>{key});
        return rs.next() ? rs.stringForColumn(0) : "(none)";
    }
    // Waits until the screen is no longer loading, then lays the window out so that the rows match
    // the data. It is true at once for a screen that is not loading, so the request has to be
    // started before this call.
    bool loaded(QV_ZPTableViewController& screen) {
        const bool done = client->runUntil([&] { return !screen.QV_isLoading(); });
        settle();
        window->layoutIfNeeded();
        return done;
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
};

TEST_F(PromotionStackTest, CodeCardsPagesClearingAndInvitedUsers) {
    const std::string ann = makeUser("13900000960", "Ann");
    // Twelve cards make one full page of ten and a second page of two, which the paging checks
    // below rely on.
    const auto made = command("make-pass-cards", {{"user", "13900000960"}, {"count", "12"}});
    ASSERT_EQ(made.value("codes", nlohmann::json::array()).size(), 12u) << made.dump();
    const std::string cyCard = made["codes"][0].get<std::string>();
    // Bob comes in by Ann's own code, "ZP" and her user id, and Cy by a card. Both ways count as
    // invitations, hence the "2" in the header and the two rows in the invitation list.
    const std::string bob = makeUser("13900000961", "Bob", "ZP" + ann);
    const std::string cy = makeUser("13900000962", "Cy", cyCard);
    // Dee's number and name are new, which leaves the card Cy already used as the reason to refuse
    // her.
    EXPECT_FALSE(client->request([&](ZPServer& s, const auto& to) {
                           QV_ZPUserObject user;
                           user.profile().telephone = "13900000963";
                           user.profile().password = platform::md5Hex("pw");
                           user.profile().areaCode = "86";
                           user.userNickname = "Dee";
                           s.accounts().registerUser(user, cyCard, false, 0, std::nullopt, std::nullopt, to);
                       }).ok())
        << "a used pass card takes nobody else";

    ASSERT_TRUE(client->signIn("13900000960", "pw-13900000960").ok());
    // Bob is stored as a friend and Cy is not, so the invitation list has to show one row of each
    // sort.
    storeGroupFriend(bob, "Bob");
    auto screen = std::make_shared<QV_ZPMyPromotion_QVVC>();
    screen->init();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->promotionView->contentLabel->text(), "ZP" + ann);
    EXPECT_EQ(screen->promotionView->haveInvertNum->title(), zpsettings::filled(localized("ZPPromotion_InvitedCount"), "2"));
    ASSERT_EQ(screen->dataArr.size(), 10u) << "the first page of ten";
    driver->writeSnapshot("promotion");

    // Pages count from 0, so this asks for the second one: its 2 cards are appended to the 10
    // already held, which gives 12.
    screen->_page = 1;
    screen->QV_getServerData();
    ASSERT_TRUE(loaded(*screen));
    ASSERT_EQ(screen->dataArr.size(), 12u);
    EXPECT_EQ(screen->dataArr.back().value("code", std::string()), cyCard) << "the used card last";
    screen->_page = 5;
    screen->QV_getServerData();
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->dataArr.size(), 12u) << "past the last page nothing is added";

    // Each row's copy button copies its own card.
    for (int row : {3, 10}) {
        // Row 3 comes from the first page and row 10 from the second. The cell is asked of the
        // screen's own cellForRow, so the row need not be scrolled into view.
        auto cell = std::dynamic_pointer_cast<QV_ZPPromotion_QVCell>(screen->cellForRow(*screen->tableView, {0, row}));
        ASSERT_TRUE(cell);
        cell->fuzhiContentBtn->sendActions(platform::ControlEvent::TouchUpInside);
        EXPECT_EQ(platform::Pasteboard::general().string().value_or(""), screen->dataArr[static_cast<size_t>(row)]["code"].get<std::string>());
    }
    auto used = std::dynamic_pointer_cast<QV_ZPPromotion_QVCell>(screen->cellForRow(*screen->tableView, {0, 11}));
    EXPECT_EQ(used->isAvalueL->text(), localized("ZPPromotion_Used"));
    EXPECT_TRUE(used->fuzhiContentBtn->isHidden());
    // The pasteboard still holds the code of row 10, so the header's code can be there just
    // because this call put it there.
    screen->promotionView->copyBtnClick();
    EXPECT_EQ(platform::Pasteboard::general().string().value_or(""), "ZP" + ann);

    screen->clearUsedCards();
    // The database is polled for the result: 12 cards less the used one leave 11. The screen then
    // shows 10, since its reload replaces the list with the first page.
    ASSERT_TRUE(client->runUntil([&] { return stored("SELECT COUNT(*) FROM pass_cards WHERE userId = ?", std::stoll(ann)) == "11"; }));
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(screen->dataArr.size(), 10u) << "page 0 again";

    screen->ZPPromotionViewDidClickMyInvertNumBtn(*screen->promotionView, *screen->promotionView->haveInvertNum);
    auto list = std::dynamic_pointer_cast<QV_ZPMyInvitationList_QVVC>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(client->runUntil([&] { return list->dataArr.size() == 2; }));
    settle();
    window->layoutIfNeeded();
    driver->writeSnapshot("invitations");
    {
        const PixelProbe probe(window->snapshot());
        for (int row : {0, 1}) {
            auto shown = std::dynamic_pointer_cast<QV_ZPHaveInverted_QVCell>(list->tableView->cellForRowAtIndexPath({0, row}));
            ASSERT_TRUE(shown) << row;
            // The order of the two invited users is not assumed; a row is recognised by its user
            // id, here and in the loop below.
            const bool isBob = zppromotion::textOf(list->dataArr[static_cast<size_t>(row)], "inviteUserId") == bob;
            const auto button = driver->frameInWindow(*shown->addBtn);
            // The point lies 8 in from the button's left edge at half its height, to read the fill
            // colour rather than the title.
            const auto colour = probe.at({button.minX() + 8, button.midY()});
            EXPECT_TRUE(PixelProbe::near(colour, isBob ? platform::Color::fromRgb(0xD9D9D9)
                                                       : QV_SkinManage::sharedInstance().themeColor()))
                << row << " " << PixelProbe::describe(colour);
        }
    }
    for (int row : {0, 1}) {
        auto cell = std::dynamic_pointer_cast<QV_ZPHaveInverted_QVCell>(list->cellForRow(*list->tableView, {0, row}));
        ASSERT_TRUE(cell);
        const bool isBob = zppromotion::textOf(list->dataArr[static_cast<size_t>(row)], "inviteUserId") == bob;
        EXPECT_EQ(cell->addBtn->title(), localized(isBob ? "ZPPromotion_Added" : "ZPPromotion_AddFriend")) << row;
        EXPECT_EQ(cell->addBtn->isEnabled(), !isBob) << row;
        if (!isBob) {
            EXPECT_EQ(cell->nickNameL->text(), "Cy");
            // This opens Cy's profile on top of the list. The loop may still have Bob's row to
            // check, which works because `list` keeps the covered screen alive.
            cell->addBtn->sendActions(platform::ControlEvent::TouchUpInside);
        }
    }
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, cy);
    EXPECT_EQ(profile->qv_fromAddType, 6);
}

TEST(PromotionPagingTest, TheFirstPageReplacesALaterOneAppendsWithinTheCount) {
    using nlohmann::json;
    const json two = json::array({json{{"code", "A"}}, json{{"code", "B"}}});
    // The list starts with one entry, so the expected size tells what happened. Page 0 replaces
    // it: 2. Pages 1 and 3 of a count of 3 append: 1 + 2 = 3. Page 4 is past the count and a reply
    // without an index is ignored: 1. Numbers sent as text work and the entry that is no object is
    // dropped: 1 + 1 = 2. Page 0 without data empties the list: 0.
    struct Case {
        json page;
        size_t size;
    } cases[] = {
        {{{"pageIndex", 0}, {"pageCount", 3}, {"pageData", two}}, 2},
        {{{"pageIndex", 1}, {"pageCount", 3}, {"pageData", two}}, 3},
        {{{"pageIndex", 3}, {"pageCount", 3}, {"pageData", two}}, 3},
        {{{"pageIndex", 4}, {"pageCount", 3}, {"pageData", two}}, 1},
        {{{"pageIndex", "1"}, {"pageCount", "1"}, {"pageData", json::array({1, json{{"code", "C"}}})}}, 2},
        {{{"pageCount", 3}, {"pageData", two}}, 1},
        {json::array(), 1},
        {{{"pageIndex", 0}}, 0},
    };
    for (const auto& c : cases) {
        std::vector<json> list = {json{{"code", "old"}}};
        zppromotion::applyPage(list, c.page);
        EXPECT_EQ(list.size(), c.size) << c.page.dump();
    }
}

} // namespace
