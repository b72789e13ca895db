// The session's user database: the one connection and the file it names,
// the black list loaded with it, and the small user and message operations.

#include "../model/FriendTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "ZPSessionNotifications.h"

#include <filesystem>

namespace {

// Only builds the record in memory; nothing reaches the database until a test calls insert(). Each
// call returns a new object, so a test may go on changing its fields.
std::shared_ptr<QV_ZPMessageObject> textFrom(const std::string& from, const std::string& to, const std::string& id) {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = id;
    m->type = QV_ZPMessageObject::kTypeText;
    m->fromUserId = from;
    m->toUserId = to;
    m->content = "hello";
    m->setTimeSend(1700000000);
    return m;
}

// Counts every entry below the folder, directories included, so a stray folder shows up as well as
// a stray file. The error_code overloads keep it from throwing: an error ends the loop with the
// count so far, which is 0 when the folder cannot be opened at all.
std::size_t filesIn(const std::string& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

} // namespace

class SessionUserDbTest : public FriendStoreTest {};

TEST_F(SessionUserDbTest, TheSameUserReusesTheConnection) {
    auto& xmpp = ZPXMPP::sharedInstance();
    auto opened = xmpp.openUserDb("10070");
    ASSERT_TRUE(opened);
    // Compares pointers: asking again for the open user must return the same connection object,
    // not a second one on the same file.
    EXPECT_EQ(xmpp.openUserDb("10070"), opened);
    EXPECT_EQ(opened->path(), platform::AppPaths::documents() + "/10070.db");
}

TEST_F(SessionUserDbTest, AnIdThatCannotNameTheFileIsRefusedAndTouchesNoFile) {
    auto& xmpp = ZPXMPP::sharedInstance();
    auto held = xmpp.openUserDb(kMe);
    ASSERT_TRUE(held);
    // Taken after the database of kMe is open, so its own file is already counted and only a file
    // made for a refused id could change the number.
    const std::size_t before = filesIn(home());
    // The empty id is refused here while a user is signed in; the next test shows when it is
    // accepted. "../10050" would lead out of the documents folder. The "nul\0x" case needs its
    // length of 5, since without it the string would stop at "nul".
    for (const std::string& id : {std::string(), std::string("/"), std::string("../10050"), std::string(".."),
                                 std::string("a/b"), std::string("a..b"), std::string("."),
                                 std::string("x\\y"), std::string("n\nl"), std::string("nul\0x", 5),
                                 // User ids are numbers: a word, a sign or an exponent names no file.
                                 std::string("abc"), std::string("NOTANUMBER"), std::string("-1"), std::string("1e5"),
                                 std::string(" 10050")}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(xmpp.openUserDb(id), nullptr);
    }
    EXPECT_EQ(filesIn(home()), before);
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::documents() + "/.db"));
    // The connection in use stays as it was.
    EXPECT_EQ(xmpp.openUserDb(kMe), held);
}

TEST_F(SessionUserDbTest, WithNobodySignedInTheEmptyIdOpensTheScratchFileWithoutABlackList) {
    auto& xmpp = ZPXMPP::sharedInstance();
    ASSERT_TRUE(contact("20001", "Blocked", -1)->insert());
    // Going to another user first makes the next call a real change of database rather than a
    // reuse of a connection already held, so the list is read with the row just inserted.
    xmpp.openUserDb("10061");
    ASSERT_TRUE(xmpp.openUserDb(kMe));
    ASSERT_EQ(xmpp.blackList, std::vector<std::string>{"20001"});

    // The id is cleared both in the user object and in the stored defaults. With both gone, the
    // empty id that was refused above opens a file, and its name is just the ending: "/" + "" +
    // ".db".
    me()->userId.clear();
    platform::UserDefaults::standard().remove("myUserId");
    auto scratch = xmpp.openUserDb("");
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->path(), platform::AppPaths::documents() + "/.db");
    EXPECT_EQ(xmpp.blackList, std::vector<std::string>{"20001"}); // not reloaded
}

TEST_F(SessionUserDbTest, OpeningAnotherUsersDatabaseLoadsOnlyTheirBlackList) {
    auto& xmpp = ZPXMPP::sharedInstance();
    ASSERT_TRUE(contact("20001", "Blocked", -1)->insert());
    ASSERT_TRUE(contact("20002", "Friend", 2)->insert());
    // A contact is inserted for whoever me() names at that moment, so the id is switched for this
    // one row and put back before the databases are opened.
    me()->userId = "10060";
    ASSERT_TRUE(contact("20003", "Their block", -1)->insert());
    me()->userId = kMe;

    ASSERT_TRUE(xmpp.openUserDb(kMe));
    EXPECT_EQ(xmpp.blackList, std::vector<std::string>{"20001"});
    ASSERT_TRUE(xmpp.openUserDb("10060"));
    EXPECT_EQ(xmpp.blackList, std::vector<std::string>{"20003"});
    // Coming back to the first user shows that each change replaces the list: had it been appended
    // to, 20003 would still be in it. 20002 never appears because its status is 2, not -1.
    ASSERT_TRUE(xmpp.openUserDb(kMe));
    EXPECT_EQ(xmpp.blackList, std::vector<std::string>{"20001"});
}

