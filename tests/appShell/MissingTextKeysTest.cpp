// Every interface text key the code looks up must be in the shipped lang
// table, or the screen shows the key followed by "SQL错误".
//
// The keys come from two places:
// * the sources (Classes/ and app/): every string literal in the arguments
//   of a look-up call. Look-ups are QV_ZPConstant::LocalizedWithStr, the
//   shared `localized(key)`, a list screen's `setEmptyText(keys)` and any
//   function of the same file that only passes its one text parameter on
//   to a look-up (wrappers of those);
// * runtime_text_keys.txt beside this test: the keys that reach a look-up
//   through a variable or a table rather than as a literal argument.

#include "TestPaths.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source with comments blanked out (line breaks kept, so lines still
// count); string and character literals are left as they are.
std::string withoutComments(const std::string& source) {
    std::string out = source;
    std::size_t i = 0;
    const std::size_t n = source.size();
    auto skipQuoted = [&](char quote) {
        ++i;
        while (i < n && source[i] != quote && source[i] != '\n') i += source[i] == '\\' ? 2 : 1;
        ++i;
    };
    while (i < n) {
        const char c = source[i];
        if (c == 'R' && i + 1 < n && source[i + 1] == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])))) {
            // R"delimiter( ... )delimiter"
            const std::size_t open = source.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = source.find(close, open);
            i = end == std::string::npos ? n : end + close.size();
        } else if (c == '"' || c == '\'') {
            skipQuoted(c);
        } else if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            while (i < n && source[i] != '\n') out[i++] = ' ';
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            const std::size_t end = source.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

std::string alternation(const std::set<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : "|") + name;
    return out;
}

// The names that look a key up in every file (a list screen's setEmptyText
// takes the keys of its empty text).
const std::set<std::string>& sharedLookups() {
    static const std::set<std::string> names{"LocalizedWithStr", "localized", "setEmptyText"};
    return names;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The parts of the code a wrapper's definition can lie in: around each "{"
// that "return" follows, the run of text without ";", "{" or "}" on either
// side (a definition's head and its return up to the look-up's ")" hold no
// other of those).
std::vector<std::string> returnBlocks(const std::string& code) {
    std::vector<std::string> blocks;
    std::size_t start = 0; // just past the last ";", "{" or "}"
    for (std::size_t at = code.find_first_of(";{}"); at != std::string::npos;
         at = code.find_first_of(";{}", at + 1)) {
        if (code[at] == '{') {
            std::size_t body = at + 1;
            while (body < code.size() && std::isspace(static_cast<unsigned char>(code[body]))) ++body;
            if (code.compare(body, 6, "return") == 0) {
                const std::size_t end = code.find_first_of(";{}", at + 1);
                blocks.push_back(code.substr(start, (end == std::string::npos ? code.size() : end) - start));
            }
        }
        start = at + 1;
    }
    return blocks;
}

// The wrapper pattern for these spellings, made once for each set.
const std::regex& wrapperPattern(const std::set<std::string>& spellings) {
    static std::map<std::string, std::regex> made;
    const std::string names = alternation(spellings);
    auto it = made.find(names);
    if (it == made.end())
        it = made.emplace(names,
                          std::regex(R"(\b([A-Za-z_]\w*)\s*\(\s*(?:const\s+)?(?:char\s*\*|std::string\s*&|std::string_view)\s*([A-Za-z_]\w*)\s*\)\s*(?:const\s*)?\{\s*return\s+[^;{}]*\b(?:)" +
                                     names + R"()\s*\(\s*\2\s*\))"))
                 .first;
    return it->second;
}

// The names that look a key up in this file: the shared ones and the file's
// wrappers of them (found again and again until no new one appears).
std::set<std::string> lookupSpellings(const std::string& code) {
    std::set<std::string> spellings = sharedLookups();
    const std::vector<std::string> blocks = returnBlocks(code);
    for (;;) {
        const std::regex& wrapper = wrapperPattern(spellings);
        std::set<std::string> found = spellings;
        for (const auto& block : blocks)
            for (auto it = std::sregex_iterator(block.begin(), block.end(), wrapper); it != std::sregex_iterator(); ++it)
                found.insert((*it)[1].str());
        if (found == spellings) return spellings;
        spellings = found;
    }
}

// Where the calls of these names open: the positions just past the "(" of
// each name that starts a word and has only blanks before its "(".
std::vector<std::size_t> callOpenings(const std::string& code, const std::set<std::string>& names) {
    std::vector<std::size_t> openings;
    for (const auto& name : names) {
        for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
            if (at > 0 && isWordChar(code[at - 1])) continue;
            std::size_t next = at + name.size();
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
            if (next < code.size() && code[next] == '(') openings.push_back(next + 1);
        }
    }
    std::sort(openings.begin(), openings.end());
    return openings;
}

struct KeyUse {
    std::string key;
    int line = 0;
};

// The text of the string literal starting at `at` (a '"'), escapes read;
// `at` ends past it.
std::string readLiteral(const std::string& code, std::size_t& at) {
    std::string text;
    ++at;
    while (at < code.size() && code[at] != '"') {
        if (code[at] == '\\' && at + 1 < code.size()) {
            ++at;
            const char e = code[at];
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            text += code[at];
        }
        ++at;
    }
    ++at;
    return text;
}

