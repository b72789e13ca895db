/*
 * Checks that attributes stay with their characters while text is inserted, deleted, replaced, cut
 * and joined. Strings are tagged through the link field, so pieces can turn a result into a
 * readable list of text and tag, and expectWellFormed then tests the rules that must hold for the
 * runs after an edit. Locations and lengths are UTF-16 units, which is why emoji and Chinese text
 * appear throughout: byte offsets or character counts would give other numbers.
 */
#include "AttributedString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Attributes tagged by a link value, so that a string reads as a list of
// (text, tag) pieces.
TextAttributes tagged(const std::string& tag) {
    TextAttributes a;
    a.link = tag;
    return a;
}

using Pieces = std::vector<std::pair<std::string, std::string>>;

// Cuts the text by each run's own range, so a wrong offset shows up as wrong text. Runs without a
// link are listed as "-".
Pieces pieces(const AttributedString& s) {
    Pieces out;
    for (const auto& run : s.runs()) {
        out.emplace_back(utf16Substring(s.string(), run.range), run.attributes.link.value_or("-"));
    }
    return out;
}

// Runs must be sorted, contiguous, cover the whole text, never empty, and
// maximal (no two neighbours alike).
void expectWellFormed(const AttributedString& s) {
    auto runs = s.runs();
    // The offset where the next run has to start. For sample() it goes 0, 2, 5 and ends at 7, the
    // full length; a gap or an overlap breaks the chain. Empty text has no runs and stays at 0.
    size_t at = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].range.location, at) << "run " << i;
        EXPECT_GT(runs[i].range.length, 0u) << "run " << i;
        if (i > 0) {
            EXPECT_FALSE(runs[i].attributes == runs[i - 1].attributes) << "run " << i;
        }
        at = runs[i].range.end();
    }
    EXPECT_EQ(at, utf16Length(s.string()));
    EXPECT_EQ(s.length(), utf16Length(s.string()));
}

// "你好" (A) "😀x" (B) "世界" (C): UTF-16 offsets 0-1 A, 2-4 B (the emoji
// is two units), 5-6 C.
AttributedString sample() {
    AttributedString s("你好", tagged("A"));
    s.append("😀x", tagged("B"));
    s.append("世界", tagged("C"));
    return s;
}

} // namespace

