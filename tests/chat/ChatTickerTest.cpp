// The group chat's notice bar and ticker, the screenshot notice and the
// recent-photo send, on the real window and navigation stack, a real
// per-user database, the manual clock and, for the notice that goes out,
// Prosody with the partner's raw client.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "Image.h"
#include "Label.h"
#include "NavigationController.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "QV_ZPConstant.h"
#include "TableView.h"
#include "TextsShownCut.h"
#include "View.h"
#include "ZPChatComposer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

using Json = nlohmann::json;

// Runs the group chat screen end to end: a test opens a chat, gives it an announcement or stores
// messages, moves the manual clock, and then reads back label positions, pixels, table rows or
// what the partner received. The fixture's advance() drives the ticker's timer in small steps,
// while storeBurning() and storedOfType() write and count rows in a conversation's table. The
// chat, the window and the database are shared within a test, so later checks build on the state
// that earlier steps left.
constexpr double kTickerDay = 86400;
// Has to be wider than the ticker's window, since a text that fits is shown once and starts no
// timer.
const std::string kTickerLong =
    "Friday's dinner moves to the hall on the second floor; bring the tickets and the forms we sent last week";

class ChatTickerTest : public ChatScreenTest {
protected:
    std::shared_ptr<Chat> openTeam() { return openGroupChat(teamRow()); }
    // Advances the run loop's clock in ticks, running what falls due.
    void advance(double seconds) {
        // Repeated adding of 0.02 is not exact, so the small tolerance keeps a rounding error from
        // adding one more tick. A tick is half of the ticker's 0.04 s step (one point at 25 points
        // a second), so no step is skipped over.
        for (double t = 0; t < seconds - 1e-9; t += 0.02) {
            clock->advance(0.02);
            // Drains what fell due in this tick and stops at the first idle pass. The cap of 50
            // keeps work that posts itself again from hanging the test.
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
    }
    static double leftX(const Chat& chat) { return chat.leftLabel->frame().x(); }
    static double rightX(const Chat& chat) { return chat.rightLabel->frame().x(); }

    // A received read-once message in that conversation's table.
    MsgRef storeBurning(const std::string& id, const std::string& peer, bool group = false) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = "gone soon";
        // In a group the sender is a member and the receiver is the room; in a one-to-one chat the
        // peer sends to the signed-in user.
        m->fromUserId = group ? std::string("10070") : peer;
        m->toUserId = group ? peer : std::string(kMe);
        m->isGroup = group;
        m->isReadDel = 1;
        m->isSend = 1;
        m->timeSend = clock->wallNow() - 30;
        m->isTimeSendCorrected = true;
        // A group message names the room as its table explicitly, while a one-to-one message
        // passes nothing. A failed insert is reported but does not stop the test.
        EXPECT_TRUE(m->insert(group ? std::optional<std::string>(peer) : std::nullopt)) << id;
        return m;
    }
    // Counts by reading the whole conversation. A missing list also gives 0, so a zero alone does
    // not prove that the table was readable.
    static size_t storedOfType(const std::string& peer, int type) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(peer);
        size_t n = 0;
        if (list)
            for (const auto& m : *list) n += m->typeValue() == type;
        return n;
    }
};

