// The payment account's notices on their way through a real Prosody: when
// the payee receives a transfer, and when a transfer nobody received goes
// back after a day on the server's clock, the payer's session gets a chat
// message from "1100" whose body is the notice (88, 89) with the transfer
// as its JSON content; when a payment code is charged, both sides hear of
// it (90 and 91).

#include "DevServerProsodySupport.h"

#include "ZPMoneyAmount.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

namespace {

class DevServerWalletStackTest : public DevServerStackSuite {
protected:
    static constexpr const char* kPay = "246801";
    // A room none of them joins: the clients here only chat.
    static constexpr const char* kRoom = "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a";

    void SetUp() override {
        // The clock moves on by a day.
        tokenLifetime = 30.0 * 24 * 3600;
        DevServerStackSuite::SetUp();
        // The client signs by the wall clock here, knowing the server's
        // offset from it, as the server's answers tell it: a receipt's time
        // must be the server's.
        server().timeDifference = (serverTime.load() - platform::wallNow()) * 1000.0;
    }

    // A transfer of 8 yuan from the payer to the payee; its id.
    std::string transfer(const Account& from, const Account& to) {
        const int64_t time = static_cast<int64_t>(serverTime.load());
        const std::string secret = md5(md5(std::string(kApiKey) + std::to_string(time) + "8") +
                                       std::to_string(from.userId) + from.token + md5(kPay));
        actAs(from);
        auto caller = makeCaller();
        server().wallet().QV_transferToPeopleWithUserId(std::to_string(to.userId), "8.00", "", time, secret, caller);
        const auto sent = waitFor(caller);
        EXPECT_EQ(sent.kind, "success") << sent.dict.dump();
        return sent.dict.value("id", std::string());
    }

    // The bodies of the chat messages from the payment account.
    static std::vector<nlohmann::json> fromPaymentAccount(const RoomCommandsClient& client) {
        std::vector<nlohmann::json> bodies;
        for (const auto& m : client.direct) {
            if (m.attribute("from") != "1100@localhost" || m.attribute("type") != "chat") continue;
            auto body = nlohmann::json::parse(m.body(), nullptr, false);
            if (body.is_object()) bodies.push_back(std::move(body));
        }
        return bodies;
    }
};

TEST_F(DevServerWalletStackTest, ThePayerHearsFromThePaymentAccountOfReceiptAndReturn) {
    auto bob = signedInAccount("13700006701", "Bob");
    auto ann = signedInAccount("13700006700", "Ann");
    ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
    ASSERT_EQ(dev->changeBalance(ann.userId, 2000), 2000);
    auto& payer = connect(ann, kRoom);
    // Available, as the app's session is once signed in: chats to the bare
    // JID reach it then.
    ASSERT_TRUE(payer.stream->send(platform::XmlElement::presence()));

    const std::string received = transfer(ann, bob);
    actAs(bob);
    auto caller = makeCaller();
    server().wallet().QV_getTransferWithTransferId(received, caller);
    ASSERT_EQ(waitFor(caller).kind, "success");
    ASSERT_TRUE(wait([&] { return fromPaymentAccount(payer).size() == 1; }));
    auto notice = fromPaymentAccount(payer)[0];
    EXPECT_EQ(notice.value("type", 0), 88);
    EXPECT_EQ(notice.value("fromUserId", std::string()), "1100");
    // Named after the payee, whom the payer's tip names.
    EXPECT_EQ(notice.value("fromUserName", std::string()), "Bob");
    EXPECT_EQ(notice.value("objectId", std::string()), received);
    auto content = nlohmann::json::parse(notice.value("content", std::string()), nullptr, false);
    EXPECT_EQ(content.value("status", 0), 2);
    EXPECT_EQ(content["money"], 8);

    serverTime = serverTime + 1;
    const std::string returned = transfer(ann, bob);
    serverTime = serverTime + 24 * 3600;
    actAs(ann);
    EXPECT_EQ(as(ann, "user/getUserMoeny", {}).dict["balance"], 12) << "20, less the 8 received";
    ASSERT_TRUE(wait([&] { return fromPaymentAccount(payer).size() == 2; }));
    notice = fromPaymentAccount(payer)[1];
    EXPECT_EQ(notice.value("type", 0), 89);
    EXPECT_EQ(notice.value("objectId", std::string()), returned);
    content = nlohmann::json::parse(notice.value("content", std::string()), nullptr, false);
    EXPECT_EQ(content.value("status", 0), -1);
    EXPECT_EQ(content.value("userId", int64_t{0}), ann.userId);
    EXPECT_EQ(content.value("toUserId", int64_t{0}), bob.userId);
}

TEST_F(DevServerWalletStackTest, BothSidesOfAChargedPaymentCodeHearFromThePaymentAccount) {
    auto bob = signedInAccount("13700006711", "Bob");
    auto ann = signedInAccount("13700006710", "Ann");
    ASSERT_EQ(dev->changeBalance(ann.userId, 2000), 2000);
    auto& payer = connect(ann, kRoom);
    auto& payee = connect(bob, kRoom);
    ASSERT_TRUE(payer.stream->send(platform::XmlElement::presence()));
    ASSERT_TRUE(payee.stream->send(platform::XmlElement::presence()));

    // Ann's payment code as her screen draws it, charged by Bob.
    const int64_t time = static_cast<int64_t>(serverTime.load());
    const std::string code = paymentCodeOf(ann.userId, 100, time);
    actAs(bob);
    auto caller = makeCaller();
    server().wallet().QV_codePaymentWithCodeUrlStr(
        code, "5", time, "",
        zpmoneydigest::codePayment(zpmoneydigest::Signer::current(), time, *ZPMoneyAmount::fromTyped("5"), code),
        caller);
    const auto charged = waitFor(caller);
    ASSERT_EQ(charged.kind, "success") << charged.dict.dump();

    for (const auto& side : {std::pair{&payer, 90}, std::pair{&payee, 91}}) {
        const auto* client = side.first;
        const int type = side.second;
        SCOPED_TRACE(type);
        ASSERT_TRUE(wait([&] { return fromPaymentAccount(*client).size() == 1; }));
        const auto notice = fromPaymentAccount(*client)[0];
        EXPECT_EQ(notice.value("type", 0), type);
        EXPECT_EQ(notice.value("objectId", std::string()), charged.dict.value("id", std::string()));
        const auto content = nlohmann::json::parse(notice.value("content", std::string()), nullptr, false);
        EXPECT_EQ(content.value("userId", int64_t{0}), ann.userId);
        EXPECT_EQ(content.value("toUserId", int64_t{0}), bob.userId);
        EXPECT_EQ(content["money"], 5);
    }
}

} // namespace
