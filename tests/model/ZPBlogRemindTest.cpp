// Friend-circle reminders: the record made from a received reminder message
// and the store in "remind_blog" of the signed-in user's database, on a real
// file.

#include "ZPBlogRemind.h"

#include "StoreTestSupport.h"

#include "Database.h"
#include "QV_ZPMessageObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// Tests send reminders in through receive() and read them back through store(), or with plain SQL
// on db() where the table itself matters. Both follow me()->userId, so changing that id moves a
// test to another user's file.
class BlogRemindTest : public StoreTest {
protected:
    static Msg reminderMessage(int type, const std::string& messageId, const std::string& from,
                               const std::string& objectId) {
        Msg m;
        m.type = type;
        m.messageId = messageId;
        m.fromUserId = from;
        m.fromUserName = "Name of " + from;
        m.toUserId = "10050";
        m.toUserName = "";
        m.content = "nice picture";
        m.objectId = objectId;
        // The same time goes into each message, so the order of a fetched list can't come from it.
        // The half second has an exact binary form, which lets the test compare the stored value
        // with ==.
        m.timeSend = 1700000123.5;
        return m;
    }
    // fromObject() then insertObj(), as the session does for each reminder.
    static bool receive(int type, const std::string& messageId, const std::string& from,
                        const std::string& objectId = "post-1,2,http://img.example/p1.jpg") {
        // A new record for each message, so no field is carried over from the one before. A false
        // result can mean a duplicate, a refused write or no signed-in user; tests tell these
        // apart by the rows.
        ZPBlogRemind r;
        r.fromObject(reminderMessage(type, messageId, from, objectId));
        return r.insertObj();
    }
    static std::vector<std::string> messageIds(const ZPBlogRemind::RemindList& reminds) {
        std::vector<std::string> ids;
        // A record without a message id shows as "-", so it still takes its place in the compared
        // list.
        for (const auto& r : reminds) ids.push_back(r->messageId.value_or("-"));
        return ids;
    }
    static ZPBlogRemind& store() { return ZPBlogRemind::sharedInstance(); }
    static int64_t rowCount() {
        // Plain SQL does not create the table, so a store operation has to come first.
        auto rs = db()->executeQuery("SELECT COUNT(*) FROM remind_blog");
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
};

TEST_F(BlogRemindTest, FetchingFromADatabaseWithoutTheTableCreatesItEmpty) {
    // Makes sure that it is the fetch below that creates the table.
    ASSERT_FALSE(db()->tableExists("remind_blog"));
    EXPECT_TRUE(store().doFetch().empty());
    EXPECT_TRUE(db()->tableExists("remind_blog"));
    auto rs = db()->executeQuery("PRAGMA table_info(remind_blog)");
    // table_info lists columns in table order, so the comparison fixes their order as well. A 0 in
    // the last place means the column is not part of a primary key.
    std::vector<std::tuple<std::string, std::string, int>> columns; // name, type, primary key
    while (rs.next())
        columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.intForColumn("pk"));
    const std::vector<std::tuple<std::string, std::string, int>> expected = {
        {"objectId", "VARCHAR", 0}, {"fromUserId", "VARCHAR", 0}, {"fromUserName", "VARCHAR", 0},
        {"messageId", "VARCHAR", 0}, {"url", "VARCHAR", 0},       {"toUserId", "VARCHAR", 0},
        {"toUserName", "VARCHAR", 0}, {"content", "VARCHAR", 0},  {"type", "INTEGER", 0},
        {"msgType", "INTEGER", 0},   {"timeSend", "DATETIME", 0}, {"isRead", "INTEGER", 0},
    };
    EXPECT_EQ(columns, expected);
    EXPECT_TRUE(store().doFetchUnread().empty());
}

