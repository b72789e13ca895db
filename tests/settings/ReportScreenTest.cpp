// The report screen: which reasons each kind of target gets, the
// confirmation sheet, the reason handed to the opener, and the way out
// (closing when pushed, only its view leaving when laid over a page).

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextsShownCut.h"
#include "UIFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Report = QV_ZPReportUser_QVVC;

// Fixture for the report screen. open() wires the screen's callback to `handed`, choose() walks
// through the row and the confirmation sheet, and the tests then compare what was handed over and
// which screen is on top.
class ReportScreenTest : public ChatScreenTest {
protected:
    // Keeps the pointer itself, so a test can check that the opener gets back the very record it
    // passed in, or null if it passed none.
    struct Handed {
        std::shared_ptr<QV_ZPUserObject> user;
        int reasonId = 0;
    };

    // The target, the page flag and the callback are set before init(), so that whatever init()
    // builds can depend on them. With `push` false the screen stays off the navigation stack and
    // the caller places its view.
    std::shared_ptr<Report> open(std::shared_ptr<QV_ZPUserObject> user, bool isUrl, bool push = true) {
        auto screen = std::make_shared<Report>();
        screen->user = std::move(user);
        screen->isUrl = isUrl;
        screen->onReport = [this](const std::shared_ptr<QV_ZPUserObject>& u, int id) { handed.push_back({u, id}); };
        screen->init();
        if (push) navigation->pushViewController(screen, false);
        settleUi();
        return screen;
    }
    void settleUi() {
        clock->advance(0.6);
        window->layoutIfNeeded();
    }
    // Taps the row, then the sheet's button (OK or Cancel).
    void choose(Report& screen, int row, bool confirm) {
        // The ASSERTs leave just this helper when they fail, which is why the tests wrap its calls
        // in ASSERT_NO_FATAL_FAILURE.
        auto cell = screen.tableView->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell) << row;
        ASSERT_TRUE(driver->tap(cell)) << row;
        ASSERT_TRUE(screen.confirmSheet);
        settleUi();
        EXPECT_EQ(screen.confirmSheet->messageLabel()->text(), localized("ZP_ConfirmReportInformation"));
        // A second owner of the sheet, so that it outlives the tap whatever the screen does with
        // its own pointer.
        auto sheet = screen.confirmSheet;
        ASSERT_TRUE(driver->tap(confirm ? sheet->okButton() : sheet->cancelButton()));
        settleUi();
    }
    // Fills the fields the kind of target is told by. A missing room id and an empty one are
    // different inputs, and the table below has a row for both.
    static std::shared_ptr<QV_ZPUserObject> record(const std::string& userId, int64_t roomFlag,
                                                   std::optional<std::string> roomId) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = userId;
        user->roomFlag = roomFlag;
        user->roomId = std::move(roomId);
        return user;
    }

    std::vector<Handed> handed;
};

TEST_F(ReportScreenTest, EachKindOfTargetGetsItsReasonsInOrder) {
    const std::vector<int> userIds = {100, 101, 102, 103, 104, 105, 106, 120, 130, 140, 150};
    const std::vector<int> groupIds = {200, 210, 220, 230};
    const std::vector<int> pageIds = {300, 301, 302, 303, 304, 305, 306, 307};
    // A non-empty room id makes a group, whatever the room flag or the page flag says; an empty
    // one counts as none. Without a room, isUrl makes a web page, and the rest is a user, even
    // with no record at all. `ids` refers to the lists above instead of copying them, so these
    // must outlive the table.
    struct Case {
        const char* what;
        std::shared_ptr<QV_ZPUserObject> user;
        bool isUrl;
        Report::Kind kind;
        const std::vector<int>& ids;
    } cases[] = {
        {"a friend", record("10042", 0, std::nullopt), false, Report::Kind::User, userIds},
        {"nobody", nullptr, false, Report::Kind::User, userIds},
        {"a group marked as a page too", record("g1", 1, "r1"), true, Report::Kind::Group, groupIds},
        {"a room id without the flag", record("g2", 0, "r2"), false, Report::Kind::Group, groupIds},
        {"an empty room id", record("10043", 0, ""), false, Report::Kind::User, userIds},
        {"a web page", nullptr, true, Report::Kind::WebPage, pageIds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.user, c.isUrl);
        EXPECT_EQ(screen->kind, c.kind);
        std::vector<int> ids;
        for (const auto& r : screen->array) ids.push_back(r.reasonId);
        EXPECT_EQ(ids, c.ids);
        ASSERT_EQ(screen->numberOfRows(*screen->tableView, 0), static_cast<int>(c.ids.size()));
        // The table is exactly as high as its rows, so it ends with the last reason: 11 rows for a
        // user, 4 for a group and 8 for a page.
        EXPECT_EQ(screen->tableView->frame().height(), Report::kRowHeight * double(c.ids.size()));
        for (int row = 0; row < static_cast<int>(c.ids.size()); ++row) {
            auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell) << row;
            const std::string text = cell->textLabel()->text();
            // Checked apart from the comparison below, which would also hold if the label and the
            // localized text were both empty.
            EXPECT_FALSE(text.empty()) << row;
            EXPECT_EQ(text, localized(screen->array[static_cast<size_t>(row)].key));
        }
        // Takes the screen off again so that the next case starts from the same navigation stack.
        navigation->popViewController(false);
        settleUi();
    }
}

