// The readers behind the build-time generator of the constants database's
// reference rows (tools/reference_tables), on small sources the tests write.

#include "AreaTables.h"
#include "CityTables.h"
#include "EmojiTable.h"
#include "GettextCatalog.h"

#include "AppHome.h"
#include "FileSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Appends the four bytes of v, highest first if bigEndian. For 28 that is 00 00 00 1C, otherwise
// 1C 00 00 00. Shifting instead of copying memory makes the result independent of the machine's
// own byte order.
void putWord(std::string& out, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) out += char(bigEndian ? (v >> (8 * (3 - i))) & 0xFF : (v >> (8 * i)) & 0xFF);
}

// A compiled gettext catalogue of the pairs (original, translation).
std::string moFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false) {
    // The layout is a header of seven words (28 bytes), a table of originals, a table of
    // translations, then the strings. A table entry takes 8 bytes, length and offset, so with n =
    // 1 the tables start at 28 and 36 and the strings at 28 + 16 = 44.
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28, translations = 28 + 8 * n;
    std::string tables, strings;
    std::uint32_t offset = 28 + 16 * n;
    std::string originalTable, translationTable;
    // The first pass lays down the originals, the second the translations, with one offset running
    // through both. For China and 中国 the original is 5 bytes at 44, and the translation 6 bytes at
    // 44 + 5 + 1 = 50.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& entry : entries) {
            const std::string& text = pass == 0 ? entry.first : entry.second;
            putWord(pass == 0 ? originalTable : translationTable, static_cast<std::uint32_t>(text.size()), bigEndian);
            putWord(pass == 0 ? originalTable : translationTable, offset, bigEndian);
            // The closing NUL takes up space and moves the offset on, but the stored length leaves
            // it out, as the format requires.
            strings += text + '\0';
            offset += static_cast<std::uint32_t>(text.size()) + 1;
        }
    std::string out;
    putWord(out, 0x950412de, bigEndian);
    // After the magic number come the revision 0, the entry count, the two table offsets, and a
    // hash table of size 0 at offset 0, meaning there is none.
    for (std::uint32_t word : {0u, n, originals, translations, 0u, 0u}) putWord(out, word, bigEndian);
    return out + originalTable + translationTable + strings;
}

class ReferenceTablesGeneratorTest : public AppHomeTest {
protected:
    // Returns the full path, ready to hand to a reader. Writing the same relative name again
    // replaces the content, which the tests of broken sources rely on.
    std::string write(const std::string& relative, const std::string& bytes) {
        const std::string path = home() + "/" + relative;
        EXPECT_TRUE(platform::FileSystem::createDirectories(path.substr(0, path.rfind('/'))));
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, bytes));
        return path;
    }
};

TEST_F(ReferenceTablesGeneratorTest, CatalogueTranslationsInEitherByteOrder) {
    // Covers the special entries of a catalogue: the header under the empty original, a context
    // put before the text with \x04, and plural forms parted by NUL. The lengths 8 and 7 are given
    // because a string built from a plain literal would end at its first NUL.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"China", "中国"},
        {std::string("country\x04") + "Georgia", "格鲁吉亚"},
        {std::string("Day\0Days", 8), std::string("天\0天", 7)},
        {"Untranslated", ""},
    };
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const GettextCatalog catalogue = GettextCatalog::parse(moFile(entries, bigEndian), "test.mo");
        EXPECT_EQ(catalogue.translate("China"), "中国");
        EXPECT_EQ(catalogue.translate("Georgia"), "格鲁吉亚");
        EXPECT_EQ(catalogue.translate("Day"), "天");
        // An empty translation counts as none, so a caller can fall back to another name instead
        // of showing a blank.
        EXPECT_EQ(catalogue.translate("Untranslated"), std::nullopt);
        EXPECT_EQ(catalogue.translate(""), std::nullopt);
        // Of the five entries the header and the untranslated one are dropped, leaving China,
        // Georgia and Day.
        EXPECT_EQ(catalogue.size(), 3u);
    }
    // A file that does not exist gives an empty catalogue, whereas a damaged one throws. Callers
    // that need a catalogue have to check for it themselves.
    EXPECT_TRUE(GettextCatalog::load(home() + "/no/such.mo").empty());
}