TEST_F(BlogRemindTest, AReminderMessageBecomesARecordAndComesBackTheSame) {
    Msg m = reminderMessage(Msg::kTypeBlogComment, "c-1", "20001", "post-9,4,http://v.example/a.mp4");
    m.toUserName = "Replied To";
    ZPBlogRemind r;
    // Set to true beforehand to show that fromObject() itself puts the flag back to unread.
    r.isRead = true;
    r.fromObject(m);
    EXPECT_EQ(r.objectId, "post-9");
    EXPECT_EQ(r.msgType, 4);
    EXPECT_EQ(r.url, "http://v.example/a.mp4");
    // The bare number is checked because it is what rows hold on disk; the older table further
    // down has its comment stored as 302.
    EXPECT_EQ(r.type, 302);
    EXPECT_FALSE(r.isRead);
    ASSERT_TRUE(r.insertObj());

    const auto stored = store().doFetch();
    ASSERT_EQ(stored.size(), 1u);
    // Refers into the fetched list, so stored must outlive it.
    const ZPBlogRemind& back = *stored[0];
    EXPECT_EQ(back.objectId, "post-9");
    EXPECT_EQ(back.fromUserId, "20001");
    EXPECT_EQ(back.fromUserName, "Name of 20001");
    EXPECT_EQ(back.messageId, "c-1");
    EXPECT_EQ(back.url, "http://v.example/a.mp4");
    EXPECT_EQ(back.toUserId, "10050");
    EXPECT_EQ(back.toUserName, "Replied To");
    EXPECT_EQ(back.content, "nice picture");
    EXPECT_EQ(back.type, 302);
    EXPECT_EQ(back.msgType, 4);
    EXPECT_EQ(back.timeSend, 1700000123.5);
    EXPECT_FALSE(back.isRead);
    EXPECT_EQ(back.tableName, "remind_blog");
}

TEST_F(BlogRemindTest, TheObjectIdSplitsIntoPostTypeAndPreview) {
    struct Case {
        const char* objectId;
        std::optional<std::string> post;
        std::optional<int> type;
        std::optional<std::string> url;
    };
    // Absent and empty are different results. "p7" has no comma and leaves type and preview unset,
    // "p7,6," gives an empty preview, and an empty id gives an empty post. With a single comma the
    // part after it serves twice: "p7,1" gives type 1 and preview "1". Text that is no number, as
    // in "p7,none,preview", gives type 0, not an unset one.
    const Case cases[] = {
        {"p7,2,http://img.example/a.jpg", "p7", 2, "http://img.example/a.jpg"},
        // The preview is all that follows the second comma, commas kept.
        {"p7,2,http://img.example/a,b.jpg", "p7", 2, "http://img.example/a,b.jpg"},
        {"p7,1,Rain, wind, and then sun,", "p7", 1, "Rain, wind, and then sun,"},
        {"p7,1,,", "p7", 1, ","},
        {"p7,1", "p7", 1, "1"},
        {"p7,6,", "p7", 6, ""},
        {"p7, 3x,preview", "p7", 3, "preview"}, // the leading number of the type
        {"p7,none,preview", "p7", 0, "preview"},
        {"p7", "p7", std::nullopt, std::nullopt}, // no type, no preview
        {"", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objectId);
        ZPBlogRemind r;
        r.fromObject(reminderMessage(Msg::kTypeBlogLike, "m", "20001", c.objectId));
        EXPECT_EQ(r.objectId, c.post);
        EXPECT_EQ(r.msgType, c.type);
        EXPECT_EQ(r.url, c.url);
    }
    Msg withoutObject = reminderMessage(Msg::kTypeBlogLike, "m", "20001", "x");
    // A message with no objectId at all leaves the three fields unset, whereas the empty string
    // above still sets the post.
    withoutObject.objectId.reset();
    ZPBlogRemind r;
    r.fromObject(withoutObject);
    EXPECT_FALSE(r.objectId);
    EXPECT_FALSE(r.msgType);
    EXPECT_FALSE(r.url);
}

