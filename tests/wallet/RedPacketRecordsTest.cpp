// The red-packet records: what a red-packet reply becomes, whether the caller
// hands over the whole reply or only its "data"; numbers sent as texts; what
// a missing or malformed value reads as (logged, never a crash); and amounts
// exact to the fen at any size.

#include "QV_ZPGetPacketList.h"
#include "QV_ZPPacketObject.h"

#include "Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using nlohmann::json;

// Turns hand-written JSON replies into records through getPacketObject and getPackList, then
// checks the fields and the log. This packet and the list below it are the well-formed base, which
// the tests use whole or with one value swapped. The fixture captures the log around each test,
// because a missing value must read as empty in silence while a malformed one must read as empty
// and name its key. Tests that look for a log line clear the capture first, so that an earlier
// case cannot satisfy the check.
const json kRedPacketRecordsPacket = {
    {"id", "5f2a9c"},     {"userId", 10001},       {"userName", "Ann"},       {"greetings", "open sesame"},
    {"type", 3},          {"money", 5.01},         {"count", 3},              {"receiveCount", 2},
    {"over", 0.99},       {"status", 1},           {"sendTime", 1700000000},  {"outTime", 1700086400},
    {"userIds", {"10002", "10003"}}};
// r2 stands first although its time is 60 seconds after r1's, so a sort by time would show. r1
// carries userId and money as texts, where r2 has numbers, and r2 has no reply, which must read as
// "".
const json kRedPacketRecordsList = json::array(
    {{{"id", "r2"}, {"redId", "5f2a9c"}, {"userId", 10003}, {"userName", "Cy"}, {"money", 2.5}, {"time", 1700000120}},
     {{"id", "r1"}, {"redId", "5f2a9c"}, {"userId", "10002"}, {"userName", "Bob"}, {"money", "1.52"},
      {"time", 1700000060}, {"reply", "thanks!"}}});

class RedPacketRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setLogCapture(true);
        // Lines captured before this test would break the checks that the log is empty.
        platform::clearCapturedLog();
    }
    void TearDown() override { platform::setLogCapture(false); }

    static bool logged(const std::string& text) { return platform::capturedLog().find(text) != std::string::npos; }
};

TEST_F(RedPacketRecordsTest, TheWholeReplyItsDataAndATopLevelPacketGiveTheSameRecords) {
    const json data = {{"packet", kRedPacketRecordsPacket}, {"list", kRedPacketRecordsList}};
    for (const json& reply : {json{{"resultCode", 1}, {"data", data}}, data,
                              // A "data" without the members: the reply's own are read.
                              json{{"data", {{"other", 1}}}, {"packet", kRedPacketRecordsPacket},
                                   {"list", kRedPacketRecordsList}}}) {
        // Each of the three reply shapes runs through the same checks; the trace prints the reply
        // that failed.
        SCOPED_TRACE(reply.dump());
        const auto packet = QV_ZPPacketObject::getPacketObject(reply);
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->packetId, "5f2a9c");
        EXPECT_EQ(packet->userId, "10001");
        EXPECT_EQ(packet->userName, "Ann");
        EXPECT_EQ(packet->greetings, "open sesame");
        EXPECT_EQ(packet->type, QV_ZPPacketObject::kTypePassword);
        // 5.01 has no exact binary form, so the conversion has to land on 501 fen and not one
        // beside it.
        EXPECT_EQ(packet->money, ZPMoneyAmount::fromFen(501));
        EXPECT_EQ(packet->count, 3);
        EXPECT_EQ(packet->receiveCount, 2);
        EXPECT_EQ(packet->over, ZPMoneyAmount::fromFen(99));
        EXPECT_EQ(packet->status, 1);
        EXPECT_EQ(packet->sendTime, 1700000000);
        EXPECT_EQ(packet->outTime, 1700086400);
        EXPECT_EQ(packet->userIds, json({"10002", "10003"}));

        // The server's order, not sorted by time.
        const auto receipts = QV_ZPGetPacketList::getPackList(reply);
        ASSERT_EQ(receipts.size(), 2u);
        EXPECT_EQ(receipts[0]->recodeId, "r2");
        EXPECT_EQ(receipts[0]->userId, "10003");
        EXPECT_EQ(receipts[0]->money, ZPMoneyAmount::fromFen(250));
        EXPECT_EQ(receipts[0]->reply, "");
        EXPECT_EQ(receipts[1]->recodeId, "r1");
        EXPECT_EQ(receipts[1]->redId, "5f2a9c");
        EXPECT_EQ(receipts[1]->userId, "10002");
        EXPECT_EQ(receipts[1]->userName, "Bob");
        EXPECT_EQ(receipts[1]->money, ZPMoneyAmount::fromFen(152));
        EXPECT_EQ(receipts[1]->time, 1700000060);
        EXPECT_EQ(receipts[1]->reply, "thanks!");
    }
    // The log is not cleared between the replies, so this one check covers all three.
    EXPECT_EQ(platform::capturedLog(), "");
}

