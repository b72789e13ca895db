#pragma once

#include "Database.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

// A fresh temporary folder per test, removed afterwards, with helpers to
// open databases in it through the layer and to reach files with raw
// sqlite3 calls (independent of the code under test).
class SqliteTest : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return folder.pathOf(name); }

    std::shared_ptr<platform::Database> openDatabase(const std::string& name = "test.db",
                                                     platform::OpenMode mode = platform::OpenMode::ReadWriteCreate) {
        auto opened = platform::Database::open(file(name), mode);
        EXPECT_TRUE(opened) << opened.error;
        return opened.database;
    }

    // Runs `sql` on the file with a plain sqlite3 connection.
    static void rawExec(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The single value of a one-row, one-column query, as text.
    static std::string queryText(platform::Database& db, const std::string& sql) {
        auto rs = db.executeQuery(sql);
        if (!rs.next()) return "<no row: " + rs.errorMessage() + ">";
        return rs.stringForColumn(0);
    }

    const zpchat::testing::ScratchFolder folder{"zpchat-sqlite"};
};
