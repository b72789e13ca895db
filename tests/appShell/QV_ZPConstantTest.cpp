/*
 * Checks how the language code, the localised texts and the chat font follow from stored defaults,
 * the device's languages and an SQLite table of texts. The object under test is shared and keeps
 * in memory what it has read, so a test sets its inputs first, then calls resetForTesting() or
 * resetlocalized(), and reads after that. Texts come from the built constant.db, or from a
 * database in a folder that ZPCHAT_RESOURCES names. The last test goes past the object and queries
 * the shipped table itself.
 */
#include "QV_ZPConstant.h"

#include "AppHome.h"
#include "AppInfo.h"
#include "Database.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Spelled as the columns of the lang table: the last test passes these names to stringForColumn(),
// so they have to match its SELECT list.
const std::vector<std::string> kLanguageColumns = {"zh", "big5", "malay", "th", "en"};

// The shipped text of "ZP_ConnectFailed" in each language column.
const std::map<std::string, std::string> kConnectFailed = {
    {"zh", "连接失败"}, {"big5", "連線失敗"}, {"malay", "Sambungan gagal"},
    {"th", "การเชื่อมต่อล้มเหลว"}, {"en", "Connection failed"},
};

// Reads the built database unless a test points $ZPCHAT_RESOURCES elsewhere;
// the device prefers Simplified Chinese and nothing is stored.
class QV_ZPConstantTest : public AppHomeTest {
protected:
    void SetUp() override {
        AppHomeTest::SetUp();
        // getenv() returns a pointer into the environment, so the value is copied before
        // unsetenv() can invalidate it. The optional keeps "was not set" apart from "was set to an
        // empty value", and TearDown() restores whichever it was.
        if (const char* old = std::getenv("ZPCHAT_RESOURCES")) previousResources_ = old;
        ::unsetenv("ZPCHAT_RESOURCES");
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        // The reset comes once the environment and the device language are in place; otherwise
        // state loaded by an earlier test could answer for this one.
        QV_ZPConstant::resetForTesting();
    }
    void TearDown() override {
        // Drops what was read from a test's own database, so that it does not reach the next test
        // in the same process.
        QV_ZPConstant::resetForTesting();
        if (previousResources_)
            ::setenv("ZPCHAT_RESOURCES", previousResources_->c_str(), 1);
        else
            ::unsetenv("ZPCHAT_RESOURCES");
        AppHomeTest::TearDown();
    }

