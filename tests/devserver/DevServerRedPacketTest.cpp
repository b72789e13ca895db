// Red packets on the development server, through the client's own API
// calls over loopback HTTP: the send debits the sender once and splits the
// amount into shares that sum to it; each member opens one share once; the
// refusals; the rest's return after a day on the server's clock; the last
// share raced for by two openers; the thank-you reply and the two lists.

#include "DevServerTestSupport.h"

#include "RedPackets.h"
#include "ZPMoneyAmount.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <thread>

namespace {

// Every thread of this process, the server's included, on one processor
// for as long as it lives (threads started meanwhile inherit it): a crowd of
// clients then meets a server that gets as little time to run as on a busy
// machine.
class RedPacketOneProcessor {
public:
    RedPacketOneProcessor() {
        // The calling thread's mask is saved before any thread is pinned. The destructor gives
        // this one mask to every thread it finds, those started meanwhile included.
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        // The processor this thread is running on is one the process may certainly use, which a
        // fixed number would not guarantee.
        CPU_SET(sched_getcpu(), &one);
        pinAll(one);
    }
    ~RedPacketOneProcessor() { pinAll(before_); }
    // A copy would restore the saved mask a second time, when the first of the two objects died,
    // and end the pinning early.
    RedPacketOneProcessor(const RedPacketOneProcessor&) = delete;
    RedPacketOneProcessor& operator=(const RedPacketOneProcessor&) = delete;

private:
    // Affinity belongs to a thread, not to the process, so each entry of /proc/self/task is set in
    // turn. The entry's name is the thread id that sched_setaffinity takes.
    static void pinAll(const cpu_set_t& set) {
        // With an error code the directory iterator does not throw on a folder it cannot open: it
        // compares equal to the end and the loop does nothing.
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
            sched_setaffinity(static_cast<pid_t>(std::stol(task.path().filename().string())), sizeof set, &set);
    }
    cpu_set_t before_{};
};

class DevServerRedPacketTest : public DevServerTest {
protected:
    // The request carries the pay password only as a digest inside its secret, see secretOf.
    static constexpr const char* kPay = "246810";
    static constexpr const char* kRoomJid = "7d1e9c0d1e3b4a5c6d7e8f9011223344";

