// The flat list row: the search text marked red in the preview (bracketed
// text included), the role text at the right end, the top line of a
// section's first row, the badge square on the avatar's corner and the two
// layouts.

#include "PixelProbe.h"
#include "QV_ZP_QVCell.h"
#include "RowCellTestSupport.h"
#include "Screen.h"
#include "TableView.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Drives one flat contact row through its setters and checks the result in label text and frames,
// and in the pixels of a window snapshot where colour matters. The fixture gives each test a fresh
// row at y = 100, so cell and window coordinates differ and pixel probes go through
// frameInWindow(). A layout pass has to come before a snapshot, because the picture shows the
// frames of that moment. The section test puts the fixture's row aside and lets a table build its
// rows from a small data source.
class ContactRowCellTest : public RowCellTest {
protected:
    void SetUp() override {
        RowCellTest::SetUp();
        row = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "contact");
        row->setFrame(Rect(0, 100, platform::Screen::width(), 64));
        add(row);
    }
    void TearDown() override {
        row.reset();
        RowCellTest::TearDown();
    }

    std::shared_ptr<QV_ZP_QVCell> row;
};

// White fails on green and blue, dark text on red. The badge's 0xFF5651 would pass (green 0.34,
// blue 0.32), so count inside a label's rectangle and not over the whole row.
bool contactRowIsRedInk(Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; }

} // namespace

TEST_F(ContactRowCellTest, TheSearchTextIsMarkedRedAlsoBetweenBrackets) {
    const auto names = emojiNames(1);
    ASSERT_EQ(names.size(), 1u);
    const std::string smile = emojiCode(names[0]);
    const std::string draft = localized("ZP_Draft");
    const std::string mention = localized("ZP_Someone@Me");
    // `shown` is the notation of describePreview: braces enclose a red run and <img:...> stands
    // for an emoji picture.
    struct Case {
        std::string search;
        std::string text;
        std::string shown;
    };
    // A match may cross a bracket, as "o [" does in "hello [a]". Where the draft or mention mark
    // touches a match, the two form one red run: the mention mark followed by "群聊", searched for
    // "群", gives one pair of braces that ends after "群". With an empty search the draft mark is
    // still red.
    const std::vector<Case> cases = {
        {"world", "hello world", "hello {world}"},
        {"world", "[图片] world [链接]", "[图片] {world} [链接]"},
        {"图片", "[图片] world", "[{图片}] world"},
        {"o [", "hello [a]", "hell{o [}a]"},
        {"world", smile + "world", "<img:" + smile + ">{world}"},
        {"world", draft + "world", "{" + draft + "world}"},
        {"群", mention + "群聊", "{" + mention + "群}聊"},
        {"", draft + "hello world", "{" + draft + "}hello world"},
        {"absent", "hello world", "hello world"},
    };
    for (const Case& c : cases) {
        // The search text is in place before the subtitle is set, and the preview is read after
        // both. Below, the subtitle is set again after the search text changes.
        row->setSearchContent(c.search);
        row->setSubtitle(c.text);
        EXPECT_EQ(describePreview(row->lbSubTitle->attributedText()), c.shown) << c.search << " in " << c.text;
    }

    // On screen: red ink only while a search text is found.
    row->setSearchContent("world");
    row->setSubtitle("[图片] world");
    driver->layout();
    const Rect label = row->lbSubTitle->frameInWindow();
    // A loose lower bound, so the check does not hang on glyph shapes. The count without a search
    // text has to be exactly zero, over the same rectangle.
    EXPECT_GT(PixelProbe(window->snapshot()).count(label, contactRowIsRedInk), 10);
    row->setSearchContent("");
    row->setSubtitle("[图片] world");
    driver->layout();
    EXPECT_EQ(PixelProbe(window->snapshot()).count(label, contactRowIsRedInk), 0);
}

