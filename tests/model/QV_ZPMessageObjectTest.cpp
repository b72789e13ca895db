// The message record as a body: hand-written bodies for each kind of
// message in both directions, the edge cases of writing and reading a body,
// copying, the send-time correction, reading a table row, history entries
// and the enciphered content.

#include "QV_ZPMessageObject.h"

#include "StoreTestSupport.h"
#include "Database.h"
#include "ResultSet.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using Msg = QV_ZPMessageObject;

// The id and send time of the cipher vectors (see QV_DESUtilTest.cpp).
constexpr const char* kVectorId = "0123456789abcdef0123456789abcdef";
// The fraction is deliberate. The key is made from the whole seconds, so the digest expected in
// the cipher test belongs to 1700000000, and a key built from the unrounded time would not match
// it.
constexpr double kVectorTime = 1700000000.75;

// Turns an absent field into JSON null, so a comparison can tell "not set" from an empty text or a
// 0. The thumbnail bytes become an array of numbers, which makes a mismatch readable in the
// failure output.
template <class T>
json valueOf(const std::optional<T>& v) {
    // Both branches are spelled as json because the conditional operator needs one common type.
    // The round brackets matter too: with braces the library may take the value as a one-element
    // array.
    return v ? json(*v) : json(nullptr);
}

// The fields that a body carries, as one JSON value for comparing records.
// Fields that a reader gives 0 when absent count as 0 here.
json bodyFieldsOf(const Msg& m) {
    // A list of pairs that each start with a text becomes a JSON object. The delivery states
    // isSend, isReceive and isUpload are left out on purpose: reading a body sets them whatever
    // the sender had, so they would differ between a filled and a read record. The reading test
    // checks them by themselves.
    return {{"messageId", valueOf(m.messageId)},
            {"fromUserId", valueOf(m.fromUserId)},
            {"fromUserName", valueOf(m.fromUserName)},
            {"toUserId", valueOf(m.toUserId)},
            {"toUserName", valueOf(m.toUserName)},
            {"type", valueOf(m.type)},
            {"content", valueOf(m.content)},
            {"fileName", valueOf(m.fileName())},
            {"objectId", valueOf(m.objectId)},
            {"fileSize", valueOf(m.fileSize)},
            {"timeLen", valueOf(m.timeLen)},
            {"location_x", valueOf(m.location_x)},
            {"location_y", valueOf(m.location_y)},
            {"fileData", valueOf(m.fileData)},
            {"timeSend", m.timeSend.value_or(0)},
            {"deleteTime", m.deleteTime.value_or(0)},
            {"isReadDel", m.isReadDel.value_or(0)},
            {"isEncrypt", m.isEncrypt.value_or(0)},
            {"isShowTime", m.isShowTime}};
}

// The constructor makes no table. Tests that read rows call createTable first and then readRow,
// while the others work on records in memory.
class MessageBodyTest : public StoreTest {
protected:
    MessageBodyTest() : StoreTest("") {}

    // A message table with the columns of the store, in their order.
    static void createTable() {
        // The column types matter to the row tests. The INTEGER affinity of objectId turns digits
        // into a number, while 39.5 in location_x stays a real because it has no exact integer
        // form. messageNo counts from 1 in a new table. A failed assertion here returns from this
        // helper without ending the test, so the insert that follows would fail next.
        ASSERT_TRUE(db()->executeUpdate(
            "CREATE TABLE msg_t (messageNo INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, fromUserId VARCHAR,"
            " toUserId VARCHAR, content VARCHAR, timeSend DATETIME, timeReceive DATETIME, type INTEGER,"
            " messageId VARCHAR, fileData VARCHAR, fileName VARCHAR, fileSize INTEGER, location_x INTEGER,"
            " location_y INTEGER, timeLen INTEGER, isRead INTEGER, isSend INTEGER, objectId INTEGER,"
            " isReceive INTEGER, isUpload INTEGER, fromUserName VARCHAR, toUserName VARCHAR, isReadDel INTEGER,"
            " fromId VARCHAR, toId VARCHAR, readPersons INTEGER, readTime DATETIME, deleteTime DATETIME,"
            " chatMsgHeight VARCHAR, isShowTime INTEGER)"));
    }

    // The row of one message, read into a record that already holds a
    // receiver name, the cipher flag and the group flag.
    static Msg readRow(const std::string& messageId) {
        // These three values are set before the row is read, so that the row test can see that
        // fromRs leaves them alone. The table has a toUserName column but none for the cipher or
        // group flag.
        Msg m;
        m.toUserName = "kept";
        m.isEncrypt = 1;
        m.isGroup = true;
        auto rs = db()->executeQuery("SELECT * FROM msg_t WHERE messageId = ?", messageId);
        // The cursor has to stand on a row before fromRs reads it. This is an EXPECT because the
        // fatal ASSERT macros work only in functions that return void, and this one returns the
        // record.
        EXPECT_TRUE(rs.next()) << messageId;
        m.fromRs(rs);
        return m;
    }
};

// ---- each kind of message, both ways ----------------------------------------------------------

struct Golden {
    // Printed with a failed check, since the tests run the cases in a loop and the line number
    // alone would not tell which one broke.
    const char* kind;
    // Called on a new record, so whatever it does not set keeps its default. The reading test
    // calls it as well, to build the record it expects.
    std::function<void(Msg&)> fill;
    // Parsed before it is compared, so key order and spacing are free. The set of keys is not: a
    // missing or an extra key fails the writing test.
    const char* body;
};

