// The notice texts of group-control messages and the other notices, as the
// live converter, the history converter and the server preview write them;
// who sees a removal; the side effects of the live converter; and
// translated texts that look like formats.

#include "StoreTestSupport.h"

#include "AppInfo.h"
#include "Database.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "TimeUtil.h"
#include "memberData.h"
#include "ZPStoreNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The room has two ids: messages carry kRoom, while member rows are stored under kRoomId. The room
// row saved in SetUp joins the two, so a converter that is handed kRoom can still reach the card
// names and roles.
constexpr const char* kRoom = "a1b2c3d4e5f6a7b8c9d0e1f2";
constexpr const char* kRoomId = "r100";
// The same number appears as the integer 10050 where member rows are written or removed and where
// a server item has numeric ids. Change them together, or the cases about me stop being about me.
constexpr const char* kMe = "10050";

// Who acted and whom the message concerns.
enum class Who {
    Other,    // Ann (201) about Bob (202)
    ToMe,     // Ann about me
    Self,     // Ann about herself
    SameName, // Ann about another member called Ann (203)
    FromMe,   // me about Bob
};

// Ids and names are kept apart because the converters look at both: the ids tell who is me, and
// two members may share a name.
struct People {
    std::string from, fromName, to, toName;
};

// Turns a case into concrete ids and names. Self and SameName both read Ann and Ann; only the ids
// tell them apart, 201 and 201 against 201 and 203.
People people(Who who) {
    switch (who) {
    case Who::Other: return {"201", "Ann", "202", "Bob"};
    case Who::ToMe: return {"201", "Ann", kMe, "Me"};
    case Who::Self: return {"201", "Ann", "201", "Ann"};
    case Who::SameName: return {"201", "Ann", "203", "Ann"};
    case Who::FromMe: return {kMe, "Me", "202", "Bob"};
    }
    // Reached only by a value outside the enumerators. It gives four empty strings and keeps the
    // function from ending without a return.
    return {};
}

using Text = std::optional<std::string>;
// Not the same as an empty text. For the live converter it means that nothing is stored, for the
// history converter that type and content stay untouched, and for the server preview that the raw
// content comes back.
const Text kNone;

// What each converter writes; none: no text.
struct Expect {
    // Live is checked through doNewRemindMsg, history through setRemindMsg and server through
    // getLastListContent.
    Text live, history, server;
};
Expect all(const Text& t) { return {t, t, t}; }

// Base of the suites here. It stores one room with four members, me among them, and offers helpers
// that build a control message and look up expected texts in the language table, so that
// expectations follow the table instead of repeating its wording.
class MessageTextsTest : public StoreTest {
protected:
    MessageTextsTest() : StoreTest(kMe) {}

    void SetUp() override {
        StoreTest::SetUp();
        // The API client loads the stored sign-in values into the shared
        // user when it is first used; store my id as a signed-in app has it.
        platform::UserDefaults::standard().set("myUserId", kMe);
        // A fatal check, because the ToMe and FromMe rows take another branch if the user id is
        // not mine.
        ASSERT_EQ(QV_ZPMessageObject::myUserId(), kMe);
        me()->userNickname = "Me";
        // This row links kRoom to kRoomId. It goes in before the members that refer to the room
        // id.
        auto room = std::make_shared<QV_ZPUserObject>();
        room->userId = kRoom;
        room->userNickname = "Team";
        room->roomId = kRoomId;
        ASSERT_TRUE(room->insertRoom());
        // My role must be 1 or 2 here. With 3 the live converter drops the removal of Bob, and the
        // plain 904 row about him would find no stored notice.
        ASSERT_TRUE(addMember(10050, "Me", 2));
        ASSERT_TRUE(addMember(201, "Ann", 3));
        ASSERT_TRUE(addMember(202, "Bob", 3));
        ASSERT_TRUE(addMember(203, "Ann", 3));
    }