    void SetUp() override {
        // The clock moves on by days.
        tokenLifetime = 30.0 * 24 * 3600;
        // The longest test moves the clock by about two days, well within the thirty days given to
        // the tokens just above.
        DevServerTest::SetUp();
        bob = signedInAccount("13700006701", "Bob");
        cy = signedInAccount("13700006702", "Cy");
        dee = signedInAccount("13700006703", "Dee");
        eve = signedInAccount("13700006704", "Eve");
        ann = signedInAccount("13700006700", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
        // Ann starts with 10000 fen, the 100 yuan from which the balances in the tests are counted
        // down. The others start with nothing.
        ASSERT_EQ(dev->changeBalance(ann.userId, 10000), 10000);
        // The room holds Ann, Bob, Cy and Dee. Eve is left out on purpose: she is the signed-in
        // outsider of the refusal test.
        const auto room = as(ann, "room/add",
                             {{"jid", kRoomJid},
                              {"name", "Four"},
                              {"text", nlohmann::json::array({bob.userId, cy.userId, dee.userId}).dump()}});
        ASSERT_EQ(room.kind, "success") << room.dict.dump();
    }

    // Requests are signed in whole seconds, so the fraction of the server's clock is cut off.
    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    // The amount enters in its shortest form, so a packet typed as "5.00" is signed as "5". The
    // result depends on the time, the amount, the account, its token and the pay password, so a
    // wrong password alone yields a wrong secret.
    std::string secretOf(const Account& from, int64_t time, const std::string& shortest,
                         const std::string& payPassword = kPay) const {
        return md5(md5(std::string(kApiKey) + std::to_string(time) + shortest) + std::to_string(from.userId) +
                   from.token + md5(payPassword));
    }

    // The defaults describe a packet of 5 yuan in 3 lucky shares for the room. In these tests type
    // 1 splits equally, 2 by luck, and 3 equally for those who said the word. The constructor
    // allows short forms such as {"1"}.
    struct Packet {
        Packet(std::string m = "5", int ty = 2, int n = 3, std::optional<std::string> to = std::nullopt,
               std::string chosen = {})
            : money(std::move(m)), type(ty), count(n), toUserId(std::move(to)), toUserIds(std::move(chosen)) {}
        std::string money;
        int type;
        int count;
        std::optional<std::string> toUserId; // one-to-one when set
        // When not empty, only these members of the room may open the packet.
        std::string toUserIds;
    };
    // A packet as the send screen makes it, signed at `time` with `secret`
    // (the right ones when left empty).
    RecordingCaller::Event send(const Account& from, const Packet& p, std::optional<int64_t> time = std::nullopt,
                                std::string secret = "") {
        // Parsed as the client parses typed money, which also supplies the short form for the
        // secret.
        const auto amount = ZPMoneyAmount::fromTyped(p.money);
        EXPECT_TRUE(amount) << p.money;
        const int64_t t = time.value_or(now());
        // The secret follows the time actually sent, so a test that passes an old time gets a
        // correct signature and is refused for its age alone.
        if (secret.empty()) secret = secretOf(from, t, amount->shortest());
        // A packet goes either to the room or to one user: with a peer set, no room is named.
        const std::optional<std::string> room = p.toUserId ? std::nullopt : std::optional<std::string>(kRoomJid);
        actAs(from);
        auto caller = makeCaller();
        auto wallet = server().wallet();
        // The client has a separate call for a list of chosen members, and it is used only when
        // there is a list.
        if (p.toUserIds.empty())
            wallet.QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
                *amount, p.type, p.count, "Good luck", room, p.toUserId, t, secret, caller);
        else
            wallet.QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
                *amount, p.type, p.count, "Good luck", room, p.toUserId, p.toUserIds, t, secret, caller);
        return waitFor(caller);
    }
    // Sends as Ann and moves the clock one second on, so a test that needs the send time must read
    // the clock before this call. After a failed send, which is also recorded, the id may be
    // empty.
    std::string sent(const Packet& p) {
        const auto r = send(ann, p);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        // The same amount signed in the same second would be a replay.
        serverTime = serverTime + 1;
        return r.dict.value("id", std::string());
    }
    // Goes through the one shared client under the account in use, so it serves one opener at a
    // time. Openers on several threads use rawOpen.
    RecordingCaller::Event open(const Account& who, const std::string& id) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_openRedPacketWithRedPacketId(id, nullptr, caller);
        return waitFor(caller);
    }
    // Looking takes no share, but it is subject to the same membership check as an open.
    RecordingCaller::Event get(const Account& who, const std::string& id) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_getRedPacketWithMsg(id, caller);
        return waitFor(caller);
    }
    RecordingCaller::Event reply(const Account& who, const std::string& id, const std::string& text) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_redPacketReplyWithRedPacketid(id, text, caller);
        return waitFor(caller);
    }
    // An open from a thread of its own, as a second client sends it.
    nlohmann::json rawOpen(const Account& who, const std::string& id, int64_t time) const {
        // The secret is built here by hand because actAs changes state that threads would share.
        // It has the nesting of secretOf but neither amount nor pay password, since an open pays
        // nothing.
        const std::string t = std::to_string(time);
        return rawPost("redPacket/openRedPacket",
                       {{"access_token", who.token},
                        {"id", id},
                        {"time", t},
                        {"secret", md5(md5(std::string(kApiKey) + t) + std::to_string(who.userId) + who.token)}})
            .reply;
    }
    // The balance as the server tells it, in yuan: 95 once Ann has sent 5 of her 100.
    nlohmann::json balanceOf(const Account& who) {
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }
    // The same balance in fen, for sums that must be exact. A value that cannot be parsed falls
    // back to an empty amount.
    int64_t fenOf(const Account& who) { return ZPMoneyAmount::fromServer(balanceOf(who)).value_or(ZPMoneyAmount()).fen(); }
    // The user's share in an open's reply, in fen.
    static int64_t shareOf(const RecordingCaller::Event& r, const Account& who) {
        for (const auto& row : r.dict["list"])
            if (row.value("userId", std::string()) == std::to_string(who.userId))
                return ZPMoneyAmount::fromServer(row["money"]).value_or(ZPMoneyAmount()).fen();
        // A missing share is recorded as a failure rather than thrown, so the test goes on with 0.
        ADD_FAILURE() << "no share of " << who.userId << " in " << r.dict.dump();
        return 0;
    }

    // The journal's rows of a red packet, as (user, fen, kind).
    std::vector<std::tuple<int64_t, int64_t, int64_t>> journalOf(const std::string& id) const {
        // Read from the database file itself, not through the API, so the entries are checked
        // independently of what the server reports. Opening it read-only keeps the test from
        // changing the ledger.
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened);
        std::vector<std::tuple<int64_t, int64_t, int64_t>> rows;
        // The order of seq is the order of booking, which lets a test take the last row as the
        // latest entry. In these tests kind 4 is the send and 5 the return.
        auto rs = opened.database->executeQuery(
            "SELECT userId, fen, kind FROM ledger_journal WHERE reference = ? ORDER BY seq", id);
        while (rs && rs.next()) rows.emplace_back(rs.int64ForColumn(0), rs.int64ForColumn(1), rs.int64ForColumn(2));
        return rows;
    }
    // The sender's debit is negative and the credits positive, so a packet that was fully opened
    // or returned sums to 0.
    static int64_t sumOf(const std::vector<std::tuple<int64_t, int64_t, int64_t>>& rows) {
        int64_t sum = 0;
        for (const auto& row : rows) sum += std::get<1>(row);
        return sum;
    }

    // A text of `who` as the XMPP server's archive feed records it: in the
    // room (`toUserId` 0) or to that user, sent at `time`.
    void said(const Account& who, int64_t toUserId, const std::string& text, double time, bool scrambled = false) {
        devserver::ChatRecord r;
        // A fresh id for every record, so two texts with the same words are still two messages.
        r.messageId = "said" + std::to_string(++saidCount);
        r.fromUserId = who.userId;
        r.toUserId = toUserId;
        if (toUserId == 0) r.roomJid = kRoomJid;
        nlohmann::json body = {{"type", 1}, {"content", text}, {"timeSend", time}, {"messageId", r.messageId}};
        // Marks the body as encrypted while its content stays readable here, so a test can show
        // that the mark alone keeps the text from counting.
        if (scrambled) body["isEncrypt"] = 1;
        r.body = body.dump();
        ASSERT_TRUE(dev->recordChatMessage(r));
    }

    Account ann, bob, cy, dee, eve;
    int saidCount = 0;
};

