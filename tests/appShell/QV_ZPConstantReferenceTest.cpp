// The reference tables of the constants database: areas, option lists,
// phone country codes, emoji, the chat backgrounds. Most tests run on a
// small database written by the test; the last ones check the shipped one.

#include "QV_ZPConstant.h"

#include "AppHome.h"
#include "AppInfo.h"
#include "Database.h"
#include "DeviceInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "QV_SkinManage.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using IdNameMap = QV_ZPConstant::IdNameMap;
using NameList = QV_ZPConstant::NameList;
using IdList = QV_ZPConstant::IdList;

// The fixture database: two countries, provinces, cities and districts
// (Beijing is a province and its own city: id 12 at both levels), option
// lists with a second level and a loop, phone codes and emoji.
constexpr const char* kFixtureSql = R"sql(
PRAGMA journal_mode=DELETE;
CREATE TABLE lang (ios TEXT, zh TEXT, big5 TEXT, malay TEXT, th TEXT, en TEXT);
INSERT INTO lang VALUES ('ZP_Confirm', '确定', '確定', 'Sahkan', 'ยืนยัน', 'Confirm');
CREATE TABLE tb_areas (id INTEGER PRIMARY KEY, type INTEGER, parent_Id INTEGER, name TEXT,
                       zh TEXT, big5 TEXT, malay TEXT, th TEXT, en TEXT);
INSERT INTO tb_areas VALUES (1, 1, 0, '中国', '中国', '中國', 'China', 'จีน', 'China');
INSERT INTO tb_areas VALUES (2, 1, 0, '马来西亚', '马来西亚', '馬來西亞', 'Malaysia', 'มาเลเซีย', 'Malaysia');
INSERT INTO tb_areas VALUES (3, 1, 0, '无名国', NULL, NULL, NULL, NULL, NULL);
INSERT INTO tb_areas VALUES (11, 2, 1, '广东省', '广东省', '廣東省', 'Guangdong', 'กวางตุ้ง', 'Guangdong');
INSERT INTO tb_areas VALUES (12, 2, 1, '北京市', '北京市', '北京市', 'Beijing', 'ปักกิ่ง', 'Beijing');
INSERT INTO tb_areas VALUES (21, 2, 2, '雪兰莪', '雪兰莪', '雪蘭莪', 'Selangor', 'สลังงอร์', 'Selangor');
INSERT INTO tb_areas VALUES (111, 3, 11, '广州市', '广州市', '廣州市', 'Guangzhou', 'กวางโจว', 'Guangzhou');
INSERT INTO tb_areas VALUES (112, 3, 11, '深圳市', '深圳市', '深圳市', 'Shenzhen', 'เซินเจิ้น', 'Shenzhen');
INSERT INTO tb_areas VALUES (211, 3, 21, 'Kuala Lumpur', '吉隆坡', '吉隆坡', 'Kuala Lumpur', 'กัวลาลัมเปอร์', 'Kuala Lumpur');
INSERT INTO tb_areas VALUES (212, 3, 21, 'O''Brien Town', NULL, NULL, NULL, NULL, 'O''Brien Town');
INSERT INTO tb_areas VALUES (213, 3, 21, '100% Village', NULL, NULL, NULL, NULL, '100% Village');
INSERT INTO tb_areas VALUES (1111, 4, 111, '天河区', '天河区', '天河區', 'Tianhe', 'เทียนเหอ', 'Tianhe');
INSERT INTO tb_areas VALUES (1112, 4, 111, '越秀区', '越秀区', '越秀區', 'Yuexiu', 'เยว่ซิ่ว', 'Yuexiu');
INSERT INTO tb_areas VALUES (1211, 4, 12, '东城区', '东城区', '東城區', 'Dongcheng', 'ตงเฉิง', 'Dongcheng');
CREATE TABLE tb_constants (id INTEGER PRIMARY KEY, parent_Id INTEGER, name TEXT,
                           zh TEXT, big5 TEXT, malay TEXT, th TEXT, en TEXT);
INSERT INTO tb_constants VALUES (1, 0, '学历', '学历', '學歷', 'Pendidikan', 'การศึกษา', 'Education');
INSERT INTO tb_constants VALUES (3, 0, '月薪', '月薪', '月薪', 'Gaji', 'เงินเดือน', 'Salary');
INSERT INTO tb_constants VALUES (63, 0, '行业', '行业', '產業', 'Industri', 'อุตสาหกรรม', 'Industry');
INSERT INTO tb_constants VALUES (64, 0, '职能', '职能', '職務', 'Fungsi', 'สายงาน', 'Function');
INSERT INTO tb_constants VALUES (102, 1, '高中', '高中', '高中', 'Sekolah menengah', 'มัธยม', 'High school');
INSERT INTO tb_constants VALUES (101, 1, '初中', '初中', '國中', 'Sekolah rendah', 'ประถม', 'Junior school');
INSERT INTO tb_constants VALUES (5, 3, '面议', '面议', '面議', 'Boleh dirunding', 'ตามตกลง', NULL);
INSERT INTO tb_constants VALUES (201, 63, 'IT', 'IT', '資訊', 'IT', 'ไอที', 'IT');
INSERT INTO tb_constants VALUES (202, 201, '软件', '软件', '軟體', 'Perisian', 'ซอฟต์แวร์', 'Software');
INSERT INTO tb_constants VALUES (203, 201, '游戏', '游戏', '遊戲', 'Permainan', 'เกม', 'Games');
INSERT INTO tb_constants VALUES (211, 63, '金融', '金融', '金融', 'Kewangan', 'การเงิน', 'Finance');
INSERT INTO tb_constants VALUES (301, 64, '环甲', '环甲', '環甲', 'A', 'A', 'Loop A');
INSERT INTO tb_constants VALUES (302, 301, '环乙', '环乙', '環乙', 'B', 'B', 'Loop B');
INSERT INTO tb_constants VALUES (303, 302, '环丙', '环丙', '環丙', 'C', 'C', 'Loop C');
UPDATE tb_constants SET parent_Id = 303 WHERE id = 301;
INSERT INTO tb_constants VALUES (310, 64, '管理', '管理', '管理', 'Pengurusan', 'บริหาร', 'Management');
CREATE TABLE SMS_country (id INTEGER PRIMARY KEY, zh TEXT, en TEXT, big5 TEXT, prefix INTEGER, price REAL);
INSERT INTO SMS_country VALUES (1, '中国', 'China', '中國', 86, 0.5);
INSERT INTO SMS_country VALUES (2, '马来西亚', 'Malaysia', '馬來西亞', 60, 0);
INSERT INTO SMS_country VALUES (4, '美国', 'United States', '美國', 1, 0);
INSERT INTO SMS_country VALUES (5, '科特迪瓦', 'Côte d''Ivoire', '象牙海岸', 225, 0);
INSERT INTO SMS_country VALUES (6, '百分国', '100% Land', '百分國', 999, 0);
CREATE TABLE emoji (filename TEXT, english TEXT, chinese TEXT, sort INTEGER);
INSERT INTO emoji VALUES ('emoji_1f604', 'grinning face with smiling eyes', '大笑', 3);
INSERT INTO emoji VALUES ('emoji_1f600', 'grinning face', '嘿嘿', 1);
INSERT INTO emoji VALUES ('emoji_1f603', 'grinning face with big eyes', '哈哈', 2);
)sql";