TEST_F(ChatTickerTest, TheBarShowsAnnouncementsYoungerThanSevenDaysWithTheirText) {
    auto chat = openTeam();
    const double header = TGBaseViewController::standardHeaderHeight();
    const double now = clock->wallNow();
    struct Case {
        const char* what;
        std::string content;
        Json time;
        bool shown;
        std::string text;
    };
    // The cases run in order on one chat, so a hidden case after a shown one also checks that the
    // bar folds away again. The clock stands still during the loop, which keeps the limit exact:
    // 604800 - 3600 = 601200 seconds old is shown, 604800 is not.
    const std::vector<Case> cases = {
        {"6 d 23 h, JSON", Json{{"text", "Dinner at 7"}}.dump(), now - 7 * kTickerDay + 3600, true, "Dinner at 7"},
        {"exactly 7 d", "Dinner at 7", now - 7 * kTickerDay, false, "Dinner at 7"},
        {"time as text", "Plain words", std::to_string(static_cast<int64_t>(now) - 60), true, "Plain words"},
        {"JSON without text", Json{{"title", "x"}}.dump(), now, false, ""},
        {"unreadable time", "Dinner at 7", "soon", false, "Dinner at 7"},
        {"empty", "", now, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chat->setupNoticeWithContentTime(c.content, c.time);
        EXPECT_EQ(!chat->noticeView->isHidden(), c.shown);
        EXPECT_EQ(chat->noticeHeight, c.shown ? 36 : 0);
        // The label gets its text even when the bar stays hidden, as in the seven-day case. JSON
        // without a text gives an empty label, not the raw JSON.
        EXPECT_EQ(chat->leftLabel->text(), c.text);
        // The table moves down by the bar's 36 points and loses the same 36 in height, so its
        // lower edge stays at the footer.
        EXPECT_DOUBLE_EQ(chat->tableView->frame().y(), header + chat->noticeHeight);
        EXPECT_DOUBLE_EQ(chat->tableView->frame().height(), platform::Screen::height() - header -
                                                                TGBaseViewController::standardFooterHeight() -
                                                                chat->noticeHeight);
        EXPECT_DOUBLE_EQ(chat->jumpNewMsgBtn->frame().y(), chat->noticeHeight + 108.0);
    }
    // A short one shows once: no second copy, no ticker.
    chat->setupNoticeWithContentTime("Dinner at 7", now);
    EXPECT_TRUE(chat->rightLabel->isHidden());
    EXPECT_FALSE(chat->noticeTimer);
    // A running ticker would have moved about 25 points by now, so a position of 0 shows that
    // nothing is scrolling.
    advance(1);
    EXPECT_DOUBLE_EQ(leftX(*chat), 0);

    // Its tap opens the group's announcements.
    chat->noticesArry() = Json::array({Json{{"text", "Dinner at 7"}}});
    ASSERT_TRUE(driver->tap(chat->noticeView));
    settle();
    auto announcements = std::dynamic_pointer_cast<QV_ZPAnnounce_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(announcements);
    EXPECT_FALSE(announcements->isAdmin);
    EXPECT_EQ(announcements->room, chat->room);
    ASSERT_EQ(announcements->dataArray.size(), 1u);
    EXPECT_EQ(announcements->dataArray[0].value("text", ""), "Dinner at 7");
}

TEST_F(ChatTickerTest, ALongAnnouncementRunsAt25PointsASecondWithA120PointGapAndPausesOffScreen) {
    auto chat = openTeam();
    chat->setupNoticeWithContentTime(kTickerLong, clock->wallNow());
    const double w = chat->noticeStrW;
    ASSERT_GT(w, chat->showNoticeView->frame().width());
    EXPECT_FALSE(chat->rightLabel->isHidden());
    ASSERT_TRUE(chat->noticeTimer);
    // The first step runs at once.
    EXPECT_DOUBLE_EQ(leftX(*chat), -1);
    // Both copies move together: the second starts one text width plus the 120 point gap behind
    // the first.
    EXPECT_DOUBLE_EQ(rightX(*chat) - leftX(*chat), w + 120);
    advance(1);
    // The immediate step gives -1 and one second adds 25 steps of one point, hence -26.
    EXPECT_NEAR(leftX(*chat), -26, 0.5);
    EXPECT_DOUBLE_EQ(rightX(*chat) - leftX(*chat), w + 120);

    // Once the first copy has left the window it comes in behind the second.
    advance((w + 120) / 25);
    EXPECT_GT(leftX(*chat), rightX(*chat));
    EXPECT_NEAR(leftX(*chat) - rightX(*chat), w + 120, 1);
    // Travelling w + 120 is one full period, so the second copy now stands where the first one
    // was. With a width of 600, that is 720 / 25 = 28.8 seconds: the second goes from 694 to -26,
    // and the first is put back at about 694.
    EXPECT_NEAR(rightX(*chat), -26, 2);

    // Another screen over the chat pauses it; back, it goes on from there.
    const double stood = leftX(*chat);
    auto other = std::make_shared<TGBaseViewController>();
    other->createHeadAndFoot();
    navigation->pushViewController(other, false);
    settle();
    EXPECT_FALSE(chat->noticeTimer);
    // Read again after the push, because the ticker may still have stepped before the chat left
    // the screen.
    const double paused = leftX(*chat);
    advance(2);
    EXPECT_DOUBLE_EQ(leftX(*chat), paused);
    navigation->popViewController(false);
    settle(0.04 * 10);
    // Ten steps in 0.4 seconds plus the immediate step of the restarted timer make 11 points. A
    // ticker that began anew would stand near -11 instead.
    EXPECT_NEAR(leftX(*chat), paused - 11, 1.5);
    EXPECT_LT(leftX(*chat), stood);

    // A new announcement starts from the beginning.
    chat->setupNoticeWithContentTime(kTickerLong + "!", clock->wallNow());
    EXPECT_DOUBLE_EQ(leftX(*chat), -1);
}

TEST_F(ChatTickerTest, TheTickerBarDrawsItsTextInTheWindowUnderTheHeader) {
    auto chat = openTeam();
    chat->setupNoticeWithContentTime(Json{{"text", kTickerLong}}.dump(), clock->wallNow());
    window->layoutIfNeeded();
    EXPECT_EQ(textsShownCut(*driver), "") << "the ticker runs through its window by design";
    EXPECT_FALSE(driver->writeSnapshot("chat_ticker_bar").empty());
    // The probe holds one picture, so the checks below all look at the same moment of the ticker.
    const PixelProbe probe(window->snapshot());
    const platform::Rect bar = chat->noticeView->frameInWindow();
    const platform::Rect text = chat->showNoticeView->frameInWindow();
    EXPECT_DOUBLE_EQ(bar.y(), 88);
    // White round the text, the caption's ink left of the window, and the
    // ticker's dark text inside it.
    EXPECT_TRUE(PixelProbe::near(probe.at({bar.maxX() - 2, bar.y() + 2}), platform::Color::whiteColor()));
    // All three channels must be low, which leaves out both the white background and the orange
    // mark with its high red.
    const auto dark = [](platform::Color c) { return c.alpha > 0.5 && c.red < 0.45 && c.green < 0.45 && c.blue < 0.45; };
    const platform::Rect ink = probe.inkBounds(text, dark);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.x(), text.x() + 6);
    EXPECT_GT(ink.maxX(), text.maxX() - 10) << "the text runs to the window's edge";
    EXPECT_GT(probe.count(platform::Rect(bar.x(), bar.y(), text.x() - bar.x(), bar.height()), dark), 10);
    // The orange mark before the caption.
    const auto orange = [](platform::Color c) { return c.alpha > 0.5 && c.red > 0.8 && c.blue < 0.4; };
    EXPECT_GT(probe.count(chat->noticeImgV->frameInWindow(), orange), 10);
}

