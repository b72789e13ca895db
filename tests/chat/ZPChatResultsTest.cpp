// The chat screen's replies through real HTTP: scripted answers of the
// loopback test server to the requests the screen makes (or that its parts
// make with its replies), path by path, and what refusals and connection
// errors answer.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "HttpClient.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "QV_ZPConnection.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextView.h"
#include "UserDefaults.h"
#include "ZPChatComposer.h"
#include "ZPChatNotifications.h"
#include "ZPChatRoomState.h"
#include "ZPChatSendPipeline.h"
#include "ZPConversationNotifications.h"
#include "ZPEmoticonNotifications.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer+History.h"
#include "ZPServer+Room.h"
#include "ZPServer+User.h"
#include "ZPServer+Wallet.h"
#include "FileSystem.h"
#include "AppPaths.h"
#include "memberData.h"
#include "ZPSessionNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

// A fixture for chat tests that talk to the loopback server. A test scripts its replies first,
// then opens a chat or calls a server method with one of the chat's reply handlers, waits in
// answered() until the handler has run, and only then checks the chat, the store, the toasts or
// the top screen. Replies that the opening itself needs must be scripted before openRoom() or
// openChat(), since the chat sends those requests while it opens.
class ZPChatResultsTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;

    // Only the API address is replaced, and after the base set-up, so that nothing there puts it
    // back. Uploads use an address of their own, which the upload test sets itself.
    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
    }

    // Wraps the data in the envelope of a successful answer: {"balance": 12.5} goes out as
    // {"data":{"balance":12.5},"resultCode":1}. Refusals are written out by hand with resultCode 0
    // and a resultMsg.
    static TestReply ok(const Json& data) { return TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump()); }

    // The room's row (my role stored) and its chat, opened as a group list does.
    std::shared_ptr<Chat> openRoom(int myRole, int64_t talkTime = 0) {
        // The row and my membership are stored before the chat opens, so it starts with the role
        // and talkTime that the test chose. The checks are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        auto row = teamRow(talkTime);
        EXPECT_TRUE(row->insertRoom());
        auto member = std::make_shared<memberData>();
        member->roomId = std::string(kRoomId);
        member->userId = ZPIntegerOfText(kMe);
        member->userNickName = "Me";
        // The roles as the cases below use them: 1 is the owner, 2 an administrator, 3 a plain
        // member and 4 an invisible one.
        member->role = myRole;
        EXPECT_TRUE(memberData::storeRoomMembers(kRoomId, {member}));
        return openGroupChat(row);
    }
    // Waits (real time) until the server has `n` requests to the path and
    // their answers are in: the client lets a request go only once its
    // reply's handler has run. Then what the handlers queued runs while the
    // manual clock moves on by 0.3 s.
    bool answered(const std::string& path, size_t n = 1) {
        // The count n is the total since the requests were last cleared, not the number of new
        // ones, so a second request to a path is awaited with 2. The activity count covers all
        // paths: a slow request elsewhere holds this wait back too.
        const bool got = runUntil([&] {
            return http.requestsTo(path).size() >= n && platform::HttpClient::shared().activeCount() == 0;
        });
        // Small steps let timers fall due one after another, with their work run in between. The
        // limit of 50 turns per step keeps work that queues itself again from hanging the test.
        for (double moved = 0; moved < 0.3; moved += kSessionClockStep) {
            clock->advance(kSessionClockStep);
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        }
        // The clock has moved on even when the wait failed, so callers assert this result before
        // they check anything else.
        return got;
    }
    // Looks the room up by its jid instead of going through the chat, so a test can check the
    // stored status and the chat's own status separately.
    static std::shared_ptr<QV_ZPUserObject> storedRoom() {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(kRoomJid);
    }
    static bool locked(Chat& chat) { return chat.roomState().isInputLocked(); }
    // One hour ahead of the manual clock, in whole seconds. The clock moves only fractions of a
    // second per wait, so a mute ending then stays in force for the whole test. Callers turn the
    // text back into a number where the reply needs one.
    std::string later() const { return std::to_string(static_cast<int64_t>(clock->wallNow()) + 3600); }
};

