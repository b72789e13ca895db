// The red packet's opening card on the app's window against the loopback
// API server, on the run loop's manual clock: its place on the screen and
// its gold texts (rendered), the bounce it comes in with, the detail link
// only the sender sees, the open request 0.9 s after the tap with the id
// alone (none when the card is closed first), the slide to the details
// after a success, the refusal's toast and hand-back, the button usable
// again after a connection error, a late reply that still reaches the
// block but opens nothing, and a late refusal or lost connection that only
// ends the wait.

#include "TransferTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPConnection.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "RedPacketView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TestRun.h"
#include "UserDefaults.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

// Drives the red packet card from its bounce to the details page, with the clock and the network
// kept apart. showCard() builds a card whose block records into handed and lets the bounce finish;
// tapOpenAndSend() taps and moves the clock to the request's departure. From there waitStill() and
// pump() let real replies arrive while the clock stands, so a timed step such as the slide begins
// but does not advance until a test calls advance(). Requests add up over a test, so each further
// open passes the total expected so far.
class RedPacketCardTest : public TransferScreensTest {
protected:
    static constexpr const char* kOpenPath = "/redPacket/openRedPacket";
    static constexpr const char* kPacketId = "rp-7";

    // One call of the card's block. The calls are kept in order, so their number shows whether a
    // reply was handed back twice.
    struct HandedBack {
        Json reply;
        bool opened;
    };

    // The "redPacket/getRedPacket" data of a packet from `sender`.
    static Json packetInfo(const Json& sender = kPeer) {
        // The sender is Json so that a case can give the id as a number, a text or null, as the
        // link test does.
        return Json{{"packet", {{"id", kPacketId}, {"userId", sender}, {"userName", "Bob"}, {"greetings", "恭喜发财"}}}};
    }
    // The data of a successful open.
    static Json openedData() {
        // Differs from packetInfo() on purpose of comparison: it has a list and no greetings, so a
        // details page shows by its data whether it was given the reply or the packet's first
        // information.
        return Json{{"packet", {{"id", kPacketId}, {"userId", kPeer}, {"userName", "Bob"}, {"over", 0.5}}},
                    {"list", Json::array({{{"userId", kMe}, {"money", 0.5}}})}};
    }

    // A card made as the chat makes it, shown, its bounce over.
    std::shared_ptr<RedPacketView> showCard(const Json& info = packetInfo(), bool group = false) {
        auto card = RedPacketView::initWithRedPacketInfo(info);
        card->isGroup = group;
        // The block writes to the fixture and not to the card, so a reply that comes after the
        // card is destroyed can still be recorded.
        card->redPocketBlock = [this](const Json& reply, bool opened) { handed.push_back({reply, opened}); };
        card->showRedPacket();
        // Ends the bounce before anything is tapped or measured, because the card is drawn at a
        // changing scale until then.
        advance(RedPacketView::kShowDuration);
        driver->layout();
        return card;
    }
    // A card counts as closed once it has no superview, even while a test still holds it.
    static bool shown(const RedPacketView& card) { return card.superview() != nullptr; }

    // Runs the loop for real time with the clock standing still.
    void pump(double seconds = 0.15) { settle(seconds, 0); }
    // With the clock still, waiting for a reply cannot also run out a delay or finish a slide,
    // which keeps the timed checks exact.
    bool waitStill(const std::function<bool()>& done) { return runUntil(done, 5, 0); }

    // Taps the open button and lets the clock reach the request's
    // departure; true once the server has it.
    bool tapOpenAndSend(RedPacketView& card, size_t asked = 1) {
        // A tap that hits nothing returns false at once, instead of waiting for a request that
        // cannot come.
        if (!driver->tap(card.openButton)) return false;
        advance(RedPacketView::kOpenDelay);
        return waitStill([&] { return http.requestsTo(kOpenPath).size() >= asked; });
    }
    // Whether the button turns and takes no taps.
    static bool turning(const RedPacketView& card) {
        // Needs both signs together, so its being false does not prove that both have ended; the
        // connection error test checks the button's taps separately.
        return card.openButton->imageView()->isAnimating() && !card.openButton->isUserInteractionEnabled();
    }
    size_t stackDepth() const { return AppDelegate::shared().navigation->subViews().size(); }

    std::vector<HandedBack> handed;
};

// The uniform scale a view is drawn with now.
double drawnScale(const platform::View& view) { return view.presentationTransform().a; }