TEST_F(ChatTickerTest, AScreenshotInAGroupOrOfAChatNotOnScreenSendsNothing) {
    // A one-to-one chat with a read-once message, under the group chat.
    auto below = openChat(friendRow());
    // Both conversations get a read-once message, so a missing notice cannot be explained by there
    // being nothing to burn.
    storeBurning("b-burn", kFriend);
    auto chat = openTeam();
    ASSERT_EQ(navigation->topViewController(), chat);
    ASSERT_NE(navigation->topViewController(), below);
    storeBurning("g-burn", kRoomJid, true);
    auto stored = Msg::sharedInstance()->fetchDelMessageWithUserId(kRoomJid);
    ASSERT_TRUE(stored && stored->size() == 1) << "a read-once message the room's table holds";
    platform::Application::shared().userDidTakeScreenshot();
    settle();
    EXPECT_EQ(storedOfType(kRoomJid, Msg::kTypeScreenshot), 0u);
    // Finding the stored text proves that the room's table is being read, which gives the zero
    // above its meaning.
    EXPECT_EQ(storedOfType(kRoomJid, Msg::kTypeText), 1u);
    EXPECT_EQ(storedOfType(kFriend, Msg::kTypeScreenshot), 0u) << "the chat under the group is not on screen";
}

// Kept apart from ChatTickerTest so that just the test needing the partner's client asks for the
// server.
class ChatTickerOnlineTest : public ChatTickerTest {
protected:
    bool startServerInSetUp() const override { return true; }
};

