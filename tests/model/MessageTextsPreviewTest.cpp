// Previews and labels of every message kind, the sender in group previews,
// call texts, room notice texts, group-file tips and friend-status tips.

#include "StoreTestSupport.h"

#include "Database.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Messages and previews address the room by this id, while member rows are keyed by kRoomId. SetUp
// stores one room row holding both, which is what links a message sent to kPreviewRoom with the
// members saved by storeMember.
constexpr const char* kPreviewRoom = "f0e1d2c3b4a5968778695a4b";
constexpr const char* kRoomId = "r200";

// Gives each test a store with me signed in and one room saved, plus helpers that build expected
// texts, seed rows and read back what was stored. Expected texts come from the language table at
// run time, so the tests check which key is chosen and how pieces are joined, not the wording in
// one language.
class MessageTextsPreviewTest : public StoreTest {
protected:
    MessageTextsPreviewTest() : StoreTest(kMe) {}

    void SetUp() override {
        // Runs first because the lines below use me() and write to the store that the base class
        // prepares.
        StoreTest::SetUp();
        // The API client loads the stored sign-in values into the shared
        // user when it is first used; store my id as a signed-in app has it.
        platform::UserDefaults::standard().set("myUserId", kMe);
        // Whether a message counts as mine is tested by setting fromUserId to kMe, so a different
        // stored id would make the "mine" cases meaningless. A fatal failure here makes gtest skip
        // the test body.
        ASSERT_EQ(QV_ZPMessageObject::myUserId(), kMe);
        me()->userNickname = "Me";
        auto room = std::make_shared<QV_ZPUserObject>();
        room->userId = kPreviewRoom;
        room->userNickname = "Team";
        room->roomId = kRoomId;
        ASSERT_TRUE(room->insertRoom());
    }

    // Looks up a language key and fails the test if the text is empty or ends with the marker for
    // an absent key. Without this, a mistyped key could yield the same wrong text on both sides of
    // a comparison and pass. The checks are non-fatal, so the text is returned either way.
    static std::string K(const std::string& key) {
        const std::string t = text(key);
        EXPECT_FALSE(t.empty()) << key;
        EXPECT_FALSE(t.ends_with("SQL错误")) << key << " is not in the language table";
        return t;
    }
    // Kind labels are shown in square brackets; plain notices use K alone.
    static std::string B(const std::string& key) { return "[" + K(key) + "]"; }