// Built on the first call and shared by the tests through the reference. The order counts in one
// place: the copying test takes the entry at index 2, the image, so a new kind belongs after it or
// that index must change.
const std::vector<Golden>& goldenMessages() {
    static const std::vector<Golden> cases = {
        {"text",
         [](Msg& m) {
             m.messageId = "5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b";
             m.type = 1;
             m.fromUserId = "10000123";
             m.fromUserName = "Ann";
             m.toUserId = "10000456";
             m.toUserName = "Bob";
             // The four bytes are the UTF-8 form of U+1F44B. The expected body spells the same
             // character as the surrogate pair d83d dc4b, and parsing makes the two equal, so the
             // check does not depend on whether the writer escapes it.
             m.content = "Hello \xF0\x9F\x91\x8B";
             // A quarter of a second has an exact binary form, so the time can be compared for
             // equality. No expiry is set here, yet the body carries deleteTime as 0.
             m.timeSend = 1700000000.25;
         },
         R"({"messageId":"5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b","fromUserName":"Ann","toUserName":"Bob",
             "timeSend":1700000000.25,"deleteTime":0,"type":1,"fromUserId":"10000123","toUserId":"10000456",
             "content":"Hello \ud83d\udc4b"})"},
        {"group text with mentions, read-and-burn, shown time and expiry",
         [](Msg& m) {
             m.messageId = "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5";
             m.type = 1;
             m.fromUserId = "10000123";
             m.fromUserName = "Ann";
             m.toUserId = "room1@muc.im.example";
             // The mentioned ids travel as one text with a space between them. No receiver name is
             // set, and the expected body therefore has no toUserName key at all, not an empty
             // one.
             m.objectId = "10000456 10000789";
             m.content = "@Bob @Cid lunch?";
             // The two flags take different forms in the body: read-and-burn is the number 1, the
             // shown time the boolean true.
             m.isReadDel = 1;
             m.isShowTime = true;
             m.timeSend = 1700000000.5;
             m.deleteTime = 1700086400;
         },
         R"({"messageId":"a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5","fromUserName":"Ann","timeSend":1700000000.5,
             "deleteTime":1700086400,"type":1,"fromUserId":"10000123","toUserId":"room1@muc.im.example",
             "objectId":"10000456 10000789","isReadDel":1,"isShowTime":true,"content":"@Bob @Cid lunch?"})"},
        {"image with thumbnail",
         [](Msg& m) {
             m.messageId = "b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6";
             m.type = 2;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "http://file.im.example/u/123/a.jpg";
             // The bytes travel as base64: 00 01 02 gives "AAEC" and the lone FF gives "/w==". The
             // zero byte would expose code that treats the data as a C string, and the slash shows
             // the standard alphabet, not the URL-safe one.
             m.fileData = std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xFF};
             m.fileSize = 183204;
             // An image puts 640 and 480 into the same pair of fields that holds coordinates with
             // fractions in a location message. The library compares numbers by value, so 640 in
             // the expected text equals a 640.0 written from a floating-point field.
             m.location_x = 640;
             m.location_y = 480;
             m.timeSend = 1700000001;
         },
         R"({"messageId":"b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6","timeSend":1700000001,"deleteTime":0,"type":2,
             "fromUserId":"10000123","toUserId":"10000456","fileData":"AAEC/w==","fileSize":183204,
             "location_x":640,"location_y":480,"content":"http://file.im.example/u/123/a.jpg"})"},
        {"voice",
         [](Msg& m) {
             m.messageId = "c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7";
             m.type = 3;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "http://file.im.example/u/123/v.amr";
             m.fileSize = 5120;
             m.timeLen = 7;
             m.timeSend = 1700000002.125;
         },
         R"({"messageId":"c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7","timeSend":1700000002.125,"deleteTime":0,"type":3,
             "fromUserId":"10000123","toUserId":"10000456","fileSize":5120,"timeLen":7,
             "content":"http://file.im.example/u/123/v.amr"})"},
        {"location",
         [](Msg& m) {
             m.messageId = "d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8";
             m.type = 4;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "Tiananmen Square, Beijing";
             // These decimals have no exact binary form, but the compiler and the JSON parser
             // round them to the same nearest double, and the library prints enough digits to get
             // that double back. Equality therefore holds through the body text as well.
             m.location_x = 39.9087;
             m.location_y = 116.3975;
             m.timeSend = 1700000003;
         },
         R"({"messageId":"d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8","timeSend":1700000003,"deleteTime":0,"type":4,
             "fromUserId":"10000123","toUserId":"10000456","location_x":39.9087,"location_y":116.3975,
             "content":"Tiananmen Square, Beijing"})"},
        {"video",
         [](Msg& m) {
             m.messageId = "e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9";
             m.type = 6;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "http://file.im.example/u/123/clip.mp4";
             m.fileSize = 1048576;
             // The half second shows that a length need not be whole, unlike the 7 of the voice
             // message.
             m.timeLen = 12.5;
             m.timeSend = 1700000004;
         },
         R"({"messageId":"e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9","timeSend":1700000004,"deleteTime":0,"type":6,
             "fromUserId":"10000123","toUserId":"10000456","fileSize":1048576,"timeLen":12.5,
             "content":"http://file.im.example/u/123/clip.mp4"})"},
        {"file",
         [](Msg& m) {
             m.messageId = "f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0";
             m.type = 9;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "http://file.im.example/u/123/report.pdf";
             m.setFileName(std::string("report.pdf"));
             // Set after the file name, so the size given here is the one that stands whatever the
             // setter does to the field.
             m.fileSize = 20480;
             m.timeSend = 1700000005;
         },
         R"({"messageId":"f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0","timeSend":1700000005,"deleteTime":0,"type":9,
             "fromUserId":"10000123","toUserId":"10000456","fileName":"report.pdf","fileSize":20480,
             "content":"http://file.im.example/u/123/report.pdf"})"},
        {"contact card",
         [](Msg& m) {
             m.messageId = "a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1";
             m.type = 8;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "Cid";
             m.objectId = "10000789";
             m.timeSend = 1700000006;
         },
         R"({"messageId":"a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1","timeSend":1700000006,"deleteTime":0,"type":8,
             "fromUserId":"10000123","toUserId":"10000456","objectId":"10000789","content":"Cid"})"},
        {"red packet (the file-name setter gives state 1)",
         [](Msg& m) {
             m.messageId = "b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2";
             m.type = 28;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "Happy new year";
             m.objectId = "65a1f0c2e4b0aa01";
             // This call is what puts the fileSize of 1 into the expected body, because nothing
             // else here sets that field. The muted-member case uses the same setter and has no
             // fileSize in its body, so the effect does not come with every message. The type is
             // already set when the setter runs; keep that order.
             m.setFileName(std::string("3"));
             m.timeSend = 1700000007;
         },
         R"({"messageId":"b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2","timeSend":1700000007,"deleteTime":0,"type":28,
             "fromUserId":"10000123","toUserId":"10000456","objectId":"65a1f0c2e4b0aa01","fileName":"3",
             "fileSize":1,"content":"Happy new year"})"},
        {"reply quoting a message",
         [](Msg& m) {
             m.messageId = "c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3";
             m.type = 94;
             m.fromUserId = "10000456";
             m.toUserId = "10000123";
             m.content = "Sure";
             // The quoted message is held as JSON text, not as an object. The body therefore
             // carries it as a string with escaped quotes, one level deeper than the rest. A
             // reader also accepts a real object here and turns it into text, as the reading edge
             // cases show.
             m.objectId = R"({"messageId":"5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b","content":"lunch?","type":1})";
             m.timeSend = 1700000008;
         },
         R"({"messageId":"c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3","timeSend":1700000008,"deleteTime":0,"type":94,
             "fromUserId":"10000456","toUserId":"10000123",
             "objectId":"{\"messageId\":\"5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b\",\"content\":\"lunch?\",\"type\":1}",
             "content":"Sure"})"},
        {"tip",
         [](Msg& m) {
             m.messageId = "d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4";
             m.type = 10;
             // Neither user id is set, and the body leaves both keys out instead of writing them
             // empty.
             m.content = "Ann joined the room";
             m.timeSend = 1700000009;
         },
         R"({"messageId":"d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4","timeSend":1700000009,"deleteTime":0,"type":10,
             "content":"Ann joined the room"})"},
        {"read receipt",
         [](Msg& m) {
             m.messageId = "e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5";
             m.type = 26;
             m.fromUserId = "10000456";
             m.toUserId = "10000123";
             // The content is the id of the message that was read, here the first text message of
             // this list. The recall below names its message in the same way.
             m.content = "5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b";
             m.timeSend = 1700000010;
         },
         R"({"messageId":"e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5","timeSend":1700000010,"deleteTime":0,"type":26,
             "fromUserId":"10000456","toUserId":"10000123","content":"5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b"})"},
        {"room control: member muted",
         [](Msg& m) {
             m.messageId = "f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6";
             m.type = 906;
             m.fromUserId = "10000123";
             m.fromUserName = "Ann";
             m.toUserId = "10000456";
             m.toUserName = "Bob";
             m.objectId = "room1@muc.im.example";
             m.setFileName(std::string("65a1f0c2e4b0"));
             // The digits are a text and must stay one in the body. Written as a number, the value
             // would not equal the quoted "1700003600" expected below.
             m.content = "1700003600";
             m.timeSend = 1700000011;
         },
         R"({"messageId":"f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6","fromUserName":"Ann","toUserName":"Bob",
             "timeSend":1700000011,"deleteTime":0,"type":906,"fromUserId":"10000123","toUserId":"10000456",
             "objectId":"room1@muc.im.example","fileName":"65a1f0c2e4b0","content":"1700003600"})"},
        {"room control: join request",
         [](Msg& m) {
             m.messageId = "a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7";
             m.type = 916;
             m.fromUserId = "10000123";
             m.fromUserName = "Ann";
             // The text is split into two raw literals that the compiler joins with nothing
             // between them. The expected body is split at the same place, because a line break
             // inside a raw literal would land in the middle of a JSON string, which the parser
             // rejects.
             m.objectId = R"({"roomJid":"room1","userIds":"10000456,10000789","userNames":"Bob,Cid",)"
                          R"("reason":"friends","isInvite":"0"})";
             // An empty text counts as set, so the body has "content":"". Without this line the
             // key would be absent and the comparison would fail.
             m.content = "";
             m.timeSend = 1700000012;
         },
         R"({"messageId":"a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7","fromUserName":"Ann","timeSend":1700000012,
             "deleteTime":0,"type":916,"fromUserId":"10000123",
             "objectId":"{\"roomJid\":\"room1\",\"userIds\":\"10000456,10000789\",\"userNames\":\"Bob,Cid\",)"
         R"(\"reason\":\"friends\",\"isInvite\":\"0\"}","content":""})"},
        {"recall",
         [](Msg& m) {
             m.messageId = "b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8";
             m.type = 202;
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.content = "5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b";
             m.timeSend = 1700000013;
         },
         R"({"messageId":"b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8","timeSend":1700000013,"deleteTime":0,"type":202,
             "fromUserId":"10000123","toUserId":"10000456","content":"5f2b0c1e9a7d4e3f8b6a1c2d3e4f5a6b"})"},
        {"friend request",
         [](Msg& m) {
             m.messageId = "c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9";
             m.type = 500;
             m.fromUserId = "10000123";
             m.fromUserName = "Ann";
             m.toUserId = "10000456";
             m.content = "Hi, I am Ann";
             m.timeSend = 1700000014;
         },
         R"({"messageId":"c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9","fromUserName":"Ann","timeSend":1700000014,
             "deleteTime":0,"type":500,"fromUserId":"10000123","toUserId":"10000456","content":"Hi, I am Ann"})"},
    };
    return cases;
}

