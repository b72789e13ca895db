// Meetings from the call screen against the whole local stack: the invite
// button's picks get their invitations through the stack's Prosody (raw
// clients of the members), a member joining the group's room appears on
// the screen through the stack's conference service, which refuses a
// non-member, and a friend invited into one's own room is admitted there.

#include "chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "ConferenceComponent.h"
#include "ConferenceView.h"
#include "LocalStack.h"
#include "Md5.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "StackClientSetup.h"
#include "TestRun.h"
#include "XmppStream.h"
#include "ZPAVCallViewController.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("CallScreenStackTest", 180);

namespace {

constexpr const char* kCallScreenStackKey = "call-screen-key";
constexpr const char* kCallScreenGroupJid = "ca11ca11ca11ca11ca11ca11ca11ca11";

using User = LocalStack::SignedInUser;

// A member on a raw XMPP client, keeping what reaches it.
struct CallScreenMember {
    User user;
    std::string name;
    std::unique_ptr<platform::XmppStream> stream;
    std::vector<nlohmann::json> bodies;

    // The call messages of that type that reached the member.
    std::vector<nlohmann::json> ofType(int type) const {
        std::vector<nlohmann::json> found;
        for (const auto& body : bodies)
            if (body.is_object() && body.value("type", 0) == type) found.push_back(body);
        return found;
    }
};

class CallScreenStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegate::shared().meetingObject = std::make_shared<QV_ZPMeetingObject>();
        LocalStack::Options options;
        options.apiKey = kCallScreenStackKey;
        options.xmppLogLevel = "info";
        options.conference = true;
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        if (auto& meeting = AppDelegate::shared().meetingObject; meeting && meeting->meetingScreen())
            meeting->meetingScreen()->actionQuit();
        AppDelegate::shared().meetingObject.reset();
        for (auto& member : members)
            if (member.stream) member.stream->disconnect();
        members.clear();
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }

    void addMember(const std::string& phone, const std::string& name) {
        CallScreenMember member;
        member.user = stack->signedInUser(phone, name);
        member.name = name;
        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(std::to_string(member.user.userId)) + "/phone";
        c.password = member.user.xmppPassword;
        c.caFile = stack->caFile();
        c.connectTimeout = 20.0;
        c.reconnectDelays = {};
        member.stream = std::make_unique<platform::XmppStream>(std::move(c));
        members.push_back(std::move(member));
        CallScreenMember& added = members.back();
        const std::size_t index = members.size() - 1;
        added.stream->onMessage = [this, index](const platform::XmlElement& e) {
            if (!e.body().empty()) members[index].bodies.push_back(nlohmann::json::parse(e.body(), nullptr, false));
        };
        added.stream->connect();
        ASSERT_TRUE(client->runUntil([&] { return added.stream->isConnected(); }));
        added.stream->send(platform::XmlElement::presence());
    }

    // A signed API request of the signed-in user, straight over HTTP.
    nlohmann::json api(const std::string& path, httplib::Params fields) const {
        const auto& server = ZPServer::sharedServer();
        const std::string token = server.access_token.value_or("");
        const std::string time = std::to_string(static_cast<int64_t>(platform::wallNow()));
        fields.insert({{"access_token", token},
                       {"time", time},
                       {"secret", platform::md5Hex(std::string(kCallScreenStackKey) + time +
                                                   StackClient::myUserId() + token)}});
        httplib::Client http("127.0.0.1", stack->api().port());
        const auto reply = http.Post(("/" + path).c_str(), fields);
        return reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
    }
    // A join of the conference service as that user (the form the
    // conference component sends); its HTTP status.
    int joinAs(const User& who, const std::string& room, const std::string& displayName = "member") const {
        httplib::Client http("127.0.0.1", stack->api().conferencePort());
        http.set_read_timeout(30);
        const auto reply = http.Post("/conference/join",
                                     httplib::Params{{"userId", std::to_string(who.userId)},
                                                     {"token", who.token},
                                                     {"room", room},
                                                     {"displayName", displayName},
                                                     {"email", ""},
                                                     {"avatar", ""},
                                                     {"audioMuted", "1"},
                                                     {"videoMuted", "1"}});
        return reply ? reply->status : 0;
    }

    std::shared_ptr<ZPAVCallViewController> openMeeting(const std::string& room, bool audio,
                                                        const std::string& title = "Ann") {
        auto screen = std::make_shared<ZPAVCallViewController>();
        screen->roomNum = room;
        screen->isGroup = true;
        screen->isAudio = audio;
        screen->toUserName = title;
        screen->show();
        EXPECT_TRUE(client->runUntil([&] {
            return screen->conferenceView()->client()->state() == platform::ConferenceClient::State::Joined;
        })) << "not joined";
        return screen;
    }
    // The invite button, the picker's records of the members picked, and
    // its confirmation.
    void invite(ZPAVCallViewController& screen, int pickerType, const std::vector<const CallScreenMember*>& picks) {
        ASSERT_TRUE(driver->tap(screen.recorderBtn));
        auto picker = screen.selVC;
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->type, pickerType);
        picker->pickedRows.clear();
        for (const CallScreenMember* member : picks) {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = std::to_string(member->user.userId);
            row->userNickname = member->name;
            picker->pickedRows.push_back(row);
        }
        ASSERT_TRUE(picker->didSelect);
        picker->didSelect(*picker);
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::vector<CallScreenMember> members;
};