// $ZPCHAT_RESOURCES unset (the built resources) for the object's life,
// then as it was.
class BuiltResources {
public:
    // The value is copied into a string before the variable is removed, because the pointer from
    // getenv may not outlive the change.
    BuiltResources() {
        if (const char* value = std::getenv(kVariable)) saved_ = value;
        ::unsetenv(kVariable);
    }
    // Puts the old value back, or removes the variable if there was none, so a folder set through
    // useFolder() is undone as well.
    ~BuiltResources() { saved_ ? ::setenv(kVariable, saved_->c_str(), 1) : ::unsetenv(kVariable); }
    // Not copyable, since a second object would restore the variable a second time, perhaps in the
    // middle of another test.
    BuiltResources(const BuiltResources&) = delete;
    BuiltResources& operator=(const BuiltResources&) = delete;
    // Reads the resources from `folder` instead.
    static void useFolder(const std::string& folder) { ::setenv(kVariable, folder.c_str(), 1); }

private:
    static constexpr const char* kVariable = "ZPCHAT_RESOURCES";
    // Empty means the variable was not set at all, which differs from being set to an empty
    // string.
    std::optional<std::string> saved_;
};

// The device prefers Simplified Chinese and nothing is stored.
class ConstantTestBase : public AppHomeTest {
protected:
    // The order matters: the home folder comes first, then the resources and the device language,
    // and the shared objects are dropped last, so whichever is created next sees all of these.
    void SetUp() override {
        AppHomeTest::SetUp();
        // Starts the life of the guard, which clears the variable here rather than when the
        // fixture is constructed.
        resources_.emplace();
        platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
        // Both objects live across tests in one process, so one left by an earlier test would
        // still hold that test's data.
        QV_ZPConstant::resetForTesting();
        QV_SkinManage::resetForTesting();
    }
    // Undoes SetUp: the shared objects go before the environment and home folder they were read
    // from are put back.
    void TearDown() override {
        QV_ZPConstant::resetForTesting();
        QV_SkinManage::resetForTesting();
        resources_.reset();
        AppHomeTest::TearDown();
    }

    // Looked up on each call, so a test that calls resetForTesting() goes on with the object made
    // after it.
    static QV_ZPConstant& constant() { return QV_ZPConstant::sharedConstant(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // Switches the stored language and reloads.
    static void useLanguage(const std::string& code) {
        // Stored first, reloaded second; the reload is what reads the code and fills the lists in
        // the new language.
        defaults().set("kLocalLanguage", code);
        constant().resetlocalized();
    }

    // Rows of `table` with an empty or missing name in any name column.
    static std::int64_t rowsWithoutAName(const std::string& table) {
        // An ASSERT cannot be used in a function that returns a value, so a database that does not
        // open is reported by EXPECT and answered with -1, which no caller takes for the expected
        // 0.
        auto db = constant().openDB();
        EXPECT_TRUE(db);
        if (!db) return -1;
        std::string condition;
        // Builds "coalesce(name,'')='' OR coalesce(zh,'')='' OR ...", with the OR left out before
        // the first term. The coalesce is needed because NULL='' is not true in SQL, so missing
        // names would go uncounted.
        for (const char* column : {"name", "zh", "big5", "malay", "th", "en"})
            condition += std::string(condition.empty() ? "" : " OR ") + "coalesce(" + column + ",'')=''";
        // A row lacking several names is counted once, as the terms are joined by OR over the row.
        auto rs = db->executeQuery("SELECT count(*) FROM " + platform::Database::quoteIdentifier(table) +
                                   " WHERE " + condition);
        return rs->next() ? rs->int64ForColumn(0) : -1;
    }

private:
    // Optional so that SetUp and TearDown decide when the guard begins and ends.
    std::optional<BuiltResources> resources_;
};

// On the fixture database, in Simplified Chinese.
class QV_ZPConstantFixtureTest : public ConstantTestBase {
protected:
    // The base must run first, because it clears the resources variable that is then pointed at
    // the test's own folder. A failed ASSERT in here keeps the test body from running.
    void SetUp() override {
        ConstantTestBase::SetUp();
        const std::string folder = home() + "/resources";
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        BuiltResources::useFolder(folder);
        auto db = platform::Database::open(folder + "/constant.db").database;
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->executeStatements(kFixtureSql)) << db->lastErrorMessage();
        // Closed before the constants open the same file themselves.
        db->close();
        // Drops the object once more, so the next one is built from the database just written.
        QV_ZPConstant::resetForTesting();
    }

    // Collects one text column in row order. at() throws when a row lacks the key, so a missing
    // column fails the test instead of yielding an empty text.
    static std::vector<std::string> names(const nlohmann::json& rows, const char* key) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.at(key).get<std::string>());
        return out;
    }
};