// Checks the two ways out of a record, the JSON value and the text. The text is parsed again
// first, so the check covers its meaning and not its layout.
TEST_F(MessageBodyTest, EachKindOfMessageWritesItsBody) {
    for (const auto& c : goldenMessages()) {
        Msg m;
        c.fill(m);
        EXPECT_EQ(m.toDictionary(), json::parse(c.body)) << c.kind;
        EXPECT_EQ(json::parse(m.toBodyText()), json::parse(c.body)) << c.kind;
    }
}

// Runs the same table backwards: the body is read into one record and compared with another that
// was filled by hand.
TEST_F(MessageBodyTest, EachKindOfMessageReadsItsBody) {
    for (const auto& c : goldenMessages()) {
        Msg expected;
        c.fill(expected);
        Msg m;
        // The three states start at values other than 1, so finding 1 afterwards proves that
        // reading the body set them and that it was not a default left in place.
        m.isSend = 0;
        m.isReceive = -2;
        m.isUpload = 0;
        ASSERT_TRUE(m.fromDictionary(json::parse(c.body))) << c.kind;
        // Compared through bodyFieldsOf because the two records differ in form. For the plain text
        // message the hand-filled record has no deleteTime, while the read one has 0 from the
        // body, and both count as 0 there.
        EXPECT_EQ(bodyFieldsOf(m), bodyFieldsOf(expected)) << c.kind;
        // A received body is delivered, downloaded and uploaded.
        EXPECT_EQ(m.isSend, 1) << c.kind;
        EXPECT_EQ(m.isReceive, 1) << c.kind;
        EXPECT_EQ(m.isUpload, 1) << c.kind;
    }
}

// ---- writing a body ------------------------------------------------------------------------