TEST_F(RedPacketRecordsTest, NumbersSentAsTextsReadAsTheNumbers) {
    // Conversion goes both ways: the number 42 becomes the text "42", while " 3 " loses its spaces
    // and becomes 3. A whole number sent as a floating-point value, 1700086400.0, is accepted as a
    // time too.
    const auto packet = QV_ZPPacketObject::getPacketObject(
        {{"packet",
          {{"id", 42}, {"type", "2"}, {"money", "12.5"}, {"count", " 3 "}, {"receiveCount", "3"}, {"over", "0"},
           {"status", "2"}, {"sendTime", "1700000000"}, {"outTime", 1700086400.0}}}});
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->packetId, "42");
    EXPECT_EQ(packet->type, QV_ZPPacketObject::kTypeLucky);
    EXPECT_EQ(packet->money, ZPMoneyAmount::fromFen(1250));
    EXPECT_EQ(packet->count, 3);
    EXPECT_EQ(packet->receiveCount, 3);
    EXPECT_EQ(packet->over, ZPMoneyAmount());
    EXPECT_EQ(packet->status, QV_ZPPacketObject::kStatusAllTaken);
    EXPECT_EQ(packet->sendTime, 1700000000);
    EXPECT_EQ(packet->outTime, 1700086400);

    const auto receipts = QV_ZPGetPacketList::getPackList({{"list", {{{"money", "0.01"}, {"time", "1700000060"}}}}});
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]->money, ZPMoneyAmount::fromFen(1));
    EXPECT_EQ(receipts[0]->time, 1700000060);
    EXPECT_EQ(platform::capturedLog(), "");
}

TEST_F(RedPacketRecordsTest, WhatIsMissingReadsAsEmptyWithoutALogLine) {
    // No packet anywhere: no record; no list: no receipts.
    for (const json& reply : {json::object(), json{{"data", {{"list", json::array()}}}}, json{{"packet", nullptr}},
                              json{{"data", "NULL"}}, json{{"resultCode", 0}, {"resultMsg", "taken"}}, json(),
                              json::array()}) {
        // A null packet, the text "NULL" in place of "data", and replies that are no dictionary
        // count as missing, not as malformed, which is why the log must still be empty at the end.
        EXPECT_EQ(QV_ZPPacketObject::getPacketObject(reply), nullptr) << reply.dump();
        EXPECT_TRUE(QV_ZPGetPacketList::getPackList(reply).empty()) << reply.dump();
    }
    // An empty packet, and one whose values are the server's nil texts.
    for (const json& dict : {json::object(), json{{"userName", "<null>"}, {"over", nullptr}, {"money", "(null)"},
                                                  {"count", "NULL"}, {"userIds", nullptr}}}) {
        const auto packet = QV_ZPPacketObject::getPacketObject({{"data", {{"packet", dict}}}});
        // An empty dictionary still gives a record with empty fields; a null pointer is kept for a
        // packet that is absent or of the wrong shape.
        ASSERT_NE(packet, nullptr) << dict.dump();
        EXPECT_EQ(packet->userName, "");
        EXPECT_EQ(packet->money, ZPMoneyAmount());
        EXPECT_EQ(packet->over, ZPMoneyAmount());
        EXPECT_EQ(packet->count, 0);
        EXPECT_TRUE(packet->userIds.is_null());
    }
    // An entry without members is still a dictionary, so it counts as one receipt with empty
    // fields.
    const auto receipts = QV_ZPGetPacketList::getPackList({{"list", {json::object()}}});
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]->userName, "");
    EXPECT_EQ(receipts[0]->time, 0);
    EXPECT_EQ(platform::capturedLog(), "");
}

