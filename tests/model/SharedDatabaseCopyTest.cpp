// The copy of the user's database in the shared container: equal to the
// database after the writes that ask for it, one copy per burst, never a
// partial file.

#include "FriendTestSupport.h"

#include "AppPaths.h"
#include "FileSystem.h"

// Writes go through the friend records, the manual clock runs out the delay of the copy, and the
// copied file is then opened on its own and compared with the live database.
class SharedDatabaseCopyTest : public FriendStoreTest {
protected:
    std::string copyPath() { return platform::AppPaths::sharedContainer() + "/10050.db"; }

    // Every row of "friend", as text, in id order.
    static std::vector<std::string> rowsOf(platform::Database& db) {
        std::vector<std::string> rows;
        auto rs = db.executeQuery("SELECT * FROM friend ORDER BY userId");
        while (rs.next()) {
            std::string row;
            // The bar after each column keeps neighbouring values apart: "a", "bc" and "ab", "c"
            // would otherwise give the same text.
            for (int i = 0; i < rs.columnCount(); ++i) row += rs.stringForColumn(i) + "|";
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::string> copiedRows() {
        auto opened = platform::Database::open(copyPath(), platform::OpenMode::ReadOnly);
        // A real row has a bar after each column, so this marker equals none, and a missing copy
        // shows up as a readable mismatch.
        if (!opened) return {"<no copy>"};
        return rowsOf(*opened.database);
    }
    // Moves the manual clock by the full delay, so a waiting copy is made during this call and no
    // real time passes.
    void settle() { clock->advance(ZPSharedDatabaseCopy::kDelay); }
};

TEST_F(SharedDatabaseCopyTest, TheCopyEqualsTheDatabaseAfterEachWrite) {
    auto& copies = ZPSharedDatabaseCopy::shared();
    struct Step {
        const char* name;
        std::function<bool()> write;
    };
    // The order matters: the second insert, the update and the delete all need the row 20001 that
    // the first step stored.
    const Step steps[] = {
        {"insert", [] { return contact("20001", "Ann")->insert(); }},
        {"insert of an existing row", [] { return contact("20001", "Annie")->insert(); }},
        {"update", [] {
             auto row = contact("20001", "Ann B");
             row->content = "hello";
             return row->update();
         }},
        {"friend-list insert", [] { return contact("20002", "Bob")->insertFriend(); }},
        {"delete", [] { return contact("20001")->deleteRow(); }},
    };
    std::size_t made = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.write());
        EXPECT_TRUE(copies.hasPendingCopies());
        settle();
        // The count runs on over the steps, so each write must add exactly one copy: 1 after the
        // first, 5 after the last.
        EXPECT_EQ(copies.copiesMade(), ++made);
        EXPECT_EQ(copiedRows(), rowsOf(*db()));
    }
    // No temporary file is left beside the copy.
    for (const auto& name : platform::FileSystem::contentsOfDirectory(platform::AppPaths::sharedContainer()))
        EXPECT_EQ(name.find(".copy-"), std::string::npos) << name;
}

TEST_F(SharedDatabaseCopyTest, ABurstOfWritesMakesOneCopy) {
    // The clock stands still during the loop, so the requests for ids 20000 to 20099 all fall
    // within one delay.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(contact(std::to_string(20000 + i))->insert());
    auto& copies = ZPSharedDatabaseCopy::shared();
    EXPECT_EQ(copies.copiesMade(), 0u);
    EXPECT_FALSE(platform::FileSystem::exists(copyPath()));
    settle();
    EXPECT_EQ(copies.copiesMade(), 1u);
    EXPECT_EQ(copiedRows().size(), 100u);
    // A second full delay without a write must add nothing: the copy does not repeat.
    settle();
    EXPECT_EQ(copies.copiesMade(), 1u);
}

TEST_F(SharedDatabaseCopyTest, FlushCopiesAtOnceAndRequestsGoThroughTheAppDelegate) {
    ASSERT_TRUE(contact("20001")->insert());
    // The insert has already asked for a copy. This request for the same user joins it, which is
    // why the flush makes one copy and not two.
    AppDelegateHooks::shared().copyDbWithUserId(kMe);
    ZPSharedDatabaseCopy::shared().flush();
    EXPECT_FALSE(ZPSharedDatabaseCopy::shared().hasPendingCopies());
    EXPECT_EQ(ZPSharedDatabaseCopy::shared().copiesMade(), 1u);
    EXPECT_EQ(copiedRows(), rowsOf(*db()));
    // Had the flush left the delayed copy waiting, it would run here and the count would become 2.
    settle();
    EXPECT_EQ(ZPSharedDatabaseCopy::shared().copiesMade(), 1u);
}

TEST_F(SharedDatabaseCopyTest, ACopyThatCannotBeMadeLeavesThePreviousOne) {
    ASSERT_TRUE(contact("20001")->insert());
    settle();
    const auto before = copiedRows();
    ASSERT_EQ(before.size(), 1u);

    auto& copies = ZPSharedDatabaseCopy::shared();
    // Ids that cannot name a file, and a user without a database.
    for (const std::string& id : std::vector<std::string>{"", "../10050", "a/b", std::string("10050\0x", 7), "..", "NOTANUMBER"}) {
        // The length of 7 keeps the NUL byte inside one of the ids. Cut off at that byte it would
        // read "10050" and name the signed-in user's own database.
        EXPECT_FALSE(copies.copyNow(id)) << id;
        copies.requestCopy(id);
    }
    EXPECT_FALSE(copies.hasPendingCopies());
    // This id is well formed but has no database, so the call must fail without leaving an empty
    // file behind.
    EXPECT_FALSE(copies.copyNow("20999"));
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::sharedContainer() + "/20999.db"));

    // A database file that is not a database: the copy fails, the old one stays.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::AppPaths::documents() + "/20998.db", "not sqlite"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::AppPaths::sharedContainer() + "/20998.db", "old copy"));
    EXPECT_FALSE(copies.copyNow("20998"));
    EXPECT_EQ(platform::FileSystem::readFile(platform::AppPaths::sharedContainer() + "/20998.db"), "old copy");
    EXPECT_EQ(copiedRows(), before);
}