// The tolerance is wide, so glyph pixels slightly mixed with the red ground are counted as well.
bool redPacketCardGold(Color c) { return PixelProbe::near(c, Color::fromRgb(0xFFE2B1), 0.12); }

} // namespace

ZPCHAT_TEST_TIME_LIMIT("RedPacketCardTest", 60);

// The first half compares plain frames on two screen sizes without showing the card; the second
// shows it and reads the colours from the rendered window.
TEST_F(RedPacketCardTest, TheCardSitsByTheScreensStatusBarAndShowsTheSenderInGoldOnRed) {
    struct Case {
        const char* profile;
        platform::ScreenProfile screen;
        Rect card;
    };
    // On phone58 the card starts at 118 and is 812 - 261 = 551 high; on phone47 it starts at 94
    // and is 667 - 203 = 464 high. The width and the left edge are the same on both.
    for (const Case& c : {Case{"phone58", platform::ScreenProfile::phone58(), Rect(25, 118, 325, 812 - 261)},
                          Case{"phone47", platform::ScreenProfile::phone47(), Rect(25, 94, 325, 667 - 203)}}) {
        SCOPED_TRACE(c.profile);
        platform::Screen::setProfile(c.screen);
        auto card = RedPacketView::initWithRedPacketInfo(packetInfo());
        const double h = c.card.height();
        EXPECT_EQ(card->frame(), platform::Screen::bounds());
        EXPECT_EQ(card->packetScrollView->frame(), c.card);
        EXPECT_EQ(card->packetScrollView->contentSize(), c.card.size);
        EXPECT_TRUE(card->packetScrollView->isPagingEnabled());
        EXPECT_FALSE(card->packetScrollView->isScrollEnabled());
        EXPECT_EQ(card->redPocketView->frame(), Rect(0, 0, 325, h));
        // The close button belongs to the card and not to the scroll view, so its frame is in the
        // card's coordinates and it stays usable when the picture inside is hidden.
        EXPECT_EQ(card->closeButton->superview().get(), card.get());
        EXPECT_EQ(card->closeButton->frame(), Rect(41, c.card.y() + 16, 28, 28));
        // The height h enters twice, so the button's place is not a fixed share of the card: 551 *
        // 463 / 812 is about 314.2 on phone58, and 464 * 376 / 667 is about 261.6 on phone47.
        EXPECT_EQ(card->openButton->frame(), Rect((375 - 142) / 2.0, h * (h - 88) / c.screen.size.height, 102, 102));
        EXPECT_EQ(card->checkDetailsLabel->frame(), Rect((325 - 140) / 2.0, h - 40 - 18, 140, 18));
        EXPECT_EQ(card->avatarView->frame(), Rect((325 - 50) / 2.0, 40, 50, 50));
        EXPECT_EQ(card->nameLabel->text(), "Bob");
        EXPECT_EQ(card->sentLabel->text(), "给你发了一个红包");
        EXPECT_EQ(card->tintLabel->text(), "恭喜发财");
    }
    // The profile is global and the loop ends on phone47, so it is set again before the card is
    // rendered.
    platform::Screen::setProfile(platform::ScreenProfile::phone58());

    auto card = showCard();
    const PixelProbe probe = rendered();
    for (const auto& label : {card->nameLabel, card->sentLabel, card->tintLabel}) {
        SCOPED_TRACE(label->text());
        const Rect line = label->frameInWindow();
        EXPECT_GT(probe.count(line, redPacketCardGold), 20) << "gold text";
        // Two points in from the label's corner, to read the ground beside the text and not the
        // text itself.
        const Color ground = probe.at({line.x() + 2, line.y() + 2});
        EXPECT_TRUE(ground.red > 0.75 && ground.green < 0.45 && ground.blue < 0.4) << PixelProbe::describe(ground);
    }
    // The dimmed window round the card.
    EXPECT_LT(probe.at({10, 60}).red, 0.55) << PixelProbe::describe(probe.at({10, 60}));
}

