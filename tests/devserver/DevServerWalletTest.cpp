// The wallet on the development server, through the client's own API calls
// over loopback HTTP: the ledger (each balance the sum of its journal,
// never below zero), the pay password's paths, transfers that sign
// themselves with the money digest, their receipt and their return after a
// day on the server's clock, the notices the payment account "1100" sends
// the payer (taken here by a stand-in of the XMPP server's side), the
// records, the money command and the configuration's wallet switches.

#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class DevServerWalletTest : public DevServerTest {
protected:
    static constexpr const char* kPath = "/zin_room_messages/";
    // Kept in plain form because moneySecret hashes it itself. The refusals below use 135791, one
    // digit away, as the wrong one.
    static constexpr const char* kPay = "135790";

    void SetUp() override {
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        // The clock moves on by days.
        tokenLifetime = 30.0 * 24 * 3600;
        DevServerTest::SetUp();
        startServer(walletOptions());
        bob = signedInAccount("13700006601", "Bob");
        cy = signedInAccount("13700006602", "Cy");
        ann = signedInAccount("13700006600", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
        // The return value is the new balance in fen, not the change; the two are equal here
        // because she starts from zero. This credit is also the first entry of her bill, which the
        // record tests count.
        ASSERT_EQ(dev->changeBalance(ann.userId, 10000), 10000);
    }

    devserver::Options walletOptions() {
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        return options;
    }

    // Cuts the clock to the whole second, the form in which a time is signed, sent and answered,
    // so that a test can compare for equality.
    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    // The money digest of a transfer, as the transfer screen makes it.
    static std::string moneySecret(const Account& from, int64_t time, const std::string& shortest,
                                   const std::string& payPassword) {
        // The inner hash binds the key, the second and the amount; the outer one adds the payer's
        // id, the session token and the hashed pay password. The amount must be in its shortest
        // form: a transfer sent as "12.50" is signed over "12.5", and one sent as "8." over "8".
        // The parts are joined without separators, so their order matters.
        return md5(md5(std::string(kApiKey) + std::to_string(time) + shortest) + std::to_string(from.userId) +
                   from.token + md5(payPassword));
    }
    // Takes the time and the digest as given, so that a test can send a stale, forged or repeated
    // request; pay() below is the regular way.
    RecordingCaller::Event sendTransfer(const Account& from, int64_t toUserId, const std::string& money,
                                        int64_t time, const std::string& secret, const std::string& remark = "") {
        actAs(from);
        auto caller = makeCaller();
        server().wallet().QV_transferToPeopleWithUserId(std::to_string(toUserId), money, remark, time, secret, caller);
        return waitFor(caller);
    }
    // A transfer made right: now, the pay password, the digest over the
    // shortest form of the amount.
    RecordingCaller::Event pay(const Account& from, const Account& to, const std::string& money,
                               const std::string& shortest, const std::string& remark = "") {
        // The time sent and the time inside the digest must be the same second, so both come from
        // now(). The amount as typed goes into the request, its shortest form into the digest
        // alone.
        return sendTransfer(from, to.userId, money, now(), moneySecret(from, now(), shortest, kPay), remark);
    }
    // The client signs this receipt itself, so the test has no hold on its second. Where the same
    // receipt must be sent twice, or at a wrong time, receiveAt is used.
    RecordingCaller::Event receive(const Account& who, const std::string& id) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_getTransferWithTransferId(id, caller);
        return waitFor(caller);
    }
    // A receipt signed for a time of the test's choosing (the client signs
    // with its clock's second).
    nlohmann::json receiveAt(const Account& who, const std::string& id, int64_t time) const {
        // One string serves both the posted field and the digest. The digest has the shape of the
        // transfer's but holds neither an amount nor a pay password: the payee proves his session,
        // not a payment.
        const std::string t = std::to_string(time);
        return rawPost("zinTransfer/receiveTransfer",
                       {{"access_token", who.token},
                        {"id", id},
                        {"time", t},
                        {"secret", md5(md5(std::string(kApiKey) + t) + std::to_string(who.userId) + who.token)}})
            .reply;
    }
    // Works for either side of a transfer; a test passes the account whose view it wants, and a
    // third account is refused.
    RecordingCaller::Event info(const Account& who, const std::string& id) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_transferDetailWithTransId(id, caller);
        return waitFor(caller);
    }
    RecordingCaller::Event payPasswordUpdate(const Account& who, const std::string& payPassword,
                                             const std::string& oldPayPassword) {
        actAs(who);
        QV_ZPUserObject user;
        user.profile().payPassword = payPassword;
        // Without an old password the field stays unset instead of being sent empty, which is what
        // makes the request a first setting and not a change.
        if (!oldPayPassword.empty()) user.profile().oldPayPassword = oldPayPassword;
        auto caller = makeCaller();
        server().wallet().QV_updatePayPasswordWithUser(user, caller);
        return waitFor(caller);
    }
    // With std::nullopt the reset carries no login password, which is a different case from a
    // wrong one: the first is answered with kNotPermitted where a pay password exists, the second
    // with kWrongLogin.
    RecordingCaller::Event payPasswordReset(const Account& who, const std::optional<std::string>& loginPassword,
                                            const std::string& payPassword, const std::string& modifyType = "1") {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().forgetPayPswWithModifyType(modifyType, loginPassword, payPassword, caller);
        return waitFor(caller);
    }
    RecordingCaller::Event checkPayPassword(const Account& who, const std::string& payPassword) {
        actAs(who);
        QV_ZPUserObject user;
        user.profile().payPassword = payPassword;
        auto caller = makeCaller();
        server().wallet().QV_checkPayPasswordWithUser(user, caller);
        return waitFor(caller);
    }
    nlohmann::json balanceOf(const Account& who) {
        // An answer without a balance gives JSON null, which equals no number, so a failed request
        // cannot pass for a balance of 0.
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }

    // The notices posted to the XMPP server since the last call.
    std::vector<nlohmann::json> notices() { return postedNotices(xmpp, kPath, kFeedSecret); }
    // The address form in which a notice names its receiver: the userId at localhost.
    std::string jidOf(const Account& a) const { return std::to_string(a.userId) + "@localhost"; }

    HttpTestServer xmpp;
    Account ann, bob, cy;
};