TEST_F(MessageBodyTest, WritingEdgeCases) {
    // The same shape as Golden, but the cases turn on values and defaults instead of on the kind
    // of message.
    struct Case {
        const char* what;
        std::function<void(Msg&)> fill;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"a new record: the times as 0 and the type", [](Msg&) {}, R"({"timeSend":0,"deleteTime":0,"type":0})"},
        {"an empty id, no read-and-burn, no shown time",
         [](Msg& m) {
             // An empty id is left out like an absent one. That differs from content, objectId and
             // fromUserName, which are written when they are empty.
             m.messageId = "";
             m.isReadDel = 0;
             m.isShowTime = false;
         },
         R"({"timeSend":0,"deleteTime":0,"type":0})"},
        {"no type", [](Msg& m) { m.type = std::nullopt; }, R"({"timeSend":0,"deleteTime":0})"},
        {"the expiry in whole seconds, truncated",
         [](Msg& m) {
             // The two times are treated differently. The send time keeps its .999, while the
             // expiry of 1700086400.9 becomes 1700086400; rounding would give 1700086401 and fail.
             m.timeSend = 1700000000.999;
             m.deleteTime = 1700086400.9;
         },
         R"({"timeSend":1700000000.999,"deleteTime":1700086400,"type":0})"},
        {"enciphered without content: the empty text", [](Msg& m) { m.isEncrypt = 1; },
         R"({"timeSend":0,"deleteTime":0,"type":0,"isEncrypt":1,"content":""})"},
        {"empty texts are written",
         [](Msg& m) {
             // Present but empty is a value of its own for these texts: the key is written with
             // "". Clearing the optional is what removes it from the body.
             m.content = "";
             m.objectId = "";
             m.fromUserName = "";
         },
         R"({"timeSend":0,"deleteTime":0,"type":0,"content":"","objectId":"","fromUserName":""})"},
        {"fields that a body never carries",
         [](Msg& m) {
             // Each field gets a value here, and the expected body is still that of a new record.
             // A writer that began to send one of these, such as the local row number or the
             // upload state, would add a key and fail the comparison. Some of them, like
             // readPersons and other, are still understood by the reader.
             m.fromId = "10000123_android";
             m.toId = "10000456";
             m.messageNo = 42;
             m.isSend = 0;
             m.isRead = 0;
             m.isReceive = -2;
             m.isUpload = 0;
             m.timeReceive = 1700000001;
             m.readPersons = 3;
             m.readTime = 1700000002;
             m.chatMsgHeight = "88";
             m.other = "extra";
             m.isGroup = true;
             m.isDelay = true;
             m.imageWidth = 100;
             m.remindType = 2;
             m.progress = 0.5;
         },
         R"({"timeSend":0,"deleteTime":0,"type":0})"},
    };
    for (const auto& c : cases) {
        Msg m;
        c.fill(m);
        EXPECT_EQ(m.toDictionary(), json::parse(c.body)) << c.what;
    }

    // The truncated expiry is an integer in the body.
    Msg m;
    // Checked apart from the table because the library counts 1700086400 and 1700086400.0 as
    // equal. The comparison above would pass for a floating-point expiry too, so the kind of
    // number needs its own test.
    m.deleteTime = 1700086400.9;
    EXPECT_TRUE(m.toDictionary().at("deleteTime").is_number_integer());
}

TEST_F(MessageBodyTest, TheBodyIsBuiltAfreshIntoTheRecordsDictionary) {
    Msg m;
    m.objectId = "room1@muc.im.example";
    m.fromUserName = "Ann";
    // The result is a reference to the record's own dictionary, not a copy. The next toDictionary
    // call on this record changes what it refers to, so its contents must be checked before that
    // call.
    const json& first = m.toDictionary();
    EXPECT_EQ(&first, &m.dictionary);
    EXPECT_EQ(first.at("objectId"), "room1@muc.im.example");

    // Clearing two fields that were written a moment ago tests the rebuild. If the writer merely
    // set keys in the old dictionary, both would still be there with their former values.
    m.objectId = std::nullopt;
    m.fromUserName = std::nullopt;
    const json& second = m.toDictionary();
    EXPECT_FALSE(second.contains("objectId"));
    EXPECT_FALSE(second.contains("fromUserName"));
    EXPECT_EQ(m.dictionary, json::parse(R"({"timeSend":0,"deleteTime":0,"type":0})"));

    // Reading without an argument reads the record's own dictionary.
    Msg r;
    // The sender id is given as a number here, so this path is also seen to turn it into its
    // digits.
    r.dictionary = json::parse(R"({"type":1,"content":"hi","fromUserId":10000123,"timeSend":1700000000.5})");
    ASSERT_TRUE(r.fromDictionary());
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.content, "hi");
    EXPECT_EQ(r.fromUserId, "10000123");
    EXPECT_EQ(r.timeSend, 1700000000.5);
}

// ---- reading a body ------------------------------------------------------------------------

