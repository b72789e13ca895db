// The XMPP node list overlay: its table, its rows and the pick.

#include "../ApiTestSupport.h"
#include "QV_SelectNode_QVView.h"
#include "UIFactory.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Puts three nodes into the shared server configuration before a test opens the overlay, which
// builds its rows from them. The tests then look at the table, tap rows through the driver and
// check what the callback receives and whether the overlay is still on screen.
class SelectNodeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        resetApiSharedObjects();
        UIFactory::resetForTesting();
        // The entries differ on purpose: the second has no name and gives its port as text instead
        // of a number, and must still get a row and be handed over when picked.
        ZPServer::sharedServer().config->nodesInfoList = json::parse(R"([
            {"nodeIp": "a.test", "nodePort": 5222, "nodeName": "North"},
            {"nodeIp": "b.test", "nodePort": "5223"},
            {"nodeIp": "c.test", "nodePort": 5224, "nodeName": "South"}])");
    }
    void TearDown() override {
        resetApiSharedObjects();
        UIFactory::resetForTesting();
        appHome_.reset();
        UiTest::TearDown();
    }

    // The layout pass comes before the overlay is returned, since the tests ask for visible rows
    // and cells straight away.
    std::shared_ptr<QV_SelectNode_QVView> showOverlay() {
        auto overlay = add(QV_SelectNode_QVView::initWithFrame(platform::Screen::bounds()));
        driver->layout();
        return overlay;
    }

    // Reads only the rows on screen, which is the whole list here as the card is tall enough for
    // all three.
    static std::vector<std::string> rowTexts(platform::TableView& table) {
        std::vector<std::string> texts;
        for (const auto& path : table.indexPathsForVisibleRows())
            texts.push_back(table.cellForRowAtIndexPath(path)->textLabel()->text());
        return texts;
    }

    std::optional<TemporaryAppHome> appHome_;
};

class SelectNodeViewShortStatusBarTest : public SelectNodeViewTest {
protected:
    // Only the screen differs from the base fixture; nodes and setup stay the same.
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

} // namespace

TEST_F(SelectNodeViewTest, ACardWithOneRowPerNode) {
    auto overlay = showOverlay();
    EXPECT_EQ(overlay->frame(), platform::Screen::bounds());
    EXPECT_EQ(overlay->backgroundColor(), platform::Color::blackColor().withAlpha(0.3));

    auto& factory = UIFactory::sharedUIFactory();
    const auto& table = *overlay->qv_listTable;
    // The height fits the rows exactly, 3 nodes of 45 points making 135, and the width leaves the
    // same inset on both sides.
    EXPECT_EQ(table.frame(), platform::Rect(factory.globelEdgeInset, 165,
                                            platform::Screen::width() - 2 * factory.globelEdgeInset, 135));
    EXPECT_EQ(table.separatorStyle(), platform::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table.cornerRadius(), factory.cardCornerRadius);
    EXPECT_EQ(table.borderColor(), factory.cardBorderColor);
    EXPECT_EQ(table.borderWidth(), factory.cardBorderWithd);

    // A node without a name keeps its row with an empty text, so row numbers still match positions
    // in the node list.
    EXPECT_EQ(rowTexts(*overlay->qv_listTable), (std::vector<std::string>{"North", "", "South"}));
    auto cell = overlay->qv_listTable->cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(cell->frame().height(), 45);
    EXPECT_EQ(cell->textLabel()->textColor(), platform::Color::rgba(0.2, 0.2, 0.2));
    EXPECT_EQ(cell->textLabel()->font(), platform::Font::named("PingFangSC-Regular", 14));
}

TEST_F(SelectNodeViewShortStatusBarTest, TheCardStartsHigherUnderAShortStatusBar) {
    auto overlay = showOverlay();
    // 24 points higher than the 165 on the default screen.
    EXPECT_EQ(overlay->qv_listTable->frame().y(), 141);
}

TEST_F(SelectNodeViewTest, TappingARowClosesTheOverlayAndHandsOverTheNode) {
    auto overlay = showOverlay();
    std::vector<json> picked;
    bool goneWhenCalled = false;
    overlay->setQv_SelectNodeBlock([&](const json& node) {
        picked.push_back(node);
        // Notes, while the callback runs, whether the overlay has already left its superview: it
        // must be removed before the node is handed over, not after.
        goneWhenCalled = overlay->superview() == nullptr;
    });
    ASSERT_TRUE(driver->tap(overlay->qv_listTable->cellForRowAtIndexPath({0, 1})));
    driver->settle();
    ASSERT_EQ(picked.size(), 1u);
    // Row 1 is the nameless node, so the pick goes by position and hands over the node's own data,
    // not the row's text.
    EXPECT_EQ(picked[0]["nodeIp"], "b.test");
    EXPECT_TRUE(goneWhenCalled);
    EXPECT_EQ(driver->findByClass("QV_SelectNode_QVView"), nullptr);
}

TEST_F(SelectNodeViewTest, WithoutACallbackATapDoesNothing) {
    auto overlay = showOverlay();
    // With no block set there is nobody to hand the node to, so the overlay has to stay open.
    driver->tap(overlay->qv_listTable->cellForRowAtIndexPath({0, 2}));
    driver->settle();
    EXPECT_EQ(driver->findByClass("QV_SelectNode_QVView"), overlay);
    // Touching the dimmed backdrop does not close it either.
    driver->tapAt({10, 10});
    // The point (10, 10) lies well above the card, which starts at 165, so the touch lands on the
    // backdrop.
    EXPECT_EQ(driver->findByClass("QV_SelectNode_QVView"), overlay);
}