TEST_F(RedPacketRecordsTest, AValueOfTheWrongShapeReadsAsEmptyAndIsLogged) {
    struct Case {
        const char* key;
        json value;
    };
    // Each case spoils one key of a good packet. Texts such as "12,5" and "1e3" are refused as
    // amounts instead of being read in part, so neither 12 yuan nor 1000 yuan may come out
    // quietly.
    const Case cases[] = {
        {"money", "12,5"}, {"money", true},      {"over", json::object()}, {"money", "1e3"},
        {"count", json::array()}, {"status", "two"}, {"userName", json::array({"Ann"})},
        {"greetings", json::object()}, {"userIds", "10002,10003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        // Without this the second "money" case would pass on the line logged by the first.
        platform::clearCapturedLog();
        json dict = kRedPacketRecordsPacket;
        dict[c.key] = c.value;
        const auto packet = QV_ZPPacketObject::getPacketObject({{"packet", dict}});
        ASSERT_NE(packet, nullptr);
        // The key is searched with its quotes, so the line has to name exactly this key.
        EXPECT_TRUE(logged("\"" + std::string(c.key) + "\""));
        // The other fields are read as usual.
        EXPECT_EQ(packet->packetId, "5f2a9c");
        EXPECT_EQ(packet->receiveCount, 2);
    }
    // The loop above checks the log line and the untouched fields; here the spoiled fields
    // themselves are checked for their empty values.
    const auto bad = QV_ZPPacketObject::getPacketObject(
        {{"packet", {{"money", "abc"}, {"count", json::object()}, {"userName", json::array()}, {"userIds", 7}}}});
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->money, ZPMoneyAmount());
    EXPECT_EQ(bad->count, 0);
    EXPECT_EQ(bad->userName, "");
    EXPECT_TRUE(bad->userIds.is_null());

    // A packet or list of the wrong shape gives nothing; a receipt that is no
    // dictionary is left out, the others kept in order.
    platform::clearCapturedLog();
    EXPECT_EQ(QV_ZPPacketObject::getPacketObject({{"data", {{"packet", "5f2a9c"}}}}), nullptr);
    EXPECT_TRUE(logged("\"packet\""));
    platform::clearCapturedLog();
    // With these braces "list" holds the dictionary {"id": "r1"}, not an array with one entry, so
    // it is the list's own shape that is wrong.
    EXPECT_TRUE(QV_ZPGetPacketList::getPackList({{"data", {{"list", {{"id", "r1"}}}}}}).empty());
    EXPECT_TRUE(logged("\"list\""));
    platform::clearCapturedLog();
    // Here "list" is an array of four. The 5 and the null are dropped, leaving r1 and r2; r2 stays
    // although its money "x" is malformed, since a bad field costs only that field and not the
    // receipt.
    const auto receipts =
        QV_ZPGetPacketList::getPackList({{"list", {{{"id", "r1"}}, 5, nullptr, {{"id", "r2"}, {"money", "x"}}}}});
    ASSERT_EQ(receipts.size(), 2u);
    EXPECT_EQ(receipts[0]->recodeId, "r1");
    EXPECT_EQ(receipts[1]->recodeId, "r2");
    EXPECT_EQ(receipts[1]->money, ZPMoneyAmount());
    EXPECT_TRUE(logged("left out"));
    EXPECT_TRUE(logged("\"money\""));
}

TEST_F(RedPacketRecordsTest, AmountsAreExactInFenAtAnySize) {
    // A single-precision float holds cents only up to 131,072 yuan.
    struct Case {
        json value;
        int64_t fen;
    };
    // From 131072 up a float moves in steps of 1/64, so 131072.01 would become 131072.015625 and
    // round to 13107202 fen instead of 13107201. The cases mix numbers, texts and a plain integer,
    // so each way of sending an amount is held to the same exactness.
    const Case cases[] = {
        {131072.01, 13107201}, {"131072.01", 13107201}, {131072.03, 13107203},
        {999999.99, 99999999}, {"16777217.05", 1677721705}, {200000, 20000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const auto packet = QV_ZPPacketObject::getPacketObject({{"packet", {{"money", c.value}, {"over", c.value}}}});
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->money.fen(), c.fen);
        EXPECT_EQ(packet->over.fen(), c.fen);
        const auto receipts = QV_ZPGetPacketList::getPackList({{"list", {{{"money", c.value}}}}});
        ASSERT_EQ(receipts.size(), 1u);
        EXPECT_EQ(receipts[0]->money.fen(), c.fen);
    }
    // The way back to text is exact as well: 13107201 fen give both decimals again.
    EXPECT_EQ(QV_ZPPacketObject::getPacketObject({{"packet", {{"money", 131072.01}}}})->money.twoDecimals(),
              "131072.01");
}

} // namespace
