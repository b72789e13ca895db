// The rich-text parser: face codes, mentions, links, and what it does with
// malformed, empty and huge texts. Faces come from the shipped face map
// ("[微笑]" is face_smile).

#include "TestRun.h"
#include "MatchParser.h"

#include "AppInfo.h"
#include "Image.h"
#include "TestPaths.h"
#include "Utf16.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Lays out texts of megabytes.
ZPCHAT_TEST_TIME_LIMIT("RichTextParserTest.HugeTextsAreParsedAndLaidOutInsideTheBox", 180);

using platform::AttributedString;
using platform::Color;
using platform::TextRange;

namespace {

// U+FFFC, the object replacement character, in UTF-8. It is three bytes here but one UTF-16 unit,
// so a face moves the locations after it by one, however long its code was.
const std::string kSlot = "\xEF\xBF\xBC";

// A new parser for each case keeps images, links and colours of one text from reaching the checks
// of the next. The width is set before the parser is given any text.
std::shared_ptr<MatchParser> makeParser(float width = 300) {
    auto parser = std::make_shared<MatchParser>();
    parser->width = width;
    return parser;
}

// Keeps the order of `images`, so comparing the result with a list checks count, positions and
// order at once.
std::vector<size_t> imageLocations(const MatchParser& p) {
    std::vector<size_t> out;
    for (const MatchParserImage& image : p.images) out.push_back(image.location);
    return out;
}

// A character without a foreground colour reads as clear instead of throwing on an empty optional,
// so the comparison with an expected colour simply fails.
Color colourAt(const MatchParser& p, size_t location) {
    return p.attrString.attributesAt(location).foregroundColor.value_or(Color::clearColor());
}

// The part of a link that can be written down in a table. Ranges and rectangles are left out and
// are checked separately where they matter.
struct FoundLink {
    std::string string;
    std::string type;
    // The type is held as a `std::string`, so this compares its characters and not the address of
    // a constant.
    bool operator==(const FoundLink&) const = default;
};

std::vector<FoundLink> foundLinks(const MatchParser& p) {
    std::vector<FoundLink> out;
    for (const MatchParserLink& l : p.links()) out.push_back({l.string, l.lineType});
    return out;
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// `FoundLink`. It makes a failed list comparison readable.
void PrintTo(const FoundLink& l, std::ostream* os) { *os << l.string << " (" << l.type << ")"; }

} // namespace

// Sends one text through both entry points, the full one also with a title in front. The face must
// come out the same each time, apart from the shift the title causes.
TEST(RichTextParserTest, KnownFaceCodeBecomesOneSlotOfIconWidth) {
    const std::string text = "abc[微笑]defgh";
    struct Case {
        const char* name;
        std::optional<AttributedString> title;
        bool light;
    };
    const std::vector<Case> cases = {
        {"light parse", std::nullopt, true},
        {"full parse", std::nullopt, false},
        {"full parse with a title", AttributedString("Tom: "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makeParser();
        if (c.light) {
            p->match(text);
        } else {
            p->matchAtCallBackTitle(text, nullptr, c.title);
        }
        // "Tom: " has five characters, so the face that stands at 3 without a title is expected at
        // 3 + 5 = 8.
        const size_t offset = c.title ? c.title->length() : 0;
        const std::string prefix = c.title ? c.title->string() : "";
        EXPECT_EQ(p->attrString.string(), prefix + "abc" + kSlot + "defgh");
        // Has to be an ASSERT, because the next lines index the first image.
        ASSERT_EQ(p->images.size(), 1u);
        EXPECT_EQ(p->images[0].image, "face_smile.png");
        EXPECT_EQ(p->images[0].location, 3 + offset);
        auto slot = p->attrString.attributesAt(3 + offset).attachment;
        ASSERT_TRUE(slot);
        // The attachment reserves 18 points across the line and adds no height of its own.
        EXPECT_EQ(slot->bounds.width(), 18);
        EXPECT_EQ(slot->bounds.height(), 0);
        // The slot keeps the code it replaced, as the shown string holds just the placeholder.
        EXPECT_EQ(slot->name, "[微笑]");
        // The source is the text as passed in, without the title.
        EXPECT_EQ(p->source(), text);
    }
}

TEST(RichTextParserTest, MalformedOrUnknownCodesStayText) {
    struct Case {
        std::string text;
        std::string shown;
        std::vector<size_t> slots;
    };
    // Slots are positions in the shown text, not in the input: "[不存在]" stays as five characters,
    // so the face behind it is at 5, and two faces in a row are at 0 and 1. The last row gives its
    // length of 10 bytes explicitly, since a plain literal would end at the zero byte.
    const std::vector<Case> cases = {
        {"a]b[微笑 c", "a]b[微笑 c", {}},          // "]" before "[", "[" never closed
        {"x[微笑", "x[微笑", {}},                  // unclosed at the end
        {"[不存在]", "[不存在]", {}},              // unknown code
        {"[微 笑]", "[微 笑]", {}},                // white space inside
        {"[]", "[]", {}},
        {"[[微笑]]", "[" + kSlot + "]", {1}},      // nested: the inner run
        {"[不存在][微笑]", "[不存在]" + kSlot, {5}}, // only the second is known
        {"[微笑][强]", kSlot + kSlot, {0, 1}},
        {"]]][[[", "]]][[[", {}},
        {"\xFF[微笑]\xC3", "\xEF\xBF\xBD" + kSlot + "\xEF\xBF\xBD", {1}}, // bytes that are no UTF-8
        {std::string("a\0[微笑]", 10), std::string("a\0", 2) + kSlot, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = makeParser();
        p->matchAtCallBack(c.text, nullptr);
        EXPECT_EQ(p->attrString.string(), c.shown);
        EXPECT_EQ(imageLocations(*p), c.slots);
        // Text with broken codes is still laid out, even when no face is found in it.
        EXPECT_GT(p->numberOfTotalLines(), 0);
    }
}

TEST(RichTextParserTest, MentionBlockChoosesTheColour) {
    auto p = makeParser();
    p->textColor = Color::fromRgb(0x111111);
    p->keyWorkColor = Color::fromRgb(0x3366FF);
    std::vector<std::string> asked;
    // The block receives the name without its "@", and its answer decides whether the mention
    // takes `keyWorkColor`.
    p->matchAtCallBack("@amy hi @bob", [&asked](const std::string& name) {
        asked.push_back(name);
        return name == "bob";
    });
    // Each mention is asked about once, in text order.
    EXPECT_EQ(asked, (std::vector<std::string>{"amy", "bob"}));
    // In "@amy hi @bob" location 1 lies in "amy", 5 is the "h" of "hi" and 9 is the "b" after the
    // second "@". Only the last belongs to an accepted name.
    EXPECT_EQ(colourAt(*p, 1), p->textColor);
    EXPECT_EQ(colourAt(*p, 9), p->keyWorkColor);
    EXPECT_EQ(colourAt(*p, 5), p->textColor);

    auto plain = makeParser();
    plain->keyWorkColor = Color::fromRgb(0x3366FF);
    plain->matchAtCallBack("@amy hi @bob", nullptr);
    // Without a block no mention is highlighted, although a key colour is set.
    EXPECT_EQ(colourAt(*plain, 9), plain->textColor);
}

TEST(RichTextParserTest, LinksAreFoundColouredAndSorted) {
    // A mobile number before the web address: the URL matcher runs first, the
    // sort puts the number first.
    const std::string text = "call 13812345678 or see www.example.com/a, (86)15912345678";
    auto p = makeParser();
    p->keyWorkColor = Color::fromRgb(0x3366FF);
    p->matchAtCallBackTitle(text, nullptr, AttributedString("T "));
    ASSERT_EQ(foundLinks(*p), (std::vector<FoundLink>{{"13812345678", MatchParserLinkTypeMobie},
                                                      {"www.example.com/a", MatchParserLinkTypeUrl},
                                                      {"(86)15912345678", MatchParserLinkTypeMobie}}));
    for (const MatchParserLink& l : p->links()) {
        // Ranges count from the start of the shown string, title included. Cutting the link's text
        // out of `attrString` proves that the two title characters were added to each range.
        EXPECT_EQ(platform::utf16Substring(p->attrString.string(), l.range), l.string);
        EXPECT_EQ(colourAt(*p, l.range.location), p->keyWorkColor);
        // `end()` is one past the link, so the last coloured character is at `end() - 1`.
        EXPECT_EQ(colourAt(*p, l.range.end() - 1), p->keyWorkColor);
    }
    // Location 2 is the "c" of "call", the first character after the title "T ".
    EXPECT_EQ(colourAt(*p, 2), p->textColor);

    // With a link block the block sees every match (matcher order) and the
    // parser colours nothing.
    auto q = makeParser();
    q->keyWorkColor = Color::fromRgb(0x3366FF);
    std::vector<TextRange> seen;
    q->matchAtCallBackTitleLink(text, nullptr, std::nullopt,
                                [&seen](AttributedString&, TextRange range) { seen.push_back(range); });
    ASSERT_EQ(seen.size(), 3u);
    // The block saw the web address first, but in the sorted list it comes second, behind the
    // number that precedes it in the text.
    EXPECT_EQ(seen[0], q->links()[1].range);
    // Colouring is left to the block. This one just records ranges, so the links keep the plain
    // text colour despite the key colour.
    for (const MatchParserLink& l : q->links()) EXPECT_EQ(colourAt(*q, l.range.location), q->textColor);

    // The switches.
    auto r = makeParser();
    r->urlLink = false;
    r->match(text);
    // With web addresses switched off, the two mobile numbers remain. This also shows that the
    // light parse finds links.
    EXPECT_EQ(r->links().size(), 2u);
}

TEST(RichTextParserTest, MatchersFollowTheirPatterns) {
    using L = std::vector<FoundLink>;
    const char* url = MatchParserLinkTypeUrl;
    const char* mobile = MatchParserLinkTypeMobie;
    struct Case {
        std::string text;
        L links;
    };
    // A match may end inside a longer run: 1381234567890 has 13 digits and yields its first 11,
    // while ten digits yield nothing. In the row of four numbers only the one starting with 138
    // matches; the prefixes 148, 154 and 183 are not accepted.
    const std::vector<Case> cases = {
        {"go http://a.example.com:8080/x?y=1&z=2 now", {{"http://a.example.com:8080/x?y=1&z=2", url}}},
        {"HTTPS://Example.COM", {{"HTTPS://Example.COM", url}}},
        {"ftp://files.example.org/pub/", {{"ftp://files.example.org/pub/", url}}},
        {"http://example.museum", {{"http://example.muse", url}}}, // at most four letters
        {"http://localhost/x", {}},                                // no dot in the host
        {"wwwwwwwwww", {}},
        {"wwwwwww.example.com", {{"wwwwwww.example.com", url}}},
        {"www.a.b", {}},                                           // one letter after the dot
        {"13812345678 14812345678 15412345678 18312345678", {{"13812345678", mobile}}},
        {"(86)18612345678", {{"(86)18612345678", mobile}}},
        {"1381234567890", {{"13812345678", mobile}}},
        {"1381234567", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = makeParser();
        p->match(c.text);
        EXPECT_EQ(foundLinks(*p), c.links);
    }
}

// Calls the phone matcher directly on a parser that has parsed nothing, so `links()` holds its
// finds alone. The last number, 1234567, has seven digits like the accepted 8765432, yet is not
// reported because it follows the mobile number.
TEST(RichTextParserTest, PhoneMatcherStopsAtTheFirstMobileNumber) {
    auto p = makeParser();
    const std::string plain = "0755-12345678 8765432 13912345678 1234567";
    AttributedString string(plain);
    p->matchPhoneLink(plain, string, 0, nullptr);
    EXPECT_EQ(foundLinks(*p), (std::vector<FoundLink>{{"0755-12345678", MatchParserLinkTypePhone},
                                                      {"8765432", MatchParserLinkTypePhone}}));
}

TEST(RichTextParserTest, EmptyOrBlankTextChangesNothing) {
    auto p = makeParser();
    p->matchAtCallBack(" \r\n hello @bob ", nullptr);
    EXPECT_EQ(p->attrString.string(), "hello @bob"); // trimmed
    // Snapshots of a real result. The blank inputs below must leave it in place instead of
    // clearing it.
    const AttributedString before = p->attrString;
    const float height = p->height;
    // The words "null" and "(null)" count as empty too, and so does U+3000, the ideographic space,
    // given here as its three bytes.
    for (const std::string text : {"", "  \n\t ", "null", "(null)", "\xE3\x80\x80"}) {
        p->matchAtCallBack(text, nullptr);
        p->match(text);
        EXPECT_EQ(p->attrString, before);
        EXPECT_EQ(p->height, height);
        // The source keeps the white space that the shown text lost by trimming, and a blank input
        // does not replace it.
        EXPECT_EQ(p->source(), " \r\n hello @bob ");
    }
    // Carriage returns go in the full parse only.
    p->matchAtCallBack("a\r\nb", nullptr);
    EXPECT_EQ(p->attrString.string(), "a\nb");
    p->match("a\r\nb");
    EXPECT_EQ(p->attrString.string(), "a\r\nb");
}

TEST(RichTextParserTest, FaceMapLookUpAndShippedFaces) {
    // The map goes from picture name to code, so a look-up by code searches the values and returns
    // the key.
    const nlohmann::json& map = MatchParser::getFaceMap();
    ASSERT_TRUE(map.is_object());
    // A lower bound, so that the loop over the map below cannot pass by running over nothing.
    ASSERT_GE(map.size(), 40u);
    EXPECT_EQ(MatchParser::faceKeyForValue("[微笑]", map), "face_smile");
    EXPECT_EQ(MatchParser::faceKeyForValue("[微笑", map), std::nullopt);
    EXPECT_EQ(MatchParser::faceKeyForValue("[微笑]", nlohmann::json::object()), std::nullopt);
    // Every face is a code the parser finds, with a picture in colour.
    for (auto it = map.begin(); it != map.end(); ++it) {
        SCOPED_TRACE(it.key());
        auto p = makeParser();
        p->match(it.value().get<std::string>());
        ASSERT_EQ(p->images.size(), 1u);
        EXPECT_EQ(p->images[0].image, it.key() + ".png");
        auto image = platform::Image::fromFile(platform::AppInfo::resourcePath(it.key() + ".png"), 1);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 48);
        // Counts pixels that are more than half opaque. 48 * 48 / 10 is 230 in whole numbers, so
        // an empty or almost empty picture fails.
        int ink = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) ink += image->pixel(x, y).alpha > 0.5 ? 1 : 0;
        }
        EXPECT_GT(ink, 48 * 48 / 10);
    }
}

TEST(RichTextParserTest, MissingFaceMapLeavesCodesAsText) {
    const zpchat::testing::ScratchFolder folder("zpchat-faces");
    const char* previous = std::getenv("ZPCHAT_RESOURCES");
    // The value is copied because the pointer from `getenv` may no longer be valid once `setenv`
    // has changed the variable.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("ZPCHAT_RESOURCES", folder.path().c_str(), 1);
    // Drops the face map already loaded, so that the next use reads from the scratch folder. It
    // therefore has to come after the variable is changed.
    MatchParser::resetForTesting();

    auto p = makeParser();
    p->match("abc[微笑]");
    // These checks are EXPECTs: a failing ASSERT would leave the function before the environment
    // is restored.
    EXPECT_EQ(p->attrString.string(), "abc[微笑]");
    EXPECT_TRUE(p->images.empty());
    EXPECT_TRUE(MatchParser::getFaceMap().empty());

    // A variable that was not set before is removed again, which is not the same as setting it to
    // an empty text.
    if (saved) {
        ::setenv("ZPCHAT_RESOURCES", saved->c_str(), 1);
    } else {
        ::unsetenv("ZPCHAT_RESOURCES");
    }
    // A second reset, after the variable is back, keeps the empty map from staying loaded for
    // later tests.
    MatchParser::resetForTesting();
}

TEST(RichTextParserTest, HugeTextsAreParsedAndLaidOutInsideTheBox) {
    std::string mixed;
    while (mixed.size() < (1u << 20)) mixed += "你好[微笑] @amy see www.example.com/p?q=1 or 13812345678 ok. ";
    std::string www;
    while (www.size() < (1u << 20)) www += "wwww.";
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"1 MB of faces, mentions and links", mixed},
        {"100,000 \"[\"", std::string(100000, '[')},
        {"1 MB of \"wwww.\"", www},
        {"100,000 line breaks between letters", [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += "a\n\n";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = makeParser(308);
        // Set before parsing. The limit shapes `heightOflimit()`, while `height` and the line
        // count still cover the whole laid-out text.
        p->setNumberOfLimitLines(5);
        p->matchAtCallBack(c.text, [](const std::string&) { return true; });
        ASSERT_TRUE(p->ctFrame());
        EXPECT_EQ(p->ctFrame()->lineCount(), p->numberOfTotalLines());
        // The box is full and nothing lies below it.
        EXPECT_LE(p->height, MatchParser::kLayoutBoxHeight + 3);
        // Together with the check above, this shows that layout stopped because the box was full,
        // not early.
        EXPECT_GT(p->height, MatchParser::kLayoutBoxHeight - 100);
        EXPECT_LT(p->heightOflimit(), p->height);
        // Links can lie far beyond the part that fits. Whatever rectangles they have must end
        // within the box.
        for (const MatchParserLink& l : p->links()) {
            for (const platform::Rect& r : l.rects) EXPECT_LE(r.maxY(), MatchParser::kLayoutBoxHeight);
        }
    }
}