TEST_F(ChatTickerOnlineTest, AScreenshotOfAChatWithReceivedReadOnceMessagesTellsThePartnerOnce) {
    auto peer = signInWithFriendOnline();
    auto chat = openChat(friendRow());
    // Parses everything the peer has received anew on each call, so it can serve as a wait
    // condition. Stanzas without a body, with an unreadable one or of another type are passed
    // over.
    auto notices = [&] {
        std::vector<MsgRef> found;
        for (const auto& s : peer->messages) {
            auto m = std::make_shared<Msg>();
            if (!s.body().empty() && m->fromBodyText(s.body()) && m->typeValue() == Msg::kTypeScreenshot)
                found.push_back(m);
        }
        return found;
    };
    // Nothing to burn yet: no notice.
    platform::Application::shared().userDidTakeScreenshot();
    settle();
    EXPECT_EQ(storedOfType(kFriend, Msg::kTypeScreenshot), 0u);

    // Stored while the chat is already open and without telling the screen, so the same chat that
    // just sent nothing must now find it.
    storeBurning("b1", kFriend);
    platform::Application::shared().userDidTakeScreenshot();
    ASSERT_TRUE(peer->waitFor([&] { return !notices().empty(); }));
    // Waiting ends at the first notice; syncing before the count gives a second one the chance to
    // show up.
    ASSERT_TRUE(peer->sync());
    const auto got = notices();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->content.value_or(""), localized("ZP_TheOtherTookAScreenshotOfTheConversation"));
    EXPECT_EQ(got[0]->fromUserId.value_or(""), kMe);
    EXPECT_EQ(got[0]->toUserId.value_or(""), kFriend);
    EXPECT_EQ(storedOfType(kFriend, Msg::kTypeScreenshot), 1u);
}

TEST_F(ChatTickerTest, TheEditedRecentPhotoGoesOncePerMassSendReceiver) {
    auto chat = std::make_shared<Chat>();
    // The mass-send flag and the receivers are set before init() and the push, so the screen
    // starts out in that mode.
    chat->isGroupMessages = true;
    chat->userIds = {"10061", "10062", "10063"};
    chat->userNames = chat->userIds;
    chat->init();
    push(chat);
    // At scale 1 the image has 48 by 32 pixels, the same numbers expected in location_x and
    // location_y below.
    platform::Canvas canvas(platform::Size(48, 32), 1);
    canvas.fillRect(platform::Rect(0, 0, 48, 32), platform::Color::fromRgb(0x3366CC));
    chat->composer().screenImage = canvas.makeImage();
    chat->screenShotView->setHidden(false);
    window->layoutIfNeeded();

    ASSERT_TRUE(driver->tap(chat->screenShotView));
    settle();
    // The editor is presented inside a navigation controller of its own, so it has to be reached
    // through that one's top screen.
    auto presented = std::dynamic_pointer_cast<platform::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto editor = std::dynamic_pointer_cast<QV_KKImageEditor_QVViewController>(presented->topViewController());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->originalImage);
    // Both sides are encoded with the same effort, so equal bytes mean the editor got the same
    // picture.
    EXPECT_EQ(editor->originalImage->pngData(platform::PngEffort::Fast), chat->composer().screenImage->pngData(platform::PngEffort::Fast));
    EXPECT_EQ(driver->textOf(editor->finishButton), localized("ZP_Send")) << "the chat screen sends";
    ASSERT_TRUE(driver->tap(editor->finishButton));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(chat->screenShotView->isHidden());

    ASSERT_EQ(chat->array.size(), 3u);
    std::set<std::string> files;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& m = chat->array[i];
        EXPECT_EQ(m->type, Msg::kTypeImage);
        // The messages follow the order of userIds, one for each receiver.
        EXPECT_EQ(m->toUserId, chat->userIds[i]);
        EXPECT_EQ(m->location_x, 48);
        EXPECT_EQ(m->location_y, 32);
        const std::string file = m->fileName().value_or("");
        EXPECT_EQ(file.substr(file.size() - 4), ".jpg");
        // The first two bytes are the JPEG start marker, so the check covers the content and not
        // just the file's ending.
        EXPECT_EQ(platform::FileSystem::readFile(file).value_or("").substr(0, 2), "\xFF\xD8") << "a JPEG";
        files.insert(file);
        EXPECT_EQ(storedOfType(chat->userIds[i], Msg::kTypeImage), 1u);
    }
    // The set drops equal names, so three entries mean that no two messages share a file.
    EXPECT_EQ(files.size(), 3u);
}

} // namespace
