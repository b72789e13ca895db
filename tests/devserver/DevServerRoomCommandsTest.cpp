// `send-samples --room`: room commands and a strong notice sent by the room
// itself, through a real Prosody with the stack's room control, to a
// member's client; only the room's owner gets the room to speak, on the
// API server's data and on the XMPP server alike.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Has a room speak in its own name and checks what a member's client receives. Accounts and the
// room are first made on the API server, then the same room is created and joined over XMPP,
// because sending needs the room in both places. sendSampleMessages checks the sender's role and
// sends the commands, and the member's client collects them in fromRoom. The remaining tests need
// no running Prosody: they cover the command line that fills the same SampleMessages and the text
// of Prosody's configuration.
constexpr const char* kRoomControlNs = "urn:zin:test:room-control";

class DevServerRoomCommandsTest : public DevServerTest {
protected:
    // Prosody is started before the API server, whose options are built from the running instance.
    void SetUp() override {
        DevServerTest::SetUp();
        ProsodyServer::Options options;
        options.roomControl = true;
        prosody = std::make_unique<ProsodyServer>(options);
        startServer(withProsody(serverOptions(), *prosody));
        // The exchange with Prosody takes real time, so the run loop has to go by the system
        // clock.
        platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    }
    // The clients were built on *prosody, so they go first and Prosody goes last, after the base
    // class has cleaned up.
    void TearDown() override {
        owner.reset();
        member.reset();
        DevServerTest::TearDown();
        prosody.reset();
    }
    // Keeps the main run loop turning while it waits, for at most kPatienceSeconds; callers assert
    // the result, so a timeout ends the test at that step.
    bool wait(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done, kPatienceSeconds); }
    // Fills in the room and its commands for one sender. The target matters to the commands aimed
    // at a member, such as "mute".
    devserver::SampleMessages commands(const Account& from, const Account& to, std::vector<std::string> names) {
        devserver::SampleMessages s;
        s.fromUserId = from.userId;
        s.toUserId = to.userId;
        s.xmppCaFile = prosody->caFile();
        s.roomJid = kRoom;
        s.roomCommands = std::move(names);
        return s;
    }

    // The same id is the room's jid on the API server and its name on the XMPP server, which ties
    // the two together.
    static constexpr const char* kRoom = "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a";
    std::unique_ptr<ProsodyServer> prosody;
    std::unique_ptr<RoomCommandsClient> owner, member;
};

TEST_F(DevServerRoomCommandsTest, TheRoomSendsTheOwnersCommandsToItsMembers) {
    auto bob = signedInAccount("13700000101", "Bob");
    auto carol = signedInAccount("13700000102", "Carol");
    // Alice signs in last, so the room is added with her token and belongs to her.
    auto alice = signedInAccount("13700000100", "Alice");
    auto created = send("room/add", {{"jid", kRoom},
                                     {"name", "Team"},
                                     {"text", nlohmann::json::array({bob.userId, carol.userId}).dump()},
                                     {"access_token", tokenField()}});
    ASSERT_EQ(created.kind, "success") << created.dict.dump();
    const std::string roomId = created.dict.value("id", std::string());
    ASSERT_FALSE(roomId.empty()) << created.dict.dump();

    // Alice's client makes the room on the XMPP server (its owner there);
    // Bob's joins it.
    owner = std::make_unique<RoomCommandsClient>(*prosody, alice.userId, xmppPasswordOf(alice.password, alice.salt),
                                                 kRoom);
    ASSERT_TRUE(wait([&] { return owner->connected; }));
    bool configured = false;
    // Waits until the room is configured before Bob joins, so he enters a room that is already set
    // up.
    owner->room->createAndConfigure({}, [&](bool ok) { configured = ok; });
    ASSERT_TRUE(wait([&] { return configured; }));
    member = std::make_unique<RoomCommandsClient>(*prosody, bob.userId, xmppPasswordOf(bob.password, bob.salt), kRoom);
    ASSERT_TRUE(wait([&] { return member->connected; }));
    member->room->join();
    ASSERT_TRUE(wait([&] { return member->joined; }));

    // Carol is a plain member: the API server's data refuses her.
    std::string error;
    // Carol gives her own correct password, so her role in the room is what stops her. The text of
    // the error is checked to make sure of that.
    EXPECT_FALSE(devserver::sendSampleMessages(dev->options(), commands(carol, bob, {"mute-all"}), carol.password,
                                               &error));
    EXPECT_NE(error.find("not an owner or administrator"), std::string::npos) << error;

    const double before = serverTime.load();
    ASSERT_TRUE(devserver::sendSampleMessages(dev->options(), commands(alice, bob, {"mute-all", "mute", "admin", "notice"}),
                                              alice.password, &error))
        << error;
    // Waits for at least four, then asserts exactly four. That also shows that Carol's refused
    // attempt put nothing into the room.
    ASSERT_TRUE(wait([&] { return member->fromRoom.size() >= 4; }));
    ASSERT_EQ(member->fromRoom.size(), 4u);
    std::vector<int> types;
    for (const auto& body : member->fromRoom) {
        ASSERT_TRUE(body.is_object());
        types.push_back(body.value("type", 0));
        // objectId carries the room's jid and fileName the API server's room id. The sender named
        // inside is Alice, although the room itself delivers the message.
        EXPECT_EQ(body.value("objectId", std::string()), kRoom);
        EXPECT_EQ(body.value("fileName", std::string()), roomId);
        EXPECT_EQ(body.value("fromUserId", std::string()), std::to_string(alice.userId));
    }
    // In the order asked for: mute-all is 920, mute 906, admin 913 and notice 10.
    EXPECT_EQ(types, (std::vector<int>{920, 906, 913, 10}));
    // Mute-all with an end time ahead; the member's own mute names him.
    EXPECT_GT(std::stod(member->fromRoom[0].value("content", std::string("0"))), before);
    // The default "x" makes a missing field fail: toUserId must be there and be empty, since the
    // command is for the whole room.
    EXPECT_EQ(member->fromRoom[0].value("toUserId", std::string("x")), "");
    EXPECT_EQ(member->fromRoom[1].value("toUserId", std::string()), std::to_string(bob.userId));
    EXPECT_EQ(member->fromRoom[1].value("toUserName", std::string()), "Bob");
    EXPECT_EQ(member->fromRoom[2].value("content", std::string()), "1");
    // The content is itself JSON held in a string. With exceptions off, bad text gives a value
    // that is not an object, and the next assertion catches it.
    const auto notice = nlohmann::json::parse(member->fromRoom[3].value("content", std::string()), nullptr, false);
    ASSERT_TRUE(notice.is_object());
    EXPECT_EQ(notice.value("noticeType", 0), 1);
    EXPECT_EQ(notice.value("userId", std::string()), std::to_string(alice.userId));
    EXPECT_FALSE(notice.value("text", std::string()).empty());

    // The XMPP server itself lets nobody but the room's owner (or an
    // administrator) make it speak: Bob asking directly is refused.
    auto command = platform::XmlElement::message("normal", prosody->mucDomain(), "by-bob");
    // Goes to the conference domain, with the room named in an attribute, instead of to the room's
    // own address.
    auto asked = command.addChild("send", kRoomControlNs);
    asked.setAttribute("room", kRoom);
    asked.setAttribute("id", "by-bob");
    asked.setText(R"({"type":903})");
    member->stream->send(command);
    // The refusal comes back to Bob directly as an error under the id he sent.
    ASSERT_TRUE(wait([&] {
        for (const auto& m : member->direct)
            if (m.id() == "by-bob" && m.type() == "error") return true;
        return false;
    }));
    // Still the four from before, so the refused command did not reach the room.
    EXPECT_EQ(member->fromRoom.size(), 4u);
}