// Every string literal among the arguments of every look-up call.
std::vector<KeyUse> literalKeys(const std::string& source) {
    // Every other spelling wraps a shared one in the same file.
    if (std::none_of(sharedLookups().begin(), sharedLookups().end(),
                     [&](const std::string& name) { return source.find(name) != std::string::npos; }))
        return {};
    const std::string code = withoutComments(source);
    std::vector<KeyUse> uses;
    std::size_t counted = 0; // lines are counted up to here
    int line = 1;
    for (const std::size_t opening : callOpenings(code, lookupSpellings(code))) {
        std::size_t at = opening;
        int depth = 1;
        while (at < code.size() && depth > 0) {
            const char c = code[at];
            if (c == '"') {
                if (at < counted) { // a literal of a nested look-up read again
                    counted = 0;
                    line = 1;
                }
                line += static_cast<int>(std::count(code.begin() + static_cast<std::ptrdiff_t>(counted),
                                                    code.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
                counted = at;
                uses.push_back({readLiteral(code, at), line});
                continue;
            }
            if (c == '\'') {
                at += at + 1 < code.size() && code[at + 1] == '\\' ? 4 : 3; // a character literal
                continue;
            }
            if (c == '(') ++depth;
            if (c == ')') --depth;
            ++at;
        }
    }
    return uses;
}

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Key -> where it is used ("Classes/model/X.cpp:12").
std::map<std::string, std::vector<std::string>> keysOfTheSources() {
    std::map<std::string, std::vector<std::string>> keys;
    const std::filesystem::path root = zpchat::testing::sourceDir();
    for (const char* folder : {"Classes", "app"}) {
        if (!std::filesystem::exists(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".hpp")) continue;
            const std::string where = std::filesystem::relative(entry.path(), root).string();
            for (const auto& use : literalKeys(readWhole(entry.path())))
                keys[use.key].push_back(where + ":" + std::to_string(use.line));
        }
    }
    return keys;
}

std::vector<std::string> runtimeKeys() {
    const auto file = zpchat::testing::sourceDir() / "tests/appShell/runtime_text_keys.txt";
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        EXPECT_EQ(line.find_first_of(" \t"), std::string::npos) << "one key per line, no blanks: \"" << line << "\"";
        keys.push_back(line);
    }
    return keys;
}

std::set<std::string> shippedKeys() {
    std::set<std::string> keys;
    sqlite3* db = nullptr;
    const std::string built = (zpchat::testing::buildDir() / "Resources/constant.db").string();
    if (sqlite3_open_v2(built.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << built << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return keys;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ios FROM lang", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            if (const unsigned char* key = sqlite3_column_text(statement, 0)) keys.insert(reinterpret_cast<const char*>(key));
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return keys;
}

std::set<std::string> keySet(const std::string& source) {
    std::set<std::string> keys;
    for (const auto& use : literalKeys(source)) keys.insert(use.key);
    return keys;
}

TEST(MissingTextKeysTest, TheScannerFindsTheKeysOfEveryLookupSpelling) {
    struct Case {
        const char* name;
        std::string source;
        std::set<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"direct", R"(auto t = QV_ZPConstant::sharedConstant().LocalizedWithStr("ZP_A");)", {"ZP_A"}},
        {"the shared helper", R"(auto t = localized(n ? "ZP_A" : "ZP_B"); resetlocalized("x");)", {"ZP_A", "ZP_B"}},
        {"through a reference", "auto& texts = QV_ZPConstant::sharedConstant();\n"
                                "x = texts.LocalizedWithStr( \"ZP_A\" ) + texts.LocalizedWithStr(\"ZP_B\");",
         {"ZP_A", "ZP_B"}},
        {"both arms of a choice", R"(L(live ? "ZP_On" : "ZP_Off");
std::string L(const char* key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); })",
         {"ZP_On", "ZP_Off"}},
        {"a wrapper of a wrapper",
         "std::string text(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }\n"
         "std::string bracketed(const char* key) { return \"[\" + text(key) + \"]\"; }\n"
         "auto a = bracketed(\"ZP_Transfer\");",
         {"ZP_Transfer"}},
        {"a function that is no wrapper", "std::string text(int n) { return std::to_string(n); }\nauto a = text(\"x\");",
         {}},
        {"comments do not count", "// LocalizedWithStr(\"ZP_Commented\")\n/* LocalizedWithStr(\"ZP_Block\") */\n"
                                  "LocalizedWithStr(\"ZP_Real\"); // \"ZP_After\"",
         {"ZP_Real"}},
        {"keys with quotes, dots and escapes", R"(LocalizedWithStr("ZP_Wait'sConfirmation"); LocalizedWithStr("ZP_PaymentNo."); LocalizedWithStr("A\"B");)",
         {"ZP_Wait'sConfirmation", "ZP_PaymentNo.", "A\"B"}},
        {"nested calls", R"(LocalizedWithStr(pick(f("ZP_Nested"), ')')) + LocalizedWithStr("ZP_Next");)",
         {"ZP_Nested", "ZP_Next"}},
        {"a look-up name inside a longer name", R"(MyLocalizedWithStr("ZP_Other");)", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keySet(c.source), c.keys);
    }
    // Lines are those of the source.
    const auto uses = literalKeys("/* one\ntwo */\nLocalizedWithStr(\"ZP_Third\");");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].line, 3);
}

TEST(MissingTextKeysTest, EveryKeyTheCodeLooksUpHasAText) {
    auto keys = keysOfTheSources();
    ASSERT_FALSE(keys.empty()) << "no look-ups found under " << zpchat::testing::sourceDir();
    for (const auto& key : runtimeKeys()) keys[key].push_back("runtime_text_keys.txt");
    const std::set<std::string> shipped = shippedKeys();
    ASSERT_FALSE(shipped.empty());

    std::ostringstream missing;
    int count = 0;
    for (const auto& [key, places] : keys) {
        if (shipped.count(key)) continue;
        ++count;
        missing << "  " << key << "  (" << places.front();
        if (places.size() > 1) missing << " and " << places.size() - 1 << " more";
        missing << ")\n";
    }
    EXPECT_EQ(count, 0) << "keys without a text in the lang table:\n" << missing.str();
}

} // namespace