TEST_F(ReferenceTablesGeneratorTest, BadCataloguesAreRefusedByName) {
    std::string outside = moFile({{"China", "中国"}});
    // Byte 28 starts the first original's entry: four bytes of length, then the offset. Its low
    // byte goes from 44 to 240, in a file of 44 + 6 + 7 = 57 bytes.
    outside[28 + 4] = char(0xF0); // the original's offset points past the end
    std::string manyEntries = moFile({{"China", "中国"}});
    // Bytes 8 and 9 are the low half of the entry count, which becomes 65535. Tables for that many
    // entries would take 16 * 65535 bytes, so the count has to be checked against the file's size
    // before the tables are walked.
    manyEntries[8] = char(0xFF);
    manyEntries[9] = char(0xFF);
    std::string badRevision = moFile({{"China", "中国"}});
    // Byte 7 is the top byte of the little-endian revision word. The major revision is the word's
    // upper half and becomes 0x0200, or 512.
    badRevision[7] = 2;
    // Twenty bytes cannot hold the 28-byte header, while forty can, so "no magic" gets as far as
    // the check of the magic number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"too short", std::string(20, '\0')},
        {"no magic", std::string(40, 'x')},
        {"text outside", outside},
        {"more entries than bytes", manyEntries},
        {"unknown revision", badRevision},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        try {
            GettextCatalog::load(write("bad.mo", bytes));
            // Reached only if load() returned, which means the damaged file was taken as good.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.mo"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReferenceTablesGeneratorTest, SubdivisionIdsAreStableAndDistinct) {
    // The code is read as a number in base 37 with digits 1 to 10 for 0-9 and 11 to 36 for A-Z,
    // added to the country's number times 100000. G is 17 and D is 14, so "GD" gives 643 and the
    // id 15600643.
    EXPECT_EQ(subdivisionId(156, "GD"), 15600000 + 17 * 37 + 14);
    EXPECT_EQ(subdivisionId(4, "1"), 400002);
    // No character has the value 0, so leading zeros count: "1" is 2, but "01" is 1 * 37 + 2 = 39.
    EXPECT_NE(subdivisionId(250, "1"), subdivisionId(250, "01"));
    EXPECT_NE(subdivisionId(250, "A"), subdivisionId(250, "0A"));
    // The largest code, "ZZZ", comes to 36 * 1369 + 36 * 37 + 36 = 50652. That is below 100000, so
    // a country's ids cannot run into those of the next number.
    EXPECT_LT(subdivisionId(894, "ZZZ"), subdivisionId(895, "0"));
    // Refused are an empty code, one of more than three characters, lower case, punctuation and
    // letters outside ASCII; three characters are the most that fit the range above.
    for (const std::string bad : {"", "ABCD", "g1", "A-B", "Ä"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(subdivisionId(156, bad), std::invalid_argument);
    }
}

// Two countries; China's subdivisions in Chinese (simplified only) and
// Thai; Taiwan known by its common name; no Malay catalogues.
class AreaSourcesTest : public ReferenceTablesGeneratorTest {
protected:
    void SetUp() override {
        ReferenceTablesGeneratorTest::SetUp();
        writeSources();
    }
    // Kept apart from SetUp() so that a test can put the good files back after breaking one.
    void writeSources() {
        // nlohmann::json turns a brace list into an object when all its elements are pairs
        // starting with a string, and into an array otherwise. The extra level of braces therefore
        // makes "3166-1" an array of country objects.
        write("json/iso_3166-1.json", nlohmann::json{{"3166-1",
                                                      {{{"alpha_2", "CN"}, {"name", "China"}, {"numeric", "156"}},
                                                       {{"alpha_2", "TW"},
                                                        {"name", "Taiwan, Province of China"},
                                                        {"common_name", "Taiwan"},
                                                        {"numeric", "158"}}}}}
                                          .dump());
        // Shanghai stands before Guangdong to show that the reader sorts. "CN-GD-X" has a parent,
        // so it is no first-level subdivision and must not turn up among the areas.
        write("json/iso_3166-2.json",
              nlohmann::json{{"3166-2",
                              {{{"code", "CN-SH"}, {"name", "Shanghai Shi"}, {"type", "Municipality"}},
                               {{"code", "CN-GD"}, {"name", "Guangdong Sheng"}, {"type", "Province"}},
                               {{"code", "CN-GD-X"}, {"name", "Nowhere"}, {"parent", "GD"}, {"type", "City"}},
                               {{"code", "TW-TPE"}, {"name", "Taipei"}, {"type", "Special municipality"}}}}}
                  .dump());
        // Both names of Taiwan are translated here, so the result shows which of the two was
        // looked up.
        write("locale/zh_CN/LC_MESSAGES/iso_3166-1.mo",
              moFile({{"China", "中国"}, {"Taiwan", "台湾"}, {"Taiwan, Province of China", "中国台湾省"}}));
        write("locale/zh_CN/LC_MESSAGES/iso_3166-2.mo",
              moFile({{"Shanghai Shi", "上海市"}, {"Guangdong Sheng", "广东省"}}));
        // There is no zh_TW catalogue for subdivisions, which forces their Traditional names to be
        // converted from the Simplified ones.
        write("locale/zh_TW/LC_MESSAGES/iso_3166-1.mo", moFile({{"China", "中國"}, {"Taiwan", "臺灣"}}));
        write("locale/th/LC_MESSAGES/iso_3166-2.mo", moFile({{"Guangdong Sheng", "มณฑลกวางตุ้ง"}}));
    }
    AreaSources sources() const { return {home() + "/json", home() + "/locale"}; }
};

TEST_F(AreaSourcesTest, CountriesThenTheirFirstLevelSubdivisions) {
    const std::vector<Area> areas = readAreas(sources());
    std::vector<std::string> codes;
    for (const auto& a : areas) codes.push_back(a.code);
    // Each country is followed by its own subdivisions in order of code. The tests below pick
    // areas by index and depend on this order.
    EXPECT_EQ(codes, (std::vector<std::string>{"CN", "CN-GD", "CN-SH", "TW", "TW-TPE"}));

    // A country uses its ISO number as id, has type 1 and hangs under parent 0. Subdivisions have
    // type 2 and their country's id as parent, and cities, read later, have type 3.
    const Area& china = areas[0];
    EXPECT_EQ(china.id, 156);
    EXPECT_EQ(china.type, 1);
    EXPECT_EQ(china.parentId, 0);
    const Area& guangdong = areas[1];
    EXPECT_EQ(guangdong.id, subdivisionId(156, "GD"));
    EXPECT_EQ(guangdong.type, 2);
    EXPECT_EQ(guangdong.parentId, 156);

    struct Case {
        std::size_t index;
        AreaNames names; // zh, big5, malay, th, en
    };
    const std::vector<Case> cases = {
        {0, {"中国", "中國", "China", "China", "China"}},
        // Traditional converted from Simplified; Malay in English; Thai from its catalogue.
        {1, {"广东省", "廣東省", "Guangdong Sheng", "มณฑลกวางตุ้ง", "Guangdong Sheng"}},
        {2, {"上海市", "上海市", "Shanghai Shi", "Shanghai Shi", "Shanghai Shi"}},
        // The common name first, in every language and in English.
        {3, {"台湾", "臺灣", "Taiwan", "Taiwan", "Taiwan"}},
        // No name in any catalogue: English throughout.
        {4, {"Taipei", "Taipei", "Taipei", "Taipei", "Taipei"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(areas[c.index].code);
        const AreaNames& n = areas[c.index].names;
        EXPECT_EQ(n.zh, c.names.zh);
        EXPECT_EQ(n.big5, c.names.big5);
        EXPECT_EQ(n.malay, c.names.malay);
        EXPECT_EQ(n.th, c.names.th);
        EXPECT_EQ(n.en, c.names.en);
    }
}

// The weather library's location list: cities under a matching state, one
// under an unknown state, one without a state, one of a country the areas
// lack.
std::string citySourcesXml(bool withShenzhen) {
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<gweather format="1.0"><region><_name>Asia</_name>
<country><_name>China</_name><iso-code>CN</iso-code>
  <state><_name msgctxt="State in China">Guangdong</_name>)";
    // Leaving out this one city gives a list that is well-formed but lacks a hot city, the case
    // that readCities() has to refuse.
    if (withShenzhen) xml += R"(<city><_name>Shenzhen</_name><coordinates>22.54 114.05</coordinates></city>)";
    xml += R"(<city><_name>Guangzhou</_name><coordinates>23.13 113.26</coordinates></city>
    <city><_name>Foshan</_name><coordinates>23.02 113.12</coordinates></city></state>
  <state><_name>Shanghai</_name>
    <city><_name msgctxt="City in Shanghai, China">Shanghai</_name><coordinates>31.23 121.47</coordinates></city></state>
  <state><_name>Nowhere Land</_name><city><_name>Lost</_name><coordinates>30 100</coordinates></city></state>
  <city><_name>Beijing</_name><coordinates>39.93 116.39</coordinates></city>
</country>
<country><_name>Taiwan</_name><iso-code>TW</iso-code>
  <state><_name>Taipei City</_name>
    <city><_name>Taipei</_name><coordinates>25.03 121.56</coordinates></city></state></country>
<country><_name>Atlantis</_name><iso-code>XA</iso-code>
  <city><_name>Poseidonia</_name><coordinates>10 -30</coordinates></city></country>
</region></gweather>)";
    return xml;
}

TEST_F(AreaSourcesTest, CitiesUnderTheirSubdivisionWithFixedAndBlockIds) {
    const std::vector<Area> areas = readAreas(sources());
    const std::string list = write("gweather/Locations.xml", citySourcesXml(true));
    // Beijing, Foshan, Lost and Taipei have no entry here, so their English names stand in for the
    // Chinese ones. Shanghai is found although its original carries a context.
    const std::string zh = write("gweather/zh.mo", moFile({{"Shenzhen", "深圳"},
                                                           {"Guangzhou", "广州"},
                                                           {std::string("City in Shanghai, China\x04") + "Shanghai", "上海"}}));
    const std::vector<Area> cities = readCities(areas, {list, zh});
    const std::int64_t guangdong = subdivisionId(156, "GD"), shanghai = subdivisionId(156, "SH");
    struct Case {
        std::string en;
        std::int64_t id, parentId;
        std::string zh, big5;
    };
    // Hot cities still take up a place in the count by name: Guangzhou is 2 although it has an id
    // of its own, so Lost gets 3 and the id 15660003. Starting at 60000 keeps the block clear of
    // subdivision ids, which end at 50652.
    const std::vector<Case> cases = {
        // By id: the hot cities' own, then China's block: 156 * 100000 + 60000
        // + the place by English name (Beijing 0, Foshan 1, Guangzhou 2, ...).
        {"Beijing", 110100, 156, "Beijing", "Beijing"}, // no state: under the country
        {"Shanghai", 310100, shanghai, "上海", "上海"},
        {"Guangzhou", 440100, guangdong, "广州", "廣州"},
        {"Shenzhen", 440300, guangdong, "深圳", "深圳"},
        {"Foshan", 15660001, guangdong, "Foshan", "Foshan"},
        {"Lost", 15660003, 156, "Lost", "Lost"}, // a state that is no subdivision
        {"Taipei", 15860000, subdivisionId(158, "TPE"), "Taipei", "Taipei"}, // "Taipei City" is "Taipei"
    };
    ASSERT_EQ(cities.size(), cases.size()); // Atlantis is no country of the areas
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.en);
        const Area& city = cities[i];
        EXPECT_EQ(city.type, 3);
        EXPECT_EQ(city.names.en, c.en);
        EXPECT_EQ(city.id, c.id);
        EXPECT_EQ(city.parentId, c.parentId);
        EXPECT_EQ(city.names.zh, c.zh);
        // Only a Simplified catalogue is passed in, so Traditional names such as 廣州 are converted
        // from it.
        EXPECT_EQ(city.names.big5, c.big5);
        EXPECT_EQ(city.names.malay, c.en);
        EXPECT_EQ(city.names.th, c.en);
    }

    // No list, or one without a hot city of a country the areas have, stops the build.
    EXPECT_THROW(readCities(areas, {home() + "/gweather/none.xml", zh}), std::runtime_error);
    // Overwrites the file that list already points to, this time without Shenzhen.
    write("gweather/Locations.xml", citySourcesXml(false));
    EXPECT_THROW(readCities(areas, {list, zh}), std::runtime_error);
}