TEST(RedPacketSplit, SharesSumExactlyEqualOnesGiveTheRemainderToTheFirstLuckyOnesHoldAFenEach) {
    struct Case {
        int64_t fen, count;
        bool lucky;
        std::vector<int64_t> equal; // the shares of an equal split
    };
    // For an equal split of 100 fen in 3, each share gets 33 and the fen left over goes to the
    // first: 34, 33, 33. Seven fen in 7 lucky shares leaves no room for luck, because each share
    // must hold a fen.
    for (const Case& c : {Case{100, 3, false, {34, 33, 33}}, Case{500, 5, false, {100, 100, 100, 100, 100}},
                          Case{7, 7, false, {1, 1, 1, 1, 1, 1, 1}}, Case{500, 3, true, {}}, Case{7, 7, true, {}},
                          Case{100001, 100, true, {}}, Case{3, 2, true, {}}}) {
        SCOPED_TRACE(std::to_string(c.fen) + " in " + std::to_string(c.count) + (c.lucky ? " lucky" : ""));
        const auto shares = devserver::redpackets::split(c.fen, c.count, c.lucky, 42);
        ASSERT_EQ(static_cast<int64_t>(shares.size()), c.count);
        EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), int64_t{0}), c.fen);
        for (int64_t share : shares) EXPECT_GE(share, 1);
        if (!c.lucky) {
            EXPECT_EQ(shares, c.equal);
        } else {
            // A split can be repeated from its seed, so the same arguments must give the same
            // shares.
            EXPECT_EQ(shares, devserver::redpackets::split(c.fen, c.count, true, 42)) << "the seed repeats it";
        }
    }
    // An equal split of 500 in 5 is 100 each. The lucky one must come out differently for this
    // seed, or the flag would have no effect.
    EXPECT_NE(devserver::redpackets::split(500, 5, true, 1), devserver::redpackets::split(500, 5, false, 1))
        << "lucky shares differ";
}