TEST_F(ContactRowCellTest, TheRoleTextShowsForEveryRoleButTheOrdinaryMembers) {
    // The cases spell the ordinary role out in Chinese. Under another language that row would test
    // an unknown role instead of the hidden one, so the test stops here.
    ASSERT_EQ(localized("ZPGroup_RoleNormal"), "普通成员");
    struct Case {
        std::string role;
        bool shown;
    };
    // In this order: a shown role is hidden again by the next row's.
    const std::vector<Case> cases = {
        {"群主", true}, {"", false}, {"管理员", true}, {"普通成员", false}, {"群主", true},
    };
    for (const Case& c : cases) {
        row->setPositionTitle(c.role);
        // The getter gives back the role as it was set, also for the rows whose label is hidden.
        EXPECT_EQ(row->positionTitle(), c.role);
        EXPECT_EQ(!row->positionLabel->isHidden(), c.shown) << c.role;
        if (c.shown) {
            EXPECT_EQ(row->positionLabel->text(), c.role);
        }
    }
    // The label starts 60 points from the right edge and is 50 wide, which leaves a margin of 10:
    // on a 375-point screen it runs from 315 to 365.
    EXPECT_EQ(row->positionLabel->frame(), Rect(platform::Screen::width() - 60, 0, 50, 60));
}

namespace {

// Sections of contact rows; each row tells the cell its place.
class ContactRowSections : public platform::TableViewDataSource {
public:
    // One entry per section, holding its number of rows. The table test reads the same vector for
    // its loop bounds.
    std::vector<int> rows{2, 3};
    int numberOfSections(platform::TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRows(platform::TableView&, int section) override { return rows[static_cast<size_t>(section)]; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell("contact"));
        // The new cell carries the identifier that the dequeue above asks for; with another one
        // the table could not hand it out again.
        if (!cell) cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, "contact");
        cell->setTitle("row " + path.toString());
        cell->setSubtitle(localized("ZP_Draft") + "hello");
        cell->setForTimeLabel("12:30");
        // Row 0 gets "0", which hides the badge, and rows 1 and 2 get "3" and "6".
        cell->setBage(std::to_string(path.row * 3));
        // Rows without a role still set the empty text, so a reused cell drops the role of the row
        // it showed before.
        cell->setPositionTitle(path.row == 1 ? "群主" : "");
        cell->setLineDisplayOrHidden(path);
        return cell;
    }
};

} // namespace

TEST_F(ContactRowCellTest, TheTopLineShowsOnTheFirstRowOfEachSection) {
    // The fixture's row lies at y = 100 to 164, inside the table's area, so it is taken out first.
    row->removeFromSuperview();
    auto sections = std::make_shared<ContactRowSections>();
    // Two headers of 20 and five rows of 64 make 360 points. They fit into 500 without scrolling,
    // so there is a cell on screen for each path the loop asks for.
    auto table = add(std::make_shared<platform::TableView>(Rect(0, 0, platform::Screen::width(), 500)));
    table->setRowHeight(64);
    table->setSectionHeaderHeight(20);
    // The table draws no lines of its own that could be taken for the cell's.
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setDataSource(sections);
    table->reloadData();
    driver->layout();
    driver->writeSnapshot("sections");
    const PixelProbe probe(window->snapshot());
    for (int section = 0; section < 2; ++section) {
        for (int r = 0; r < sections->rows[static_cast<size_t>(section)]; ++r) {
            auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table->cellForRowAtIndexPath({section, r}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->topLine->isHidden(), r != 0) << section << "." << r;
            EXPECT_EQ(cell->topLine->frame(), Rect(0, 0, platform::Screen::width(), 0.5));
            EXPECT_EQ(cell->lineView->frame(), Rect(0, 63.5, platform::Screen::width(), 0.5));
            // The top line is drawn in the separator's grey.
            const Rect top = cell->topLine->frameInWindow();
            // 0.2 lies inside the half-point line. The separator of the row above ends where this
            // row begins, so it cannot colour the sample.
            const Color shown = probe.at({200, top.y() + 0.2});
            // Both sides are booleans, so the check also fails when a later row shows the grey.
            // Plain white is 0.1 away, well past the tolerance.
            EXPECT_EQ(PixelProbe::near(shown, Color::white(0.9), 0.03), r == 0)
                << section << "." << r << ": " << PixelProbe::describe(shown);
        }
    }
}

