// zpchat_pinyin_initials OUTPUT.cpp
//
// Writes the initials table of the name sort (BMChineseSortInitials.h): one
// lower-case letter for every character from U+4E00 to U+9FA5, the first
// letter of its Mandarin reading, as the C++ definition of
// kBMChineseSortInitials.
//
// How an entry is made:
//   1. The character is transliterated with ICU's "Han-Latin" and its marks
//      are stripped (NFD, nonspacing marks removed); the first letter of the
//      reading, lower-cased, is the entry.
//   2. A reading that begins with i, u or v (u-umlaut) takes the letter that
//      pinyin writes for such a syllable standing alone: i -> y (yi),
//      u -> w (wu), v -> y (yu). So those three letters never occur.
//   3. The override list below replaces the result for a few characters:
//      those whose reading in the app's lists differs from ICU's first
//      reading, and those ICU cannot read at all (it hands them back
//      unchanged). A character that ICU cannot read and that the list does
//      not name fails the run, naming it, so that a new ICU never slips an
//      unknown entry into the table.
// The output is written to a temporary file beside OUTPUT and renamed over
// it, so a failed run leaves the old table in place.

#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr char32_t kFirstHan = 0x4E00;
constexpr char32_t kLastHan = 0x9FA5;

struct InitialOverride {
    char32_t codePoint;
    char initial;
    const char* why;
};

constexpr InitialOverride kInitialOverrides[] = {
    // Readings that differ from ICU's.
    {0x4E06, 'n', "丆: filed under n (ICU reads han)"},
    {0x54E6, 'e', "哦: é, the first reading of the dictionaries (ICU reads o)"},
    // Characters ICU cannot read. Units written as one character are read
    // as their two syllables; the others have no Mandarin reading and are
    // filed by the reading of their radical.
    {0x5159, 's', "兙: shíkè, decagram"},
    {0x5161, 'b', "兡: bǎikè, hectogram"},
    {0x55E7, 'j', "嗧: jiālún, gallon"},
    {0x685B, 'm', "桛: no Mandarin reading; radical 木 mù"},
    {0x70EA, 'h', "烪: no Mandarin reading; radical 火 huǒ"},
    {0x74E7, 's', "瓧: shíwǎ, decagram"},
    {0x74F0, 'f', "瓰: fēnwǎ, decigram"},
    {0x74F1, 'm', "瓱: máowǎ, milligram"},
    {0x74FC, 'w', "瓼: no Mandarin reading; radical 瓦 wǎ"},
    {0x7505, 'l', "甅: líwǎ, centigram"},
};

const InitialOverride* overrideFor(char32_t c) {
    for (const auto& o : kInitialOverrides)
        if (o.codePoint == c) return &o;
    return nullptr;
}

// The first letter of ICU's reading of `c`, or 0 when ICU has none (it
// returned the character, or something that does not begin with a letter).
char icuInitial(const icu::Transliterator& reader, char32_t c) {
    icu::UnicodeString text(static_cast<UChar32>(c));
    reader.transliterate(text);
    if (text.isEmpty()) return 0;
    const UChar32 first = text.char32At(0);
    if (first >= 'A' && first <= 'Z') return static_cast<char>(first - 'A' + 'a');
    if (first >= 'a' && first <= 'z') return static_cast<char>(first);
    return 0;
}

char spelledInitial(char letter) {
    switch (letter) {
    case 'i': return 'y';
    case 'u': return 'w';
    case 'v': return 'y';
    default: return letter;
    }
}

bool writeTable(const std::string& path, const std::string& table) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << "// Generated at build time by tools/pinyin_initials from ICU " << U_ICU_VERSION
            << "'s Han-Latin transliterator. Do not edit.\n"
            << "#include \"BMChineseSortInitials.h\"\n\n"
            << "const char kBMChineseSortInitials[kBMChineseSortInitialCount + 1] =\n";
        constexpr size_t kPerLine = 64;
        for (size_t i = 0; i < table.size(); i += kPerLine)
            out << "    \"" << table.substr(i, kPerLine) << "\"\n";
        out << "    ;\n";
        out.close();
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zpchat_pinyin_initials OUTPUT.cpp\n";
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> reader(icu::Transliterator::createInstance(
        "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !reader) {
        std::cerr << "zpchat_pinyin_initials: ICU has no Han-Latin transliterator: " << u_errorName(status)
                  << "\n";
        return 1;
    }

    std::string table;
    table.reserve(kLastHan - kFirstHan + 1);
    bool ok = true;
    for (char32_t c = kFirstHan; c <= kLastHan; ++c) {
        char initial = spelledInitial(icuInitial(*reader, c));
        if (const auto* o = overrideFor(c)) {
            initial = o->initial;
        } else if (initial == 0) {
            std::string name;
            icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(name);
            std::fprintf(stderr, "zpchat_pinyin_initials: ICU cannot read U+%04X %s; add it to the overrides\n",
                         static_cast<unsigned>(c), name.c_str());
            ok = false;
        }
        table.push_back(initial ? initial : '?');
    }
    reader.reset();
    u_cleanup();
    if (!ok) return 1;
    for (char letter : table) {
        if (letter < 'a' || letter > 'z' || letter == 'i' || letter == 'u' || letter == 'v') {
            std::cerr << "zpchat_pinyin_initials: an entry is not an initial: " << letter << "\n";
            return 1;
        }
    }
    if (!writeTable(argv[1], table)) {
        std::cerr << "zpchat_pinyin_initials: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