TEST_F(QV_ZPConstantFixtureTest, ProvincesCitiesAndDistrictsOfTheirParent) {
    EXPECT_EQ(constant().getProvince(1), (IdNameMap{{11, "广东省"}, {12, "北京市"}}));
    // province_name() and province_value() describe the last getProvince() call and run parallel:
    // entry 0 of each belongs to id 11.
    EXPECT_EQ(constant().province_name(), (NameList{"广东省", "北京市"}));
    EXPECT_EQ(constant().province_value(), (IdList{11, 12}));
    // Asking again, or for another country, replaces the lists.
    constant().getProvince(1);
    EXPECT_EQ(constant().province_value(), (IdList{11, 12}));
    EXPECT_EQ(constant().getProvince(2), (IdNameMap{{21, "雪兰莪"}}));
    EXPECT_EQ(constant().province_name(), (NameList{"雪兰莪"}));
    // An unknown country clears the lists too; nothing of country 2 is left behind.
    EXPECT_TRUE(constant().getProvince(99).empty());
    EXPECT_TRUE(constant().province_value().empty());
    EXPECT_TRUE(constant().province().empty());

    // The level counts as well as the parent: getCity() takes rows of type 3 and getArea() rows of
    // type 4. That is why getArea(11) below is empty although 11 has cities under it.
    EXPECT_EQ(constant().getCity(11), (IdNameMap{{111, "广州市"}, {112, "深圳市"}}));
    EXPECT_TRUE(constant().getCity(1).empty()); // only cities, not provinces
    EXPECT_EQ(constant().getArea(111), (IdNameMap{{1111, "天河区"}, {1112, "越秀区"}}));
    EXPECT_TRUE(constant().getArea(11).empty());
}

TEST_F(QV_ZPConstantFixtureTest, CountriesAndDistrictsAreNamedInTheLanguageColumn) {
    struct Case {
        std::string code;
        NameList countries;
        std::string tianhe;
    };
    const std::vector<Case> cases = {
        {"zh", {"中国", "马来西亚", "无名国"}, "天河区"},
        {"big5", {"中國", "馬來西亞", "无名国"}, "天河區"},
        {"malay", {"China", "Malaysia", "无名国"}, "Tianhe"},
        {"th", {"จีน", "มาเลเซีย", "无名国"}, "เทียนเหอ"},
        {"en", {"China", "Malaysia", "无名国"}, "Tianhe"},
        // A code with no column of its own reads English, like the texts.
        {"fr", {"China", "Malaysia", "无名国"}, "Tianhe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        useLanguage(c.code);
        // Country 3 has NULL in the language columns, which makes it the row that tests the
        // fallback in each language.
        EXPECT_EQ(constant().country_name(), c.countries); // a missing name falls back to `name`
        EXPECT_EQ(constant().country_value(), (IdList{1, 2, 3}));
        // Ids begin at 1 and the list at 0, so country 2 is the entry at position 1.
        EXPECT_EQ(constant().country().at(2), c.countries[1]);
        EXPECT_EQ(constant().getArea(111).at(1111), c.tianhe);
        // Provinces and cities keep the plain (Chinese) name.
        EXPECT_EQ(constant().getProvince(1).at(11), "广东省");
        EXPECT_EQ(constant().city().at(111), "广州市");
    }
}

TEST_F(QV_ZPConstantFixtureTest, EveryAreaByIdAndByName) {
    // Three countries, three provinces, five cities and three districts make 14 rows; the map
    // holds all levels together.
    EXPECT_EQ(constant().city().size(), 14u);
    EXPECT_EQ(constant().city().at(1), "中国");
    EXPECT_EQ(constant().city().at(1211), "东城区");
    EXPECT_EQ(constant().cityN().at("深圳市"), 112);
    // The key is the plain `name` column: in Chinese this row would otherwise be found as 吉隆坡.
    EXPECT_EQ(constant().cityN().at("Kuala Lumpur"), 211);
    // The sizes agree only because no two rows of the fixture share a name; a map by name can hold
    // one id for each.
    EXPECT_EQ(constant().cityN().size(), 14u);
}

TEST_F(QV_ZPConstantFixtureTest, ParentOfAnArea) {
    // Three kinds of answer: no value for an id of 0 or below, an empty text for a positive id
    // that has no row, and otherwise the parent's id as text. A country answers "0", its stored
    // parent, which is not the same as having no row.
    const std::vector<std::pair<std::int64_t, std::optional<std::string>>> cases = {
        {0, std::nullopt}, {-4, std::nullopt}, {1111, "111"}, {111, "11"}, {1, "0"}, {999, ""},
    };
    for (const auto& [id, parent] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(constant().getParentWithCityId(id), parent);
    }
}

TEST_F(QV_ZPConstantFixtureTest, AreaByName) {
    // The lookup goes from strict to loose: the whole name without regard to letter case, then a
    // name that contains the text, then the part before a suffix. For 越秀县 the first two find
    // nothing, the cut leaves 越秀, and that is contained in 越秀区, id 1112. In the long address the
    // cut is not made at 省, since 广东 would then have found 11. As wildcards "1_0" and "Town%"
    // would have matched 213 and 212, so their empty answers prove the escaping.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, std::nullopt},
        {"广州市", "111"},
        {"kuala lumpur", "211"},       // letter case is ignored
        {"KUALA LUMPUR", "211"},
        {"深圳", "112"},               // no exact match: contained
        {"越秀县", "1112"},            // cut at the suffix, then contained
        {"广东省广州市天河区", ""},     // the part before the first suffix matches nothing
        {"广州市白云区", "111"},        // "广州" is in 广州市
        {"杭州市", ""},
        {"市", ""},                    // nothing before the suffix: no match, not every area
        {"", ""},
        {"O'Brien Town", "212"},       // quotes are plain text
        {"o'brien", "212"},
        {"100%", "213"},               // "%" is itself, no wildcard
        {"1_0", ""},                   // "_" too
        {"Town%", ""},
    };
    for (const auto& [name, id] : cases) {
        // An absent name has no text to show, so the trace names it "(none)".
        SCOPED_TRACE(name.value_or("(none)"));
        EXPECT_EQ(constant().getCityID(name), id);
    }
}

