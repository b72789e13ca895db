// Calls and meetings from the chat: the call sheet and its checks, the
// one-to-one call (through the cluster's "user/openMeet" when clustering is
// on), call records tapped to call back, meeting invitations joined, and a
// group meeting inviting members over a real Prosody to real peers.

#include "ZPChatRoomTestSupport.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "AskCallViewController.h"
#include "UserDefaults.h"
#include "acceptCallViewController.h"
#include "QV_ZPCustomButton.h"
#include "CaptureDevices.h"
#include "NotificationCenter.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "groups/GroupsTestSupport.h"
#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "ZPAVCallViewController.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatNotifications.h"

#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// What the call tests share over a chat fixture: a meeting object as the
// app delegate keeps one, toasts recorded, the camera as on a fresh device,
// clustering off.
template <class Base>
class ChatCallsFixture : public Base {
protected:
    using Chat = QV_ZPChat_QVViewController;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    void SetUp() override {
        Base::SetUp();
        platform::CaptureDevices::resetForTesting();
        AppDelegate::shared().meetingObject = std::make_shared<QV_ZPMeetingObject>();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        this->server().config->isOpenCluster = 0;
    }
    void TearDown() override {
        if (auto& meeting = AppDelegate::shared().meetingObject; meeting && meeting->meetingScreen())
            meeting->meetingScreen()->hangUp();
        AppDelegate::shared().meetingObject.reset();
        AppDelegateHooks::shared().toast = nullptr;
        platform::CaptureDevices::resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        Base::TearDown();
    }

    std::shared_ptr<QV_ZPActionSheet_QVVC> callSheet() {
        return std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(this->navigation->presentedViewController());
    }
    // Taps the sheet's row of that text once it has slid in; the sheet
    // reports it half a second later, and what it starts is shown once the
    // sheet has gone.
    void choose(const std::string& row) {
        ASSERT_TRUE(callSheet()) << "no call sheet";
        this->settle();
        ASSERT_TRUE(this->driver->tap(this->driver->findByText(row))) << row;
        this->settle(1.0);
    }
    std::shared_ptr<AskCallViewController> callScreen() {
        return std::dynamic_pointer_cast<AskCallViewController>(this->navigation->topViewController());
    }
    static const std::shared_ptr<ZPAVCallViewController>& meetingScreen() {
        return AppDelegate::shared().meetingObject->meetingScreen();
    }
    // A bubble's tap on a call record or invitation.
    void tapRecord(const MsgRef& msg) {
        platform::post(zpchatcells::kSystemAVCallNotification, msg);
        this->settle();
    }
    static MsgRef callRecord(int type, const std::string& room = {}, const std::string& callId = {}) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = ChatScreenTest::kFriend;
        m->fromUserName = ChatScreenTest::kFriendName;
        m->toUserId = SessionTest::kMe;
        if (!room.empty()) m->objectId = room;
        if (!callId.empty()) m->setFileName(callId);
        return m;
    }
    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    std::vector<std::string> toasts;
    // What a meeting screen lays on the window: its view and its mini
    // window's container (hidden).
    static constexpr std::size_t kMeetingViews = 2;
};

class ChatCallsTest : public ChatCallsFixture<ChatScreenTest> {};

TEST_F(ChatCallsTest, OfflineShowsTheSessionsOfflineAlertAndStartsNothing) {
    auto chat = openChat(friendRow());
    chat->onChatSip();
    auto sheet = callSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->qv_tag, 0);
    EXPECT_TRUE(driver->findByText(localized("ZP_VideoChat")));
    choose(localized("ZP_VoiceChat"));
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->tag, ZPXMPP::kReconnectAlertTag);
    EXPECT_EQ(shell.alerts[0]->message, localized("ZP_Reconnect"));
    EXPECT_EQ(navigation->topViewController(), chat);
    EXPECT_FALSE(AppDelegate::shared().meetingObject->isMeeting());
}