TEST_F(MessageBodyTest, ReadingEdgeCases) {
    struct Case {
        const char* what;
        // Runs on the new record before the body is read, to leave old values that the reading
        // must replace, clear or keep.
        std::function<void(Msg&)> before;
        const char* body;
        std::function<void(const Msg&)> check;
    };
    const std::vector<Case> cases = {
        {"numeric user ids become their digits", [](Msg&) {}, R"({"fromUserId":10000123,"toUserId":10000456})",
         [](const Msg& m) {
             EXPECT_EQ(m.fromUserId, "10000123");
             EXPECT_EQ(m.toUserId, "10000456");
         }},
        {"an empty body: times and flags 0, the ids kept, the rest absent",
         [](Msg& m) {
             // Fills the record first, so that the empty body has something to clear. The three
             // ids must survive because they can come from the stanza around the body; a body
             // without them must not wipe them out.
             m.messageId = "stanza-id";
             m.fromUserId = "10000123";
             m.toUserId = "10000456";
             m.fromUserName = "Old";
             m.toUserName = "Old";
             m.content = "old";
             m.objectId = "old";
             m.setFileName(std::string("old.txt"));
             m.fileSize = 5;
             m.timeLen = 3;
             m.timeSend = 1600000000;
             m.deleteTime = 1600000000;
             m.isReadDel = 1;
             m.isRead = 1;
             m.isShowTime = true;
         },
         "{}",
         [](const Msg& m) {
             EXPECT_EQ(m.messageId, "stanza-id");
             EXPECT_EQ(m.fromUserId, "10000123");
             EXPECT_EQ(m.toUserId, "10000456");
             // Each optional in this chain is tested for being present, not for its value. A
             // reader that gave 0 or an empty text instead of clearing a field would fail here.
             EXPECT_FALSE(m.fromUserName || m.toUserName || m.content || m.objectId || m.fileName() ||
                          m.fileSize || m.timeLen || m.type || m.fileData || m.other || m.chatMsgHeight);
             // An empty optional does not equal 0, so these lines require the field to be present
             // and zero. That is the opposite of the fields above, which must be absent.
             EXPECT_EQ(m.timeSend, 0);
             EXPECT_EQ(m.deleteTime, 0);
             EXPECT_EQ(m.timeReceive, 0);
             EXPECT_EQ(m.readTime, 0);
             EXPECT_EQ(m.isReadDel, 0);
             EXPECT_EQ(m.isEncrypt, 0);
             EXPECT_EQ(m.isRead, 0);
             EXPECT_FALSE(m.isShowTime);
         }},
        {"the id of the body replaces the stanza id", [](Msg& m) { m.messageId = "stanza-id"; },
         R"({"messageId":"body-id"})", [](const Msg& m) { EXPECT_EQ(m.messageId, "body-id"); }},
        {"keys that only a reader knows",
         [](Msg&) {},
         R"({"timeReceive":1700000001.9,"messageNo":42,"isRead":1,"readPersons":3,"readTime":1700000002.7,
             "chatMsgHeight":"88.5","other":"extra"})",
         [](const Msg& m) {
             // The receive time is cut to whole seconds: 1700000001.9 gives 1700000001, not
             // 1700000002. The read time below is cut the same way, from 1700000002.7.
             EXPECT_EQ(m.timeReceive, 1700000001);
             EXPECT_EQ(m.messageNo, 42);
             EXPECT_EQ(m.isRead, 1);
             EXPECT_EQ(m.readPersons, 3);
             EXPECT_EQ(m.readTime, 1700000002);
             EXPECT_EQ(m.chatMsgHeight, "88.5");
             EXPECT_EQ(m.other, "extra");
         }},
        {"times keep their fraction", [](Msg&) {}, R"({"timeSend":1700000000.75,"deleteTime":1700086400.5})",
         [](const Msg& m) {
             EXPECT_EQ(m.timeSend, 1700000000.75);
             // Reading keeps the half second that writing would drop. A record read from this body
             // and written again therefore carries 1700086400 as its expiry.
             EXPECT_EQ(m.deleteTime, 1700086400.5);
         }},
        {"booleans for read-and-burn and the shown time", [](Msg&) {}, R"({"isReadDel":true,"isShowTime":true})",
         [](const Msg& m) {
             // One field holds a number and the other a boolean, and a body may use either form:
             // true becomes 1 here, and the next case gives 1 for the boolean.
             EXPECT_EQ(m.isReadDel, 1);
             EXPECT_TRUE(m.isShowTime);
         }},
        {"a number for the shown time", [](Msg&) {}, R"({"isShowTime":1})",
         [](const Msg& m) { EXPECT_TRUE(m.isShowTime); }},
        {"an object as content and as quoted message: held as JSON text", [](Msg&) {},
         R"({"type":94,"content":{"text":"notice"},"objectId":{"messageId":"m1","content":"hi"}})",
         [](const Msg& m) {
             // Guards the dereferences below, which are undefined on an empty optional. Inside a
             // lambda the assertion returns from the lambda alone, so the loop goes on to the next
             // case.
             ASSERT_TRUE(m.content && m.objectId);
             // The held text is parsed before it is compared, because its spacing and key order
             // are not part of the rule.
             EXPECT_EQ(json::parse(*m.content), json::parse(R"({"text":"notice"})"));
             EXPECT_EQ(json::parse(*m.objectId), json::parse(R"({"messageId":"m1","content":"hi"})"));
         }},
        {"state fields of the body are ignored",
         [](Msg& m) {
             // Both the record and the body say 0 for sent and uploaded, yet 1 is expected. That
             // rules out a reader that takes the states from the body as well as one that leaves
             // them as they were.
             m.isSend = 0;
             m.isReceive = -2;
             m.isUpload = 0;
         },
         R"({"isSend":0,"isReceive":0,"isUpload":0})",
         [](const Msg& m) {
             EXPECT_EQ(m.isSend, 1);
             EXPECT_EQ(m.isReceive, 1);
             EXPECT_EQ(m.isUpload, 1);
         }},
    };
    for (const auto& c : cases) {
        // Names the case in failures raised inside the check functions, which have no access to
        // the case themselves.
        SCOPED_TRACE(c.what);
        Msg m;
        c.before(m);
        ASSERT_TRUE(m.fromDictionary(json::parse(c.body)));
        c.check(m);
    }
}

// ---- copying -------------------------------------------------------------------------------

TEST_F(MessageBodyTest, CopyKeepsTheMessageAndStartsTheRestAfresh) {
    Msg m;
    // Depends on the order of the list. The lines below add what the image lacks, such as the file
    // name and the expiry, so that the comparison of body fields has a value for most of them.
    goldenMessages()[2].fill(m); // the image: every kind of body field
    m.isReadDel = 1;
    m.isEncrypt = 1;
    m.isShowTime = true;
    m.objectId = "10000456";
    m.setFileName(std::string("a.jpg"));
    m.deleteTime = 1700086400;
    m.fromId = "10000123_android";
    m.toId = "10000456";
    m.messageNo = 42;
    m.isSend = -2;
    m.isRead = 0;
    m.isReceive = -2;
    m.isUpload = 0;
    m.timeReceive = 1700000001;
    m.readPersons = 3;
    m.readTime = 1700000002;
    m.isGroup = true;
    m.isDelay = true;
    m.imageWidth = 120;
    m.imageHeight = 90;
    m.progress = 0.5;
    m.index = 7;
    m.sendCount = 5;
    m.updateLastContent = false;
    m.showRead = true;
    m.chatMsgHeight = "88";
    m.isTimeSendCorrected = true;
    // Not copied.
    m.other = "extra";
    // These values are chosen to differ from the defaults of a new record. With a default value
    // here, the check against a fresh record below could not tell a copied field from a skipped
    // one.
    m.changeMySend = 2;
    m.isRepeat = true;
    m.isMultipleRelay = true;
    m.isShowWait = true;
    m.isShowRemind = true;
    m.remindType = 3;
    m.isNotUpdateHeight = true;
    // Fills the dictionary before the copy is taken, so that the comparison of the two
    // dictionaries below is not one between empty values.
    m.toDictionary();

    const auto c = m.copy();
    ASSERT_NE(c.get(), &m);
    EXPECT_EQ(bodyFieldsOf(*c), bodyFieldsOf(m));
    // The name was set through the setter, but the size must arrive as the image's 183204. A copy
    // that called the setter again might overwrite it, as the red packet's size of 1 shows.
    EXPECT_EQ(c->fileSize, 183204); // copied as it is, not through the file-name setter
    EXPECT_EQ(c->fromId, "10000123_android");
    EXPECT_EQ(c->toId, "10000456");
    EXPECT_EQ(c->messageNo, 42);
    EXPECT_EQ(c->isSend, -2);
    EXPECT_EQ(c->isRead, 0);
    EXPECT_EQ(c->isReceive, -2);
    EXPECT_EQ(c->isUpload, 0);
    EXPECT_EQ(c->timeReceive, 1700000001);
    EXPECT_EQ(c->readPersons, 3);
    EXPECT_EQ(c->readTime, 1700000002);
    EXPECT_TRUE(c->isGroup && c->isDelay && c->showRead && c->isTimeSendCorrected);
    EXPECT_EQ(c->imageWidth, 120);
    EXPECT_EQ(c->imageHeight, 90);
    EXPECT_EQ(c->progress, 0.5);
    EXPECT_EQ(c->index, 7);
    EXPECT_EQ(c->sendCount, 5);
    EXPECT_FALSE(c->updateLastContent);
    EXPECT_EQ(c->chatMsgHeight, "88");

    // Serves as the yardstick for the fields that are not copied. The checks stay right if a
    // default changes, as no default is written out here.
    const Msg fresh;
    EXPECT_EQ(c->other, fresh.other);
    EXPECT_EQ(c->changeMySend, fresh.changeMySend);
    EXPECT_EQ(c->isRepeat, fresh.isRepeat);
    EXPECT_EQ(c->isMultipleRelay, fresh.isMultipleRelay);
    EXPECT_EQ(c->isShowWait, fresh.isShowWait);
    EXPECT_EQ(c->isShowRemind, fresh.isShowRemind);
    EXPECT_EQ(c->remindType, fresh.remindType);
    EXPECT_EQ(c->isNotUpdateHeight, fresh.isNotUpdateHeight);

    // The copy has its own dictionary: writing its body leaves the original's.
    EXPECT_EQ(c->dictionary, m.dictionary);
    // A copy by value, since a reference to the original's dictionary would change along with it
    // and hide any sharing between the two records.
    const json before = m.dictionary;
    c->objectId = std::nullopt;
    c->toDictionary();
    EXPECT_FALSE(c->dictionary.contains("objectId"));
    EXPECT_EQ(m.dictionary, before);
}

