/*
 * Checks that PropertyList turns json values into XML and binary property lists and back, and that
 * it refuses what it cannot read. sampleValue() serves twice: the round trip compares it with what
 * comes back, and its serialized forms are the material that the damage cases cut and corrupt.
 * Values in memory pass through serialize and parse, those on disk through writeFile and readFile
 * under the temporary home. Failure is reported as nullopt or false, with a text for a caller of
 * parse or readFile who passes a string for it.
 */
#include "AppHome.h"
#include "FileSystem.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

using nlohmann::json;
using platform::FileSystem;
using platform::PropertyList;

namespace {

// Gathers values that a conversion easily spoils: the characters XML has to escape, emoji that
// need two UTF-16 units each, both ends of int64, very small and very large reals, and empty text,
// lists, dictionaries and data. A key outside ASCII is nested several levels down.
json sampleValue() {
    json value = {
        {"name", "张三 & <Zhang> \"San\" 'x'"},
        {"emoji", "👍😀"},
        {"empty", ""},
        {"zero", 0},
        {"negative", -42},
        {"max", std::numeric_limits<int64_t>::max()},
        {"min", std::numeric_limits<int64_t>::min()},
        {"real", 0.1},
        {"tiny", -2.5e-300},
        {"huge", 1.7976931348623157e308},
        {"yes", true},
        {"no", false},
        {"list", {1, "two", 3.5, false, json::array(), json::object()}},
        {"nested", {{"level1", {{"level2", {{"ids", {10042, 10043}}, {"中文键", "值"}}}}}}},
    };
    // json keeps binary as a kind of its own, so these must come back as data and not as text or a
    // list of numbers. The bytes 0x80 and 0xff would not be valid UTF-8 text.
    value["bytes"] = json::binary({0x00, 0x01, 0x7f, 0x80, 0xff});
    value["noBytes"] = json::binary({});
    value["nested"]["level1"]["blob"] = json::binary({0xde, 0xad, 0xbe, 0xef});
    return value;
}

} // namespace

class PropertyListTest : public AppHomeTest {};

TEST_F(PropertyListTest, ValuesRoundTripInXmlAndBinary) {
    const json value = sampleValue();
    struct Case {
        PropertyList::Format format;
        std::string magic;
    };
    const Case cases[] = {
        {PropertyList::Format::Xml, "<?xml"},
        {PropertyList::Format::Binary, "bplist00"},
    };
    for (const auto& c : cases) {
        auto bytes = PropertyList::serialize(value, c.format);
        ASSERT_TRUE(bytes);
        // The first bytes show that the requested format was really written. parse is not told the
        // format, so it has to recognise it from the input.
        EXPECT_EQ(bytes->substr(0, c.magic.size()), c.magic);
        auto back = PropertyList::parse(*bytes);
        ASSERT_TRUE(back);
        // json compares numbers by value across integers and reals, so this equality alone does
        // not tell 0 from 0.0.
        EXPECT_EQ(*back, value) << back->dump();

        const std::string path = home() + "/file.plist";
        ASSERT_TRUE(PropertyList::writeFile(path, value, c.format));
        auto fromFile = PropertyList::readFile(path);
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(*fromFile, value);
    }
    // Non-container top levels are property lists too.
    for (const json& scalar : {json("text"), json(7), json(2.5), json(true)}) {
        auto back = PropertyList::parse(*PropertyList::serialize(scalar, PropertyList::Format::Binary));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, scalar);
    }
}

TEST_F(PropertyListTest, ReadsPropertyListsWrittenElsewhereIncludingDates) {
    // The raw string starts directly with <?xml, because an XML declaration is allowed only at the
    // very beginning of the input.
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>servers</key>
	<array>
		<dict>
			<key>host</key>
			<string>im.example.com</string>
			<key>port</key>
			<integer>5222</integer>
		</dict>
	</array>
	<key>updated</key>
	<date>2023-11-14T22:13:20Z</date>
	<key>epoch</key>
	<date>1970-01-01T00:00:00Z</date>
	<key>ratio</key>
	<real>-1.5</real>
	<key>enabled</key>
	<true/>
	<key>key</key>
	<data>AAEC/w==</data>
	<key>escaped</key>
	<string>a &amp; b &lt; c</string>
</dict>
</plist>
)";
    auto value = PropertyList::parse(xml);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["servers"][0]["host"], "im.example.com");
    EXPECT_EQ((*value)["servers"][0]["port"], 5222);
    // Dates arrive as numbers, in seconds since 1970 UTC: 2023-11-14T22:13:20Z is 1700000000.
    EXPECT_DOUBLE_EQ((*value)["updated"].get<double>(), 1700000000.0);
    // Pins the starting point of the count. Binary property lists count dates from 2001, and a
    // reader that passed such a number on would give -978307200 here.
    EXPECT_DOUBLE_EQ((*value)["epoch"].get<double>(), 0.0);
    EXPECT_EQ((*value)["ratio"], -1.5);
    EXPECT_EQ((*value)["enabled"], true);
    EXPECT_EQ((*value)["key"], json::binary({0x00, 0x01, 0x02, 0xff}));
    EXPECT_EQ((*value)["escaped"], "a & b < c");
}