// A translation too long for its label would be cut off, so the width each text needs is compared
// with the width its label has.
TEST_F(RedPacketCardTest, InEveryLanguageTheFixedLineAndTheDetailLinkFitTheirLabels) {
    for (const char* language : {"zh", "big5", "en", "malay", "th"}) {
        SCOPED_TRACE(language);
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        // The language is stored first and the texts reset after it, so that the next card takes
        // its texts in the new language. The same pair at the end puts Chinese back for later
        // tests.
        QV_ZPConstant::resetForTesting();
        // Sent by the signed-in user, the one case in which the detail link is shown.
        auto card = RedPacketView::initWithRedPacketInfo(packetInfo(kMe));
        for (const auto& label : {card->sentLabel, card->checkDetailsLabel}) {
            ASSERT_FALSE(label->text().empty());
            // 1e4 points of width is far more than any label has, so the result is the width of
            // the text on one line.
            EXPECT_LE(label->sizeThatFits(platform::Size(1e4, label->frame().height())).width, label->frame().width())
                << label->text();
        }
    }
    platform::UserDefaults::standard().set("kLocalLanguage", "zh");
    QV_ZPConstant::resetForTesting();
}

// Reads the scale as drawn at chosen moments and not the view's final one. The close button lies
// outside the scroll view, so it needs the same bounce of its own and is checked beside it.
TEST_F(RedPacketCardTest, TheCardAndItsCloseButtonBounceInOverHalfASecond) {
    auto card = RedPacketView::initWithRedPacketInfo(packetInfo());
    card->showRedPacket();
    ASSERT_TRUE(shown(*card));
    struct Step {
        double at;
        double scale;
    };
    double now = 0;
    // The keyframes are 0.1, 1.2, 0.9 and 1. The moment 0.25 lies midway between 1/6 and 1/3, so a
    // straight run between them gives (1.2 + 0.9) / 2 = 1.05.
    for (const Step& s : {Step{0, 0.1}, Step{1.0 / 6, 1.2}, Step{0.25, 1.05}, Step{1.0 / 3, 0.9}, Step{0.6, 1}}) {
        SCOPED_TRACE(s.at);
        // The steps hold times since the showing, while advance() takes a difference: from 1/6 to
        // 0.25 it moves by 1/12.
        advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(drawnScale(*card->packetScrollView), s.scale, 0.01);
        EXPECT_NEAR(drawnScale(*card->closeButton), s.scale, 0.01);
        if (s.at == 0.25) driver->writeSnapshot("mid_bounce");
    }
    // The animation must be gone at the end and not merely finished, so that the views are left at
    // their own scale.
    EXPECT_FALSE(card->packetScrollView->animationForKey(RedPacketView::kShowAnimationKey));
}

// Checks who gets the link, then follows it. The tap closes the card and pushes the details at
// once, before the clock moves.
TEST_F(RedPacketCardTest, OnlyTheSenderSeesTheDetailLinkWhichOpensTheDetailsAnimated) {
    struct Case {
        const char* name;
        Json sender;
        bool link;
    };
    // The ids are compared as numbers: 10050, its text and "010050" are the same user. A null or
    // "bob" is no number and must match nobody.
    for (const Case& c : {Case{"my id as a number", 10050, true}, Case{"my id as text", kMe, true},
                          Case{"my id with a leading zero", "010050", true}, Case{"another user", kPeer, false},
                          Case{"no sender", nullptr, false}, Case{"a sender id that is no number", "bob", false}}) {
        SCOPED_TRACE(c.name);
        auto card = RedPacketView::initWithRedPacketInfo(packetInfo(c.sender));
        EXPECT_EQ(!card->checkDetailsLabel->isHidden(), c.link);
    }

    auto card = showCard(packetInfo(kMe), true);
    driver->writeSnapshot("sender_card");
    const Rect link = card->checkDetailsLabel->frameInWindow();
    EXPECT_GT(rendered().count(link, redPacketCardGold), 20) << "the link's gold text";
    EXPECT_EQ(card->checkDetailsLabel->text(), "查看领取详情>");
    const size_t depth = stackDepth();
    ASSERT_TRUE(driver->tap(card->checkDetailsLabel));
    EXPECT_FALSE(shown(*card));
    ASSERT_EQ(stackDepth(), depth + 1);
    auto detail = topScreen<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail);
    // The details get the information the card was made from, as no open reply exists on this way.
    EXPECT_EQ(detail->qv_dataDict, packetInfo(kMe));
    EXPECT_TRUE(detail->isGroup);
    // It slides in from the right.
    EXPECT_GT(detail->view()->presentationFrame().x(), 0);
    settleSlide();
    EXPECT_EQ(detail->view()->presentationFrame().x(), 0);
    // Looking at the details must not open the packet.
    EXPECT_TRUE(http.requestsTo(kOpenPath).empty());
}

