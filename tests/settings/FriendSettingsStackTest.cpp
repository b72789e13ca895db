// One friend's settings page over the local stack (the development API
// server and a real Prosody): which rows it offers for each relation, the
// black-list switch ("friends/blacklist/add", 507, the page closes; on the
// receipt the friend's row says blacked), delete
// (cancelled: nothing; confirmed: "friends/delete", 505, the row gone) and
// a report the stack's report list then shows.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "ClientProcess.h"
#include "DevServer.h"
#include "LiveRooms.h"
#include "PixelProbe.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_UserSettingViewController.h"
#include "QV_ZPUserObject.h"
#include "StackPeople.h"
#include "Switch.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestRun.h"
#include "UIFactory.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

// Opens a friend's settings page on top of the signed-in app and checks it from three sides: the
// screen, the requests served and the local friend records. The first test changes the relation
// and compares the rows, sending nothing. The second walks through blacking, deleting and
// reporting in that order, with two friends, because the delete takes Carol's record away while
// the report still needs Bob's. Changes to a record follow the other side's receipt, so both
// friends have a running client.
ZPCHAT_TEST_TIME_LIMIT("FriendSettingsStackTest", 150);

namespace {

// Holds the helpers for this page: opening it for a given relation, asking whether a screen is
// still on the stack, running a friend's client and reading the server's reports.
class FriendSettingsStackTest : public GroupStackTest {
protected:
    // The person and the relation are set before init() runs, as the rows the page offers depend
    // on them. The status is passed in by the caller and not read from the record, so a test can
    // try a relation the record does not have.
    std::shared_ptr<QV_UserSettingViewController> openFor(const std::shared_ptr<QV_ZPUserObject>& person,
                                                          int64_t status) {
        auto page = std::make_shared<QV_UserSettingViewController>();
        page->qv_user = person;
        page->qv_friendStatus = status;
        page->qv_fromAddType = 6;
        page->init();
        navigation->pushViewController(page, false);
        settleUi();
        return page;
    }
    void settleUi() {
        clock->advance(0.6);
        settle();
        window->layoutIfNeeded();
    }
    // Looks through the whole stack and not just at its top, so a page merely covered by another
    // screen does not count as closed.
    bool onStack(const std::shared_ptr<platform::ViewController>& screen) const {
        const auto& s = navigation->viewControllers();
        return std::find(s.begin(), s.end(), screen) != s.end();
    }
    // Starts a separate client process with a home folder of its own, so its data does not mix
    // with the app's. The caller owns the process and has to hold on to it while the friend should
    // be online.
    std::unique_ptr<ClientProcess> online(const StackPerson& person, const std::string& name) {
        auto process = std::make_unique<ClientProcess>(
            (zpchat::testing::buildDir() / "tests/e2e/zpchat-e2e-client").string(),
            std::vector<std::string>{"--api-key", kGroupStackKey, "--ca-file", stack->caFile()},
            AppHomeTest::home() + "/" + name + "-home");
        // Each step needs the one before it: configuration, sign-in, then the message connection.
        // The first failure skips the rest, and the process is returned even then, with the
        // failure noted.
        const bool up = does(*process, {{"op", "fetchConfig"}, {"url", stack->configUrl()}}) &&
                        does(*process, {{"op", "signIn"}, {"phone", person.phone}, {"password", person.password}}) &&
                        does(*process, {{"op", "loginXmpp"}});
        EXPECT_TRUE(up) << name << " is not online";
        return process;
    }
    // Asks the running server through its command channel. The options are a copy with the port
    // put in that the server really listens on; a reply without a list counts as no reports.
    nlohmann::json reports() const {
        auto options = stack->api().options();
        options.port = stack->api().port();
        nlohmann::json data;
        std::string error;
        EXPECT_TRUE(devserver::sendStackCommand(options, {"reports", {}}, &data, &error)) << error;
        return data.value("reports", nlohmann::json::array());
    }
};

// Being friends is not enough for the switch and the delete card: status 2 loses both when the
// other side has blacked me. The remark card and the report row stay in every case.
TEST_F(FriendSettingsStackTest, TheRowsFollowTheRelation) {
    makeUser("13900000880", "Ann", false);
    const std::string bob = makeUser("13900000881", "Bob");
    signInAsAnn("13900000880");
    auto person = QV_ZPUserObject::sharedUserInstance()->getUserById(bob);
    ASSERT_TRUE(person);
    struct Case {
        int64_t status;
        int beenBlack;
        bool switchAndDelete;
    } cases[] = {{2, 0, true}, {2, 1, false}, {1, 0, false}, {0, 0, false}, {-1, 0, false}, {-2, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.beenBlack);
        // Written on the shared record before the page opens, so the next page reads the value of
        // this case.
        person->profile().isBeenBlack = c.beenBlack;
        auto page = openFor(person, c.status);
        EXPECT_TRUE(page->markCard);
        EXPECT_TRUE(page->reportRow);
        // A row that is not offered is never built, so its pointer is null; there is no hidden
        // state to check.
        EXPECT_EQ(page->blackSwitch != nullptr, c.switchAndDelete);
        EXPECT_EQ(page->deleteCard != nullptr, c.switchAndDelete);
        EXPECT_EQ(page->qv_fStatus, c.switchAndDelete ? localized("ZP_Delete") : "");
        // The second card holds the report row and, where offered, the switch, so it is two rows
        // high or one.
        EXPECT_EQ(page->secondCard->frame().height(), (c.switchAndDelete ? 2 : 1) * QV_UserSettingViewController::kRowHeight);
        if (c.switchAndDelete) {
            EXPECT_FALSE(page->blackSwitch->isOn());
            driver->writeSnapshot("friend");
            const PixelProbe probe(window->snapshot());
            const auto del = driver->frameInWindow(*page->deleteCard);
            // Probed 4 points in from the left edge, clear of the card's title, so that the plain
            // background is what is read.
            EXPECT_TRUE(PixelProbe::near(probe.at({del.minX() + 4, del.midY()}), platform::Color::whiteColor()))
                << PixelProbe::describe(probe.at({del.minX() + 4, del.midY()}));
            const auto card = driver->frameInWindow(*page->markCard);
            EXPECT_NEAR(card.minY() - driver->frameInWindow(*page->qv_tableBody).minY(),
                        QV_UserSettingViewController::kCardTop, 0.5);
            EXPECT_NEAR(card.minX(), UIFactory::sharedUIFactory().globelEdgeInset, 0.5);
        }
        navigation->popViewController(false);
        settleUi();
    }
    // Opening and closing the page six times must not send a request; those belong to the user's
    // taps.
    EXPECT_TRUE(served({"friends/blacklist/add", "friends/delete"}).empty());
}

// Each step waits first for what the user sees, the page closing, and then for the record to
// change, since the receipt arrives later than the reply.
TEST_F(FriendSettingsStackTest, BlackListDeleteAndReportReachTheStackAndTheReceiptsChangeTheRelation) {
    // Ann is made first because her id is needed to make the other two her friends on the server.
    const std::string ann = makeUser("13900000890", "Ann", false);
    const auto bob = makeStackFriend(*stack, "13900000891", "Bob", std::stoll(ann));
    const auto carol = makeStackFriend(*stack, "13900000892", "Carol", std::stoll(ann));
    friends.emplace_back(bob.id, "Bob");
    friends.emplace_back(carol.id, "Carol");
    signInAsAnn("13900000890");
    // Both clients must be online before the first tap: without a receipt from the friend's side
    // the waits on the records below would run out.
    auto bobProcess = online(bob, "Bob");
    auto carolProcess = online(carol, "Carol");

    // The switch: the request, 507, the page gone; the receipt stores Bob
    // as blacked (the black list in memory is the profile page's step).
    auto bobRow = QV_ZPUserObject::sharedUserInstance()->getUserById(bob.id);
    ASSERT_TRUE(bobRow);
    auto page = openFor(bobRow, 2);
    ASSERT_TRUE(page->blackSwitch);
    ASSERT_TRUE(tapWhenFree(*page->blackSwitch));
    ASSERT_TRUE(client->runUntil([&] { return !onStack(page); }));
    EXPECT_EQ(served({"friends/blacklist/add"}), std::vector<std::string>{"friends/blacklist/add ok"});
    ASSERT_TRUE(client->runUntil([&] {
        // The record is fetched anew on every pass, so the wait sees what is stored and not a
        // pointer taken earlier. A status of -1 means blacked.
        auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(bob.id);
        return stored && stored->status.value_or(0) == -1;
    }));
    // Delete: cancelled nothing goes, confirmed 505 and the row goes.
    auto carolRow = QV_ZPUserObject::sharedUserInstance()->getUserById(carol.id);
    ASSERT_TRUE(carolRow);
    page = openFor(carolRow, 2);
    // Both answers are given on the same open page: 0 cancels and must leave it usable, 1
    // confirms.
    for (const long answer : {0L, 1L}) {
        // Emptied in each round so that the alert at index 0 belongs to this tap; otherwise the
        // second round would count two.
        shell.alerts.clear();
        ASSERT_TRUE(tapWhenFree(*page->deleteCard));
        settleUi();
        ASSERT_EQ(shell.alerts.size(), 1u);
        EXPECT_EQ(shell.alerts[0]->message, localized("ZPUserSetting_DeleteConfirm"));
        shell.alerts[0]->tap(answer);
        if (answer == 0) {
            settleUi();
            EXPECT_TRUE(served({"friends/delete"}).empty());
            EXPECT_TRUE(onStack(page));
        }
    }
    ASSERT_TRUE(client->runUntil([&] { return !onStack(page); }));
    EXPECT_EQ(served({"friends/delete"}), std::vector<std::string>{"friends/delete ok"});
    ASSERT_TRUE(client->runUntil([&] { return !QV_ZPUserObject::sharedUserInstance()->getUserById(carol.id); }));

    // A report of Bob from his page: the stack keeps it with the reason.
    page = openFor(bobRow, -1);
    ASSERT_TRUE(tapWhenFree(*page->reportRow));
    settleUi();
    auto report = std::dynamic_pointer_cast<QV_ZPReportUser_QVVC>(navigation->topViewController());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->kind, QV_ZPReportUser_QVVC::Kind::User);
    // The fifth reason in the list; the server is expected to keep it as 104, as checked below.
    auto cell = report->tableView->cellForRowAtIndexPath({0, 4});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell));
    settleUi();
    ASSERT_TRUE(report->confirmSheet);
    ASSERT_TRUE(driver->tap(report->confirmSheet->okButton()));
    ASSERT_TRUE(client->runUntil([&] {
        return std::find(shell.toasts.begin(), shell.toasts.end(),
                         localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess")) != shell.toasts.end();
    }));
    // After the report is accepted its screen is gone and the settings page beneath it is on top
    // again.
    EXPECT_EQ(navigation->topViewController(), page);
    const auto kept = reports();
    ASSERT_EQ(kept.size(), 1u) << kept.dump();
    // The server gives the ids as numbers while the test holds them as text. A missing field
    // becomes 0 and fails the comparison.
    EXPECT_EQ(std::to_string(kept[0].value("userId", int64_t{0})), ann);
    EXPECT_EQ(std::to_string(kept[0].value("toUserId", int64_t{0})), bob.id);
    EXPECT_EQ(kept[0].value("reason", 0), 104);
    // The default "x" makes a missing field fail, so the report must carry a room id and it must
    // be empty.
    EXPECT_EQ(kept[0].value("roomId", "x"), "");
}

} // namespace