TEST_F(AreaSourcesTest, BrokenSourcesStopTheBuildWithTheirName) {
    // Each case pairs the text that the error message must contain with the change that breaks one
    // source. The missing zh_CN catalogue is an error here, although GettextCatalog::load() alone
    // would accept it.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"zh_CN", [&] { platform::FileSystem::removeItem(home() + "/locale/zh_CN/LC_MESSAGES/iso_3166-2.mo"); }},
        {"iso_3166-1.json", [&] { write("json/iso_3166-1.json", "{not json"); }},
        {"iso_3166-2.json", [&] { write("json/iso_3166-2.json", R"({"3166-2": [{"name": "No code"}]})"); }},
        {"\"3166-1\"", [&] { write("json/iso_3166-1.json", R"({"countries": []})"); }},
        {"CN-GDGD", [&] {
             // subdivisionId() reports such a code with std::invalid_argument, which is no
             // std::runtime_error. readAreas() has to turn it into one that names the full code,
             // or the catch below would miss it.
             write("json/iso_3166-2.json", R"({"3166-2": [{"code": "CN-GDGD", "name": "Too long"}]})");
         }},
        {"numeric", [&] {
             // A parser that stops at the first non-digit would read "1x6" as 1, so the whole
             // string has to be checked.
             write("json/iso_3166-1.json", R"({"3166-1": [{"alpha_2": "CN", "name": "China", "numeric": "1x6"}]})");
         }},
    };
    for (const auto& [expected, breakIt] : cases) {
        SCOPED_TRACE(expected);
        // Restores the files that the case before changed or deleted, so that just one source is
        // broken at a time.
        writeSources();
        breakIt();
        try {
            readAreas(sources());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

// The emoji sources: a few lines of emoji-test.txt and CLDR annotations.
class EmojiSourcesTest : public ReferenceTablesGeneratorTest {
protected:
    void SetUp() override {
        ReferenceTablesGeneratorTest::SetUp();
        writeSources();
    }
    void writeSources() {
        // Besides plain emoji the list holds lines that must not become rows: a skin tone variant,
        // an unqualified spelling and a bare component. The last emoji lines cover a missing name,
        // a name already taken, a name with brackets, and a flag made of two code points.
        write("emoji-test.txt", "# group: Smileys & Emotion\n"
                                "1F600 ; fully-qualified # 😀 E1.0 grinning face\n"
                                "1F603 ; fully-qualified # 😃 E0.6 grinning face with big eyes\n"
                                "\n"
                                "1F44B ; fully-qualified # 👋 E0.6 waving hand\n"
                                "1F44B 1F3FB ; fully-qualified # 👋🏻 E1.0 waving hand: light skin tone\n"
                                "2764 FE0F ; fully-qualified # ❤️ E0.6 red heart\n"
                                "2764 ; unqualified # ❤ E0.6 red heart\n"
                                "1F3FB ; component # 🏻 E1.0 light skin tone\n"
                                "1FAE8 ; fully-qualified # 🫨 E15.0 shaking face\n"
                                "1F601 ; fully-qualified # 😁 E0.6 beaming face\n"
                                "1F602 ; fully-qualified # 😂 E0.6 face with tears of joy\n"
                                "1F1E8 1F1F3 ; fully-qualified # 🇨🇳 E0.6 flag: China\n");
        // The DOCTYPE points to a DTD that the test does not write, so the XML has to be readable
        // without fetching it.
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                 "<!DOCTYPE ldml SYSTEM \"../../common/dtd/ldml.dtd\">\n<ldml><annotations>\n";
        const std::string tail = "</annotations></ldml>\n";
        // Only annotations of type "tts" are names; the first line for 😀 holds keywords. The heart
        // is listed without U+FE0F, so a lookup by the full sequence from emoji-test.txt would not
        // find it.
        write("cldr/annotations/en.xml",
              head + R"(<annotation cp="😀">face | grin</annotation>
<annotation cp="😀" type="tts">grinning face</annotation>
<annotation cp="😃" type="tts">grinning face with big eyes</annotation>
<annotation cp="👋" type="tts">waving hand</annotation>
<annotation cp="❤" type="tts">red heart</annotation>
<annotation cp="😁" type="tts">grinning face</annotation>
<annotation cp="😂" type="tts">face with [tears]</annotation>
)" + tail);
        write("cldr/annotations/zh.xml",
              head + R"(<annotation cp="😀" type="tts">嘿嘿</annotation>
<annotation cp="😃" type="tts">哈哈 &amp; 呵呵</annotation>
<annotation cp="👋" type="tts">挥手</annotation>
<annotation cp="❤" type="tts">红心</annotation>
<annotation cp="😁" type="tts">嘻嘻</annotation>
<annotation cp="😂" type="tts">笑哭了</annotation>
)" + tail);
        // The derived files supply names such as those of flags. The second entry repeats an emoji
        // that the main file already names, and the main file's name must win.
        write("cldr/annotationsDerived/en.xml",
              head + R"(<annotation cp="🇨🇳" type="tts">flag: China</annotation>
<annotation cp="😀" type="tts">derived names lose</annotation>
)" + tail);
        write("cldr/annotationsDerived/zh.xml", head + R"(<annotation cp="🇨🇳" type="tts">旗: 中国</annotation>
)" + tail);
    }
    EmojiSources sources() const { return {home() + "/emoji-test.txt", home() + "/cldr"}; }
};

TEST_F(EmojiSourcesTest, FullyQualifiedEmojiNamedInBothLanguages) {
    const EmojiList list = readEmoji(sources());
    // The filename is the code points in lower-case hex, joined by hyphens. The sort number counts
    // kept rows only: the flag is 5 although three emoji before it were left out for their names.
    struct Row {
        std::string filename, sequence, english, chinese;
        int sort;
    };
    // U+FE0F is left out of names and files, and kept in the sequence that
    // the pictures are drawn from.
    const std::vector<Row> expected = {
        {"emoji_1f600", "\U0001F600", "grinning face", "嘿嘿", 1},
        {"emoji_1f603", "\U0001F603", "grinning face with big eyes", "哈哈 & 呵呵", 2},
        {"emoji_1f44b", "\U0001F44B", "waving hand", "挥手", 3},
        {"emoji_2764", "\u2764\uFE0F", "red heart", "红心", 4},
        {"emoji_1f1e8-1f1f3", "\U0001F1E8\U0001F1F3", "flag: China", "旗: 中国", 5},
    };
    // Stops here on a wrong count, since the loop below uses the expected indexes on list.rows.
    ASSERT_EQ(list.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].filename);
        EXPECT_EQ(list.rows[i].filename, expected[i].filename);
        EXPECT_EQ(list.rows[i].sequence, expected[i].sequence);
        EXPECT_EQ(list.rows[i].english, expected[i].english);
        EXPECT_EQ(list.rows[i].chinese, expected[i].chinese);
        EXPECT_EQ(list.rows[i].sort, expected[i].sort);
    }
    // Unnamed (shaking face), a name already taken (beaming face as
    // "grinning face") and a name with brackets.
    EXPECT_EQ(list.leftOut, (std::vector<std::string>{"🫨", "😁", "😂"}));
}