TEST_F(CallScreenStackTest, AGroupsVideoMeetingInvitesItsMembersAndAMemberJoinsTheGroupsRoom) {
    members.reserve(4);
    ASSERT_NO_FATAL_FAILURE(addMember("13900000611", "Bob"));
    ASSERT_NO_FATAL_FAILURE(addMember("13900000612", "Cy"));
    ASSERT_NO_FATAL_FAILURE(addMember("13900000613", "Dan"));
    ASSERT_TRUE(client->signUp("13900000610", "ann-pw", "Ann").ok());
    ASSERT_TRUE(client->signIn("13900000610", "ann-pw").ok());
    ASSERT_TRUE(client->loginXmpp());
    const User eve = stack->signedInUser("13900000614", "Eve");

    // Ann's group with the three.
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& member : members) ids.push_back(member.user.userId);
    const auto made = api("room/add", {{"jid", kCallScreenGroupJid}, {"name", "Team"}, {"text", ids.dump()}});
    ASSERT_EQ(made.value("resultCode", 0), 1) << made.dump();

    // Bob is Ann's friend under the remark she gave him.
    auto bob = std::make_shared<QV_ZPUserObject>();
    bob->userId = std::to_string(members[0].user.userId);
    bob->userNickname = "Bob";
    bob->remarkName = "Bobby";
    bob->status = 2;
    ASSERT_TRUE(bob->insert());

    // The meeting opened under the group's title of before its rename.
    auto screen = openMeeting(kCallScreenGroupJid, false, "Old team name");
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(invite(*screen, QV_ZPSelectFriends_QVVC::kTypeRoomMembers,
                                   {&members[0], &members[1], &members[2]}));
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        ASSERT_TRUE(client->runUntil([&] { return !member.ofType(QV_ZPMeetingObject::kVideoMeetingInvite).empty(); }));
        client->settle(0.5);
        const auto got = member.ofType(QV_ZPMeetingObject::kVideoMeetingInvite);
        ASSERT_EQ(got.size(), 1u) << "one invitation each";
        EXPECT_EQ(got[0].value("objectId", ""), kCallScreenGroupJid);
        EXPECT_EQ(got[0].value("fileName", ""), "0");
        EXPECT_EQ(got[0].value("fromUserId", ""), StackClient::myUserId());
    }

    // Bob accepts: he joins the group's room and shows on Ann's screen; Eve,
    // no member, is refused.
    // His app joins under the inviter's name; each tile still names its
    // own participant, cameras off: Ann's her nickname, Bob's her remark.
    EXPECT_EQ(joinAs(members[0].user, kCallScreenGroupJid, "Ann"), 200);
    ASSERT_TRUE(client->runUntil([&] { return screen->conferenceView()->tiles().size() == 2; }));
    std::vector<std::string> names;
    for (const auto& tile : screen->conferenceView()->tiles()) {
        EXPECT_FALSE(tile->nameLabel()->isHidden());
        names.push_back(tile->nameLabel()->text());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bobby"}));
    if (screen->selVC) screen->selVC->view()->removeFromSuperview();
    window->layoutIfNeeded();
    driver->writeSnapshot("meeting-tiles");
    EXPECT_EQ(joinAs(eve, kCallScreenGroupJid), 403);
    screen->actionQuit();

    // In Ann's own room the invite button offers her friends; Cy, invited,
    // is admitted there.
    const std::string own = StackClient::myUserId();
    screen = openMeeting(own, true);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(invite(*screen, QV_ZPSelectFriends_QVVC::kTypeLabelMembers, {&members[1]}));
    ASSERT_TRUE(client->runUntil([&] { return !members[1].ofType(QV_ZPMeetingObject::kAudioMeetingInvite).empty(); }));
    EXPECT_EQ(members[1].ofType(QV_ZPMeetingObject::kAudioMeetingInvite)[0].value("objectId", ""), own);
    EXPECT_EQ(joinAs(members[1].user, own), 200);
    ASSERT_TRUE(client->runUntil([&] { return screen->conferenceView()->tiles().size() == 2; }));
}

} // namespace
