/*
 * Joins two sources on one key: the spoken names parsed from the CLDR XML and the code points
 * parsed from emoji-test.txt. The key is the emoji's UTF-8 without U+FE0F, while the sequence to
 * draw keeps it. readEmoji loads the names of both languages first, then walks the test file and
 * turns its lines into rows or leftOut entries. keepEmojiWithPictures works on that result and
 * renumbers it, so it has to come after readEmoji. Unreadable or malformed input ends in a
 * std::runtime_error.
 */
#include "EmojiTable.h"

#include "FileSystem.h"

#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace {

using Names = std::unordered_map<std::string, std::string>; // emoji without U+FE0F -> name

std::string readWhole(const std::string& path) {
    auto bytes = platform::FileSystem::readFile(path);
    if (!bytes) throw std::runtime_error(path + ": cannot read");
    return *bytes;
}

// Collects the <annotation cp="..." type="tts">name</annotation> elements.
struct AnnotationParser {
    // Not owned: readAnnotations points it at the caller's map before parsing starts.
    Names* names = nullptr;
    bool inTts = false;
    std::string cp;
    std::string text;

    // Expat passes the attributes as one null-terminated array of alternating names and values,
    // hence the step of two. An annotation without type="tts" holds search keywords instead of a
    // name, so it leaves inTts false and its text is ignored.
    static void start(void* self, const XML_Char* element, const XML_Char** attributes) {
        auto* p = static_cast<AnnotationParser*>(self);
        if (std::string_view(element) != "annotation") return;
        std::string cp;
        bool tts = false;
        for (int i = 0; attributes[i]; i += 2) {
            const std::string_view name = attributes[i];
            if (name == "cp") cp = attributes[i + 1];
            else if (name == "type") tts = std::string_view(attributes[i + 1]) == "tts";
        }
        // Set afresh at every annotation, so nothing of the previous element leaks into this one.
        p->inTts = tts && !cp.empty();
        p->cp = cp;
        p->text.clear();
    }
    static void end(void* self, const XML_Char* element) {
        auto* p = static_cast<AnnotationParser*>(self);
        if (!p->inTts || std::string_view(element) != "annotation") return;
        p->inTts = false;
        // The plain annotations come first and win over the derived ones.
        p->names->emplace(p->cp, p->text);
    }
    // Expat may deliver the text of one element in several pieces and without a terminating NUL,
    // so the pieces are appended by length and the name is complete only in end().
    static void characters(void* self, const XML_Char* s, int length) {
        auto* p = static_cast<AnnotationParser*>(self);
        if (p->inTts) p->text.append(s, static_cast<std::size_t>(length));
    }
};

// Adds to `names` without clearing it, which lets readNames merge two files into one map.
void readAnnotations(const std::string& path, Names& names) {
    const std::string xml = readWhole(path);
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) throw std::runtime_error("cannot create an XML parser");
    AnnotationParser state;
    state.names = &names;
    // The callbacks get this pointer back as `self`, so `state` has to live until XML_Parse
    // returns.
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), AnnotationParser::start, AnnotationParser::end);
    XML_SetCharacterDataHandler(parser.get(), AnnotationParser::characters);
    // The final 1 says that this is the whole document, so a file that breaks off early is an
    // error too.
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK)
        throw std::runtime_error(path + ":" + std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                                 XML_ErrorString(XML_GetErrorCode(parser.get())));
}

Names readNames(const std::string& cldrFolder, const std::string& language) {
    Names names;
    // The order matters: end() uses emplace, which keeps the first name stored for an emoji.
    readAnnotations(cldrFolder + "/annotations/" + language + ".xml", names);
    readAnnotations(cldrFolder + "/annotationsDerived/" + language + ".xml", names);
    return names;
}

// Appends one code point as one to four UTF-8 bytes, six bits in each continuation byte. For
// example 0x1F600 becomes F0 9F 98 80. The caller has already refused values above 0x10FFFF.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The five skin tone modifiers, which follow the emoji they colour as code points of their own.
bool isSkinTone(unsigned long cp) { return cp >= 0x1F3FB && cp <= 0x1F3FF; }

// A name that can stand between the brackets of a "[name]" code.
bool usableName(const std::string& name) {
    return !name.empty() && name.find_first_of("[]\n\r\t") == std::string::npos;
}

} // namespace