// Follows one transfer of 8 yuan from sending to receipt. Ann pays at once, 100 - 8 = 92, and
// Bob's balance stays at 0 until he receives it; in between the transfer has status 1, afterwards
// 2.
TEST_F(DevServerWalletTest, ATransferMovesMoneyThroughTheJournalAndTellsThePayerOfItsReceipt) {
    // "8." with its trailing point is a valid amount and is signed as "8", so this also covers the
    // step from typed text to shortest form.
    auto sent = pay(ann, bob, "8.", "8", "lunch");
    ASSERT_EQ(sent.kind, "success") << sent.dict.dump();
    const std::string id = sent.dict.value("id", std::string());
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(sent.dict["money"], 8);
    EXPECT_EQ(sent.dict.value("remark", std::string()), "lunch");
    EXPECT_EQ(balanceOf(ann), 92);
    EXPECT_EQ(balanceOf(bob), 0) << "nothing until he receives it";
    const auto waiting = info(ann, id);
    ASSERT_EQ(waiting.kind, "success") << waiting.dict.dump();
    EXPECT_EQ(waiting.dict.value("status", 0), 1);
    EXPECT_EQ(waiting.dict.value("userId", int64_t{0}), ann.userId);
    EXPECT_EQ(waiting.dict.value("toUserId", int64_t{0}), bob.userId);
    EXPECT_EQ(waiting.dict.value("userName", std::string()), "Bob") << "the payer waits for the payee";
    // The detail carries the remark under the key reamrk, while the answer to the transfer itself
    // uses remark; the two must be read by their own keys.
    EXPECT_EQ(waiting.dict.value("reamrk", std::string()), "lunch");
    EXPECT_EQ(waiting.dict.value("createTime", int64_t{0}), now());
    EXPECT_FALSE(waiting.dict.contains("receiptTime")) << "no time that has not come";
    // Sending alone tells nobody. Checking it here also means that the single notice found further
    // down comes from the receipt.
    EXPECT_TRUE(notices().empty());

    // The minute sets the receipt's time apart from createTime; without it a server that answered
    // with the time of sending would pass the checks of time and receiptTime.
    serverTime = serverTime + 60;
    const auto received = receive(bob, id);
    ASSERT_EQ(received.kind, "success") << received.dict.dump();
    EXPECT_EQ(received.dict.value("time", int64_t{0}), now());
    EXPECT_EQ(balanceOf(bob), 8);
    EXPECT_EQ(balanceOf(ann), 92);
    EXPECT_EQ(info(bob, id).dict.value("status", 0), 2);
    // Cy is a real, signed-in user and the id exists, so the refusal is about who asks and not
    // about what is asked for.
    EXPECT_EQ(codeOf(info(cy, id)), resultCodes::kNotPermitted) << "a transfer of others";

    const auto told = notices();
    // Two parties but one notice: it is addressed to Ann alone, and Bob learns of the receipt from
    // his own answer. With no room in it, the notice goes to a person and not to a group.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].value("from", std::string()), "1100@localhost");
    EXPECT_FALSE(told[0].contains("room"));
    EXPECT_EQ(told[0]["to"], nlohmann::json::array({jidOf(ann)}));
    const auto& body = told[0]["body"];
    EXPECT_EQ(body.value("type", 0), 88);
    EXPECT_EQ(body.value("fromUserId", std::string()), "1100");
    EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(ann.userId));
    EXPECT_EQ(body.value("objectId", std::string()), id);
    EXPECT_EQ(body["content"].value("status", 0), 2);
    EXPECT_EQ(body["content"]["money"], 8);
    EXPECT_EQ(body["content"].value("receiptTime", int64_t{0}), now());

    // The records: the friend's list holds the transfer, the bill all of it.
    actAs(ann);
    auto caller = makeCaller();
    // Asks for the first page, of up to 20 records, that Ann shares with Bob. The credit from
    // SetUp has no counterpart in him, so the list holds one entry where the bill below holds two.
    server().wallet().QV_getConsumeRecordListInfoWithToUserId(std::to_string(bob.userId), 0, 20, caller);
    const auto withBob = waitFor(caller);
    ASSERT_EQ(withBob.kind, "success") << withBob.dict.dump();
    ASSERT_EQ(withBob.dict["pageData"].size(), 1u);
    // Money in the records is signed from the reader's side: what Ann paid is negative, although
    // the transfer itself answers with a plain 8.
    EXPECT_EQ(withBob.dict["pageData"][0]["money"], -8);
    EXPECT_EQ(withBob.dict["pageData"][0].value("status", 9), 2) << "completed";
    EXPECT_EQ(withBob.dict["pageData"][0].value("desc", std::string()), "Transfer to Bob");
    caller = makeCaller();
    server().wallet().QV_getConsumeRecordWithIndex(0, caller);
    const auto bill = waitFor(caller);
    ASSERT_EQ(bill.kind, "success");
    ASSERT_EQ(bill.dict["pageData"].size(), 2u);
    EXPECT_EQ(bill.dict["pageData"][0]["money"], -8) << "newest first";
    EXPECT_EQ(bill.dict["pageData"][1]["money"], 100);
    EXPECT_EQ(bill.dict.value("pageIndex", -1), 0);
    EXPECT_EQ(bill.dict.value("pageCount", -1), 1);
    expectLedgerWhole();
}