// The list of the pictures drawn (CRLF lines and blank lines read too)
// decides which rows stay; the rest are numbered again.
TEST_F(EmojiSourcesTest, RowsWithoutAPictureLeaveTheTable) {
    EmojiList list = readEmoji(sources());
    // Joins generated text with lines ending in CRLF, so both forms are read from one file.
    const std::string drawn = emojiPictureListText({"emoji_1f600", "emoji_1f44b"}) + "\r\nemoji_1f1e8-1f1f3\r\n";
    // Changes the list in place: rows without a picture are taken out, and the sort numbers 1, 3
    // and 5 of those that stay become 1, 2 and 3.
    keepEmojiWithPictures(list, readEmojiPictureList(write("pictures.txt", drawn)));
    std::vector<std::pair<std::string, int>> rows;
    for (const auto& row : list.rows) rows.emplace_back(row.filename, row.sort);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"emoji_1f600", 1}, {"emoji_1f44b", 2}, {"emoji_1f1e8-1f1f3", 3}}));
    // Dropped rows are reported by sequence, with U+FE0F, and not by filename. They are kept apart
    // from leftOut, which still holds the three emoji refused for their names.
    EXPECT_EQ(list.undrawable, (std::vector<std::string>{"\U0001F603", "\u2764\uFE0F"}));
    EXPECT_EQ(list.leftOut.size(), 3u);

    EXPECT_THROW(readEmojiPictureList(home() + "/missing.txt"), std::runtime_error);
}

TEST_F(EmojiSourcesTest, BrokenSourcesStopTheBuildWithTheirName) {
    // The first line lacks its semicolon, and the message must give its place. In "1F60G" the G is
    // no hex digit, and reading only the part before it would yield another character. A file with
    // nothing but comments counts as broken too.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases = {
        {"emoji-test.txt:1", {"emoji-test.txt", "1F600 fully-qualified\n"}},
        {"bad code point", {"emoji-test.txt", "1F60G ; fully-qualified # x E1.0 x\n"}},
        {"no emoji", {"emoji-test.txt", "# nothing\n"}},
        {"zh.xml:", {"cldr/annotations/zh.xml", "<ldml>\n<annotations><annotation cp=\"x\">\n</ldml>"}},
    };
    for (const auto& [expected, file] : cases) {
        SCOPED_TRACE(expected);
        // Writes the good files again, so the error can only come from the one replaced next.
        writeSources();
        write(file.first, file.second);
        try {
            readEmoji(sources());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