    // Hands back the result of the insert so that callers can assert on it in their own body,
    // where a failure ends the test and not just a helper.
    static bool addMember(int64_t id, const std::string& nickname, int role) {
        memberData m;
        m.roomId = kRoomId;
        m.userId = id;
        m.userNickName = nickname;
        m.role = role;
        return m.insert();
    }
    // Overwrites the card name even when none is given, but touches the role only when one is
    // passed. A failed ASSERT leaves this helper only; the calling test runs on.
    static void setMember(int64_t id, const std::optional<std::string>& cardName, std::optional<int> role = {}) {
        memberData m;
        m.roomId = kRoomId;
        m.userId = id;
        m.cardName = cardName;
        ASSERT_TRUE(m.updateCardName());
        if (role) {
            m.role = *role;
            ASSERT_TRUE(m.updateRole());
        }
    }

    // The text of a key, which must be in the shipped table.
    static std::string K(const std::string& key) {
        // A key that the table lacks comes back as the key followed by the suffix tested below,
        // not as an empty string, so both checks are needed. They are EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        const std::string t = text(key);
        EXPECT_FALSE(t.empty()) << key;
        EXPECT_FALSE(t.ends_with("SQL错误")) << key << " is not in the language table";
        return t;
    }
    // A text with one "%@" place, filled with a name.
    static std::string P(const std::string& key, const std::string& name) {
        // Only the first place is filled: "%@ closed it" with Ann gives "Ann closed it".
        std::string t = K(key);
        const auto at = t.find("%@");
        EXPECT_NE(at, std::string::npos) << key << " has no place for a name";
        // Replacing at npos would throw and hide the clearer message of the check above.
        if (at != std::string::npos) t.replace(at, 2, name);
        return t;
    }

    // Builds a message as it arrives. The person concerned is in toUserId and the room is in toId
    // and objectId; live conversion later moves the room into toUserId. Pass another objectId for
    // join requests, whose objectId is a JSON text.
    static std::shared_ptr<QV_ZPMessageObject> control(int type, const std::string& content, Who who,
                                                       const std::string& objectId = kRoom) {
        const People p = people(who);
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->setMsgId();
        m->type = type;
        m->content = content;
        m->fromUserId = p.from;
        m->fromUserName = p.fromName;
        m->toUserId = p.to;
        m->toUserName = p.toName;
        m->objectId = objectId;
        m->fromId = p.from;
        m->toId = kRoom;
        return m;
    }
};

