// The opened red packet's pop-up over the window: the sender, greeting and
// the user's own share filled alike from either form of the data, an amount
// past the reach of a 32-bit float shown exactly, no amount for someone who
// took no share, the bounce in and the shrink away on the manual clock with
// the pop-up gone after it, and the detail it opens.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPOpenRedPacket_QVVC.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UserDefaults.h"
#include "ZPServer.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using PopUp = QV_ZPOpenRedPacket_QVVC;
using json = nlohmann::json;

class OpenedRedPacketTest : public WalletScreensTest {
protected:
    // The "data" of a red-packet reply: Ann's lucky packet, taken by Bob
    // and, with `withMe`, by me (131,072.01 as a number).
    json packetData(bool withMe) const {
        json list = json::array({{{"id", "r1"}, {"redId", "rp1"}, {"userId", 30002}, {"userName", "Bob"},
                                  {"money", "0.50"}, {"time", 1700000100}}});
        if (withMe)
            list.push_back({{"id", "r2"}, {"redId", "rp1"}, {"userId", me()}, {"userName", "Me"},
                            {"money", 131072.01}, {"time", 1700000200}});
        return {{"packet",
                 {{"id", "rp1"}, {"userId", "30001"}, {"userName", "Ann"}, {"greetings", "Good luck"}, {"type", 2},
                  {"money", "131072.51"}, {"count", 2}, {"receiveCount", 2}, {"over", 0}, {"status", 2}}},
                {"list", list}};
    }
    std::shared_ptr<PopUp> show(const json& dict) {
        auto popUp = std::make_shared<PopUp>();
        popUp->init();
        popUp->qv_dataDict = dict;
        popUp->show();
        return popUp;
    }
    // Moves the manual clock on and runs what became due.
    void step(double seconds) {
        clock->advance(seconds);
        platform::RunLoop::main().runOnce(0);
    }
    static double scaleOf(const platform::View& view) { return view.presentationTransform().a; }
};

TEST_F(OpenedRedPacketTest, EitherFormOfTheDataFillsTheCardAlike) {
    const json data = packetData(true);
    const std::vector<std::pair<const char*, json>> forms = {
        {"the reply's data", data},
        {"the whole reply", {{"resultCode", 1}, {"data", data}}},
    };
    for (const auto& [what, dict] : forms) {
        auto popUp = show(dict);
        step(PopUp::kShowSeconds);
        EXPECT_EQ(popUp->qv_fromUserLabel->text(), "Ann") << what;
        EXPECT_EQ(popUp->qv_greetLabel->text(), "Good luck") << what;
        // Exact in fen: a 32-bit float would read 131072.02.
        EXPECT_EQ(popUp->qv_moneyLabel->text(), "131072.01") << what;
        EXPECT_FALSE(popUp->qv_moneyLabel->isTruncated()) << what;
        EXPECT_EQ(popUp->qv_unitLabel->text(), text("ZP_ChinaMoney")) << what;
        ASSERT_TRUE(popUp->qv_packetObj) << what;
        EXPECT_EQ(popUp->qv_packetListArray.size(), 2u) << what;
        const auto card = popUp->qv_centerRedPView->frameInWindow();
        EXPECT_EQ(card.size, platform::Size(240, 288)) << what;
        EXPECT_EQ(card.center(), platform::Screen::bounds().center()) << what;
        EXPECT_TRUE(popUp->qv_centerRedPView->image()) << what << ": the card's picture is missing";
        popUp->QV_doRemove();
    }
}

TEST_F(OpenedRedPacketTest, SomeoneWhoTookNoShareSeesNoAmount) {
    auto popUp = show(packetData(false));
    step(PopUp::kShowSeconds);
    EXPECT_EQ(popUp->qv_fromUserLabel->text(), "Ann");
    EXPECT_EQ(popUp->qv_moneyLabel->text(), "");
    popUp->QV_doRemove();
}