    // Adds one member to the fixture's room. The owner's remark goes into lordRemarkName and stays
    // unset by default. A failed ASSERT leaves only this helper, so the calling test carries on
    // with the failure recorded.
    static void storeMember(int64_t id, const std::string& nickname, int role,
                            const std::optional<std::string>& ownerRemark = std::nullopt) {
        memberData m;
        m.roomId = kRoomId;
        m.userId = id;
        m.userNickName = nickname;
        m.role = role;
        m.lordRemarkName = ownerRemark;
        ASSERT_TRUE(m.insert());
    }
    // Saves a contact whose remarkName is my own remark for that person, as opposed to the room
    // owner's remark in the member row.
    static void storeContact(const std::string& id, const std::string& nickname,
                             const std::optional<std::string>& remark) {
        auto c = std::make_shared<QV_ZPUserObject>();
        c->userId = id;
        c->userNickname = nickname;
        c->remarkName = remark;
        c->status = 2;
        ASSERT_TRUE(c->insert());
    }
    static std::int64_t rowCount(const std::string& peer) {
        // A chat without a message table counts as zero rows, which keeps the query from naming a
        // table that does not exist. The check takes the plain name, the SQL the quoted one.
        if (!db()->tableExists("msg_" + peer)) return 0;
        auto rs = db()->executeQuery("SELECT count(*) FROM " + QV_ZPMessageObject::quotedMsgTableName(peer));
        // -1 cannot be a real count, so a query that yields nothing is not mistaken for an empty
        // chat.
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    static std::string lastStoredContent(const std::string& peer) {
        // The highest messageNo is taken as the newest message. The "<no row>" fallback keeps a
        // missing row distinct from a row with empty content.
        auto rs = db()->executeQuery("SELECT content FROM " + QV_ZPMessageObject::quotedMsgTableName(peer) +
                                     " ORDER BY messageNo DESC LIMIT 1");
        return rs.next() ? rs.stringForColumn(0) : std::string("<no row>");
    }
    // Reads the preview held in the conversation row, for contacts and rooms alike, since both are
    // looked up in the friend table by userId.
    static std::string summary(const std::string& peer) {
        auto rs = db()->executeQuery("SELECT content FROM friend WHERE userId=?", peer);
        return rs.next() ? rs.stringForColumn(0) : std::string("<no row>");
    }
};

TEST_F(MessageTextsPreviewTest, LabelsAndPreviewsOfEveryKind) {
    struct Case {
        int type;
        bool mine;
        bool readDel;
        std::string typeName;
        std::string preview;
    };
    // A recognisable content shows where a kind falls back to the raw text. Type 84, for example,
    // has "body" as its type name but a bracketed label as its preview, and type 77 gives "body"
    // for both.
    const std::string c = "body";
    const std::vector<Case> cases = {
        {1, false, false, c, c},
        {2, false, false, B("ZP_Image"), B("ZP_Image")},
        {3, false, false, B("ZP_Voice"), B("ZP_Voice")},
        {4, false, false, B("ZP_Location"), B("ZP_Location")},
        {5, false, false, B("emojiVC_Emoji"), B("emojiVC_Emoji")},
        {6, false, false, B("ZP_Video"), B("ZP_Video")},
        {7, false, false, B("ZPAudio"), B("ZPAudio")},
        {8, false, false, B("ZP_Card"), B("ZP_Card")},
        {9, false, false, B("ZP_File"), B("ZP_File")},
        {10, false, false, c, c},
        {27, false, false, B("ZPChatCard_ExclusiveRedPacket"), B("ZPChatCard_ExclusiveRedPacket")},
        {28, false, false, B("ZP_RED"), B("ZP_RED")},
        {29, false, false, B("ZP_Transfer"), B("ZP_Transfer")},
        {29, true, false, B("ZP_Transfer"), B("ZP_Transfer") + K("ZP_WaitForYourFriend'sConfirmation")},
        {80, false, false, B("ZPGraphic"), B("ZPGraphic")},
        {81, false, false, B("ZPGraphic"), B("ZPGraphic")},
        {82, false, false, B("ZPLink"), B("ZPLink")},
        {84, false, false, c, B("ZP_Shake")},
        {85, false, false, c, B("ZP_ChatRecord")},
        {87, false, false, c, B("ZPLink")},
        {88, false, false, c, B("ZP_Transfer") + K("ZP_TheFriendHasConfirmedTheCharge")},
        {89, false, false, c, K("ZP_RefundNoticeOfOverdueTransfer")},
        {90, false, false, c, K("ZP_NoticeOfPayment")},
        {92, false, false, c, K("ZP_NoticeOfPayment")},
        {91, false, false, c, K("ZP_ReceiptNotice")},
        {93, false, false, c, K("ZP_ReceiptNotice")},
        {98, false, false, c, K("ZP_RechargeNotice")},
        {99, false, false, c, K("ZP_RechargeNotice")},
        {77, false, false, c, c},
        {1, false, true, c, B("ZP_ReadDelMsg")},
        {2, true, true, B("ZP_Image"), B("ZP_ReadDelMsg")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + (k.mine ? " mine" : "") + (k.readDel ? " read-and-burn" : ""));
        QV_ZPMessageObject m;
        m.type = k.type;
        m.content = c;
        // Sender and receiver swap together, so each case is a consistent one-to-one message
        // between me and 201.
        m.fromUserId = k.mine ? kMe : "201";
        m.fromUserName = k.mine ? "Me" : "Ann";
        m.toUserId = k.mine ? "201" : kMe;
        m.isReadDel = k.readDel ? 1 : 0;
        EXPECT_EQ(m.getTypeName(), k.typeName);
        EXPECT_EQ(m.getLastContent(), k.preview);
    }

    QV_ZPMessageObject empty;
    // Clears the type explicitly so the check does not depend on what a new message starts with.
    // Without a type, both texts must be empty rather than an error.
    empty.type.reset();
    EXPECT_EQ(empty.getTypeName(), "");
    EXPECT_EQ(empty.getLastContent(), "");
}

// A notice the room sent as an object (a strong reminder) reads as its
// text, not as the object; other contents stay as they came.
TEST_F(MessageTextsPreviewTest, ANoticeSentAsAnObjectShowsItsText) {
    struct Case {
        int type;
        std::string content;
        std::string shown;
    };
    const std::string reminder = R"({"noticeType":1,"text":"Meeting at ten","nickname":"Ann","userId":"201"})";
    // Type 10 content is unpacked only if it parses as an object with a noticeType. Such an object
    // without text gives an empty string, while an object lacking noticeType, or broken JSON, is
    // shown raw. The same reminder under type 1 also stays raw, so the type matters as well as the
    // content.
    const std::vector<Case> cases = {
        {10, reminder, "Meeting at ten"},
        {10, R"({"noticeType":1,"nickname":"Ann"})", ""},
        {10, R"({"text":"no notice type"})", R"({"text":"no notice type"})"},
        {10, "{not json", "{not json"},
        {10, "Ann joined", "Ann joined"},
        {1, reminder, reminder},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.content);
        QV_ZPMessageObject m;
        m.type = k.type;
        m.content = k.content;
        m.fromUserId = "201";
        m.toUserId = kMe;
        EXPECT_EQ(m.tipText(), k.shown);
        // The preview must agree with the tip text, so the conversation list and the chat show the
        // same words.
        EXPECT_EQ(m.getLastContent(), k.shown);
    }
}