// Pins down the moment of departure from both sides: nothing at 0.89 s, one request at 0.9 s.
TEST_F(RedPacketCardTest, TheOpenRequestLeavesNineTenthsOfASecondAfterTheTapWithTheIdAlone) {
    http.reply("POST", kOpenPath, ok(openedData()));
    auto card = showCard();
    ASSERT_TRUE(driver->tap(card->openButton));
    EXPECT_TRUE(turning(*card));
    const auto& frames = card->openButton->imageView()->animationImages();
    EXPECT_EQ(frames.size(), 11u);
    EXPECT_EQ(card->openButton->imageView()->animationDuration(), 1);
    // A repeat count of 0 means that the frames go round without end, so the button turns for as
    // long as the request takes.
    EXPECT_EQ(card->openButton->imageView()->animationRepeatCount(), 0);
    // Another tap does nothing while it turns.
    card->openRedPacket();

    advance(0.89);
    // Real time passes here with the clock at 0.89 s, so a request sent too early would have
    // reached the server before the next check.
    pump();
    EXPECT_TRUE(http.requestsTo(kOpenPath).empty());
    EXPECT_TRUE(turning(*card));
    // Eleven frames a second.
    EXPECT_EQ(card->openButton->imageView()->currentFrameIndex(), 9u);
    advance(0.01);
    ASSERT_TRUE(waitStill([&] { return !http.requestsTo(kOpenPath).empty(); }));
    const auto sent = http.requestsTo(kOpenPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("id"), kPacketId);
    EXPECT_EQ(sent[0].formValue("access_token"), kToken);
    EXPECT_TRUE(std::none_of(sent[0].form.begin(), sent[0].form.end(),
                             [](const auto& field) { return field.first == "money"; }));
    ASSERT_TRUE(waitStill([&] { return !handed.empty(); }));
    // Asked again after the reply has come, so a second request caused by the repeated
    // openRedPacket() would be counted too.
    EXPECT_EQ(http.requestsTo(kOpenPath).size(), 1u);
}

// The tap only starts a 0.9 s wait, so closing the card within it must call the request off as
// well as stop the button.
TEST_F(RedPacketCardTest, ClosingTheCardBeforeTheRequestLeavesSendsNothing) {
    http.reply("POST", kOpenPath, ok(openedData()));
    auto card = showCard();
    ASSERT_TRUE(driver->tap(card->openButton));
    advance(0.5);
    ASSERT_TRUE(driver->tap(card->closeButton));
    EXPECT_FALSE(shown(*card));
    EXPECT_FALSE(card->openButton->imageView()->isAnimating());
    // Goes 2 s further in small steps, well past the 0.9 s, with some real time after each step
    // for a request to arrive.
    for (int i = 0; i < 4; ++i) {
        advance(0.5);
        pump(0.05);
    }
    EXPECT_TRUE(http.requestsTo(kOpenPath).empty());
    EXPECT_TRUE(handed.empty());
}

// A success has two parts: the block gets the data as soon as the reply is in, but the details
// wait for the card's slide of 0.3 s.
TEST_F(RedPacketCardTest, ASuccessHandsTheDataBackAndPushesTheDetailsWhenTheCardHasSlidAway) {
    http.reply("POST", kOpenPath, ok(openedData()));
    auto card = showCard(packetInfo(), true);
    // Kept before the slide starts, as the halfway position is worked out from it.
    const Rect frame = card->packetScrollView->frame();
    const size_t depth = stackDepth();
    ASSERT_TRUE(tapOpenAndSend(*card));
    ASSERT_TRUE(waitStill([&] { return !handed.empty(); }));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].opened);
    // A success hands back the data alone, without the result code around it; a refusal hands back
    // the whole reply.
    EXPECT_EQ(handed[0].reply, openedData());
    EXPECT_EQ(card->packetDic, openedData());

    // Not before the slide is over.
    advance(0.15);
    pump(0.05);
    EXPECT_TRUE(shown(*card));
    // Half of the slide is over. The card travels up by the height of its centre: from y 118 with
    // height 551 the centre is at 393.5, so halfway the card stands at 118 - 196.75 = -78.75.
    EXPECT_NEAR(card->packetScrollView->presentationFrame().y(), frame.y() - (frame.y() + frame.height() / 2) / 2, 1);
    // Brings the slide to 0.29 s, where the card must still be there; the next 0.02 s takes it
    // past 0.3 s.
    advance(0.14);
    pump(0.05);
    EXPECT_TRUE(shown(*card));
    EXPECT_EQ(stackDepth(), depth);
    advance(0.02);
    pump(0.05);
    EXPECT_FALSE(shown(*card));
    ASSERT_EQ(stackDepth(), depth + 1);
    auto detail = topScreen<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail);
    // The page is given the reply's data and not the information the card was made from.
    EXPECT_EQ(detail->qv_dataDict, openedData());
    EXPECT_TRUE(detail->isGroup);
    // Pushed in place, without a slide.
    EXPECT_EQ(detail->view()->presentationFrame().x(), 0);
    EXPECT_EQ(handed.size(), 1u);
}