TEST_F(OpenedRedPacketTest, ItBouncesInShrinksAwayAndIsGoneAfterThreeTenths) {
    driver->layout();
    const PixelProbe before(window->snapshot());
    std::weak_ptr<PopUp> weak;
    std::shared_ptr<platform::View> root;
    {
        auto popUp = show(packetData(true));
        weak = popUp;
        root = popUp->view();
    }
    auto popUp = weak.lock();
    ASSERT_TRUE(popUp) << "the pop-up holds itself while shown";
    EXPECT_EQ(root->superview().get(), window.get());
    const auto& card = *popUp->qv_centerRedPView;
    EXPECT_NEAR(scaleOf(card), 0.1, 0.01);
    step(PopUp::kShowSeconds / 3);
    EXPECT_NEAR(scaleOf(card), 1.2, 0.01);
    step(PopUp::kShowSeconds / 3);
    EXPECT_NEAR(scaleOf(card), 0.9, 0.01);
    step(PopUp::kShowSeconds / 3 + 0.01);
    EXPECT_EQ(card.presentationTransform(), platform::AffineTransform::identity());

    // Rendered: the dimmed screen around the red card, the amount in yellow.
    driver->layout();
    const PixelProbe probe(window->snapshot());
    const auto frame = card.frameInWindow();
    const auto red = probe.at({frame.x() + 20, frame.maxY() - 12});
    EXPECT_GT(red.red, 0.7) << PixelProbe::describe(red);
    EXPECT_LT(red.green, 0.4) << PixelProbe::describe(red);
    // Outside the card the screen is dimmed by black at 0.15.
    const platform::Point outside{frame.x() - 10, frame.y()};
    const auto under = before.at(outside);
    const platform::Color dimmed = platform::Color::rgba(under.red * 0.85, under.green * 0.85, under.blue * 0.85, 1);
    EXPECT_TRUE(PixelProbe::near(probe.at(outside), dimmed, 0.02)) << PixelProbe::describe(probe.at(outside));
    const auto amount = popUp->qv_moneyLabel->frameInWindow();
    EXPECT_GT(probe.count(amount, [](platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue < 0.2; }), 20);
    driver->writeSnapshot();

    // Closing: the dimming goes at once, the view shrinks for 0.3 s.
    ASSERT_TRUE(driver->tap(popUp->qv_closeButton));
    EXPECT_EQ(popUp->qv_blackBgView->alpha(), 0);
    step(PopUp::kCloseSeconds / 2);
    EXPECT_GT(scaleOf(*root), 0.1);
    EXPECT_LT(scaleOf(*root), 1);
    step(PopUp::kCloseSeconds / 2 - 0.01);
    EXPECT_TRUE(root->superview());
    EXPECT_TRUE(popUp->holdsItself());
    step(0.02);
    EXPECT_FALSE(root->superview());
    EXPECT_FALSE(popUp->holdsItself());
    popUp.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(OpenedRedPacketTest, TheDetailButtonOpensTheDetailAsNoGroupAndCloses) {
    const json dict = {{"resultCode", 1}, {"data", packetData(true)}};
    auto popUp = show(dict);
    step(PopUp::kShowSeconds);
    ASSERT_TRUE(driver->tap(popUp->qv_detailButton));
    settle();
    auto detail = top<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail);
    EXPECT_FALSE(detail->isGroup);
    EXPECT_EQ(detail->qv_dataDict, dict);
    EXPECT_FALSE(popUp->view()->superview());
    EXPECT_FALSE(popUp->holdsItself());
}

TEST_F(OpenedRedPacketTest, InEveryLanguageTheCardsTextsFitOnTheCard) {
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        // No packet in the data: the card keeps its first texts.
        auto popUp = show(json::object());
        step(PopUp::kShowSeconds);
        driver->layout();
        EXPECT_TRUE(popUp->qv_centerRedPView->image());
        for (const auto& label : {popUp->qv_fromUserLabel, popUp->qv_greetLabel, popUp->qv_unitLabel,
                                  popUp->qv_detailButton->titleLabel()}) {
            EXPECT_FALSE(label->text().empty());
            EXPECT_FALSE(label->isTruncated()) << label->text();
        }
        EXPECT_LE(popUp->qv_unitLabel->frame().maxX(), PopUp::kCardWidth);
        popUp->QV_doRemove();
    }
    platform::UserDefaults::standard().set("kLocalLanguage", nlohmann::json());
    QV_ZPConstant::resetForTesting();
}

} // namespace
