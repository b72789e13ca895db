// `send-samples`: chat messages from one stack user to another through the
// real XMPP server, in the body the app's own session sends.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Two tests: one sends the samples and judges what arrives, the other parses the command line that
// asks for them. The first opens the receiver's XMPP stream before anything is sent, gathers the
// stanzas in a vector while the main run loop turns, and judges the bodies once enough have come,
// first one by one and then by type. Media named in the bodies are fetched back over HTTP and
// compared with the sizes their messages state. The second test needs no stream and goes through
// parsed(), which supplies the arguments common to its cases.
class DevServerSampleMessagesTest : public DevServerProsodyTest {
protected:
    std::optional<devserver::CommandLine> parsed(std::vector<std::string> args, std::string* error) {
        args.insert(args.begin(), {"zpchat-devserver", "--data", dataFolder, "--api-key", "k"});
        // The pointers reach into the strings of args, so nothing may be inserted into args once
        // this vector is being filled.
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
    // The stream does not log in with the account password itself but with the one derived from it
    // and the account's salt.
    c.password = xmppPasswordOf(bob.password, bob.salt);
    platform::XmppStream stream(c);
    bool connected = false;
    std::vector<platform::XmlElement> received;
    stream.onConnected = [&] { connected = true; };
    // The stanzas are judged long after this callback has returned, so deep copies are kept rather
    // than references to the stream's element.
    stream.onMessage = [&](const platform::XmlElement& m) { received.push_back(m.deepCopy()); };
    stream.connect();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected; }, kPatienceSeconds));
    // An XMPP session counts as available once it has sent presence; without it, chat messages to
    // the user's bare address would not be routed to this stream.
    stream.send(platform::XmlElement::presence());

    devserver::SampleMessages samples{alice.userId, bob.userId, "", prosody.caFile(), "", {}};
    std::string error;
    // The refused attempt comes first on purpose of order: anything it had delivered would add to
    // the exact count checked at the end of the loop below.
    EXPECT_FALSE(devserver::sendSampleMessages(dev->options(), samples, "wrong", &error));
    EXPECT_NE(error.find("password"), std::string::npos) << error;
    ASSERT_TRUE(devserver::sendSampleMessages(dev->options(), samples, alice.password, &error)) << error;
    // Five texts and a sticker picture, then one message of every other kind.
    constexpr size_t kSampleCount = 5 + 17;
    // Waiting for "at least" lets the loop end even when too many arrive; the exact number is
    // checked separately afterwards.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return received.size() >= kSampleCount; }, kPatienceSeconds));
    stream.disconnect();

    std::set<int> types;
    bool burning = false, emoji = false, sticker = false;
    std::map<int, nlohmann::json> byType;
    for (const auto& m : received) {
        // rfind with position 0 can match at the very start and nowhere else, so this is a
        // starts-with test. The "@" belongs to the prefix: sender 12 must not match "123@...".
        EXPECT_EQ(m.attribute("from").rfind(std::to_string(alice.userId) + "@", 0), 0u);
        // With exceptions off, bad JSON gives a discarded value. A stanza without a body becomes
        // an empty text, which is not JSON either, so both end at the object check.
        const auto body = nlohmann::json::parse(m.child("body") ? m.child("body")->text() : "", nullptr, false);
        ASSERT_TRUE(body.is_object());
        EXPECT_EQ(body.value("fromUserId", std::string()), std::to_string(alice.userId));
        EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(bob.userId));
        EXPECT_EQ(body.value("fromUserName", std::string()), "Alice");
        EXPECT_EQ(body.value("messageId", std::string()), m.attribute("id"));
        const std::string content = body.value("content", std::string());
        // A body without a type adds 0 to the set, which the exact comparison below then rejects.
        types.insert(body.value("type", 0));
        // Texts and the sticker are kept out so that byType[2] is the ordinary picture, whose
        // measures are checked later. For the types let in, a later body replaces an earlier one.
        if (body.value("type", 0) != 1 && !(body.value("type", 0) == 2 && content.find("/files/stickers/") != std::string::npos))
            byType[body.value("type", 0)] = body;
        burning = burning || body.value("isReadDel", 0) == 1;
        // Both bracketed names must stand in the same content; two messages with one name each
        // would not do.
        emoji = emoji || (content.find("[grinning face]") != std::string::npos &&
                          content.find("[嘿嘿]") != std::string::npos);
        sticker = sticker || (body.value("type", 0) == 2 && content.find("/files/stickers/") != std::string::npos);
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 28, 29, 80, 82, 84, 85, 94, 113, 365}));
    EXPECT_TRUE(burning);
    EXPECT_TRUE(emoji);
    EXPECT_TRUE(sticker);
    EXPECT_EQ(received.size(), kSampleCount);

    // Each medium is served back by the stack, as large as its message says.
    const auto served = [&](const std::string& url) -> std::string {
        // Just the path is requested, through the test's own client: a url ending in
        // "/files/a.png" is fetched as "/files/a.png", whatever host it names. EXPECT with an
        // early return is used because ASSERT cannot leave a lambda that returns a value.
        const size_t at = url.find("/files/");
        EXPECT_NE(at, std::string::npos) << url;
        if (at == std::string::npos) return {};
        auto res = rawClient().Get(url.substr(at));
        EXPECT_TRUE(res && res->status == 200) << url;
        return res ? res->body : std::string();
    };
    // The magic is looked for at an offset because two formats start with a length or container
    // header: "WAVE" follows a four-byte tag and a four-byte size, thus 8, and "ftyp" follows a
    // four-byte box size, thus 4.
    struct Medium {
        int type;
        std::string magic;
        size_t magicAt;
    };
    for (const Medium& m : {Medium{2, "\x89PNG", 0}, Medium{3, "WAVE", 8}, Medium{6, "ftyp", 4},
                            Medium{9, "%PDF", 0}, Medium{4, "\x89PNG", 0}}) {
        SCOPED_TRACE(m.type);
        // For a type that never arrived, operator[] creates a null entry, and value() on null
        // throws, so a missing message still fails the test.
        const auto& body = byType[m.type];
        const std::string bytes = served(body.value("content", std::string()));
        EXPECT_EQ(bytes.substr(m.magicAt, m.magic.size()), m.magic);
        // (A location's snapshot carries no size.)
        if (m.type != 4) {
            // The default of -1 can equal no real size, so a message lacking fileSize fails here.
            EXPECT_EQ(static_cast<int64_t>(bytes.size()), body.value("fileSize", int64_t(-1)));
        }
    }
    // Sizes and lengths as the cells read them.
    EXPECT_EQ(byType[2].value("location_x", 0), 800);
    EXPECT_EQ(byType[2].value("location_y", 0), 600);
    EXPECT_EQ(byType[6].value("location_x", 0), 360);
    EXPECT_EQ(byType[6].value("location_y", 0), 640);
    EXPECT_EQ(byType[6].value("timeLen", 0), 2);
    EXPECT_EQ(byType[3].value("timeLen", 0), 3);
    EXPECT_EQ(byType[9].value("fileName", std::string()), "sample-document.pdf");
    EXPECT_FALSE(byType[4].value("objectId", std::string()).empty());
    // This field holds a whole number for the picture but is read as a double here; the default
    // 0.0 makes a missing field fail.
    EXPECT_NE(byType[4].value("location_x", 0.0), 0.0);
    EXPECT_EQ(byType[5].value("content", std::string()), "gif_01.gif");
    // The merged record: five message bodies as JSON texts, and a title.
    const auto merged = nlohmann::json::parse(byType[85].value("content", std::string()), nullptr, false);
    // The nesting has two levels: content is a text holding an array, and each element is again a
    // text that has to be parsed by itself.
    ASSERT_TRUE(merged.is_array());
    EXPECT_EQ(merged.size(), 5u);
    for (const auto& element : merged) {
        ASSERT_TRUE(element.is_string());
        const auto inner = nlohmann::json::parse(element.get<std::string>(), nullptr, false);
        EXPECT_EQ(inner.value("type", 0), 1);
    }
    EXPECT_FALSE(byType[85].value("objectId", std::string()).empty());
    // The quoting message carries the quoted one as JSON text in objectId, so it needs its own
    // parse.
    const auto quoted = nlohmann::json::parse(byType[94].value("objectId", std::string()), nullptr, false);
    EXPECT_TRUE(quoted.is_object() && quoted.contains("messageId"));
    EXPECT_EQ(byType[8].value("objectId", std::string()), std::to_string(alice.userId));
    EXPECT_EQ(byType[28].value("fileName", std::string()), "1");
    EXPECT_FALSE(byType[28].value("objectId", std::string()).empty());
    EXPECT_FALSE(byType[29].value("objectId", std::string()).empty());
    EXPECT_NE(byType[10].value("content", std::string()).find("待确认"), std::string::npos);
    // The value is 7 here, so this message cannot have raised the burning flag above, which asks
    // for exactly 1.
    EXPECT_EQ(byType[365].value("isReadDel", 0), 7);
    // The article's and the link's pictures are served too.
    for (int type : {80, 82}) {
        // A card's content is JSON text too, with the link in url and the picture's address in
        // img.
        const auto card = nlohmann::json::parse(byType[type].value("content", std::string()), nullptr, false);
        ASSERT_TRUE(card.is_object()) << type;
        EXPECT_FALSE(card.value("url", std::string()).empty());
        EXPECT_EQ(served(card.value("img", std::string())).substr(0, 4), "\x89PNG");
    }
}

TEST_F(DevServerSampleMessagesTest, CommandLineNamesBothUsers) {
    std::string error;
    const auto ok = parsed({"send-samples", "--from", "10000001", "--to", "10000002", "--xmpp-ca-file", "ca.pem"},
                           &error);
    ASSERT_TRUE(ok) << error;
    // sendSamples has to be tested before it is dereferenced, since a command line without the
    // command may leave it empty.
    ASSERT_TRUE(ok->sendSamples);
    EXPECT_EQ(ok->sendSamples->fromUserId, 10000001);
    EXPECT_EQ(ok->sendSamples->toUserId, 10000002);
    EXPECT_EQ(ok->sendSamples->xmppCaFile, "ca.pem");
    EXPECT_FALSE(parsed({"send-samples", "--from", "10000001"}, &error));
    // Both ids are given, so this refusal is about "x" not being a number, unlike the case above,
    // where --to is absent.
    EXPECT_FALSE(parsed({"send-samples", "--from", "x", "--to", "2"}, &error));
    EXPECT_FALSE(parsed({"--from", "1", "--to", "2"}, &error)) << "only with send-samples";
    EXPECT_FALSE(parsed({"send-samples", "--from", "1", "--to", "2", "--phone", "138"}, &error));
}

} // namespace