// The invitees are the picker's records of the picks, whatever its "set"
// numbers say (they name rows of the list as shown when each was made).
TEST_F(ChatCallsTest, TheInvitationsGoToThePickersRecords) {
    auto chat = openGroupChat(teamRow());
    // No members to offer without the room's id.
    chat->room->roomId.reset();
    chat->onInvite();
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
    chat->room->roomId = std::string(kRoomId);
    chat->onInvite();
    settle();
    auto offered = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->type, QV_ZPSelectFriends_QVVC::kTypeRoomMembers);
    EXPECT_FALSE(offered->isShowMySelf);
    offered->actionQuit();
    settle();

    chat->meetingNo = "vm-1";
    chat->isAudioMeeting = false;
    QV_ZPSelectFriends_QVVC picker;
    auto entry = [](const std::string& id) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "N" + id;
        return row;
    };
    // Rows shown that were not picked, and numbers that name them.
    picker.letterResultArr.push_back({entry("11000"), entry("11001")});
    picker.set = {0, 1};
    struct Case {
        const char* what;
        std::vector<std::string> picked;
    } cases[] = {
        {"two picks", {"11023", "12003"}},
        {"past row 999 of a section", {"13999"}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picker.pickedRows.clear();
        for (const auto& id : c.picked) picker.pickedRows.push_back(entry(id));
        NotificationRecorder shown(zpchat::kShowMsgNotification);
        chat->meetingAddMember(picker);
        std::vector<std::string> invited;
        for (const auto& object : shown.objects) {
            const auto msg = std::any_cast<MsgRef>(object);
            invited.push_back(msg->toUserId.value_or(""));
            EXPECT_EQ(msg->toUserName, "N" + msg->toUserId.value_or(""));
            EXPECT_EQ(msg->typeValue(), QV_ZPMeetingObject::kVideoMeetingInvite);
            EXPECT_EQ(msg->objectId, std::string(kRoomJid));
            EXPECT_EQ(msg->fileName(), std::string("vm-1"));
            // Stored in that member's chat.
            EXPECT_TRUE(storedRow(*msg->toUserId, *msg->messageId));
        }
        EXPECT_EQ(invited, c.picked);
    }
}

// What a person sees: the call sheet's two rows with their icons, the
// outgoing call and the meeting screen with the red hang-up button.
TEST_F(ChatCallsTest, TheCallSheetAndTheCallScreensAsSeen) {
    auto chat = openChat(friendRow());
    chat->onChatSip();
    settle();
    auto sheet = callSheet();
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(driver->writeSnapshot("chat_call_sheet").empty());
    const auto blue = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x4776C6), 0.12); };
    {
        const PixelProbe probe(window->snapshot());
        for (const char* key : {"ZP_VoiceChat", "ZP_VideoChat"}) {
            SCOPED_TRACE(key);
            auto row = driver->findByText(localized(key));
            ASSERT_TRUE(row);
            EXPECT_GT(probe.count(driver->visibleFrame(*row), blue), 100) << "no icon in the row";
        }
    }
    choose(localized("ZP_Cencal"));

    const auto red = [](platform::Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; };
    auto call = std::make_shared<AskCallViewController>();
    call->toUserId = kFriend;
    call->toUserName = kFriendName;
    call->type = AskCallViewController::kVideoCall;
    call->init();
    navigation->pushViewController(call, false);
    settle();
    ASSERT_FALSE(driver->writeSnapshot("chat_call_outgoing").empty());
    {
        const PixelProbe probe(window->snapshot());
        // The red disc of the button's picture.
        const auto frame = driver->visibleFrame(*call->buttonHangup);
        const platform::Rect disc(frame.x() + 5, frame.y() + 5, 70, 70);
        EXPECT_GT(probe.count(disc, red), static_cast<int>(disc.width() * disc.height() / 2));
        EXPECT_GT(probe.count(driver->visibleFrame(*call->views.labelRemoteParty),
                              [](platform::Color c) { return c.red > 0.9 && c.green > 0.9 && c.blue > 0.9; }),
                  20)
            << "no name";
        EXPECT_EQ(call->views.labelStatus->text(), localized("AskCallVC_Wait"));
    }
    call->hangUp();
    settle();

    auto meeting = std::make_shared<ZPAVCallViewController>();
    meeting->roomNum = kRoomJid;
    meeting->isGroup = true;
    meeting->toUserName = "Team";
    meeting->show();
    settle();
    ASSERT_FALSE(driver->writeSnapshot("chat_meeting_screen").empty());
    const PixelProbe probe(window->snapshot());
    // The conference view fills the screen, the user's own tile on it.
    const auto conference = meeting->conferenceView();
    EXPECT_EQ(driver->visibleFrame(*conference), window->bounds());
    ASSERT_EQ(conference->tiles().size(), 1u);
    // The user's own tile names the user, not the room.
    EXPECT_EQ(conference->tiles()[0]->nameLabel()->text(), server().myself->userNickname);
    const auto button = driver->visibleFrame(*conference->hangUpButton());
    EXPECT_GT(probe.count(button, red), static_cast<int>(button.width() * button.height() / 2));
}

