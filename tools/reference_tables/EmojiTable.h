#pragma once

#include <string>
#include <vector>

// The emoji list of the emoji panel: the fully-qualified emoji of Unicode's
// emoji-test.txt (Debian's unicode-data) in its order, without the
// skin-tone variants, each named in English and Simplified Chinese by the
// CLDR annotations (Debian's unicode-cldr-core: annotations/ and
// annotationsDerived/, the "tts" names).
struct EmojiRow {
    std::string filename; // "emoji_1f600", "emoji_1f468-200d-1f469": the code points without U+FE0F
    std::string english;
    std::string chinese;
    int sort = 0; // 1, 2, ... in list order
};

struct EmojiSources {
    std::string emojiTestFile; // emoji-test.txt
    std::string cldrFolder;    // the CLDR "common" folder
};

struct EmojiList {
    std::vector<EmojiRow> rows;
    // Emoji left out because CLDR names them in neither or only one of the
    // two languages (newer than the CLDR release), or because a name was
    // already taken or cannot stand in a "[name]" code.
    std::vector<std::string> leftOut;
};

// Throws std::runtime_error on missing or malformed sources.
EmojiList readEmoji(const EmojiSources& sources);
