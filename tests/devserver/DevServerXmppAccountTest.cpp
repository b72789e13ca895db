// A registered account reaches Prosody: the client's XMPP password (made
// from its password digest and the login reply's salt) logs in.

#include "DevServerTestSupport.h"

#include "ProsodyServer.h"
#include "XmppStream.h"

#include <gtest/gtest.h>

namespace {

class DevServerXmppAccountTest : public DevServerTest {};

TEST_F(DevServerXmppAccountTest, NewAccountLogsInToProsodyWithTheDerivedPassword) {
    ProsodyServer prosody;
    auto options = serverOptions();
    options.prosodyConfig = prosody.configFile();
    options.xmppDomain = prosody.domain();
    options.xmppHost = prosody.host();
    options.xmppPort = prosody.port();
    startServer(options);

    auto a = signedInAccount("13700000070", "Xena");
    ASSERT_EQ(a.salt.size(), 32u);
    const std::string p = md5(a.password);
    const std::string xmppPassword = md5(md5(a.salt + md5(p + a.salt)));

    // The XMPP stream ticks on the run loop's clock: back to real time.
    platform::RunLoop::main().setClock(std::make_shared<platform::SystemClock>());
    platform::XmppStream::Config c;
    c.host = prosody.host();
    c.port = prosody.port();
    c.domain = prosody.domain();
    c.jid = std::to_string(a.userId) + "@" + prosody.domain() + "/test";
    c.caFile = prosody.caFile();
    c.connectTimeout = kPatienceSeconds;
    for (const auto& [password, expectConnected] : {std::pair{xmppPassword, true}, std::pair{p, false}}) {
        c.password = password;
        platform::XmppStream stream(c);
        bool connected = false;
        std::optional<platform::XmppStream::DisconnectReason> lost;
        stream.onConnected = [&] { connected = true; };
        stream.onDisconnected = [&](platform::XmppStream::DisconnectReason r, const std::string&) { lost = r; };
        stream.connect();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return connected || lost.has_value(); },
                                                       kPatienceSeconds));
        EXPECT_EQ(connected, expectConnected);
        if (!expectConnected) {
            EXPECT_EQ(lost, platform::XmppStream::DisconnectReason::AuthenticationFailed);
        }
        stream.disconnect();
    }
}

} // namespace