// ---- the send-time correction --------------------------------------------------------------

TEST_F(MessageBodyTest, ServerClockOffsetCorrectsTheSendTimeOnce) {
    // The offset is in milliseconds while send times are in seconds, so 1500 adds 1.5. It lives on
    // the shared server object, not on the message, and applies to the records below until it is
    // set again.
    ZPServer::sharedServer().timeDifference = 1500; // the server is 1.5 s ahead

    Msg m;
    // Without a send time there is nothing to shift: the call reports false and must not create a
    // time out of the offset alone.
    EXPECT_FALSE(m.applyServerTimeDifference()); // no send time
    EXPECT_FALSE(m.timeSend);

    // Goes through the setter and not the field, because the setter also clears the mark that says
    // the time was corrected.
    m.setTimeSend(1700000000.25);
    EXPECT_FALSE(m.isTimeSendCorrected);
    // Adds the offset once: 1700000000.25 + 1.5 = 1700000001.75. The result says whether the time
    // was changed.
    EXPECT_TRUE(m.applyServerTimeDifference());
    EXPECT_DOUBLE_EQ(*m.timeSend, 1700000001.75);
    // The mark makes a second call harmless. Without it, a message sent again would move by
    // another 1.5 s, to 1700000003.25.
    EXPECT_FALSE(m.applyServerTimeDifference());
    EXPECT_DOUBLE_EQ(*m.timeSend, 1700000001.75);

    // A copy keeps the mark; a new local time clears it.
    const auto c = m.copy();
    // If the copy lost the mark, a copied message would be shifted a second time when it is sent.
    EXPECT_FALSE(c->applyServerTimeDifference());
    EXPECT_DOUBLE_EQ(*c->timeSend, 1700000001.75);
    // A new local time is uncorrected again, so the offset applies once more: 1700000100 + 1.5 =
    // 1700000101.5.
    m.setTimeSend(1700000100);
    EXPECT_TRUE(m.applyServerTimeDifference());
    EXPECT_DOUBLE_EQ(*m.timeSend, 1700000101.5);

    // A received body's time is the sender's corrected one.
    Msg received;
    ASSERT_TRUE(received.fromDictionary(json::parse(R"({"timeSend":1700000000.5})")));
    // Reading a body sets the mark itself. Otherwise this device would add its own offset to a
    // time that is already in the server's clock.
    EXPECT_TRUE(received.isTimeSendCorrected);
    EXPECT_FALSE(received.applyServerTimeDifference());
    EXPECT_EQ(received.timeSend, 1700000000.5);

    // The mark never travels in a body.
    EXPECT_FALSE(m.toDictionary().contains("isTimeSendCorrected"));

    // A negative offset (the device is ahead).
    ZPServer::sharedServer().timeDifference = -250;
    // A new record after the change of offset: 1700000000 - 0.25 = 1699999999.75. The sign is
    // kept, so a send time can move back as well as forward.
    Msg late;
    late.setTimeSend(1700000000);
    EXPECT_TRUE(late.applyServerTimeDifference());
    EXPECT_DOUBLE_EQ(*late.timeSend, 1699999999.75);
}

// ---- a table row ---------------------------------------------------------------------------