// ---- the room's state at the start ("room/getRoom") ------------------------------------------

TEST_F(ZPChatResultsTest, TheRoomStateReplyDecidesTheGroupsStateAndTheLock) {
    struct Case {
        const char* name;
        int myRole;
        // A function rather than a ready value, so that a reply with a time in it is built when
        // its case runs, after earlier cases have moved the clock.
        std::function<Json()> reply; // the data; null: refused
        std::function<void(Chat&)> check;
    };
    const std::vector<Case> cases = {
        {"no room: dissolved, sending stops", 3, [] { return Json{{"userSize", 0}}; },
         [&](Chat& chat) {
             EXPECT_EQ(ZPInteger(storedRoom()->groupStatus), 2);
             EXPECT_EQ(ZPInteger(chat.groupStatus), 2);
             // True means that the message is stopped, not that it may be sent.
             EXPECT_TRUE(chat.sendMsgCheck());
             EXPECT_EQ(shell.toasts.front(), localized("ZP_GroupDissolved"));
         }},
        {"not a member: removed, sending stops", 3, [] { return Json{{"userSize", 2}, {"jid", kRoomJid}}; },
         [&](Chat& chat) {
             // The reply names the room and counts members but has no "member" entry for me; that
             // is what separates removal (1) from a dissolved group (2), whose reply has a
             // userSize of 0.
             EXPECT_EQ(ZPInteger(storedRoom()->groupStatus), 1);
             EXPECT_EQ(ZPInteger(chat.groupStatus), 1);
             EXPECT_TRUE(chat.sendMsgCheck());
         }},
        {"disabled by the server", 3,
         [] { return Json{{"userSize", 1}, {"jid", kRoomJid}, {"s", 0}, {"member", {{"role", 3}}}}; },
         [&](Chat& chat) {
             // The "s" of 0 marks the chat as disabled but is no change of membership: the stored
             // group status stays 0.
             EXPECT_TRUE(chat.isDisable);
             EXPECT_EQ(ZPInteger(storedRoom()->groupStatus), 0);
             EXPECT_EQ(shell.toasts.front(), localized("ZPChatRoom_GroupDisabled"));
         }},
        {"an invisible member, even an administrator, may not speak", 2,
         [] {
             return Json{{"userSize", 1}, {"jid", kRoomJid}, {"s", 1}, {"talkTime", 0},
                         {"member", {{"role", 4}, {"userId", 10050}}}};
         },
         [&](Chat& chat) {
             // Role 2 is stored while the reply's member entry says 4. The chat still counts me as
             // an administrator, yet the input locks, and with a talkTime of 0 that lock cannot
             // come from a mute-all.
             EXPECT_TRUE(chat.isAdmin);
             EXPECT_TRUE(locked(chat));
             EXPECT_EQ(chat.composer().talkTimeLabel->text(), localized("ZP_ProhibitToSpeak"));
             EXPECT_FALSE(chat.composer().recordBtn->isEnabled());
         }},
        {"a member under the mute-all, the switches stored", 3,
         [&] {
             return Json{{"userSize", 1},       {"jid", kRoomJid},        {"s", 1},
                         {"talkTime", std::stoll(later())}, {"showRead", 1}, {"allowSendCard", 1},
                         {"allowUploadFile", 1}, {"chatRecordTimeOut", "30"},
                         {"member", {{"role", 3}, {"userId", 10050}, {"nickname", "Me"}}},
                         {"members", Json::array({{{"userId", 10070}, {"nickname", "Cy"}, {"role", 2}}})}};
         },
         [&](Chat& chat) {
             // Role 3 with a talkTime one hour ahead: the lock comes from the mute-all here, so
             // its text differs from the one an invisible member sees.
             EXPECT_TRUE(locked(chat));
             EXPECT_EQ(chat.composer().talkTimeLabel->text(), localized("ZPChatRoom_AllMuted"));
             EXPECT_TRUE(chat.showDisableSay());
             const auto row = storedRoom();
             EXPECT_EQ(ZPInteger(row->showRead), 1);
             EXPECT_EQ(ZPInteger(row->allowSendCard), 1);
             EXPECT_EQ(ZPInteger(row->allowUploadFile), 1);
             EXPECT_EQ(row->chatRecordTimeOut.value_or(""), "30");
             // The lookup works within the room set on the object it is called on, so roomId has
             // to be filled in first. Member 10070 occurs only in the reply's "members" list, so
             // finding that row with role 2 shows that the list was stored.
             memberData lookup;
             lookup.roomId = std::string(kRoomId);
             ASSERT_TRUE(lookup.getCardNameById("10070"));
             EXPECT_EQ(lookup.getCardNameById("10070")->role, 2);
         }},
        {"a mute-all whose end passed holds nobody", 3,
         [] {
             // A talkTime of 1 is not zero but lies far in the past. It shows that the end is
             // compared with the clock: a mere test for a value other than zero would lock this
             // plain member out.
             return Json{{"userSize", 1}, {"jid", kRoomJid}, {"s", 1}, {"talkTime", 1},
                         {"member", {{"role", 3}, {"userId", 10050}}}};
         },
         [&](Chat& chat) {
             EXPECT_FALSE(locked(chat));
             EXPECT_TRUE(chat.composer().messageText->isEditable());
             EXPECT_FALSE(chat.showDisableSay());
         }},
        {"refused by the server: nothing stored", 3, nullptr,
         [&](Chat& chat) {
             EXPECT_EQ(ZPInteger(storedRoom()->groupStatus), 0);
             EXPECT_EQ(ZPInteger(chat.groupStatus), 0);
             // The whole list is compared, so the server's message must appear once and nothing
             // else beside it.
             EXPECT_EQ(shell.toasts, std::vector<std::string>{"gone for now"});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the previous case's request would satisfy answered() at once and the
        // checks could run before this case's reply. The toasts are cleared because some checks
        // read the first one.
        http.clearRequests();
        shell.toasts.clear();
        if (c.reply)
            http.reply("POST", "/room/getRoom", ok(c.reply()));
        else
            http.reply("POST", "/room/getRoom", TestReply::json(R"({"resultCode":0,"resultMsg":"gone for now"})"));
        auto chat = openRoom(c.myRole);
        ASSERT_TRUE(answered("/room/getRoom"));
        c.check(*chat);
        // All cases use the same room, so this chat is closed and its work finished before the
        // next one opens.
        chat->actionQuit();
        settle();
    }
}

// ---- the room ("room/get") and my membership ("room/member/get") ------------------------------

TEST_F(ZPChatResultsTest, TheRoomReplyOfThisRoomIsTakenAndOneOfAnotherOpensOrJoinsThatGroup) {
    http.on("POST", "/room/get", [](const RecordedRequest& request, TestReply& reply) {
        const std::string id = request.formValue("roomId");
        Json data;
        if (id == kRoomId) {
            data = {{"jid", kRoomJid}, {"id", kRoomId}, {"name", "Team"}, {"s", 1},
                    {"notices", Json::array({{{"text", "Bring slides"}}})}, {"member", {{"role", 2}}}};
        } else if (id == "room-member") {
            data = {{"jid", "b0b0"}, {"id", "room-member"}, {"name", "Mine too"}, {"s", 1}};
        } else {
            // Each value here differs from the chat's own: disabled, another name, another notice,
            // another role. If the chat wrongly took this reply as its own, the checks further
            // down would show it.
            data = {{"jid", "c0c0"}, {"id", "room-other"}, {"name", "Strangers"}, {"s", 0},
                    {"notices", Json::array({{{"text", "Not yours"}}})}, {"member", {{"role", 1}}}};
        }
        reply = TestReply::json(Json{{"resultCode", 1}, {"data", data}}.dump());
    });
    // The audio number comes as a JSON number and the video number as text; the chat is expected
    // to hold both as text, "801" and "901".
    http.reply("POST", "/room/member/get",
               ok({{"talkTime", std::stoll(later())}, {"call", 801}, {"videoMeetingNo", "901"}, {"nickname", "Boss"}}));
    auto chat = openRoom(3);
    ASSERT_TRUE(answered("/room/get"));
    ASSERT_TRUE(answered("/room/member/get"));
    // The chat was opened with role 3 stored, so being an administrator now comes from the role 2
    // in the room's reply.
    EXPECT_TRUE(chat->isAdmin);
    EXPECT_FALSE(chat->isDisable);
    ASSERT_EQ(chat->noticesArry().size(), 1u);
    EXPECT_EQ(chat->room->name.value_or(""), "Team");
    // My membership: muted in person, meeting numbers, my nickname here.
    EXPECT_GT(chat->personalBannedTime, clock->wallNow());
    EXPECT_EQ(chat->audioMeetingNo, "801");
    EXPECT_EQ(chat->videoMeetingNo, "901");
    EXPECT_EQ(chat->userNickName, "Boss");
    // Taken away for one check, so that the personal mute is tested on a plain member. It is given
    // back afterwards because a later check expects the chat's administrator state to be
    // untouched.
    chat->isAdmin = false;
    EXPECT_TRUE(chat->showDisableSay());
    chat->isAdmin = true;

    // A group read from a code inside this chat that I do not belong to:
    // this chat keeps its room; the group is joined as a shared link is.
    NotificationRecorder kept(zpconversations::kShareLinkKeptNotification);
    ZPServer::sharedServer().rooms().getRoom("room-other", chat->roomReply());
    // Two in total: the request made on opening and this one.
    ASSERT_TRUE(answered("/room/get", 2));
    EXPECT_EQ(chat->room->name.value_or(""), "Team");
    EXPECT_EQ(chat->noticesArry().front().value("text", ""), "Bring slides");
    EXPECT_TRUE(chat->isAdmin);
    EXPECT_FALSE(chat->isDisable);
    EXPECT_EQ(kept.count, 1);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(platform::UserDefaults::standard().object("shareInfo"), "roomId")), "room-other");

    // One I belong to opens.
    auto mine = std::make_shared<QV_ZPUserObject>();
    mine->userId = "b0b0";
    mine->roomId = "room-member";
    mine->userNickname = "Mine too";
    mine->roomFlag = 1;
    mine->groupStatus = 0;
    ASSERT_TRUE(mine->insertRoom());
    ZPServer::sharedServer().rooms().getRoom("room-member", chat->roomReply());
    ASSERT_TRUE(answered("/room/get", 3));
    auto top = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(top);
    // The group opens as a second chat on top; the first keeps its own room underneath.
    EXPECT_NE(top, chat);
    EXPECT_EQ(top->roomJid.value_or(""), "b0b0");
    EXPECT_EQ(chat->room->name.value_or(""), "Team");
}

