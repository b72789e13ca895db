// The red-packet detail over scripted replies: the status line (or the
// return line) for each form of reply, the receivers newest first in UTC+8
// whatever the process's zone, the best-luck mark, what a non-receiver
// sees, the thank-you reply box (hint mode, the ten-unit cut, the growing
// panel) and "redPacket/reply" on a loopback server; a snapshot of a
// group's packet with its best-luck mark.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Pasteboard.h"
#include "UserDefaults.h"
#include "PixelProbe.h"
#include "QV_ZPGetPacketList.h"
#include "QV_ZPPacketObject.h"
#include "QV_ZPRPacketList_QVCell.h"
#include "QV_ZPRedPacketList_QVVC.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "Screen.h"
#include "TextView.h"
#include "Utf16.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
constexpr const char* kReplyPath = "/redPacket/reply";
constexpr int64_t kT0 = 1700000000; // 2023-11-15 06:13:20 in UTC+8

// These tests open the red-packet detail screen on hand-built replies and check what it shows and
// what it sends. The static helpers build receipts, packets and refusals as JSON; openDetail hands
// one to a new screen and pushes it, and the row helpers read the table back. Replies written in
// the box go to a loopback server, so a test can script the answer and inspect the request. A
// screen is popped before the next one opens, because the tests share one navigation stack.
class RedPacketDetailTest : public WalletScreensTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the next line uses the server configuration and the
        // loopback server it provides.
        WalletScreensTest::SetUp();
        server().config->apiUrl = http.url("/config");
    }

    static json receipt(const std::string& userId, const std::string& name, json money, int64_t time,
                        const std::string& reply = "") {
        // The id joins user and time, so one user can hold several receipts in a packet as long as
        // their times differ. The money is raw JSON, which lets a test send 2.5 as a number or
        // "2.50" as text.
        return {{"id", "r" + userId + std::to_string(time)}, {"redId", "p1"}, {"userId", userId},
                {"userName", name}, {"money", money}, {"time", time}, {"reply", reply}};
    }
    static json packet(int64_t count, json over, int64_t status = 1, int64_t type = 2) {
        // What is left is raw JSON too, so it can be a number or text. The defaults are status 1
        // and type 2, and tests about a finished packet pass status 2 themselves.
        return {{"id", "p1"},     {"userId", "10070"}, {"userName", "Ann"}, {"greetings", "Happy new year"},
                {"type", type},   {"money", 5},        {"count", count},    {"over", over},
                {"status", status}};
    }
    static json data(const json& packetRecord, const json& list) { return {{"packet", packetRecord}, {"list", list}}; }
    static json refusal(const std::string& message, const std::optional<json>& inner) {
        json reply = {{"resultCode", 0}, {"resultMsg", message}};
        // Without inner data the key is left out altogether, not set to null, which is the form of
        // a bare refusal.
        if (inner) reply["data"] = *inner;
        return reply;
    }

    std::shared_ptr<QV_ZPredPacketDetail_QVVC> openDetail(const json& dict, bool group) {
        auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
        // The reply and the group flag are set before init() and the push, so they are in place
        // when the screen builds its views.
        detail->qv_dataDict = dict;
        detail->isGroup = group;
        detail->init();
        pushAndSettle(detail);
        return detail;
    }
    std::shared_ptr<QV_ZPRPacketList_QVCell> row(QV_ZPredPacketDetail_QVVC& detail, int r) {
        // The result is null when the table has no cell for the row or the cell is of another
        // class. names and bestRows skip such rows, so a missing cell shows up as a shorter list.
        return std::dynamic_pointer_cast<QV_ZPRPacketList_QVCell>(detail.tableView->cellForRowAtIndexPath({0, r}));
    }
    std::vector<std::string> names(QV_ZPredPacketDetail_QVVC& detail) {
        std::vector<std::string> out;
        for (int r = 0; r < detail.tableView->numberOfRows(0); ++r)
            if (auto cell = row(detail, r)) out.push_back(cell->nameLabel->text());
        return out;
    }
    std::vector<int> bestRows(QV_ZPredPacketDetail_QVVC& detail) {
        std::vector<int> out;
        for (int r = 0; r < detail.tableView->numberOfRows(0); ++r)
            if (auto cell = row(detail, r); cell && cell->isBestLuckShown()) out.push_back(r);
        return out;
    }
    // The reply box opened from the reply line.
    platform::TextView& openReplyBox(QV_ZPredPacketDetail_QVVC& detail) {
        // Only a user who received a share has a reply line, so the data given to the screen must
        // contain a receipt for me().
        EXPECT_TRUE(detail.replyLabel);
        EXPECT_TRUE(driver->tap(detail.replyLabel));
        settle(0.3);
        EXPECT_FALSE(detail.replyOverlay->isHidden());
        EXPECT_TRUE(detail.replyBox->isFirstResponder());
        // The box belongs to the screen and is the same object at every opening, so a reference
        // from an earlier call stays usable while the screen lives.
        return *detail.replyBox;
    }
    // What the status line (or the return line in its place) reads.
    static std::string counts(int64_t n, int64_t shares) {
        // counts(1, 3) gives the localized word followed by "1/3".
        return text("Quvo_ZPredPacketDetail_QuvoVC_Drawed") + std::to_string(n) + "/" + std::to_string(shares);
    }
    static std::string rest(const std::string& amount) {
        // The text starts with ", " and ends with a comma, so it fits between counts() and
        // whichever ending the case expects.
        return ", " + text("Quvo_ZPredPacketDetail_QuvoVC_Rest") + amount + text("ZP_ChinaMoney") + ",";
    }
};

