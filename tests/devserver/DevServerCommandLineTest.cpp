// zpchat-devserver --write-prosody-config and --write-rtmp-config: the
// configurations of the stack's Prosody and RTMP server for the very options
// the server is started with (scripts/run-server).

#include "DevServer.h"
#include "PercentEncoding.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Feeds argument lists to the development server's command line parser and checks what comes out,
// without starting a server. A filled result means the line was accepted; an empty one means it
// was refused, with the reason left in error. Accepted lines yield the server's options and, when
// asked for, a Prosody or RTMP configuration or a one-time command for a running server. The tests
// start from a small base of required flags and add the group in question. Files that flags point
// to are written into a scratch folder first, because the parser reads several of them while
// parsing.
std::optional<devserver::CommandLine> parsed(std::vector<std::string> args, std::string* error) {
    // The first argument stands for the program's name. It has to go in before the pointers below
    // are taken, since inserting moves the strings.
    args.insert(args.begin(), "zpchat-devserver");
    std::vector<char*> argv;
    // These pointers lead into args, this function's own copy, which outlives the parser's call.
    // Looping by reference matters: a copy of each string would leave its pointer dangling.
    for (auto& a : args) argv.push_back(a.data());
    // No null pointer closes the list, unlike the argv of main, so the count is its one bound.
    return devserver::parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(DevServerCommandLineTest, WritesTheProsodyConfigurationOfTheServersOwnOptions) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::string secretFile = folder.write("feed.secret", "0123456789abcdef0123456789abcdef\n");
    const std::vector<std::string> serve = {
        "--data", folder.path(), "--api-key", "k", "--host", "127.0.0.2", "--port", "18092",
        "--xmpp-domain", "example.test", "--xmpp-host", "127.0.0.3", "--xmpp-port", "15222",
        "--xmpp-http-port", "15280", "--prosody-config", folder.pathOf("prosody/prosody.cfg.lua"), "--feed-secret-file", secretFile};
    // The writing run takes the serving run's flags unchanged and adds its own, so the same list
    // describes both the server and the Prosody it talks to.
    std::vector<std::string> write = serve;
    write.insert(write.end(), {"--prosody-modules", "/stack/prosody-modules", "--prosody-certificates", "/certs",
                               "--write-prosody-config"});
    std::string error;

    const auto server = parsed(serve, &error);
    ASSERT_TRUE(server) << error;
    // Naming the configuration file with --prosody-config does not ask for it to be written; that
    // takes the separate flag.
    EXPECT_FALSE(server->prosodyConfig);
    // The server calls Prosody here, so the address is made of --xmpp-host and --xmpp-http-port.
    EXPECT_EQ(server->options.roomMessagesUrl, "http://127.0.0.3:15280/zin_room_messages/");

    const auto written = parsed(write, &error);
    ASSERT_TRUE(written) << error;
    ASSERT_TRUE(written->prosodyConfig);
    const devserver::ProsodyConfig& config = *written->prosodyConfig;
    // The folder is derived from the --prosody-config path by dropping the file name:
    // prosody/prosody.cfg.lua gives prosody.
    EXPECT_EQ(config.folder, folder.pathOf("prosody"));
    EXPECT_EQ(config.pluginPaths, std::vector<std::string>{"/stack/prosody-modules"});
    EXPECT_EQ(config.domain, "example.test");
    EXPECT_EQ(config.host, "127.0.0.3");
    EXPECT_EQ(config.port, 15222);
    // Key and certificate have fixed names inside the folder given by --prosody-certificates.
    EXPECT_EQ(config.serverKey, "/certs/server.key");
    EXPECT_EQ(config.serverCertificate, "/certs/server.pem");
    EXPECT_TRUE(config.roomIdentity);
    ASSERT_TRUE(config.stack);
    // This is the other direction: Prosody calls the server, so --host and --port make up the
    // address. The secret is handed over as the path of its file, not as its text.
    EXPECT_EQ(config.stack->archiveFeedUrl, "http://127.0.0.2:18092/internal/archive");
    EXPECT_EQ(config.stack->archiveFeedSecretFile, secretFile);
    EXPECT_EQ(config.stack->httpPort, 15280);
    const std::string text = devserver::prosodyConfigText(config);
    // The port and the module's name must survive into the text as well, since that is what
    // Prosody gets to read.
    EXPECT_NE(text.find("http_ports = { 15280 }"), std::string::npos) << text;
    EXPECT_NE(text.find("\"zin_room_messages\""), std::string::npos) << text;

    // Without a folder of modules or certificates there is nothing to write.
    for (const char* dropped : {"--prosody-modules", "--prosody-certificates"}) {
        SCOPED_TRACE(dropped);
        std::vector<std::string> partial = write;
        const auto at = std::find(partial.begin(), partial.end(), dropped);
        // The flag goes together with its value. Leaving the value behind would make a stray
        // argument, and the refusal could come from that instead.
        partial.erase(at, at + 2);
        EXPECT_FALSE(parsed(partial, &error));
        EXPECT_NE(error.find("--write-prosody-config needs"), std::string::npos) << error;
    }
}