EmojiList readEmoji(const EmojiSources& sources) {
    const Names english = readNames(sources.cldrFolder, "en");
    const Names chinese = readNames(sources.cldrFolder, "zh");
    if (english.empty() || chinese.empty()) throw std::runtime_error(sources.cldrFolder + ": no emoji annotations");

    std::ifstream in(sources.emojiTestFile, std::ios::binary);
    if (!in) throw std::runtime_error(sources.emojiTestFile + ": cannot read");
    EmojiList list;
    std::set<std::string> englishTaken, chineseTaken;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
        const auto semicolon = line.find(';');
        const auto hash = line.find('#');
        // The first '#' ends the status field, so it must stand after the semicolon. An emoji that
        // itself contains '#' does no harm, as it is drawn behind that mark.
        if (semicolon == std::string::npos || hash == std::string::npos || hash < semicolon)
            throw std::runtime_error(sources.emojiTestFile + ":" + std::to_string(lineNumber) + ": unexpected line");
        std::istringstream status(line.substr(semicolon + 1, hash - semicolon - 1));
        std::string qualification;
        status >> qualification;
        // Other statuses, such as minimally-qualified, repeat an emoji in a lesser spelling and
        // would give it a second row.
        if (qualification != "fully-qualified") continue;

        std::istringstream points(line.substr(0, semicolon));
        std::string key, sequence, filename = "emoji";
        bool skinTone = false;
        for (std::string hex; points >> hex;) {
            char* end = nullptr;
            const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
            // `*end` is non-zero when strtoul stopped before the end of the word, so "1F60G" is
            // refused instead of being read as 1F60.
            if (*end || cp == 0 || cp > 0x10FFFF)
                throw std::runtime_error(sources.emojiTestFile + ":" + std::to_string(lineNumber) + ": bad code point " + hex);
            if (isSkinTone(cp)) skinTone = true;
            appendUtf8(sequence, cp);
            // From here on the selector is left out: `sequence` has it already, but the lookup key
            // and the file name must not.
            if (cp == 0xFE0F) continue;
            appendUtf8(key, cp);
            char part[16];
            // The first code point is joined with '_' and later ones with '-': 1F468 200D 1F469
            // gives "emoji_1f468-200d-1f469". A separator, at most six hex digits and the NUL fit
            // easily in 16 bytes.
            std::snprintf(part, sizeof part, "%c%lx", filename == "emoji" ? '_' : '-', cp);
            filename += part;
        }
        if (skinTone) continue;

        auto en = english.find(key);
        auto zh = chinese.find(key);
        if (en == english.end() || zh == chinese.end() || !usableName(en->second) || !usableName(zh->second) ||
            englishTaken.count(en->second) || chineseTaken.count(zh->second)) {
            // leftOut gets the key without U+FE0F, whereas undrawable gets the full sequence.
            list.leftOut.push_back(key);
            continue;
        }
        // Names are reserved only once the emoji has passed every test, so a rejected one blocks
        // no later emoji. Of two emoji with the same name the first in the file wins.
        englishTaken.insert(en->second);
        chineseTaken.insert(zh->second);
        list.rows.push_back({filename, sequence, en->second, zh->second, static_cast<int>(list.rows.size()) + 1});
    }
    if (list.rows.empty()) throw std::runtime_error(sources.emojiTestFile + ": no emoji");
    return list;
}

std::string emojiPictureListText(const std::vector<std::string>& filenames) {
    std::string text;
    for (const auto& name : filenames) text += name + "\n";
    return text;
}

std::set<std::string> readEmojiPictureList(const std::string& path) {
    std::istringstream lines(readWhole(path));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        // Accepts lists with CRLF line ends; a '\r' left in place would keep the name from
        // matching any row.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.insert(line);
    }
    return names;
}

// Rows keep their relative order. If the second of three rows has no picture, the third gets sort
// 2.
void keepEmojiWithPictures(EmojiList& list, const std::set<std::string>& pictured) {
    std::vector<EmojiRow> kept;
    for (auto& row : list.rows) {
        if (!pictured.count(row.filename)) {
            list.undrawable.push_back(row.sequence);
            continue;
        }
        row.sort = static_cast<int>(kept.size()) + 1;
        kept.push_back(std::move(row));
    }
    list.rows = std::move(kept);
}