// ---- the sender's upload reply --------------------------------------------------------------

TEST_F(ZPChatResultsTest, TheUploadReplyTakesVideosOverImagesOverAudiosAndOthersLast) {
    server().config->uploadUrl = http.url("/");
    auto chat = openChat(friendRow());
    const std::string folder = platform::AppPaths::home() + "/tmp/" + kMe;
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string path = folder + "/a_photo.jpg";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(path, "image bytes"));
    // A list with one uploaded file. The one-letter address tells which list it came from, so the
    // content that the message ends up with shows which list won.
    auto entry = [](const std::string& url) {
        return Json::array({{{"oUrl", url}, {"oFileName", "a_photo.jpg"}, {"status", "1"}}});
    };
    struct Case {
        const char* name;
        Json lists;
        std::string url; // empty: the message fails
    };
    const std::vector<Case> cases = {
        {"all four", {{"audios", entry("A")}, {"images", entry("I")}, {"videos", entry("V")}, {"others", entry("O")}},
         "V"},
        {"audios and images", {{"audios", entry("A")}, {"images", entry("I")}}, "I"},
        {"audios and others", {{"audios", entry("A")}, {"others", entry("O")}}, "A"},
        {"others alone", {{"others", entry("O")}}, "O"},
        {"none", {{"images", Json::array()}, {"others", Json::array()}}, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        http.reply("POST", "/upload/UploadServlet", ok(c.lists));
        chat->sendPipeline().sendImage(path, 640, 480);
        // Sending appends the message at once, so the last entry is this case's message. It is
        // held before the wait, and the same object is checked after the answer has changed it.
        auto image = chat->array.back();
        // Requests are not cleared between the cases, so the expected total grows from 1 to 5.
        ASSERT_TRUE(answered("/upload/UploadServlet", i + 1));
        if (c.url.empty()) {
            // The failure mark -2 must be on the shown message and in its stored row alike.
            EXPECT_EQ(image->isSend, -2);
            EXPECT_EQ(storedRow(kFriend, *image->messageId)->isSend, -2);
        } else {
            EXPECT_EQ(image->content.value_or(""), c.url);
        }
        // The pending entry has to go after a success and after a failure.
        EXPECT_FALSE(chat->sendPipeline().isUploadPending(*image->messageId));
    }
}

