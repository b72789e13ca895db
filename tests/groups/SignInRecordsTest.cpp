// Sign-in records and the prize exchange: the grouped list and the search
// in any case, the exchange's "requestData" in ticking order with the room
// from the first ticked record, ticks kept by user id through scrolling
// and searching, a successful exchange emptying the selection (a second
// tap sends nothing), and the refusals that send nothing.

#include "GroupInfoTestSupport.h"

#include "QCheckBox.h"
#include "QV_ContentModification_QVView.h"
#include "QV_SignInRecord_QVViewController.h"
#include "TextField.h"
#include "UIView+CustomAlertView.h"

namespace {

using Records = QV_SignInRecord_QVViewController;

// Fixture that answers the record list with a fixed reply, opens the screen and finds rows by user
// id. Cells are requested from the screen's own table methods, so they show what the screen
// currently holds.
class SignInRecordsTest : public GroupInfoTest {
protected:
    void SetUp() override {
        GroupInfoTest::SetUp();
        // The hook collects the toast texts in order, so the tests can check them without
        // searching the window.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        // Seven entries, of which five are usable. Dan has no count and must show 0, while the
        // entry without a user id and the plain string must be left out.
        http.reply("POST", "/room/signInDetailsRoom",
                   ok(Json::array({row(11, "Nancy", 4), row(12, "Bob", 2), row(13, "ANNA", 9), row(14, "Amy", 1),
                                   Json{{"userId", 15}, {"nickName", "Dan"}, {"roomId", kRoomId}, {"roomJid", kGroupJid}},
                                   Json{{"nickName", "Nobody"}}, "junk"})));
    }
    // Id and count are numbers here, as the server's reply has them. The exchange later sends both
    // as text.
    static Json row(int64_t id, const std::string& name, int64_t count) {
        return {{"userId", id}, {"nickName", name}, {"serialCount", count}, {"roomId", kRoomId}, {"roomJid", kGroupJid}};
    }
    std::shared_ptr<Records> open() {
        auto screen = std::make_shared<Records>();
        screen->roomId = kRoomId;
        screen->init();
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(listed(*screen));
        return screen;
    }
    // The list was asked for once more and its grouping is shown.
    bool listed(Records& screen, size_t n = 1) {
        const bool asked = answered("/room/signInDetailsRoom", n);
        // It is not enough that a grouping was started: the shown number must have caught up with
        // the started one, or a test could read the rows of an earlier grouping.
        const bool grouped = runUntil([&] { return screen.groupingsStarted() >= static_cast<int64_t>(n) &&
                                                   screen.groupingsShown() == screen.groupingsStarted(); });
        settle();
        return asked && grouped;
    }
    static platform::IndexPath pathOf(const Records& screen, int64_t id) {
        const std::string wanted = std::to_string(id);
        // During a search the rows come from the flat result list and all lie in section 0.
        // Otherwise they come from the letter sections, so the same user can have a different path
        // in each state.
        if (screen.isSearching()) {
            for (size_t r = 0; r < screen.recordSearchArray.size(); ++r)
                if (Records::recordUserId(screen.recordSearchArray[r]) == wanted) return {0, static_cast<int>(r)};
            return {-1, -1};
        }
        for (size_t s = 0; s < screen.letterResultArr.size(); ++s)
            for (size_t r = 0; r < screen.letterResultArr[s].size(); ++r)
                if (Records::recordUserId(screen.letterResultArr[s][r]) == wanted)
                    return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    // The row as the table makes it again (scrolled away and back).
    static std::shared_ptr<QCheckBox> boxOf(Records& screen, int64_t id) {
        // The id must be among the rows shown at the moment, because the path is passed on without
        // a check.
        auto cell = screen.cellForRow(*screen.tableView, pathOf(screen, id));
        for (const auto& view : cell->contentView()->subviews())
            if (auto box = std::dynamic_pointer_cast<QCheckBox>(view)) return box;
        return nullptr;
    }
    static std::vector<std::string> labelsOf(Records& screen, int64_t id) {
        std::vector<std::string> texts;
        auto cell = screen.cellForRow(*screen.tableView, pathOf(screen, id));
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) texts.push_back(label->text());
        return texts;
    }
    // Puts the number into the localized text in place of "%@". The text must contain that mark,
    // as replace throws when the search finds nothing.
    static std::string days(const std::string& n) {
        std::string format = localized("ZPSignIn_DaysInARow");
        return format.replace(format.find("%@"), 2, n);
    }
    static std::vector<std::string> ids(const std::vector<Json>& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(Records::recordUserId(r));
        return out;
    }
    // An empty text ends the search and brings the letter sections back.
    void search(Records& screen, const std::string& text) {
        screen.seekTextField->setText(text);
        screen.textFieldDidChange(*screen.seekTextField);
        settle();
    }
    // The confirmation shown over the window, at any depth.
    std::shared_ptr<QV_ContentModification_QVView> confirmation() const {
        // Walks the view tree with its own stack and takes the last added view first. It returns
        // null when no confirmation is up, which the tests also use to show that one is gone.
        std::vector<std::shared_ptr<platform::View>> views(window->subviews().begin(), window->subviews().end());
        while (!views.empty()) {
            auto view = views.back();
            views.pop_back();
            if (auto shown = std::dynamic_pointer_cast<QV_ContentModification_QVView>(view); shown && shown->superview())
                return shown;
            views.insert(views.end(), view->subviews().begin(), view->subviews().end());
        }
        return nullptr;
    }
    std::vector<std::string> toasts;
};

TEST_F(SignInRecordsTest, GroupedAndSearchedInAnyCase) {
    auto screen = open();
    EXPECT_EQ(http.requestsTo("/room/signInDetailsRoom").front().formValue("roomId"), kRoomId);
    EXPECT_EQ(screen->listArray.size(), 5u) << "entries without a user id are left out";
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"A", "B", "D", "N"}));
    // Amy comes before ANNA, which shows that the sorting ignores case. By plain character codes
    // the capital N would come before the small m and put ANNA first.
    EXPECT_EQ(ids(screen->letterResultArr[0]), (std::vector<std::string>{"14", "13"}));
    EXPECT_EQ(labelsOf(*screen, 12), (std::vector<std::string>{"Bob", days("2")}));
    EXPECT_EQ(labelsOf(*screen, 15).back(), days("0")) << "no count shows 0";

    boxOf(*screen, 12)->checkboxBtnChecked();
    // The tick was made on a cell built for the test, so the table must make its rows again for
    // the picture to show it.
    screen->tableView->reloadData();
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("sign-in-records");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto redeem = driver->visibleFrame(*screen->redeemButton);
    EXPECT_TRUE(PixelProbe::near(probe.at({redeem.x() + 12, redeem.midY()}), Records::redeemColor()));
    boxOf(*screen, 12)->setChecked(false);

    // The query in capitals finds "Nancy" and "Dan" in the middle of the name. The results keep
    // the order of the reply, 11, 13, 15, and are not sorted by name.
    search(*screen, "AN");
    EXPECT_EQ(ids(screen->recordSearchArray), (std::vector<std::string>{"11", "13", "15"})) << "Nancy, ANNA, Dan";
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 1);
    EXPECT_TRUE(screen->sectionIndexTitles(*screen->tableView).empty());
    search(*screen, "");
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 4);
}