class ChatCallsOnlineTest : public ChatCallsFixture<ChatScreenTest> {
protected:
    bool startServerInSetUp() const override { return true; }
};

TEST_F(ChatCallsOnlineTest, OneToOneCallsWaitForTheClusterAndCallRecordsCallBack) {
    ASSERT_TRUE(loginAndWait());
    auto chat = openChat(friendRow());
    server().config->isOpenCluster = 1;

    // A refused "user/openMeet" (unscripted: 404) starts nothing.
    chat->onChatSip();
    choose(localized("ZP_VoiceChat"));
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/openMeet").size() == 1; }));
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);

    // The call screen waits for the cluster's reply and takes its address.
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> arrived{false};
    http.on("POST", "/user/openMeet", [&, released](const RecordedRequest&, TestReply& reply) {
        arrived = true;
        released.wait_for(std::chrono::seconds(10));
        reply = ok({{"meetUrl", "https://meet.example/r/7"}});
    });
    chat->onChatSip();
    choose(localized("ZP_VoiceChat"));
    ASSERT_TRUE(runUntil([&] { return arrived.load(); }));
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
    release.set_value();
    ASSERT_TRUE(runUntil([&] { return callScreen() != nullptr; }));
    EXPECT_EQ(http.requestsTo("/user/openMeet").back().formValue("toUserId"), kFriend);
    auto call = callScreen();
    EXPECT_EQ(call->type, AskCallViewController::kAudioCall);
    EXPECT_EQ(call->toUserId, kFriend);
    EXPECT_EQ(call->toUserName, kFriendName);
    EXPECT_EQ(call->meetUrl, "https://meet.example/r/7");
    EXPECT_TRUE(driver->findByText(kFriendName));
    ASSERT_TRUE(driver->tap(call->buttonHangup));
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);

    // With the camera refused the sheet still comes: video asks for the
    // camera and goes no further, audio calls.
    http.reply("POST", "/user/openMeet", ok({{"meetUrl", "https://meet.example/r/8"}}));
    platform::CaptureDevices::shared().setAuthorizationStatus(platform::CaptureMediaType::Video,
                                                              platform::CaptureAuthorization::Denied);
    const std::size_t asked = http.requestsTo("/user/openMeet").size();
    chat->onChatSip();
    choose(localized("ZP_VideoChat"));
    auto alert = std::dynamic_pointer_cast<platform::AlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("ZP_CameraNotTake"));
    EXPECT_TRUE(alert->answer(1));
    settle();
    EXPECT_EQ(http.requestsTo("/user/openMeet").size(), asked);
    chat->onChatSip();
    choose(localized("ZP_VoiceChat"));
    ASSERT_TRUE(runUntil([&] { return callScreen() != nullptr; }));
    EXPECT_EQ(callScreen()->type, AskCallViewController::kAudioCall);
    EXPECT_EQ(callScreen()->meetUrl, "https://meet.example/r/8");
    callScreen()->hangUp();
    settle();
    platform::CaptureDevices::resetForTesting();

    // Without clustering a call record calls back at once, by its kind.
    server().config->isOpenCluster = 0;
    tapRecord(callRecord(QV_ZPMessageObject::kTypeVideoCallCancelled));
    ASSERT_TRUE(callScreen());
    EXPECT_EQ(callScreen()->type, AskCallViewController::kVideoCall);
    EXPECT_FALSE(chat->isAudioMeeting);
    callScreen()->hangUp();
    settle();

    // A meeting invitation tapped here joins its room's meeting, once.
    const std::size_t windowViews = window->subviews().size();
    tapRecord(callRecord(QV_ZPMessageObject::kTypeAudioMeetingInvite, kRoomJid, "am-9"));
    EXPECT_EQ(navigation->topViewController(), chat);
    ASSERT_TRUE(meetingScreen());
    EXPECT_TRUE(chat->isAudioMeeting);
    EXPECT_EQ(chat->meetingNo, "am-9");
    EXPECT_EQ(meetingScreen()->roomNum, kRoomJid);
    EXPECT_TRUE(meetingScreen()->isAudio);
    EXPECT_TRUE(meetingScreen()->isGroup);
    EXPECT_EQ(meetingScreen()->toUserName, kFriendName);
    EXPECT_EQ(meetingScreen()->view()->superview().get(), window.get());
    EXPECT_EQ(window->subviews().size(), windowViews + kMeetingViews);
    const auto first = meetingScreen();
    tapRecord(callRecord(QV_ZPMessageObject::kTypeAudioMeetingInvite, kRoomJid, "am-9"));
    EXPECT_EQ(meetingScreen(), first);
    EXPECT_EQ(window->subviews().size(), windowViews + kMeetingViews);
    ASSERT_TRUE(driver->tap(first->conferenceView()->hangUpButton()));
    settle();
    EXPECT_FALSE(AppDelegate::shared().meetingObject->isMeeting());
    EXPECT_EQ(window->subviews().size(), windowViews);
    // A room that is no room name (it would go into the conference address)
    // is not joined.
    tapRecord(callRecord(QV_ZPMessageObject::kTypeAudioMeetingInvite, "../r?x=1", "am-9"));
    EXPECT_FALSE(AppDelegate::shared().meetingObject->isMeeting());

    // With clustering too an invitation joins its meeting, without asking
    // the cluster; a call record of audio asks it.
    server().config->isOpenCluster = 1;
    const std::size_t before = http.requestsTo("/user/openMeet").size();
    tapRecord(callRecord(QV_ZPMessageObject::kTypeVideoMeetingInvite, kRoomJid, "vm-3"));
    ASSERT_TRUE(meetingScreen());
    EXPECT_FALSE(meetingScreen()->isAudio);
    EXPECT_EQ(http.requestsTo("/user/openMeet").size(), before);
    meetingScreen()->hangUp();
    tapRecord(callRecord(QV_ZPMessageObject::kTypeAudioCallEnded));
    ASSERT_TRUE(runUntil([&] { return callScreen() != nullptr; }));
    EXPECT_EQ(callScreen()->type, AskCallViewController::kAudioCall);
    EXPECT_EQ(http.requestsTo("/user/openMeet").size(), before + 1);
}