TEST_F(DevServerRedPacketTest, AGroupsMembersEachOpenOneShareOnceAndTheSharesSumToThePacket) {
    const std::string id = sent({"5.00", 2, 3});
    EXPECT_EQ(balanceOf(ann), 95) << "debited at once";
    // 5.00 yuan leaves as one debit of 500 fen, not as one entry for each share.
    EXPECT_EQ(journalOf(id), (std::vector<std::tuple<int64_t, int64_t, int64_t>>{{ann.userId, -500, 4}}))
        << "in one entry";

    const auto seen = get(bob, id);
    ASSERT_EQ(seen.kind, "success") << seen.dict.dump();
    EXPECT_EQ(seen.dict["packet"].value("userId", std::string()), std::to_string(ann.userId));
    EXPECT_EQ(seen.dict["packet"].value("userName", std::string()), "Ann");
    EXPECT_EQ(seen.dict["packet"].value("count", 0), 3);
    // What is left is shown in yuan, and a look does not reduce it.
    EXPECT_EQ(seen.dict["packet"]["over"], 5);

    int64_t taken = 0;
    for (const Account* who : {&bob, &cy, &dee}) {
        const auto r = open(*who, id);
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        const int64_t share = shareOf(r, *who);
        EXPECT_GE(share, 1);
        // Nobody but Ann had money at the start, so a receiver's balance is exactly the share just
        // opened.
        EXPECT_EQ(fenOf(*who), share) << "the share is the receiver's";
        taken += share;
    }
    EXPECT_EQ(taken, 500);
    EXPECT_EQ(sumOf(journalOf(id)), 0) << "what left the sender reached the receivers";

    // Bob already holds a share, so his second open is a success that shows the finished packet,
    // with status 2 and nothing left, although the last share is gone.
    const auto last = open(bob, id);
    ASSERT_EQ(last.kind, "success");
    EXPECT_EQ(last.dict["packet"].value("status", 0), 2);
    EXPECT_EQ(last.dict["packet"]["over"], 0);
    EXPECT_EQ(last.dict["packet"].value("receiveCount", 0), 3);
    const int64_t bobs = shareOf(last, bob);
    EXPECT_EQ(fenOf(bob), bobs) << "a repeated open moves nothing";

    // As a member of the room Ann may open her own group packet, so she is refused because the
    // shares are gone and not because she sent it.
    const auto late = open(ann, id);
    EXPECT_EQ(codeOf(late), resultCodes::kConflict) << "the fourth member finds it taken";
    // The refusal nests the packet and the list under "data", where a successful open has them at
    // the top level.
    EXPECT_EQ(late.dict["data"]["packet"].value("status", 0), 2) << "the refusal shows the packet";
    EXPECT_EQ(late.dict["data"]["list"].size(), 3u);
    EXPECT_FALSE(late.dict["data"].value("resultMsg", std::string()).empty()) << "where the open card reads why";
    EXPECT_EQ(balanceOf(ann), 95);
}