TEST_F(SessionUserDbTest, GetUserIdIsTheTextBeforeTheFirstAt) {
    // The cut is at the first "@", so "a@b@c" gives "a" and "@localhost" gives an empty id.
    // Without an "@" the whole text comes back, even with a slash in it, as "localhost/resource"
    // shows.
    const std::pair<std::string, std::string> cases[] = {
        {"1000@localhost", "1000"},      {"1000", "1000"},   {"1000@localhost/pc", "1000"},
        {"a@b@c", "a"},                  {"@localhost", ""}, {"", ""},
        {"localhost/resource", "localhost/resource"},
    };
    for (const auto& [jid, id] : cases) EXPECT_EQ(ZPXMPP::getUserId(jid), id) << jid;
}

TEST_F(SessionUserDbTest, SaveFromUserAddsAMissingSenderOnlyOnce) {
    auto& xmpp = ZPXMPP::sharedInstance();
    auto m = textFrom("20010", kMe, "m1");
    m->fromUserName = "Bea";
    // The sender's name fills both the nickname and the description of the new row.
    xmpp.saveFromUser(m);
    auto row = me()->getUserById("20010");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userNickname, "Bea");
    EXPECT_EQ(row->userDescription, "Bea");

    // A known sender keeps the row it has.
    m->fromUserName = "Someone else";
    xmpp.saveFromUser(m);
    EXPECT_EQ(me()->getUserById("20010")->userNickname, "Bea");

    // The receiver's form, and a message without a party.
    m->toUserId = "20011";
    m->toUserName = "Cid";
    // The same message now serves for its other party: this call reads toUserId and toUserName,
    // while the sender fields are still set.
    xmpp.saveToUser(m);
    ASSERT_TRUE(me()->getUserById("20011"));
    EXPECT_EQ(me()->getUserById("20011")->userNickname, "Cid");
    const auto rows = rowCount();
    xmpp.saveFromUser(std::make_shared<QV_ZPMessageObject>());
    xmpp.saveFromUser(nullptr);
    EXPECT_EQ(rowCount(), rows);
}

TEST_F(SessionUserDbTest, AReadAndBurnNoticeDeletesItsMessage) {
    ZPXMPP::sharedInstance(); // observing from creation on
    auto m = textFrom("20010", kMe, "burn1");
    // The row has to exist first, or the final check would pass without anything having been
    // deleted.
    ASSERT_TRUE(m->insert());
    ASSERT_TRUE(m->haveTheMessage());

    // The payload is an int instead of a message, so the observer has to check the type before
    // using it, and the stored row must survive.
    platform::NotificationCenter::defaultCenter().post(zpsession::kReadDelNotification, 42); // no record: ignored
    EXPECT_TRUE(m->haveTheMessage());
    platform::post(zpsession::kReadDelNotification, m);
    EXPECT_FALSE(m->haveTheMessage());
}

TEST_F(SessionUserDbTest, FindAndDeleteAMessageOfAConversation) {
    auto& xmpp = ZPXMPP::sharedInstance();
    ASSERT_TRUE(textFrom("20010", kMe, "keep")->insert());
    ASSERT_TRUE(textFrom("20010", kMe, "gone")->insert());

    auto found = xmpp.findMessageWithUserId("20010", "gone");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->content, "hello");
    EXPECT_EQ(found->fromUserId, "20010");
    EXPECT_EQ(xmpp.findMessageWithUserId("20010", "none"), nullptr);
    EXPECT_EQ(xmpp.findMessageWithUserId("29999", "gone"), nullptr); // no such conversation

    // The result tells whether a row was removed, so the same call gives true once and then false.
    // "keep" lies in the same conversation and shows that only the named message goes.
    EXPECT_TRUE(xmpp.deleteMessageWithUserId("20010", "gone"));
    EXPECT_FALSE(xmpp.deleteMessageWithUserId("20010", "gone")); // nothing left to delete
    EXPECT_EQ(xmpp.findMessageWithUserId("20010", "gone"), nullptr);
    EXPECT_TRUE(xmpp.findMessageWithUserId("20010", "keep"));

    // A conversation id is a table name, never SQL.
    const std::string hostile = "20010\"; DROP TABLE friend; --";
    // The quote in the id would end a quoted table name and let the rest run as a statement. The
    // message id is one that exists, so the failure can only come from the conversation id.
    EXPECT_FALSE(xmpp.deleteMessageWithUserId(hostile, "keep"));
    EXPECT_EQ(xmpp.findMessageWithUserId(hostile, "keep"), nullptr);
    EXPECT_GE(rowCount(), 0); // "friend" is still there
    EXPECT_TRUE(xmpp.findMessageWithUserId("20010", "keep"));

    // Nobody signed in: nothing is looked at.
    me()->userId.clear();
    // "keep" was found just above, so the refusal comes from the cleared user id and not from a
    // missing row.
    EXPECT_FALSE(xmpp.deleteMessageWithUserId("20010", "keep"));
    EXPECT_EQ(xmpp.findMessageWithUserId("20010", "keep"), nullptr);
}
