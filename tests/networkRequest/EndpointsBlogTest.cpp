// Friend-circle requests.

#include "EndpointTestSupport.h"

#include "WeiboReplyData.h"
#include "ZPServer+Blog.h"

using nlohmann::json;

namespace {

// Checks the requests for reading, posting, praising and commenting in the friend circle, mostly
// through a table of calls with their expected paths and fields. The device set here has to match
// the device fields that the table adds to each expected post. The JSON posts go in as the caller
// would build them, with upload status on the media, and the expected forms show what is left
// after filtering. A separate test covers a post with no text, which needs checks on events and
// messages that a table row does not make.
void blogArrange(EndpointTest& t) {
    t.server().myself->profile().model = "M1";
    t.server().myself->profile().osVersion = "17";
    t.server().myself->profile().serialNumber = "SN-1";
}

// The caller's media entries are left as they were.
void blogExpectMediaAsGiven(const json& post) {
    // The sent form has no status key, so this catches code that strips it from the caller's entry
    // instead of from a copy.
    EXPECT_EQ(post["images"][0]["status"], 1);
    // The failed third image is left out of the request but must still be in the caller's list, at
    // its old index.
    EXPECT_EQ(post["images"][2]["status"], 0);
    // Only one recording is sent, yet the caller must still have both.
    EXPECT_EQ(post["audios"].size(), 2u);
}

// Two rows use the last column, a query string: there pageSize is expected on the address and not
// among the fields. Signing::User is spelled out in those rows only because it stands before that
// column. Rows that stop after the call have an empty or absent message id and so no expected
// request.
std::vector<EndpointCase> blogEndpointCases() {
    using namespace endpoint_login;
    // Images with status 0 are dropped and the status key is removed from the rest, so u1, u2 and
    // u3 become [{"oUrl":"u1"},{"oUrl":"u2"}]. Of the recordings only a2, the one with a length,
    // is expected, although both have status 1.
    const json imagePost = json::parse(R"({
        "images": [{"oUrl": "u1", "status": 1}, {"oUrl": "u2", "status": 1}, {"oUrl": "u3", "status": 0}],
        "audios": [{"oUrl": "a1", "status": 1}, {"oUrl": "a2", "length": 4, "status": 1}]})");
    // With its only image dropped, the post still expects an images field, holding "[]", and is
    // still sent.
    const json failedPost = json::parse(R"({"images": [{"oUrl": "u1", "status": 0}]})");
    // For type 5 the entries under "others" are expected as "files", and the image is not sent.
    // nlohmann::json writes object keys in sorted order, which is why oFileName comes before oUrl
    // in the expected text.
    const json filePost = json::parse(R"({
        "images": [{"oUrl": "i1", "status": 1}], "others": [{"oUrl": "f1", "oFileName": "a.pdf", "status": 1}]})");
    // For type 6 only the three sdk fields are expected; the image beside them is ignored.
    const json linkPost = json::parse(R"({
        "sdkUrl": "https://page.example.test/a", "sdkIcon": "https://page.example.test/a.ico", "sdkTitle": "A",
        "images": [{"oUrl": "i1", "status": 1}]})");
    // Each post in the table passes this coordinate, but only the one with the place name "Park"
    // expects latitude, longitude and location. An empty or absent name drops all three.
    const ZPServer::Coordinate at{22.5, 113.25};

    // The field names differ slightly from the members: toNickName is sent as toNickname, with a
    // small n.
    WeiboReplyData reply;
    reply.messageId = "m-5";
    reply.body = "nice";
    reply.toUserId = "10043";
    reply.toNickName = "Bo";
    reply.toBody = "hey";
    // Has no messageId, so its row expects no comment request.
    const WeiboReplyData noPost;

    const std::string a = kToken;
    // Must agree with blogArrange, which puts the same values into the profile.
    const TestFields device = {{"model", "M1"}, {"osVersion", "17"}, {"serialNumber", "SN-1"}};
    // A post's fields: kind and audience, text, the media, the device, the
    // rest.
    const auto post = [&](const std::string& type, const std::string& visible, const TestFields& media,
                          const TestFields& rest) {
        // Flag and text are fixed because each row that uses this helper passes 3 and "hello". A
        // row that passes anything else needs its own list.
        TestFields fields = {{"type", type},  {"flag", "3"},       {"visible", visible},
                             {"cityId", "1"}, {"access_token", a}, {"text", "hello"}};
        // Media, device and the rest are appended in that order after the six common fields. The
        // post whose upload failed thus has 6 + 1 + 3 + 1 = 11 fields.
        fields.insert(fields.end(), media.begin(), media.end());
        fields.insert(fields.end(), device.begin(), device.end());
        fields.insert(fields.end(), rest.begin(), rest.end());
        return fields;
    };

    // The audience decides what happens to the user list. With visible 3, users 10043 and 10044
    // become userLook "10043,10044"; with 4 the list goes into userNotLook; with 1 it is ignored.
    // An empty list adds no field, as in the file row. For praise and comment lists, the id to
    // continue from is sent with page 0 only: page 1 drops "p-9" and page 2 drops "c-1".
    return {
        {"QV_getMessageWithMsgId:messageId:",
         ENDPOINT(s.blog().QV_getMessageWithMsgIdMessageIdToView(0, std::nullopt, c)),
         "b/circle/msg/list",
         {{"type", "0"}, {"access_token", a}},
         Signing::User,
         "?pageSize=12"},
        {"getUserMessage",
         ENDPOINT(s.blog().getUserMessage("10043", "m-5", c)),
         "b/circle/msg/user",
         {{"messageId", "m-5"}, {"userId", "10043"}, {"access_token", a}},
         Signing::User,
         "?pageSize=60"},
        {"QV_getMessageWithMsgId:",
         ENDPOINT(s.blog().QV_getMessageWithMsgIdToView("m-5", c)),
         "b/circle/msg/get",
         {{"messageId", "m-5"}, {"access_token", a}}},
        {"QV_getMessageWithMsgId:, empty id", ENDPOINT(s.blog().QV_getMessageWithMsgIdToView("", c))},
        {"searchCircleWithUserId",
         ENDPOINT(s.blog().searchCircleWithUserId("10043", "sea", "2024-05", "1", "5", 2, c)),
         "b/circle/msg/getMsgWithCondition",
         {{"userId", "10043"},
          {"keyWord", "sea"},
          {"monthStr", "2024-05"},
          {"pageIndex", "1"},
          {"pageSize", "5"},
          {"type", "2"},
          {"access_token", a}}},
        {"QV_circleMsgPureVideoPageIndex",
         ENDPOINT(s.blog().QV_circleMsgPureVideoPageIndex(3, "2", c)),
         "b/circle/msg/pureVideo",
         {{"pageIndex", "3"}, {"lable", "2"}, {"pageSize", "20"}, {"access_token", a}}},
        {"QV_addMessage, images and a recording, for listed users",
         ENDPOINT(s.blog().QV_addMessage("hello", 2, imagePost, 3, 3, {"10043", "10044"}, at, "Park",
                                         {"10045"}, nullptr, 1, c);
                  blogExpectMediaAsGiven(imagePost)),
         "b/circle/msg/add",
         post("2", "3",
              {{"images", R"([{"oUrl":"u1"},{"oUrl":"u2"}])"}, {"audios", R"([{"length":4,"oUrl":"a2"}])"}},
              {{"isAllowComment", "1"},
               {"latitude", "22.5"},
               {"longitude", "113.25"},
               {"location", "Park"},
               {"userLook", "10043,10044"},
               {"userRemindLook", "10045"}})},
        {"QV_addMessage, every upload failed, public, no place",
         ENDPOINT(s.blog().QV_addMessage("hello", 2, failedPost, 3, 1, {"10043"}, at, "", {}, nullptr, 0, c)),
         "b/circle/msg/add", post("2", "1", {{"images", "[]"}}, {{"isAllowComment", "0"}})},
        {"QV_addMessage, a file",
         ENDPOINT(
             s.blog().QV_addMessage("hello", 5, filePost, 3, 3, {}, at, std::nullopt, {}, nullptr, 1, c)),
         "b/circle/msg/add",
         post("5", "3", {{"files", R"([{"oFileName":"a.pdf","oUrl":"f1"}])"}}, {{"isAllowComment", "1"}})},
        {"QV_addMessage, a link, hidden from listed users",
         ENDPOINT(
             s.blog().QV_addMessage("hello", 6, linkPost, 3, 4, {"10043"}, at, std::nullopt, {}, "1", 1, c)),
         "b/circle/msg/add",
         post("6", "4",
              {{"sdkUrl", "https://page.example.test/a"},
               {"sdkIcon", "https://page.example.test/a.ico"},
               {"sdkTitle", "A"}},
              {{"lable", "1"}, {"isAllowComment", "1"}, {"userNotLook", "10043"}})},
        {"QV_deleteMessageWithMsgId",
         ENDPOINT(s.blog().QV_deleteMessageWithMsgId("m-5", c)),
         "b/circle/msg/delete",
         {{"messageId", "m-5"}, {"access_token", a}}},
        {"QV_deleteMessageWithMsgId, no id", ENDPOINT(s.blog().QV_deleteMessageWithMsgId(std::nullopt, c))},
        {"QV_userPengYouQunEmojiDeleteWithId",
         ENDPOINT(s.blog().QV_userPengYouQunEmojiDeleteWithId("m-5", c)),
         "b/circle/msg/deleteCollect",
         {{"messageId", "m-5"}, {"access_token", a}}},
        {"QV_addPraiseWithMsgId",
         ENDPOINT(s.blog().QV_addPraiseWithMsgId("m-5", c)),
         "b/circle/msg/praise/add",
         {{"messageId", "m-5"}, {"access_token", a}}},
        {"QV_addPraiseWithMsgId, no id", ENDPOINT(s.blog().QV_addPraiseWithMsgId(std::nullopt, c))},
        {"QV_delPraiseWithMsgId",
         ENDPOINT(s.blog().QV_delPraiseWithMsgId("m-5", c)),
         "b/circle/msg/praise/delete",
         {{"messageId", "m-5"}, {"access_token", a}}},
        {"QV_delPraiseWithMsgId, no id", ENDPOINT(s.blog().QV_delPraiseWithMsgId(std::nullopt, c))},
        {"QV_listPraiseWithMsgId, first page",
         ENDPOINT(s.blog().QV_listPraiseWithMsgId("m-5", 0, 20, "p-9", c)),
         "b/circle/msg/praise/list",
         {{"messageId", "m-5"},
          {"praiseId", "p-9"},
          {"pageIndex", "0"},
          {"pageSize", "20"},
          {"access_token", a}}},
        {"QV_listPraiseWithMsgId, later page",
         ENDPOINT(s.blog().QV_listPraiseWithMsgId("m-5", 1, 20, "p-9", c)),
         "b/circle/msg/praise/list",
         {{"messageId", "m-5"}, {"pageIndex", "1"}, {"pageSize", "20"}, {"access_token", a}}},
        {"QV_addCommentWithData",
         ENDPOINT(s.blog().QV_addCommentWithData(reply, c)),
         "b/circle/msg/comment/add",
         {{"messageId", "m-5"},
          {"body", "nice"},
          {"toUserId", "10043"},
          {"toNickname", "Bo"},
          {"toBody", "hey"},
          {"access_token", a}}},
        {"QV_addCommentWithData, no post", ENDPOINT(s.blog().QV_addCommentWithData(noPost, c))},
        {"QV_delCommentWithMsgId",
         ENDPOINT(s.blog().QV_delCommentWithMsgId("m-5", "c-1", c)),
         "b/circle/msg/comment/delete",
         {{"messageId", "m-5"}, {"commentId", "c-1"}, {"access_token", a}}},
        {"QV_delCommentWithMsgId, no post",
         ENDPOINT(s.blog().QV_delCommentWithMsgId(std::nullopt, "c-1", c))},
        {"QV_listCommentWithMsgId, first page",
         ENDPOINT(s.blog().QV_listCommentWithMsgId("m-5", 0, 20, "c-1", c)),
         "b/circle/msg/comment/list",
         {{"messageId", "m-5"},
          {"commentId", "c-1"},
          {"pageIndex", "0"},
          {"pageSize", "20"},
          {"access_token", a}}},
        {"QV_listCommentWithMsgId, page 2",
         ENDPOINT(s.blog().QV_listCommentWithMsgId("m-5", 2, 20, "c-1", c)),
         "b/circle/msg/comment/list",
         {{"messageId", "m-5"}, {"pageIndex", "2"}, {"pageSize", "20"}, {"access_token", a}}},
    };
}

} // namespace

