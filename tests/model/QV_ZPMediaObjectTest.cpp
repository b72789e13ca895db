/*
 * Exercises the table of media items: inserting with a fallback update, listing with the last
 * inserted first, changing, deleting and looking up by photo path. The photo path decides what
 * deleting means: an item that has one stays as a marked row, hidden from fetch() but still found
 * by haveTheMediaWithPhotoPath(), while an item without one loses its row. insert() writes the new
 * row id and, where unset, the creation time back into the record. Tests therefore compare the
 * record, the fetched list and the raw rows.
 */
#include "QV_ZPMediaObject.h"

#include "StoreTestSupport.h"
#include "Clock.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

class MediaStoreTest : public StoreTest {
protected:
    MediaStoreTest() : StoreTest("10086") {}

    // An item imported from the photo library (address given) or recorded
    // in the app (no address).
    static std::shared_ptr<QV_ZPMediaObject> item(const std::string& file, const std::string& photoPath = "") {
        auto m = std::make_shared<QV_ZPMediaObject>();
        m->userId = "10086";
        m->fileName = file;
        m->photoPath = photoPath;
        m->isVideo = 1;
        m->timeLen = 12;
        return m;
    }

    static std::vector<std::string> files(const std::vector<std::shared_ptr<QV_ZPMediaObject>>& items) {
        std::vector<std::string> out;
        for (const auto& m : items) out.push_back(m->fileName);
        return out;
    }

    // Counts marked rows too, which fetch() leaves out. The -1 for a query without a result cannot
    // equal an expected count.
    static int rowCount() {
        auto rs = db()->executeQuery("SELECT count(*) FROM media");
        return rs.next() ? rs.intForColumn(0) : -1;
    }
};

TEST_F(MediaStoreTest, TableHasTheDeclaredColumns) {
    QV_ZPMediaObject::sharedInstance()->fetch();
    auto rs = db()->executeQuery("PRAGMA table_info(media)");
    // name, type, not null, primary key
    std::vector<std::tuple<std::string, std::string, int, int>> columns;
    while (rs.next())
        columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.intForColumn("notnull"),
                             rs.intForColumn("pk"));
    // An INTEGER primary key in SQLite is the row id itself, so the database can assign mediaId.
    // DATETIME gives a column numeric affinity, which keeps a fraction such as 1600000000.5.
    const std::vector<std::tuple<std::string, std::string, int, int>> expected = {
        {"mediaId", "INTEGER", 1, 1}, {"userId", "VARCHAR", 0, 0},   {"createTime", "DATETIME", 0, 0},
        {"name", "VARCHAR", 0, 0},    {"remark", "VARCHAR", 0, 0},   {"fileName", "VARCHAR", 0, 0},
        {"url", "VARCHAR", 0, 0},     {"isVideo", "INTEGER", 0, 0},  {"timeLen", "INTEGER", 0, 0},
        {"photoPath", "TEXT", 0, 0},  {"isDelete", "INTEGER", 0, 0},
    };
    EXPECT_EQ(columns, expected);
}

TEST_F(MediaStoreTest, ThePhotoPathLookUpUsesAnIndexMadeOnce) {
    // Made with the table and left as it is when the table is opened again.
    for (int opening = 0; opening < 2; ++opening) ASSERT_TRUE(QV_ZPMediaObject().checkTableCreatedInDb(db()));
    // Indexes that SQLite makes by itself have a NULL sql column and drop out of the LIKE, so the
    // count covers declared indexes alone.
    auto rs = db()->executeQuery("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'media' "
                                 "AND sql LIKE '%photoPath%'");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(0), 1);
    // The query plan names the index when SQLite uses it. A scan of the whole table would not
    // mention it, and the search below would fail.
    auto plan = db()->executeQuery("EXPLAIN QUERY PLAN SELECT 1 FROM media WHERE photoPath = ? LIMIT 1", "x");
    std::string detail;
    while (plan.next()) detail += plan.stringForColumn("detail");
    EXPECT_NE(detail.find("media_photoPath"), std::string::npos) << detail;
}