// ---- the partner's profile ("user/get") ------------------------------------------------------

TEST_F(ZPChatResultsTest, TheFirstProfileSetsThePartnersStateAndALaterOneOpensTheProfile) {
    http.reply("POST", "/user/get",
               ok({{"userId", 10170}, {"nickname", "Annie"}, {"onlinestate", 1}, {"userType", 2},
                   {"friends", {{"isBeenBlack", 1}, {"status", 2}}}}));
    http.reply("POST", "/public/menu/list", TestReply::json(R"({"resultCode":1,"data":[]})"));
    // (Ids 10000 to 10099 are system accounts, titled by their nickname.)
    auto row = friendRow("10170");
    // The reply's nickname is "Annie"; the title must still show my own remark for this friend.
    row->remarkName = "Dear Ann";
    auto chat = openChat(row);
    ASSERT_TRUE(answered("/user/get"));
    // This flag records that the first profile has arrived. The same handler answers the next
    // request differently: it opens the profile page instead of only updating the chat.
    EXPECT_TRUE(chat->firstGetUser);
    EXPECT_TRUE(chat->onlinestate);
    EXPECT_EQ(chat->isBeenBlack, 1);
    EXPECT_EQ(chat->friendStatus, 2);
    EXPECT_EQ(chat->qv_headerTitle->text(), "Dear Ann");
    // A public account's menu is asked for.
    ASSERT_TRUE(answered("/public/menu/list"));
    EXPECT_EQ(http.requestsTo("/public/menu/list").front().formValue("userId"), "10170");

    // The same scripted answer and the same handler as on opening; only the chat's state differs.
    ZPServer::sharedServer().getUser(std::string("10170"), chat->profileReply());
    ASSERT_TRUE(answered("/user/get", 2));
    settle();
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->qv_user);
    EXPECT_EQ(profile->qv_user->userId, "10170");
    EXPECT_EQ(profile->qv_fromAddType, 3);
    EXPECT_FALSE(profile->qv_isJustShow);
}

