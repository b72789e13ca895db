// Courses on the stack: saved from the user's own archived messages, listed,
// read back as the messages' bodies in the saved order, renamed, a message
// dropped, deleted; every course its owner's alone.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts chat messages straight into the server's archive and then works on courses through the
// client's requests alone. SetUp records three messages from Alice to Bob and one from Carol to
// Bob, so Alice has messages of her own and one she took no part in. One test then follows a
// single course from its saving to its deletion, switching the acting user before each request to
// see what the owner and what Bob gets.
class DevServerCoursesTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        carol = signedInAccount("13700000312", "Carol");
        bob = signedInAccount("13700000311", "Bob");
        alice = signedInAccount("13700000310", "Alice");
        for (const char* id : {"m1", "m2", "m3"}) record(id, alice, bob);
        record("c1", carol, bob);
    }
    // Returns nothing because ASSERT_TRUE leaves the function with a plain return, which a
    // function with a result would not compile with.
    void record(const std::string& id, const Account& from, const Account& to) {
        devserver::ChatRecord r;
        r.messageId = id;
        r.fromUserId = from.userId;
        r.toUserId = to.userId;
        // The message body is stored as JSON text inside the record, with the content derived from
        // the id: "m1" gives "text m1". That lets contents() show by text alone which messages
        // came back and in what order.
        r.body = nlohmann::json{{"type", 1}, {"content", "text " + id}, {"fromUserId", std::to_string(from.userId)},
                                {"toUserId", std::to_string(to.userId)}, {"timeSend", 1700000000}, {"messageId", id}}
                     .dump();
        ASSERT_TRUE(dev->recordChatMessage(r));
    }
    std::vector<std::string> contents(const Account& who, const std::string& courseId) {
        // The comma operator finishes actAs before send and its arguments are evaluated, so
        // tokenField() is read after the switch of user. The same form is used throughout the test
        // below.
        const auto r = (actAs(who), send("user/course/get", {{"courseId", courseId}, {"access_token", tokenField()}}));
        std::vector<std::string> out;
        for (const auto& item : r.array)
            out.push_back(nlohmann::json::parse(item.value("message", "{}")).value("content", ""));
        return out;
    }
    Account alice, bob, carol;
};

TEST_F(DevServerCoursesTest, ACourseOfMyMessagesIsMineAlone) {
    // Only messages the user took part in.
    EXPECT_EQ(resultCode((actAs(alice), send("user/course/add", {{"messageIds", "m1,c1"}, {"courseName", "Lesson"},
                                                       {"access_token", tokenField()}})).dict),
              1010101);
    // The message is Alice's own here, so the empty name is what gets refused.
    EXPECT_EQ(resultCode((actAs(alice), send("user/course/add", {{"messageIds", "m1"}, {"courseName", ""},
                                                       {"access_token", tokenField()}})).dict),
              1010101);
    // m3 is named twice. The repeat is dropped and the first place kept: m3,m1,m3,m2 is saved as
    // m3,m1,m2, neither sorted by id nor in the order of recording.
    const auto added = (actAs(alice), send("user/course/add",
                          {{"messageIds", "m3,m1,m3,m2"}, {"courseName", "Lesson"}, {"access_token", tokenField()}}));
    ASSERT_EQ(added.kind, "success") << added.dict.dump();
    const std::string id = added.dict.value("courseId", "");
    EXPECT_EQ(added.dict["messageIds"], nlohmann::json::array({"m3", "m1", "m2"}));

    const auto list = (actAs(alice), send("user/course/list", {{"userId", alice.userId}, {"access_token", tokenField()}}));
    ASSERT_EQ(list.array.size(), 1u);
    EXPECT_EQ(list.array[0].value("courseName", ""), "Lesson");
    EXPECT_EQ(contents(alice, id), (std::vector<std::string>{"text m3", "text m1", "text m2"}));

    EXPECT_EQ((actAs(alice), send("user/course/update", {{"courseId", id}, {"courseName", "Renamed"}, {"access_token", tokenField()}}))
                  .kind,
              "success");
    // The same request with courseMessageId in place of a name takes that message out: m3,m1,m2
    // becomes m3,m2, the rest keeping their order.
    EXPECT_EQ((actAs(alice), send("user/course/update", {{"courseId", id}, {"courseMessageId", "m1"}, {"access_token", tokenField()}}))
                  .dict["messageIds"],
              nlohmann::json::array({"m3", "m2"}));
    // Without a userId the list is still the caller's. The at() call throws on an empty list,
    // where an index would not be checked.
    EXPECT_EQ((actAs(alice), send("user/course/list", {{"access_token", tokenField()}})).array.at(0).value("courseName", ""),
              "Renamed");

    // Bob's (a receiver of the same messages) are his own; Alice's is not found for him.
    EXPECT_TRUE((actAs(bob), send("user/course/list", {{"userId", bob.userId}, {"access_token", tokenField()}})).array.empty());
    // Bob gets the code for something not found, even though he received the messages in the
    // course.
    for (const char* path : {"user/course/get", "user/course/update", "user/course/delete"}) {
        const auto r = (actAs(bob), send(path, {{"courseId", id}, {"access_token", tokenField()}}));
        EXPECT_EQ(resultCode(r.dict), 1040201) << path << " " << r.dict.dump();
    }

    // This succeeds only if the course is still there, so it also shows that Bob's delete just
    // before changed nothing.
    const auto deleted = (actAs(alice), send("user/course/delete", {{"courseId", id}, {"access_token", tokenField()}}));
    EXPECT_EQ(deleted.kind, "success") << deleted.dict.dump();
    EXPECT_TRUE((actAs(alice), send("user/course/list", {{"access_token", tokenField()}})).array.empty());
}

} // namespace
