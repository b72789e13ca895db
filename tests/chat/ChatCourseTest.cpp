// Sending a saved course into a conversation on the manual clock: the
// messages reach the friend's raw client through Prosody one after another,
// each after its own wait; they are new copies with ids of their own, the
// course's records untouched; the floating box shows the progress and
// snaps to the nearer edge; refusals start nothing.

#include "ChatUploadTestSupport.h"

#include "Application.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ZPCommonService.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "memberData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Drives a course send from choice to last message and reads the results from several places at
// once. openCourse() puts up a chat filled with saved records, and pick() hands that chat the
// conversation row a picker would have returned. From there the chat's courseService() works on
// timers, so nothing more goes out until a test moves the clock with runUntil() or settle(). The
// tests then look at the service, the sent notification, the stored rows, the peer's stanzas and
// the box in the application's shared sub window.
class ChatCourseTest : public ChatOnlineTest {
protected:
    using Json = nlohmann::json;

    // A course chat of these saved messages.
    std::shared_ptr<Chat> openCourse(const Json& messages) {
        // The course fields are filled before init() and the chat is pushed after it, so both
        // steps find the course in place. Each record is wrapped under a "message" key; three of
        // them come out as three entries of chat->array.
        auto chat = std::make_shared<Chat>();
        chat->title = "Lesson";
        chat->courseId = "c1";
        chat->courseArray = Json::array();
        for (const auto& m : messages) chat->courseArray.push_back({{"message", m}});
        chat->init();
        push(chat);
        return chat;
    }
    // The receiver is fixed at 10099, so a test can compare it afterwards and see whether sending
    // rewrote the record. With timeLen 0 the key is left out altogether instead of being stored as
    // zero.
    static Json saved(const std::string& id, int type, const std::string& content, double timeLen = 0) {
        Json m = {{"messageId", id}, {"type", type}, {"content", content}, {"fromUserId", kMe},
                  {"toUserId", "10099"}, {"timeSend", 1700000000}};
        if (timeLen > 0) m["timeLen"] = timeLen;
        return m;
    }
    // The course picker's choice of that conversation row.
    static void pick(Chat& chat, const std::shared_ptr<QV_ZPUserObject>& row) {
        // This picker is a local that is never pushed: the chat's delegate method is called
        // straight away. The message half of the pair is null because the choice names a
        // conversation and the course supplies the messages.
        QV_ZPRelay_QVVC picker;
        chat.relayMsgAndUserObject(picker, QV_ZPMsgAndUserObject::unionWithMessage(nullptr, row));
    }
    bool tipShown(const std::string& key) { return driver->findByText(localized(key)) != nullptr; }
};

