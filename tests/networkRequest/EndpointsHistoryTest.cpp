// Chat-history requests.

#include "EndpointTestSupport.h"

#include "ZPServer+History.h"

namespace {

// Builds the table of chat-history calls that the shared parameterised test runs, one row for each
// call or variant of a call. A row pairs a call on s.history() with the path and form fields it is
// expected to produce, and so pins down how typed arguments turn into text. Optional arguments are
// covered twice, once with a value and once as std::nullopt; in the second case the field is
// expected to be missing, not empty. The calls use names such as s and c that do not exist here,
// so they run later, inside the test.
std::vector<EndpointCase> historyEndpointCases() {
    using namespace endpoint_login;
    // Closes the expected list of each row, whether or not the call has other fields. Some
    // expected values have no matching argument: QV_vornelMsgsWithReceiver is given no page size
    // and still expects 10000, while the room variant passes 100 and expects 100. The reverse also
    // occurs, as the text "not sent" is passed in and appears in no field.
    const std::string a = kToken;
    return {
        {"QV_getLastChatListWithStartTime",
         ENDPOINT(s.history().QV_getLastChatListWithStartTime(1699997000, c)),
         "vornel/getLastChatList",
         {{"startTime", "1699997000"}, {"access_token", a}}},
        {"QV_getLastChatListWithStartTime, no start",
         ENDPOINT(s.history().QV_getLastChatListWithStartTime(std::nullopt, c)),
         "vornel/getLastChatList",
         {{"access_token", a}}},
        {"QV_vornelMsgsWithReceiver",
         ENDPOINT(s.history().QV_vornelMsgsWithReceiver("10043", 1699990000000, 1700000000000, 0, c)),
         "vornel/zin_msgs",
         {{"pageIndex", "0"},
          {"pageSize", "10000"},
          {"startTime", "1699990000000"},
          {"endTime", "1700000000000"},
          {"receiver", "10043"},
          {"access_token", a}}},
        {"QV_vornelMucMsgsWithRoomId",
         ENDPOINT(s.history().QV_vornelMucMsgsWithRoomId("jid-1", 1699990000000, 1700000000000, 0, 100, c)),
         "vornel/zin_muc_msgs",
         {{"pageIndex", "0"},
          {"pageSize", "100"},
          {"startTime", "1699990000000"},
          {"endTime", "1700000000000"},
          {"roomId", "jid-1"},
          {"access_token", a}}},
        {"QV_vornelDeleteMsgWithMsgId, one-to-one",
         ENDPOINT(s.history().QV_vornelDeleteMsgWithMsgId("m1,m2", 1, 2, std::nullopt, c)),
         "vornel/deleteMsg",
         {{"messageId", "m1,m2"}, {"type", "1"}, {"delete", "2"}, {"access_token", a}}},
        {"QV_vornelDeleteMsgWithMsgId, group",
         ENDPOINT(s.history().QV_vornelDeleteMsgWithMsgId("m3", 2, 1, "jid-1", c)),
         "vornel/deleteMsg",
         {{"messageId", "m3"}, {"type", "2"}, {"delete", "1"}, {"roomJid", "jid-1"}, {"access_token", a}}},
        {"QV_emptyMsgWithTouserId, everything",
         ENDPOINT(s.history().QV_emptyMsgWithTouserId(std::nullopt, 1, c)),
         "vornel/emptyMyMsg",
         {{"type", "1"}, {"access_token", a}}},
        {"QV_emptyMsgWithTouserId, one contact",
         ENDPOINT(s.history().QV_emptyMsgWithTouserId("10043", 0, c)),
         "vornel/emptyMyMsg",
         {{"toUserId", "10043"}, {"type", "0"}, {"access_token", a}}},
        {"QV_ClearGroupChatHistoryWithRoomId",
         ENDPOINT(s.history().QV_ClearGroupChatHistoryWithRoomId("r-1", c)),
         "vornel/emptyMyMsg",
         {{"roomId", "r-1"}, {"type", "3"}, {"access_token", a}}},
        {"qv_twoWayDelectRoomMsg",
         ENDPOINT(s.history().qv_twoWayDelectRoomMsg("not sent", "jid-1", c)),
         "/vornel/delectRoomMsg",
         {{"roomId", "jid-1"}, {"access_token", a}}},
        {"QV_DeleteOneLastChatWithToUser",
         ENDPOINT(s.history().QV_DeleteOneLastChatWithToUser("jid-1", c)),
         "vornel/deleteOneLastChat",
         {{"jid", "jid-1"}, {"access_token", a}}},
    };
}

} // namespace

// GoogleTest calls the row builder while it registers the tests, before any test body runs, so
// expected values cannot depend on a fixture. The names from endpointCaseName must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(History, EndpointCallTest, ::testing::ValuesIn(historyEndpointCases()),
                         endpointCaseName);
