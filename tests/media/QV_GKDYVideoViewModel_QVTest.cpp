// The outside video list's view model and request wrapper against a
// loopback server only: nothing goes out without an address, empty
// settings send no client identity, the set values and the page number go
// as the list request's fields, a refused page calls neither callback, the
// reply kinds taken, a transport failure reaches the failure callback, and
// the user-page records read by name.

#include "HttpClient.h"
#include "HttpTestServer.h"
#include "ManualClockTest.h"
#include "QV_GKDYPersonalModel.h"
#include "QV_GKDYVideoModel.h"
#include "QV_GKDYVideoViewModel_QV.h"
#include "QV_GKNetworking.h"
#include "TestPatience.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace {

using Json = nlohmann::json;
using Videos = std::vector<std::shared_ptr<QV_GKDYVideoModel>>;
constexpr const char* kOutsideListPath = "/c/f/nani/recommend/list";

// The request settings and the HTTP client are shared by the process, so both are reset around the
// tests; otherwise one test's address or identity would go out with the next one's request.
class GKDYVideoViewModelTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        QV_GKNetworking::resetForTesting();
        model = std::make_shared<QV_GKDYVideoViewModel_QV>();
    }
    void TearDown() override {
        QV_GKNetworking::resetForTesting();
        // The callbacks made by these tests hold the fixture, so no request should carry over past
        // its end.
        platform::HttpClient::shared().resetForTesting();
        ManualClockTest::TearDown();
    }
    void answer(const Json& reply, const std::string& contentType = "application/json") {
        // The reply and its kind are captured by value, because the handler runs after answer()
        // has returned.
        http.on("GET", kOutsideListPath, [reply, contentType](const RecordedRequest&, TestReply& out) {
            out = TestReply::text(reply.dump());
            // Set after the text reply is built, so that a test can send JSON under whichever kind
            // it wants to try.
            out.contentType = contentType;
        });
    }
    // Runs one request to its end: the successes' lists and the failures.
    void run(const std::function<void(QV_GKDYVideoViewModel_QV::Success, QV_GKDYVideoViewModel_QV::Failure)>& call,
             size_t expectedRequests) {
        // The two callbacks just collect what they get. A request may rightly call neither, so the
        // wait below cannot depend on them.
        call([this](const Videos& list) { lists.push_back(list); },
             [this](const std::string& error) { errors.push_back(error); });
        EXPECT_TRUE(loop().runUntil(
            [&] {
                // Both conditions are needed: the client may be idle before the request has gone
                // out, and the server has seen the request before its reply is back. The expected
                // number counts all list requests of the test so far.
                return http.requestsTo(kOutsideListPath).size() >= expectedRequests &&
                       platform::HttpClient::shared().activeCount() == 0;
            },
            kPatienceSeconds));
        // Further turns of the loop give a late callback the chance to arrive; without them
        // "neither was called" could pass too early.
        for (int i = 0; i < 20; ++i) loop().runOnce(0);
    }
    static std::string field(const RecordedRequest& r, const std::string& key) {
        for (const auto& [k, v] : r.query)
            if (k == key) return v;
        // A marker for a field that was not sent, which an empty string could not tell from a
        // field sent empty.
        return "<none>";
    }

    HttpTestServer http;
    std::shared_ptr<QV_GKDYVideoViewModel_QV> model;
    std::vector<Videos> lists;
    std::vector<std::string> errors;
};

TEST_F(GKDYVideoViewModelTest, withoutAnAddressNothingIsRequested) {
    model->Vornel_refreshNewList_VornelWithSuccess([this](const Videos& l) { lists.push_back(l); },
                                                   [this](const std::string& e) { errors.push_back(e); });
    // The loop has not run here, so the error must be reported within the call itself and no
    // request may be under way.
    EXPECT_EQ(platform::HttpClient::shared().activeCount(), 0u);
    EXPECT_TRUE(lists.empty());
    ASSERT_EQ(errors.size(), 1u);
    // Only the word is looked for, so the rest of the message may change.
    EXPECT_NE(errors[0].find("address"), std::string::npos);
}