// Each row is a proper transfer except for what its name says, so the expected code tells which
// check refused it. The clock stands still here, so Ann's wrong secrets add up: the three rows
// ending in kWrongLogin leave room for one more before the limit of five would turn the later
// transfers into kTooManyAttempts.
TEST_F(DevServerWalletTest, TheServerRefusesTransfersTheClientsChecksLetThrough) {
    ASSERT_TRUE(dev->setPayPassword(bob.userId, kPay));
    struct Case {
        const char* name;
        const Account* from;
        int64_t to;
        std::string money;
        std::string shortest;
        // Positive is behind and negative ahead, since it is subtracted from now(). 301 seconds is
        // one second more than five minutes.
        int64_t lateBy;    // the request's time behind the server's clock
        std::string payPassword;
        // Applied after the digest is made, so that a row can spoil the digest itself while its
        // inputs stay right.
        std::function<std::string(std::string)> secret; // changes the right digest
        int64_t code;
    };
    const auto same = [](std::string s) { return s; };
    const auto flipped = [](std::string s) {
        // Puts in a character that surely differs: an 'a' becomes 'b', and anything else, such as
        // '3', becomes 'a'. The length stays that of a true digest, so the refusal comes from the
        // value and not from the form.
        s[7] = s[7] == 'a' ? 'b' : 'a';
        return s;
    };
    // The malformed amounts are signed over what a lenient reader would make of them: ".5" over
    // "0.5", "1a" and " 1" over "1". A server that tidied the text first would find the digest
    // right and accept it, so kBadParameter shows that the form itself is refused. In the row with
    // "8.00" it is the other way round: the amount is fine, but the digest should have been over
    // "8".
    for (const Case& c : {
             Case{"a time six minutes behind", &ann, bob.userId, "1", "1", 301, kPay, same, resultCodes::kStaleTime},
             Case{"a time six minutes ahead", &ann, bob.userId, "1", "1", -301, kPay, same, resultCodes::kStaleTime},
             Case{"one fen above the balance", &ann, bob.userId, "100.01", "100.01", 0, kPay, same,
                  resultCodes::kBalanceLow},
             Case{"a payee who does not exist", &ann, cy.userId + 100, "1", "1", 0, kPay, same, resultCodes::kNotFound},
             Case{"the payer as payee", &ann, ann.userId, "1", "1", 0, kPay, same, resultCodes::kNotPermitted},
             Case{"a wrong pay password", &ann, bob.userId, "1", "1", 0, "135791", same, resultCodes::kWrongLogin},
             Case{"one flipped character", &ann, bob.userId, "1", "1", 0, kPay, flipped, resultCodes::kWrongLogin},
             Case{"the digest over the typed text", &ann, bob.userId, "8.00", "8.00", 0, kPay, same,
                  resultCodes::kWrongLogin},
             Case{"no pay password set", &cy, bob.userId, "1", "1", 0, kPay, same, resultCodes::kNotPermitted},
             Case{"zero", &ann, bob.userId, "0", "0", 0, kPay, same, resultCodes::kBadParameter},
             Case{"zero fen", &ann, bob.userId, "0.00", "0", 0, kPay, same, resultCodes::kBadParameter},
             Case{"a third decimal", &ann, bob.userId, "1.234", "1.234", 0, kPay, same, resultCodes::kBadParameter},
             Case{"a sign", &ann, bob.userId, "-1", "-1", 0, kPay, same, resultCodes::kBadParameter},
             Case{"a leading point", &ann, bob.userId, ".5", "0.5", 0, kPay, same, resultCodes::kBadParameter},
             Case{"a letter", &ann, bob.userId, "1a", "1", 0, kPay, same, resultCodes::kBadParameter},
             Case{"a space", &ann, bob.userId, " 1", "1", 0, kPay, same, resultCodes::kBadParameter},
         }) {
        SCOPED_TRACE(c.name);
        // The shifted time is also the one signed, so the digest of a late request is right and
        // its age is the one thing wrong with it.
        const int64_t time = now() - c.lateBy;
        const auto r = sendTransfer(*c.from, c.to, c.money, time,
                                    c.secret(moneySecret(*c.from, time, c.shortest, c.payPassword)));
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        EXPECT_FALSE(r.dict.value("resultMsg", std::string()).empty()) << "a clear message";
        // Ann's balance is read in Cy's row as well, where she is not the payer; it has to stay at
        // 100 through the whole table, or the transfer of the full amount below would fail.
        EXPECT_EQ(balanceOf(ann), 100) << "nothing moved";
    }

    // The whole balance may go; the same request again is a replay.
    const int64_t time = now();
    // Time and secret are kept in variables so that the requests that follow are the same in each
    // part. The digest is over "100" while "100.00" is sent.
    const std::string secret = moneySecret(ann, time, "100", kPay);
    ASSERT_EQ(sendTransfer(ann, bob.userId, "100.00", time, secret).kind, "success");
    // Ann now has 0, yet the answer is kReplayed and not kBalanceLow: a repeat is recognised as
    // such whatever the balance.
    EXPECT_EQ(codeOf(sendTransfer(ann, bob.userId, "100.00", time, secret)), resultCodes::kReplayed);
    // 100 fen is 1 yuan, far less than the 100 yuan asked for; it shows that a change of the
    // balance does not make the old request new again.
    ASSERT_EQ(dev->changeBalance(ann.userId, 100), 100);
    EXPECT_EQ(codeOf(sendTransfer(ann, bob.userId, "100.00", time, secret)), resultCodes::kReplayed)
        << "not even with money again";
    EXPECT_EQ(balanceOf(ann), 1);
    expectLedgerWhole();
}