TEST_F(DevServerRedPacketTest, EachRefusalHasItsOwnCodeAndMessage) {
    const std::string oneToOne = sent({"2", 1, 1, std::to_string(bob.userId)});
    // One equal packet meant for Cy alone, which lets Bob be refused as a member who was not
    // chosen.
    const std::string chosen = sent({"1", 1, 2, std::nullopt, std::to_string(cy.userId)});
    const std::string single = sent({"1", 1, 1});
    ASSERT_EQ(open(bob, single).kind, "success");
    const std::string overdue = sent({"1", 2, 2});
    // This makes every packet sent so far more than a day old. The cases below still expect
    // kNotPermitted from outsiders, so who may open is decided before the packet's age.
    serverTime = serverTime + devserver::redpackets::kLifetime;
    const int64_t t = now();
    // Uses send, not sent, so the clock stays at t. The replay case repeats this amount at this
    // time and therefore the very same secret.
    ASSERT_EQ(send(ann, {"1"}, t).kind, "success");

    struct Case {
        const char* name;
        // The requests are kept as functions, so each runs in its turn inside the loop, after the
        // balance to compare with was read.
        std::function<RecordingCaller::Event()> request;
        int64_t code;
        // Refused by the same check as an open.
        bool asAnOpen = false;
    };
    // 200 yuan is within the maximum and fails on the balance. 200.01 exceeds both and must be
    // refused for the maximum, so that check comes first. 0.02 yuan in 3 shares fails because 2
    // fen cannot fill 3 shares.
    const Case cases[] = {
        {"a wrong pay password", [&] { return send(ann, {}, now(), secretOf(ann, now(), "5", "111111")); },
         resultCodes::kWrongLogin},
        {"a stale time", [&] { return send(ann, {}, now() - 301); }, resultCodes::kStaleTime},
        {"a replayed request", [&] { return send(ann, {"1"}, t); }, resultCodes::kReplayed},
        {"more than the balance", [&] { return send(ann, {"200", 2, 2}); }, resultCodes::kBalanceLow},
        {"over the maximum", [&] { return send(ann, {"200.01", 2, 2}); }, resultCodes::kNotPermitted},
        {"under a fen a share", [&] { return send(ann, {"0.02", 2, 3}); }, resultCodes::kBadParameter},
        {"an open from outside the room", [&] { return open(eve, single); }, resultCodes::kNotPermitted},
        {"an open by one not chosen", [&] { return open(bob, chosen); }, resultCodes::kNotPermitted},
        {"an open by a one-to-one sender", [&] { return open(ann, oneToOne); }, resultCodes::kNotPermitted},
        {"an open by one not the peer", [&] { return open(cy, oneToOne); }, resultCodes::kNotPermitted},
        {"an open after the last share", [&] { return open(cy, single); }, resultCodes::kConflict},
        {"an open after a day", [&] { return open(cy, overdue); }, resultCodes::kConflict},
        {"a reply by no receiver", [&] { return reply(cy, single, "thanks"); }, resultCodes::kNotPermitted},
        {"a look from outside", [&] { return get(eve, single); }, resultCodes::kNotPermitted, true},
    };
    std::set<std::string> messages;
    // Taken after the clock moved, so the shares that went back to Ann are already in it and
    // cannot be mistaken for an effect of the refusals.
    const auto before = balanceOf(ann);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = c.request();
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        const std::string message = r.dict.value("resultMsg", std::string());
        EXPECT_FALSE(message.empty());
        if (!c.asAnOpen) {
            // The insert reports false for a message seen before, so two refusals with the same
            // code, such as an empty packet and an overdue one, must still read differently. The
            // outsider's look is left out because it shares its message with an open.
            EXPECT_TRUE(messages.insert(message).second) << "a message of its own: " << message;
        }
    }
    EXPECT_EQ(balanceOf(ann), before) << "nothing refused moved money";
    EXPECT_EQ(balanceOf(eve), 0);
}

TEST_F(DevServerRedPacketTest, WhatNobodyTookGoesBackToTheSenderAfterADayInOneEntry) {
    // Taken before sent steps the clock, so this is the packet's own send time, and the day is
    // counted from it.
    const double at = serverTime;
    const std::string id = sent({"3", 1, 3});
    ASSERT_EQ(open(bob, id).kind, "success");
    EXPECT_EQ(balanceOf(bob), 1);

    // Set from the send time, not moved on from the present, so the second added by sent does not
    // blur the limit.
    serverTime = at + devserver::redpackets::kLifetime - 1;
    EXPECT_EQ(balanceOf(ann), 97) << "a second short of a day";
    serverTime = serverTime + 1;
    // 100 less 3 sent is 97, and the two untaken shares of 1 yuan each bring it to 99.
    EXPECT_EQ(balanceOf(ann), 99) << "the two shares left came back";
    const auto rows = journalOf(id);
    ASSERT_EQ(rows.size(), 3u);
    // The three rows are the debit of 300 fen, Bob's 100 and this return. The two shares come back
    // as one entry of 200, not as two of 100.
    EXPECT_EQ(rows.back(), std::make_tuple(ann.userId, int64_t{200}, int64_t{5}));

    const auto late = open(cy, id);
    EXPECT_EQ(codeOf(late), resultCodes::kConflict);
    EXPECT_EQ(late.dict["data"]["packet"].value("status", 0), -1);
    // The amount left stays at 2 yuan after the return, because the card's line about the return
    // is filled from it.
    EXPECT_EQ(late.dict["data"]["packet"]["over"], 2) << "the return line's amount";
    // The sender's and a receiver's looks are told of the return too,
    // with the packet.
    for (const Account* who : {&ann, &bob}) {
        const auto own = get(*who, id);
        EXPECT_EQ(codeOf(own), resultCodes::kConflict) << who->userId;
        EXPECT_EQ(own.dict.value("resultMsg", std::string()), late.dict.value("resultMsg", std::string()));
        const auto& packet = own.dict["data"]["packet"];
        EXPECT_EQ(packet.value("status", 0), -1);
        EXPECT_EQ(packet["over"], 2);
        // The packet's end is shown as a day of 86400 seconds after its sending.
        EXPECT_EQ(packet.value("outTime", int64_t{0}), packet.value("sendTime", int64_t{0}) + 86400);
    }
    // Opening again still succeeds for Bob after the return, while his look above was answered
    // with the conflict.
    EXPECT_EQ(open(bob, id).kind, "success") << "a receiver's share stays";

    // Another full day passes to show that a packet already returned is not returned again.
    serverTime = serverTime + devserver::redpackets::kLifetime;
    EXPECT_EQ(balanceOf(ann), 99) << "returned once";
    EXPECT_EQ(balanceOf(bob), 1);
}