// A like is known by its liker, post and type together. like-2 has a new message id but repeats
// all three, so it is dropped; like-3 changes the liker, like-4 the post, and comment-1 the type,
// so these are stored.
TEST_F(BlogRemindTest, OneLikePerLikerAndPostWhateverTheMessage) {
    EXPECT_TRUE(receive(Msg::kTypeBlogLike, "like-1", "20001", "post-1,2,a"));
    EXPECT_FALSE(receive(Msg::kTypeBlogLike, "like-2", "20001", "post-1,2,a")) << "a like given again";
    EXPECT_TRUE(receive(Msg::kTypeBlogLike, "like-3", "20002", "post-1,2,a")) << "another liker";
    EXPECT_TRUE(receive(Msg::kTypeBlogLike, "like-4", "20001", "post-2,2,a")) << "another post";
    // A comment of the same liker on the same post is no like.
    EXPECT_TRUE(receive(Msg::kTypeBlogComment, "comment-1", "20001", "post-1,2,a"));
    // Newest first, with like-2 missing: the dropped like neither replaced like-1 nor moved it up.
    EXPECT_EQ(messageIds(store().doFetch()),
              (std::vector<std::string>{"comment-1", "like-4", "like-3", "like-1"}));
}

TEST_F(BlogRemindTest, CommentsAndMentionsAreKeptOncePerMessageIdAndType) {
    EXPECT_TRUE(receive(Msg::kTypeBlogComment, "m-1", "20001"));
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "m-1", "20001")) << "the same message again";
    // Another sender and another post do not help: only the message id and the type are compared.
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "m-1", "20009", "post-5,1,x")) << "whatever else it says";
    EXPECT_TRUE(receive(Msg::kTypeBlogMention, "m-1", "20001")) << "a mention under the same id";
    EXPECT_FALSE(receive(Msg::kTypeBlogMention, "m-1", "20001"));
    EXPECT_TRUE(receive(Msg::kTypeBlogComment, "m-2", "20001"));
    // The comment m-1, the mention m-1 and the comment m-2.
    EXPECT_EQ(rowCount(), 3);
    // Types without a rule are never taken for duplicates.
    EXPECT_TRUE(receive(Msg::kTypeText, "m-3", "20001"));
    EXPECT_TRUE(receive(Msg::kTypeText, "m-3", "20001"));
    // The three rows from before and both copies of the text message.
    EXPECT_EQ(rowCount(), 5);
}

TEST_F(BlogRemindTest, QuotesInTheIdsAreStoredAndMatchedLikeAnyText) {
    // Both kinds of quote and an SQL comment mark: pasted into a statement, this text would break
    // it or change its condition. It has no comma, since fromObject() would end the post there.
    const std::string post = "p'1\" OR 1=1 --";
    const std::string liker = "200'01";
    EXPECT_TRUE(receive(Msg::kTypeBlogLike, "l'1", liker, post + ",2,u"));
    // The repeat is found only if the lookup compares the very text that was stored, quotes
    // included.
    EXPECT_FALSE(receive(Msg::kTypeBlogLike, "l'2", liker, post + ",2,u"));
    EXPECT_TRUE(receive(Msg::kTypeBlogComment, "c'1\"", "20001"));
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "c'1\"", "20001"));
    const auto stored = store().doFetch();
    ASSERT_EQ(stored.size(), 2u);
    // The list is newest first, so the like, stored before the comment, is at index 1.
    EXPECT_EQ(stored[1]->objectId, post);
    EXPECT_EQ(stored[1]->fromUserId, liker);
    EXPECT_EQ(stored[0]->messageId, "c'1\"");
}

TEST_F(BlogRemindTest, TheLastStoredComesFirstAndMarkingReadEmptiesOnlyTheUnreadList) {
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "r1", "20001"));
    ASSERT_TRUE(receive(Msg::kTypeBlogLike, "r2", "20002"));
    ASSERT_TRUE(receive(Msg::kTypeBlogMention, "r3", "20003"));
    EXPECT_EQ(messageIds(store().doFetch()), (std::vector<std::string>{"r3", "r2", "r1"}));
    EXPECT_EQ(messageIds(store().doFetchUnread()), (std::vector<std::string>{"r3", "r2", "r1"}));

    // One call marks the whole table read, not single reminders; the rows stay in the full list.
    EXPECT_TRUE(store().updateUnread());
    EXPECT_TRUE(store().doFetchUnread().empty());
    const auto all = store().doFetch();
    EXPECT_EQ(messageIds(all), (std::vector<std::string>{"r3", "r2", "r1"}));
    for (const auto& r : all) EXPECT_TRUE(r->isRead);

    // A new one is unread among the read ones.
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "r4", "20001"));
    EXPECT_EQ(messageIds(store().doFetchUnread()), (std::vector<std::string>{"r4"}));

    EXPECT_TRUE(store().deleteAllMsg());
    EXPECT_TRUE(store().doFetch().empty());
}