TEST_F(MessageTextsTest, NoticeTextsOfTheThreeConverters) {
    const std::string ann = "Ann", bob = "Bob";
    const std::string owner = K("ZPGroup_Owner"), set = K("Quvo_ZPSetting_QuvoVC_Set");
    // Formatted by the same helper and pattern that the notice uses, so the row does not depend on
    // a fixed clock text.
    const std::string muteUntil = TimeUtil::formatDate(1700003600, "MM-dd HH:mm");
    const std::string retention = K("ZP_GroupManagerSetMsgDelTime");
    // Goes into objectId, not into content. This form makes the live text say that Ann herself
    // wants to join.
    const std::string inviteRequest = json{{"roomJid", kRoom}, {"isInvite", true}}.dump();
    // With isInvite 0 the live text counts the ids in userIds: "7,8,9" gives 3.
    const std::string friendsRequest = json{{"roomJid", kRoom}, {"isInvite", 0}, {"userIds", "7,8,9"}}.dump();

    // The last three fields have defaults, so most rows give only type, content, people and texts.
    struct Case {
        int type;
        std::string content;
        Who who;
        Expect expect;
        // Registers the room as live for the live conversion only. The history and server columns
        // of such rows therefore keep the ordinary group wording.
        bool liveRoom = false;
        // Reaches the history and live messages but not the server item, which is built without
        // it.
        std::string objectId = kRoom;
        // Set on the history message only. That is why the history text of 401 to 403 ends in
        // ":a.pdf" and the server text does not.
        std::string fileName = "";
    };
    // Rows of one type differ by content or by people. For 930, the contents 1, -1, 2 and 0 each
    // have a text and 3 has none. For 932, known day counts pick a period, while "-1" and the
    // unreadable "soon" both end at forever. For 904, equal ids mean that Ann left, equal names
    // with different ids use another wording, and being the target myself gives the text addressed
    // to me. Add a row when a type or a content value gains a text.
    const std::vector<Case> cases = {
        {901, "Bobby", Who::Other, all(ann + K("Quvo_ZPMessageObject_UpdateNickName") + "Bobby")},
        {902, "Hikers", Who::Other, all(ann + K("Quvo_ZPMessageObject_UpdateRoomName") + "Hikers")},
        {903, "Hikers", Who::ToMe, all(P("ZP_DissolutionGroup", ann))},
        {903, "Hikers", Who::Other, all(ann + K("ZPMessage_delRoom") + ":Hikers")},
        {904, "", Who::Self, all(ann + K("Quvo_ZPMessageObject_OutGroupChat"))},
        {904, "", Who::ToMe, all(P("ZP_OutOfTheGroup", ann))},
        {904, "", Who::SameName,
         {ann + K("Quvo_ZPRoomMember_QVVC_OutPutRoom"), ann + K("Quvo_ZPRoomMember_QuvoVC_OutPutRoom"),
          ann + K("Quvo_ZPRoomMember_QuvoVC_OutPutRoom")}},
        {904, "", Who::Other, all(ann + K("Quvo_ZPMessageObject_KickOut") + bob)},
        {904, "", Who::Self,
         {ann + K("EXITED_LIVE_ROOM"), ann + K("Quvo_ZPMessageObject_OutGroupChat"),
          ann + K("Quvo_ZPMessageObject_OutGroupChat")},
         true},
        {904, "", Who::ToMe, {"Me" + K("ZP_LiveVC_kickLive"), P("ZP_OutOfTheGroup", ann), P("ZP_OutOfTheGroup", ann)},
         true},
        {905, R"({"text":"Picnic on Sunday"})", Who::Other,
         all(ann + K("Quvo_ZPMessageObject_AddNewAdv") + "Picnic on Sunday")},
        {905, "Picnic", Who::Other, all(ann + K("Quvo_ZPMessageObject_AddNewAdv") + "Picnic")},
        {906, "1700003600", Who::Other,
         all(ann + K("Quvo_ZPMessageObject_Yes") + bob + K("Quvo_ZPMessageObject_SetGagWithTime") + muteUntil)},
        {906, "0", Who::Other, all(ann + K("Quvo_ZPMessageObject_Yes") + bob + K("Quvo_ZPMessageObject_CancelGag"))},
        {928, "", Who::Other, all(ann + K("Quvo_ZPMessageObject_Yes") + bob + K("Quvo_ZPMessageObject_CancelGag"))},
        {907, "", Who::Self, all(ann + K("Quvo_ZPMessageObject_GroupChat"))},
        {907, "", Who::Other, all(ann + K("Quvo_ZPMessageObject_InterFriend") + bob)},
        {913, "1", Who::Other, all(owner + set + bob + K("ZPMessage_admin"))},
        {929, "0", Who::Other, all(owner + K("CANCEL_ADMINISTRATOR") + bob)},
        {914, "", Who::Other, all(bob + K("Enter_LiveRoom"))},
        {915, "1", Who::Other, all(owner + K("ZP_Enable") + K("ZP_RoomReadMode"))},
        {915, "0", Who::Other, all(owner + K("ZP_Disable") + K("ZP_RoomReadMode"))},
        {916, "1", Who::Other, all(K("ZP_GroupOwnersOpenValidation"))},
        {916, "0", Who::Other, all(K("ZP_GroupOwnersCloseValidation"))},
        {916, "", Who::Other,
         {ann + K("ZP_JoinTheGroupToConfirm"), K("ZP_GroupInvitationConfirmation"),
          K("ZP_GroupInvitationConfirmation")},
         false, inviteRequest},
        {916, "", Who::Other,
         {"\"Ann\"" + K("ZP_WouldLikeToInvite") + "3" + K("ZP_JoinGroupToConfirm"),
          K("ZP_GroupInvitationConfirmation"), K("ZP_GroupInvitationConfirmation")},
         false, friendsRequest},
        {917, "1", Who::Other, all(K("ZP_GroupOwnersPrivateGroup"))},
        {917, "0", Who::Other, all(K("ZP_GroupOwnersPublicGroup"))},
        {918, "1", Who::Other, all(K("ZP_GroupOwnersShowMembers"))},
        {918, "2", Who::Other, all(K("ZP_GroupOwnersNotShowMembers"))},
        {919, "1", Who::Other, all(K("ZP_ManagerOpenChat"))},
        {919, "0", Who::Other, all(K("ZP_ManagerOffChat"))},
        {920, "1", Who::Other, all(K("ZP_ManagerOpenSilence"))},
        {920, "0", Who::Other, all(K("ZP_ManagerOffSilence"))},
        {921, "1", Who::Other, all(K("ZP_ManagerOpenInviteFriends"))},
        {921, "0", Who::Other, all(K("ZP_ManagerOffInviteFriends"))},
        {922, "1", Who::Other, all(K("ZP_ManagerOpenSharedFiles"))},
        {922, "0", Who::Other, all(K("ZP_ManagerOffSharedFiles"))},
        {923, "1", Who::Other, all(K("ZP_ManagerOpenMeetings"))},
        {923, "0", Who::Other, all(K("ZP_ManagerOffMeetings"))},
        {924, "1", Who::Other, all(K("ZP_ManagerOpenLectures"))},
        {924, "-1", Who::Other, all(K("ZP_ManagerOffLectures"))},
        {925, "", Who::Other, all("\"Bob\"" + K("ZP_NewGroupManager"))},
        {927, "", Who::Self, all(ann + K("EXITED_LIVE_ROOM"))},
        {927, "", Who::Other, all(bob + K("ZP_LiveVC_kickLive"))},
        {930, "1", Who::Other, all(ann + set + bob + K("ZP_ForTheInvisibleMan"))},
        {930, "-1", Who::Other, all(ann + K("ZP_EliminateTheInvisible") + bob)},
        {930, "2", Who::Other, all("Ann made Bob a monitor")},
        {930, "0", Who::Other, all("Ann removed Bob as a monitor")},
        {930, "3", Who::Other, all(kNone)},
        {931, "1", Who::Other, all(K("ZP_ThisGroupHasBeenDisabled"))},
        {931, "0", Who::Other, all(K("ZP_GroupNotUse"))},
        {932, "0.04", Who::Other, all(retention + K("ZP_OneHour"))},
        {932, "1", Who::Other, all(retention + K("ZP_OneDay"))},
        {932, "7", Who::Other, all(retention + K("ZP_OneWeeks"))},
        {932, "30", Who::Other, all(retention + K("ZP_OneMonth"))},
        {932, "90", Who::Other, all(retention + K("ZP_OneQuarter"))},
        {932, "2", Who::Other, all(retention + K("ZP_OneYear"))},
        {932, "-1", Who::Other, all(retention + K("ZP_Forever"))},
        {932, "soon", Who::Other, all(retention + K("ZP_Forever"))},
        {934, "1", Who::Other, {K("ZP_OwnerOpenedSignIn"), kNone, K("ZP_OwnerOpenedSignIn")}},
        {934, "0", Who::Other, {K("ZP_OwnerClosedSignIn"), kNone, K("ZP_OwnerClosedSignIn")}},
        {934, "0", Who::FromMe, {K("ZP_YouClosedSignIn"), kNone, K("ZP_YouClosedSignIn")}},
        {900, "x", Who::Other, all(kNone)},
        {908, "x", Who::Other, all(kNone)},
        {912, "x", Who::Other, all(kNone)},
        {926, "x", Who::Other, all(kNone)},
        {933, "x", Who::Other, all(kNone)},
        {935, "x", Who::Other, all(kNone)},
        {999, "x", Who::Other, all(kNone)},
        // Notices that only the history and the server preview rewrite.
        {83, "p1", Who::Other, {kNone, ann + K("ZPRed_whoGet"), ann + K("ZPRed_whoGet")}},
        {86, "p1", Who::Other, {kNone, K("ZP_ RedEnvelopeExpired"), K("ZP_ RedEnvelopeExpired")}},
        {87, "https://a.example", Who::Other, {kNone, kNone, "[" + K("ZPLink") + "]"}},
        {88, "", Who::Other, {kNone, "Ann accepted the transfer from Bob", "Bob accepted your transfer"}},
        {88, "", Who::ToMe, {kNone, "Ann accepted the transfer from Me", "You accepted the transfer from Ann"}},
        {88, "", Who::FromMe, {kNone, "You accepted the transfer", "Bob accepted your transfer"}},
        {202, "m1", Who::Other, {kNone, " ", ""}},
        {203, "m1", Who::Other, {kNone, " ", " "}},
        {401, "", Who::Other,
         {kNone, ann + K("ZPMessage_fileUpload") + ":a.pdf", ann + K("ZPMessage_fileUpload")}, false, kRoom, "a.pdf"},
        {402, "", Who::Other,
         {kNone, ann + K("ZPMessage_fileDelete") + ":a.pdf", ann + K("ZPMessage_fileDelete")}, false, kRoom, "a.pdf"},
        {403, "", Who::Other,
         {kNone, ann + K("ZPMessage_fileDownload") + ":a.pdf", ann + K("ZPMessage_fileDownload")}, false, kRoom,
         "a.pdf"},
        {1, "hello", Who::Other, all(kNone)},
    };

    for (const auto& c : cases) {
        // Names the row in a failure, since all rows share the same checks.
        SCOPED_TRACE(std::to_string(c.type) + " \"" + c.content + "\" who " + std::to_string(int(c.who)) +
                     (c.liveRoom ? " live room" : ""));
        const People p = people(c.who);

        // Each in-place converter gets its own message, because conversion overwrites type and
        // content and the next converter must see the original values.
        auto history = control(c.type, c.content, c.who, c.objectId);
        history->setFileName(c.fileName);
        QV_ZPMessageObject::setRemindMsg(*history);
        if (c.expect.history) {
            EXPECT_EQ(history->typeValue(), QV_ZPMessageObject::kTypeTip);
            EXPECT_EQ(history->content, c.expect.history);
        } else {
            // Without a text the message has to come out exactly as it went in, so that an
            // ordinary message such as type 1 "hello" is not turned into a tip.
            EXPECT_EQ(history->typeValue(), c.type);
            EXPECT_EQ(history->content, c.content);
        }

        const json item = {{"type", c.type}, {"content", c.content}, {"from", p.from},
                           {"fromUserName", p.fromName}, {"to", p.to}, {"toUserName", p.toName}};
        // A missing text falls back to the raw content: type 1 gives "hello". The recall row 202
        // expects an empty string instead, which is a text of its own and not a fallback to "m1".
        EXPECT_EQ(QV_ZPMessageObject::getLastListContent(item), c.expect.server.value_or(c.content));

        auto live = control(c.type, c.content, c.who, c.objectId);
        // doNewRemindMsg is tried on group-control messages only; the rows from 83 on that are not
        // such messages end here.
        if (!live->isRoomControlMsg()) continue;
        // Added right before the conversion and reset right after it, so that the next row meets
        // an ordinary group again.
        if (c.liveRoom) QV_ZPLiveJid_QVManager::shareArray().add(kRoom);
        const bool stored = live->doNewRemindMsg();
        QV_ZPLiveJid_QVManager::resetForTesting();
        // Without this, the first row would leave the card name Bobby behind, and the second would
        // read "Bobby" where "Ann" is expected.
        setMember(201, "Ann"); // 901 gave Ann a new card name
        EXPECT_EQ(stored, c.expect.live.has_value());
        // Also asks for stored, so that a refused notice is reported once and not again by every
        // field check.
        if (c.expect.live && stored) {
            EXPECT_EQ(live->typeValue(), QV_ZPMessageObject::kTypeTip);
            EXPECT_EQ(live->content, c.expect.live);
            // A stored notice belongs to the room's conversation: the person concerned gives way
            // to the room, and the sender and receiver ids are emptied.
            EXPECT_EQ(live->toUserId, kRoom);
            EXPECT_FALSE(live->fromId);
            EXPECT_FALSE(live->toId);
        }
    }
}