TEST_F(DevServerRoomCommandsTest, CommandLineTakesTheRoomAndItsCommands) {
    const auto parse = [&](std::vector<std::string> args, std::string* error) {
        // The fixed arguments are inserted before any pointer is taken, since inserting would move
        // the strings that argv points into.
        args.insert(args.begin(), {"zpchat-devserver", "--data", dataFolder, "--api-key", "k", "send-samples"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return devserver::parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
    };
    std::string error;
    auto all = parse({"--from", "10000001", "--room", kRoom, "--to", "10000002"}, &error);
    ASSERT_TRUE(all && all->sendSamples) << error;
    EXPECT_EQ(all->sendSamples->roomJid, kRoom);
    // Without --room-commands the full list is taken, and --to is given because some of those
    // commands need a member.
    EXPECT_EQ(all->sendSamples->roomCommands, devserver::roomSampleCommandNames());
    // Neither mute-all nor notice is aimed at one member, so --to may be left out.
    auto some = parse({"--from", "10000001", "--room", kRoom, "--room-commands", "mute-all,notice"}, &error);
    ASSERT_TRUE(some && some->sendSamples) << error;
    EXPECT_EQ(some->sendSamples->roomCommands, (std::vector<std::string>{"mute-all", "notice"}));
    EXPECT_FALSE(parse({"--from", "10000001", "--room", kRoom, "--room-commands", "mute"}, &error))
        << "a member command without --to";
    // An unknown command name is refused while parsing, before anything is sent.
    EXPECT_FALSE(parse({"--from", "10000001", "--room", kRoom, "--room-commands", "dissolve"}, &error));
    // Room commands without --room are refused, even with a valid --to.
    EXPECT_FALSE(parse({"--from", "10000001", "--to", "10000002", "--room-commands", "notice"}, &error));
}

TEST(DevServerRoomControlConfig, TheStacksProsodyLetsOnlyManagersCommandTheRooms) {
    devserver::ProsodyConfig config;
    // The module stays out unless asked for. Its name is also the start of the managers-only
    // setting, so this search rules out both.
    EXPECT_EQ(devserver::prosodyConfigText(config).find("zin_room_control"), std::string::npos);
    config.roomControl = true;
    const std::string text = devserver::prosodyConfigText(config);
    const auto component = text.find("Component \"muc.localhost\"");
    ASSERT_NE(component, std::string::npos);
    // The search starts at the conference component, so the module and its setting must stand
    // after that line; an entry further up would not count.
    EXPECT_NE(text.find("\"zin_room_control\"", component), std::string::npos);
    EXPECT_NE(text.find("zin_room_control_managers_only = true", component), std::string::npos);
}

} // namespace