// Refused receipts come first, while the transfer still waits, so that each refusal is about the
// request and not about a transfer already closed.
TEST_F(DevServerWalletTest, OnlyThePayeeReceivesATransferAndOnlyOnce) {
    const auto sent = pay(ann, bob, "12.50", "12.5");
    ASSERT_EQ(sent.kind, "success") << sent.dict.dump();
    const std::string id = sent.dict.value("id", std::string());
    EXPECT_EQ(sent.dict["money"], 12.5);

    EXPECT_EQ(codeOf(receive(cy, id)), resultCodes::kNotPermitted) << "a third user";
    EXPECT_EQ(codeOf(receive(ann, id)), resultCodes::kNotPermitted) << "the payer";
    EXPECT_EQ(codeOf(receive(bob, "ffffffffffffffffffffffff")), resultCodes::kNotFound);
    // Signed over the key and the time alone, without Bob's id and token. The token sent beside it
    // is his, so it takes the digest to refuse the request.
    auto forged = rawPost("zinTransfer/receiveTransfer", {{"access_token", bob.token},
                                                          {"id", id},
                                                          {"time", "1700000000"},
                                                          {"secret", md5(std::string(kApiKey) + "1700000000")}});
    EXPECT_EQ(resultCode(forged.reply), resultCodes::kBadSignature) << "the plain signature is not the receipt's";
    // Both sides of the limit, each one second beyond five minutes. receiveAt signs for the
    // shifted time, so the digest is right and only the time is off.
    for (const int64_t off : {-301, 301}) {
        SCOPED_TRACE(off);
        EXPECT_EQ(resultCode(receiveAt(bob, id, now() + off)), resultCodes::kStaleTime)
            << "a receipt signed more than five minutes off the server's clock";
    }
    EXPECT_EQ(balanceOf(bob), 0);
    EXPECT_TRUE(notices().empty()) << "a refused receipt tells nobody";

    // Sent through receiveAt because the retry needs the very same second, and with it the same
    // digest.
    const auto first = receiveAt(bob, id, now());
    ASSERT_EQ(resultCode(first), 1) << first.dump();
    serverTime = serverTime + 30;
    // The clock has moved on by 30, so now() - 30 is the second of the first receipt and the
    // request is identical to it. It is answered with the stored outcome: the same data, with no
    // second credit.
    const auto retry = receiveAt(bob, id, now() - 30);
    EXPECT_EQ(resultCode(retry), 1) << retry.dump();
    EXPECT_EQ(retry["data"], first["data"]) << "a retry is answered as the first";
    // Signed for the present second, this is a new request and not a retry, so it meets a transfer
    // that is already received and gets kConflict.
    EXPECT_EQ(resultCode(receiveAt(bob, id, now())), resultCodes::kConflict) << "a second receipt";
    EXPECT_EQ(balanceOf(bob), 12.5) << "credited once";
    // Three receipts reached the transfer after the last look at the notices: the first, its retry
    // and the refused one. One notice means that the retry did not tell Ann again.
    EXPECT_EQ(notices().size(), 1u) << "one notice";
    expectLedgerWhole();
}