// ---- the other paths, and what failures answer ------------------------------------------------

TEST_F(ZPChatResultsTest, ThePathsOfTheScreensActionsAndTheirFailures) {
    auto chat = openChat(friendRow());
    auto& api = ZPServer::sharedServer();

    // The balance, through the setter: its observers hear the change.
    std::vector<std::pair<int64_t, int64_t>> balanceChanges;
    auto balanceObserver = platform::observe(zpappshell::kMyMoneyChangedNotification, [&](const MyMoneyChange& change) {
        balanceChanges.emplace_back(change.oldValue.fen(), change.newValue.fen());
    });
    http.reply("POST", "/user/getUserMoeny", ok({{"balance", 12.5}}));
    api.wallet().QV_getUserMoenyToView(chat->balanceReply());
    ASSERT_TRUE(answered("/user/getUserMoeny"));
    // Money is counted in hundredths: a balance of 12.5 becomes 1250 fen. The observer must hear
    // exactly one change, from 0 to 1250.
    EXPECT_EQ(AppDelegateHooks::shared().myMoney().fen(), 1250);
    EXPECT_EQ(balanceChanges, (std::vector<std::pair<int64_t, int64_t>>{{0, 1250}}));

    // A sticker favourite: kept, announced, a tip; multi-select ends.
    NotificationRecorder favourites(zpemoticon::kFavoritesRefreshNotification);
    http.reply("POST", "/user/emoji/add", ok({{"type", 6}, {"url", "http://x/s.gif"}}));
    // Switched on beforehand so that the check below can show the reply ending it.
    chat->isSelectMore = true;
    const size_t kept = api.myself->profile().favorites.size();
    api.emoticons().QV_addFavoriteWithEmoji({Json{{"type", 6}}}, chat->favouriteReply());
    ASSERT_TRUE(answered("/user/emoji/add"));
    EXPECT_EQ(api.myself->profile().favorites.size(), kept + 1);
    EXPECT_EQ(favourites.count, 1);
    EXPECT_TRUE(driver->findByText(localized("ZP_CollectionSuccess")));
    EXPECT_FALSE(chat->isSelectMore);
    EXPECT_EQ(navigation->topViewController(), chat);

    // A lesson's message removed.
    NotificationRecorder courses(zpchat::kUpdateCourseListNotification);
    http.reply("POST", "/user/course/update", ok(Json::object()));
    api.emoticons().QV_userCourseUpdateWithCourseId(std::string("c1"), std::string("m1"), std::string("Maths"), std::nullopt,
                                        chat->courseReply());
    ASSERT_TRUE(answered("/user/course/update"));
    EXPECT_EQ(courses.count, 1);
    EXPECT_TRUE(driver->findByText(localized("ZPAlert_DeleteOK")));

    // The meeting's address.
    http.reply("POST", "/user/openMeet", ok({{"meetUrl", "https://meet.example/r/1"}}));
    api.users().QV_userOpenMeetWithToUserId(kFriend, chat->meetingReply());
    ASSERT_TRUE(answered("/user/openMeet"));
    EXPECT_EQ(chat->meetUrl, "https://meet.example/r/1");

    // A recall after a plain delete sends nothing: the indicator stays off.
    http.reply("POST", "/vornel/deleteMsg", ok(Json::object()));
    // At -1 no shown message is marked for recall, so the reply is the end of the matter.
    chat->withdrawIndex = -1;
    api.history().QV_vornelDeleteMsgWithMsgId("m1", 1, 1, std::nullopt, chat->deleteReply());
    ASSERT_TRUE(answered("/vornel/deleteMsg"));
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    // A recall of a shown message: the 202 goes out, the indicator waits for its receipt.
    chat->array.push_back(storeText("m2", "oops", true));
    // Index 0 marks a shown message, unlike the -1 above, so the same handler goes on to the
    // recall.
    chat->withdrawIndex = 0;
    api.history().QV_vornelDeleteMsgWithMsgId("m2", 1, 2, std::nullopt, chat->deleteReply());
    ASSERT_TRUE(answered("/vornel/deleteMsg", 2));
    EXPECT_TRUE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
    // The indicator is shared by the whole process and no receipt comes here to end it, so the
    // test stops it itself.
    QV_ZPProgressIndicator::sharedInstance()->stop();

    // Failures: the sticker's shows the server's message, the others none.
    struct Failure {
        const char* path;
        // The request is wrapped in a function so that it is sent only after the refusal has been
        // scripted for its path.
        std::function<void()> ask;
        bool alert;
    };
    const std::vector<Failure> failures = {
        {"/user/emoji/add", [&] { api.emoticons().QV_addFavoriteWithEmoji({Json{{"type", 6}}}, chat->favouriteReply()); }, true},
        {"/user/openMeet", [&] { api.users().QV_userOpenMeetWithToUserId(kFriend, chat->meetingReply()); }, false},
        {"/user/getUserMoeny", [&] { api.wallet().QV_getUserMoenyToView(chat->balanceReply()); }, false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        shell.toasts.clear();
        // Replaces the successful answer that was scripted for this path earlier in the test.
        http.reply("POST", f.path, TestReply::json(R"({"resultCode":0,"resultMsg":"refused here"})"));
        const size_t before = http.requestsTo(f.path).size();
        f.ask();
        ASSERT_TRUE(answered(f.path, before + 1));
        // Comparing with the flag checks both directions: the sticker's refusal must be shown, and
        // the other two must not be.
        EXPECT_EQ(!shell.toasts.empty() && shell.toasts.back() == "refused here", f.alert);
    }
    // No server at all: no network alert.
    shell.toasts.clear();
    // Nothing is expected to listen on this local port, so the connection itself fails. The
    // request never reaches the test server, which is why a fixed wait stands here in place of
    // answered().
    server().config->apiUrl = "http://127.0.0.1:9/";
    api.wallet().QV_getUserMoenyToView(chat->balanceReply());
    SessionTest::settle(1.5);
    EXPECT_TRUE(shell.toasts.empty());
}

} // namespace