TEST_F(QV_ZPConstantFixtureTest, AddressesJoinTheNamesLeavingOutRepeats) {
    // Holding the reference is fine here, as nothing in this test drops the shared object.
    auto& c = constant();
    EXPECT_EQ(c.getAddressForInt(11, 111, 1111), "广东省-广州市-天河区");
    EXPECT_EQ(c.getAddressForInt(12, 12, 1211), "北京市-东城区"); // a city that is its own province
    // The same id given for city and district appears once.
    EXPECT_EQ(c.getAddressForInt(11, 111, 111), "广东省-广州市");
    EXPECT_EQ(c.getAddressForInt(0, 111, 0), "广州市");           // unknown ids are left out
    EXPECT_EQ(c.getAddressForInt(0, 0, 0), "");
    // An absent id is skipped like an unknown one, and no second "-" is left in its place.
    EXPECT_EQ(c.getAddressForNumber(11, std::nullopt, 1111), "广东省-天河区");
    EXPECT_EQ(c.getAddressForNumber(std::nullopt, std::nullopt, 1111), "天河区");
    EXPECT_EQ(c.getAddressForNumber(11, 111, std::nullopt), "广东省-广州市");

    // This form joins the names it is given and needs no ids, under the same rules: absent parts
    // are skipped and the repeated 北京市 is written once.
    EXPECT_EQ(c.getAddress("广东省", "广州市", "天河区"), "广东省-广州市-天河区");
    EXPECT_EQ(c.getAddress("北京市", "北京市", "东城区"), "北京市-东城区");
    EXPECT_EQ(c.getAddress(std::nullopt, "广州市", std::nullopt), "广州市");
    EXPECT_EQ(c.getAddress("广东省", std::nullopt, "天河区"), "广东省-天河区");
    EXPECT_EQ(c.getAddress(std::nullopt, std::nullopt, std::nullopt), "");
}

TEST_F(QV_ZPConstantFixtureTest, OptionListsDirectAndWholeTrees) {
    auto& c = constant();
    // The fixture inserts 102 before 101, so this order cannot come from the order of insertion.
    EXPECT_EQ(c.diploma_name(), (NameList{"初中", "高中"})); // in id order
    EXPECT_EQ(c.diploma_value(), (IdList{101, 102}));
    EXPECT_EQ(c.diploma(), (IdNameMap{{101, "初中"}, {102, "高中"}}));
    EXPECT_EQ(c.salary(), (IdNameMap{{5, "面议"}}));
    // The fixture has no entries for this list; the result is an empty list, not a failure.
    EXPECT_TRUE(c.workexp().empty());
    EXPECT_TRUE(c.workexp_name().empty());

    // Depth first: each entry, then what lies under it.
    EXPECT_EQ(c.industry_name(), (NameList{"IT", "软件", "游戏", "金融"}));
    // 202 and 203 lie under 201 and therefore come before 211, the next entry on 201's own level.
    EXPECT_EQ(c.industry_value(), (IdList{201, 202, 203, 211}));
    EXPECT_EQ(c.industry().at(203), "游戏");
    // 301 -> 302 -> 303 -> 301 is a loop off the tree: a walk into it ends
    // where an entry comes round again.
    EXPECT_EQ(c.function_value(), (IdList{310}));
    // Walking from 301 collects 302 and 303; the child of 303 is 301 again, where the walk stops.
    // The starting entry itself is not part of the result.
    NameList loopNames;
    IdList loop;
    c.getTree(301, loopNames, loop);
    EXPECT_EQ(loop, (IdList{302, 303}));

    // The lists start with one entry each, so that overwriting could be told from appending.
    NameList names{"kept"};
    IdList ids{7};
    // Parent 0 gives the top-level entries alone; unlike getTree(), this call does not go down
    // into them.
    c.getNameValues(0, names, ids); // appends to what the lists hold
    EXPECT_EQ(names, (NameList{"kept", "学历", "月薪", "行业", "职能"}));
    EXPECT_EQ(ids, (IdList{7, 1, 3, 63, 64}));
    // Clearing is the caller's task, because these calls only append.
    names.clear();
    ids.clear();
    c.getTree(63, names, ids);
    EXPECT_EQ(ids, (IdList{201, 202, 203, 211}));
    names.clear();
    ids.clear();
    // Returns the direct entries as a map and also appends them to the two lists, in the same
    // order.
    EXPECT_EQ(c.doGetDict(201, names, ids), (IdNameMap{{202, "软件"}, {203, "游戏"}}));
    EXPECT_EQ(ids, (IdList{202, 203}));
    // The lists still hold 202 and 203 from the call before, yet the map is empty: it covers only
    // what this call found.
    EXPECT_TRUE(c.doGetDict(9999, names, ids).empty());
}