// Bob is ticked before Amy although Amy stands first in the list, so the order in the request can
// only come from the ticking.
TEST_F(SignInRecordsTest, TheExchangeInTickingOrderAndASecondTapSendsNothing) {
    auto screen = open();
    boxOf(*screen, 12)->checkboxBtnChecked(); // Bob
    boxOf(*screen, 14)->checkboxBtnChecked(); // then Amy
    // This box belongs to a newly made cell, and setting it again must neither add Bob twice nor
    // move him behind Amy.
    boxOf(*screen, 12)->setChecked(true);     // Bob again: nobody twice
    // Scrolled away and back, searched and cleared: the ticks stay.
    EXPECT_TRUE(boxOf(*screen, 12)->checked());
    EXPECT_FALSE(boxOf(*screen, 11)->checked());
    search(*screen, "a");
    EXPECT_TRUE(boxOf(*screen, 14)->checked());
    search(*screen, "");
    EXPECT_EQ(ids(screen->selectDataArray), (std::vector<std::string>{"12", "14"}));

    http.reply("POST", "/room/exchangeGift", ok());
    // Only asks for confirmation. The request goes out after the answer 1 below, while the next
    // test uses 0 to cancel.
    screen->redeemGiftMethod();
    settle();
    auto confirm = confirmation();
    ASSERT_TRUE(confirm);
    confirm->selectActionBlock(1, std::nullopt);
    EXPECT_TRUE(answered("/room/exchangeGift"));
    const auto sent = Json::parse(http.requestsTo("/room/exchangeGift").front().formValue("requestData"));
    EXPECT_EQ(sent["roomId"], kRoomId);
    EXPECT_EQ(sent["roomJid"], kGroupJid);
    ASSERT_EQ(sent["data"].size(), 2u);
    // The numbers of the record have become text: the count 2 is sent as "2".
    EXPECT_EQ(sent["data"][0], (Json{{"userId", "12"}, {"serialCount", "2"}, {"nickName", "Bob"}}));
    EXPECT_EQ(sent["data"][1], (Json{{"userId", "14"}, {"serialCount", "1"}, {"nickName", "Amy"}}));
    EXPECT_TRUE(listed(*screen, 2)) << "the list is read again";
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), text("ZPSignIn_ExchangeDone")), toasts.end());
    EXPECT_TRUE(screen->selectDataArray.empty());
    EXPECT_FALSE(boxOf(*screen, 12)->checked());

    // Emptied so that the comparison below sees only what the second tap brings up.
    toasts.clear();
    screen->redeemGiftMethod();
    settle();
    EXPECT_EQ(toasts, std::vector<std::string>{text("ZPSignIn_PickSomeone")});
    EXPECT_FALSE(confirmation());
    // Counts all exchange requests since the start, so one means that the second tap added none.
    EXPECT_EQ(http.requestsTo("/room/exchangeGift").size(), 1u);
}

TEST_F(SignInRecordsTest, ACancelledOrRefusedExchangeKeepsTheSelection) {
    auto screen = open();
    boxOf(*screen, 13)->checkboxBtnChecked();
    screen->redeemGiftMethod();
    settle();
    auto confirm = confirmation();
    ASSERT_TRUE(confirm);
    confirm->selectActionBlock(0, std::nullopt);
    settle();
    EXPECT_TRUE(http.requestsTo("/room/exchangeGift").empty());

    http.reply("POST", "/room/exchangeGift", refused());
    // The confirmation coming up again shows that the cancelled attempt kept the tick, because an
    // empty selection would bring a toast instead.
    screen->redeemGiftMethod();
    settle();
    ASSERT_TRUE(confirmation());
    confirmation()->selectActionBlock(1, std::nullopt);
    EXPECT_TRUE(answered("/room/exchangeGift"));
    EXPECT_EQ(ids(screen->selectDataArray), std::vector<std::string>{"13"});
    // Still only the request from opening the screen: a refused exchange must not read the list
    // again, unlike a successful one.
    EXPECT_EQ(http.requestsTo("/room/signInDetailsRoom").size(), 1u);
    settle(1.0); // the confirmation's drop ends
    EXPECT_FALSE(confirmation());
}

} // namespace
