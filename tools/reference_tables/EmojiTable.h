#pragma once

#include <set>
#include <string>
#include <vector>

// The emoji list of the emoji panel: the fully-qualified emoji of Unicode's
// emoji-test.txt (Debian's unicode-data) in its order, without the
// skin-tone variants, each named in English and Simplified Chinese by the
// CLDR annotations (Debian's unicode-cldr-core: annotations/ and
// annotationsDerived/, the "tts" names).
struct EmojiRow {
    std::string filename; // "emoji_1f600", "emoji_1f468-200d-1f469": the code points without U+FE0F
    std::string sequence; // the emoji as emoji-test.txt gives it (UTF-8, U+FE0F kept), to draw it in colour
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
    // Emoji left out because the colour emoji font has no picture for them
    // (newer than the font): see keepEmojiWithPictures.
    std::vector<std::string> undrawable;
};

// Throws std::runtime_error on missing or malformed sources.
EmojiList readEmoji(const EmojiSources& sources);

// The list of the emoji pictures drawn at build time (tools/face_images'
// zpchat_emoji_images writes it after the pictures): one file name a line,
// in list order.
std::string emojiPictureListText(const std::vector<std::string>& filenames);
// Throws std::runtime_error when the file cannot be read.
std::set<std::string> readEmojiPictureList(const std::string& path);

// Keeps the rows that have a picture (their file name is in `pictured`),
// numbering `sort` again from 1, so that every row of the table has its
// picture; the emoji of the others go to `undrawable`.
void keepEmojiWithPictures(EmojiList& list, const std::set<std::string>& pictured);