// Walks the clock up to the edge of the day and over it. Ann goes from 100 to 91.5 and back to
// 100, and the transfer ends with status -1 instead of 2.
TEST_F(DevServerWalletTest, ATransferNobodyReceivesGoesBackAfterADay) {
    const auto sent = pay(ann, bob, "8.5", "8.5");
    ASSERT_EQ(sent.kind, "success") << sent.dict.dump();
    const std::string id = sent.dict.value("id", std::string());
    // Kept because now() moves with the clock; the answers after the return must still show this
    // time as createTime.
    const int64_t created = now();

    // Stops at 86399 seconds, where the money is still out. One second more makes 86400, and the
    // transfer goes back at exactly a day, not after it.
    serverTime = serverTime + 24 * 3600 - 1;
    EXPECT_EQ(balanceOf(ann), 91.5) << "a second short of a day";
    EXPECT_TRUE(notices().empty());
    serverTime = serverTime + 1;
    EXPECT_EQ(balanceOf(ann), 100) << "the payer is whole";
    const auto returned = info(ann, id);
    EXPECT_EQ(returned.dict.value("status", 0), -1);
    EXPECT_EQ(returned.dict.value("outTime", int64_t{0}), now());
    EXPECT_EQ(returned.dict.value("createTime", int64_t{0}), created);
    // kConflict and not kNotFound: the returned transfer stays on record, closed, and Bob can no
    // longer take it.
    EXPECT_EQ(codeOf(receive(bob, id)), resultCodes::kConflict) << "too late";
    EXPECT_EQ(balanceOf(bob), 0);

    const auto told = notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].value("from", std::string()), "1100@localhost");
    EXPECT_EQ(told[0]["to"], nlohmann::json::array({jidOf(ann)}));
    const auto& body = told[0]["body"];
    EXPECT_EQ(body.value("type", 0), 89);
    EXPECT_EQ(body.value("fromUserId", std::string()), "1100");
    EXPECT_EQ(body["content"].value("status", 0), -1);
    EXPECT_EQ(body["content"]["money"], 8.5);
    EXPECT_EQ(body["content"].value("outTime", int64_t{0}), now());
    EXPECT_EQ(body["content"].value("createTime", int64_t{0}), created);

    // Another full day passes for a transfer that is already closed. A return that looked at its
    // age alone would credit Ann again, to 108.5, and send a second notice.
    serverTime = serverTime + 24 * 3600;
    EXPECT_EQ(balanceOf(ann), 100) << "returned once";
    EXPECT_TRUE(notices().empty());

    actAs(ann);
    auto caller = makeCaller();
    server().wallet().QV_getConsumeRecordListInfoWithToUserId(std::to_string(bob.userId), 0, 20, caller);
    const auto records = waitFor(caller);
    // The return is an entry of its own beside the first: -8.5 stays and +8.5 is added, newest
    // first, and together they leave the balance at 100. What changes in the old entry is its
    // status.
    ASSERT_EQ(records.dict["pageData"].size(), 2u);
    EXPECT_EQ(records.dict["pageData"][0]["money"], 8.5) << "the return";
    EXPECT_EQ(records.dict["pageData"][1]["money"], -8.5);
    EXPECT_EQ(records.dict["pageData"][1].value("status", 9), -1) << "the transfer closed";
    expectLedgerWhole();
}