TEST_F(BlogRemindTest, APreviewWithCommasIsStoredAndReadBackWhole) {
    const std::string preview = "Dinner, then a walk, then bed";
    // The message carries "post-3,1,Dinner, then a walk, then bed". Only the first two commas
    // separate fields, so the preview keeps its own two.
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "c-1", "20001", "post-3,1," + preview));
    const auto stored = store().doFetch();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->objectId, "post-3");
    EXPECT_EQ(stored[0]->msgType, 1);
    EXPECT_EQ(stored[0]->url, preview);
}

TEST_F(BlogRemindTest, TheUnreadCountIsTheNumberOfUnreadRows) {
    // A missing table counts as 0, not as an error.
    EXPECT_EQ(store().countUnread(), 0) << "no table yet";
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(receive(Msg::kTypeBlogComment, "c-" + std::to_string(i), "20001"));
    EXPECT_EQ(store().countUnread(), 5);
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "c-0", "20001"));
    EXPECT_EQ(store().countUnread(), 5) << "a duplicate adds nothing";
    ASSERT_TRUE(store().updateUnread());
    ASSERT_TRUE(receive(Msg::kTypeBlogLike, "l-1", "20002"));
    // The five comments are read by now, so only the new like counts.
    EXPECT_EQ(store().countUnread(), 1);
    EXPECT_EQ(store().countUnread(), static_cast<int64_t>(store().doFetchUnread().size()));
    ASSERT_TRUE(store().deleteAllMsg());
    EXPECT_EQ(store().countUnread(), 0);
    // An empty user id stands for signed out, and the count must still be a plain 0.
    me()->userId.clear();
    EXPECT_EQ(store().countUnread(), 0) << "nobody signed in";
}

// A table stored before the duplicate checks had indexes: the first
// operation adds them, the rows stay, and the checks find the old rows.
TEST_F(BlogRemindTest, AnOlderTableGetsTheIndexesAndKeepsItsRowsAndChecks) {
    // Written as raw SQL so that the table exists, without indexes, before the store first touches
    // it.
    ASSERT_TRUE(db()->executeUpdate(
        "CREATE  TABLE  IF NOT EXISTS 'remind_blog' ('objectId' VARCHAR ,'fromUserId' VARCHAR , 'fromUserName' "
        "VARCHAR, 'messageId' VARCHAR ,'url' VARCHAR ,'toUserId' VARCHAR ,'toUserName' VARCHAR ,'content' VARCHAR "
        ",'type' INTEGER ,'msgType' INTEGER ,'timeSend' DATETIME ,'isRead' INTEGER)"));
    // One like (301) and one comment (302) under the keys the checks use: liker 20001 on post-1,
    // and message id c-1. Columns not named here stay NULL.
    ASSERT_TRUE(db()->executeUpdate(
        "INSERT INTO remind_blog (objectId, fromUserId, messageId, url, type, msgType, isRead) VALUES "
        "('post-1', '20001', 'like-1', 'a', 301, 2, 0), ('post-1', '20001', 'c-1', 'a', 302, 2, 0)"));
    // With no primary key or unique column SQLite adds no index of its own, so the list holds just
    // those created by name.
    const auto indexes = [&] {
        std::vector<std::string> names;
        auto rs = db()->executeQuery("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                     "'remind_blog' ORDER BY name");
        while (rs.next()) names.push_back(rs.stringForColumn("name"));
        return names;
    };
    ASSERT_TRUE(indexes().empty());

    // This first call is turned down as a duplicate, so it has to find a row that was stored
    // before there was any index.
    EXPECT_FALSE(receive(Msg::kTypeBlogLike, "like-2", "20001", "post-1,2,a")) << "the old like";
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "c-1", "20001")) << "the old comment";
    EXPECT_TRUE(receive(Msg::kTypeBlogLike, "like-3", "20002", "post-1,2,a"));
    // The query sorts by name, so the expected order holds as long as the like index sorts before
    // the message index.
    EXPECT_EQ(indexes(), (std::vector<std::string>{ZPBlogRemind::kLikeIndexName, ZPBlogRemind::kMessageIndexName}));
    // The two old rows and like-3.
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(store().countUnread(), 3);

    // The checks' lookups go through the indexes, not over every row.
    const auto plan = [&](const std::string& sql) {
        // The detail text names the index when SQLite uses one for the lookup, so finding the name
        // there proves its use.
        std::string text;
        auto rs = db()->executeQuery("EXPLAIN QUERY PLAN " + sql);
        while (rs.next()) text += rs.stringForColumn("detail") + ";";
        return text;
    };
    // The plan is asked for the statement written here, not taken from the store. If the
    // conditions of the duplicate checks change, these two queries must change with them.
    EXPECT_NE(plan("select * from 'remind_blog' where objectId = 'p' and fromUserId = 'u' and type = 301")
                  .find(ZPBlogRemind::kLikeIndexName),
              std::string::npos);
    EXPECT_NE(plan("select * from 'remind_blog' where messageId = 'm' and type = 302").find(
                  ZPBlogRemind::kMessageIndexName),
              std::string::npos);
    // Still no key and no unique rule: the table is the one stored.
    auto rs = db()->executeQuery("SELECT sql FROM sqlite_master WHERE name = 'remind_blog'");
    ASSERT_TRUE(rs.next());
    // Uniqueness is left to the checks in insertObj(): a unique rule in the table would refuse the
    // repeated text messages that another test expects to be stored.
    EXPECT_EQ(rs.stringForColumn("sql").find("UNIQUE"), std::string::npos);
}