// Server JSON may hold any type in any field, and the preview has to give a string for each shape
// without throwing.
TEST_F(MessageTextsTest, ServerItemsOfAnyShape) {
    const std::string notice = "Ann" + K("Quvo_ZPMessageObject_AddNewAdv");
    struct Case {
        json item;
        std::string expected;
    };
    // The type "902" as a string counts as 902, but true is no type and leaves the content as it
    // is. A numeric content is printed, 42 as "42". An announcement whose text is empty shows its
    // whole JSON. A null name and the literal "(null)" both count as no name, and numeric ids
    // still match mine: 10050 selects the text addressed to me.
    const std::vector<Case> cases = {
        {json::array({1, 2}), ""},
        {json::object(), ""},
        {{{"type", "902"}, {"content", "Hikers"}, {"fromUserName", "Ann"}},
         "Ann" + K("Quvo_ZPMessageObject_UpdateRoomName") + "Hikers"},
        {{{"type", true}, {"content", "kept"}}, "kept"},
        {{{"type", 1}, {"content", 42}}, "42"},
        {{{"type", 905}, {"content", R"({"text":""})"}, {"fromUserName", "Ann"}}, notice + R"({"text":""})"},
        {{{"type", 905}, {"content", R"({"text":"Sunday"})"}, {"fromUserName", nullptr}},
         K("Quvo_ZPMessageObject_AddNewAdv") + "Sunday"},
        {{{"type", 904}, {"from", 201}, {"to", 10050}, {"fromUserName", "(null)"}}, P("ZP_OutOfTheGroup", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.dump());
        EXPECT_EQ(QV_ZPMessageObject::getLastListContent(c.item), c.expected);
    }
}

// A removal of someone else is kept for the owner and the administrators
// only; a member who left is announced to everyone.
TEST_F(MessageTextsTest, RemovalVisibilityByMyRole) {
    struct Case {
        std::optional<int> myRole; // none: I am no stored member
        Who who;
        bool stored;
    };
    // The role matters only when someone else is removed: 1 and 2 keep the notice, while 3 and no
    // row at all drop it. SameName is kept for role 3 although the ids 201 and 203 differ, so
    // equal names are enough to count as leaving.
    const std::vector<Case> cases = {
        {1, Who::Other, true},     {2, Who::Other, true},    {3, Who::Other, false},
        {std::nullopt, Who::Other, false}, {3, Who::SameName, true}, {3, Who::Self, true},
        {3, Who::ToMe, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.myRole.value_or(0)) + " who " + std::to_string(int(c.who)));
        // Takes away the row left by SetUp or by the case before, so that the insert below starts
        // afresh and the case without a role really has no row.
        memberData mine;
        mine.roomId = kRoomId;
        mine.userId = 10050;
        mine.remove();
        if (c.myRole) {
            ASSERT_TRUE(addMember(10050, "Me", *c.myRole));
        }

        auto m = control(QV_ZPMessageObject::kTypeRoomMemberLeft, "", c.who);
        EXPECT_EQ(m->doNewRemindMsg(), c.stored);
        // A removal hidden from me changes its type to kTypeNone, unlike a notice without text,
        // which keeps the type it came with.
        EXPECT_EQ(m->typeValue(), c.stored ? QV_ZPMessageObject::kTypeTip : QV_ZPMessageObject::kTypeNone);
    }
}

