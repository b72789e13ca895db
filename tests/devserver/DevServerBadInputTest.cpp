// Requests the client would not send, or not this way: each gets a clear
// failure and leaves the server's state as it was.

#include "DevServerTestSupport.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Sends malformed, oversized, misaddressed and unserved requests and checks both the answer and
// that nothing was stored. The central tool is stateFingerprint: a test takes it once after the
// sign-in, sends its bad requests, and compares again. Most requests are built by hand and posted
// raw, since the client would not produce them; a few go through the client to see how it reports
// the failure. The requests are otherwise complete, so that the refusal can be pinned on the one
// thing that is wrong.
class DevServerBadInputTest : public DevServerTest {
protected:
    // Every row of every table, and every file under the data folder.
    std::string stateFingerprint() const {
        std::string out;
        // Read-only, since the server has the same database in use and taking the fingerprint must
        // not alter what it measures.
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened) << opened.error;
        // ASSERT_TRUE cannot be used in a function that returns a string, so the failure is
        // recorded above and the function leaves here by itself.
        if (!opened) return out;
        std::vector<std::string> tables;
        // Sorted by name, so that two fingerprints of the same state list the tables in the same
        // order.
        auto names = opened.database->executeQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (names.next()) tables.push_back(names.stringForColumn(0));
        for (const auto& table : tables) {
            // The table name marks where its rows begin, so an empty table still shows and a row
            // cannot pass for one of the neighbouring table.
            out += "[" + table + "]";
            // A table name cannot be bound as a statement parameter, so it is quoted into the
            // text.
            auto rows = opened.database->executeQuery("SELECT * FROM " + platform::Database::quoteIdentifier(table));
            while (rows.next())
                for (int i = 0; i < rows.columnCount(); ++i) out += rows.stringForColumn(i) + "|";
        }
        // Names starting with devserver.sqlite are left out: SQLite's side files next to the
        // database can come and go without any row changing. Of the other files the path counts,
        // not the content.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder))
            if (entry.path().filename().string().rfind("devserver.sqlite", 0) != 0)
                out += "\n" + entry.path().string();
        return out;
    }

    void SetUp() override {
        DevServerTest::SetUp();
        account = signedInAccount("13700000020", "Original");
    }

    // Adds the account's token and then signs, so that a refusal is about the field under test and
    // not about a missing sign-in.
    httplib::Params withToken(httplib::Params fields) const {
        fields.emplace("access_token", account.token);
        return signedFields(std::move(fields));
    }

    Account account;
};

TEST_F(DevServerBadInputTest, MalformedFieldsAreRefusedAndChangeNothing) {
    // Passwords are expected as digests. This one is well formed, so rows that use it fail for
    // their other field.
    const std::string digest = md5("pw");
    struct Case {
        const char* what;
        std::string path;
        httplib::Params fields;
        // Unreadable values share 1010101. Requests that read well but clash with stored data have
        // codes of their own: 1040101 for a phone already taken, 1040201 for an unknown user,
        // 1040301 for a room the user is not in.
        int64_t code;
    } cases[] = {
        {"no telephone", "user/register", signedFields({{"password", digest}}), 1010101},
        {"password not a digest", "user/register", signedFields({{"telephone", "13700000021"}, {"password", "abc"}}), 1010101},
        {"sex not a number", "user/register",
         signedFields({{"telephone", "13700000021"}, {"password", digest}, {"sex", "male"}}), 1010101},
        {"register type not a number", "user/register",
         signedFields({{"telephone", "13700000021"}, {"password", digest}, {"registerType", "x"}}), 1010101},
        {"phone number with letters", "user/register",
         signedFields({{"telephone", "1370000abcd"}, {"password", digest}}), 1010101},
        {"nickname not UTF-8", "user/register",
         signedFields({{"telephone", "13700000021"}, {"password", digest}, {"nickname", "\xff\xfe"}}), 1010101},
        {"phone taken", "user/register", signedFields({{"telephone", account.phone}, {"password", digest}}), 1040101},
        {"login name not a digest", "user/login", signedFields({{"telephone", account.phone}, {"password", digest}}), 1010101},
        {"profile with a bad field", "user/update", withToken({{"nickname", "Changed"}, {"sex", "x"}}), 1010101},
        {"birthday with a fraction", "user/update", withToken({{"nickname", "Changed"}, {"birthday", "1.5"}}), 1010101},
        {"friend id not a number", "friends/attention/add", withToken({{"toUserId", "abc"}}), 1010101},
        {"friend unknown", "friends/attention/add", withToken({{"toUserId", "99"}}), 1040201},
        {"room without a name", "room/add", withToken({{"jid", "room1"}}), 1010101},
        {"room JID with a path", "room/add", withToken({{"jid", "../room"}, {"name", "R"}}), 1010101},
        {"member list not JSON", "room/add", withToken({{"jid", "room1"}, {"name", "R"}, {"text", "[1,"}}), 1010101},
        {"message id with a path", "vornel/deleteMsg", withToken({{"messageId", "a,../b"}}), 1010101},
        {"history window the wrong way round", "vornel/zin_msgs",
         withToken({{"receiver", std::to_string(account.userId)}, {"startTime", "2000"}, {"endTime", "1000"}}), 1010101},
        {"history of a room I am not in", "vornel/zin_muc_msgs", withToken({{"roomId", "someone-elses"}}), 1040301},
        {"setting not a number", "user/settings/update", withToken({{"friendsVerify", "yes"}}), 1010101},
        {"SMS to a number with letters", "basic/randcode/sendSms",
         signedFields({{"telephone", "1370000abcd"}, {"areaCode", "86"}, {"imgCode", "ABCD"}}), 1010101},
        {"SMS code of a wild length", "user/login",
         signedFields({{"telephone", md5(account.phone)}, {"loginType", "1"}, {"verificationCode", std::string(40, '1')}}),
         1010101},
        {"external registration without its account", "user/registerSDK",
         signedFields({{"telephone", "13700000021"}, {"password", digest}, {"type", "2"}}), 1010101},
        {"binding without the external kind", "user/bindingTelephone",
         signedFields({{"loginInfo", "x"}, {"telephone", "8613700000020"}, {"password", digest}}), 1010101},
        {"answers of no catalogue question", "question/set",
         withToken({{"questions", R"([{"q":"x","a":"1"},{"q":"y","a":"2"},{"q":"z","a":"3"}])"}}), 1010101},
        {"resume text not JSON", "resume/update", withToken({{"resumeId", "r"}, {"nodeName", "p"}, {"text", "{"}}),
         1010101},
        {"bound password too long", "user/otherBindPhonePassWord",
         withToken({{"telePhone", "13700000022"}, {"passWord", std::string(200, 'p')}}), 1010101},
    };
    // Taken once for all rows. The profile rows pair a valid nickname with a bad second field, so
    // storing fields one by one before checking them all would show up here.
    const std::string before = stateFingerprint();
    for (const auto& c : cases) {
        const auto r = rawPost(c.path, c.fields);
        // API refusals arrive with HTTP status 200; the failure is in the resultCode of the body.
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(resultCode(r.reply), c.code) << c.what;
        EXPECT_FALSE(r.reply.value("resultMsg", std::string()).empty()) << c.what;
        EXPECT_EQ(stateFingerprint(), before) << c.what;
    }
}

