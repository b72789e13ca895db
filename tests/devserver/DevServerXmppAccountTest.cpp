// A registered account reaches Prosody: the client's XMPP password (made
// from its password digest and the login reply's salt) logs in.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

namespace {

class DevServerXmppAccountTest : public DevServerProsodyTest {};

TEST_F(DevServerXmppAccountTest, NewAccountLogsInToProsodyWithTheDerivedPassword) {
    auto a = signedInAccount("13700000070", "Xena");
    ASSERT_EQ(a.salt.size(), 32u);
    EXPECT_EQ(xmppLogsIn(a.userId, xmppPasswordOf(a.password, a.salt)), true);
    EXPECT_EQ(xmppLogsIn(a.userId, md5(a.password)), false) << "the bare digest is not the XMPP password";
}

} // namespace