// The meeting screen joins its room on the conference component's default
// server as the logged-in user, and goes when the conference ends.
TEST_F(ChatCallsOnlineTest, TheMeetingScreenJoinsAsTheUserGoesWhenTheConferenceEndsAndLeavesItWhenHungUp) {
    ASSERT_TRUE(loginAndWait());
    server().config->downloadAvatarUrl = http.url("/img/");
    platform::ConferenceComponent::setDefaultServer(http.url("/conf/"));
    http.reply("POST", "/conf/conference/join",
               TestReply::json(
                   Json{{"participant", "p1"}, {"key", "k1"}, {"room", kRoomJid}, {"participants", Json::array()}}.dump()));
    http.reply("GET", "/conf/conference/events",
               TestReply::chunked({"event: joined\ndata: {\"participant\": \"p1\", \"participants\": []}\n\n",
                                   "event: terminated\ndata: {\"reason\": \"ended\"}\n\n"},
                                  0.05, true));
    const std::size_t windowViews = window->subviews().size();
    auto meeting = std::make_shared<ZPAVCallViewController>();
    meeting->roomNum = kRoomJid;
    meeting->isAudio = true;
    meeting->isGroup = true;
    meeting->show();
    ASSERT_TRUE(meetingScreen());
    EXPECT_EQ(window->subviews().size(), windowViews + kMeetingViews);
    ASSERT_TRUE(runUntil([&] { return !AppDelegate::shared().meetingObject->isMeeting(); }));
    EXPECT_EQ(window->subviews().size(), windowViews);

    const std::string me = server().myself->userId;
    ASSERT_FALSE(me.empty());
    const auto join = http.requestsTo("/conf/conference/join").at(0);
    const TestFields expected = {
        {"userId", me},
        {"token", server().access_token.value_or("")},
        {"room", kRoomJid},
        {"displayName", kRoomJid}, // no name given: the room's
        {"email", ""},
        {"avatar", http.url("/img/avatar/o/") + std::to_string(std::stoll(me) % 10000) + "/" + me + ".jpg"},
        {"audioMuted", "0"},
        {"videoMuted", "1"},
    };
    EXPECT_EQ(join.form, expected);
    EXPECT_FALSE(server().access_token.value_or("").empty());

    // A screen hung up while the conference runs leaves it, though the
    // screen and its conference go at once.
    http.reply("GET", "/conf/conference/events",
               TestReply::chunked({"event: joined\ndata: {\"participant\": \"p1\", \"participants\": []}\n\n"},
                                  0.05, true));
    http.reply("POST", "/conf/conference/leave", TestReply::text("", 204));
    meeting = std::make_shared<ZPAVCallViewController>();
    meeting->roomNum = kRoomJid;
    meeting->show();
    ASSERT_TRUE(runUntil([&] {
        return meeting->conferenceView()->client()->state() == platform::ConferenceClient::State::Joined;
    }));
    meeting->hangUp();
    meeting.reset();
    EXPECT_FALSE(AppDelegate::shared().meetingObject->isMeeting());
    EXPECT_EQ(window->subviews().size(), windowViews);
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/conf/conference/leave").size() == 1; }));
    EXPECT_EQ(http.requestsTo("/conf/conference/leave")[0].form, (TestFields{{"participant", "p1"}, {"key", "k1"}}));
}