TEST_F(ChatCourseTest, ACourseReachesThePeerAtTheFirstTickThenAfterEachMessagesWaitAsCopies) {
    peer = signInWithFriendOnline();
    auto row = friendRow();
    auto chat = openCourse(Json::array({saved("k1", Msg::kTypeText, "0123456789"),
                                        saved("k2", Msg::kTypeVoice, "http://files.test/a.amr", 4),
                                        saved("k3", Msg::kTypeImage, "http://files.test/b.jpg")}));
    ASSERT_EQ(chat->array.size(), 3u);

    chat->sendCourseAction();
    auto picker = std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isCourse);
    EXPECT_EQ(picker->relayDelegate.lock().get(), static_cast<QV_ZPRelay_QVVCDelegate*>(chat.get()));
    // The picker has shown its settings and goes away unused; pick() below makes the choice with
    // one of its own.
    navigation->popViewController(false);

    std::vector<double> sentAt;
    std::vector<MsgRef> announced;
    // Notes the wall time and the message at each announcement. The order matters later:
    // announced[i] is compared with chat->array[i].
    auto token = platform::observe(
        QV_ZPCommonService::kSentNotification, [&](const MsgRef& message) {
            sentAt.push_back(clock->wallNow());
            announced.push_back(message);
        });
    pick(*chat, row);
    auto service = chat->courseService();
    // Turns the run loop with no waiting time, so start is read as soon as sending begins. The
    // limit of 20 turns makes a send that never starts fail at the assertion instead of hanging.
    for (int i = 0; i < 20 && !service->isSending(); ++i) platform::RunLoop::main().runOnce(0);
    const double start = clock->wallNow();
    ASSERT_TRUE(service->isSending());
    EXPECT_TRUE(platform::Application::shared().isIdleTimerDisabled());
    auto box = AppDelegate::shared().subWindow();
    const double width = platform::Screen::bounds().width();
    // 80 wide at width - 90 leaves a margin of 10 at the right edge, the same margin the snapping
    // keeps.
    EXPECT_EQ(box->frame(), platform::Rect(width - 90, 50, 80, 100));
    ASSERT_TRUE(service->sendLabel);
    EXPECT_EQ(service->sendLabel->text(), localized("ZP_SendingCourses") + ":\n1/3");

    // A second start while this one runs.
    chat->sendCourseAction();
    EXPECT_TRUE(tipShown("ZP_SendingPleaseWait"));
    // The chat is still on top, so the second start pushed no picker.
    EXPECT_EQ(std::dynamic_pointer_cast<Chat>(navigation->subViews().back()), chat);

    // The clock moves half a second a round: the timers fire at their own
    // times all the same.
    ASSERT_TRUE(runUntil([&] { return sentAt.size() >= 1; }, kPatienceSeconds, 0.5));
    EXPECT_EQ(service->sendLabel->text(), localized("ZP_SendingCourses") + ":\n1/3");
    ASSERT_TRUE(runUntil([&] { return sentAt.size() >= 3; }, kPatienceSeconds, 0.5));
    // Counted from start, the three messages go out at 1, 8 and 11 seconds.
    EXPECT_NEAR(sentAt[0] - start, 1, 1e-6);
    // The voice waits its 4 s, the image none, each plus 3.
    EXPECT_NEAR(sentAt[1] - sentAt[0], 7, 1e-6);
    EXPECT_NEAR(sentAt[2] - sentAt[1], 3, 1e-6);
    // Nothing is waited for after the third announcement, so the clean-up has to come with the
    // last message, with no closing wait.
    EXPECT_FALSE(service->isSending());
    EXPECT_FALSE(platform::Application::shared().isIdleTimerDisabled());
    EXPECT_FALSE(box->superview());
    EXPECT_TRUE(tipShown("ZPAlert_SendOK"));

    const std::vector<int> types = {Msg::kTypeText, Msg::kTypeVoice, Msg::kTypeImage};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string id = idOf(announced[i]);
        ASSERT_FALSE(id.empty());
        EXPECT_NE(id, idOf(chat->array[i]));
        ASSERT_TRUE(storedRow(kFriend, id));
        // The announcement comes on this side of the server, so the peer's copy may still be under
        // way and is waited for.
        ASSERT_TRUE(runUntil([&] { return !stanzasWithId(id).empty(); }));
        const auto body = bodyOf(stanzasWithId(id)[0]);
        EXPECT_EQ(body->type, types[i]);
        EXPECT_EQ(body->toUserId, kFriend);
        EXPECT_EQ(body->fromUserId, kMe);
        // The course's own record is as it was.
        EXPECT_EQ(chat->array[i]->toUserId, "10099");
        EXPECT_EQ(idOf(chat->array[i]), "k" + std::to_string(i + 1));
    }
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(announced[0]))[0])->content, "0123456789");
}