TEST_F(QV_ZPConstantFixtureTest, ReloadingChangesTheLanguageAndKeepsEachEntryOnce) {
    useLanguage("en");
    EXPECT_EQ(constant().diploma_name(), (NameList{"Junior school", "High school"}));
    // Entry 5 has NULL as its English text.
    EXPECT_EQ(constant().salary().at(5), "面议"); // a missing text falls back to `name`
    // The second reload in the same language would double the entries if the lists were not
    // emptied first.
    useLanguage("big5");
    useLanguage("big5");
    EXPECT_EQ(constant().diploma_name(), (NameList{"國中", "高中"}));
    EXPECT_EQ(constant().industry_value().size(), 4u);
    EXPECT_EQ(constant().country_value().size(), 3u);
    EXPECT_EQ(constant().telArea().size(), 5u);
    EXPECT_EQ(constant().city().size(), 14u);
}

TEST_F(QV_ZPConstantFixtureTest, ReloadingResetsTheSkinFromTheSavedIndex) {
    // The object has to exist before the index is saved; created afterwards, it would start with 2
    // and the reload would prove nothing.
    QV_SkinManage::sharedInstance();
    defaults().set(QV_SkinManage::kSkinIndexKey, 2);
    // Still 0, because the living object does not follow the stored value by itself.
    EXPECT_EQ(QV_SkinManage::sharedInstance().themeIndex(), 0u);
    constant().resetlocalized();
    EXPECT_EQ(QV_SkinManage::sharedInstance().themeIndex(), 2u);
}

TEST_F(QV_ZPConstantFixtureTest, PhoneCodesByPrefixInChineseElseByEnglishName) {
    // A reference into the shared object, used only before the first reload below replaces the
    // rows.
    const nlohmann::json& rows = constant().telArea();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (nlohmann::json{{"id", 4}, {"enName", "United States"}, {"country", "美国"},
                                       {"prefix", 1}, {"price", 0.0}, {"big5", "美國"}}));
    // Ordered by the prefixes 1, 60, 86, 225 and 999.
    EXPECT_EQ(names(rows, "country"), (std::vector<std::string>{"美国", "马来西亚", "中国", "科特迪瓦", "百分国"}));
    EXPECT_EQ(rows[2]["price"], 0.5);

    // The phone code table has no malay or th column, so these languages use the English names and
    // their order. The names sort by bytes: "100% Land" comes first as a digit, and "Côte" follows
    // "China" because the bytes of "ô" lie above "h".
    for (const std::string code : {"en", "malay", "th"}) {
        SCOPED_TRACE(code);
        useLanguage(code);
        EXPECT_EQ(names(constant().telArea(), "enName"),
                  (std::vector<std::string>{"100% Land", "China", "Côte d'Ivoire", "Malaysia", "United States"}));
    }
    useLanguage("big5");
    // Traditional Chinese is ordered by prefix as well, so the row with prefix 1 is first again.
    EXPECT_EQ(constant().telArea()[0]["prefix"], 1);

    // Replaces the rows in memory only; the database keeps its five, which getTelArea() then reads
    // back over the single row.
    constant().setTelArea(nlohmann::json::array({{{"id", 9}}}));
    EXPECT_EQ(constant().telArea().size(), 1u);
    constant().getTelArea();
    EXPECT_EQ(constant().telArea().size(), 5u);
}

TEST_F(QV_ZPConstantFixtureTest, PhoneCodeSearchTakesTheTextLiterally) {
    struct Case {
        std::string language;
        std::string text;
        std::vector<std::string> english; // in result order
    };
    // What is searched depends on the language: with zh the text may be in the simplified or the
    // traditional name, so 國 finds rows that the zh column writes with 国. Letter case is ignored
    // ("la" and "LA" agree), an empty text finds every row, and "%" finds only the name that
    // really holds it.
    const std::vector<Case> cases = {
        {"zh", "马", {"Malaysia"}},
        {"zh", "中", {"China"}},             // 中国 and 中國
        {"zh", "國", {"100% Land", "China", "United States"}}, // in the big5 column
        {"en", "la", {"100% Land", "Malaysia"}},
        {"en", "LA", {"100% Land", "Malaysia"}},
        {"big5", "國", {"中國", "百分國", "美國"}},
        {"malay", "a", {"100% Land", "China", "Malaysia", "United States"}}, // no malay column: English
        {"th", "a", {"100% Land", "China", "Malaysia", "United States"}},
        {"en", "'", {"Côte d'Ivoire"}},
        {"en", "d'I", {"Côte d'Ivoire"}},
        {"en", "%", {"100% Land"}},
        {"en", "_", {}},
        {"en", "", {"100% Land", "China", "Côte d'Ivoire", "Malaysia", "United States"}},
        {"en", "Mars", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + " / " + c.text);
        useLanguage(c.language);
        const nlohmann::json found = constant().getSearchTelAreaWithName(c.text);
        // The big5 cases list their expected names in that script, the others by English name.
        const char* key = c.language == "big5" ? "big5" : "enName";
        // For zh just the set of rows is compared, so the order in which these cases list their
        // names carries no meaning.
        if (c.language == "zh") {
            std::vector<std::string> english;
            for (const auto& row : found) english.push_back(row["enName"]);
            // Chinese names sort by code point: 百 (U+767E) < 马 (U+9A6C) ...
            EXPECT_EQ(std::set<std::string>(english.begin(), english.end()),
                      std::set<std::string>(c.english.begin(), c.english.end()));
        } else {
            // Here the order counts too: 中 (U+4E2D), 百 (U+767E), 美 (U+7F8E) for the big5 case.
            EXPECT_EQ(names(found, key), c.english);
        }
    }
}