TEST_F(DevServerBadInputTest, OversizedAndNonFormBodiesAreRefused) {
    const std::string before = stateFingerprint();
    auto c = rawClient();

    // The nickname alone is 1024 bytes past the limit, so the form is too large whatever the other
    // fields add.
    auto form = c.Post("/user/update", withToken({{"nickname", std::string(maxBodyBytes + 1024, 'a')}}));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 413);
    // With these arguments parse() gives a discarded value instead of throwing, so a reply that is
    // no JSON fails the comparison and does not end the test with an exception.
    EXPECT_EQ(resultCode(nlohmann::json::parse(form->body, nullptr, false)), 1010102);

    // There is no time or secret part here, and still the answer must be the one about size.
    httplib::MultipartFormDataItems parts = {{"userId", std::to_string(account.userId), "", ""},
                                             {"file", std::string(maxBodyBytes + 1024, 'x'), "big.bin", ""}};
    auto upload = c.Post("/upload/UploadServlet", parts);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 413);
    EXPECT_EQ(resultCode(nlohmann::json::parse(upload->body, nullptr, false)), 1010102);

    // One body has the wrong content type, the other a percent sign without two hex digits behind
    // it. Neither is signed, yet the code is the one for an unreadable body.
    for (const auto& [body, type] : {std::pair{R"({"telephone":"x"})", "application/json"},
                                     std::pair{"telephone=%zz", "application/x-www-form-urlencoded"}}) {
        auto r = c.Post("/user/login", body, type);
        ASSERT_TRUE(r) << type;
        EXPECT_EQ(resultCode(nlohmann::json::parse(r->body, nullptr, false)), 1010103) << body;
    }
    EXPECT_EQ(stateFingerprint(), before);

    // Forms well past 8 KiB are fine while they stay under the limit.
    auto large = c.Post("/user/update", withToken({{"nickname", "Long form"}, {"padding", std::string(20000, 'p')}}));
    ASSERT_TRUE(large);
    EXPECT_EQ(resultCode(nlohmann::json::parse(large->body, nullptr, false)), 1);
}

