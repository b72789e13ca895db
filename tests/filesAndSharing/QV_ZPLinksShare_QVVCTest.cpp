// The page menu sheet: its rows laid out by the screen's width (the
// WeChat entries only when given), sliding in and out on the run loop's
// clock; a tap on the panel keeps it, on the cover or Cancel closes it.

#include "MenuTestSupport.h"

#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPConstant.h"

namespace {

class LinksShareTest : public MenuTest {
protected:
    // A sheet over the page's view whose entries count their calls into
    // `called`, the WeChat ones only with `weChat`.
    std::shared_ptr<QV_ZPLinksShare_QVVC> showSheet(bool weChat) {
        auto sheet = std::make_shared<QV_ZPLinksShare_QVVC>();
        sheet->titleStr = "pages.test";
        auto count = [this](const char* name) { return [this, name] { called.push_back(name); }; };
        sheet->onSend = count("send");
        sheet->onShare = count("share");
        sheet->onCollection = count("collection");
        sheet->onSafari = count("safari");
        sheet->onReport = count("report");
        sheet->onPasteboard = count("pasteboard");
        sheet->onUpdate = count("update");
        sheet->onSearch = count("search");
        sheet->onTextType = count("textType");
        if (weChat) {
            sheet->onWXSend = count("wxSend");
            sheet->onWXShare = count("wxShare");
        }
        page->view()->addSubview(sheet->view());
        settle(0.35);
        return sheet;
    }
    // The captions of a row's entries, in order.
    static std::vector<std::string> captions(const platform::ScrollView& row) {
        std::vector<std::string> out;
        for (const auto& entry : row.subviews()) {
            for (const auto& part : entry->subviews()) {
                if (auto label = std::dynamic_pointer_cast<platform::Label>(part)) out.push_back(label->text());
            }
        }
        return out;
    }
    static std::vector<std::string> texts(const std::vector<std::string>& keys) {
        std::vector<std::string> out;
        for (const auto& key : keys) out.push_back(localized(key));
        return out;
    }
    // A tap on the image of the entry with that caption.
    bool tapEntry(const std::string& caption) {
        auto label = driver->findByText(caption);
        if (!label || !label->superview()) return false;
        return driver->tap(*label->superview()->subviews().front());
    }
    std::vector<std::string> called;
};

TEST_F(LinksShareTest, RowsFollowTheScreenWidthWithAndWithoutTheWeChatEntries) {
    open();
    // The row arithmetic on a 375-point screen: gap 13.
    EXPECT_EQ(QV_ZPLinksShare_QVVC::entryGap(375), 13);
    struct Layout {
        size_t count;
        std::vector<double> xs;
        double contentWidth;
    };
    for (const Layout& row : std::vector<Layout>{{4, {13, 86, 159, 232}, 305},
                                                 {5, {13, 86, 159, 232, 305}, 378},
                                                 {6, {13, 86, 159, 232, 305, 378}, 451},
                                                 {7, {13, 86, 159, 232, 305, 378, 451}, 524}}) {
        SCOPED_TRACE(row.count);
        const auto layout = QV_ZPLinksShare_QVVC::rowLayout(375, row.count);
        EXPECT_EQ(layout.xs, row.xs);
        EXPECT_EQ(layout.contentWidth, row.contentWidth);
    }
    // The sheet itself: four entries in the first row, six with WeChat,
    // five in the second; the WeChat two after collect, the rest in order.
    struct Sheet {
        bool weChat;
        std::vector<std::string> firstRow;
    };
    const std::vector<Sheet> sheets = {
        {false, {"ZPSendToFriend", "ZP_ShareLifeCircle", "ZP_Collection", "ZP_OpenInSafari"}},
        {true,
         {"ZPSendToFriend", "ZP_ShareLifeCircle", "ZP_Collection", "ZPSendToWXFriend", "ZP_ShareLifeWXCircle",
          "ZP_OpenInSafari"}},
    };
    for (const Sheet& expected : sheets) {
        SCOPED_TRACE(expected.weChat);
        auto sheet = showSheet(expected.weChat);
        const auto layout = QV_ZPLinksShare_QVVC::rowLayout(375, expected.firstRow.size());
        EXPECT_EQ(entryXs(*sheet->firstRow), layout.xs);
        EXPECT_EQ(sheet->firstRow->contentSize().width, layout.contentWidth);
        EXPECT_EQ(captions(*sheet->firstRow), texts(expected.firstRow));
        EXPECT_EQ(entryXs(*sheet->secondRow), (std::vector<double>{13, 86, 159, 232, 305}));
        EXPECT_EQ(sheet->secondRow->contentSize().width, 378);
        EXPECT_EQ(captions(*sheet->secondRow)[1], localized("ZPLinksShare_CopyLink"));
        ASSERT_TRUE(tapEntry(localized("ZP_Collection")));
        EXPECT_EQ(called, (std::vector<std::string>{"collection"}));
        called.clear();
        if (expected.weChat) {
            clock->advance(1.1); // past the image buttons' tap guard
            ASSERT_TRUE(tapEntry(localized("ZPSendToWXFriend")));
            EXPECT_EQ(called, (std::vector<std::string>{"wxSend"}));
            called.clear();
        }
        sheet->hideShareView();
        settle(0.35);
        EXPECT_FALSE(sheet->view()->superview());
    }
}

TEST_F(LinksShareTest, SlidesUpAndTheCoverOrCancelClosesItButThePanelDoesNot) {
    open();
    auto sheet = showSheet(false);
    // The panel ends at the screen's bottom, 393 high under a tall status
    // bar, over a 40 % black cover naming the host.
    EXPECT_EQ(sheet->bigH, 393);
    EXPECT_EQ(sheet->bigView->frame(), platform::Rect(0, 812 - 393, 375, 393));
    std::string header = localized("ZP_ThisPageProvidedBy%@");
    header.replace(header.find("%@"), 2, "pages.test");
    EXPECT_TRUE(driver->findByText(header));
    driver->writeSnapshot("shown");
    // The panel's grey beside the first entry; the cover darkens the page's
    // white above it.
    const PixelProbe shown(AppDelegate::shared().window->snapshot(1));
    EXPECT_TRUE(PixelProbe::near(shown.at({5, 812 - 393 + 50}), platform::Color::fromRgb(0xE2E2E2)));
    const platform::Color cover = shown.at({20, 300});
    EXPECT_LT(cover.red + cover.green + cover.blue, 3 * 0.7);

    // Between the entries of the first row, and on the header line.
    const double rowY = sheet->firstRow->frameInWindow().origin.y;
    driver->tapAt({80, rowY + 95});
    driver->tapAt({187, sheet->bigView->frame().origin.y + 5});
    settle(0.35);
    EXPECT_TRUE(sheet->view()->superview());
    EXPECT_TRUE(called.empty());

    // The cover above the panel.
    driver->tapAt({187, 100});
    settle(0.35);
    EXPECT_FALSE(sheet->view()->superview());

    auto again = showSheet(false);
    ASSERT_TRUE(driver->tapAt(driver->frameInWindow(*driver->findByText(localized("ZP_Cencal"))).center()));
    // Half-way the panel is still on its way down.
    clock->advance(0.15);
    EXPECT_TRUE(again->view()->superview());
    settle(0.2);
    EXPECT_FALSE(again->view()->superview());
    EXPECT_TRUE(called.empty());
}

} // namespace