// A group of four: the session (kMe), the owner, the member and a fourth
// member, each a raw client on a real Prosody.
class ChatCallsRoomTest : public ChatCallsFixture<ZPChatRoomTest> {
protected:
    static constexpr const char* kFourth = "10080";

    void configureServer(ProsodyServer::Options& options) override {
        ZPChatRoomTest::configureServer(options);
        options.users.push_back({kFourth, std::string(kFourth) + "-secret"});
    }
    void TearDown() override {
        fourth.reset();
        ChatCallsFixture<ZPChatRoomTest>::TearDown();
    }
    void allowConference(bool on) {
        roomRow->allowConference = on ? 1 : 0;
        ASSERT_TRUE(roomRow->updateAllowConference());
    }
    void storeMyRole(int role) {
        ASSERT_TRUE(memberData::storeRoomMembers(kRoomId, namedRoomMembers(kRoomId, {{kMe, role}})));
    }
    // The meeting invitations a client received: their wire records.
    static std::vector<Json> invitations(const SessionPeer& client) {
        std::vector<Json> found;
        for (const auto& message : client.messages) {
            const Json body = Json::parse(message.body(), nullptr, false);
            if (body.is_object() && body.value("type", 0) == QV_ZPMeetingObject::kVideoMeetingInvite)
                found.push_back(body);
        }
        return found;
    }

    std::unique_ptr<SessionPeer> fourth;
};