TEST_F(DevServerBadInputTest, UploadNamesWithFoldersAreRefused) {
    const std::string before = stateFingerprint();
    // Through the client: a file named with a parent folder.
    auto caller = makeCaller();
    auto c = server().addTask("upload/UploadServlet", std::nullopt, caller);
    // setPostValue takes the value first and the field name second.
    c->setPostValue(std::to_string(account.userId), "userId");
    c->setPostValue("-1", "validTime");
    c->setData("evil", "../evil.jpg", "");
    c->go();
    auto r = waitFor(caller);
    EXPECT_EQ(r.kind, "failed");
    EXPECT_EQ(resultCode(r.dict), 1010101);

    // Backslashes are refused as well, although POSIX systems treat them as ordinary characters in
    // a file name.
    for (const char* name : {"a/b.jpg", "..", ".hidden", "x\\..\\y.jpg"}) {
        // The secret is made from the same time that is sent along, so the signature holds and the
        // file name is what gets refused.
        httplib::MultipartFormDataItems parts = {{"userId", std::to_string(account.userId), "", ""},
                                                 {"time", "1700000000", "", ""},
                                                 {"secret", md5(std::string(kApiKey) + "1700000000"), "", ""},
                                                 {"file", "evil", name, ""}};
        auto reply = rawClient().Post("/upload/UploadServlet", parts);
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(resultCode(nlohmann::json::parse(reply->body, nullptr, false)), 1010101) << name;
    }
    EXPECT_EQ(stateFingerprint(), before);
    // Where ../evil.jpg would land depends on the folder it is resolved from: in the data folder
    // or right beside it. The fingerprint covers only the data folder, so the place beside it
    // needs its own check.
    EXPECT_FALSE(std::filesystem::exists(dataFolder + "/evil.jpg"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dataFolder).parent_path() / "evil.jpg"));
}

TEST_F(DevServerBadInputTest, DownloadPathsStayInTheUploadFolder) {
    // %2e stands for a dot and %2F for a slash, so the second target reads
    // /avatar/../../devserver.sqlite once decoded. Checking the path before decoding would miss
    // it.
    for (const char* target : {"/files/../devserver.sqlite", "/avatar/%2e%2e/%2e%2e/devserver.sqlite",
                               "/files/%2E%2E%2F..%2Fdevserver.sqlite", "/avatar/o/0/../../../../devserver.sqlite",
                               "/files/", "/avatar/o/0/missing.jpg"}) {
        const auto r = rawGet(target);
        // A path that leads out, a bare folder and a missing file all get the same answer, so the
        // reply does not reveal which it was.
        EXPECT_EQ(r.status, 404) << target;
        EXPECT_EQ(resultCode(r.reply), 1040201) << target;
    }
}

TEST_F(DevServerBadInputTest, TheArchiveFeedTakesOnlyTheStacksServer) {
    // A complete message, so the rows that send it can fail for their secret alone. The inner body
    // is JSON text within the JSON.
    const std::string batch = nlohmann::json::array({{{"id", "m1"},
                                                      {"type", "chat"},
                                                      {"from", std::to_string(account.userId) + "@localhost/a"},
                                                      {"to", std::to_string(account.userId + 1) + "@localhost"},
                                                      {"body", R"({"type":1,"content":"x"})"}}})
                                  .dump();
    // Unlike the API requests, the feed also reports a refusal in the HTTP status. The row that is
    // too large holds maxBodyBytes spaces and two brackets, two bytes over the limit, and would
    // otherwise be a valid empty array.
    struct Case {
        const char* what;
        std::string body;
        std::string secret;
        int status;
        int64_t code;
    } cases[] = {
        {"wrong secret", batch, "archive-feed-secret-of-the-testz", 403, 1020101},
        {"no secret", batch, "", 403, 1020101},
        {"secret too short", batch, "archive-feed", 403, 1020101},
        {"not JSON", "[{", kFeedSecret, 400, 1010103},
        {"not an array", R"({"id":"m1"})", kFeedSecret, 400, 1010103},
        {"too large", "[" + std::string(maxBodyBytes, ' ') + "]", kFeedSecret, 413, 1010102},
    };
    const std::string before = stateFingerprint();
    for (const auto& c : cases) {
        const auto r = postFeed(c.body, c.secret);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(resultCode(r.reply), c.code) << c.what;
        EXPECT_EQ(stateFingerprint(), before) << c.what;
    }
    // Feed messages are no API request, nor the other way round.
    EXPECT_EQ(resultCode(rawPost("internal/archive", signedFields({})).reply), 1020101);

    // A server started without a secret takes no feed at all.
    auto options = serverOptions();
    options.archiveFeedSecret.clear();
    startServer(options);
    // An empty secret equals the empty setting, so a plain comparison would let this batch in. The
    // server has to refuse before comparing.
    EXPECT_EQ(postFeed(batch, "").status, 403);
    EXPECT_EQ(stateFingerprint(), before);
}

TEST_F(DevServerBadInputTest, UnservedEndpointsSaySo) {
    for (const char* path : {"logReport", "user/getWxOpenId", "messages/sync"}) {
        // The token is sent along, so the refusal concerns the endpoint and not the sign-in.
        auto r = send(path, {{"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "failed") << path;
        EXPECT_EQ(resultCode(r.dict), 1050101) << path;
        EXPECT_NE(r.dict.value("resultMsg", std::string()).find("not served by the development server"),
                  std::string::npos)
            << path;
    }
}

} // namespace