TEST_F(QV_ZPConstantFixtureTest, EmojiInTheirOrderReadOnEveryCall) {
    const nlohmann::json rows = constant().emojiArray();
    ASSERT_EQ(rows.size(), 3u);
    // The sort column decides the order but is not handed out with the row.
    EXPECT_EQ(rows[0], (nlohmann::json{{"filename", "emoji_1f600"}, {"english", "grinning face"}, {"chinese", "嘿嘿"}}));
    EXPECT_EQ(names(rows, "chinese"), (std::vector<std::string>{"嘿嘿", "哈哈", "大笑"}));

    // The path follows the resources variable set in SetUp, so this is the very file the constants
    // read.
    auto db = platform::Database::open(platform::AppInfo::resourcePath("constant.db")).database;
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeUpdate("DELETE FROM emoji WHERE sort = 2"));
    db->close();
    // No reload stands between the deletion and this call, so the missing row shows that the list
    // is not kept in memory.
    EXPECT_EQ(names(constant().emojiArray(), "english"),
              (std::vector<std::string>{"grinning face", "grinning face with smiling eyes"}));
}

TEST_F(QV_ZPConstantFixtureTest, SortedKeysAndValues) {
    const IdNameMap map{{30, "c"}, {2, "z"}, {11, "a"}};
    // Keys come in ascending number order.
    EXPECT_EQ(QV_ZPConstant::getSortKeys(map), (IdList{2, 11, 30}));
    // Values follow the order of their keys, not their own: 2 gives "z", 11 gives "a", 30 gives
    // "c".
    EXPECT_EQ(QV_ZPConstant::getSortValues(map), (NameList{"z", "a", "c"}));
    EXPECT_TRUE(QV_ZPConstant::getSortKeys({}).empty());
}

TEST_F(QV_ZPConstantFixtureTest, FriendAddingSwitchStartsAt0AndOutlivesAReload) {
    EXPECT_EQ(constant().isAddFriend(), 0);
    constant().setIsAddFriend(1);
    // A reload leaves this switch alone. It is held by the object and not stored, so only a new
    // object, made after resetForTesting() below, starts at 0 again.
    constant().resetlocalized();
    EXPECT_EQ(constant().isAddFriend(), 1);
    QV_ZPConstant::resetForTesting();
    EXPECT_EQ(constant().isAddFriend(), 0);
}

TEST_F(QV_ZPConstantFixtureTest, ChatBackgroundsFromTheirFiles) {
    // Without a file the map is an empty object rather than null, so callers can add keys to it
    // right away.
    EXPECT_EQ(constant().userBackGroundImage(), nlohmann::json::object());
    EXPECT_EQ(constant().chatBackgrounImage(), nlohmann::json::object());

    const std::string documents = home() + "/Documents";
    ASSERT_TRUE(platform::FileSystem::createDirectories(documents));
    // A binary value, which JSON keeps apart from an array of numbers; it has to come back from
    // the property list as binary to compare equal.
    const nlohmann::json image = nlohmann::json::binary({0xFF, 0xD8, 0xFF, 0xE0});
    // One file is written in the binary format and the other in the default one, so reading is
    // tested with both calls.
    ASSERT_TRUE(platform::PropertyList::writeFile(documents + "/backImage", {{"u1_u2", image}},
                                                  platform::PropertyList::Format::Binary));
    ASSERT_TRUE(platform::PropertyList::writeFile(documents + "/chatImage", {{"u1", image}}));
    // The maps were already read as empty above; the reload makes the object look at the files.
    constant().resetlocalized();
    EXPECT_EQ(constant().userBackGroundImage().at("u1_u2"), image);
    EXPECT_EQ(constant().chatBackgrounImage().at("u1"), image);

    // The maps are the app's to change.
    constant().userBackGroundImage()["u1_u3"] = image;
    // The entry was added through the getter, which works because it returns a reference to the
    // kept map and not a copy.
    EXPECT_EQ(constant().userBackGroundImage().size(), 2u);
    constant().setChatBackgrounImage(nlohmann::json::object());
    EXPECT_TRUE(constant().chatBackgrounImage().empty());

    // A file that holds no dictionary is ignored, with a log line.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(documents + "/backImage", "not a property list"));
    // This one is a valid property list, but its top level is an array, so it is ignored like the
    // unreadable one.
    ASSERT_TRUE(platform::PropertyList::writeFile(documents + "/chatImage", nlohmann::json::array({1, 2})));
    platform::setLogCapture(true);
    // Cleared just before the reload, so a line found afterwards must come from it.
    platform::clearCapturedLog();
    constant().resetlocalized();
    // The maps loaded earlier are not kept when the file turns bad; they go back to an empty
    // object.
    EXPECT_EQ(constant().userBackGroundImage(), nlohmann::json::object());
    EXPECT_EQ(constant().chatBackgrounImage(), nlohmann::json::object());
    EXPECT_NE(platform::capturedLog().find("backImage"), std::string::npos);
}