TEST_F(MessageTextsTest, LiveConverterNamesAndSideEffects) {
    // Declared before the observers, whose callbacks hold them by reference, so the counters
    // outlive the handles.
    int transfers = 0, signIns = 0;
    auto t1 = platform::observe(zpstore::kTransferOwnerNotification, [&] { ++transfers; });
    auto t2 = platform::observe(zpstore::kGroupSignInNotification, [&] { ++signIns; });

    // The sender's card name in the room replaces the name sent.
    setMember(201, "Annie");
    // The message says Ann, yet both fromUserName and the text must show Annie: the stored name is
    // written back into the message as well.
    auto renamed = control(QV_ZPMessageObject::kTypeRoomName, "Hikers", Who::Other);
    ASSERT_TRUE(renamed->doNewRemindMsg());
    EXPECT_EQ(renamed->fromUserName, "Annie");
    EXPECT_EQ(renamed->content, "Annie" + K("Quvo_ZPMessageObject_UpdateRoomName") + "Hikers");

    // 901 gives the sender the new card name.
    auto nickname = control(QV_ZPMessageObject::kTypeRoomNickname, "Anna", Who::Other);
    ASSERT_TRUE(nickname->doNewRemindMsg());
    // Reads the row back from the store, which shows that the new card name was saved and not just
    // put into the text.
    memberData finder;
    finder.roomId = kRoomId;
    const auto ann = finder.getCardNameById("201");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->cardName, "Anna");

    EXPECT_TRUE(control(QV_ZPMessageObject::kTypeRoomNewOwner, "", Who::Other)->doNewRemindMsg());
    EXPECT_TRUE(control(QV_ZPMessageObject::kTypeRoomSignIn, "1", Who::Other)->doNewRemindMsg());
    // Exactly one each, counted right after the calls. The rename and the card name notice before
    // them must not post either notification.
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(signIns, 1);

    // A join request names its room inside objectId.
    auto request = control(QV_ZPMessageObject::kTypeRoomJoinVerify, "", Who::Other,
                           json{{"roomJid", kRoom}, {"isInvite", 1}}.dump());
    // The name is Anna because the card name notice above changed it, so the order of the steps in
    // this test matters. The room comes from roomJid, since objectId as a whole is no room id
    // here.
    ASSERT_TRUE(request->doNewRemindMsg());
    EXPECT_EQ(request->toUserId, kRoom);
    EXPECT_EQ(request->content, "Anna" + K("ZP_JoinTheGroupToConfirm"));
}