// A password packet's word is its greeting ("Good luck"), said in its chat:
// only one who said it there since the packet was sent gets a share.
TEST_F(DevServerRedPacketTest, APasswordPacketOpensOnlyForOneWhoSaidItsWordInItsChat) {
    // Well before both packets are sent, so the right word at this time must not count.
    const double before = serverTime - 400;
    const std::string inRoom = sent({"3", 3, 3});
    const std::string toBob = sent({"2", 3, 1, std::to_string(bob.userId)});
    // Both packets have been sent by now, so a text at this time passes on time and can only fail
    // for its words, its place or its scrambling.
    const double at = serverTime;
    said(bob, 0, "Good luck", before);      // before the packet
    said(cy, 0, "Good luck!", at);          // not the word
    said(dee, ann.userId, "good luck", at); // one-to-one, not in the room
    // Bob's packet came from Ann, so the word said to Cy is in the wrong chat for it. His earlier
    // text in the room does not count for it either.
    said(bob, cy.userId, "Good luck", at);  // to another than the sender
    said(cy, 0, "GOOD LUCK", at, true);     // scrambled
    for (const Account* who : {&bob, &cy, &dee}) {
        SCOPED_TRACE(who->userId);
        const auto r = open(*who, inRoom);
        EXPECT_EQ(codeOf(r), resultCodes::kNotPermitted) << r.dict.dump();
        EXPECT_FALSE(r.dict.value("data", nlohmann::json::object()).value("resultMsg", std::string()).empty())
            << "the open card reads why";
    }
    // The one-to-one packet asks for the word too: being the peer is not enough.
    EXPECT_EQ(codeOf(open(bob, toBob)), resultCodes::kNotPermitted);
    EXPECT_EQ(fenOf(bob) + fenOf(cy) + fenOf(dee), 0) << "nothing moved";

    said(bob, 0, "Good luck", at);
    // Upper and lower case do not matter, unlike the added "!" in Cy's first text.
    said(cy, 0, "GOOD LUCK", at + 1);
    said(bob, ann.userId, "good LUCK", at + 2);
    EXPECT_EQ(open(bob, inRoom).kind, "success");
    EXPECT_EQ(open(cy, inRoom).kind, "success");
    // Dee has said the word only to Ann, in a chat of their own, so she stays refused even though
    // Ann is the sender.
    EXPECT_EQ(codeOf(open(dee, inRoom)), resultCodes::kNotPermitted) << "still not said in the room";
    EXPECT_EQ(open(bob, toBob).kind, "success");
    // Bob has one of the three room shares, 100 fen, and the whole one-to-one packet of 200.
    EXPECT_EQ(fenOf(bob), 100 + 200);
    EXPECT_EQ(fenOf(cy), 100);
    EXPECT_EQ(balanceOf(ann), 95);
    expectLedgerWhole();
}