TEST_F(PropertyListTest, GarbageTruncatedAndMissingInputGiveAnError) {
    const std::string xml = *PropertyList::serialize(sampleValue(), PropertyList::Format::Xml);
    const std::string bin = *PropertyList::serialize(sampleValue(), PropertyList::Format::Binary);

    // A binary property list is read starting from the trailer in its last 32 bytes, so losing
    // even one byte at the end spoils all of it. The four NULs are given with their length, since
    // the literal alone would make an empty string and repeat the first case.
    const std::string bad[] = {
        "",
        "garbage",
        "bplist00",
        "bplist00 garbage garbage garbage garbage garbage",
        xml.substr(0, xml.size() / 2),
        "<plist version=\"1.0\"><dict><key>a</key>",
        bin.substr(0, bin.size() - 1),
        bin.substr(0, 40),
        std::string("\0\0\0\0", 4),
    };
    for (const auto& input : bad) {
        std::string error;
        EXPECT_EQ(PropertyList::parse(input, &error), std::nullopt) << input.size();
        EXPECT_FALSE(error.empty());
    }

    // Every cut of a binary file is refused, and no cut or corruption of
    // either form may crash the reader.
    for (size_t n = 0; n < bin.size(); ++n)
        EXPECT_EQ(PropertyList::parse(bin.substr(0, n)), std::nullopt) << n;
    // The result is ignored for XML, because a cut that takes only the newline at the end may
    // still leave a whole list. Getting through the loop without a crash is the test.
    for (size_t n = 0; n < xml.size(); n += 7) (void)PropertyList::parse(xml.substr(0, n));
    // The constant seed makes every run damage the same bytes, so a crash can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        // Odd rounds damage the binary form and even rounds the XML, 150 of each. Up to four bytes
        // change, as a position may come up twice or get the value it had.
        std::string mutated = round % 2 ? bin : xml;
        for (int k = 0; k < 4; ++k)
            mutated[rng() % mutated.size()] = static_cast<char>(rng() & 0xff);
        (void)PropertyList::parse(mutated);
    }

    std::string error;
    EXPECT_EQ(PropertyList::readFile(home() + "/none.plist", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(FileSystem::writeAtomically(home() + "/garbage.plist", "not a plist at all"));
    EXPECT_EQ(PropertyList::readFile(home() + "/garbage.plist"), std::nullopt);
}

// libplist stops the process when asked for a dictionary key that holds a
// NUL byte, which only a binary property list can carry.
TEST_F(PropertyListTest, ABinaryDictionaryKeyWithANulByteIsRefused) {
    // Every two digits make one byte: "62" gives 'b'. The bound i + 1 drops a single digit left at
    // the end.
    const auto fromHex = [](std::string_view hex) {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        return out;
    };
    // {"a\0b": true}, the key in UTF-16.
    const std::string minimal("bplist00\xd1\x01\x02\x63\x00\x61\x00\x00\x00\x62\x09\x08\x0b\x12"
                              "\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03"
                              "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13",
                              54);
    // What the fuzz target found: a user-defaults file whose key "\0\1\2"
    // stands among ordinary ones.
    const std::string found = fromHex(
        "62706c6973743030d90102030405060708090a0b0e0f101112131454626c6f62556673675e616c6b4c6f63616c4c616e6775616765"
        "5d6b4c6f616374696f6e417265615f10156c6173744f66666c696e6554696d655f3130303530586d795573657249645f100f6d7955"
        "7365724c6f67696e4e616d6555726174696f547768656e43000102a20c0d090852656e585368656e7a68656e126553f10055313030"
        "35305d38361b00000000000000303030233fe0001f000100003341c5821440000000081b202635435b647691818588898a8d969ba1"
        "af2400000000000001010000000000000015000000000000000000000000000000c1");
    // Coming back from parse at all is part of the result. The key has to be found and refused
    // before the library is asked for it.
    for (const auto& input : {minimal, found}) {
        std::string error;
        EXPECT_EQ(PropertyList::parse(input, &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
    // A NUL byte in a value is no key: it still reads.
    const json value = {{"ab", std::string("a\0b", 3)}};
    const auto back = PropertyList::parse(*PropertyList::serialize(value, PropertyList::Format::Binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->contains("ab"));
}

TEST_F(PropertyListTest, ValuesAPropertyListCannotHoldAreLeftOutOrConverted) {
    // null has no counterpart in a property list. An entry that holds it is left out, in a
    // dictionary as well as in a list, where the later elements move up: {1, null, 2} becomes {1,
    // 2}.
    const json value = {
        {"gone", nullptr},
        {"list", {1, nullptr, 2}},
        {"big", std::numeric_limits<uint64_t>::max()},
        {"small", uint64_t{7}},
    };
    // The largest uint64 does not fit into int64 and becomes a real of about 1.8e19, which loses
    // the last digits. The unsigned 7 fits and stays 7.
    const json expected = {
        {"list", {1, 2}},
        {"big", static_cast<double>(std::numeric_limits<uint64_t>::max())},
        {"small", 7},
    };
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        auto back = PropertyList::parse(*PropertyList::serialize(value, format));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, expected) << back->dump();
    }
    // normalized gives the same result without passing through bytes, so it tells in advance what
    // a value will look like when read back.
    EXPECT_EQ(PropertyList::normalized(value), expected);
    // With null at the top nothing is left to write. serialize gives nullopt, and writeFile
    // reports failure without leaving an empty file behind.
    EXPECT_EQ(PropertyList::serialize(nullptr), std::nullopt);
    EXPECT_FALSE(PropertyList::writeFile(home() + "/null.plist", nullptr));
    EXPECT_FALSE(FileSystem::exists(home() + "/null.plist"));
}