TEST_F(ReportScreenTest, CancelKeepsTheScreenAndConfirmHandsExactlyOneReasonThenCloses) {
    auto friendRecord = record("10042", 0, std::nullopt);
    auto screen = open(friendRecord, false);
    ASSERT_NO_FATAL_FAILURE(choose(*screen, 3, false));
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(navigation->topViewController(), screen);

    // Row 7 carries id 120, not 107, because the user ids jump after 106. The id therefore has to
    // come from the row's entry and cannot be worked out from its index.
    ASSERT_NO_FATAL_FAILURE(choose(*screen, 7, true));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].user, friendRecord);
    EXPECT_EQ(handed[0].reasonId, 120);
    EXPECT_NE(navigation->topViewController(), screen);

    // Without anybody to hand it to the screen stays.
    auto alone = open(nullptr, false);
    // open() has just set the callback, so it is removed afterwards. Confirming then has no
    // receiver, and closing would lose the report unseen.
    alone->onReport = nullptr;
    ASSERT_NO_FATAL_FAILURE(choose(*alone, 0, true));
    EXPECT_EQ(navigation->topViewController(), alone);
}

TEST_F(ReportScreenTest, LaidOverAPageOnlyItsViewLeaves) {
    auto page = std::make_shared<TGBaseViewController>(TGBaseViewController::kScreenDefaults);
    page->createHeadAndFoot();
    navigation->pushViewController(page, false);
    // Not pushed: its view is laid over the page by hand, so the navigation stack does not know
    // this screen and popping would remove the page beneath it.
    auto screen = open(nullptr, true, false);
    page->view()->addSubview(screen->view());
    settleUi();
    EXPECT_EQ(textsShownCut(*driver), "") << "a longer reason takes its second line";
    ASSERT_NO_FATAL_FAILURE(choose(*screen, 1, true));
    ASSERT_EQ(handed.size(), 1u);
    // A web page has no user record; the opener gets null together with the reason id.
    EXPECT_EQ(handed[0].user, nullptr);
    EXPECT_EQ(handed[0].reasonId, 301);
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(ReportScreenTest, ThePicture) {
    auto screen = open(record("10042", 0, std::nullopt), false);
    driver->writeSnapshot("report-user");
    const PixelProbe probe(window->snapshot());
    // The white card of reasons on the page background, inset on both sides.
    const auto card = driver->frameInWindow(*screen->tableView);
    EXPECT_NEAR(card.minX(), UIFactory::sharedUIFactory().globelEdgeInset, 0.5);
    // The record has no room id, so the card holds the 11 user reasons.
    EXPECT_NEAR(card.height(), 11 * Report::kRowHeight, 0.5);
    // Two points below the card's top edge is still above the first row's text; half of minX, used
    // next, is the middle of the margin beside the card.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.midX(), card.minY() + 2}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({card.midX(), card.minY() + 2}));
    EXPECT_TRUE(PixelProbe::near(probe.at({card.minX() / 2, card.midY()}), UIFactory::sharedUIFactory().globalBgColor))
        << PixelProbe::describe(probe.at({card.minX() / 2, card.midY()}));
    // The confirmation sheet over it.
    auto cell = screen->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(driver->tap(cell));
    settleUi();
    driver->writeSnapshot("report-confirm");
    ASSERT_TRUE(screen->confirmSheet);
    const auto ok = driver->frameInWindow(*screen->confirmSheet->okButton());
    // A new snapshot is needed, since the first probe was taken before the sheet appeared. The
    // point just inside the button's top edge avoids its title.
    const PixelProbe sheet(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(sheet.at({ok.midX(), ok.minY() + 3}), QV_CustomActionSheetView::defaultOkColor()))
        << PixelProbe::describe(sheet.at({ok.midX(), ok.minY() + 3}));
}

} // namespace
