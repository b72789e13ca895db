// The chat archive as the history endpoints give it, filled the way the
// XMPP feed fills it.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Stores chat messages in the archive, directly through recordChatMessage or as a batch through
// the feed endpoint, and reads them back with the client's own history requests. What a request
// returns depends on the acting user, so the tests switch between Alice and Bob with actAs to see
// one conversation from both sides. Times are set relative to kStartTime, which fixes the order of
// the messages and which of them a time window takes in.
class DevServerHistoryTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // Alice signs in last, and the tests count on her being the acting user until they call
        // actAs.
        bob = signedInAccount("13700000051", "Bob");
        alice = signedInAccount("13700000050", "Alice");
    }

    // Stores a plain message of type 1 and returns whether the archive took it. The id and both
    // users are written into the record and again into its JSON body, while the time, in seconds,
    // is given only in the body.
    bool record(const std::string& id, const Account& from, const Account& to, const std::string& text, double time) {
        devserver::ChatRecord r;
        r.messageId = id;
        r.fromUserId = from.userId;
        r.toUserId = to.userId;
        r.body = nlohmann::json{{"type", 1},
                                {"content", text},
                                {"fromUserId", std::to_string(from.userId)},
                                {"fromUserName", "n"},
                                {"toUserId", std::to_string(to.userId)},
                                {"timeSend", time},
                                {"messageId", id}}
                     .dump();
        return dev->recordChatMessage(r);
    }

    // The message ids of the one-to-one history with `peer` between the
    // two times (seconds), as the acting user sees it.
    std::vector<std::string> history(const Account& peer, double from = 0, double to = 1e10) {
        // The endpoint takes milliseconds, so the seconds are multiplied by 1000. The large page
        // size is meant to bring the whole history in one page, and the ids keep the reply's
        // order, so comparing them checks the sorting too.
        auto r = send("vornel/zin_msgs", {{"pageIndex", 0},
                                          {"pageSize", 10000},
                                          {"startTime", static_cast<int64_t>(from * 1000)},
                                          {"endTime", static_cast<int64_t>(to * 1000)},
                                          {"receiver", std::to_string(peer.userId)},
                                          {"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "success");
        std::vector<std::string> ids;
        for (const auto& item : r.array) ids.push_back(item.value("messageId", std::string()));
        return ids;
    }

    Account alice, bob;
};

// Only the payment account tells a transfer's receipt (88), once the
// stack booked it: one a user sends is no message of the archive, so no
// history page or chat preview shows it as a receipt.
TEST_F(DevServerHistoryTest, ATransferReceiptAUserSentIsNotKept) {
    // Built by hand because record() writes type 1 only.
    const nlohmann::json receipt = {{"type", 88},
                                    {"content", "{\"status\":2}"},
                                    {"fromUserId", std::to_string(bob.userId)},
                                    {"fromUserName", "Bob"},
                                    {"toUserId", std::to_string(alice.userId)},
                                    {"timeSend", kStartTime - 5},
                                    {"messageId", "t88"}};
    // The record is filled by position: message id, sender, receiver, and the body in fifth place.
    EXPECT_FALSE(dev->recordChatMessage({"t88", bob.userId, alice.userId, "", receipt.dump(), ""}));
    // An ordinary message from the same sender is stored, so the refusal concerns the receipt and
    // not Bob.
    ASSERT_TRUE(record("after", bob, alice, "paid?", kStartTime - 1));
    EXPECT_EQ(history(bob), std::vector<std::string>{"after"});
}

TEST_F(DevServerHistoryTest, ArchiveAnswersTheRecentListAndHistoryPages) {
    ASSERT_TRUE(record("m1", alice, bob, "hi", kStartTime - 30));
    ASSERT_TRUE(record("m2", bob, alice, "hello", kStartTime - 20));
    ASSERT_TRUE(record("m3", alice, bob, "bye", kStartTime - 10));
    // The preview checked further down still reads "bye", so the second attempt did not overwrite
    // the stored text either.
    EXPECT_FALSE(record("m3", alice, bob, "again", kStartTime)) << "a stored id is not stored twice";
    EXPECT_FALSE(dev->recordChatMessage({"m4", alice.userId, 0, "", "{}", ""})) << "no receiver";
    EXPECT_FALSE(dev->recordChatMessage({"m5", alice.userId, bob.userId, "", "not json", ""}));

    // Bob's read receipt for it comes last, and is no conversation's preview.
    devserver::ChatRecord receipt;
    receipt.messageId = "r1";
    receipt.fromUserId = bob.userId;
    receipt.toUserId = alice.userId;
    // The receipt is sent at kStartTime - 5 and m3 at kStartTime - 10, so a preview chosen by time
    // alone would show the receipt.
    receipt.body = nlohmann::json{{"type", 26}, {"content", "m3"}, {"fromUserId", std::to_string(bob.userId)},
                                  {"toUserId", std::to_string(alice.userId)}, {"timeSend", kStartTime - 5},
                                  {"messageId", "r1"}}
                       .dump();
    ASSERT_TRUE(dev->recordChatMessage(receipt));

    auto recent = send("vornel/getLastChatList", {{"startTime", 0}, {"access_token", tokenField()}});
    ASSERT_EQ(recent.kind, "success");
    // The list has one entry for each conversation, so the three messages and the receipt with Bob
    // come down to a single row.
    ASSERT_EQ(recent.array.size(), 1u);
    EXPECT_EQ(recent.array[0].value("jid", std::string()), std::to_string(bob.userId));
    EXPECT_EQ(recent.array[0].value("content", std::string()), "bye");
    EXPECT_EQ(recent.array[0].value("messageId", std::string()), "m3");

    EXPECT_EQ(history(bob), (std::vector<std::string>{"m1", "m2", "m3", "r1"})) << "the archive keeps receipts";
    // The window runs from 25 to 15 seconds before kStartTime; m1 at 30 and m3 at 10 lie outside
    // it, and m2 at 20 inside.
    EXPECT_EQ(history(bob, kStartTime - 25, kStartTime - 15), (std::vector<std::string>{"m2"}));
    // Sent without page or time fields, so the endpoint's defaults apply, and the oldest message
    // still comes first.
    auto page = send("vornel/zin_msgs", {{"receiver", std::to_string(bob.userId)}, {"access_token", tokenField()}});
    ASSERT_FALSE(page.array.empty());
    // The body is JSON text inside the JSON item, so it has to be parsed a second time.
    const auto body = nlohmann::json::parse(page.array[0].value("body", std::string()));
    EXPECT_EQ(body.value("content", std::string()), "hi");
    EXPECT_NE(page.array[0].value("message", std::string()).find("<body>"), std::string::npos);
}

// What mod_zin_archive_feed posts for the messages Prosody routes.
TEST_F(DevServerHistoryTest, TheXmppServersFeedFillsTheArchive) {
    // Creates the room that g1 is addressed to, with Bob as a member; the user list travels as
    // JSON text. If this fails, the room checks below mean nothing, hence the ASSERT.
    ASSERT_EQ(send("room/add", {{"jid", "feedroom"},
                                {"name", "Feed"},
                                {"text", nlohmann::json::array({bob.userId}).dump()},
                                {"access_token", tokenField()}})
                  .kind,
              "success");
    const std::string a = std::to_string(alice.userId), b = std::to_string(bob.userId);
    auto entry = [](const std::string& id, const std::string& type, const std::string& from, const std::string& to,
                    const std::string& text) {
        // The body carries no message id, so the archive has to take it from the entry. Each body
        // made here has the same timeSend, so time does not decide the order expected below.
        const std::string body = nlohmann::json{{"type", 1}, {"content", text}, {"timeSend", kStartTime}}.dump();
        return nlohmann::json{{"id", id},
                              {"type", type},
                              {"from", from},
                              {"to", to},
                              {"body", body},
                              {"stanza", "<message id='" + id + "'><body>" + text + "</body></message>"}};
    };
    // One bad entry must not stop the rest of the batch. The entry with id s4 is written out in
    // full because the helper can only produce a body that is valid JSON.
    nlohmann::json batch = {
        entry("f1", "chat", a + "@localhost/phone", b + "@localhost", "to Bob"),
        entry("f2", "chat", b + "@localhost/pc", a + "@localhost/phone", "to Alice"),
        entry("g1", "groupchat", b + "@localhost/pc", "feedroom@muc.localhost", "to the room"),
        entry("f1", "chat", a + "@localhost/phone", b + "@localhost", "posted again"),
        // Skipped: no user id, another domain, another room host, no JSON
        // body, no message type, a path for an id, not an object.
        entry("s1", "chat", "alice@localhost/phone", b + "@localhost", "x"),
        entry("s2", "chat", a + "@elsewhere/phone", b + "@localhost", "x"),
        entry("s3", "groupchat", a + "@localhost/phone", "feedroom@conference.localhost", "x"),
        {{"id", "s4"}, {"type", "chat"}, {"from", a + "@localhost"}, {"to", b + "@localhost"}, {"body", "not json"}},
        entry("s5", "normal", a + "@localhost/phone", b + "@localhost", "x"),
        entry("../s6", "chat", a + "@localhost/phone", b + "@localhost", "x"),
        42,
    };
    const auto r = postFeed(batch.dump());
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(resultCode(r.reply), 1) << r.reply.dump();
    // Of the eleven entries, f1, f2, g1 and the repeated f1 count as stored, and the six s entries
    // and the 42 as skipped. A repeat is thus reported as stored although it adds no message, as
    // the history below shows.
    EXPECT_EQ(r.reply["data"].value("stored", 0), 4);
    EXPECT_EQ(r.reply["data"].value("skipped", 0), 7);

    EXPECT_EQ(history(bob), (std::vector<std::string>{"f1", "f2"}));
    auto first = send("vornel/zin_msgs", {{"receiver", b}, {"access_token", tokenField()}});
    ASSERT_EQ(first.array.size(), 2u);
    // The stanza comes back exactly as it was posted, and with the first text: the repeated f1 did
    // not replace it.
    EXPECT_EQ(first.array[0].value("message", std::string()), "<message id='f1'><body>to Bob</body></message>");
    EXPECT_EQ(nlohmann::json::parse(first.array[0].value("body", std::string())).value("content", ""), "to Bob");

    // Room messages are read through their own endpoint, and g1 was absent from the one-to-one
    // history above. The sender is the number taken from the address in front of the "@".
    auto room = send("vornel/zin_muc_msgs", {{"roomId", "feedroom"}, {"pageSize", 50}, {"access_token", tokenField()}});
    ASSERT_EQ(room.kind, "success");
    ASSERT_EQ(room.array.size(), 1u);
    EXPECT_EQ(room.array[0].value("messageId", std::string()), "g1");
    EXPECT_EQ(room.array[0].value("sender", int64_t{0}), bob.userId);
}

TEST_F(DevServerHistoryTest, DeletingHidesForOneAndRecallingForBoth) {
    ASSERT_TRUE(record("m1", alice, bob, "one", kStartTime - 30));
    ASSERT_TRUE(record("m2", bob, alice, "two", kStartTime - 20));
    ASSERT_TRUE(record("m3", alice, bob, "three", kStartTime - 10));
    // Gives 1 for success and otherwise the reply's error code, so that both outcomes can be
    // compared in one line. Kind 1 hides a message for the acting user and kind 2 recalls it for
    // both sides.
    auto remove = [&](const std::string& ids, int kind) {
        auto r = send("vornel/deleteMsg", {{"messageId", ids}, {"type", 1}, {"delete", kind}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };

    EXPECT_EQ(remove("m1", 1), 1);
    EXPECT_EQ(history(bob), (std::vector<std::string>{"m2", "m3"}));
    // m2 is Bob's message while Alice is acting, so the recall is refused and the message stays
    // for both.
    EXPECT_EQ(remove("m2", 2), 1040301) << "only the sender recalls";
    EXPECT_EQ(remove("m3", 2), 1);
    // No message m9 was recorded, and that has an error code of its own, apart from the one for a
    // refused recall.
    EXPECT_EQ(remove("m9", 1), 1040201);

    actAs(bob);
    // Bob still sees m1, which only Alice hid, and m2, whose recall failed; m3 is gone for him
    // because its sender recalled it.
    EXPECT_EQ(history(alice), (std::vector<std::string>{"m1", "m2"})) << "Alice's deletion is hers alone";
    // Empties the conversation for Bob alone, who is acting here.
    ASSERT_EQ(send("vornel/emptyMyMsg", {{"toUserId", std::to_string(alice.userId)}, {"type", 0}, {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_TRUE(history(alice).empty());
    actAs(alice);
    // Alice keeps m2 after Bob's clearing; m1 is still hidden by her own deletion and m3 by her
    // recall.
    EXPECT_EQ(history(bob), (std::vector<std::string>{"m2"}));
}

} // namespace