TEST_F(MessageBodyTest, RowReadsBackIntoTheRecord) {
    createTable();
    // The values follow the order of the column list, one for each question mark. messageNo is
    // left to the database. The fractions are quarters and halves, which are exact in binary, so
    // the checks below can use plain equality.
    ASSERT_TRUE(db()->executeUpdate(
        "INSERT INTO msg_t (fromUserId, toUserId, content, timeSend, timeReceive, type, messageId, fileData,"
        " fileName, fileSize, location_x, location_y, timeLen, isRead, isSend, objectId, isReceive, isUpload,"
        " fromUserName, toUserName, isReadDel, fromId, toId, readPersons, readTime, deleteTime, chatMsgHeight,"
        " isShowTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {"10000123", "10000456", "Hello", 1700000000.25, 1700000001.5, 9, "m1", "AAEC/w==", "a.pdf", 12345, 39.5,
         116.25, 7, 1, 1, "007", 1, 1, "Ann", "Bob", 1, "10000123_android", "10000456", 2, 1700000002.0,
         1800000000.0, "88", 1}));
    const auto m = readRow("m1");
    // The first row of a new table, so the automatic number is 1.
    EXPECT_EQ(m.messageNo, 1);
    EXPECT_EQ(m.fromUserId, "10000123");
    EXPECT_EQ(m.toUserId, "10000456");
    EXPECT_EQ(m.content, "Hello");
    EXPECT_EQ(m.timeSend, 1700000000.25);
    // A row keeps the fraction of the receive time, while the same field read from a body is cut
    // to whole seconds.
    EXPECT_EQ(m.timeReceive, 1700000001.5);
    EXPECT_EQ(m.type, 9);
    EXPECT_EQ(m.messageId, "m1");
    // The extra brackets keep the macro from taking the commas of the list as separators between
    // its own arguments.
    EXPECT_EQ(m.fileData, (std::vector<std::uint8_t>{0x00, 0x01, 0x02, 0xFF}));
    EXPECT_EQ(m.fileName(), "a.pdf");
    EXPECT_EQ(m.fileSize, 12345);
    EXPECT_EQ(m.location_x, 39.5);
    EXPECT_EQ(m.location_y, 116.25);
    EXPECT_EQ(m.timeLen, 7);
    for (const auto& flag : {m.isRead, m.isSend, m.isReceive, m.isUpload, m.isReadDel}) EXPECT_EQ(flag, 1);
    // The text "007" went in, so leading zeros do not survive the column. Other text, such as a
    // room address, is stored unchanged because it does not look like a number.
    EXPECT_EQ(m.objectId, "7"); // the column's integer affinity
    EXPECT_EQ(m.fromUserName, "Ann");
    EXPECT_EQ(m.fromId, "10000123_android");
    EXPECT_EQ(m.toId, "10000456");
    EXPECT_EQ(m.readPersons, 2);
    EXPECT_EQ(m.readTime, 1700000002.0);
    EXPECT_EQ(m.deleteTime, 1800000000.0);
    EXPECT_EQ(m.chatMsgHeight, "88");
    EXPECT_TRUE(m.isShowTime);
    // A stored time counts as corrected, so sending a message again from the table does not shift
    // it by the server offset.
    EXPECT_TRUE(m.isTimeSendCorrected);
    // Not read back: the caller's values stay.
    EXPECT_EQ(m.toUserName, "kept");
    EXPECT_EQ(m.isEncrypt, 1);
    EXPECT_TRUE(m.isGroup);
}

TEST_F(MessageBodyTest, NullsZerosAndOddValuesOfARow) {
    createTable();
    // Only the named columns get a value and the rest are NULL, apart from the automatic number.
    ASSERT_TRUE(db()->executeUpdate("INSERT INTO msg_t (messageId, isReceive) VALUES ('empty', 0)"));
    ASSERT_TRUE(db()->executeUpdate("INSERT INTO msg_t (messageId, isReceive, isSend) VALUES ('failed', -2, -2)"));
    const auto empty = readRow("empty");
    EXPECT_EQ(empty.isReceive, -2); // 0 reads back as not downloaded
    // NULL must read as absent and not as 0 or an empty text, since one present optional makes the
    // chain true. Here a row differs from a body, which gives 0 for missing times.
    EXPECT_FALSE(empty.fromUserId || empty.content || empty.objectId || empty.fileData || empty.type ||
                 empty.timeSend || empty.deleteTime || empty.timeReceive || empty.readTime || empty.isSend ||
                 empty.isRead || empty.isUpload || empty.fileSize || empty.fileName() || empty.chatMsgHeight);
    // This field is a plain boolean with no absent state, so NULL has to become false.
    EXPECT_FALSE(empty.isShowTime);
    const auto failed = readRow("failed");
    EXPECT_EQ(failed.isReceive, -2);
    EXPECT_EQ(failed.isSend, -2);

    // Values of the wrong kind, as a hand-made query can give them.
    auto rs = db()->executeQuery("SELECT 'abc' AS type, -5 AS fileSize, 'x' AS timeSend, '%%%' AS fileData,"
                                 " '2' AS isSend, 1e300 AS readTime, 3.5 AS messageNo");
    // The columns come from literals, so no affinity has changed them and fromRs sees the odd
    // kinds as written. The query also names just a few columns, so the reader has to cope with
    // the others missing from the result.
    ASSERT_TRUE(rs.next());
    Msg odd;
    odd.fromRs(rs);
    EXPECT_FALSE(odd.type);     // text that is not a number
    EXPECT_FALSE(odd.fileSize); // a negative size
    EXPECT_FALSE(odd.timeSend);
    EXPECT_FALSE(odd.fileData);
    // Text is accepted where it reads as a number: '2' gives 2, while 'abc' above gives nothing.
    EXPECT_EQ(odd.isSend, 2); // a number stored as text
    // 1e300 is a valid floating-point number but far too large for a time, and it is dropped
    // instead of being forced into range.
    EXPECT_FALSE(odd.readTime);
    // A row number with a fraction is refused, not cut to 3, which could name a different row.
    EXPECT_FALSE(odd.messageNo);
}

// ---- history entries -----------------------------------------------------------------------