TEST_F(ChatCourseTest, EmptyCoursesAndGroupsThatTakeNoMessageFromMeNowAreRefused) {
    auto empty = openCourse(Json::array());
    empty->sendCourseAction();
    EXPECT_TRUE(tipShown("ZP_ThisCourseEmpty"));
    EXPECT_EQ(std::dynamic_pointer_cast<Chat>(navigation->subViews().back()), empty);
    // The empty chat leaves before the next course is opened, so the cases below start from a
    // single chat.
    empty->actionQuit();
    settle();

    struct Case {
        const char* name;
        int role;
        int64_t talkTime; // the group's mute-all end
        int64_t groupStatus;
        std::string caption; // empty: the course starts
    };
    // An hour ahead of the manual clock, far more than all the cases together let pass, so the
    // mute stays in force throughout.
    const auto later = static_cast<int64_t>(clock->wallNow()) + 3600;
    const std::vector<Case> cases = {
        {"a member under the mute-all", 3, later, 0, localized("ZP_TotalSilence")},
        {"an administrator under the mute-all", 2, later, 0, ""},
        {"an invisible member", 4, 0, 0, localized("ZP_ProhibitToSpeak")},
        {"dissolved", 3, 0, 2, localized("ZP_DissolutionGroup1")},
        {"removed", 3, 0, 1, localized("ZP_OutOfTheGroup1")},
    };
    auto chat = openCourse(Json::array({saved("k1", Msg::kTypeImage, "http://files.test/b.jpg")}));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell outlives each case; without this the count of exactly one overlay would
        // include earlier captions.
        shell.overlays.clear();
        // A group of its own per case, as stored.
        const std::string roomId = "rid-" + std::to_string(++n);
        auto room = teamRow(c.talkTime);
        room->userId = "roomjid" + std::to_string(n);
        room->roomId = roomId;
        room->groupStatus = c.groupStatus;
        ASSERT_TRUE(room->insertRoom());
        auto member = std::make_shared<memberData>();
        member->roomId = roomId;
        // The stored member is me, so the role in the case is my own role in that group. Room and
        // member must both be stored before pick().
        member->userId = ZPIntegerOfText(kMe);
        member->role = c.role;
        ASSERT_TRUE(memberData::storeRoomMembers(roomId, {member}));
        NotificationRecorder sent(QV_ZPCommonService::kSentNotification);

        pick(*chat, room);
        settle(0.2);
        auto service = chat->courseService();
        if (c.caption.empty()) {
            EXPECT_TRUE(service->isSending());
            EXPECT_TRUE(shell.overlays.empty());
            // With the 0.2 s above this makes 1.7 s since the choice, past the first tick at 1 s,
            // and a course of one message is then over.
            settle(1.5);
            EXPECT_EQ(sent.count, 1);
            EXPECT_FALSE(service->isSending());
            continue;
        }
        EXPECT_FALSE(service->isSending());
        ASSERT_EQ(shell.overlays.size(), 1u);
        EXPECT_EQ(shell.overlays[0], c.caption);
        // Waits past the moment the first message would have gone, so a refusal that merely
        // delayed the send would show here.
        settle(1.5);
        EXPECT_EQ(sent.count, 0);
    }
}

TEST_F(ChatCourseTest, TheFloatingBoxFollowsTheFingerAndSnapsToTheNearerEdge) {
    // Two messages keep the box up: the settles below add up to 1.5 s, and a single message would
    // be finished after 1 s.
    auto chat = openCourse(Json::array({saved("k1", Msg::kTypeText, "ab"), saved("k2", Msg::kTypeText, "cd")}));
    pick(*chat, friendRow());
    settle(0.1);
    auto box = AppDelegate::shared().subWindow();
    ASSERT_TRUE(chat->courseService()->isSending());
    const double width = platform::Screen::bounds().width();
    // Half of the 80 by 100 box, so each drag starts at its middle wherever it lies now.
    const auto centre = [&] { return platform::Point{box->frame().x() + 40, box->frame().y() + 50}; };

    driver->pan(centre(), {100, 300});
    settle(0.7);
    // Dropped in the left half, the box slides to x = 10. Its height stays where the finger left
    // it: 300 less half the box gives 250.
    EXPECT_DOUBLE_EQ(box->frame().x(), 10);
    EXPECT_NEAR(box->frame().y(), 300 - 50, 1);

    driver->pan(centre(), {width / 2 + 60, 200});
    settle(0.7);
    EXPECT_DOUBLE_EQ(box->frame().x(), width - 80 - 10);
    EXPECT_NEAR(box->frame().y(), 200 - 50, 1);
    // Lets the course run out, so no sending is left over when the test ends.
    ASSERT_TRUE(runUntil([&] { return !chat->courseService()->isSending(); }, kPatienceSeconds, 0.5));
}

} // namespace