TEST_F(MessageTextsTest, TheSameNoticeIsKeptOnce) {
    auto first = control(QV_ZPMessageObject::kTypeRoomName, "Hikers", Who::Other);
    ASSERT_TRUE(first->insert(std::string(kRoom)));
    auto again = control(QV_ZPMessageObject::kTypeRoomName, "Hikers", Who::Other);
    // The shared messageId is what makes the second message the same notice; once the first is
    // stored, the second is refused.
    again->messageId = first->messageId;
    EXPECT_FALSE(again->doNewRemindMsg());
}

// A notice with no text, a recall, or no room to go to stores nothing and
// leaves the message as it came.
TEST_F(MessageTextsTest, NoTextNoNotice) {
    // objectId is optional here, so that a missing room and an empty one can both be tried.
    struct Case {
        int type;
        std::string content;
        std::optional<std::string> objectId;
    };
    // The 902 rows would have a text, as the first test shows with kRoom, so what stops them is
    // the room alone. The 916 row has a readable objectId but no roomJid in it.
    const std::vector<Case> cases = {
        {900, "", kRoom},
        {930, "3", kRoom},
        {935, "1700000000000", kRoom},
        {202, "m1", kRoom},
        {902, "Hikers", std::nullopt},
        {902, "Hikers", ""},
        {916, "", json{{"isInvite", true}}.dump()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.objectId.value_or("(none)"));
        auto m = control(c.type, c.content, Who::Other);
        // Set afterwards because control takes a plain string and cannot pass a missing value.
        m->objectId = c.objectId;
        EXPECT_FALSE(m->doNewRemindMsg());
        EXPECT_EQ(m->typeValue(), c.type);
        EXPECT_EQ(m->content, c.content);
        // Still Bob: the receiver is not replaced by the room until a notice is really made.
        EXPECT_EQ(m->toUserId, "202");
    }
}