namespace {

// ---- the locked input, as a person sees it ------------------------------------------------

TEST_F(ZPChatResultsTest, AGroupUnderTheMuteAllShowsItsLockTextOverTheInput) {
    http.reply("POST", "/room/getRoom",
               ok({{"userSize", 1}, {"jid", kRoomJid}, {"s", 1}, {"talkTime", std::stoll(later())},
                   {"member", {{"role", 3}, {"userId", 10050}}}}));
    // The row is opened with a talkTime of 0, so the lock shown comes from the server's reply.
    auto chat = openRoom(3);
    ASSERT_TRUE(answered("/room/getRoom"));
    settle();
    auto& label = *chat->composer().talkTimeLabel;
    ASSERT_FALSE(label.isHidden());
    // The picture is saved for a person to look at; the checks below probe a snapshot of their
    // own.
    const std::string path = driver->writeSnapshot("mute_all");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto frame = driver->visibleFrame(label);
    ASSERT_GT(frame.width(), 100);
    // The label covers the input: white, with the light grey text in its middle.
    const auto ink = probe.inkBounds(frame, platform::Color::whiteColor(), 0.1);
    // The bounds enclose whatever differs from white inside the label. Text wider than 30 whose
    // centre is near the label's shows that the lock text is drawn and centred.
    EXPECT_GT(ink.width(), 30);
    EXPECT_NEAR(ink.midX(), frame.midX(), 12);
    EXPECT_NEAR(ink.midY(), frame.midY(), 6);
    // Used only in the failure message. The middle of the text may fall between two strokes, so no
    // check depends on this one pixel.
    const auto grey = probe.at({ink.midX(), ink.midY()});
    // Counts pixels that are neither white nor dark and have nearly equal channels: (0.6, 0.6,
    // 0.6) counts, while 1.0 is too light and 0.2 too dark. Smoothed edges vary in shade, hence a
    // range and a minimum count instead of one exact colour.
    EXPECT_GT(probe.count(ink, [](platform::Color c) {
        return c.red > 0.45 && c.red < 0.9 && std::abs(c.red - c.blue) < 0.08 && std::abs(c.red - c.green) < 0.08;
    }), 20) << PixelProbe::describe(grey);
    // A point just inside the left edge, away from the centred text, shows the label's own
    // background.
    EXPECT_TRUE(PixelProbe::near(probe.at({frame.x() + 3, frame.midY()}), platform::Color::whiteColor()));
    // The keys are dimmed and the input takes no text.
    EXPECT_FALSE(chat->composer().shareMoreBtn->isEnabled());
    EXPECT_FALSE(chat->composer().messageText->isEditable());
}

} // namespace