TEST_F(DevServerRedPacketTest, TwoOpenersRacingForTheLastShareGetItOnce) {
    // Each round is a fresh chance for the two opens to overlap. The clock step inside sent keeps
    // the repeated amount from being taken for a replay.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Two fen in two shares leaves 1 fen each. Bob's open then takes one, so exactly one share
        // is left for the race.
        const std::string id = sent({"0.02", 2, 2});
        ASSERT_EQ(open(bob, id).kind, "success");
        nlohmann::json cys, dees;
        // Read once, before the threads start, so both openers sign the same second.
        const int64_t t = now();
        std::thread first([&] { cys = rawOpen(cy, id, t); });
        std::thread second([&] { dees = rawOpen(dee, id, t); });
        first.join();
        second.join();
        // Adding the two results demands exactly one winner: a sum of 2 would mean the share was
        // given twice, and 0 that it was given to nobody.
        EXPECT_EQ((resultCode(cys) == 1) + (resultCode(dees) == 1), 1) << cys.dump() << dees.dump();
        EXPECT_EQ(resultCode(cys) == 1 ? resultCode(dees) : resultCode(cys), resultCodes::kConflict);
        EXPECT_EQ(sumOf(journalOf(id)), 0);
    }
    // Four rounds of 2 fen make the 8.
    EXPECT_EQ(fenOf(ann), 10000 - 8);
}

// Every member of a crowded group opens one packet at the same instant,
// each over a connection of its own, while every member also asks for the
// balance: each open gets a share or is told all are taken, every balance
// request answers, and the shares and the ledger add up exactly.
TEST_F(DevServerRedPacketTest, AGroupsCrowdOpeningAtOnceEachGetsAShareOrAllTakenAndEveryRequestAnswers) {
    constexpr int kMembers = 48;
    // Fewer shares than members, so 8 of the 48 must be told that all are taken.
    constexpr int kShares = 40;
    std::vector<Account> members;
    nlohmann::json ids = nlohmann::json::array();
    for (int i = 0; i < kMembers; ++i) {
        // Counting from 1000 keeps the numbers at eleven digits, from 13700011000 to 13700011047.
        members.push_back(signedInAccount("1370001" + std::to_string(1000 + i), "Member " + std::to_string(i)));
        ids.push_back(members.back().userId);
    }
    constexpr const char* kCrowdRoom = "9c2e4f0d1e3b4a5c6d7e8f9011223344";
    const auto room = as(ann, "room/add", {{"jid", kCrowdRoom}, {"name", "Crowd"}, {"text", ids.dump()}});
    ASSERT_EQ(room.kind, "success") << room.dict.dump();
    const int64_t t = now();
    // Sent by raw post because the send helper knows only the fixture's room. The secret must be
    // made with the same time and amount text as the fields below.
    const std::string secret = secretOf(ann, t, "1.23");
    const auto packet = rawPost("redPacket/sendRedPacket/v1",
                                {{"access_token", ann.token}, {"roomJid", kCrowdRoom}, {"moneyStr", "1.23"},
                                 {"type", "2"}, {"count", std::to_string(kShares)}, {"greetings", "crowd"},
                                 {"time", std::to_string(t)}, {"secret", secret}})
                            .reply;
    ASSERT_EQ(resultCode(packet), 1) << packet.dump();
    const std::string id = packet["data"].value("id", std::string());

    // Sized before the threads start, so each thread writes to an element of its own and needs no
    // lock, and nothing moves the vectors meanwhile.
    std::vector<nlohmann::json> opens(kMembers), balances(kMembers);
    {
        // Declared before the threads are started, so that they inherit the one processor. The end
        // of this block restores the masks before the results are checked.
        const RedPacketOneProcessor busyMachine;
        // Threads count themselves in through ready and then wait for go, so that the requests
        // start together instead of spreading out as threads are created.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kMembers; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // The rest is captured by reference and must outlive them.
            threads.emplace_back([&, i] {
                ++ready;
                while (!go) std::this_thread::yield();
                opens[i] = rawOpen(members[i], id, t);
            });
            threads.emplace_back([&, i] {
                ++ready;
                while (!go) std::this_thread::yield();
                // Signed as the client signs a signed-in request.
                const std::string at = std::to_string(t);
                const Account& who = members[i];
                // This request joins key, time, user id and token in a single digest, without the
                // nesting used for an open.
                balances[i] = rawPost("user/getUserMoeny",
                                      {{"access_token", who.token},
                                       {"time", at},
                                       {"secret", md5(kApiKey + at + std::to_string(who.userId) + who.token)}})
                                  .reply;
            });
        }
        while (ready < 2 * kMembers) std::this_thread::yield();
        // Set only when all 96 threads, two for each member, are waiting.
        go = true;
        // Joined inside the block, since the threads use ready and go, which end with it. The
        // results are read only afterwards.
        for (auto& thread : threads) thread.join();
    }

    int got = 0;
    int64_t taken = 0;
    for (int i = 0; i < kMembers; ++i) {
        SCOPED_TRACE("member " + std::to_string(i));
        EXPECT_EQ(resultCode(balances[i]), 1) << "every balance request answers: " << balances[i].dump();
        // For an open that did not succeed, being told all are taken is the only answer allowed: a
        // time-out or a server error under load fails here.
        if (resultCode(opens[i]) != 1) {
            ASSERT_EQ(resultCode(opens[i]), resultCodes::kConflict) << "a share or all taken: " << opens[i].dump();
            EXPECT_FALSE(opens[i].value("resultMsg", std::string()).empty());
            EXPECT_EQ(fenOf(members[i]), 0);
            continue;
        }
        ++got;
        // Stays 0 when the member's row is missing from the list, which the check for at least one
        // fen then reports.
        int64_t share = 0;
        for (const auto& row : opens[i]["data"]["list"])
            if (row.value("userId", std::string()) == std::to_string(members[i].userId))
                share = ZPMoneyAmount::fromServer(row["money"]).value_or(ZPMoneyAmount()).fen();
        EXPECT_GE(share, 1);
        EXPECT_EQ(fenOf(members[i]), share) << "the share is the opener's";
        taken += share;
    }
    EXPECT_EQ(got, kShares) << "every share went, each to one member";
    // 1.23 yuan is 123 fen. Together with the count of 40 it shows that no share was lost or
    // handed out twice.
    EXPECT_EQ(taken, 123);
    EXPECT_EQ(sumOf(journalOf(id)), 0) << "what left the sender reached the openers";
    EXPECT_EQ(fenOf(ann), 10000 - 123);
    expectLedgerWhole();
}

