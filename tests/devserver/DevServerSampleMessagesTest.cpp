// `send-samples`: chat messages from one stack user to another through the
// real XMPP server, in the body the app's own session sends.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class DevServerSampleMessagesTest : public DevServerProsodyTest {
protected:
    std::optional<devserver::CommandLine> parsed(std::vector<std::string> args, std::string* error) {
        args.insert(args.begin(), {"zpchat-devserver", "--data", dataFolder, "--api-key", "k"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return devserver::parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
    }
};

TEST_F(DevServerSampleMessagesTest, TheReceiverGetsTheSamplesFromTheSender) {
    auto alice = signedInAccount("13700000080", "Alice");
    auto bob = signedInAccount("13700000081", "Bob");

    // Bob is online and collects what reaches him.
    platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    platform::XmppStream::Config c;
    c.host = prosody.host();
    c.port = prosody.port();
    c.domain = prosody.domain();
    c.jid = std::to_string(bob.userId) + "@" + prosody.domain() + "/test";
    c.caFile = prosody.caFile();
    c.connectTimeout = kPatienceSeconds;
    c.password = xmppPasswordOf(bob.password, bob.salt);
    platform::XmppStream stream(c);
    bool connected = false;
    std::vector<platform::XmlElement> received;
    stream.onConnected = [&] { connected = true; };
    stream.onMessage = [&](const platform::XmlElement& m) { received.push_back(m.deepCopy()); };
    stream.connect();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected; }, kPatienceSeconds));
    stream.send(platform::XmlElement::presence());

    devserver::SampleMessages samples{alice.userId, bob.userId, "", prosody.caFile()};
    std::string error;
    EXPECT_FALSE(devserver::sendSampleMessages(dev->options(), samples, "wrong", &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    ASSERT_TRUE(devserver::sendSampleMessages(dev->options(), samples, alice.password, &error)) << error;
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return received.size() >= 5; }, kPatienceSeconds));
    stream.disconnect();

    std::set<int> types;
    bool burning = false, emoji = false, sticker = false;
    for (const auto& m : received) {
        EXPECT_EQ(m.attribute("from").rfind(std::to_string(alice.userId) + "@", 0), 0u);
        const auto body = nlohmann::json::parse(m.child("body") ? m.child("body")->text() : "", nullptr, false);
        ASSERT_TRUE(body.is_object());
        EXPECT_EQ(body.value("fromUserId", std::string()), std::to_string(alice.userId));
        EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(bob.userId));
        EXPECT_EQ(body.value("fromUserName", std::string()), "Alice");
        EXPECT_EQ(body.value("messageId", std::string()), m.attribute("id"));
        const std::string content = body.value("content", std::string());
        types.insert(body.value("type", 0));
        burning = burning || body.value("isReadDel", 0) == 1;
        emoji = emoji || (content.find("[grinning face]") != std::string::npos &&
                          content.find("[嘿嘿]") != std::string::npos);
        sticker = sticker || (body.value("type", 0) == 2 && content.find("/files/stickers/") != std::string::npos);
    }
    EXPECT_EQ(types, (std::set<int>{1, 2}));
    EXPECT_TRUE(burning);
    EXPECT_TRUE(emoji);
    EXPECT_TRUE(sticker);
}

TEST_F(DevServerSampleMessagesTest, CommandLineNamesBothUsers) {
    std::string error;
    const auto ok = parsed({"send-samples", "--from", "10000001", "--to", "10000002", "--xmpp-ca-file", "ca.pem"},
                           &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_TRUE(ok->sendSamples);
    EXPECT_EQ(ok->sendSamples->fromUserId, 10000001);
    EXPECT_EQ(ok->sendSamples->toUserId, 10000002);
    EXPECT_EQ(ok->sendSamples->xmppCaFile, "ca.pem");
    EXPECT_FALSE(parsed({"send-samples", "--from", "10000001"}, &error));
    EXPECT_FALSE(parsed({"send-samples", "--from", "x", "--to", "2"}, &error));
    EXPECT_FALSE(parsed({"--from", "1", "--to", "2"}, &error)) << "only with send-samples";
    EXPECT_FALSE(parsed({"send-samples", "--from", "1", "--to", "2", "--phone", "138"}, &error));
}

} // namespace