// One room for both (a server start is the cost of a case here).
TEST_F(ChatCallsRoomTest, MeetingsOffAreForManagersAndAMeetingInvitesTheChosenThenOpensOneScreen) {
    ASSERT_NO_FATAL_FAILURE(enterRoom(zpmember::kMember));

    // Meetings off in the group: only its managers may start one.
    allowConference(false);
    struct Case {
        const char* what;
        int role;
        bool sheet;
    } cases[] = {
        {"member", zpmember::kMember, false},
        {"administrator", zpmember::kAdmin, true},
        {"owner", zpmember::kOwner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        storeMyRole(c.role);
        auto chat = openRoomChat();
        chat->onChatSip();
        settle();
        EXPECT_EQ(callSheet() != nullptr, c.sheet);
        const std::vector<std::string> refused{localized("ZP_DisabledAudioAndVideo")};
        EXPECT_EQ(toasts, c.sheet ? std::vector<std::string>{} : refused);
        if (auto sheet = callSheet()) {
            EXPECT_TRUE(driver->findByText(localized("ZP_Meeting")));
            EXPECT_TRUE(driver->findByText(localized("Quvo_ZPSetting_QuvoVC_VideoMeeting")));
            choose(localized("ZP_Cencal"));
        }
        chat->actionQuit();
        settle();
    }

    // Meetings on: a plain member invites.
    storeMyRole(zpmember::kMember);
    ASSERT_TRUE(
        memberData::storeRoomMembers(kRoomId, namedRoomMembers(kRoomId, {{kFourth, zpmember::kMember}})));
    allowConference(true);
    fourth = connectPeer(kFourth, "phone");
    for (SessionPeer* peer : {owner.get(), member.get(), fourth.get()}) {
        peer->send(platform::XmlElement::presence());
        ASSERT_TRUE(peer->sync());
    }
    auto chat = openRoomChat();
    // The room's standing video meeting number (the membership reply's).
    chat->videoMeetingNo = "vm-42";

    NotificationRecorder shown(zpchat::kShowMsgNotification);
    // By taps; under a running meeting's screen (which covers the window)
    // by the sheet's and the picker's own calls.
    auto inviteFromPicker = [&](std::size_t rows, bool byTaps) {
        chat->onChatSip();
        if (byTaps) {
            choose(localized("Quvo_ZPSetting_QuvoVC_VideoMeeting"));
        } else {
            auto sheet = callSheet();
            ASSERT_TRUE(sheet);
            settle();
            auto row = std::dynamic_pointer_cast<platform::Button>(sheet->view()->viewWithTag(1));
            ASSERT_TRUE(row);
            sheet->QV_didButton(*row);
            settle(1.0);
        }
        settle();
        auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
        ASSERT_TRUE(picker) << "no member picker";
        ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
        settle();
        // The others of the room; not me.
        const auto ids = pickerRowIds(*picker);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), (std::set<std::string>{kFriend, kThird, kFourth}));
        for (std::size_t i = 0; i < rows && i < ids.size(); ++i) {
            if (byTaps) {
                const auto box = picker->boxAt(picker->indexPathOfUser(ids[i]).value_or(platform::IndexPath{-1, -1}));
                ASSERT_TRUE(box) << ids[i];
                ASSERT_TRUE(driver->tap(box));
            } else {
                ASSERT_TRUE(tapPickerRow(*picker, ids[i]));
            }
        }
        if (byTaps) ASSERT_TRUE(driver->tap(picker->finishBtn));
        else picker->onAdd();
    };
    const std::size_t windowViews = window->subviews().size();
    ASSERT_NO_FATAL_FAILURE(inviteFromPicker(3, true));
    EXPECT_EQ(shown.count, 3);
    EXPECT_FALSE(AppDelegate::shared().meetingObject->isMeeting());
    // The group's chat keeps the meeting I started, in my words, kept for
    // its next opening.
    const std::string started = localized("ZPMeeting_YouStartedVideoMeeting");
    EXPECT_EQ(started, "You started a video meeting");
    EXPECT_EQ(navigation->topViewController(), chat);
    ASSERT_FALSE(chat->array.empty());
    EXPECT_EQ(chat->array.back()->typeValue(), QV_ZPMessageObject::kTypeTip);
    EXPECT_EQ(chat->array.back()->content, started);
    EXPECT_TRUE(session().findMessageWithUserId(kRoomJid, chat->array.back()->messageId.value_or("")));
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByTextContaining(started));

    // The meeting screen comes half a second later, over the key window.
    clock->advance(0.45);
    EXPECT_FALSE(meetingScreen());
    clock->advance(0.06);
    ASSERT_TRUE(meetingScreen());
    EXPECT_EQ(meetingScreen()->roomNum, kRoomJid);
    EXPECT_FALSE(meetingScreen()->isAudio);
    EXPECT_TRUE(meetingScreen()->isGroup);
    EXPECT_EQ(meetingScreen()->toUserName, kRoomName);
    EXPECT_EQ(window->subviews().size(), windowViews + kMeetingViews);

    // Each member got one invitation of the same call id to this room.
    for (SessionPeer* peer : {owner.get(), member.get(), fourth.get()}) {
        ASSERT_TRUE(peer->waitFor([&] { return !invitations(*peer).empty(); })) << peer->jid();
        const auto got = invitations(*peer);
        ASSERT_EQ(got.size(), 1u) << peer->jid();
        EXPECT_EQ(got[0].value("fileName", ""), "vm-42");
        EXPECT_EQ(got[0].value("objectId", ""), kRoomJid);
        EXPECT_EQ(got[0].value("fromUserId", ""), kMe);
    }

    // While that meeting runs, more invitations go out but no second screen.
    const auto first = meetingScreen();
    ASSERT_NO_FATAL_FAILURE(inviteFromPicker(1, false));
    EXPECT_EQ(shown.count, 4);
    settle(0.8);
    EXPECT_EQ(meetingScreen(), first);
    EXPECT_EQ(window->subviews().size(), windowViews + kMeetingViews);
}