// On a refusal the card closes without a slide and no details open. The toast takes its text from
// resultMsg inside data; the outer "refused" is never shown.
TEST_F(RedPacketCardTest, ARefusalToastsTheServersWordClosesTheCardAndHandsTheReplyBackOnce) {
    struct Case {
        const char* name;
        Json reply;
        const char* toast; // none: nothing shown
    };
    const std::vector<Case> cases = {
        {"its word in the data", {{"resultCode", 0}, {"resultMsg", "refused"}, {"data", {{"resultMsg", "来晚了"}}}},
         "来晚了"},
        {"an empty word", {{"resultCode", 0}, {"resultMsg", "refused"}, {"data", {{"resultMsg", ""}}}}, nullptr},
        {"data without a word", {{"resultCode", 0}, {"resultMsg", "refused"}, {"data", {{"packet", {}}}}}, nullptr},
        {"no data", {{"resultCode", 0}, {"resultMsg", "refused"}}, nullptr},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        shell.toasts.clear();
        http.reply("POST", kOpenPath, TestReply::json(c.reply.dump()));
        auto card = showCard();
        // The count goes up before the call, because the requests of earlier cases stay on the
        // server's record.
        ASSERT_TRUE(tapOpenAndSend(*card, ++asked));
        ASSERT_TRUE(waitStill([&] { return !handed.empty(); }));
        pump();
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_FALSE(handed[0].opened);
        EXPECT_EQ(handed[0].reply, c.reply);
        EXPECT_FALSE(shown(*card));
        EXPECT_EQ(card->packetDic, c.reply);
        // The API client adds nothing of its own.
        EXPECT_FALSE(said("refused"));
        // With no word expected, both places where a toast could appear must be empty.
        if (c.toast) EXPECT_TRUE(said(c.toast)) << c.toast;
        else EXPECT_TRUE(driver->toastTexts().empty() && shell.toasts.empty());
        EXPECT_FALSE(topScreen<QV_ZPredPacketDetail_QVVC>());
        // Lets the time of a toast run out, so that one case's message is not found by the next.
        advance(3);
        pump(0.05);
    }

    // Nobody to hand it to: the card stays, its picture hidden, the close
    // button left.
    http.reply("POST", kOpenPath, TestReply::json(cases[3].reply.dump()));
    auto card = showCard();
    card->redPocketBlock = nullptr;
    ASSERT_TRUE(tapOpenAndSend(*card, ++asked));
    // Without a block nothing is added to handed, so the hidden picture is the sign that the reply
    // has been dealt with.
    ASSERT_TRUE(waitStill([&] { return card->redPocketView->isHidden(); }));
    EXPECT_TRUE(shown(*card));
    EXPECT_FALSE(card->closeButton->isHidden());
    ASSERT_TRUE(driver->tap(card->closeButton));
    EXPECT_FALSE(shown(*card));
}

// A lost connection is no answer from the server: the card stays open, nothing is handed back, and
// the same card can ask again.
TEST_F(RedPacketCardTest, AfterAConnectionErrorTheButtonStopsTurningAndASecondTapAsksAgain) {
    http.reply("POST", kOpenPath, TestReply::dropConnection());
    auto card = showCard();
    ASSERT_TRUE(tapOpenAndSend(*card));
    ASSERT_TRUE(waitStill([&] { return !card->isOpening(); }));
    pump();
    EXPECT_TRUE(shown(*card));
    EXPECT_FALSE(turning(*card));
    // Asked apart from turning(), which would already be false if only the animation had stopped.
    EXPECT_TRUE(card->openButton->isUserInteractionEnabled());
    EXPECT_TRUE(handed.empty());

    http.reply("POST", kOpenPath, ok(openedData()));
    ASSERT_TRUE(tapOpenAndSend(*card, 2));
    EXPECT_EQ(http.requestsTo(kOpenPath)[1].formValue("id"), kPacketId);
    ASSERT_TRUE(waitStill([&] { return !handed.empty(); }));
    EXPECT_TRUE(handed[0].opened);
}