TEST_F(MediaStoreTest, InsertStoresEveryFieldAndTakesTheRowId) {
    auto m = item("/videos/it's \"a\".mp4", "0012");
    m->name = "name 'n'";
    m->remark = "remark";
    m->url = "http://x/y?a='1'";
    ASSERT_TRUE(m->insert());
    // The record went in without an id, so a positive one must have come from the database.
    EXPECT_GT(m->mediaId, 0);
    // createTime was left unset and insert() filled it in. Exact equality holds only if the test
    // clock does not move between the two calls.
    EXPECT_EQ(m->createTime, platform::wallNow());

    auto given = item("/videos/b.mp4");
    // A creation time that is already set must be kept, including its fraction.
    given->createTime = 1600000000.5;
    ASSERT_TRUE(given->insert());
    EXPECT_GT(given->mediaId, m->mediaId);

    auto all = QV_ZPMediaObject::sharedInstance()->fetch();
    ASSERT_EQ(all.size(), 2u);
    // The list starts with the last insert, so the item stored first is at index 1.
    const auto& first = all[1];
    EXPECT_EQ(first->mediaId, m->mediaId);
    EXPECT_EQ(first->userId, "10086");
    EXPECT_EQ(first->fileName, "/videos/it's \"a\".mp4");
    // Kept as text: a numeric column would have made it 12.
    EXPECT_EQ(first->photoPath, "0012");
    EXPECT_EQ(first->name, "name 'n'");
    EXPECT_EQ(first->remark, "remark");
    EXPECT_EQ(first->url, "http://x/y?a='1'");
    EXPECT_EQ(first->isVideo, 1);
    EXPECT_EQ(first->timeLen, 12);
    EXPECT_EQ(first->isDelete, 0);
    EXPECT_EQ(first->createTime, platform::wallNow());
    EXPECT_EQ(all[0]->createTime, 1600000000.5);
    EXPECT_TRUE(QV_ZPMediaObject::sharedInstance()->haveTheMediaWithPhotoPath("0012"));
    EXPECT_FALSE(QV_ZPMediaObject::sharedInstance()->haveTheMediaWithPhotoPath("12"));
}

TEST_F(MediaStoreTest, InsertAndItsFallbackUpdate) {
    const char* refuseInsert = "CREATE TRIGGER refuse BEFORE INSERT ON media BEGIN SELECT RAISE(ABORT, 'refused'); END";
    struct Case {
        const char* what;
        const char* trigger;
        // When false, the record gets the stored id plus 100, which no row has, so a fallback
        // update finds nothing to change.
        bool sameRowId; // the record names the stored row
        bool expected;
        int rows;
        const char* storedName;
    };
    // With the insert refused and the same row id, the update turns "Old" into "New" and the count
    // stays 1. With an unknown id the update touches no row and insert() must return false.
    // Without a trigger the item becomes a second row and the first keeps its name.
    const Case cases[] = {
        {"new item", nullptr, false, true, 2, "Old"},
        {"refused insert, stored row updated", refuseInsert, true, true, 1, "New"},
        {"refused insert, no row to update", refuseInsert, false, false, 1, "Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the table also removes the trigger of the previous case. The insert that
        // follows has to create the table again by itself.
        ASSERT_TRUE(db()->executeStatements("DROP TABLE IF EXISTS media"));
        auto stored = item("/videos/old.mp4");
        stored->name = "Old";
        ASSERT_TRUE(stored->insert());
        if (c.trigger) {
            ASSERT_TRUE(db()->executeStatements(c.trigger));
        }

        auto m = item("/videos/new.mp4");
        m->name = "New";
        m->url = "http://u";
        m->mediaId = c.sameRowId ? stored->mediaId : stored->mediaId + 100;
        EXPECT_EQ(m->insert(), c.expected);

        EXPECT_EQ(rowCount(), c.rows);
        // Looks at the row stored first, which in the "new item" case is not the row just added.
        auto rs = db()->executeQuery("SELECT name FROM media WHERE mediaId = ?", stored->mediaId);
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.stringForColumn("name"), c.storedName);
    }
}

