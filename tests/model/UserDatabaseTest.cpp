// The session's one connection to the user's database, and the black list it
// loads from the friend table when it opens a user's file.

#include "FriendTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"

class UserDatabaseTest : public FriendStoreTest {};

TEST_F(UserDatabaseTest, TheSameUserReusesTheConnectionAnotherOpensItsOwnFile) {
    auto& xmpp = ZPXMPP::sharedInstance();
    auto opened = xmpp.openUserDb("10070");
    ASSERT_TRUE(opened);
    EXPECT_EQ(xmpp.openUserDb("10070"), opened);
    EXPECT_TRUE(platform::FileSystem::exists(platform::AppPaths::documents() + "/10070.db"));

    // The signed-in user's black list, and another user's.
    ASSERT_TRUE(contact("20001", "Blocked", -1)->insert());
    ASSERT_TRUE(contact("20002", "Friend", 2)->insert());
    me()->userId = "10060";
    ASSERT_TRUE(contact("20003", "Other's block", -1)->insert());
    clock->advance(1); // the newer one first
    ASSERT_TRUE(contact("20004", "Other's block 2", -1)->insert());

    auto first = xmpp.openUserDb("10050");
    EXPECT_EQ(xmpp.blackList, std::vector<std::string>{"20001"});
    auto second = xmpp.openUserDb("10060");
    EXPECT_NE(first, second);
    EXPECT_EQ(xmpp.blackList, (std::vector<std::string>{"20004", "20003"}));
    EXPECT_EQ(second->path(), platform::AppPaths::documents() + "/10060.db");

    // Loading another user's list does not move the connection back.
    me()->userId = "10050";
    EXPECT_EQ(xmpp.openUserDb("10060"), second);
    EXPECT_EQ(xmpp.blackList, (std::vector<std::string>{"20004", "20003"}));
}