// The packet has been opened on the server even though the card is closed, so the block must still
// learn of it, while no page may appear over what the user is doing now.
TEST_F(RedPacketCardTest, AReplyAfterTheCardClosedReachesTheBlockButOpensNothing) {
    TestReply late = ok(openedData());
    // The reply waits 0.4 s, which leaves time to close the card while the request is out.
    late.delaySeconds = 0.4;
    http.reply("POST", kOpenPath, late);
    const size_t depth = stackDepth();
    // Closed during the request: the card gone altogether (the request
    // keeps what hears its reply), or still held by someone.
    for (const bool keepCard : {false, true}) {
        SCOPED_TRACE(keepCard ? "card kept" : "card gone");
        handed.clear();
        auto card = showCard();
        ASSERT_TRUE(tapOpenAndSend(*card, keepCard ? 2 : 1));
        // (Called: the wait indicator over the window may take the taps.)
        card->closeRedPacket();
        EXPECT_FALSE(shown(*card));
        std::weak_ptr<RedPacketView> weak = card;
        if (!keepCard) {
            card.reset();
            // Proves that neither the running request nor a timer owns the card, so closing it and
            // letting go is enough to destroy it.
            EXPECT_TRUE(weak.expired());
        }
        ASSERT_TRUE(waitStill([&] { return !handed.empty(); }));
        EXPECT_TRUE(handed[0].opened);
        EXPECT_EQ(handed[0].reply, openedData());
        // Longer than the 0.3 s slide, so details that were still waiting for it would have been
        // pushed by now.
        advance(1);
        pump();
        EXPECT_EQ(stackDepth(), depth);
        EXPECT_FALSE(topScreen<QV_ZPredPacketDetail_QVVC>());
        EXPECT_EQ(handed.size(), 1u);
    }
}

// The counterpart of a late success: a refusal or a lost connection after the card is gone has
// nothing to tell the block, so it must end without a trace.
TEST_F(RedPacketCardTest, ALateRefusalOrLostConnectionAfterTheCardWentHandsNothingBackAndShowsNothing) {
    TestReply refused = TestReply::json(
        Json{{"resultCode", 0}, {"resultMsg", "refused"}, {"data", {{"resultMsg", "来晚了"}}}}.dump());
    TestReply lost = TestReply::dropConnection();
    // True while a connection for the open action is in the server object's list. With nothing
    // handed back or shown, this is the one sign that the reply has been heard.
    const auto openOut = [] {
        const auto& out = ZPServer::sharedServer().arrayConnections;
        return std::any_of(out.begin(), out.end(), [](const auto& c) { return c->action == zpendpoints::kRedPacketOpenRedPacket; });
    };
    const size_t depth = stackDepth();
    size_t asked = 0;
    // Goes over pointers so that the delay is set on the replies themselves, and the address tells
    // which of the two is running.
    for (TestReply* late : {&refused, &lost}) {
        SCOPED_TRACE(late == &refused ? "refused" : "connection lost");
        late->delaySeconds = 0.4;
        http.reply("POST", kOpenPath, *late);
        handed.clear();
        shell.toasts.clear();
        auto card = showCard();
        ASSERT_TRUE(tapOpenAndSend(*card, ++asked));
        // Makes sure that the request is seen while it is out; otherwise the wait for its end
        // below would succeed without having waited.
        ASSERT_TRUE(openOut());
        card->closeRedPacket();
        std::weak_ptr<RedPacketView> weak = card;
        card.reset();
        ASSERT_TRUE(weak.expired());
        // The request ends with its reply heard: neither the server's word
        // nor the API client's own message shows.
        ASSERT_TRUE(waitStill([&] { return !openOut(); }));
        pump();
        EXPECT_TRUE(handed.empty());
        EXPECT_TRUE(driver->toastTexts().empty() && shell.toasts.empty());
        EXPECT_EQ(stackDepth(), depth);
        EXPECT_FALSE(topScreen<QV_ZPredPacketDetail_QVVC>());
        advance(3);
        pump(0.05);
    }
}