TEST_F(BlogRemindTest, MarkingReadOrClearingAnEmptyTableSucceedsAndChangesNothing) {
    // No rows to change still counts as success. The call also creates the table, which the count
    // below relies on.
    EXPECT_TRUE(store().updateUnread());
    EXPECT_TRUE(store().deleteAllMsg());
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(BlogRemindTest, AFailedWriteIsReportedAndStoresNothing) {
    // The fetch is there to create the table, since a trigger needs an existing one.
    ASSERT_TRUE(store().doFetch().empty());
    // Makes SQLite itself refuse each insert, so the store meets a real database error.
    ASSERT_TRUE(db()->executeUpdate("CREATE TRIGGER refuse BEFORE INSERT ON remind_blog "
                                    "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "c-1", "20001"));
    EXPECT_EQ(rowCount(), 0);
    ASSERT_TRUE(db()->executeUpdate("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON remind_blog "
                                    "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    // Inserts have to work again, because the update trigger fires per row: with an empty table
    // updateUnread() would have nothing to fail on.
    ASSERT_TRUE(db()->executeUpdate("DROP TRIGGER refuse"));
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "c-1", "20001"));
    EXPECT_FALSE(store().updateUnread());
    // The reminder is still unread, so the failed update changed nothing.
    EXPECT_EQ(store().doFetchUnread().size(), 1u);
}

TEST_F(BlogRemindTest, EachUserSeesOnlyTheirOwnReminders) {
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "mine", "20001"));
    // Changing the id is enough: the store looks up the current user's database at each operation,
    // so no reset is needed.
    me()->userId = "10051";
    EXPECT_TRUE(store().doFetch().empty());
    ASSERT_TRUE(receive(Msg::kTypeBlogComment, "theirs", "20001"));
    me()->userId = "10050";
    EXPECT_EQ(messageIds(store().doFetch()), (std::vector<std::string>{"mine"}));

    me()->userId.clear();
    // With nobody signed in there is no database to write to: the insert reports false and the
    // fetch gives an empty list.
    EXPECT_FALSE(receive(Msg::kTypeBlogComment, "nobody's", "20001"));
    EXPECT_TRUE(store().doFetch().empty());
}

} // namespace