// The prefix sets these tests apart from the other instantiations of EndpointCallTest, so it has
// to stay different from theirs.
INSTANTIATE_TEST_SUITE_P(Blog, EndpointCallTest,
                         ::testing::ValuesIn(arranged(blogArrange, blogEndpointCases())), endpointCaseName);

// A post without a text is not sent: its caller hears the request fail, as
// for a refused reply, and the API client's message shows when it asks.
TEST_F(EndpointTest, APostWithoutATextSendsNothingAndFails) {
    // Both answers run in one fixture, so the messages and requests of the first round are cleared
    // before the second. Otherwise the message shown for 1 would still be counted for 0.
    for (const int show : {1, 0}) {
        SCOPED_TRACE(show);
        shell.toasts.clear();
        http.clearRequests();
        auto caller = makeCaller();
        // This is the caller's answer when told of the failure: 1 lets the message show, and 0
        // keeps it back.
        caller->failedResult = show;
        server().blog().QV_addMessage(std::nullopt, 1, json::object(), 3, 1, {}, {}, std::nullopt, {}, nullptr, 0,
                                      caller);
        // An assert, because the lines below index both events and must not run on a shorter list.
        // The events are read before the run loop turns, so the failure has to reach the caller
        // within the call itself.
        ASSERT_EQ(caller->events.size(), 2u);
        EXPECT_EQ(caller->events[0].kind, "start");
        EXPECT_EQ(caller->events[1].kind, "failed");
        EXPECT_EQ(caller->events[1].path, "b/circle/msg/add");
        EXPECT_TRUE(server().arrayConnections.empty());
        // Gives work queued on the main loop a chance to run. Without this turn, a request that
        // was merely postponed would escape the count below.
        platform::RunLoop::main().runOnce(0.05);
        EXPECT_EQ(http.requestCount(), 0u);
        EXPECT_EQ(shell.toasts.size(), show == 0 ? 0u : 1u);
    }
}