TEST_F(ContactRowCellTest, TheBadgeIsASquareOfTwentyOnTheAvatarsCorner) {
    row->setBage("3");
    driver->layout();
    EXPECT_FALSE(row->bageNumber->isHidden());
    // The square is centred on the avatar's top right corner: with the avatar at (16, 12) and 48
    // wide the corner is (64, 12), and half of 20 less on both axes gives (54, 2).
    EXPECT_EQ(row->bageNumber->frame(), Rect(54, 2, 20, 20));
    EXPECT_EQ(row->bageNumber->qv_lb->font().pointSize(), 13);
    // Muting shows the icon and leaves the badge red.
    row->setIsNotPush(true);
    EXPECT_FALSE(row->notPushImageView->isHidden());
    const PixelProbe probe(window->snapshot());
    const Rect badge = row->bageNumber->frameInWindow();
    // Three points in from the left edge at mid-height is fill, to the left of the digit.
    EXPECT_TRUE(PixelProbe::near(probe.at({badge.x() + 3, badge.midY()}), Color::fromRgb(0xFF5651), 0.03))
        << PixelProbe::describe(probe.at({badge.x() + 3, badge.midY()}));
    row->setBage("0");
    EXPECT_TRUE(row->bageNumber->isHidden());
}

TEST_F(ContactRowCellTest, TheNameAndTheVerticalLineFollowTheAvatarInBothLayouts) {
    const double w = platform::Screen::width();
    struct Case {
        bool small;
        Rect avatar;
        Rect titleAtOnce;
        Rect separatorAtOnce;
    };
    // The frames set directly by setIsSmall differ from those of the next layout pass, so both
    // stages are checked.
    const std::vector<Case> cases = {
        {true, Rect(13, 13, 35, 35), Rect(71, 19, w - 100 - 48 - 14, 34), Rect(62, 53.5, w, 0.5)},
        {false, Rect(16, 12, 48, 48), Rect(76, 14, w - 100 - 64 - 12, 24), Rect(78, 63.5, w, 0.5)},
    };
    for (const Case& c : cases) {
        row->setIsSmall(c.small);
        EXPECT_EQ(row->isSmall(), c.small);
        EXPECT_EQ(row->headImageView->frame(), c.avatar);
        EXPECT_EQ(row->lbTitle->frame(), c.titleAtOnce);
        EXPECT_EQ(row->lineView->frame(), c.separatorAtOnce);
        // Marks the row so that the pass lays it out anew even if no setter asked for it.
        row->setNeedsLayout();
        driver->layout();
        const double lineX = c.avatar.maxX() + 10;
        EXPECT_EQ(row->verticalLine->frame(), Rect(lineX, 0, 0.5, 64)) << c.small;
        // The avatar's right edge cancels out, so the name ends at w - 93.5 in both layouts. For
        // the small one that is 68.5 + (w - 162), for the large one 84.5 + (w - 178).
        EXPECT_EQ(row->lbTitle->frame(), Rect(lineX + 10.5, 0, w - 114 - c.avatar.maxX(), 64)) << c.small;
        EXPECT_EQ(row->lineView->frame(), Rect(0, 63.5, w, 0.5)) << c.small;
        EXPECT_EQ(row->bageNumber->frame().origin, Point(c.avatar.maxX() - 10, c.avatar.y() - 10)) << c.small;
    }
}

TEST_F(ContactRowCellTest, QuickReplyReachesOnlyMethodsThatTakeThisKindOfRow) {
    auto list = std::make_shared<RowCellRecorder>();
    row->delegate = list;
    row->userId = "10000300";
    // Storing a method for the other kind of row is accepted; the mismatch shows when the reply is
    // sent, and then nothing is called.
    row->didReplay = &RowCellRecorder::cardQuickReply;
    row->QV_didQuickReply();
    EXPECT_TRUE(list->replied.empty()) << "a method for the conversation cards";
    row->didReplay = &RowCellRecorder::quickReply;
    row->QV_didQuickReply();
    ASSERT_EQ(list->replied.size(), 1u);
    EXPECT_EQ(list->replied[0], row.get());
}