TEST_F(QV_ZPConstantFixtureTest, WithoutTheTablesEverythingIsEmpty) {
    // The tables are removed through a connection of the test's own, which is closed again before
    // the constants are made anew.
    auto db = platform::Database::open(platform::AppInfo::resourcePath("constant.db")).database;
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeStatements(
        "DROP TABLE tb_areas; DROP TABLE tb_constants; DROP TABLE SMS_country; DROP TABLE emoji;"));
    db->close();
    QV_ZPConstant::resetForTesting();
    // Capture begins before the shared object is next used, because it reads its tables, and logs
    // the failures, at that point.
    platform::setLogCapture(true);

    auto& c = constant();
    // The table of texts was not dropped, so a missing reference table does not stop the
    // translations from loading.
    EXPECT_EQ(c.LocalizedWithStr("ZP_Confirm"), "确定");
    EXPECT_TRUE(c.country_name().empty());
    EXPECT_TRUE(c.city().empty());
    EXPECT_TRUE(c.diploma().empty());
    EXPECT_TRUE(c.industry_value().empty());
    EXPECT_TRUE(c.telArea().empty());
    EXPECT_TRUE(c.emojiArray().empty());
    EXPECT_TRUE(c.getProvince(1).empty());
    // An empty text and not an absent value: the id is positive, and the row merely cannot be
    // found.
    EXPECT_EQ(c.getParentWithCityId(1), "");
    EXPECT_EQ(c.getCityID("广州市"), "");
    EXPECT_TRUE(c.getSearchTelAreaWithName("a").empty());
    EXPECT_NE(platform::capturedLog().find("tb_areas"), std::string::npos);
}

// ---- the shipped database ---------------------------------------------------------------

using QV_ZPConstantShippedTest = ConstantTestBase;

// This suite uses the base fixture as it is. The resources variable stays unset, so the constants
// read the built database and not one written by a test.
TEST_F(QV_ZPConstantShippedTest, CountriesAndSubdivisionsInFiveLanguages) {
    auto& c = constant();
    // Lower bounds are used instead of exact counts, so the data can grow without breaking the
    // test; the ids named below must stay.
    ASSERT_GT(c.country_value().size(), 200u);
    EXPECT_EQ(c.country().at(156), "中国");
    EXPECT_EQ(c.country().at(458), "马来西亚");
    const IdNameMap provinces = c.getProvince(156);
    EXPECT_GE(provinces.size(), 30u);
    std::set<std::string> names;
    for (const auto& [id, name] : provinces) names.insert(name);
    for (const std::string name : {"广东省", "北京市", "新疆维吾尔自治区"}) EXPECT_TRUE(names.count(name)) << name;
    // The province's id is looked up by name, so the test does not depend on its number.
    EXPECT_EQ(c.getParentWithCityId(c.cityN().at("广东省")), "156");
    // 广东 is no full name in the table; it is found because 广东省 contains it.
    EXPECT_EQ(c.getCityID("广东"), std::to_string(c.cityN().at("广东省")));
    // The ids are looked up among all levels, so a country may stand in the first place; the 0 has
    // no name and is left out.
    EXPECT_EQ(c.getAddressForInt(156, c.cityN().at("广东省"), 0), "中国-广东省");

    struct Case {
        std::string code;
        std::string china;
        std::string malaysia;
    };
    for (const Case& l : std::vector<Case>{{"big5", "中國", "馬來西亞"},
                                           {"malay", "China", "Malaysia"},
                                           {"th", "จีน", "มาเลเซีย"},
                                           {"en", "China", "Malaysia"}}) {
        SCOPED_TRACE(l.code);
        useLanguage(l.code);
        // The reference `c` stays good through useLanguage(), which reloads the same object
        // instead of making another.
        EXPECT_EQ(c.country().at(156), l.china);
        EXPECT_EQ(c.country().at(458), l.malaysia);
    }

    // Counts over all name columns at once and so does not depend on the language the loop left
    // active.
    EXPECT_EQ(rowsWithoutAName("tb_areas"), 0);
}

TEST_F(QV_ZPConstantShippedTest, CitiesUnderTheirSubdivisionsAndTheRootAsTheHotCitiesCountry) {
    auto& c = constant();
    // Copied as a number, so later calls that refill the lists cannot change it.
    const std::int64_t guangdong = c.cityN().at("广东省");
    const IdNameMap cities = c.getCity(guangdong);
    // City names are stored here without 市, unlike in the fixture.
    EXPECT_EQ(cities.at(440100), "广州");
    EXPECT_EQ(cities.at(440300), "深圳");
    EXPECT_EQ(c.getParentWithCityId(440300), std::to_string(guangdong));
    EXPECT_EQ(c.getParentWithCityId(110100), std::to_string(c.cityN().at("北京市")));
    // 深圳市 is therefore no exact match; cut at the suffix it becomes 深圳, which gives 440300.
    EXPECT_EQ(c.getCityID("深圳市"), "440300");
    // No districts.
    EXPECT_TRUE(c.getArea(440300).empty());
    // The pickers' root: the country of the hot cities.
    EXPECT_EQ(c.regionOfRoot(1), 156);
    // As a root, 1 stands for country 156, so both calls give the same provinces. In the fixture 1
    // is a country of its own and is used as it is.
    EXPECT_EQ(c.getProvince(1), c.getProvince(156));
    // Any other country passes through unchanged.
    EXPECT_EQ(c.regionOfRoot(458), 458);
}

TEST_F(QV_ZPConstantShippedTest, PhoneCodesOfTheCountries) {
    const nlohmann::json& rows = constant().telArea();
    ASSERT_GT(rows.size(), 200u);
    std::map<std::string, std::int64_t> prefixes;
    // Starting at 0 means the first comparison also rules out a negative prefix.
    std::int64_t previous = 0;
    for (const auto& row : rows) {
        prefixes[row.at("enName").get<std::string>()] = row.at("prefix").get<std::int64_t>();
        // Equal neighbours are allowed, since several countries can share one prefix.
        EXPECT_GE(row.at("prefix").get<std::int64_t>(), previous); // Chinese: by prefix
        previous = row.at("prefix").get<std::int64_t>();
    }
    EXPECT_EQ(prefixes.at("China"), 86);
    EXPECT_EQ(prefixes.at("Malaysia"), 60);
    EXPECT_EQ(prefixes.at("Thailand"), 66);
    EXPECT_EQ(prefixes.at("United States"), 1);
    const nlohmann::json found = constant().getSearchTelAreaWithName("马来");
    // Stops unless there is exactly one hit, because the next lines read its first entry.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["country"], "马来西亚");
    EXPECT_EQ(found[0]["big5"], "馬來西亞");
}