namespace {

// ---- the title bar's group page and settings, and leaving the room ------------------------------

TEST_F(ZPChatResultsTest, TheGroupPageOpensUnlessIAmOutAndTheChatClosesWhenItsRoomIsLeft) {
    auto chat = openRoom(3);
    // Set by hand because the quit notice at the end is matched against this room.
    chat->chatRoom = std::make_shared<QV_ZPRoomObject>();
    chat->onMember();
    settle();
    auto info = std::dynamic_pointer_cast<QV_ZPRoomMember_QVVC>(navigation->topViewController());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->qv_roomId, kRoomId);
    EXPECT_EQ(info->qv_room, chat->room);
    EXPECT_EQ(info->qv_room->roomJid.value_or(""), kRoomJid);
    // The page holds the chat weakly, so the pointer is locked first. The cast gives the address
    // of the chat's delegate base, which need not equal the address of the chat itself.
    EXPECT_EQ(info->delegate.lock().get(), static_cast<QV_ZPRoomMember_QVVCDelegate*>(chat.get()))
        << "the page tells the chat a new nickname and a join request's notice";
    EXPECT_EQ(info->membersNum, chat->room->curCount());
    // Popped without animation and settled, so that the next page found on top is the one opened
    // by the next call.
    navigation->popViewController(false);
    settle();

