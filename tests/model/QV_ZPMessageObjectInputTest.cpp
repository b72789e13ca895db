// What the message record makes of bodies and history entries from
// outside: input that is not a body at all is refused as a whole, values of
// the wrong kind or range leave their one field unset, and the log names
// keys, never what a message holds.

#include "QV_ZPMessageObject.h"

#include "StoreTestSupport.h"
#include "Clock.h"
#include "QV_DESUtil.h"
#include "Log.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using Msg = QV_ZPMessageObject;

// An unset field becomes JSON null, so a snapshot tells it apart from an empty text or a 0.
template <class T>
json valueOf(const std::optional<T>& v) {
    return v ? json(*v) : json(nullptr);
}

// Every field of the record, for checking that nothing changed.
json snapshotOf(const Msg& m) {
    // A field added to the record has to be added here as well, or a refused input could change it
    // without the comparison noticing.
    return {{"messageId", valueOf(m.messageId)},   {"fromId", valueOf(m.fromId)},
            {"toId", valueOf(m.toId)},             {"type", valueOf(m.type)},
            {"fromUserId", valueOf(m.fromUserId)}, {"fromUserName", valueOf(m.fromUserName)},
            {"toUserId", valueOf(m.toUserId)},     {"toUserName", valueOf(m.toUserName)},
            {"content", valueOf(m.content)},       {"fileName", valueOf(m.fileName())},
            {"objectId", valueOf(m.objectId)},     {"fileSize", valueOf(m.fileSize)},
            {"timeLen", valueOf(m.timeLen)},       {"location_x", valueOf(m.location_x)},
            {"location_y", valueOf(m.location_y)}, {"isReadDel", valueOf(m.isReadDel)},
            {"isEncrypt", valueOf(m.isEncrypt)},   {"timeSend", valueOf(m.timeSend)},
            {"deleteTime", valueOf(m.deleteTime)}, {"messageNo", valueOf(m.messageNo)},
            {"isSend", valueOf(m.isSend)},         {"isRead", valueOf(m.isRead)},
            {"isReceive", valueOf(m.isReceive)},   {"isUpload", valueOf(m.isUpload)},
            {"timeReceive", valueOf(m.timeReceive)}, {"fileData", valueOf(m.fileData)},
            {"readPersons", valueOf(m.readPersons)}, {"readTime", valueOf(m.readTime)},
            {"chatMsgHeight", valueOf(m.chatMsgHeight)}, {"other", valueOf(m.other)},
            {"isShowTime", m.isShowTime},           {"isTimeSendCorrected", m.isTimeSendCorrected},
            {"dictionary", m.dictionary}};
}

// `depth` arrays, one inside the other.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Tests read back what the record logged, so capture is turned on for each test and off again
// before the base class cleans up.
class MessageInputTest : public StoreTest {
protected:
    MessageInputTest() : StoreTest("") {}
    void SetUp() override {
        StoreTest::SetUp();
        platform::setLogCapture(true);
        // Drops lines logged before the test body starts, which would otherwise count as
        // complaints about its input.
        platform::clearCapturedLog();
    }
    void TearDown() override {
        platform::setLogCapture(false);
        StoreTest::TearDown();
    }

    // A record that already holds a message, as when a stanza id was set.
    static Msg heldMessage() {
        Msg m;
        m.messageId = "stanza-id";
        m.type = 1;
        m.fromUserId = "10000123";
        m.toUserId = "10000456";
        m.content = "held";
        m.objectId = "10000789";
        m.fileSize = 12;
        m.timeSend = 1700000000.5;
        m.setFileName(std::string("held.txt"));
        m.isSend = 0;
        // Reading a body successfully sets isReceive to 1, so a different value here exposes a
        // refused input that still got that far.
        m.isReceive = -2;
        m.dictionary = json::array({"not a body"}); // reading it is refused
        return m;
    }
};