TEST_F(QV_ZPConstantShippedTest, EmojiWithUniqueNamesThatFitACode) {
    const nlohmann::json rows = constant().emojiArray();
    ASSERT_GT(rows.size(), 1000u);
    EXPECT_EQ(rows[0], (nlohmann::json{{"filename", "emoji_1f600"}, {"english", "grinning face"}, {"chinese", "嘿嘿"}}));
    // A set drops repeats, so comparing its size with the number of rows at the end shows whether
    // a column holds a name twice.
    std::set<std::string> english, chinese, files;
    for (const auto& row : rows) {
        for (const char* key : {"filename", "english", "chinese"}) {
            // The conversion throws if the value is missing or no string, so the row must hold
            // real text in all three columns.
            const std::string text = row.at(key);
            EXPECT_FALSE(text.empty()) << row.dump();
            // npos means that neither bracket occurs anywhere in the text.
            EXPECT_EQ(text.find_first_of("[]"), std::string::npos) << row.dump();
        }
        english.insert(row["english"].get<std::string>());
        chinese.insert(row["chinese"].get<std::string>());
        files.insert(row["filename"].get<std::string>());
    }
    // Each column is checked for itself; the same word may still appear in two different columns.
    EXPECT_EQ(english.size(), rows.size());
    EXPECT_EQ(chinese.size(), rows.size());
    EXPECT_EQ(files.size(), rows.size());
}

// Every emoji of the list has its picture among the images, 16 points square
// at scale 3, drawn from the colour font: a face, a joined sequence and a
// flag keep their colours where they are.
TEST_F(QV_ZPConstantShippedTest, EveryEmojiHasItsPictureInColour) {
    const nlohmann::json rows = constant().emojiArray();
    ASSERT_GT(rows.size(), 1000u);
    // Remembers the listed names, so the samples further down can be checked to be emoji of the
    // list.
    std::set<std::string> files;
    for (const auto& row : rows) {
        const std::string name = row.at("filename");
        files.insert(name);
        const platform::ImageRef image = QV_SkinManage::imageNamed(name);
        // A missing picture is reported and skipped instead of ending the test, so one run names
        // them all, and the null image is never read.
        if (!image) {
            ADD_FAILURE() << name << " has no picture";
            continue;
        }
        EXPECT_EQ(image->scale(), 3) << name;
        // 16 points at scale 3 are 48 pixels, so the sample coordinates below run from 0 to 47 and
        // 24 is the middle.
        EXPECT_EQ(image->size(), (platform::Size{16, 16})) << name;
    }

    using Hue = bool (*)(platform::Color);
    // The bounds are wide, because the drawing has shading and smoothed edges; they only have to
    // tell one hue from another. None of these functions captures anything, which lets them
    // convert to the plain function pointer above.
    const Hue yellow = [](platform::Color c) { return c.red > 0.85 && c.green > 0.6 && c.blue < 0.35; };
    const Hue red = [](platform::Color c) { return c.red > 0.7 && c.green < 0.3 && c.blue < 0.3; };
    const Hue cyan = [](platform::Color c) { return c.red < 0.3 && c.green > 0.55 && c.blue > 0.6; };
    // Only full transparency counts, whatever the colour channels hold.
    const Hue clear = [](platform::Color c) { return c.alpha == 0; };
    struct Sample {
        int x, y; // pixels
        Hue hue;
        const char* what;
    };
    struct Case {
        const char* filename;
        std::vector<Sample> samples;
    };
    // Each case takes two points that have to differ: for the joined sequence, the face above and
    // the laptop below prove that both parts were drawn into one picture.
    const std::vector<Case> cases = {
        {"emoji_1f600", {{24, 6, yellow, "the face"}, {0, 0, clear, "the corner"}}},
        // Man, zero-width joiner, laptop: one picture of both.
        {"emoji_1f468-200d-1f4bb", {{24, 14, yellow, "the face"}, {24, 40, cyan, "the laptop"}}},
        // Wider than high: fitted with room above.
        {"emoji_1f1e8-1f1f3", {{24, 24, red, "the field"}, {24, 2, clear, "above the flag"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        // Without this a sample could pass on an image that is no longer in the emoji list.
        EXPECT_TRUE(files.count(c.filename));
        const platform::ImageRef image = QV_SkinManage::imageNamed(c.filename);
        ASSERT_TRUE(image);
        for (const Sample& s : c.samples) {
            const platform::Color colour = image->pixel(s.x, s.y);
            // The message gives the measured channels, so a failure can be judged without opening
            // the picture.
            EXPECT_TRUE(s.hue(colour)) << s.what << ": " << colour.red << ", " << colour.green << ", " << colour.blue
                                       << ", " << colour.alpha;
        }
    }
}

TEST_F(QV_ZPConstantShippedTest, OptionListsInFiveLanguages) {
    auto& c = constant();
    // Loops over pointers to the name lists, so none is copied. They point into the shared object
    // and are not used after the language changes.
    for (const auto* list : {&c.diploma_name(), &c.workexp_name(), &c.salary_name(), &c.nature_name(),
                             &c.scale_name(), &c.cometime_name(), &c.worktype_name(), &c.industry_name(),
                             &c.function_name(), &c.major_name()})
        EXPECT_GE(list->size(), 3u);
    EXPECT_EQ(c.diploma().at(105), "本科");
    useLanguage("en");
    // The same id gives the English text after the reload; ids do not depend on the language, only
    // names do.
    EXPECT_EQ(c.diploma().at(105), "Bachelor's degree");
    EXPECT_EQ(rowsWithoutAName("tb_constants"), 0);
}

} // namespace