// A member's meeting reaches me as his invitation: the group's chat, open
// under the ringing screen, tells who started it, in the words of my
// language.
TEST_F(ChatCallsRoomTest, AMembersMeetingIsToldInTheGroupsChat) {
    ASSERT_NO_FATAL_FAILURE(enterRoom(zpmember::kMember));
    allowConference(true);
    // The owner as I know him: my friend under his nickname.
    friendRow();
    // The call service listens, as the app's does.
    AppDelegate::shared().meetingObject->init();
    auto chat = openRoomChat();
    struct Case {
        const char* language;
        int type;
        const char* told;
    } cases[] = {
        {"en", QV_ZPMeetingObject::kAudioMeetingInvite, "Ann started a voice meeting"},
        {"zh", QV_ZPMeetingObject::kVideoMeetingInvite, "Ann发起了视频会议"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        platform::UserDefaults::standard().set("kLocalLanguage", c.language);
        QV_ZPConstant::resetForTesting();
        auto invitation = callRecord(c.type, kRoomJid, "m-7");
        invitation->setMsgId();
        invitation->fromUserName = "N" + std::string(kFriend);
        invitation->content = localized(c.type == QV_ZPMeetingObject::kVideoMeetingInvite ? "ZPMeeting_InviteVideoMeeting" : "ZPMeeting_InviteAudioMeeting");
        invitation->timeSend = platform::wallNow();
        owner->sendChat(session().myJid(), invitation->toBodyText(), *invitation->messageId);
        std::shared_ptr<acceptCallViewController> ringing;
        ASSERT_TRUE(runUntil([&] {
            ringing = std::dynamic_pointer_cast<acceptCallViewController>(navigation->topViewController());
            return ringing != nullptr;
        })) << "the invitation did not ring";
        ASSERT_TRUE(driver->tap(ringing->buttonHangup));
        settle(1.0);
        ASSERT_EQ(navigation->topViewController(), chat);
        ASSERT_FALSE(chat->array.empty());
        EXPECT_EQ(chat->array.back()->typeValue(), QV_ZPMessageObject::kTypeTip);
        EXPECT_EQ(chat->array.back()->content, std::string(c.told));
        EXPECT_TRUE(driver->findByTextContaining(c.told));
        driver->writeSnapshot(std::string("group-meeting-told-") + c.language);
    }
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
}

} // namespace