    // Despite its name, this call opens the chat's settings page here.
    chat->createRoom();
    settle();
    auto settings = std::dynamic_pointer_cast<QV_ZPChatSetting_QVVC>(navigation->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->user, chat->chatPerson());
    navigation->popViewController(false);
    settle();

    // Being out of the group (1) and a dissolved group (2) each keep the page closed and show a
    // text of their own. The overlays are cleared each time so that the last one belongs to the
    // status under test.
    for (const auto& [status, text] : {std::pair{1, "ZP_OutOfTheGroup1"}, std::pair{2, "ZP_DissolutionGroup1"}}) {
        SCOPED_TRACE(text);
        chat->groupStatus = status;
        shell.overlays.clear();
        chat->onMember();
        settle();
        EXPECT_EQ(navigation->topViewController(), chat);
        ASSERT_FALSE(shell.overlays.empty());
        EXPECT_EQ(shell.overlays.back(), localized(text));
    }

    // Another room left: the chat stays; its own: it closes.
    platform::post(zpsession::kQuitRoomNotification, std::make_shared<QV_ZPRoomObject>());
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
    // Both posted rooms are newly made with nothing filled in, so what differs is which object is
    // posted: only the chat's own closes it.
    platform::post(zpsession::kQuitRoomNotification, chat->chatRoom);
    settle();
    EXPECT_NE(navigation->topViewController(), chat);
}

} // namespace

namespace {

// ---- the message actions' mute-all check ----------------------------------------------------

TEST_F(ZPChatResultsTest, MessageActionsAreRefusedToPlainMembersWhileTheMuteAllHolds) {
    struct Case {
        const char* name;
        int role;
        bool ahead; // the mute's end lies ahead, else it passed
        bool refused;
    };
    // The mute-all binds roles 3 and 4 and spares 1 and 2, and once its end has passed it binds a
    // plain member no longer.
    const Case cases[] = {
        {"a member, mute in force", 3, true, true},
        {"an invisible member, mute in force", 4, true, true},
        {"an administrator", 2, true, false},
        {"the owner", 1, true, false},
        {"a member, the mute ended", 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.toasts.clear();
        // Ten minutes to either side of the manual clock, far more than it moves during a case.
        const int64_t end = static_cast<int64_t>(clock->wallNow()) + (c.ahead ? 600 : -600);
        // The mute's end comes from the stored row here, not from a server reply, so there is no
        // answer to wait for.
        auto chat = openRoom(c.role, end);
        EXPECT_EQ(chat->roomState().isNoAllowedOpearitionOnJinYanStatus(), c.refused);
        EXPECT_EQ(chat->roomState().refuseUnderMuteAll(), c.refused);
        // Two checks ran but at most one toast may appear: the first only asks, the second also
        // tells the user.
        EXPECT_EQ(shell.toasts.size(), c.refused ? 1u : 0u);
        // The next case stores another role for me in the same room, so this chat is closed first.
        chat->actionQuit();
        settle();
    }
}

} // namespace
