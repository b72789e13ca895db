// The wallet bill on the real window against the loopback API server: the
// paging by the echoed page index and count, the older request's reply
// dropped, a reply without data keeping the records, the empty picture, the
// cards' colours, outcome suffix, amount as sent and review stamps (drawn),
// and the dates in UTC+8 whatever the process's zone.

#include "TransferTestSupport.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "TimeUtil.h"
#include "QV_ZPRecordTB_QVCell.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Bill = QV_ZPRecordCode_QVVC;
using Card = QV_ZPRecordTB_QVCell;

// Checks what the bill screen makes of scripted replies to its record list request. A test hands
// serve() a page built from record() and page(), openBill() pushes the screen and waits for its
// first request to be answered, and the test then pulls for further pages or reads the result back
// through descs(), card() and emptyShown(). The reply has to be in place before the bill is opened
// or pulled, because either one sends a request. The review switch in the server's config is state
// shared with the screen, so it too is set before opening.
constexpr const char* kBillPath = "/user/consumeRecord/list";

class BillTest : public TransferScreensTest {
protected:
    // Pins the switch after the base class has done its own set-up, so a test that doesn't mention
    // it gets cards without the review layout; the card test alone turns it to 1.
    void SetUp() override {
        TransferScreensTest::SetUp();
        server().config->isWithdrawToAdmin = 0;
    }