TEST_F(MessageBodyTest, HistoryEntriesOfOneToOneAndGroupChats) {
    // The history service writes every double quote of the body and the
    // stanza as "&quot;".
    const std::string stanza =
        "<message xmlns=&quot;jabber:client&quot; from=&quot;10000123@im.example/android&quot; "
        "to=&quot;10000456@im.example&quot; type=&quot;chat&quot; id=&quot;4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d&quot;>"
        "<body>{&quot;content&quot;:&quot;hi&quot;,&quot;type&quot;:1}</body>"
        "<request xmlns=&quot;urn:xmpp:receipts&quot;/></message>";
    struct Case {
        const char* what;
        // Chooses the reader: true for fromGroupXmlDict, false for fromXmlDict.
        bool group;
        json entry;
        // The expected results, where an empty optional means that the field must stay absent
        // after the entry is read.
        std::optional<std::string> fromUserId, toUserId, messageId, content;
    };
    const std::vector<Case> cases = {
        {"ids from the stanza where the body has none", false,
         {{"body", "{&quot;content&quot;:&quot;say \\&quot;hi\\&quot;&quot;,&quot;type&quot;:1,"
                   "&quot;timeSend&quot;:1700000000.5}"},
          {"message", stanza},
          {"messageId", "4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d"}},
         "10000123", "10000456", "4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d", "say \"hi\""},
        {"the body's ids and message id win", false,
         {{"body", "{&quot;fromUserId&quot;:&quot;10000777&quot;,&quot;toUserId&quot;:10000888,"
                   "&quot;messageId&quot;:&quot;body-id&quot;,&quot;content&quot;:&quot;x&quot;}"},
          {"message", stanza},
          {"messageId", "entry-id"}},
         "10000777", "10000888", "body-id", "x"},
        {"an empty body id is filled from the stanza", false,
         {{"body", "{&quot;fromUserId&quot;:&quot;&quot;,&quot;content&quot;:&quot;x&quot;}"},
          {"message", "<message from=&quot;0010000123@im.example&quot;><body/></message>"}},
         "10000123", std::nullopt, std::nullopt, "x"},
        {"a stanza that does not parse leaves the body's ids", false,
         {{"body", "{&quot;content&quot;:&quot;x&quot;}"},
          {"message", "<message from=&quot;10000123@im.example&quot;"},
          {"messageId", "entry-id"}},
         std::nullopt, std::nullopt, "entry-id", "x"},
        {"a group entry reads the body only", true,
         {{"body", "{&quot;fromUserId&quot;:&quot;10000123&quot;,&quot;content&quot;:&quot;hi all&quot;,"
                   "&quot;messageId&quot;:&quot;group-id&quot;}"},
          {"message", "<message from=&quot;room1@muc.im.example/10000123&quot; to=&quot;10000456@im.example&quot; "
                      "type=&quot;groupchat&quot;><body>x</body></message>"}},
         "10000123", std::nullopt, "group-id", "hi all"},
        {"a group entry takes neither the stanza's ids nor the entry's id", true,
         {{"body", "{&quot;content&quot;:&quot;hi all&quot;}"},
          {"message", "<message from=&quot;10000123@muc.im.example&quot; to=&quot;10000456@im.example&quot;/>"},
          {"messageId", "entry-id"}},
         std::nullopt, std::nullopt, std::nullopt, "hi all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m;
        // Reading must succeed even where the stanza is broken or absent. The body decides the
        // result, and the stanza merely fills in ids.
        ASSERT_TRUE(c.group ? m.fromGroupXmlDict(c.entry) : m.fromXmlDict(c.entry));
        EXPECT_EQ(m.fromUserId, c.fromUserId);
        EXPECT_EQ(m.toUserId, c.toUserId);
        EXPECT_EQ(m.messageId, c.messageId);
        EXPECT_EQ(m.content, c.content);
        // Holds for both readers: a message from the history counts as received, like one that
        // arrives as a body.
        EXPECT_EQ(m.isReceive, 1);
    }

    // The fractional send time of the first entry is read as sent.
    Msg m;
    // Reads the first entry again because the loop compares just the four texts. Moving that entry
    // in the list would break the two checks below.
    ASSERT_TRUE(m.fromXmlDict(cases[0].entry));
    EXPECT_EQ(m.timeSend, 1700000000.5);
    EXPECT_EQ(m.type, 1);
}

// ---- the enciphered content ----------------------------------------------------------------

TEST_F(MessageBodyTest, EncipheredContentRoundTrip) {
    // Sending: the body carries the cipher text, the record keeps the text.
    Msg m;
    // The id and the send time both go into the key, so they must be in place before the key or
    // the body is asked for. Changing either one later gives another key.
    m.messageId = kVectorId;
    m.timeSend = kVectorTime; // the key uses the whole seconds
    m.type = 1;
    m.isEncrypt = 1;
    m.content = "Hello, 世界! Meet at 8.";
    // Pins the key by itself, so a failure here points to the digest and not to the cipher. These
    // are the 32 hex digits, of which the cipher takes the first 24.
    EXPECT_EQ(m.contentKey(), "a64c37818f49141945df3914fef52fa5");
    const json& body = m.toDictionary();
    EXPECT_EQ(body.at("content"), "U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ=");
    EXPECT_EQ(body.at("isEncrypt"), 1);
    // Writing must not touch the record. Had the cipher text replaced the content, a second write
    // would encipher it twice and the chat would show the cipher text.
    EXPECT_EQ(m.content, "Hello, 世界! Meet at 8.");

    // Receiving. Cipher texts made with the openssl tool (key = MD5 hex of
    // the whole seconds and the id, first 24 characters; IV of the build).
    struct Case {
        const char* what;
        const char* body;
        std::optional<std::string> content;
    };
    // A time of 1700000123.999 must use 1700000123 for the key, as rounding up would give a
    // different one. The two failures end differently: the damaged text is cut to 12 base64
    // characters, nine bytes and so no whole number of 8-byte blocks, and gives empty content,
    // while a text that deciphers to invalid UTF-8 is handed over as received. Without isEncrypt
    // the content is left alone, even when it is a valid cipher text.
    const std::vector<Case> cases = {
        {"the sender's body",
         R"({"messageId":"0123456789abcdef0123456789abcdef","timeSend":1700000000.75,"isEncrypt":1,
             "content":"U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ="})",
         "Hello, 世界! Meet at 8."},
        {"another id and a fraction just below the next second",
         R"({"messageId":"ffeeddccbbaa99887766554433221100","timeSend":1700000123.999,"isEncrypt":1,
             "content":"ozKdJn5WvsemKjr8wmoJgw=="})",
         "See you at noon"},
        {"a damaged cipher text gives empty content",
         R"({"messageId":"0123456789abcdef0123456789abcdef","timeSend":1700000000.75,"isEncrypt":1,
             "content":"U/qh9nAihiff"})",
         ""},
        {"deciphered bytes that are not UTF-8: the text as received",
         R"({"messageId":"0123456789abcdef0123456789abcdef","timeSend":1700000000,"isEncrypt":1,
             "content":"rrANsP08uXI="})",
         "rrANsP08uXI="},
        {"not enciphered: as sent",
         R"({"messageId":"0123456789abcdef0123456789abcdef","timeSend":1700000000.75,
             "content":"U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ="})",
         "U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ="},
    };
    for (const auto& c : cases) {
        Msg r;
        // Reading succeeds for the damaged texts too. A failed decipherment shows in the content
        // and not in the result of the call.
        ASSERT_TRUE(r.fromDictionary(json::parse(c.body))) << c.what;
        EXPECT_EQ(r.content, c.content) << c.what;
    }

    // What was sent reads back on the other side.
    Msg r;
    // Covers the whole path through text. The reader has just the body to build the key from, so
    // this works only because the id and the send time travel in it unenciphered.
    ASSERT_TRUE(r.fromBodyText(m.toBodyText()));
    EXPECT_EQ(r.content, "Hello, 世界! Meet at 8.");
    // The flag stays set although the content is now plain, so writing this record again would
    // encipher the content anew.
    EXPECT_EQ(r.isEncrypt, 1);
}

} // namespace