TEST_F(GKDYVideoViewModelTest, emptySettingsSendOnlyTheListsOwnFieldsAndPagesCount) {
    // The address is the one setting given; the others stay empty, and their fields must then be
    // left out altogether.
    QV_GKNetworking::settings().address = http.url("");
    answer({{"error_code", 0}, {"data", {{"has_more", 1}, {"video_list", Json::array()}}}});
    // Refreshing starts at page 1 and asking for more goes on to page 2. The second run expects 2
    // because the server's count includes the first.
    run([&](auto ok, auto fail) { model->Vornel_refreshNewList_VornelWithSuccess(ok, fail); }, 1);
    run([&](auto ok, auto fail) { model->Vornel_refreshMoreList_VornelWithSuccess(ok, fail); }, 2);
    const auto requests = http.requestsTo(kOutsideListPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(field(requests[0], "pn"), "1");
    EXPECT_EQ(field(requests[1], "pn"), "2");
    TestFields expected = {{"net_type", "1"}, {"new_recommend_type", "3"}, {"pn", "2"}};
    TestFields sent = requests[1].query;
    // Sorted because the order of the fields does not matter; the expected list is already in key
    // order. Comparing whole lists also catches a field too many, such as a client identity.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(requests[1].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(model->has_more);
    // An empty video list is still a success, so both calls must have reported one.
    EXPECT_EQ(lists.size(), 2u);
}

TEST_F(GKDYVideoViewModelTest, setValuesGoOutOverTheCallersAndTheReplyIsMappedByName) {
    // A reference to the shared settings, so what is assigned here goes out with the next request.
    auto& s = QV_GKNetworking::settings();
    s.address = http.url("");
    s.dl = "TEST-DL";
    s.sign = "TEST-SIGN";
    s.timestamp = "1000";
    s.clientType = "client-type";
    s.brand = "test-brand";
    s.phoneImei = "device-one";
    s.tbs = "token-t";
    // The error code is the string "0" here and the number 0 in the test above; both mean success.
    // The kind is HTML with a charset added, and the body must still be read as JSON.
    answer({{"error_code", "0"},
            {"data",
             {{"has_more", false},
              {"video_list",
               Json::array({{{"post_id", "p1"},
                             {"title", "first"},
                             {"video_url", "http://127.0.0.1:1/a.mp4"},
                             {"agree_num", 7},
                             {"author", {{"name_show", "Ann"}, {"user_id", "u1"}, {"portrait", "http://x/p.jpg"}}}},
                            {{"post_id", "p2"}}})}}}},
           "text/html; charset=utf-8");
    // Set to true first, so that the false at the end can only have come from the reply.
    model->has_more = true;
    run([&](auto ok, auto fail) { model->videoListRequestWithSuccess(ok, fail); }, 1);
    const auto request = http.requestsTo(kOutsideListPath).at(0);
    // Some settings fill several fields: the timestamp goes out under two names and phoneImei
    // under three. The model and diuc fields have no value here and must be absent.
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"dl", "TEST-DL"},          {"sign", "TEST-SIGN"},       {"_timestamp", "1000"},
                 {"timestamp", "1000"},      {"_client_type", "client-type"}, {"brand", "test-brand"},
                 {"_phone_imei", "device-one"}, {"_phone_newimei", "device-one"}, {"cuid", "device-one"},
                 {"tbs", "token-t"},         {"model", "<none>"},         {"diuc", "<none>"}};
    for (const auto& c : cases) EXPECT_EQ(field(request, c.key), c.value) << c.key;

    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0]->post_id, "p1");
    EXPECT_EQ(lists[0][0]->title, "first");
    EXPECT_EQ(lists[0][0]->agree_num, "7");
    ASSERT_TRUE(lists[0][0]->author);
    EXPECT_EQ(lists[0][0]->author->qv_name_show, "Ann");
    EXPECT_EQ(lists[0][0]->author->qv_user_id, "u1");
    // The second post has nothing but an id, and its missing fields must not cost it its place in
    // the list.
    EXPECT_EQ(lists[0][1]->post_id, "p2");
    EXPECT_FALSE(model->has_more);
    EXPECT_TRUE(errors.empty());
    // The wrapper's fields win over a caller's of the same name.
    EXPECT_EQ(QV_GKNetworking::withClientParams(Json{{"brand", "mine"}, {"x", 1}}),
              Json({{"brand", "test-brand"}, {"x", 1}, {"_client_type", "client-type"}, {"_phone_imei", "device-one"},
                    {"_phone_newimei", "device-one"}, {"cuid", "device-one"}, {"tbs", "token-t"}}));

    // Type 1 posts the same fields as a form.
    http.on("POST", "/form", [](const RecordedRequest&, TestReply& out) { out = TestReply::json(R"({"ok":1})"); });
    std::optional<Json> posted;
    // x is the caller's and brand comes from the settings made above; both must turn up in the
    // form. A failed post would leave the optional empty and end in the time limit.
    QV_GKNetworking::post(http.url("/form"), Json{{"x", "1"}}, [&](const Json& reply) { posted = reply; }, {});
    ASSERT_TRUE(loop().runUntil([&] { return posted.has_value(); }, kPatienceSeconds));
    EXPECT_EQ(*posted, Json({{"ok", 1}}));
    const auto form = http.requestsTo("/form").at(0);
    EXPECT_EQ(form.formValue("x"), "1");
    EXPECT_EQ(form.formValue("brand"), "test-brand");
}