    // The defaults give a plain record: type 2 with status 1 draws title and amount in black,
    // without suffix or stamp. Money is Json rather than a string so that a case can send the
    // amount as text or as a number.
    static Json record(const std::string& desc, const Json& money = "1.00", int type = 2, int status = 1,
                       int payType = 0, double time = kMadeAt) {
        return {{"desc", desc}, {"money", money}, {"type", type}, {"status", status}, {"payType", payType},
                {"time", time}};
    }
    // The index and count are what the reply claims. They are tied neither to the page that was
    // asked nor to the number of records passed, which lets a case echo a page that doesn't match
    // its request.
    static Json page(int index, int count, const std::vector<Json>& records) {
        return {{"pageIndex", index}, {"pageCount", count}, {"pageData", records}};
    }
    void serve(const Json& data) { http.reply("POST", kBillPath, ok(data)); }
    // Uses EXPECT because GoogleTest's ASSERT macros need a function returning void, so the caller
    // gets the bill even when the wait failed.
    std::shared_ptr<Bill> openBill() {
        auto bill = std::make_shared<Bill>();
        AppDelegate::shared().navigation->pushViewController(bill, false);
        driver->layout();
        EXPECT_TRUE(answeredAll(bill));
        return bill;
    }
    static std::vector<std::string> descs(const Bill& bill) {
        std::vector<std::string> out;
        for (const auto& r : bill.qv_dataArr) out.push_back(r.value("desc", ""));
        return out;
    }
    // Null when the table has no cell there or the cell is of another class. A record is a section
    // of its own, so the section is the record's index and the row is 0.
    std::shared_ptr<Card> card(Bill& bill, int section) {
        driver->layout();
        return std::dynamic_pointer_cast<Card>(bill.tableView->cellForRowAtIndexPath({section, 0}));
    }
    // Asks for both halves of the switch: a picture laid over a table that still shows doesn't
    // count. The null test covers a bill that has no picture view.
    bool emptyShown(const Bill& bill) const {
        return bill.qv_eView && !bill.qv_eView->isHidden() && bill.tableView->isHidden();
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("BillTest", 120);

TEST_F(BillTest, TheEchoedPageIndexAndCountDecideWhatIsTakenIn) {
    serve(page(0, 3, {record("a"), record("b")}));
    auto bill = openBill();
    EXPECT_EQ(http.requestsTo(kBillPath).back().formValue("pageIndex"), "0");
    EXPECT_EQ(descs(*bill), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(bill->tableView->numberOfSections(), 2);
    EXPECT_FALSE(emptyShown(*bill));

    struct Case {
        const char* what;
        bool pullUp; // else a pull-down
        Json data;
        std::string askedIndex;
        std::vector<std::string> after;
    };
    // The cases run in order on one bill, each starting from the list the one before it left. The
    // index asked goes up by one per pull-up whatever came back, here 1 to 5, and is 0 on a
    // pull-down. The echoed index decides the rest: 0 replaces, 1 up to and including the count
    // appends, and 3 with a count of 2 is left out. So the third pull-up asks 3, is told 2 of 2,
    // and "d" is still appended.
    const std::vector<Case> cases = {
        {"page 1 of 3 is appended", true, page(1, 3, {record("c")}), "1", {"a", "b", "c"}},
        {"page 3 with a count of 2 adds nothing", true, page(3, 2, {record("x")}), "2", {"a", "b", "c"}},
        {"an echoed 2 of 2 is appended", true, page(2, 2, {record("d")}), "3", {"a", "b", "c", "d"}},
        {"the echoed 0 replaces, whatever was asked", true, page(0, 3, {record("e")}), "4", {"e"}},
        {"no data dictionary keeps the records", true, Json(), "5", {"e"}},
        {"a list instead of a dictionary keeps them too", false, Json::array({record("y")}), "0", {"e"}},
        {"a pull-down replaces", false, page(0, 1, {record("f"), record("g")}), "0", {"f", "g"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.data);
        // The names run against the gesture: QV_scrollToPageDown is the pull-up that asks for the
        // next page, QV_scrollToPageUp the pull-down that asks for page 0.
        if (c.pullUp) bill->QV_scrollToPageDown();
        else bill->QV_scrollToPageUp();
        ASSERT_TRUE(answeredAll(bill));
        EXPECT_EQ(http.requestsTo(kBillPath).back().formValue("pageIndex"), c.askedIndex);
        EXPECT_EQ(descs(*bill), c.after);
        EXPECT_EQ(bill->tableView->numberOfSections(), int(c.after.size()));
        EXPECT_FALSE(emptyShown(*bill));
        advance(1.1); // the pull-down's indicator
    }
    // Refusals and transport errors show nothing and keep the list.
    for (auto reply : {refused("no"), TestReply::dropConnection()}) {
        http.reply("POST", kBillPath, reply);
        // Cleared for each of the two replies, so a toast found afterwards belongs to this one.
        // The list expected is the f and g left by the last case.
        shell.toasts.clear();
        bill->QV_scrollToPageDown();
        ASSERT_TRUE(answeredAll(bill));
        EXPECT_EQ(descs(*bill), (std::vector<std::string>{"f", "g"}));
        EXPECT_TRUE(shell.toasts.empty());
        EXPECT_TRUE(driver->toastTexts().empty());
    }
    closeScreen(*bill);
}

TEST_F(BillTest, APullDownWhileAPageIsOutDropsThatPagesReply) {
    serve(page(0, 3, {record("a")}));
    auto bill = openBill();
    // Page 1 answers late, the pull-down's page 0 at once.
    http.on("POST", kBillPath, [](const RecordedRequest& request, TestReply& reply) {
        // Keyed on the index asked, so the delay hits the older request whichever of the two the
        // server reads first. If its reply were taken in after the fresh one, 1 of 3 would be
        // appended and the list would read fresh, late.
        if (request.formValue("pageIndex") == "1") {
            reply = TestReply::json(ok(page(1, 3, {record("late")})).body);
            reply.delaySeconds = 0.3;
        } else {
            reply = ok(page(0, 3, {record("fresh")}));
        }
    });
    bill->QV_scrollToPageDown();
    bill->QV_scrollToPageUp();
    ASSERT_TRUE(answeredAll(bill));
    // The opening page 0, the pull-up's page 1 and the pull-down's page 0: the pull-down is sent
    // although a page is still out.
    EXPECT_EQ(http.requestsTo(kBillPath).size(), 3u);
    EXPECT_EQ(descs(*bill), std::vector<std::string>{"fresh"});
    closeScreen(*bill);
}

TEST_F(BillTest, NoRecordsShowTheEmptyPictureUntilRecordsCome) {
    serve(page(0, 0, {}));
    auto bill = openBill();
    ASSERT_TRUE(emptyShown(*bill));
    // The picture, centred below the header.
    driver->layout();
    const auto probe = rendered();
    const auto area = bill->qv_eView->frameInWindow();
    EXPECT_EQ(area.y(), TGBaseViewController::standardHeaderHeight());
    const platform::Size size = QV_SkinManage::imageNamed(Bill::kEmptyImage)->size();
    // The rectangle the picture should fill: half of the width and height left over goes on either
    // side of it, within the area that starts under the header.
    const platform::Rect where((area.width() - size.width) / 2, area.y() + (area.height() - size.height) / 2,
                               size.width, size.height);
    // Counts pixels close to one colour of the picture inside that rectangle, so a picture that is
    // missing or drawn elsewhere fails although the view itself isn't hidden.
    EXPECT_GT(probe.count(where, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xDDE5F0), 0.03); }),
              200);
    EXPECT_FALSE(driver->writeSnapshot("empty").empty());

    // A reply without data keeps the empty picture; a pull-down with
    // records hides it.
    serve(Json());
    bill->QV_scrollToPageUp();
    ASSERT_TRUE(answeredAll(bill));
    EXPECT_TRUE(emptyShown(*bill));
    advance(1.1);
    serve(page(0, 1, {record("a")}));
    bill->QV_scrollToPageUp();
    ASSERT_TRUE(answeredAll(bill));
    EXPECT_FALSE(emptyShown(*bill));
    // emptyShown() is also false when there is no picture view, so this pins down that the view
    // stays and is hidden.
    EXPECT_TRUE(bill->qv_eView->isHidden());
    EXPECT_EQ(descs(*bill), std::vector<std::string>{"a"});
    closeScreen(*bill);
}

TEST_F(BillTest, TheCardsColoursSuffixAmountAndStampsFollowTheRecord) {
    const platform::Color red = platform::Color::fromRgb(0xED6350), green = platform::Color::fromRgb(0x23B525),
                          gold = platform::Color::fromRgb(0xEEB026), black = platform::Color::blackColor(),
                          plain = Card::kTitleColor, fallback = Card::kDefaultAmountColor;
    struct Case {
        Json record;
        std::string title, money;
        platform::Color titleColor, amountColor;
        std::string stamp; // with isWithdrawToAdmin 1
    };
    // Status is looked at before type: -1, 3 and 5 turn title and amount red, 0 and 2 green,
    // whatever the type. With status 1 the type picks the amount's colour: gold for 1 and 3, black
    // for 2 and 16, the fallback for 15 and 20. The suffix needs payType 6 and status 1 or 6, so a
    // top-up at status 2 keeps its bare title. Stamps belong to type 15 with status 1, 2 or 3;
    // status 4 has none.
    const std::vector<Case> cases = {
        {record("refused", "3.00", 2, -1), "refused", "3.00 元", red, red, ""},
        {record("closed", "3", 2, 3), "closed", "3 元", red, red, ""},
        {record("five", "5", 4, 5), "five", "5 元", red, red, ""},
        {record("open", "0.5", 2, 0), "open", "0.5 元", green, green, ""},
        {record("paying", "2", 2, 2), "paying", "2 元", green, green, ""},
        {record("income", "12.5", 3, 1), "income", "12.5 元", black, gold, ""},
        {record("spent", 12.5, 2, 1), "spent", "12.5 元", black, black, ""},
        {record("spent 16", "1", 16, 1), "spent 16", "1 元", black, black, ""},
        {record("under review", "1", 15, 4), "under review", "1 元", black, gold, ""},
        {record("type 20", "1", 20, 1), "type 20", "1 元", black, fallback, ""},
        {record("status 7", "1", 1, 7), "status 7", "1 元", plain, fallback, ""},
        {record("top-up", "8", 1, 1, 6), "top-up成功", "8 元", black, gold, ""},
        {record("top-up", "8", 1, 6, 6), "top-up失败", "8 元", plain, fallback, ""},
        {record("top-up", "8", 1, 2, 6), "top-up", "8 元", green, green, ""},
        {record("withdrawn", "5", 15, 1), "withdrawn", "5 元", black, fallback, "auditState_tongguo"},
        {record("pending", "5", 15, 2), "pending", "5 元", green, green, "auditState_daishenhe"},
        {record("refused back", "5", 15, 3), "refused back", "5 元", red, red, "auditState_jujue"},
    };
    std::vector<Json> records;
    for (const auto& c : cases) records.push_back(c.record);
    for (int review : {0, 1}) {
        SCOPED_TRACE(review);
        server().config->isWithdrawToAdmin = review;
        serve(page(0, 1, records));
        auto bill = openBill();
        ASSERT_EQ(bill->qv_dataArr.size(), cases.size());
        EXPECT_EQ(bill->showsReviewImages(), review == 1);
        for (size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.record.dump());
            // Brings the card into view before card() asks the table for its cell; the list is
            // longer than a handful of rows.
            bill->tableView->scrollToRow({int(i), 0}, platform::TableViewScrollPosition::Middle, false);
            auto cell = card(*bill, int(i));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->isReviewLayout(), review == 1);
            EXPECT_EQ(cell->titleLabel->text(), c.title);
            EXPECT_EQ(cell->moneyLabel->text(), c.money);
            EXPECT_EQ(cell->refundLabel->text(), "");
            EXPECT_EQ(cell->titleLabel->textColor(), c.titleColor);
            EXPECT_EQ(cell->moneyLabel->textColor(), c.amountColor);
            const std::string stamp = review == 1 ? c.stamp : "";
            auto view = cell->statusImgView.lock();
            EXPECT_EQ(view != nullptr, review == 1);
            // Without a stamp the amount stands at the card's edge, leaving
            // the description all the room there is.
            if (stamp.empty()) {
                cell->layoutIfNeeded();
                EXPECT_NEAR(cell->moneyLabel->frame().maxX(), cell->bounds().width() - QV_ZPRecordTB_QVCell::kSide, 1);
            }
            if (view) {
                // In the review layout the image view exists on every card, and a card without a
                // stamp must leave it without an image.
                EXPECT_EQ(view->image() != nullptr, !stamp.empty());
                if (!stamp.empty()) {
                    EXPECT_TRUE(PixelProbe::samePicture(view->image(), QV_SkinManage::imageNamed(stamp)));
                }
            }
        }
        if (review == 1) {
            // The pending stamp drawn at the card's right edge, in its orange.
            bill->tableView->scrollToRow({int(cases.size()) - 2, 0}, platform::TableViewScrollPosition::Middle, false);
            ASSERT_TRUE(answeredAll(bill));
            // Seventeen cases less 2 gives index 15, the pending record. Keep it second to last
            // when adding cases.
            auto cell = card(*bill, int(cases.size()) - 2);
            const auto probe = rendered();
            const auto stampFrame = cell->statusImgView.lock()->frameInWindow();
            EXPECT_GT(stampFrame.x(), cell->moneyLabel->frameInWindow().x() + cell->moneyLabel->frame().width() - 1);
            EXPECT_GT(probe.count(stampFrame, [](platform::Color c) {
                return PixelProbe::near(c, platform::Color::fromRgb(0xEEB026), 0.08);
            }), 50);
            EXPECT_FALSE(driver->writeSnapshot("stamps").empty());
        }
        closeScreen(*bill);
    }
}