// Translated texts are never formats: "%s", "%n", "{}" and a lone "%"
// stay as they are; only "%@" and "%1$@" take names.
class MessageTextsFormatTest : public MessageTextsTest {
protected:
    // Swaps the shipped resources for a folder with a small language table of awkward texts. The
    // order counts: remember the old setting, copy what is needed, write and close the table, then
    // switch the variable and reset the texts.
    void SetUp() override {
        MessageTextsTest::SetUp();
        // Saved before the first check that can fail, because TearDown runs even after a failed
        // SetUp and restores from it.
        if (const char* old = std::getenv("ZPCHAT_RESOURCES")) previousResources_ = old;
        const std::string settings = platform::AppInfo::resourcePath("settings.json");
        const std::string folder = home() + "/test-resources";
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        // Copied while the variable still has its old value. If the file cannot be read, the setup
        // goes on without it.
        if (const auto bytes = platform::FileSystem::readFile(settings)) {
            ASSERT_TRUE(platform::FileSystem::writeAtomically(folder + "/settings.json", *bytes));
        }
        {
            // The inner block ends the use of the connection before the texts are loaded from the
            // same file.
            auto opened = platform::Database::open(folder + "/constant.db");
            ASSERT_TRUE(opened);
            auto db = opened.database;
            ASSERT_TRUE(db->executeUpdate("CREATE TABLE lang (ios TEXT NOT NULL UNIQUE, zh TEXT, big5 TEXT, "
                                          "malay TEXT, th TEXT, en TEXT)"));
            // Leaves out Quvo_ZPMessageObject_UpdateNickName, which the last check of the test
            // needs to be missing. Do not add it here.
            const std::vector<std::pair<std::string, std::string>> texts = {
                {"Quvo_ZPMessageObject_UpdateRoomName", " renamed %s%n%d {} 100% to "},
                {"ZP_DissolutionGroup", "%s: %@ closed %n the group %@ {}"},
                {"ZP_OutOfTheGroup", "%2$@|%1$@|%0$@|%99999999999999999999$@|%"},
                {"ZPSip_finished", "%n%s ended "},
                {"ZPSip_Audiocall", "call%"},
                {"ZPSip_timeLenth", "{0}"},
                {"ZP_second", "%d"},
                {"ZP_Image", "%@"},
            };
            // Each text goes into all five language columns. The values are bound, so their
            // percent signs and braces reach the table unchanged.
            for (const auto& [key, en] : texts)
                ASSERT_TRUE(db->executeUpdate("INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES (?, ?, ?, ?, ?, ?)",
                                              {key, en, en, en, en, en}));
            db->close();
        }
        ::setenv("ZPCHAT_RESOURCES", folder.c_str(), 1);
        // Must follow the change of the variable, so that the next lookup reads the new folder.
        QV_ZPConstant::resetForTesting();
        setLanguage("en");
    }
    void TearDown() override {
        // The environment belongs to the whole process. Left as it is, later tests would look up
        // their texts in this small table.
        if (previousResources_)
            ::setenv("ZPCHAT_RESOURCES", previousResources_->c_str(), 1);
        else
            ::unsetenv("ZPCHAT_RESOURCES");
        QV_ZPConstant::resetForTesting();
        MessageTextsTest::TearDown();
    }

private:
    // None means that the variable was not set, which TearDown restores by unsetting it and not by
    // setting it to an empty string.
    std::optional<std::string> previousResources_;
};