    static QV_ZPConstant& constant() { return QV_ZPConstant::sharedConstant(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // A resources folder of the test's own, made empty.
    std::string useResourcesFolder() {
        // Setting the variable is only half of the switch: the caller still puts constant.db into
        // the folder and resets the object.
        const std::string folder = home() + "/resources";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        ::setenv("ZPCHAT_RESOURCES", folder.c_str(), 1);
        return folder;
    }

private:
    std::optional<std::string> previousResources_;
};

TEST_F(QV_ZPConstantTest, LanguageComesFromTheStoredChoiceElseTheDevice) {
    // An absent key (nullopt) and an empty string are separate cases, and both fall back to the
    // device. The code and the column can differ: a stored "fr" is reported as "fr" while its
    // texts are read from column "en".
    struct Case {
        std::optional<std::string> stored; // "kLocalLanguage"
        std::vector<std::string> device;
        std::string code;
        std::string column;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {"zh-Hans-CN"}, "zh", "zh"},
        {"", {"zh-Hant-TW"}, "big5", "big5"},
        {std::nullopt, {"en-US"}, "en", "en"},
        {std::nullopt, {"th-TH"}, "en", "en"},              // the device gives only zh, big5 or en
        {std::nullopt, {"en-GB", "zh-Hans-CN"}, "en", "en"}, // only the most preferred counts
        {"zh", {"en-US"}, "zh", "zh"},
        {"big5", {"zh-Hans-CN"}, "big5", "big5"},
        {"malay", {"zh-Hans-CN"}, "malay", "malay"},
        {"th", {"en-US"}, "th", "th"},
        {"en", {"zh-Hans-CN"}, "en", "en"},
        {"fr", {"zh-Hans-CN"}, "fr", "en"}, // any other code reads the English texts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)") + " / " + c.device.front());
        // The key is removed for nullopt because the case before may have stored a value.
        if (c.stored)
            defaults().set("kLocalLanguage", *c.stored);
        else
            defaults().remove("kLocalLanguage");
        platform::DeviceInfo::setPreferredLanguagesForTesting(c.device);
        QV_ZPConstant::resetForTesting();

        EXPECT_EQ(constant().sysLanguage(), c.code);
        EXPECT_EQ(constant().getCurCountryFieldName(), c.column);
        EXPECT_EQ(constant().LocalizedWithStr("ZP_ConnectFailed"), kConnectFailed.at(c.column));
    }
}

TEST_F(QV_ZPConstantTest, SwitchingLanguageTakesEffectOnReset) {
    EXPECT_EQ(constant().LocalizedWithStr("ZPServer_Error"), "服务器错误");

    defaults().set("kLocalLanguage", "en");
    // The first read loaded the Chinese texts, so the new choice stays unnoticed until
    // resetlocalized() reads the defaults again.
    EXPECT_EQ(constant().LocalizedWithStr("ZPServer_Error"), "服务器错误");
    constant().resetlocalized();
    EXPECT_EQ(constant().sysLanguage(), "en");
    EXPECT_EQ(constant().LocalizedWithStr("ZPServer_Error"), "Server error");

    defaults().set("kLocalLanguage", "big5");
    constant().resetlocalized();
    EXPECT_EQ(constant().LocalizedWithStr("ZPServer_Error"), "伺服器錯誤");

    // Clearing the choice goes back to the device's language.
    defaults().set("kLocalLanguage", "");
    constant().resetlocalized();
    EXPECT_EQ(constant().sysLanguage(), "zh");
    EXPECT_EQ(constant().LocalizedWithStr("ZPServer_Error"), "服务器错误");
}

TEST_F(QV_ZPConstantTest, MissingKeyShowsTheKeyMarked) {
    for (const std::string language : {"zh", "en"}) {
        defaults().set("kLocalLanguage", language);
        constant().resetlocalized();
        // An unknown key comes back with a suffix that is the same in both languages. The empty
        // key is treated alike and leaves the suffix alone.
        EXPECT_EQ(constant().LocalizedWithStr("QV_NoSuchKey"), "QV_NoSuchKeySQL错误");
        EXPECT_EQ(constant().LocalizedWithStr("zp_confirm"), "zp_confirmSQL错误"); // keys are exact
        EXPECT_EQ(constant().LocalizedWithStr(""), "SQL错误");
    }
}

TEST_F(QV_ZPConstantTest, ChatFontFromDefaultsAbove0Else16) {
    // Stored values are JSON, so the type varies too: null, zero and negatives give 16, fractions
    // are kept, and the string "20" is read as the number 20.
    const std::vector<std::pair<nlohmann::json, double>> cases = {
        {nullptr, 16}, {0, 16}, {-3, 16}, {18.5, 18.5}, {14, 14}, {"20", 20},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.dump());
        defaults().set("kChatFont", stored);
        QV_ZPConstant::resetForTesting();
        EXPECT_EQ(constant().chatFont(), expected);
    }

    // Read again on a language reset; setting it changes only memory.
    defaults().set("kChatFont", 22);
    // The loop's last case left 20 in memory, and storing 22 does not touch it.
    EXPECT_EQ(constant().chatFont(), 20);
    constant().resetlocalized();
    EXPECT_EQ(constant().chatFont(), 22);
    constant().setChatFont(12);
    EXPECT_EQ(constant().chatFont(), 12);
    EXPECT_EQ(defaults().doubleValue("kChatFont"), 22);
}

TEST_F(QV_ZPConstantTest, UnusableDatabaseGivesMissingKeysAndLogsAnError) {
    // Three different failures: nothing to open, a file whose header SQLite rejects, and a
    // zero-length file, which SQLite takes for a valid database without tables, so that only the
    // query on lang fails.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
        {"no file", [](const std::string&) {}},
        {"not a database",
         [](const std::string& path) { platform::FileSystem::writeAtomically(path, "just some text, no SQLite"); }},
        {"no lang table", [](const std::string& path) { platform::FileSystem::writeAtomically(path, ""); }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        const std::string folder = useResourcesFolder();
        // All cases share one folder, so the file of the case before is deleted and "no file"
        // holds wherever it stands in the list.
        platform::FileSystem::removeItem(folder + "/constant.db");
        prepare(folder + "/constant.db");
        // Capture starts empty before the reset, so the messages checked below belong to this case
        // alone.
        platform::setLogCapture(true);
        platform::clearCapturedLog();
        QV_ZPConstant::resetForTesting();

        EXPECT_EQ(constant().LocalizedWithStr("ZP_Confirm"), "ZP_ConfirmSQL错误");
        // Language and font come from the defaults, so they keep working when no text can be read.
        EXPECT_EQ(constant().sysLanguage(), "zh");
        EXPECT_EQ(constant().chatFont(), 16);
        constant().resetlocalized();
        EXPECT_EQ(constant().LocalizedWithStr("ZP_Cencal"), "ZP_CencalSQL错误");

        const std::string log = platform::capturedLog();
        EXPECT_NE(log.find("constant.db"), std::string::npos) << log;
        EXPECT_NE(log.find("error"), std::string::npos) << log;
    }
}