TEST_F(BillTest, TimesAreShownInTheDevicesZoneAsTheChatShowsThem) {
    const char* before = std::getenv("TZ");
    // Copied because a later setenv may overwrite the storage getenv pointed to. The pointer
    // itself is used afterwards just to tell an unset TZ from an empty one.
    const std::string saved = before ? before : "";
    const struct {
        const char* zone;
        const char* zero;
        const char* made;
    } zones[] = {{"America/Los_Angeles", "1969年12月31日 16:00", "2023年11月14日 14:13"},
                 {"UTC", "1970年01月01日 00:00", "2023年11月14日 22:13"},
                 {"Asia/Kolkata", "1970年01月01日 05:30", "2023年11月15日 03:43"}};
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        // The C library and the platform's formatter hold their zones separately, so both are
        // switched before the bill is opened.
        setenv("TZ", z.zone, 1);
        tzset();
        platform::DateFormatter::setDefaultTimeZone(z.zone);
        // Time 0 is shown as a real moment, not as a missing one. The other record is at 22:13
        // UTC, which is 14:13 in Los Angeles and 03:43 the next day in Kolkata, so the date has to
        // follow the zone as well.
        serve(page(0, 1, {record("zero", "1", 2, 1, 0, 0), record("made", "1", 2, 1, 0, kMadeAt)}));
        auto bill = openBill();
        EXPECT_EQ(card(*bill, 0)->timeLabel->text(), z.zero);
        EXPECT_EQ(card(*bill, 1)->timeLabel->text(), z.made);
        // The last five bytes are the ASCII "HH:mm", so the cut can't fall inside a Chinese
        // character.
        EXPECT_EQ(TimeUtil::formatDate(kMadeAt, "HH:mm"), std::string(z.made).substr(std::string(z.made).size() - 5));
        closeScreen(*bill);
    }
    if (before) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