// Bob goes through the whole life of a pay password, from 111111 to 222222 to 444444, and after a
// refused step the one before must still hold. Cy has none until the end, to show that the same
// request is answered differently then.
TEST_F(DevServerWalletTest, ThePayPasswordIsSetOnceThenChangedOrResetWithProof) {
    // Bob has none: a first setting goes without an old one, and only once.
    auto first = payPasswordUpdate(bob, "111111", "");
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    // The answer holds a flag, 1 for a password that is set, and not the password.
    EXPECT_EQ(first.dict.value("payPassword", 0), 1);
    EXPECT_EQ(checkPayPassword(bob, "111111").kind, "success");
    EXPECT_EQ(codeOf(payPasswordUpdate(bob, "222222", "")), resultCodes::kNotPermitted) << "no second first one";
    // Cy has nothing to compare with, so this is kNotPermitted and not kWrongLogin. It also leaves
    // him without a pay password, which his reset further down relies on.
    EXPECT_EQ(codeOf(payPasswordUpdate(cy, "222222", "333333")), resultCodes::kNotPermitted)
        << "an old one where none is set";
    EXPECT_EQ(codeOf(payPasswordUpdate(bob, "222222", "999999")), resultCodes::kWrongLogin);
    ASSERT_EQ(payPasswordUpdate(bob, "222222", "111111").kind, "success");
    EXPECT_EQ(checkPayPassword(bob, "222222").kind, "success");

    // The profile sets none.
    auto profile = as(bob, "user/update", {{"nickname", "Bobby"}, {"payPassword", md5("333333")}});
    // The refusal names the field at fault, so the check looks for the path in the message; the
    // check after it shows that 222222 still holds.
    EXPECT_EQ(codeOf(profile), resultCodes::kNotPermitted);
    EXPECT_NE(profile.dict.value("resultMsg", std::string()).find("user/update/payPassword"), std::string::npos);
    EXPECT_EQ(checkPayPassword(bob, "222222").kind, "success");

    // The reset: the login password proves the account.
    EXPECT_EQ(codeOf(payPasswordReset(bob, "not-his-password", "444444")), resultCodes::kWrongLogin);
    // The same call succeeds for Cy below. The login password is asked for when there is a pay
    // password to replace, which Bob has and Cy has not.
    EXPECT_EQ(codeOf(payPasswordReset(bob, std::nullopt, "444444")), resultCodes::kNotPermitted);
    // The login password is right here, so the code can come from the modify type alone.
    EXPECT_EQ(codeOf(payPasswordReset(bob, bob.password, "444444", "2")), resultCodes::kBadParameter);
    const auto reset = payPasswordReset(bob, bob.password, "444444");
    ASSERT_EQ(reset.kind, "success") << reset.dict.dump();
    EXPECT_EQ(reset.dict.value("payPassword", 0), 1);
    // Cy has none: the reset from the forgot row needs no login password.
    EXPECT_EQ(payPasswordReset(cy, std::nullopt, "555555").kind, "success");

    // The money digest follows the new pay password.
    ASSERT_EQ(dev->changeBalance(bob.userId, 100), 100);
    // Signed with the replaced 222222 and refused. This is Bob's third wrong secret in the test,
    // after the wrong old password and the wrong login password, which keeps him under the limit
    // of five for the transfer that follows. His 100 fen cover that one transfer of 1 yuan
    // exactly.
    EXPECT_EQ(codeOf(sendTransfer(bob, ann.userId, "1", now(), moneySecret(bob, now(), "1", "222222"))),
              resultCodes::kWrongLogin);
    EXPECT_EQ(sendTransfer(bob, ann.userId, "1", now(), moneySecret(bob, now(), "1", "444444")).kind, "success");
}

