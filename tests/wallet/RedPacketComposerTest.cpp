// The red-packet composer on the send screen's pages, on the real window:
// the amount filter typed key by key and pasted whole, the live total, the
// rows at their places in a group and one-to-one, the texts by kind, the
// exclusive-receivers objects never placed, the pages as drawn, and every
// language's texts within their places.

#include "SendRedPacketTestSupport.h"

#include "ImageView.h"

#include <map>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::Point;

// These tests run the composer pages of the red-packet send screen with typed keys, pastes and
// taps, and then compare field texts, labels, frames and drawn pixels with fixed expectations. A
// test opens the screen for a group or one-to-one, acts on one page or on each page in turn, and
// lets layout finish before it reads anything. The amount field feeds the total label, so the two
// are checked together. The stored language is shared beyond a single test, so the test that
// changes it puts it back at the end.
class RedPacketComposerTest : public SendRedPacketScreensTest {
protected:
    // The frame of a composer's part in the composer's own coordinates.
    static platform::Rect placeOf(const Composer& composer, const platform::View& part) {
        // Both frames are taken in window coordinates and subtracted, so the result does not
        // depend on how deeply the part is nested or on where its page lies in the scrolling body.
        const auto window = part.frameInWindow();
        const auto origin = composer.frameInWindow();
        return platform::Rect(window.x() - origin.x(), window.y() - origin.y(), window.width(), window.height());
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("RedPacketComposerTest", 90);

// All rows share one field on one open screen. The expectations hold only because typeKeys starts
// from an empty field: "0.5" must read "0.5" although the row before left "0".
TEST_F(RedPacketComposerTest, TheAmountTakesAnEditWholeOrRefusesItAndTheTotalFollows) {
    auto screen = openScreen(true);
    auto& composer = *screen->luckyView;
    const auto& field = composer.qv_moneyTextField;
    EXPECT_EQ(driver->textOf(composer.qv_totalMoneyTitle), "¥0.00");
    struct Case {
        const char* keys;
        const char* field;
        const char* total;
    };
    // Keys are judged one at a time against the text so far, and a refused key does not stop the
    // later ones. In "1.2.3" the second point is dropped and the 3 still lands, giving "1.23". In
    // "12.345" the 5 would be a third decimal, so "12.34" stays. In "05" the 5 is refused after
    // the leading zero, and a point is refused in an empty field. The total always shows two
    // decimals, so "12.3" reads ¥12.30.
    for (const Case& c : {
             Case{".", "", "¥0.00"},
             Case{"05", "0", "¥0.00"},
             Case{"00", "0", "¥0.00"},
             Case{"0.5", "0.5", "¥0.50"},
             Case{"0.", "0.", "¥0.00"},
             Case{"12.34", "12.34", "¥12.34"},
             Case{"12.345", "12.34", "¥12.34"},
             Case{"12.3", "12.3", "¥12.30"},
             Case{"1.2.3", "1.23", "¥1.23"},
             Case{"12.5", "12.5", "¥12.50"},
             Case{"8a", "8", "¥8.00"},
             Case{"99999.99", "99999.99", "¥99999.99"},
         }) {
        SCOPED_TRACE(c.keys);
        typeKeys(field, c.keys);
        EXPECT_EQ(field->text(), c.field);
        EXPECT_EQ(driver->textOf(composer.qv_totalMoneyTitle), c.total);
    }
    // Deleting back to empty shows nothing again.
    typeKeys(field, "12.5");
    // "12.5" is four characters, so four deletions empty the field exactly.
    driver->deleteBackward(4);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(driver->textOf(composer.qv_totalMoneyTitle), "¥0.00");

    // Pastes are taken or refused whole, by the same rules.
    struct Paste {
        const char* before;
        const char* pasted;
        const char* field;
        const char* total;
    };
    // "1.2" with "34" would become "1.234", so nothing of the paste is kept, not even the 3 that
    // would fit. ".5" is accepted in one piece although a point typed alone into an empty field is
    // refused. "7" with "0.255" gives "70.255", whose total is shown rounded as ¥70.26.
    for (const Paste& p : {
             Paste{"", "1a", "", "¥0.00"},
             Paste{"", "12", "12", "¥12.00"},
             Paste{"0", "5", "0", "¥0.00"},
             Paste{"1.2", "34", "1.2", "¥1.20"},
             Paste{"1.2", "3", "1.23", "¥1.23"},
             Paste{"", ".5", ".5", "¥0.50"},
             // Only a field holding a point looks at the decimals: a paste
             // into one without keeps its whole text, read up to its second
             // point.
             Paste{"", "1.2.3", "1.2.3", "¥1.20"},
             Paste{"7", "0.255", "70.255", "¥70.26"},
         }) {
        SCOPED_TRACE(std::string(p.before) + " + " + p.pasted);
        typeKeys(field, p.before);
        // The whole string arrives as one edit here, unlike typeKeys, which sends it key by key.
        // The text is put in without the driver, so a layout pass is run before the total is read.
        field->insertText(p.pasted);
        driver->layout();
        EXPECT_EQ(field->text(), p.field);
        EXPECT_EQ(driver->textOf(composer.qv_totalMoneyTitle), p.total);
    }

    // The count and the greeting take anything.
    typeKeys(composer.qv_countTextField, "1.5");
    EXPECT_EQ(composer.qv_countTextField->text(), "1.5");
    // The amount field would refuse both of these leading points, so this shows that its filter
    // does not reach the greeting.
    typeKeys(composer.qv_greetTextField, "..一路发");
    EXPECT_EQ(composer.qv_greetTextField->text(), "..一路发");

    // A new layout pass keeps the total of what is typed.
    typeKeys(field, "3.5");
    // Marking the composer forces its layout to run again, which would expose a layout that puts
    // the total back to ¥0.00.
    composer.setNeedsLayout();
    driver->layout();
    EXPECT_EQ(driver->textOf(composer.qv_totalMoneyTitle), "¥3.50");
}

// The toast list is compared whole, so one refused key must give exactly one message. A refusal
// without a message must leave the list empty.
TEST_F(RedPacketComposerTest, ARefusedKeyThatIsNoPartOfAnAmountSaysWhy) {
    auto screen = openScreen(true);
    const auto& field = screen->luckyView->qv_moneyTextField;
    using K = AmountKeys;
    // In "1e3" only the e is refused, so "13" remains and one message is shown. A second point
    // gets the same message as a letter, while a third decimal has its own.
    for (const AmountKeys& c : {K{"1e3", "13", {"只能输入数字和一个小数点"}}, K{"-8", "8", {"只能输入数字和一个小数点"}},
                                K{"1.2.3", "1.23", {"只能输入数字和一个小数点"}}, K{"12.345", "12.34", {"最多两位小数"}},
                                // The composer's own limits refuse without a word.
                                K{"05", "0", {}}, K{".", "", {}}}) {
        SCOPED_TRACE(c.keys);
        // The shell keeps adding toasts, so the list is emptied before each row or earlier
        // messages would be compared too.
        shell.toasts.clear();
        typeKeys(field, c.keys);
        EXPECT_EQ(field->text(), c.field);
        EXPECT_EQ(shell.toasts, c.toasts);
    }
}

TEST_F(RedPacketComposerTest, TheRowsStandAtTheirPlacesWithTheTextsOfTheirKind) {
    struct Row {
        const char* name;
        double y;
        double height;
    };
    struct Layout {
        bool room;
        std::vector<Row> rows;
    };
    // In a group the count row ends at 79 + 55 = 134 and the notice follows at 142. One-to-one the
    // greeting moves up from 174 to the count's place at 79, while the notice stays at 142 and so
    // comes below the greeting. The total then starts at 178 instead of 249, and the send button
    // and refund line move up with it.
    for (const Layout& layout : {
             Layout{true,
                    {{"amount", 12, 55}, {"count", 79, 55}, {"notice", 142, 20}, {"greeting", 174, 55},
                     {"total", 249, 56}, {"send", 325, 40}, {"refund", 385, 23}}},
             Layout{false,
                    {{"amount", 12, 55}, {"notice", 142, 20}, {"greeting", 79, 55}, {"total", 178, 56},
                     {"send", 249, 40}, {"refund", 309, 23}}},
         }) {
        SCOPED_TRACE(layout.room ? "group" : "one-to-one");
        auto screen = openScreen(layout.room);
        for (const auto& composer : screen->pages()) {
            SCOPED_TRACE(composer->type);
            const double width = composer->bounds().width();
            EXPECT_EQ(width, screen->qv_tableBody->bounds().width());
            EXPECT_EQ(composer->bounds().height(), screen->qv_tableBody->bounds().height());
            // One-to-one the "count" entry holds a null pointer. That layout lists no count row,
            // so the null is never looked up and the check for a present part below still holds.
            const std::map<std::string, const platform::View*> parts = {
                {"amount", composer->qv_moneyView.get()},    {"count", composer->qv_countView.get()},
                {"notice", composer->qv_noticeTitle.get()},  {"greeting", composer->qv_greetView.get()},
                {"total", composer->qv_totalMoneyTitle.get()}, {"send", composer->qv_sendButton.get()},
                {"refund", composer->qv_promptTitle.get()}};
            for (const Row& row : layout.rows) {
                SCOPED_TRACE(row.name);
                const auto* part = parts.at(row.name);
                ASSERT_TRUE(part);
                const auto place = placeOf(*composer, *part);
                EXPECT_EQ(place.y(), row.y);
                EXPECT_EQ(place.height(), row.height);
                const std::string name = row.name;
                // The inset is the same on both sides: 25 for the notice, none for the refund
                // line, which spans the page, and 10 for the other rows. The expected width
                // follows from it as the page width less twice the inset.
                const double left = name == "notice" ? 25 : name == "refund" ? 0 : 10;
                EXPECT_EQ(place.x(), left);
                EXPECT_EQ(place.width(), width - 2 * left);
            }
            // One-to-one there is no count row at all.
            EXPECT_EQ(bool(composer->qv_countView), layout.room);
            // The count field is dereferenced in both layouts, so it must exist even one-to-one,
            // where it merely sits in no view.
            EXPECT_EQ(bool(composer->qv_countTextField->superview()), layout.room);
            EXPECT_EQ(composer->qv_sendButton->tag(), int(composer->type));

            // The texts of the kind.
            const bool password = composer->type == Composer::kTypePassword;
            // Lucky is tested first and password second, so the last text covers the remaining
            // kind, where every share is equal.
            const char* notice = composer->type == Composer::kTypeLucky ? "ZPRed_ARandomAmount"
                                 : password                            ? "ZPRed_NoticeOrder"
                                                                       : "ZPRed_sameAmount";
            EXPECT_EQ(driver->textOf(composer->qv_noticeTitle), localized(notice));
            EXPECT_EQ(composer->qv_greetTitle->text(), password ? "口令" : "留言");
            EXPECT_EQ(composer->qv_greetTextField->placeholder(),
                      localized(password ? "ZPRed_orderPlace" : "ZPRed_greetOlace"));
            // This title is the same for all kinds, including the one with equal shares.
            EXPECT_EQ(composer->qv_moneyTitle->text(), localized("ZPRed_totalAmount"));
            EXPECT_EQ(composer->qv_moneyUnit->text(), "元");
            EXPECT_EQ(composer->qv_promptTitle->text(), "未领取的红包，将于24小时后退回您的账户");
            EXPECT_EQ(composer->qv_sendButton->title(), localized("ZPRed_send"));
            EXPECT_EQ(composer->qv_moneyTextField->keyboardType(), platform::KeyboardType::DecimalPad);
            EXPECT_EQ(composer->qv_countTextField->keyboardType(), platform::KeyboardType::NumberPad);

            // The exclusive receivers' objects exist for the screen but are
            // never shown: no card, the button and labels in no view.
            EXPECT_FALSE(composer->qv_canClaimView);
            ASSERT_TRUE(composer->qv_canclaimBtn);
            EXPECT_FALSE(composer->qv_canclaimBtn->superview());
            // The label does have a parent, but that parent is the unplaced button, so neither of
            // them reaches the screen.
            EXPECT_EQ(composer->qv_canClaimPeoples->superview(), composer->qv_canclaimBtn);
            EXPECT_TRUE(composer->qv_canClaimMark->image());
            EXPECT_FALSE(composer->receiveNoticeLabel->superview());
        }
        closeScreen(*screen);
    }
}

TEST_F(RedPacketComposerTest, TheGroupPagesAsDrawn) {
    auto screen = openScreen(true);
    const auto pages = screen->pages();
    // The loop uses one index for both segments and pages, so their order must match. A wrong
    // count ends the test before anything is indexed.
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        auto& composer = *pages[i];
        // Its segment turns to it.
        ASSERT_TRUE(driver->tap(screen->redPacketSwitch->segmentButtons()[i]));
        // The tap starts a move to the page, so time is advanced and the screen settled before the
        // offset is compared exactly.
        advance(0.4);
        driver->settle();
        // The pixels below are read at window positions, which mean nothing unless this page is
        // the one in view, so a mismatch ends the test.
        ASSERT_EQ(screen->qv_tableBody->contentOffset().x, composer.frame().x());
        fill(composer, "", "", "");
        typeKeys(composer.qv_moneyTextField, "6.6");
        endEditing();
        driver->layout();
        driver->writeSnapshot("page-" + std::to_string(i));
        const PixelProbe probe = rendered();
        const auto button = composer.qv_sendButton->frameInWindow();
        // The sample lies 6 points in from the left edge at mid-height, to meet the button's fill
        // and not its title.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 6, button.center().y}), Composer::kSendColor, 0.03));
        // The amount card white inside, the page's ground around it.
        const auto card = composer.qv_moneyView->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{card.x() + 4, card.y() + 4}), Color::whiteColor(), 0.02));
        // The amount card ends at 12 + 55 = 67 and the count row starts at 79, so 5 points below
        // the card falls in the gap between them.
        EXPECT_FALSE(PixelProbe::near(probe.at(Point{card.x() + 4, card.maxY() + 5}), Color::whiteColor(), 0.01));
        // The total is drawn in its dark colour somewhere across its middle.
        const auto total = composer.qv_totalMoneyTitle->frameInWindow();
        bool inked = false;
        // Where the strokes fall depends on the font, so the middle line is scanned point by point
        // until one is close enough. The wider tolerance allows for softened glyph edges.
        for (double x = total.x(); x < total.maxX() && !inked; x += 1) {
            inked = PixelProbe::near(probe.at(Point{x, total.center().y}), Composer::kTotalColor, 0.15);
        }
        EXPECT_TRUE(inked);
    }
}