// A refusal has three parts: the call returns false, no field of a record already in use changes,
// and something is logged. The input must therefore be judged before the first field is written.
TEST_F(MessageInputTest, InputThatIsNotABodyIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<bool(Msg&)> feed;
    };
    // The helpers wrap an input for one of the four ways into the record. They capture it by
    // value, because the call happens later in the loop, when the original argument is gone.
    const auto text = [](std::string t) { return [t](Msg& m) { return m.fromBodyText(t); }; };
    const auto value = [](json v) { return [v](Msg& m) { return m.fromDictionary(v); }; };
    const auto entry = [](json e) { return [e](Msg& m) { return m.fromXmlDict(e); }; };
    const auto groupEntry = [](json e) { return [e](Msg& m) { return m.fromGroupXmlDict(e); }; };
    // The limit is 64 levels, and the outer object counts as one: nested(64) inside it makes 65
    // and is refused. The 100000 levels must be turned down without using up the stack. In the
    // text that is not UTF-8, C3 opens a two-byte character that the closing quote cuts off.
    // Bodies in history entries have their quotes escaped as &quot;, so they are unescaped before
    // parsing, and "[&quot;x&quot;]" fails for being an array, not for its syntax.
    const std::vector<Case> cases = {
        {"empty text", text("")},
        {"not JSON", text("hello there")},
        {"an array", text("[1,2,3]")},
        {"a string", text(R"("content")")},
        {"a number", text("42")},
        {"null", text("null")},
        {"cut short", text(R"({"content":"x","type":)")},
        {"trailing text", text(R"({"content":"x"} and more)")},
        {"a string that is not UTF-8", text("{\"content\":\"caf\xC3\"}")},
        {"nested 65 deep", text(R"({"other":)" + nested(64) + "}")},
        {"nested far too deep", text(nested(100000))},
        {"an array value", value(json::array({1, 2}))},
        {"a string value", value("{}")},
        {"a null value", value(nullptr)},
        {"a number value", value(7)},
        {"the own dictionary, not an object", [](Msg& m) { return m.fromDictionary(); }},
        {"an entry that is not an object", entry(json::array({"body"}))},
        {"an entry without body", entry({{"message", "<message from='1@x'/>"}})},
        {"an entry whose body is a number", entry({{"body", 5}})},
        {"an entry whose body is not JSON", entry({{"body", "{&quot;content&quot;:"}})},
        {"an entry whose body is an array", entry({{"body", "[&quot;x&quot;]"}})},
        {"a group entry without body", groupEntry(json::object())},
        {"a group entry whose body is not JSON", groupEntry({{"body", "content"}})},
        {"a group entry nested too deep", groupEntry({{"body", "{&quot;other&quot;:" + nested(70) + "}"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m = heldMessage();
        // Taken before the input is fed, since the held values, not the defaults, are what must
        // survive.
        const json before = snapshotOf(m);
        platform::clearCapturedLog();
        EXPECT_FALSE(c.feed(m));
        EXPECT_EQ(snapshotOf(m), before);
        EXPECT_FALSE(platform::capturedLog().empty());
    }

    // 64 deep is still a body.
    Msg m;
    // One level for the object and 63 for the arrays make exactly 64.
    EXPECT_TRUE(m.fromBodyText(R"({"type":1,"objectId":)" + nested(63) + "}"));
    EXPECT_EQ(m.type, 1);
    ASSERT_TRUE(m.objectId);
    // An array given for objectId is kept as its JSON text. Parsing both sides makes the check
    // independent of spacing.
    EXPECT_EQ(json::parse(*m.objectId), json::parse(nested(63)));
}

// One bad value costs only its own field: the body is still accepted, the good key beside it is
// read, and the log names the key that was refused.
TEST_F(MessageInputTest, ValuesOfTheWrongKindLeaveTheirFieldUnset) {
    struct Case {
        const char* body;
        std::function<void(const Msg&)> check;
        const char* loggedKey; // nullptr: read without complaint
    };
    // Each kind has its own range. 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold, and 18446744073709551615 is the largest unsigned 64-bit value; both are refused
    // as file sizes instead of being rounded or wrapped. 1e12 does not fit a 32-bit type. Whole
    // values pass in any spelling, so 2048.0 and "2048" both give 2048, while 2.5 is refused.
    const std::vector<Case> cases = {
        // Refused values: the field is unset (times and flags 0).
        {R"({"type":1.5})", [](const Msg& m) { EXPECT_FALSE(m.type); }, "type"},
        {R"({"type":"text"})", [](const Msg& m) { EXPECT_FALSE(m.type); }, "type"},
        {R"({"type":true})", [](const Msg& m) { EXPECT_FALSE(m.type); }, "type"},
        {R"({"type":1e12})", [](const Msg& m) { EXPECT_FALSE(m.type); }, "type"},
        {R"({"type":[1]})", [](const Msg& m) { EXPECT_FALSE(m.type); }, "type"},
        {R"({"fileSize":-1})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"fileSize":1e300})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"fileSize":9007199254740993})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"fileSize":18446744073709551615})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"fileSize":"huge"})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"fileSize":2.5})", [](const Msg& m) { EXPECT_FALSE(m.fileSize); }, "fileSize"},
        {R"({"timeLen":-3})", [](const Msg& m) { EXPECT_FALSE(m.timeLen); }, "timeLen"},
        {R"({"timeLen":1e10})", [](const Msg& m) { EXPECT_FALSE(m.timeLen); }, "timeLen"},
        {R"({"location_x":"north"})", [](const Msg& m) { EXPECT_FALSE(m.location_x); }, "location_x"},
        {R"({"location_y":1e300})", [](const Msg& m) { EXPECT_FALSE(m.location_y); }, "location_y"},
        {R"({"timeSend":"yesterday"})", [](const Msg& m) { EXPECT_EQ(m.timeSend, 0); }, "timeSend"},
        {R"({"timeSend":1e300})", [](const Msg& m) { EXPECT_EQ(m.timeSend, 0); }, "timeSend"},
        {R"({"deleteTime":{}})", [](const Msg& m) { EXPECT_EQ(m.deleteTime, 0); }, "deleteTime"},
        {R"({"timeReceive":"x"})", [](const Msg& m) { EXPECT_EQ(m.timeReceive, 0); }, "timeReceive"},
        {R"({"readTime":[1]})", [](const Msg& m) { EXPECT_EQ(m.readTime, 0); }, "readTime"},
        {R"({"objectId":true})", [](const Msg& m) { EXPECT_FALSE(m.objectId); }, "objectId"},
        {R"({"objectId":1.5})", [](const Msg& m) { EXPECT_FALSE(m.objectId); }, "objectId"},
        {R"({"fromUserId":true})", [](const Msg& m) { EXPECT_FALSE(m.fromUserId); }, "fromUserId"},
        {R"({"toUserId":{"id":1}})", [](const Msg& m) { EXPECT_FALSE(m.toUserId); }, "toUserId"},
        {R"({"fromUserName":[1]})", [](const Msg& m) { EXPECT_FALSE(m.fromUserName); }, "fromUserName"},
        {R"({"fileName":false})", [](const Msg& m) { EXPECT_FALSE(m.fileName()); }, "fileName"},
        {R"({"messageId":true})", [](const Msg& m) { EXPECT_FALSE(m.messageId); }, "messageId"},
        {R"({"content":true})", [](const Msg& m) { EXPECT_FALSE(m.content); }, "content"},
        {R"({"chatMsgHeight":{}})", [](const Msg& m) { EXPECT_FALSE(m.chatMsgHeight); }, "chatMsgHeight"},
        {R"({"other":{"a":1}})", [](const Msg& m) { EXPECT_FALSE(m.other); }, "other"},
        {R"({"fileData":"%%%"})", [](const Msg& m) { EXPECT_FALSE(m.fileData); }, "fileData"},
        {R"({"fileData":123})", [](const Msg& m) { EXPECT_FALSE(m.fileData); }, "fileData"},
        {R"({"messageNo":-1})", [](const Msg& m) { EXPECT_FALSE(m.messageNo); }, "messageNo"},
        {R"({"messageNo":2.5})", [](const Msg& m) { EXPECT_FALSE(m.messageNo); }, "messageNo"},
        {R"({"readPersons":-1})", [](const Msg& m) { EXPECT_FALSE(m.readPersons); }, "readPersons"},
        {R"({"isReadDel":"often"})", [](const Msg& m) { EXPECT_EQ(m.isReadDel, 0); }, "isReadDel"},
        {R"({"isRead":"x"})", [](const Msg& m) { EXPECT_EQ(m.isRead, 0); }, "isRead"},
        {R"({"isShowTime":"maybe"})", [](const Msg& m) { EXPECT_FALSE(m.isShowTime); }, "isShowTime"},
        {R"({"isEncrypt":"yes","content":"plain"})",
         [](const Msg& m) {
             // "yes" is no flag value, so isEncrypt reads as 0 and the content is taken as it
             // stands, with no attempt to decipher it.
             EXPECT_EQ(m.isEncrypt, 0);
             EXPECT_EQ(m.content, "plain");
         },
         "isEncrypt"},
        // Decimal text for a number is the number; an integer for a text its digits.
        {R"({"fileSize":"2048"})", [](const Msg& m) { EXPECT_EQ(m.fileSize, 2048); }, nullptr},
        {R"({"fileSize":2048.0})", [](const Msg& m) { EXPECT_EQ(m.fileSize, 2048); }, nullptr},
        {R"({"type":"9"})", [](const Msg& m) { EXPECT_EQ(m.type, 9); }, nullptr},
        {R"({"timeLen":"7.5"})", [](const Msg& m) { EXPECT_EQ(m.timeLen, 7.5); }, nullptr},
        {R"({"timeSend":"1700000000.5"})", [](const Msg& m) { EXPECT_EQ(m.timeSend, 1700000000.5); }, nullptr},
        {R"({"location_x":"39.9"})", [](const Msg& m) { EXPECT_EQ(m.location_x, 39.9); }, nullptr},
        {R"({"objectId":7})", [](const Msg& m) { EXPECT_EQ(m.objectId, "7"); }, nullptr},
        {R"({"fileName":123})", [](const Msg& m) { EXPECT_EQ(m.fileName(), "123"); }, nullptr},
        {R"({"content":5})", [](const Msg& m) { EXPECT_EQ(m.content, "5"); }, nullptr},
        {R"({"messageId":123})", [](const Msg& m) { EXPECT_EQ(m.messageId, "123"); }, nullptr},
        // null is no value.
        {R"({"type":null,"content":null})",
         [](const Msg& m) {
             // null leaves the field unset just as a refused value does, but it is not an error
             // and must not be logged.
             EXPECT_FALSE(m.type);
             EXPECT_FALSE(m.content);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        json body = json::parse(c.body);
        body["toUserName"] = "kept"; // a good key next to the bad one
        Msg m;
        platform::clearCapturedLog();
        ASSERT_TRUE(m.fromDictionary(body));
        c.check(m);
        EXPECT_EQ(m.toUserName, "kept");
        EXPECT_EQ(m.isReceive, 1);
        // A refused value must be logged under its quoted key. An accepted one must log nothing at
        // all, so the log stays free of noise about ordinary bodies.
        const std::string log = platform::capturedLog();
        if (c.loggedKey)
            EXPECT_NE(log.find('"' + std::string(c.loggedKey) + '"'), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }

    // A value nested deeper than a body may be, inside a body built in memory.
    json deep = json::array();
    // The loop wraps an empty array 100 times, giving 101 levels. No text is parsed here, so the
    // depth limit has to be applied to each value: the body is accepted, and only the two deep
    // fields stay unset.
    for (int i = 0; i < 100; ++i) deep = json::array({deep});
    Msg m;
    platform::clearCapturedLog();
    ASSERT_TRUE(m.fromDictionary(json{{"objectId", deep}, {"content", deep}, {"type", 1}}));
    EXPECT_FALSE(m.objectId);
    EXPECT_FALSE(m.content);
    EXPECT_EQ(m.type, 1);
    EXPECT_NE(platform::capturedLog().find("\"objectId\""), std::string::npos);
}

// A stamp that cannot be a send time reads as 0, the same as a missing one, so the log is what
// tells the two apart. Stamps up to a day ahead of the corrected clock are kept as sent.
TEST_F(MessageInputTest, ASendTimeThatCannotBeOneReadsAsAMissingOne) {
    // The corrected clock: the device's with the server's offset.
    ZPServer::sharedServer().timeDifference = 90 * 60 * 1000.0;
    const double correctedNow = platform::wallNow() + 90 * 60;
    const double day = 24 * 3600;
    struct Case {
        const char* what;
        json timeSend; // null: no "timeSend" in the body
        double read;
        bool logged;
    };
    // -1 and 0 both read as 0, but only -1 is logged, since 1970 itself is a valid time. JSON text
    // has no way to write NaN or infinity, so they are passed as values in memory. "1e400" is
    // beyond the range of a double. At the upper end, 86399 seconds ahead is still accepted.
    const std::vector<Case> cases = {
        {"missing", nullptr, 0, false},
        {"far too large", 1e300, 0, true},
        {"before 1970", -1e10, 0, true},
        {"a second before 1970", -1, 0, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, true},
        {"infinite", std::numeric_limits<double>::infinity(), 0, true},
        {"a text too large for a number", "1e400", 0, true},
        // Kept: 1970 itself, a time of the past, now, and a clock a little ahead.
        {"1970", 0, 0, false},
        {"a past time", 1700000000.5, 1700000000.5, false},
        {"the corrected now", correctedNow, correctedNow, false},
        {"an hour ahead", correctedNow + 3600, correctedNow + 3600, false},
        {"just under a day ahead", correctedNow + day - 1, correctedNow + day - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json body = {{"type", 1}, {"content", "hi"}};
        // Leaving the key out tests a body without a send time, which is not the same input as a
        // null under that key.
        if (!c.timeSend.is_null()) body["timeSend"] = c.timeSend;
        platform::clearCapturedLog();
        Msg m;
        ASSERT_TRUE(m.fromDictionary(body));
        EXPECT_EQ(m.timeSend, c.read);
        // Checks both directions: a refused stamp must be logged, and an accepted or absent one
        // must not be.
        EXPECT_EQ(platform::capturedLog().find("timeSend") != std::string::npos, c.logged);
    }
}

// The content key is made from the stamp and the message id, so the order of steps matters: the
// content has to be deciphered with the stamp as sent, before the corrected time takes its place.
TEST_F(MessageInputTest, ASendTimeMoreThanADayAheadReadsAsTheReceiveTimeAndStillDeciphers) {
    ZPServer::sharedServer().timeDifference = 90 * 60 * 1000.0;
    const double correctedNow = platform::wallNow() + 90 * 60;
    const double day = 24 * 3600;
    // The first stamp is 86401 seconds ahead, just past the limit of one day. 1e13 is far beyond
    // it and, unlike 1e300 in the test above, is corrected to the present instead of being read as
    // 0.
    for (const double stamp : {correctedNow + day + 1, correctedNow + 2 * day, 1e13}) {
        SCOPED_TRACE(stamp);
        // Ciphered with the key of the stamp as sent.
        const std::string cipher = QV_DESUtil::encryptDESStr("from the future", Msg::contentKeyFor(stamp, "m1"));
        // The body carries the raw stamp, the same one the key was made from, so a reader that
        // uses the corrected time for the key would not get the text back.
        const json body = {{"type", 1}, {"messageId", "m1"}, {"timeSend", stamp}, {"isEncrypt", 1}, {"content", cipher}};
        platform::clearCapturedLog();
        Msg m;
        ASSERT_TRUE(m.fromDictionary(body));
        // Exact equality relies on the test clock standing still between the start of the test and
        // the read.
        EXPECT_EQ(m.timeSend, correctedNow);
        // Records that timeSend is no longer the stamp the content key was made from.
        EXPECT_TRUE(m.isTimeSendCorrected);
        EXPECT_EQ(m.content, "from the future");
        EXPECT_NE(platform::capturedLog().find("\"timeSend\""), std::string::npos);
    }
}

// Every value that could leak carries the marker ZQXV, so a single search of the log at the end
// covers all of them. Keys are allowed in the log, contents are not.
TEST_F(MessageInputTest, LogLinesNameKeysNotContents) {
    Msg m;
    // Mixes several refused values in one body. The marker also appears as a key inside the
    // fromUserId object, since whatever is nested in a value counts as content too.
    m.fromBodyText(R"({"isEncrypt":1,"timeSend":1,"messageId":"m","content":"q+ay2ei96wM=",
        "fileSize":"ZQXV-size","type":"ZQXV-type","location_x":"ZQXV-x","fileData":"ZQXV%data",
        "objectId":true,"fromUserId":{"ZQXV":"id"},"other":["ZQXV-other"]})");
    // Messages of the JSON library's parse errors quote the text they stopped at, so passing such
    // a message to the log would reveal part of the body.
    m.fromBodyText("ZQXV body that is not JSON");
    m.fromBodyText(R"(["ZQXV in an array"])");
    // The body is fine here, but the stanza ends before its tag is closed. That failure has to be
    // logged without quoting the stanza, which holds an address.
    m.fromXmlDict({{"body", "{&quot;content&quot;:&quot;ZQXV-content&quot;}"},
                   {"message", "<message from=&quot;ZQXV@im.example&quot;"}});
    // The last byte breaks UTF-8, so turning the record back into a dictionary meets text it
    // cannot write as it is. That path must not log the content either.
    m.content = std::string("ZQXV caf\xC3", 9);
    m.toDictionary();

    // The log was not cleared between the calls, so the searches below cover all of them together.
    const std::string log = platform::capturedLog();
    for (const char* key : {"fileSize", "type", "location_x", "fileData", "objectId", "fromUserId", "other"})
        EXPECT_NE(log.find('"' + std::string(key) + '"'), std::string::npos) << key;
    EXPECT_NE(log.find("stanza"), std::string::npos); // the history entry's stanza did not parse
    EXPECT_EQ(log.find("ZQXV"), std::string::npos) << log;
    EXPECT_EQ(log.find("q+ay2ei96wM="), std::string::npos);
    // Built from the timeSend and messageId of the first body, so this is the key its content
    // would be deciphered with. Neither the key nor the ciphered text may appear.
    EXPECT_EQ(log.find(Msg::contentKeyFor(1, std::string("m"))), std::string::npos);
}

// Bad bytes are replaced in the outgoing text instead of making the whole message fail, and the
// replacement happens on a copy.
TEST_F(MessageInputTest, TextsThatAreNotUtf8StillMakeABody) {
    Msg m;
    // C3 announces a second byte that does not come, so that one byte turns into U+FFFD, written
    // EF BF BD in UTF-8.
    m.content = std::string("caf\xC3", 4);
    // Neither byte can occur in UTF-8, and each is replaced separately, which gives two U+FFFD.
    m.fromUserName = std::string("\xFF\xFE");
    // 80 can only continue a character, and here no lead byte comes before it.
    m.objectId = std::string("id\x80", 3);
    // The parser rejects invalid UTF-8, so getting past this line already shows that the text sent
    // out is well formed.
    const json body = json::parse(m.toBodyText());
    EXPECT_EQ(body.at("content"), "caf\xEF\xBF\xBD");
    EXPECT_EQ(body.at("fromUserName"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(body.at("objectId"), "id\xEF\xBF\xBD");
    EXPECT_EQ(m.content, std::string("caf\xC3", 4)); // the record is left as it is
}

} // namespace