// The five wrong secrets are spread over four kinds of request: two checks, a transfer, a change
// and a reset. If each kind kept its own count, none would reach five and the sixth request would
// pass. The first five are asserted, as the rest means nothing without them.
TEST_F(DevServerWalletTest, EveryMoneyRequestSharesTheLimitOfWrongPayPasswords) {
    ASSERT_EQ(codeOf(checkPayPassword(ann, "000000")), resultCodes::kWrongLogin);
    ASSERT_EQ(codeOf(checkPayPassword(ann, "000001")), resultCodes::kWrongLogin);
    ASSERT_EQ(codeOf(sendTransfer(ann, bob.userId, "1", now(), moneySecret(ann, now(), "1", "000002"))),
              resultCodes::kWrongLogin);
    ASSERT_EQ(codeOf(payPasswordUpdate(ann, "246810", "000003")), resultCodes::kWrongLogin);
    // A wrong login password counts as well, although it is not a pay password; without it the
    // count would stand at four.
    ASSERT_EQ(codeOf(payPasswordReset(ann, "wrong login", "246810")), resultCodes::kWrongLogin);
    EXPECT_EQ(codeOf(checkPayPassword(ann, kPay)), resultCodes::kTooManyAttempts) << "the sixth, a right one";
    EXPECT_EQ(codeOf(sendTransfer(ann, bob.userId, "1", now(), moneySecret(ann, now(), "1", kPay))),
              resultCodes::kTooManyAttempts);
    ASSERT_TRUE(dev->setPayPassword(bob.userId, kPay));
    EXPECT_EQ(checkPayPassword(bob, kPay).kind, "success") << "another account has its own count";
    // 901 seconds, one more than a quarter of an hour, after which the right password works again
    // without any reset.
    serverTime = serverTime + 15 * 60 + 1;
    EXPECT_EQ(sendTransfer(ann, bob.userId, "1", now(), moneySecret(ann, now(), "1", kPay)).kind, "success");
    // 100 less the one transfer that passed; the refused ones with a right or wrong digest moved
    // nothing.
    EXPECT_EQ(balanceOf(ann), 99);
}