TEST_F(RedPacketComposerTest, InEveryLanguageTheTextsFitTheirPlaces) {
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        // The reset follows the new setting and comes before the screen opens, so that the texts
        // are looked up in the new language and not in the one used before.
        QV_ZPConstant::resetForTesting();
        auto screen = openScreen(true);
        const auto naturalWidth = [](const platform::Label& label) {
            // A width of 10000 points leaves the text unconstrained, so the result is what it
            // needs on one line and not what it was given.
            return label.sizeThatFits(platform::Size(1e4, label.frame().height())).width;
        };
        for (const auto& composer : screen->pages()) {
            SCOPED_TRACE(composer->type);
            for (const auto& label : {composer->qv_moneyTitle, composer->qv_countTitle, composer->qv_greetTitle,
                                      composer->qv_moneyUnit, composer->qv_countUnit, composer->qv_noticeTitle,
                                      composer->qv_promptTitle, composer->qv_sendButton->titleLabel()}) {
                EXPECT_FALSE(label->text().empty());
                EXPECT_LE(naturalWidth(*label), label->frame().width()) << label->text();
            }
            for (const auto& field : {composer->qv_moneyTextField, composer->qv_countTextField,
                                      composer->qv_greetTextField}) {
                // A placeholder is not a label that can be measured directly, so a scratch label
                // with the field's font stands in for it.
                platform::Label probe;
                probe.setFont(field->font());
                probe.setText(field->placeholder());
                EXPECT_LE(naturalWidth(probe), field->frame().width()) << field->placeholder();
            }
        }
        for (const auto& segment : screen->redPacketSwitch->segmentButtons()) {
            EXPECT_LE(naturalWidth(*segment->titleLabel()), segment->frame().width()) << segment->title();
        }
        AppDelegate::shared().navigation->popViewController(false);
        driver->settle();
    }
    // A null value clears the language choice, and the second reset drops what was loaded for the
    // last language, so later tests do not run in Thai.
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}