TEST(AttributedStringTest, EditsKeepAttributesOnTheirCharacters) {
    struct Case {
        const char* name;
        std::function<void(AttributedString&)> edit;
        Pieces expected;
    };
    // Locations refer to the seven units of sample(). An edit that touches half of the emoji at
    // 2-3 is widened or moved to its edge: inserting at 3 lands at 2, and deleting only unit 3
    // removes both. Locations and lengths past the end are clamped. For a length of SIZE_MAX,
    // adding the location 5 would wrap around to 4, so the end cannot be found by plain addition.
    const std::vector<Case> cases = {
        {"insert inside a run", [](AttributedString& s) { s.insert(1, AttributedString("新", tagged("N"))); },
         {{"你", "A"}, {"新", "N"}, {"好", "A"}, {"😀x", "B"}, {"世界", "C"}}},
        {"insert at a run boundary", [](AttributedString& s) { s.insert(2, AttributedString("新", tagged("N"))); },
         {{"你好", "A"}, {"新", "N"}, {"😀x", "B"}, {"世界", "C"}}},
        {"insert after the emoji", [](AttributedString& s) { s.insert(4, AttributedString("z", tagged("N"))); },
         {{"你好", "A"}, {"😀", "B"}, {"z", "N"}, {"x", "B"}, {"世界", "C"}}},
        {"insert inside the surrogate pair goes before the emoji",
         [](AttributedString& s) { s.insert(3, AttributedString("z", tagged("N"))); },
         {{"你好", "A"}, {"z", "N"}, {"😀x", "B"}, {"世界", "C"}}},
        {"insert with the same attributes merges", [](AttributedString& s) { s.insert(1, AttributedString("们", tagged("A"))); },
         {{"你们好", "A"}, {"😀x", "B"}, {"世界", "C"}}},
        {"insert at the end", [](AttributedString& s) { s.insert(7, AttributedString("!", tagged("N"))); },
         {{"你好", "A"}, {"😀x", "B"}, {"世界", "C"}, {"!", "N"}}},
        {"insert past the end appends", [](AttributedString& s) { s.insert(99, AttributedString("!", tagged("C"))); },
         {{"你好", "A"}, {"😀x", "B"}, {"世界!", "C"}}},
        {"delete across two boundaries", [](AttributedString& s) { s.deleteCharacters({1, 5}); },
         {{"你", "A"}, {"界", "C"}}},
        {"delete a whole run joins equal neighbours",
         [](AttributedString& s) {
             // Retags "世界" so that both outer runs carry A; once units 2 to 4 are deleted they
             // touch and must become one run.
             s.setAttributes(tagged("A"), {5, 2});
             s.deleteCharacters({2, 3});
         },
         {{"你好世界", "A"}}},
        {"delete half a surrogate pair removes the emoji", [](AttributedString& s) { s.deleteCharacters({3, 1}); },
         {{"你好", "A"}, {"x", "B"}, {"世界", "C"}}},
        {"delete past the end clamps", [](AttributedString& s) { s.deleteCharacters({6, 100}); },
         {{"你好", "A"}, {"😀x", "B"}, {"世", "C"}}},
        {"delete with a huge length clamps", [](AttributedString& s) { s.deleteCharacters({5, SIZE_MAX}); },
         {{"你好", "A"}, {"😀x", "B"}}},
        {"delete starting past the end does nothing", [](AttributedString& s) { s.deleteCharacters({50, 2}); },
         {{"你好", "A"}, {"😀x", "B"}, {"世界", "C"}}},
        {"replace over a boundary", [](AttributedString& s) { s.replaceCharacters({1, 3}, AttributedString("R😎", tagged("R"))); },
         {{"你", "A"}, {"R😎", "R"}, {"x", "B"}, {"世界", "C"}}},
        {"replace with nothing deletes", [](AttributedString& s) { s.replaceCharacters({2, 3}, AttributedString()); },
         {{"你好", "A"}, {"世界", "C"}}},
        {"replace everything", [](AttributedString& s) { s.replaceCharacters({0, 7}, AttributedString("新", tagged("N"))); },
         {{"新", "N"}}},
        {"replace an empty range inserts", [](AttributedString& s) { s.replaceCharacters({5, 0}, AttributedString("-", tagged("N"))); },
         {{"你好", "A"}, {"😀x", "B"}, {"-", "N"}, {"世界", "C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the edits from building on one another.
        AttributedString s = sample();
        c.edit(s);
        EXPECT_EQ(pieces(s), c.expected);
        expectWellFormed(s);
    }
}

TEST(AttributedStringTest, AttributeChangesOverRanges) {
    AttributedString s = sample();
    // addAttributes sets only the fields it has; the links stay.
    TextAttributes red;
    red.foregroundColor = Color::redColor();
    s.addAttributes(red, {1, 3}); // "好" and the emoji
    expectWellFormed(s);
    // Units 1 to 3 begin inside run A and end inside run B, so both are split. "好" and the emoji
    // are now both red but keep different links, so they stay separate runs.
    ASSERT_EQ(s.runs().size(), 5u);
    EXPECT_EQ(pieces(s), (Pieces{{"你", "A"}, {"好", "A"}, {"😀", "B"}, {"x", "B"}, {"世界", "C"}}));
    // Unit 3 is the second half of the emoji and must report the same attributes as unit 2.
    for (size_t at : {1u, 2u, 3u}) EXPECT_EQ(s.attributesAt(at).foregroundColor, Color::redColor()) << at;
    for (size_t at : {0u, 4u, 5u}) EXPECT_FALSE(s.attributesAt(at).foregroundColor) << at;

    // setAttributes replaces everything over its range.
    s.setAttributes(tagged("S"), {0, 4});
    expectWellFormed(s);
    // The three runs in units 0 to 3 now have equal attributes and collapse into one; "x" at unit
    // 4 is untouched.
    EXPECT_EQ(pieces(s), (Pieces{{"你好😀", "S"}, {"x", "B"}, {"世界", "C"}}));
    EXPECT_FALSE(s.attributesAt(1).foregroundColor);

    // The effective range is the whole run around a location.
    TextRange effective;
    EXPECT_EQ(s.attributesAt(2, &effective).link, "S");
    EXPECT_EQ(effective, (TextRange{0, 4}));
    EXPECT_EQ(s.attributesAt(6, &effective).link, "C");
    EXPECT_EQ(effective, (TextRange{5, 2}));
    // Past the end: nothing, and an empty range at the end.
    EXPECT_EQ(s.attributesAt(40, &effective), TextAttributes());
    EXPECT_EQ(effective, (TextRange{7, 0}));

    // Ranges past the end clamp; a range starting past it changes nothing.
    AttributedString before = s;
    s.addAttributes(red, {9, 4});
    EXPECT_EQ(s, before);
    // Clamped to unit 6 alone, which splits "世界" and leaves unit 5 without the colour.
    s.addAttributes(red, {6, 1000});
    EXPECT_EQ(s.attributesAt(6).foregroundColor, Color::redColor());
    EXPECT_FALSE(s.attributesAt(5).foregroundColor);
    expectWellFormed(s);
}

TEST(AttributedStringTest, AppendSubstringAndAttachments) {
    AttributedString s("ab", tagged("A"));
    s.append("cd", tagged("A"));
    EXPECT_EQ(s.runs().size(), 1u) << "equal neighbours merge";
    auto attachment = std::make_shared<TextAttachment>();
    attachment->bounds = Rect(0, -4, 20, 20);
    attachment->name = "[smile]";
    // The attachment takes one unit of text, the placeholder U+FFFC. It shares the link A with
    // "abcd" but must not merge with it, because its attributes also hold the attachment.
    s.append(AttributedString::withAttachment(attachment, tagged("A")));
    s.append("中", tagged("B"));
    expectWellFormed(s);
    EXPECT_EQ(s.string(), "abcd\xEF\xBF\xBC中");
    EXPECT_EQ(s.length(), 6u);
    EXPECT_EQ(s.attributesAt(4).attachment, attachment);
    EXPECT_EQ(s.attributesAt(4).link, "A");
    EXPECT_FALSE(s.attributesAt(3).attachment);

    AttributedString sub = s.substring({3, 2});
    EXPECT_EQ(sub.string(), "d\xEF\xBF\xBC");
    ASSERT_EQ(sub.runs().size(), 2u);
    // Ranges in a substring count from its own start: unit 4 of the original is unit 1 here. The
    // attachment is the same shared object, not a copy.
    EXPECT_EQ(sub.runs()[1].range, (TextRange{1, 1}));
    EXPECT_EQ(sub.runs()[1].attributes.attachment, attachment);
    expectWellFormed(sub);
    EXPECT_EQ(s.substring({5, 100}).string(), "中");
    EXPECT_EQ(s.substring({100, 1}).length(), 0u);

    // Appending a string to itself.
    AttributedString twice("x😀", tagged("T"));
    // Source and target are one object, so the text and runs to add must not be affected by the
    // growth of the target.
    twice.append(twice);
    EXPECT_EQ(twice.string(), "x😀x😀");
    expectWellFormed(twice);
}

TEST(AttributedStringTest, MergeMissingFillsOnlyUnsetFields) {
    TextAttributes label;
    label.font = Font::systemFont(15);
    label.foregroundColor = Color::blackColor();
    TextAttributes run;
    run.foregroundColor = Color::blueColor();
    run.link = "https://example.com";
    // The run's own blue wins over the label's black, and only the font is filled in. Underline is
    // unset on both sides and stays unset.
    run.mergeMissingFrom(label);
    EXPECT_EQ(run.foregroundColor, Color::blueColor());
    EXPECT_EQ(run.font, Font::systemFont(15));
    EXPECT_EQ(run.link, "https://example.com");
    EXPECT_FALSE(run.underline);
}

TEST(AttributedStringTest, InvalidUtf8AndEmptyTextAreTolerated) {
    // Each bad byte is one unit, as the UTF-16 helpers count it, and the
    // stored text is valid UTF-8 with U+FFFD in its place.
    const std::string bad = "a\xFF\xE4\xB8z\xED\xA0\x80";
    AttributedString s(bad, tagged("A"));
    EXPECT_EQ(s.length(), utf16Length(bad));
    // 0xFF and the two bytes of the cut-off sequence E4 B8 give three marks, but ED A0 80, a
    // surrogate encoded in three bytes, gives just one. That makes six units, with "z" at 4.
    EXPECT_EQ(s.string(), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
    s.addAttributes(tagged("B"), {4, 1});
    EXPECT_EQ(pieces(s), (Pieces{{"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "A"}, {"z", "B"}, {"\xEF\xBF\xBD", "A"}}));
    expectWellFormed(s);

    AttributedString empty;
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_TRUE(empty.runs().empty());
    // With no text there is nothing to delete or tag, and the tag is not remembered for later: the
    // inserted "x" has only its own.
    empty.deleteCharacters({0, 5});
    empty.addAttributes(tagged("A"), {0, 5});
    empty.insert(3, AttributedString("x", tagged("X")));
    EXPECT_EQ(pieces(empty), (Pieces{{"x", "X"}}));
    AttributedString fromEmpty("", tagged("A"));
    // Attributes given with empty text are dropped, since a run may not be empty; the result
    // equals a default string.
    EXPECT_TRUE(fromEmpty.runs().empty());
    EXPECT_EQ(fromEmpty, AttributedString());
}

TEST(AttributedStringTest, ConcatenateEqualsAppendingInOrder) {
    for (size_t count : {0u, 1u, 2u, 5u, 8u, 13u}) {
        SCOPED_TRACE(count);
        std::vector<AttributedString> pieces;
        AttributedString appended;
        for (size_t i = 0; i < count; ++i) {
            TextAttributes a;
            // Only every third piece is blue, so pieces 1 and 2 are equal neighbours that have to
            // merge, while 2 and 3 must not. The emoji in odd pieces makes unit counts differ from
            // character counts.
            if (i % 3 == 0) a.foregroundColor = Color::blueColor();
            AttributedString piece(i % 2 ? "😀" + std::to_string(i) : "中" + std::to_string(i), a);
            // Has to come before the move into the vector, which may leave the piece without its
            // content.
            appended.append(piece);
            pieces.push_back(std::move(piece));
        }
        EXPECT_EQ(AttributedString::concatenate(std::move(pieces)), appended);
    }
}