TEST(DevServerCommandLineTest, VendorAppsTakeTheirIdsAndTheWeChatSecretFromItsFile) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    // The file ends in a line break, as text files do, and the option below must come out without
    // it; otherwise the break would become part of the secret.
    const std::string secretFile = folder.write("wechat.secret", "00112233445566778899aabbccddeeff\n");
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k"};
    std::string error;

    std::vector<std::string> args = base;
    args.insert(args.end(), {"--wechat-app-id", "wx0011", "--wechat-secret-file", secretFile, "--qq-app-id", "1101"});
    const auto server = parsed(args, &error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->options.weChatAppId, "wx0011");
    EXPECT_EQ(server->options.weChatAppSecret, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(server->options.qqAppId, "1101");

    // Starting again from the base drops the secret file. The id alone is refused at start-up, and
    // the message has to name the flag that is lacking.
    args = base;
    args.insert(args.end(), {"--wechat-app-id", "wx0011"});
    EXPECT_FALSE(parsed(args, &error)) << "a WeChat app needs its secret";
    EXPECT_NE(error.find("--wechat-secret-file"), std::string::npos) << error;
}

TEST(DevServerCommandLineTest, PartnerAppsComeFromTheirFile) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    // The base ends in a flag that still waits for its value, so each case completes it by adding
    // one path. It is not a valid line by itself.
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k", "--open-apps-file"};
    std::string error;

    // The second app leaves out the callback address and the certified mark, which are optional
    // and become an empty text and false.
    const std::string good = folder.write(
        "apps.json", R"([{"appId": "a1", "appSecret": "s1", "name": "One", "callbackUrl": "https://one.test/cb",
                          "certified": true},
                         {"appId": "a2", "appSecret": "s2", "name": "Two"}])");
    std::vector<std::string> args = base;
    args.push_back(good);
    const auto server = parsed(args, &error);
    ASSERT_TRUE(server) << error;
    const auto& apps = server->options.openApps;
    // The size is an ASSERT because the lines below index into the list.
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].appId, "a1");
    EXPECT_EQ(apps[0].appSecret, "s1");
    EXPECT_EQ(apps[0].name, "One");
    EXPECT_EQ(apps[0].callbackUrl, "https://one.test/cb");
    EXPECT_TRUE(apps[0].certified);
    EXPECT_EQ(apps[1].callbackUrl, "");
    EXPECT_FALSE(apps[1].certified);

    // Each text has one fault: an object in place of a list, a missing secret, a repeated id even
    // though name and secret differ, and a certified mark that is text and not a JSON boolean.
    for (const auto& [what, text] : {
             std::pair{"no list", R"({"appId": "a1"})"},
             std::pair{"no secret", R"([{"appId": "a1", "name": "One"}])"},
             std::pair{"an app twice", R"([{"appId": "a1", "appSecret": "s", "name": "x"},
                                           {"appId": "a1", "appSecret": "t", "name": "y"}])"},
             std::pair{"a certified text", R"([{"appId": "a1", "appSecret": "s", "name": "x", "certified": "yes"}])"},
         }) {
        args = base;
        args.push_back(folder.write("bad.json", text));
        EXPECT_FALSE(parsed(args, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(DevServerCommandLineTest, SignUpSwitchesTakeTheirFlags) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k"};
    std::string error;

    const auto defaults = parsed(base, &error);
    ASSERT_TRUE(defaults) << error;
    // The defaults are pinned because the second half sets other values: the last switch starts at
    // 2 and is set to 0, so the flag's effect cannot be mistaken for the default.
    EXPECT_FALSE(defaults->options.signUp.smsCodes);
    EXPECT_EQ(defaults->options.signUp.registerInviteCode, 0);
    EXPECT_EQ(defaults->options.signUp.regeditPhoneOrName, 2);

    std::vector<std::string> args = base;
    args.insert(args.end(), {"--sms-codes", "1", "--register-invite-code", "2", "--invite-codes", "A1,B2",
                             "--locating", "1", "--questions-open", "1", "--regedit-phone-or-name", "0"});
    const auto set = parsed(args, &error);
    ASSERT_TRUE(set) << error;
    const devserver::SignUpSwitches& s = set->options.signUp;
    EXPECT_TRUE(s.smsCodes);
    EXPECT_EQ(s.registerInviteCode, 2);
    // The codes are split at the commas and keep their order.
    EXPECT_EQ(s.inviteCodes, (std::vector<std::string>{"A1", "B2"}));
    EXPECT_TRUE(s.locating);
    EXPECT_EQ(s.questionsOpen, 1);
    EXPECT_EQ(s.regeditPhoneOrName, 0);

    // A switch takes no 2, a number no letters, and an empty entry between two commas spoils the
    // list instead of being skipped.
    for (const auto& [flag, value] : {std::pair{"--sms-codes", "2"}, std::pair{"--register-invite-code", "x"},
                                      std::pair{"--invite-codes", "A1,,B2"}}) {
        args = base;
        args.insert(args.end(), {flag, value});
        EXPECT_FALSE(parsed(args, &error)) << flag << " " << value;
        EXPECT_NE(error.find("bad value"), std::string::npos) << error;
    }
}

TEST(DevServerCommandLineTest, WritesTheRtmpServersConfigurationForItsOwnAddresses) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    constexpr const char* kSecret = "rtmp-callback-secret-of-the-tests";
    // A good address for the refusals further down whose fault lies elsewhere, in a missing secret
    // or an unfixed port.
    constexpr const char* kRtmpUrl = "rtmp://127.0.0.1:19350/live";
    // The constant has no line break but the file does, so the callback address below matches only
    // if the break was cut off.
    const std::string secretFile = folder.write("feed.secret", std::string(kSecret) + "\n");
    const std::vector<std::string> serve = {"--data",     folder.path(),       "--api-key", "k",
                                            "--host",     "127.0.0.2",         "--port",    "18092",
                                            "--rtmp-url", "rtmp://127.0.0.3:19351/live", "--feed-secret-file",
                                            secretFile};
    std::string error;
    const auto server = parsed(serve, &error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->options.rtmpUrl, "rtmp://127.0.0.3:19351/live");
    // An RTMP address makes the server use RTMP; a configuration is prepared only on request, by
    // the flag added next.
    EXPECT_FALSE(server->rtmpConfig);

    std::vector<std::string> write = serve;
    write.insert(write.end(), {"--write-rtmp-config", folder.pathOf("rtmp")});
    const auto written = parsed(write, &error);
    ASSERT_TRUE(written) << error;
    ASSERT_TRUE(written->rtmpConfig);
    const devserver::RtmpConfig& config = *written->rtmpConfig;
    EXPECT_EQ(config.folder, folder.pathOf("rtmp"));
    EXPECT_EQ(config.host, "127.0.0.3");
    EXPECT_EQ(config.port, 19351);
    // The RTMP server asks the development server about each publisher, so this address uses
    // --host and --port. The secret travels in the query and is percent-encoded for it.
    EXPECT_EQ(config.publishCheckUrl, "http://127.0.0.2:18092/internal/rtmp/publish?secret=" +
                                          platform::PercentEncoding::encode(kSecret));

    const std::string file = folder.pathOf("nginx.conf");
    ASSERT_TRUE(devserver::writeRtmpConfig(config, file));
    // The file contains the callback secret, so its owner alone may read it. The mask keeps the
    // permission bits for the comparison.
    EXPECT_EQ(zpchat::testing::fileMode(file) & 0777, 0600u);
    std::ostringstream text;
    // Streaming the buffer copies the whole file at once. The unnamed file stream lives until the
    // end of this statement, long enough for the copy.
    text << std::ifstream(file).rdbuf();
    // The lines may appear anywhere. The process id file belongs in the configured folder, while
    // the configuration itself may be written elsewhere, as it is here.
    for (const std::string& line : std::vector<std::string>{"listen 127.0.0.3:19351;", "access_log off;", "record off;", "live on;",
                                   "on_publish \"" + config.publishCheckUrl + "\";",
                                   "pid \"" + config.folder + "/nginx.pid\";"}) {
        EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
    }

    // The first five rows supply a good secret, so the address alone can be at fault: it needs the
    // rtmp scheme, an explicit port up to 65535 and exactly the application "live". In the last
    // row port 0 stands for any free port, which cannot be written into a callback address
    // beforehand.
    const struct {
        const char* what;
        std::vector<std::string> args;
    } refused[] = {
        {"not rtmp", {"--rtmp-url", "http://127.0.0.1:1935/live", "--feed-secret-file", secretFile}},
        {"no port", {"--rtmp-url", "rtmp://127.0.0.1/live", "--feed-secret-file", secretFile}},
        {"a port too large", {"--rtmp-url", "rtmp://127.0.0.1:99999/live", "--feed-secret-file", secretFile}},
        {"another application", {"--rtmp-url", "rtmp://127.0.0.1:1935/vod", "--feed-secret-file", secretFile}},
        {"a stream name after it", {"--rtmp-url", "rtmp://127.0.0.1:1935/live/x", "--feed-secret-file", secretFile}},
        {"no secret for the callback", {"--rtmp-url", kRtmpUrl}},
        {"a configuration without the server", {"--write-rtmp-config", folder.pathOf("rtmp")}},
        {"a configuration for any port",
         {"--port", "0", "--rtmp-url", kRtmpUrl, "--feed-secret-file", secretFile, "--write-rtmp-config", "/x"}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // The required flags come first in each round, so a row is not refused merely for lacking
        // them.
        std::vector<std::string> args = {"--data", folder.path(), "--api-key", "k"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_FALSE(parsed(args, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DevServerCommandLineTest, TheConferencePortAndTheEndCommand) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::string secretFile = folder.write("feed.secret", "0123456789abcdef0123456789abcdef\n");
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k"};
    std::string error;

    EXPECT_FALSE(parsed(base, &error)->options.conferencePort);
    auto args = base;
    args.insert(args.end(), {"--conference-port", "0"});
    // Port 0 is accepted and means the same as leaving the flag out; it is not a request for any
    // free port.
    EXPECT_FALSE(parsed(args, &error)->options.conferencePort) << "0 is none";
    args = base;
    // The command is a bare word among the flags, and it needs the conference port and the secret
    // file beside its room, as the refusals below show.
    args.insert(args.end(), {"--conference-port", "18094", "--feed-secret-file", secretFile, "end-conference",
                             "--room", "all-hands"});
    const auto ending = parsed(args, &error);
    ASSERT_TRUE(ending) << error;
    EXPECT_EQ(ending->options.conferencePort, 18094);
    EXPECT_EQ(ending->endConference, "all-hands");
    // Commands exclude each other: asking for the end of a conference must not set off the sending
    // of samples.
    EXPECT_FALSE(ending->sendSamples);

    // problem is a piece of the expected message, so a line refused for some other reason does not
    // pass.
    struct Case {
        std::vector<std::string> extra;
        std::string problem;
    };
    // 65536 is one more than the highest port. In the last row --from belongs to a different
    // command, and the surplus flag is answered with the same usage message as a missing room.
    for (const auto& c : {Case{{"--conference-port", "65536"}, "bad value"},
                          Case{{"--conference-port", "18094", "--feed-secret-file", secretFile, "end-conference"},
                               "needs --room"},
                          Case{{"--feed-secret-file", secretFile, "end-conference", "--room", "r"},
                               "needs --conference-port"},
                          Case{{"--conference-port", "18094", "--feed-secret-file", secretFile, "end-conference",
                                "--room", "r", "--from", "1"},
                               "needs --room"}}) {
        args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_FALSE(parsed(args, &error)) << c.problem;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(DevServerCommandLineTest, TheLiveRoomCommandsOfTheRunningServer) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::string secretFile = folder.write("feed.secret", "0123456789abcdef0123456789abcdef\n");
    // The secret file is part of this base because the commands depend on it; the check at the end
    // leaves it out.
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k", "--feed-secret-file", secretFile};
    const std::string discover = R"([{"discoverNum":9,"discoverName":"Games","discoverLinkURL":"http://x/g"}])";
    const std::string discoverFile = folder.write("discover.json", discover);
    // The entry has a name but no number. The list is therefore examined while parsing, before
    // anything would be sent to the server.
    const std::string notDiscover = folder.write("not-discover.json", R"([{"discoverName":"no number"}])");
    std::string error;
    // The fields are compared as a list, so their order counts along with their names and values.
    struct Case {
        std::vector<std::string> extra;
        std::string name; // empty: refused
        std::vector<std::pair<std::string, std::string>> fields;
    };
    // Yuan are turned into hundredths: 0.99 gives 99, 1.5 gives 150 and 12.5 gives 1250, while
    // 0.999 and "1." are refused, not rounded. --change takes a sign, so -8.5 becomes -850, but
    // --yuan refuses -1. An order must cost more than 0, whereas coins may be set to 0. Optional
    // flags such as --desc, --order and --change add a field only when given. A flag that belongs
    // to another command is refused instead of ignored, and so are a flag without its command and
    // two commands in one line.
    for (const auto& c : {
             Case{{"set-balance", "--user", "7", "--yuan", "100"}, "set-balance", {{"userId", "7"}, {"cents", "10000"}}},
             Case{{"set-balance", "--user", "7", "--yuan", "0.99"}, "set-balance", {{"userId", "7"}, {"cents", "99"}}},
             Case{{"set-balance", "--user", "7", "--yuan", "1.5"}, "set-balance", {{"userId", "7"}, {"cents", "150"}}},
             Case{{"disable-live-room", "--room", "ab12"}, "disable-live-room", {{"roomId", "ab12"}}},
             Case{{"set-balance", "--user", "7", "--yuan", "0.999"}, "", {}},
             Case{{"set-balance", "--user", "7", "--yuan", "-1"}, "", {}},
             Case{{"set-balance", "--user", "7", "--yuan", "1."}, "", {}},
             Case{{"set-balance", "--yuan", "1"}, "", {}},
             Case{{"disable-live-room"}, "", {}},
             Case{{"disable-live-room", "--room", "r", "--user", "7"}, "", {}},
             Case{{"--yuan", "1"}, "", {}},
             Case{{"post-samples", "--from", "7"}, "post-samples", {{"userId", "7"}}},
             Case{{"post-samples"}, "", {}},
             Case{{"post-samples", "--from", "7", "--to", "8"}, "", {}},
             Case{{"post-samples", "--from", "7", "set-balance", "--user", "7", "--yuan", "1"}, "", {}},
             Case{{"set-discover", "--file", discoverFile}, "set-discover", {{"list", discover}}},
             Case{{"set-discover", "--file", notDiscover}, "", {}},
             Case{{"set-discover", "--file", folder.path() + "/missing.json"}, "", {}},
             Case{{"set-discover"}, "", {}},
             Case{{"post-samples", "--from", "7", "--file", discoverFile}, "", {}},
             Case{{"make-order", "--app", "PartnerApp", "--yuan", "12.5"}, "make-order",
                  {{"appId", "PartnerApp"}, {"fen", "1250"}}},
             Case{{"make-order", "--app", "PartnerApp", "--yuan", "3", "--desc", "Tickets"}, "make-order",
                  {{"appId", "PartnerApp"}, {"fen", "300"}, {"desc", "Tickets"}}},
             Case{{"make-order", "--app", "PartnerApp"}, "", {}},
             Case{{"make-order", "--yuan", "1"}, "", {}},
             Case{{"make-order", "--app", "PartnerApp", "--yuan", "0"}, "", {}},
             Case{{"set-balance", "--user", "7", "--yuan", "1", "--app", "PartnerApp"}, "", {}},
             Case{{"block-url", "--url", "http://127.0.0.1:8092/samples/web/blocked.html"}, "block-url",
                  {{"url", "http://127.0.0.1:8092/samples/web/blocked.html"}}},
             Case{{"block-url"}, "", {}},
             Case{{"reports"}, "reports", {}},
             Case{{"reports", "--url", "http://a/"}, "", {}},
             Case{{"reports", "--who", "ann"}, "", {}},
             Case{{"post-samples", "--from", "7", "--url", "http://a/"}, "", {}},
             Case{{"money", "--who", "ann"}, "money", {{"user", "ann"}}},
             Case{{"money", "--who", "13800000001", "--change", "+100.00"}, "money",
                  {{"user", "13800000001"}, {"fen", "10000"}}},
             Case{{"money", "--who", "7", "--change", "-8.5"}, "money", {{"user", "7"}, {"fen", "-850"}}},
             Case{{"money"}, "", {}},
             Case{{"money", "--who", "ann", "--change", "1.234"}, "", {}},
             Case{{"money", "--who", "ann", "--change", "ten"}, "", {}},
             Case{{"money", "--who", "ann", "--user", "7"}, "", {}},
             Case{{"--change", "+1"}, "", {}},
             Case{{"confirm-bank-order", "--who", "ann"}, "confirm-bank-order", {{"user", "ann"}}},
             Case{{"confirm-bank-order"}, "", {}},
             Case{{"confirm-bank-order", "--who", "ann", "--change", "+1"}, "", {}},
             Case{{"approve-withdrawal", "--who", "ann"}, "approve-withdrawal", {{"user", "ann"}}},
             Case{{"refuse-withdrawal", "--who", "7"}, "refuse-withdrawal", {{"user", "7"}}},
             Case{{"refuse-withdrawal"}, "", {}},
             Case{{"approve-withdrawal", "--who", "ann", "--change", "+1"}, "", {}},
             Case{{"release-coins", "--who", "ann"}, "release-coins", {{"user", "ann"}}},
             Case{{"release-coins", "--who", "7", "--order", "CZ17000000001a2b"}, "release-coins",
                  {{"user", "7"}, {"ordernum", "CZ17000000001a2b"}}},
             Case{{"release-coins"}, "", {}},
             Case{{"release-coins", "--who", "ann", "--coins", "5"}, "", {}},
             Case{{"set-coins", "--who", "ann", "--coins", "60"}, "set-coins", {{"user", "ann"}, {"coins", "60"}}},
             Case{{"set-coins", "--who", "ann", "--coins", "0"}, "set-coins", {{"user", "ann"}, {"coins", "0"}}},
             Case{{"set-coins", "--who", "ann"}, "", {}},
             Case{{"set-level", "--who", "ann", "--level", "2"}, "set-level", {{"user", "ann"}, {"vip", "2"}}},
             Case{{"set-level", "--who", "ann"}, "", {}},
             Case{{"set-level", "--who", "ann", "--level", "-1"}, "", {}},
             Case{{"set-level", "--who", "ann", "--count", "2"}, "", {}},
             Case{{"make-pass-cards", "--who", "ann", "--count", "3"}, "make-pass-cards",
                  {{"user", "ann"}, {"count", "3"}}},
             Case{{"make-pass-cards", "--who", "ann"}, "", {}},
             Case{{"money", "--who", "ann", "--level", "1"}, "", {}},
             Case{{"set-coins", "--who", "ann", "--coins", "-1"}, "", {}},
             Case{{"set-coins", "--who", "ann", "--coins", "1.5"}, "", {}},
             Case{{"set-coins", "--who", "ann", "--coins", "5", "--order", "x"}, "", {}},
             Case{{"money", "--who", "ann", "--order", "x"}, "", {}},
             Case{{"--coins", "5"}, "", {}},
         }) {
        auto args = base;
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto line = parsed(args, &error);
        SCOPED_TRACE(args.back());
        // Refused rows end here. Their message is not compared, because the reasons differ from
        // row to row.
        if (c.name.empty()) {
            EXPECT_FALSE(line);
            continue;
        }
        ASSERT_TRUE(line) << error;
        ASSERT_TRUE(line->stackCommand);
        EXPECT_EQ(line->stackCommand->name, c.name);
        // The names sent are not those typed: --who becomes user, --level becomes vip and --user
        // becomes userId. Renaming a flag must leave these fields as they are.
        EXPECT_EQ(line->stackCommand->fields, c.fields);
    }
    // The very command of the table's first kind, now without the secret file. It is refused while
    // parsing, with a message naming the flag.
    EXPECT_FALSE(parsed({"--data", folder.path(), "--api-key", "k", "set-balance", "--user", "7", "--yuan", "1"}, &error));
    EXPECT_NE(error.find("--feed-secret-file"), std::string::npos) << error;
}

TEST(DevServerCommandLineTest, OpenClusterIsOffUnlessAskedFor) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k"};
    std::string error;
    EXPECT_FALSE(parsed(base, &error)->options.openCluster);
    // The flag takes a value, so "off" can be written out as well as left to the default.
    for (const auto& [value, on] : {std::pair{"1", true}, std::pair{"0", false}}) {
        auto args = base;
        args.insert(args.end(), {"--open-cluster", value});
        const auto result = parsed(args, &error);
        ASSERT_TRUE(result) << error;
        EXPECT_EQ(result->options.openCluster, on);
    }
    auto args = base;
    // Anything but 0 and 1 is an error; a 2 does not count as on.
    args.insert(args.end(), {"--open-cluster", "2"});
    EXPECT_FALSE(parsed(args, &error));
    EXPECT_NE(error.find("bad value"), std::string::npos) << error;
}

TEST(DevServerCommandLineTest, TheObjectStorageKindIsTheSecondUnlessAskedFor) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    // Object storage is switched on in the base, so the kind is the one thing that varies below.
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k", "--object-storage", "1"};
    std::string error;
    EXPECT_EQ(parsed(base, &error)->options.objectStorageKind, 2);
    // A kind of 0 in this table marks a value to be refused; the parser does not produce it. The
    // refused values 0 and 3 lie directly beside the two valid ones.
    for (const auto& [value, kind] : {std::pair{"1", 1}, std::pair{"2", 2}, std::pair{"3", 0}, std::pair{"0", 0}}) {
        SCOPED_TRACE(value);
        auto args = base;
        args.insert(args.end(), {"--object-storage-kind", value});
        const auto result = parsed(args, &error);
        if (kind == 0) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result) << error;
        // Choosing a kind must leave the storage itself switched on.
        EXPECT_TRUE(result->options.objectStorage);
        EXPECT_EQ(result->options.objectStorageKind, kind);
    }
}

TEST(DevServerCommandLineTest, TheWalletSwitchesAndLimitsOfTheConfiguration) {
    const zpchat::testing::ScratchFolder folder("zpchat-devserver-cli");
    const std::vector<std::string> base = {"--data", folder.path(), "--api-key", "k"};
    std::string error;
    const auto plain = parsed(base, &error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->options.wallet.weChatPay || plain->options.wallet.withdrawToAdmin);
    // Comparing doubles for equality works here because 0.6 on both sides is the same nearest
    // value, and 1.5 further down is exact.
    EXPECT_EQ(plain->options.wallet.transferRatePercent, 0.6);

    auto args = base;
    // One flag carries the switches as a list of names, in which a switch is turned on by being
    // named.
    args.insert(args.end(), {"--pay-switches", "wechat-pay,withdraw-to-admin", "--transfer-rate", "1.5",
                             "--min-withdraw", "10.50", "--max-red-packet", "500"});
    const auto set = parsed(args, &error);
    ASSERT_TRUE(set) << error;
    const auto& w = set->options.wallet;
    EXPECT_TRUE(w.weChatPay && w.withdrawToAdmin);
    // The six switches that were not named have to stay off, so the list sets single switches and
    // not a whole group.
    EXPECT_FALSE(w.aliPay || w.yunPay || w.hmPay || w.hmWithdraw || w.aliWithdraw || w.weChatWithdraw);
    EXPECT_EQ(w.transferRatePercent, 1.5);
    // The limit is kept as text but brought into a standard form: "10.50" loses its final zero and
    // becomes "10.5", while "500" stays as typed.
    EXPECT_EQ(w.minWithdrawToAdmin, "10.5");
    EXPECT_EQ(w.maxSendRedPacketAmount, "500");

    // One unknown name spoils the whole list, although ali-pay in it is valid. A rate of 101
    // percent is too high, and 1.234 has more decimals than the two a yuan amount can have.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--pay-switches", "ali-pay,bitcoin"},
                                               {"--transfer-rate", "101"},
                                               {"--min-withdraw", "1.234"}}) {
        auto wrong = base;
        wrong.insert(wrong.end(), bad.begin(), bad.end());
        // Each row is a flag followed by its value, so the second entry tells in a failure which
        // value got through.
        EXPECT_FALSE(parsed(wrong, &error)) << bad[1];
    }
}

} // namespace