TEST_F(QV_ZPConstantTest, TextsAreUsedAsStored) {
    const std::string path = useResourcesFolder() + "/constant.db";
    {
        // The block ends the writing connection before the object opens the same file.
        auto db = platform::Database::open(path).database;
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeStatements(
            "PRAGMA journal_mode=DELETE;"
            "CREATE TABLE lang (ios TEXT, zh TEXT, big5 TEXT, malay TEXT, th TEXT, en TEXT)"));
        // The language here is "zh", and the "x" in the en column would show up if an empty
        // Chinese text fell back to English.
        const std::string insert = "INSERT INTO lang (ios, zh, en) VALUES (?, ?, ?)";
        ASSERT_TRUE(db->executeUpdate(insert, "Null", nullptr, "x"));
        ASSERT_TRUE(db->executeUpdate(insert, "Empty", "", "x"));
        ASSERT_TRUE(db->executeUpdate(insert, "Twice", "first", "x"));
        ASSERT_TRUE(db->executeUpdate(insert, "Twice", "second", "x"));
        ASSERT_TRUE(db->executeUpdate(insert, "Quote's", "it's \"quoted\"", "x"));
        db->close();
    }
    QV_ZPConstant::resetForTesting();

    // A row with NULL text still counts as a known key: the result is empty, without the suffix a
    // missing key gets.
    EXPECT_EQ(constant().LocalizedWithStr("Null"), "");
    EXPECT_EQ(constant().LocalizedWithStr("Empty"), "");
    EXPECT_EQ(constant().LocalizedWithStr("Twice"), "second"); // a later row wins
    EXPECT_EQ(constant().LocalizedWithStr("Quote's"), "it's \"quoted\"");
    // Reading must leave no side files next to the database.
    EXPECT_FALSE(platform::FileSystem::exists(path + "-journal"));
    EXPECT_FALSE(platform::FileSystem::exists(path + "-wal"));
}

// Catches a forgotten translation: every key of the shipped texts has a
// text in all five languages, and the keys the app's core uses are there.
TEST_F(QV_ZPConstantTest, EveryShippedKeyHasATextInAllFiveLanguages) {
    auto opened = platform::Database::open(platform::AppInfo::resourcePath("constant.db"),
                                           platform::OpenMode::ReadOnly);
    ASSERT_TRUE(opened) << opened.error;
    auto rs = opened.database->executeQuery("SELECT ios, zh, big5, malay, th, en FROM lang");
    ASSERT_TRUE(rs) << rs.errorMessage();
    std::set<std::string> keys;
    while (rs->next()) {
        const std::string key = rs->stringForColumn("ios");
        keys.insert(key);
        for (const auto& column : kLanguageColumns) {
            const std::string text = rs->stringForColumn(column);
            // Finds nothing but npos in an empty or all-whitespace text, so a blank cell counts as
            // a missing translation.
            EXPECT_NE(text.find_first_not_of(" \t\r\n"), std::string::npos)
                << "no " << column << " text for " << key;
        }
    }
    // Tells a query that ran to its end from one that broke off, which would leave rows unchecked.
    ASSERT_TRUE(rs.ok()) << rs.errorMessage();

    // An empty table would pass the loop above without a single check; these keys catch that.
    for (const std::string key :
         {"ZPServer_Error", "ZPServer_ErrorReturn", "ZPServer_ErrorSever", "ZPServer_ErrorNetwork",
          "ZP_Confirm", "ZP_Cencal", "QV_VersionManageTool_Find", "ZP_BanUserCurrentVersion",
          "ZP_ConnectFailed"})
        EXPECT_TRUE(keys.count(key)) << key;
}

} // namespace