TEST_F(GKDYVideoViewModelTest, refusedPagesCallNeitherCallbackAndBrokenRepliesFail) {
    QV_GKNetworking::settings().address = http.url("");
    // None of these rows may bring a success, so fails says only whether the failure callback is
    // expected. The first is refused although it carries a video, a missing code counts as refused
    // too, and the last has a good code but a kind that is not accepted.
    struct Case {
        const char* what;
        Json reply;
        std::string contentType;
        bool fails;
    } cases[] = {
        {"a refused page", {{"error_code", 110}, {"data", {{"video_list", Json::array({Json::object()})}}}},
         "application/json", false},
        {"no error code", {{"data", Json::object()}}, "text/json", false},
        {"a reply of another kind", {{"error_code", 0}}, "text/plain", true},
    };
    // Not set back between rows, since the server's record grows through the test: the third row
    // waits for three requests.
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists belong to the fixture and would otherwise still hold the previous row's
        // answers.
        lists.clear();
        errors.clear();
        answer(c.reply, c.contentType);
        run([&](auto ok, auto fail) { model->videoListRequestWithSuccess(ok, fail); }, ++requests);
        EXPECT_TRUE(lists.empty());
        EXPECT_EQ(errors.size(), c.fails ? 1u : 0u);
    }
    for (const char* kind : {"application/json", "text/html", "text/json", "text/javascript", "application/x-javascript"})
        EXPECT_TRUE(QV_GKNetworking::acceptsContentType(kind)) << kind;
}

TEST_F(GKDYVideoViewModelTest, aTransportFailureReachesTheFailureCallback) {
    {
        // The server is destroyed at the end of this block, so the address kept in the settings
        // leads to a port where it no longer listens.
        HttpTestServer gone;
        QV_GKNetworking::settings().address = gone.url("");
    }
    // Sent without run(), which waits for the request to be seen by the fixture's server; this one
    // goes elsewhere.
    model->videoListRequestWithSuccess([this](const Videos& l) { lists.push_back(l); },
                                       [this](const std::string& e) { errors.push_back(e); });
    EXPECT_TRUE(loop().runUntil([&] { return !errors.empty(); }, kPatienceSeconds));
    EXPECT_TRUE(lists.empty());
}

TEST(GKDYPersonalModelRecords, aUserPageIsReadByName) {
    // The numbers and strings end up as strings, so 12 followers read as "12". Here has_more stays
    // the text "1" or "0", while the list's view model turns it into a truth value.
    const Json page = {{"user", {{"user_id", "9"}, {"name_show", "Ann"}, {"fans_num", 12}, {"gender", "1"}}},
                       {"user_video_list", {{"has_more", "1"}, {"list", Json::array({{{"post_id", "v1"}}})}}},
                       {"favor_video_list", {{"has_more", "0"}, {"list", Json::array()}}}};
    const auto model = QV_GKDYPersonalModel::modelWithDict(page);
    // The three records must exist before they are read below.
    ASSERT_TRUE(model->user && model->user_video_list && model->favor_video_list);
    EXPECT_EQ(model->user->user_id, "9");
    EXPECT_EQ(model->user->name_show, "Ann");
    EXPECT_EQ(model->user->fans_num, "12");
    // The page has no intro, and a missing name reads as an empty string.
    EXPECT_EQ(model->user->intro, "");
    EXPECT_EQ(model->user_video_list->has_more, "1");
    ASSERT_EQ(model->user_video_list->list.size(), 1u);
    EXPECT_EQ(model->user_video_list->list[0]->post_id, "v1");
    EXPECT_TRUE(model->favor_video_list->list.empty());
    // Anything that is no object gives empty records.
    const auto empty = QV_GKDYPersonalModel::modelWithDict(Json::array());
    // The records are there even without input, so callers can read their lists without checking
    // for null.
    ASSERT_TRUE(empty->user && empty->user_video_list);
    EXPECT_TRUE(empty->user_video_list->list.empty());
}

} // namespace