TEST_F(MediaStoreTest, DeleteMarksImportedItemsAndRemovesRecordedOnes) {
    auto shared = QV_ZPMediaObject::sharedInstance();
    EXPECT_TRUE(shared->fetch().empty());

    auto recorded = item("/videos/rec.mp4");
    auto imported = item("/videos/imp.mp4", "library://asset/1");
    auto kept = item("/videos/kept.mp4", "library://asset/2");
    for (const auto& m : {recorded, imported, kept}) {
        ASSERT_TRUE(m->insert());
    }
    EXPECT_EQ(files(shared->fetch()), (std::vector<std::string>{"/videos/kept.mp4", "/videos/imp.mp4", "/videos/rec.mp4"}));

    // The mark is set both in the record and in its row, so the object in hand agrees with the
    // database.
    EXPECT_TRUE(imported->delete_());
    EXPECT_EQ(imported->isDelete, 1);
    EXPECT_TRUE(recorded->delete_());

    EXPECT_EQ(files(shared->fetch()), std::vector<std::string>{"/videos/kept.mp4"});
    // Three went in and only the recorded item lost its row; the imported one remains beside the
    // kept one, though fetch() lists just the latter.
    EXPECT_EQ(rowCount(), 2);
    auto rs = db()->executeQuery("SELECT isDelete FROM media WHERE mediaId = ?", imported->mediaId);
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.intForColumn(0), 1);
    rs.close();
    // The next import skips the deleted video.
    EXPECT_TRUE(shared->haveTheMediaWithPhotoPath("library://asset/1"));
    EXPECT_FALSE(shared->haveTheMediaWithPhotoPath("library://asset/3"));

    // Clearing the cache removes the markers too: the video can come back.
    EXPECT_TRUE(shared->deleteAll());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(shared->fetch().empty());
    EXPECT_FALSE(shared->haveTheMediaWithPhotoPath("library://asset/1"));
}

// update() writes three columns. The changed fileName and timeLen stay in the record, and the row
// keeps "/videos/a.mp4" and 12.
TEST_F(MediaStoreTest, UpdateChangesUrlNameAndRemarkOnly) {
    auto m = item("/videos/a.mp4", "library://asset/1");
    ASSERT_TRUE(m->insert());
    m->name = "renamed";
    m->remark = "note";
    m->url = "http://remote/a.mp4";
    m->fileName = "/videos/other.mp4";
    m->timeLen = 99;
    EXPECT_TRUE(m->update());
    auto all = QV_ZPMediaObject::sharedInstance()->fetch();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->name, "renamed");
    EXPECT_EQ(all[0]->remark, "note");
    EXPECT_EQ(all[0]->url, "http://remote/a.mp4");
    EXPECT_EQ(all[0]->fileName, "/videos/a.mp4");
    EXPECT_EQ(all[0]->timeLen, 12);
}

TEST_F(MediaStoreTest, NoDatabaseFailsQuietly) {
    // The slash keeps this id from naming a database file, so the calls below have no store to
    // work on.
    QV_ZPUserObject::sharedUserInstance()->userId = "a/b";
    auto shared = QV_ZPMediaObject::sharedInstance();
    auto m = item("/videos/a.mp4", "library://asset/1");
    EXPECT_FALSE(m->insert());
    // A failed insert must not leave a row id behind, or the record would seem to be stored.
    EXPECT_EQ(m->mediaId, 0);
    EXPECT_FALSE(m->update());
    EXPECT_FALSE(m->delete_());
    EXPECT_FALSE(shared->deleteAll());
    EXPECT_TRUE(shared->fetch().empty());
    EXPECT_FALSE(shared->haveTheMediaWithPhotoPath("library://asset/1"));
    EXPECT_FALSE(shared->checkTableCreatedInDb(nullptr));
    platform::ResultSet noRows;
    // The call has no result to check; it must simply return with no database and an empty result
    // set.
    shared->fromDataset(nullptr, noRows);
}

} // namespace