TEST_F(DevServerRedPacketTest, AReceiversThankYouAndTheTwoListsShowThePackets) {
    // Read before sent moves the clock, so this is the packet's send time. Bob's open comes one
    // second later, and the received list is checked against that later time.
    const int64_t at = now();
    const std::string id = sent({"2", 1, 1, std::to_string(bob.userId)});
    ASSERT_EQ(open(bob, id).kind, "success");
    ASSERT_EQ(reply(bob, id, "谢谢老板").kind, "success");
    const auto seen = get(bob, id);
    ASSERT_EQ(seen.dict["list"].size(), 1u);
    EXPECT_EQ(seen.dict["list"][0].value("reply", std::string()), "谢谢老板");
    EXPECT_EQ(seen.dict["list"][0].value("userName", std::string()), "Bob");

    actAs(bob);
    auto received = makeCaller();
    // The first argument is the page, counted from 0.
    server().wallet().QV_redPacketGetRedReceiveListIndex(0, received);
    const auto r = waitFor(received);
    ASSERT_EQ(r.array.size(), 1u) << r.array.dump();
    EXPECT_EQ(r.array[0].value("sendName", std::string()), "Ann");
    EXPECT_EQ(r.array[0].value("type", 0), 1);
    // The lists give the amount in yuan, as the number 2, not as fen.
    EXPECT_EQ(r.array[0]["money"], 2);
    EXPECT_EQ(r.array[0].value("time", int64_t{0}), now());

    actAs(ann);
    auto sentList = makeCaller();
    server().wallet().QV_redPacketGetSendRedPacketListIndex(0, sentList);
    const auto s = waitFor(sentList);
    ASSERT_EQ(s.array.size(), 1u) << s.array.dump();
    EXPECT_EQ(s.array[0].value("id", std::string()), id);
    EXPECT_EQ(s.array[0].value("sendTime", int64_t{0}), at);
    EXPECT_EQ(s.array[0]["money"], 2);
    auto nextPage = makeCaller();
    server().wallet().QV_redPacketGetSendRedPacketListIndex(1, nextPage);
    // A page past the end is an empty list and not an error, which is how a reader of the pages
    // knows to stop.
    EXPECT_TRUE(waitFor(nextPage).array.empty());
}

} // namespace