TEST_F(MessageTextsFormatTest, TranslatedTextsAreShownLiterally) {
    // The specifiers stand both in the translated text and in the content sent by the user, and
    // both must come through unchanged.
    auto renamed = control(QV_ZPMessageObject::kTypeRoomName, "%s%n", Who::Other);
    QV_ZPMessageObject::setRemindMsg(*renamed);
    EXPECT_EQ(renamed->content, "Ann renamed %s%n%d {} 100% to %s%n");

    auto closed = control(QV_ZPMessageObject::kTypeRoomDissolved, "", Who::ToMe);
    // The name holds a place mark of its own. The first "%@" of the text takes the name, the
    // inserted "%@" is not filled again, and the second one in the text stays as written.
    closed->fromUserName = "%@%s";
    QV_ZPMessageObject::setRemindMsg(*closed);
    EXPECT_EQ(closed->content, "%s: %@%s closed %n the group %@ {}");

    // Only "%1$@" becomes Ann. Places 2 and 0 stay, and so does the 20-digit number, which is too
    // large for a 64-bit integer and must not break the parsing.
    const json removed = {{"type", 904}, {"from", "201"}, {"fromUserName", "Ann"}, {"to", kMe}};
    EXPECT_EQ(QV_ZPMessageObject::getLastListContent(removed), "%2$@|Ann|%0$@|%99999999999999999999$@|%");

    QV_ZPMessageObject call;
    call.type = QV_ZPMessageObject::kTypeAudioCallEnded;
    // The result joins five pieces: "%n%s ended ", "call%", a comma, "{0}" with a colon, then 75
    // with "%d". The seconds are printed as they are, not split into minutes.
    call.timeLen = 75;
    call.changeVideoChatContent();
    EXPECT_EQ(call.content, "%n%s ended call%,{0}:75%d");

    QV_ZPMessageObject picture;
    // Here "%@" is the whole label; with no name to fill in, it stays and is put in brackets.
    picture.type = QV_ZPMessageObject::kTypeImage;
    EXPECT_EQ(picture.getLastContent(), "[%@]");

    // A key the table lacks shows as missing, and the text goes on.
    auto unknown = control(QV_ZPMessageObject::kTypeRoomNickname, "Bobby", Who::Other);
    QV_ZPMessageObject::setRemindMsg(*unknown);
    EXPECT_EQ(unknown->content, "AnnQuvo_ZPMessageObject_UpdateNickNameSQL错误Bobby");
}

} // namespace