// The rows build on one another, so their order matters: 10000 fen, then 10850, then 10842. The
// debit of 10843 would leave -1 fen and is refused whole.
TEST_F(DevServerWalletTest, TheMoneyCommandCreditsDebitsAndShowsABalance) {
    struct Case {
        const char* name;
        nlohmann::json fields;
        int64_t code;
        // The command answers with text in two decimals, "108.50", unlike the wallet's JSON
        // number; left empty for refused rows, where it is not compared.
        std::string balance;
    };
    for (const Case& c : {
             Case{"shown by id", {{"user", std::to_string(ann.userId)}}, 1, "100.00"},
             Case{"credited by number", {{"user", ann.phone}, {"fen", "850"}}, 1, "108.50"},
             Case{"debited with the area code", {{"user", "86" + ann.phone}, {"fen", "-8"}}, 1, "108.42"},
             Case{"a debit beyond the balance", {{"user", ann.phone}, {"fen", "-10843"}}, resultCodes::kBalanceLow, ""},
             Case{"nobody", {{"user", "nobody"}}, resultCodes::kNotFound, ""},
         }) {
        SCOPED_TRACE(c.name);
        auto body = c.fields;
        body["command"] = "money";
        const auto r = stackCommand(body);
        EXPECT_EQ(resultCode(r), c.code) << r.dump();
        if (c.code == 1) {
            EXPECT_EQ(r["data"].value("balance", std::string()), c.balance);
        }
    }
    EXPECT_EQ(balanceOf(ann), 108.42);
    // The same limit met without the command: changeBalance gives no value when the debit goes
    // below zero, and likewise for a user who does not exist.
    EXPECT_EQ(dev->changeBalance(ann.userId, -10843), std::nullopt);
    EXPECT_EQ(dev->changeBalance(cy.userId + 100, 1), std::nullopt);

    actAs(ann);
    auto caller = makeCaller();
    server().wallet().QV_getConsumeRecordWithIndex(0, caller);
    const auto bill = waitFor(caller);
    // The credit from SetUp and the two rows that moved money. Showing a balance and being refused
    // leave no entry in the journal.
    ASSERT_EQ(bill.dict["pageData"].size(), 3u);
    EXPECT_EQ(bill.dict["pageData"][0].value("desc", std::string()), "Debited by the operator");
    EXPECT_EQ(bill.dict["pageData"][0]["money"], -0.08);
    expectLedgerWhole();
}

// Reads the configuration twice, from a server with default options and from one started anew with
// some of them changed.
TEST_F(DevServerWalletTest, TheConfigurationShowsTheWalletWithTheSwitchesOfItsOptions) {
    // Fetches anew at each call, as the server is restarted in between. An answer without data
    // becomes an empty object, so the checks below fail on their defaults.
    const auto config = [&] { return rawGet("/config").reply.value("data", nlohmann::json::object()); };
    auto data = config();
    EXPECT_EQ(data.value("displayRedPacket", 0), 1);
    // The default is -1 and not 0, so a switch that is absent from the answer fails instead of
    // counting as off.
    for (const char* key : {"aliPayStatus", "wechatPayStatus", "yunPayStatus", "hmPayStatus", "hmWithdrawStatus",
                            "aliWithdrawStatus", "wechatWithdrawStatus", "isWithdrawToAdmin"})
        EXPECT_EQ(data.value(key, -1), 0) << key << " is off by default";
    EXPECT_EQ(data["transferRate"], 0.6);

    // Switches on two of the options and leaves the rest, so that aliPayStatus, still 0, shows
    // that they do not go together.
    auto options = walletOptions();
    options.wallet.weChatPay = true;
    options.wallet.withdrawToAdmin = true;
    options.wallet.transferRatePercent = 1;
    options.wallet.minWithdrawToAdmin = "10";
    startServer(options);
    data = config();
    EXPECT_EQ(data.value("wechatPayStatus", 0), 1);
    EXPECT_EQ(data.value("isWithdrawToAdmin", 0), 1);
    EXPECT_EQ(data.value("aliPayStatus", -1), 0);
    EXPECT_EQ(data["transferRate"], 1);
    EXPECT_EQ(data.value("minWithdrawToAdmin", std::string()), "10");
}

// Puts a balances table, the former store of userId and cents, into the database by hand and lets
// the next start move it into the ledger.
TEST_F(DevServerWalletTest, TheLiveRoomsFormerBalancesMoveIntoTheJournal) {
    // The server is stopped before the file is changed, so the table is there when the next start
    // opens the database.
    stopServer();
    {
        // The inner block ends before startServer, so the test's own handle goes out of scope
        // before the server opens the same file.
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite");
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened.database->executeStatements(
            "CREATE TABLE balances (userId INTEGER PRIMARY KEY, cents INTEGER NOT NULL);"));
        // Bob alone gets a row: 1234 cents, which must come back as 12.34. Ann has none, so her
        // 100 has to come from the ledger untouched.
        ASSERT_TRUE(opened.database->executeUpdate("INSERT INTO balances (userId, cents) VALUES (?, 1234)", bob.userId));
    }
    startServer(walletOptions());
    EXPECT_EQ(balanceOf(bob), 12.34);
    EXPECT_EQ(balanceOf(ann), 100) << "a balance of the ledger stays as it is";
    // The old table must be gone after the move, so that the 12.34 now lives in one place and a
    // later start finds nothing to move again.
    EXPECT_EQ(storedText("SELECT name FROM sqlite_master WHERE name = ?", "balances"), "");
    expectLedgerWhole();
}

} // namespace