// In a group the preview starts with the sender as I know them.
TEST_F(MessageTextsPreviewTest, GroupPreviewsNameTheSender) {
    struct Case {
        std::string label;
        int myRole;            // 0: I am no stored member
        bool senderIsMember;
        std::string memberNickname;
        // An unset remark and an empty one are separate inputs: {} stores none, while "" must be
        // skipped in favour of the next name.
        std::optional<std::string> ownerRemark;
        std::optional<std::string> myRemark;
        std::optional<std::string> fromUserName;
        int type;
        std::string content;
        bool readDel;
        std::string preview;
    };
    const std::string burn = B("ZP_ReadDelMsg");
    const std::vector<Case> cases = {
        {"the name sent", 3, true, "Ann", {}, {}, "Ann", 1, "hello", false, "Ann:hello"},
        {"already prefixed", 3, true, "Ann", {}, {}, "Ann", 1, "Ann:hello", false, "Ann:hello"},
        {"prefix further on", 3, true, "Ann", {}, {}, "Ann", 1, "hi Ann:", false, "Ann:hi Ann:"},
        {"a tip", 3, true, "Ann", {}, {}, "Ann", 10, "Ann joined", false, "Ann joined"},
        {"read-and-burn picture", 3, true, "Ann", {}, {}, "Ann", 2, "a.jpg", true, "Ann:" + burn},
        {"owner sees the owner remark", 1, true, "Ann", "Boss", "Annie", "Ann", 1, "hello", false, "Boss:hello"},
        {"owner without owner remark", 1, true, "Ann", "", "Annie", "Ann", 1, "hello", false, "Annie:hello"},
        {"member sees own remark", 3, true, "Ann", "Boss", "Annie", "Ann", 1, "hello", false, "Annie:hello"},
        {"room nickname", 2, true, "Ann R", {}, {}, "Ann", 1, "hello", false, "Ann R:hello"},
        {"not a stored member", 0, false, "", {}, {}, "Zed", 1, "hello", false, "Zed:hello"},
        {"no name at all", 3, false, "", {}, {}, std::nullopt, 1, "hello", false, "hello"},
        {"a missing name", 3, false, "", {}, {}, "(null)", 1, "hello", false, "hello"},
        {"an empty name", 3, false, "", {}, {}, "", 1, "hello", false, "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        memberData all;
        all.roomId = kRoomId;
        // Members and the contact from the previous case are removed first; otherwise a leftover
        // "Boss" or "Annie" would change the name expected next.
        all.deleteRoomMemeber();
        db()->executeUpdate("DELETE FROM friend WHERE userId=?", "201");
        // Role 0 stores no row for me, which covers a room where my own role cannot be found.
        if (c.myRole) storeMember(10050, "Me", c.myRole);
        if (c.senderIsMember) storeMember(201, c.memberNickname, 3, c.ownerRemark);
        if (c.myRemark) storeContact("201", "Ann", c.myRemark);

        QV_ZPMessageObject m;
        m.isGroup = true;
        m.type = c.type;
        m.content = c.content;
        m.fromUserId = "201";
        m.fromUserName = c.fromUserName;
        m.toUserId = kPreviewRoom;
        m.isReadDel = c.readDel ? 1 : 0;
        EXPECT_EQ(m.getLastContent(), c.preview);
    }
}

// changeVideoChatContent rewrites content in place from the type and timeLen. Types 100 to 104 are
// the audio forms and 110 to 114 the matching video forms.
TEST_F(MessageTextsPreviewTest, CallTexts) {
    const std::string audio = K("ZPSip_Audiocall"), video = K("ZPSip_Videocall");
    const std::string ended = K("ZPSip_finished"), length = "," + K("ZPSip_timeLenth") + ":";
    struct Case {
        int type;
        std::optional<double> timeLen;
        bool mine;
        std::string content;
    };
    // For 103 and 113 the length picks the text: unset or 0.5 reads as cancelled, while 5 depends
    // on who sent it, with one text for mine and another for theirs. For 104 and 114 the length is
    // cut to whole seconds, so 75.9 prints "75", and an unset length prints "0". Types outside the
    // handled set keep their content.
    const std::vector<Case> cases = {
        {100, {}, false, K("ZPSip_invite") + audio},
        {110, {}, false, K("ZPSip_invite") + video},
        {101, {}, false, K("ZPSip_ready") + audio},
        {111, {}, false, K("ZPSip_ready") + video},
        {102, {}, false, K("ZPSip_Accepted") + audio},
        {112, {}, false, K("ZPSip_Accepted") + video},
        {103, {}, false, K("ZPSip_Canceled") + audio},
        {113, 0.5, true, K("ZPSip_Canceled") + video},
        {103, 5, true, K("ZP_MeetingHangUpToMe")},
        {113, 5, false, K("ZPSip_noanswer")},
        {104, 75, false, ended + audio + length + "75" + K("ZP_second")},
        {114, 75.9, false, ended + video + length + "75" + K("ZP_second")},
        {104, {}, false, ended + audio + length + "0" + K("ZP_second")},
        {115, {}, false, K("ZPMeeting_InviteVideoMeeting")},
        {120, {}, false, K("ZPMeeting_InviteAudioMeeting")},
        {105, {}, false, "kept"},
        {119, {}, false, "kept"},
        {1, {}, false, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        QV_ZPMessageObject m;
        m.type = c.type;
        m.timeLen = c.timeLen;
        m.content = "kept";
        m.fromUserId = c.mine ? kMe : "201";
        m.changeVideoChatContent();
        EXPECT_EQ(m.content, c.content);
    }
}

TEST_F(MessageTextsPreviewTest, RoomNoticeText) {
    // 200 nested arrays make a deeply nested but well-formed text. It must come back unchanged,
    // just as the shallow "[1,2]" does, because only an object can supply a text field.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        std::optional<std::string> content;
        std::string text;
    };
    // In an object, a number is turned into text (12 becomes "12"), and a missing or null text
    // gives an empty string. Anything that is not an object is returned as it came, and unset
    // content becomes empty.
    const std::vector<Case> cases = {
        {R"({"text":"Picnic"})", "Picnic"}, {R"({"title":"x"})", ""}, {R"({"text":null})", ""},
        {R"({"text":12})", "12"},           {"plain words", "plain words"}, {"[1,2]", "[1,2]"},
        {"", ""},                           {std::nullopt, ""},         {deep, deep},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters so that a failure on the 400-character nested case stays readable.
        SCOPED_TRACE(c.content.value_or("(none)").substr(0, 20));
        QV_ZPMessageObject m;
        m.content = c.content;
        EXPECT_EQ(QV_ZPMessageObject::getContentMsg(m), c.text);
    }
}

TEST_F(MessageTextsPreviewTest, GroupFileTips) {
    struct Case {
        int type;
        std::optional<std::string> text;
    };
    // A type that is no group-file event gives no value at all, which callers can tell apart from
    // an empty tip.
    const std::vector<Case> cases = {
        {401, "Ann" + K("ZPMessage_fileUpload") + ":a.pdf"},
        {402, "Ann" + K("ZPMessage_fileDelete") + ":a.pdf"},
        {403, "Ann" + K("ZPMessage_fileDownload") + ":a.pdf"},
        {1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        QV_ZPMessageObject m;
        m.type = c.type;
        m.fromUserName = "Ann";
        m.setFileName("a.pdf");
        EXPECT_EQ(m.getGroupFileMsgText(), c.text);
    }
}

// A relation change leaves a tip in the chat and its preview in the
// conversation row; a status without a text leaves both alone.
TEST_F(MessageTextsPreviewTest, FriendStatusTips) {
    struct Case {
        std::string id;
        int status;
        // Unset means the status has no text, so no tip, no announcement and no new preview are
        // expected.
        std::optional<std::string> key;
    };
    // The observer holds a reference to this counter, so it is declared before the token and
    // outlives it.
    int announced = 0;
    auto token = platform::observe(
        QV_ZPMessageObject::kNewMsgNotification, [&](const auto&) { ++announced; });
    // The same status can read differently by peer: -1 gives one text for a contact and another
    // for the room, and 2 differs between "10063" and the longer id. Each case uses its own peer,
    // so a count of exactly one row belongs to that case alone.
    const std::vector<Case> cases = {
        {"10060", -1, "Quvo_ZPMessageObject_AddBlack"},
        {kPreviewRoom, -1, "Quvo_ZPMessageObject_ShieldMessage"},
        {"10061", 0, "Quvo_ZPMessageObject_NotFriend"},
        {"10062", 1, "Quvo_ZPMessageObject_FollowHim"},
        {"10063", 2, "Quvo_ZPMessageObject_BeFriendAndChat"},
        {"fedcba9876543210", 2, "Quvo_ZPMessageObject_ReceMessage"},
        {"10064", 5, std::nullopt},
        {"10065", -2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + std::to_string(c.status));
        // The room already has its row from SetUp; the other peers need one, because the update
        // below changes existing rows only.
        if (c.id != kPreviewRoom) storeContact(c.id, "Friend", std::nullopt);
        // Known starting values make both outcomes visible: "earlier" must be replaced by a tip or
        // survive without one, and 3 must stay 3.
        db()->executeUpdate("UPDATE friend SET content='earlier', newMsgs=3 WHERE userId=?", c.id);

        announced = 0;
        QV_ZPMessageObject::msgWithFriendStatus(c.id, c.status);
        // Read straight after the call, so the announcement has to be delivered before
        // msgWithFriendStatus returns, and just once per tip.
        EXPECT_EQ(announced, c.key ? 1 : 0);
        if (c.key) {
            EXPECT_EQ(rowCount(c.id), 1);
            EXPECT_EQ(lastStoredContent(c.id), K(*c.key));
            EXPECT_EQ(summary(c.id), K(*c.key));
        } else {
            EXPECT_EQ(rowCount(c.id), 0);
            EXPECT_EQ(summary(c.id), "earlier");
        }
        auto rs = db()->executeQuery("SELECT newMsgs FROM friend WHERE userId=?", c.id);
        ASSERT_TRUE(rs.next());
        // A tip changes the preview but must not count as unread, so the number holds in both
        // branches.
        EXPECT_EQ(rs.int64ForColumn(0), 3);
    }
}

} // namespace