TEST_F(RedPacketDetailTest, StatusLineForEachFormOfReply) {
    // The local name hides the fixture's method of the same name, hence the explicit this.
    const std::string me = this->me();
    const json two = json::array({receipt(me, "Me", 2, kT0), receipt("10071", "Bob", 3, kT0 + 5)});
    const json one = json::array({receipt("10071", "Bob", 1, kT0)});
    struct Case {
        const char* name;
        json dict;
        std::string status;   // empty: the return line is shown instead
        std::string returned; // the return line
    };
    // The data outweighs the message: with 2 receivers for 2 shares and only 0.004 left, the line
    // says all are taken even though the reply is a refusal. With shares left, a message
    // containing "未领完" becomes the end of the status line, while the "expired" refusal brings the
    // return line, with "1.5" shown as 1.50. Without data there is nothing to count, so the
    // message stands alone.
    const std::vector<Case> cases = {
        {"all taken, whatever the message says", refusal("红包未领完", data(packet(2, 0.004), two)),
         counts(2, 2) + "," + text("Quvo_ZPredPacketDetail_QuvoVC_DrawOver"), ""},
        {"all taken, the data alone", data(packet(2, 0), two),
         counts(2, 2) + "," + text("Quvo_ZPredPacketDetail_QuvoVC_DrawOver"), ""},
        {"the server says not all are taken", refusal("该红包未领完，请稍后", data(packet(3, 2.5), one)),
         counts(1, 3) + rest("2.50") + "该红包未领完，请稍后", ""},
        {"expired: the return line instead", refusal("the packet expired", data(packet(3, "1.5"), one)), "",
         text("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney1") + "(1.50" + text("ZP_ChinaMoney") + ")" +
             text("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney2")},
        {"some taken", data(packet(3, 1), two), counts(2, 3) + rest("1.00") + text("Quvo_ZPredPacketDetail_QuvoVC_DrawOK"),
         ""},
        {"a refusal without data: its message", refusal("no such packet", std::nullopt), "no such packet", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = openDetail(c.dict, true);
        // The status label is created in every case. When the return line takes over as the
        // table's header, the label is simply in no window.
        ASSERT_TRUE(detail->statusLabel);
        if (c.status.empty()) {
            ASSERT_TRUE(detail->returnLabel);
            EXPECT_EQ(driver->textOf(detail->returnLabel), c.returned);
            // superview() gives a plain pointer, so it is turned into a shared one to compare with
            // the header the table holds.
            EXPECT_EQ(detail->tableView->tableHeaderView(), detail->returnLabel->superview()->shared_from_this());
            EXPECT_DOUBLE_EQ(detail->tableView->tableHeaderView()->frame().height(), 30);
            EXPECT_FALSE(detail->statusLabel->window());
        } else {
            EXPECT_FALSE(detail->returnLabel);
            EXPECT_EQ(driver->textOf(detail->statusLabel), c.status);
            EXPECT_EQ(detail->tableView->tableHeaderView(), detail->statusHeader);
            EXPECT_DOUBLE_EQ(detail->statusHeader->frame().height(), 41);
        }
        navigation->popViewController(false);
        settle(0.2);
    }

    // The sender's line and greeting; the kind names the screen.
    auto detail = openDetail(data(packet(3, 1), two), false);
    EXPECT_EQ(driver->textOf(detail->senderLabel), "Ann" + text("ZP_WhoIsRedEnvelopes"));
    EXPECT_EQ(driver->textOf(detail->greetLabel), "Happy new year");
    // The title comes from the packet's type, here the default 2.
    EXPECT_EQ(detail->title(), text("ZP_LuckGift"));
}

TEST_F(RedPacketDetailTest, ReceiversNewestFirstInTheDevicesZoneWithTheBestLuckMarkOnlyWhenItApplies) {
    // The process's zone is New York's, and so are the rows' times.
    const char* before = std::getenv("TZ");
    // The value is copied into a string because the setenv below may invalidate the pointer that
    // getenv returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // The formatter keeps a default zone of its own, so it is set along with the process's TZ.
    platform::DateFormatter::setDefaultTimeZone("America/New_York");

    // Bob and Cy tie at 2.50 (one sent as text): Cy opened first.
    const json list = json::array({receipt("10071", "Bob", 2.5, kT0 + 60, "thanks"),
                                   receipt("10072", "Cy", "2.50", kT0 + 20),
                                   receipt("10073", "Dan", 0.01, kT0 + 120),
                                   receipt("10074", "Eve", 0.49, kT0 + 60)});
    struct Case {
        const char* name;
        bool group;
        int64_t status;
        json over;
        std::vector<int> best;
    };
    // The mark needs three things at once: a group, status 2 and less than 0.01 left. Each of the
    // last three cases breaks just one of them. With status 1 even an empty packet shows no mark.
    const std::vector<Case> cases = {
        {"a group's, all taken", true, 2, 0, {3}},
        {"less than a fen left counts as none", true, 2, 0.004, {3}},
        {"one-to-one", false, 2, 0, {}},
        {"not all taken", true, 1, 0, {}},
        {"a fen left", true, 2, 0.01, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = openDetail(data(packet(4, c.over, c.status), list), c.group);
        // Newest first; Bob and Eve at the same time keep the server's order.
        EXPECT_EQ(names(*detail), (std::vector<std::string>{"Dan", "Bob", "Eve", "Cy"}));
        // The row is worked out in every case, even when no mark is drawn. Bob and Cy share the
        // top amount of 2.50, and Cy's time of kT0 + 20 is earlier than Bob's kT0 + 60. Newest
        // first, Cy is last of the four, so the index is 3.
        EXPECT_EQ(detail->bestLuckRow, 3);
        EXPECT_EQ(bestRows(*detail), c.best);
        navigation->popViewController(false);
        settle(0.2);
    }

    auto detail = openDetail(data(packet(4, 0, 2), list), true);
    auto bob = row(*detail, 1);
    ASSERT_TRUE(bob);
    // kT0 is 22:13:20 UTC on 14 November. Bob's receipt is 60 seconds later, and New York is five
    // hours behind UTC at that date, which gives 17:14:20.
    EXPECT_EQ(driver->textOf(bob->timeLabel), "2023-11-14 17:14:20");
    EXPECT_EQ(driver->textOf(bob->moneyLabel), "2.50 " + text("ZP_ChinaMoney"));
    EXPECT_EQ(driver->textOf(bob->contentLab), "thanks");
    EXPECT_FALSE(bob->contentLab->isHidden());
    EXPECT_DOUBLE_EQ(detail->tableView->rectForRow({0, 1}).height(), 60);
    EXPECT_EQ(driver->textOf(row(*detail, 0)->timeLabel), "2023-11-14 17:15:20");

    // An unset TZ is not the same as an empty one, so it is removed again if there was none. tzset
    // must follow, because the C library keeps the zone it last read.
    if (saved) ::setenv("TZ", saved->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
}

TEST_F(RedPacketDetailTest, OnlyAReceiverSeesItsAmountAndTheReplyLine) {
    const double width = platform::Screen::bounds().width();
    // The only receipt is another user's, so this user opened nothing from the packet.
    auto outsider = openDetail(data(packet(2, 0), json::array({receipt("10071", "Bob", 5, kT0)})), true);
    EXPECT_EQ(outsider->money, "");
    EXPECT_FALSE(outsider->moneyLabel);
    EXPECT_FALSE(outsider->replyLabel);
    // The content area starts at 150 in both layouts. Without an amount and reply line it is 150
    // high and the table starts at 300; with them it is 210 high and the table starts at 360.
    EXPECT_DOUBLE_EQ(outsider->contentView->frame().height(), 150);
    EXPECT_DOUBLE_EQ(outsider->tableView->frame().minY(), 300);
    navigation->popViewController(false);
    settle(0.2);

    auto receiver = openDetail(
        data(packet(2, 0), json::array({receipt("10071", "Bob", 5, kT0), receipt(me(), "Me", 2.5, kT0 + 1, "ta")})),
        true);
    // The trailing space is part of the stored text and of the label, so it belongs in the
    // comparison.
    EXPECT_EQ(receiver->money, "¥2.50 ");
    EXPECT_EQ(driver->textOf(receiver->moneyLabel), "¥2.50 ");
    EXPECT_EQ(driver->textOf(receiver->replyLabel), "ta");
    EXPECT_DOUBLE_EQ(receiver->contentView->frame().height(), 210);
    EXPECT_DOUBLE_EQ(receiver->tableView->frame().minY(), 360);
    // The avatar's centre on the content area's top edge.
    EXPECT_DOUBLE_EQ(receiver->headImageView->frame().midY(), 150);
    EXPECT_DOUBLE_EQ(receiver->headImageView->frame().midX(), width / 2);
    navigation->popViewController(false);
    settle(0.2);

    // Without a reply of its own the line invites one.
    auto quiet = openDetail(data(packet(2, 0), json::array({receipt(me(), "Me", 2.5, kT0)})), true);
    EXPECT_EQ(driver->textOf(quiet->replyLabel), text("ZP_RedPacketReplyHint"));
}

TEST_F(RedPacketDetailTest, TheReplyBoxKeepsItsHintCutsAtTenUnitsAndGrows) {
    auto detail = openDetail(data(packet(2, 0), json::array({receipt(me(), "Me", 2.5, kT0)})), true);
    auto& box = openReplyBox(*detail);
    const platform::Rect screen = platform::Screen::bounds();
    EXPECT_EQ(driver->textOf(detail->replyTitleLabel), text("ZP_RedPacketReplyHint"));
    EXPECT_TRUE(detail->replyHintMode);
    EXPECT_EQ(box.text(), text("ZP_RedPacketReplyHint"));
    EXPECT_EQ(box.textColor(), detail->watermarkColor);
    EXPECT_EQ(box.selectedRange(), (platform::TextRange{0, 0}));
    // The panel's height is the box's height plus 127, and its top is a quarter of the screen plus
    // 35 less the box's height. For the one-line box of 35.5 that gives 162.5 and an offset of
    // -0.5.
    EXPECT_EQ(detail->replyPanel->frame(), platform::Rect(40, screen.height() / 4 - 0.5, screen.width() - 80, 162.5));

    // The caret stays at the hint's start; deleting changes nothing; sending
    // from the hint sends nothing.
    box.setSelectedRange({3, 0});
    EXPECT_EQ(box.selectedRange(), (platform::TextRange{0, 0}));
    ASSERT_TRUE(driver->deleteBackward());
    EXPECT_EQ(box.text(), text("ZP_RedPacketReplyHint"));
    // The hint is real text in the box, so sending has to look at the hint mode and not only at
    // whether the box is empty.
    ASSERT_TRUE(driver->tap(detail->sendButton));
    settle(0.3);
    EXPECT_TRUE(http.requestsTo(kReplyPath).empty());
    EXPECT_FALSE(detail->replyOverlay->isHidden());

    // The first character replaces the hint; the text stops at ten UTF-16
    // units, typed or pasted, and a character across the tenth unit stays out.
    struct Cut {
        const char* name;
        std::string typed;
        bool paste;
        std::string kept;
    };
    // The limit counts UTF-16 units, and the emoji takes two. After nine digits it would end at
    // unit 11, so it is left out whole and not split into half a pair. After eight digits it ends
    // exactly at unit 10 and stays.
    const std::vector<Cut> cuts = {
        {"eleven typed", "谢谢老板的红包真的太棒了", false, "谢谢老板的红包真的太"},
        {"eleven pasted", "Thank you!!", true, "Thank you!"},
        {"a pair across the tenth unit", "123456789\xF0\x9F\x98\x80", false, "123456789"},
        {"a pair ending on it", "12345678\xF0\x9F\x98\x80", true, "12345678\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        // Cancelling and reopening brings the hint back, so each row starts in hint mode and not
        // on the text the row before left.
        ASSERT_TRUE(driver->tap(detail->cancelButton));
        settle(0.2);
        auto& fresh = openReplyBox(*detail);
        ASSERT_TRUE(detail->replyHintMode);
        if (c.paste) {
            // The paste goes through the pasteboard and the edit action, so the text arrives in
            // one piece, while typeText takes the typing path.
            platform::Pasteboard::general().setString(c.typed);
            fresh.performEditAction(platform::EditAction::Paste);
        } else {
            ASSERT_TRUE(driver->typeText(c.typed));
        }
        EXPECT_FALSE(detail->replyHintMode);
        EXPECT_EQ(fresh.text(), c.kept);
        EXPECT_NE(fresh.textColor(), detail->watermarkColor);
    }
    // Emptied, the box shows its hint again.
    ASSERT_TRUE(driver->deleteBackward(20));
    EXPECT_TRUE(detail->replyHintMode);
    EXPECT_EQ(box.text(), text("ZP_RedPacketReplyHint"));
    EXPECT_EQ(box.textColor(), detail->watermarkColor);

    // Lines make the box grow up to 66 points, then it scrolls; the panel
    // grows upwards around it.
    ASSERT_TRUE(driver->typeText("1"));
    const double oneLine = box.frame().height();
    // With the "1" already typed this makes nine units on five lines, so the ten-unit limit does
    // not cut the text before the height limit is reached.
    ASSERT_TRUE(driver->typeText("\n2\n3\n4\n5"));
    // This confirms that the text really needs more than 66 points at the box's width. Otherwise
    // the next check could pass without the cap being at work.
    EXPECT_GT(box.sizeThatFits({screen.width() - 100, 0}).height, 66);
    EXPECT_DOUBLE_EQ(box.frame().height(), 66);
    EXPECT_TRUE(box.isScrollEnabled());
    // The panel's lower edge does not move: 35 - 66 + 66 + 127 is 162 below the screen's quarter
    // line, just as -0.5 + 162.5 is for the one-line box. All the growth goes upwards.
    EXPECT_EQ(detail->replyPanel->frame(),
              platform::Rect(40, screen.height() / 4 + 35 - 66, screen.width() - 80, 66 + 127));
    // The box starts 64 points down the panel and the button row 83 points plus the box's height,
    // so a gap of 19 points stays between them at any height.
    EXPECT_DOUBLE_EQ(detail->replyButtonRow->frame().minY(), 66 + 83);
    EXPECT_LT(oneLine, 66);

    // Cancel: hidden, editing over, the first frames again; nothing sent.
    ASSERT_TRUE(driver->tap(detail->cancelButton));
    settle(0.3);
    EXPECT_TRUE(detail->replyOverlay->isHidden());
    EXPECT_FALSE(box.isFirstResponder());
    EXPECT_EQ(detail->replyPanel->frame(), platform::Rect(40, screen.height() / 4 - 0.5, screen.width() - 80, 162.5));
    EXPECT_EQ(box.frame(), platform::Rect(10, 64, screen.width() - 100, 35.5));
    EXPECT_TRUE(http.requestsTo(kReplyPath).empty());
}

// The reply's limit is in sight while typing: a count of the units used
// under the box, between it and the buttons.
TEST_F(RedPacketDetailTest, TheReplyBoxCountsTowardsItsLimit) {
    auto detail = openDetail(data(packet(2, 0), json::array({receipt(me(), "Me", 2.5, kT0)})), true);
    openReplyBox(*detail);
    ASSERT_TRUE(detail->replyCountLabel);
    EXPECT_EQ(driver->textOf(detail->replyCountLabel), "0/10") << "the hint counts nothing";
    ASSERT_TRUE(driver->typeText("谢谢"));
    EXPECT_EQ(driver->textOf(detail->replyCountLabel), "2/10");
    // Ten more characters after the first two would make twelve units. The last two are cut, so
    // the count stops at 10/10 and never passes the limit.
    ASSERT_TRUE(driver->typeText("老板的红包真的太棒了"));
    EXPECT_EQ(driver->textOf(detail->replyCountLabel), "10/10");
    // Window coordinates let the label, the box and the button row be compared whatever views they
    // are placed in.
    const platform::Rect count = detail->replyCountLabel->frameInWindow();
    EXPECT_GE(count.minY(), detail->replyBox->frameInWindow().maxY());
    EXPECT_LE(count.maxY(), detail->replyButtonRow->frameInWindow().minY());
    EXPECT_FALSE(driver->writeSnapshot("reply-count").empty());
    ASSERT_TRUE(driver->deleteBackward(20));
    EXPECT_EQ(driver->textOf(detail->replyCountLabel), "0/10");
}

TEST_F(RedPacketDetailTest, ASentReplyUpdatesTheUsersRowsAndAFailureSaysSo) {
    // Two of the three receipts are this user's. Newest first the order is Me, Bob, Me, so rows 0
    // and 2 must change with a reply and row 1 must not.
    const json list = json::array({receipt(me(), "Me", 1, kT0, "old"), receipt("10071", "Bob", 2, kT0 + 1, "yay"),
                                   receipt(me(), "Me", 1.5, kT0 + 2, "old")});
    auto detail = openDetail(data(packet(3, 0, 2), list), true);
    EXPECT_EQ(detail->replyContent, "old");
    const auto myRows = [&] {
        std::vector<std::string> out;
        for (int r : {0, 2}) out.push_back(row(*detail, r)->contentLab->text());
        return out;
    };
    // The box is expected to close on sending, whatever the server answers; success or failure is
    // checked afterwards by the caller.
    const auto send = [&](const std::string& words) {
        auto& box = openReplyBox(*detail);
        EXPECT_EQ(box.text(), "old"); // the user's reply is the hint
        EXPECT_TRUE(driver->typeText(words));
        EXPECT_TRUE(driver->tap(detail->sendButton));
        settle(0.2);
        EXPECT_TRUE(detail->replyOverlay->isHidden());
    };

    // Refused, then lost: the caption for a second, nothing else shown, the
    // rows as they were.
    std::vector<std::pair<std::string, double>> captions;
    // The shared hook is replaced so that each caption is recorded with its duration instead of
    // being shown.
    AppDelegateHooks::shared().showMessageOverlay = [&](const std::string& t, double seconds) {
        captions.emplace_back(t, seconds);
    };
    for (TestReply failure : {TestReply::json(R"({"resultCode":0,"resultMsg":"not yours"})"), TestReply::dropConnection()}) {
        captions.clear();
        // The server keeps every request of the test, so the earlier number is noted first. The
        // later check asks only for more than that, so a request sent more than once would also
        // pass.
        const size_t asked = http.requestsTo(kReplyPath).size();
        http.reply("POST", kReplyPath, failure);
        send("x");
        // The outcome arrives after the tap, so the loop runs until a caption appears before
        // anything is compared.
        ASSERT_TRUE(runUntil([&] { return !captions.empty(); }));
        EXPECT_EQ(captions, (std::vector<std::pair<std::string, double>>{{text("ZP_RedPacketReplyFailed"), 1.0}}));
        EXPECT_GT(http.requestsTo(kReplyPath).size(), asked);
        EXPECT_EQ(detail->replyContent, "old");
        EXPECT_EQ(myRows(), (std::vector<std::string>{"old", "old"}));
        EXPECT_EQ(driver->textOf(detail->replyLabel), "old");
    }
    EXPECT_TRUE(shell.toasts.empty());

    // The answer carries no reply text, so the new words in the rows can only come from what the
    // user typed.
    http.reply("POST", kReplyPath, TestReply::json(R"({"resultCode":1,"data":{}})"));
    send("Thanks!");
    // The stored reply changes only once the server has accepted it, which makes it the sign to
    // wait for before the request and the rows are read.
    ASSERT_TRUE(runUntil([&] { return detail->replyContent == "Thanks!"; }));
    const auto request = http.requestsTo(kReplyPath).back();
    EXPECT_EQ(request.formValue("id"), "p1");
    EXPECT_EQ(request.formValue("reply"), "Thanks!");
    settle(0.2);
    // Every receipt of this user takes the new words, not only the newest, and Bob's keeps its
    // own.
    EXPECT_EQ(myRows(), (std::vector<std::string>{"Thanks!", "Thanks!"}));
    EXPECT_EQ(row(*detail, 1)->contentLab->text(), "yay");
    EXPECT_EQ(driver->textOf(detail->replyLabel), "Thanks!");
}

TEST_F(RedPacketDetailTest, TheButtonsCloseAndOpenTheLists) {
    // This is scripted before the tap, so the list screen gets an empty list as its answer when it
    // asks.
    http.reply("POST", "/redPacket/getRedReceiveList", TestReply::json(R"({"resultCode":1,"data":[]})"));
    auto detail = openDetail(data(packet(1, 0), json::array({receipt(me(), "Me", 1, kT0)})), false);
    // Keeping a shared pointer lets the overlay be asked about its window after the screen that
    // made it has been closed.
    auto overlay = detail->replyOverlay;
    // The overlay is in a window from the start, although no reply has been opened yet. It has to
    // be taken out when the screen closes.
    ASSERT_TRUE(overlay && overlay->window());
    ASSERT_TRUE(driver->tap(detail->listButton));
    settle();
    ASSERT_TRUE(top<QV_ZPRedPacketList_QVVC>());
    navigation->popViewController(false);
    settle(0.2);
    // Closing the list must bring back the same detail object, not a new one.
    ASSERT_EQ(top<QV_ZPredPacketDetail_QVVC>(), detail);
    ASSERT_TRUE(driver->tap(detail->backButton));
    settle();
    EXPECT_EQ(top<TGBaseViewController>(), home);
    // The overlay left the window with the screen.
    EXPECT_FALSE(overlay->window());
}

TEST_F(RedPacketDetailTest, InEveryLanguageTheButtonsTabsAndStatusLinesFitTheirPlaces) {
    http.reply("POST", "/redPacket/getRedReceiveList", TestReply::json(R"({"resultCode":1,"data":[]})"));
    const auto naturalWidth = [](const platform::Label& label) {
        return label.sizeThatFits(platform::Size(1e4, 1e4)).width;
    };
    const json one = json::array({receipt(me(), "Me", 1, kT0)});
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        // As with the stored language, the loaded texts must be replaced before a screen is built,
        // because the labels are filled when it opens.
        QV_ZPConstant::resetForTesting();
        // The longest status line (what is left and the wait) and the return line.
        for (const json& dict : {data(packet(3, 1234.56), one), refusal("expired", data(packet(3, 1234.56), one))}) {
            auto detail = openDetail(dict, true);
            if (std::string(language) == "en") {
                EXPECT_EQ(detail->topTitleLabel->text(), "Red packet");
            }
            // The return label exists only when that line is shown, so its presence decides which
            // of the two is measured.
            auto line = detail->returnLabel ? detail->returnLabel : detail->statusLabel;
            EXPECT_LE(naturalWidth(*line), line->frame().width()) << line->text();
            const auto& title = *detail->listButton->titleLabel();
            // The 8 points keep some room beside the title, so it does not merely touch the
            // button's edges.
            EXPECT_LE(naturalWidth(title), detail->listButton->frame().width() - 8) << title.text();
            EXPECT_LE(naturalWidth(*detail->replyLabel), detail->replyLabel->frame().width());
            auto cell = row(*detail, 0);
            ASSERT_TRUE(cell);
            // These packets have status 1, so no row gets the mark by itself. It is switched on by
            // hand, and the layout run after it makes the frames below current.
            cell->setBestLuckShown(true);
            cell->layoutIfNeeded();
            EXPECT_LE(naturalWidth(*cell->bestLab), cell->bestLab->frame().width()) << cell->bestLab->text();
            // The crown must start more than 130 points after the time's left edge, which leaves
            // the time its room on the same row.
            EXPECT_GT(cell->kingImgV->frame().minX(), cell->timeLabel->frame().minX() + 130);
            navigation->popViewController(false);
            settle(0.2);
        }
        auto lists = std::make_shared<QV_ZPRedPacketList_QVVC>();
        pushAndSettle(lists);
        // A title label's parent is its button, so the text is compared with the button's full
        // width and not with the label's own frame.
        for (const auto& label : {lists->closeButton->titleLabel(), lists->getBtn->titleLabel(), lists->sendBtn->titleLabel()})
            EXPECT_LE(naturalWidth(*label), label->superview()->frame().width()) << label->text();
        navigation->popViewController(false);
        settle(0.2);
    }
    // The language choice is cleared and the loaded texts dropped, so the next test does not
    // inherit the last language of the loop.
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

TEST_F(RedPacketDetailTest, SnapshotOfAGroupsPacketWithItsBestLuck) {
    // Newest first the rows are Bob, Cy and this user. The largest amount, 2.3, was received first
    // and so stands in row 2, where the crown is looked for.
    const json list = json::array({receipt("10071", "Bob", 1.2, kT0 + 30, "谢谢老板"), receipt(me(), "Me", 2.3, kT0 + 10),
                                   receipt("10072", "Cy", 1.5, kT0 + 20)});
    auto detail = openDetail(data(packet(3, 0, 2), list), true);
    settle();
    const std::string path = driver->writeSnapshot("red_packet_detail_group");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    EXPECT_EQ(bestRows(*detail), std::vector<int>{2});

    const PixelProbe probe(window->snapshot());
    // The limits are wide on purpose: they tell red, white and gold apart without fixing exact
    // shades, which drawing may blend slightly.
    const auto red = [](platform::Color c) { return c.red > 0.7 && c.green < 0.4 && c.blue < 0.4; };
    const auto white = [](platform::Color c) { return c.red > 0.97 && c.green > 0.97 && c.blue > 0.97; };
    const auto gold = [](platform::Color c) { return c.red > 0.85 && c.green > 0.5 && c.blue < 0.5; };
    // The red top, the white content area under it, the crown on the best row.
    EXPECT_TRUE(red(probe.at({20, 120})));
    EXPECT_TRUE(white(probe.at({20, 340})));
    const auto crown = driver->visibleFrame(*row(*detail, 2)->kingImgV);
    // The crown does not fill its frame, so it is enough that the gold count exceeds a quarter of
    // the frame's area.
    EXPECT_GT(probe.count(crown, gold), static_cast<int>(crown.width() * crown.height() / 4));
}

} // namespace
