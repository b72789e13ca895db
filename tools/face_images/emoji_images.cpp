// zpchat_emoji_images OUTPUT_FOLDER LIST_FILE --cldr DIR --emoji-test FILE
//
// Draws the picture of every row of the constants database's emoji list
// (the rows tools/reference_tables reads from the same sources with
// readEmoji): OUTPUT_FOLDER/<filename>@3x.png, the emoji drawn from the
// colour emoji font (fonts-noto-color-emoji) as emoji-test.txt writes it
// (U+FE0F kept, so the font draws colour), fitted into 48 pixels square
// (16 points at scale 3). Then LIST_FILE: the file names drawn, one a line,
// which the reference-rows generator reads to leave out of the table any
// emoji the font cannot draw (one log line each here). Files are written
// atomically, the list last. Unreadable sources, a missing font, a list in
// which nothing could be drawn or a file that cannot be written fail the
// build.

#include "EmojiDrawing.h"
#include "EmojiTable.h"

#include "FileSystem.h"
#include "Image.h"

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kEmojiPicturePixels = 48;
// Drawn this large first (the font's pictures are 136 pixels), then cut to
// the ink and scaled down.
constexpr double kEmojiDrawSize = 96;

int emojiImagesUsage() {
    std::cerr << "usage: zpchat_emoji_images OUTPUT_FOLDER LIST_FILE --cldr DIR --emoji-test FILE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) return emojiImagesUsage();
    const std::string folder = argv[1];
    const std::string listFile = argv[2];
    std::map<std::string, std::string> options;
    for (int i = 3; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    if (!options.count("--cldr") || !options.count("--emoji-test")) return emojiImagesUsage();

    EmojiList list;
    try {
        list = readEmoji({options["--emoji-test"], options["--cldr"]});
    } catch (const std::exception& e) {
        std::cerr << "emoji images: " << e.what() << "\n";
        return 1;
    }
    if (!emojiFontInstalled()) {
        std::cerr << "emoji images: the colour emoji font (fonts-noto-color-emoji) is not installed\n";
        return 1;
    }
    if (!platform::FileSystem::createDirectories(folder)) {
        std::cerr << folder << ": cannot create\n";
        return 1;
    }

    std::vector<std::string> drawn;
    int undrawable = 0;
    for (const EmojiRow& row : list.rows) {
        std::string error;
        auto image = drawEmojiPicture(row.sequence, kEmojiPicturePixels, kEmojiDrawSize, error);
        if (!image) {
            std::cerr << "emoji images: " << row.filename << " (" << row.english << "): " << error
                      << "; left out of the emoji table\n";
            ++undrawable;
            continue;
        }
        const std::string path = folder + "/" + row.filename + "@3x.png";
        if (!platform::FileSystem::writeAtomically(path, image->pngData())) {
            std::cerr << path << ": cannot write\n";
            return 1;
        }
        drawn.push_back(row.filename);
    }
    if (drawn.empty()) {
        std::cerr << "emoji images: the emoji font could draw none of the " << list.rows.size() << " emoji\n";
        return 1;
    }
    if (!platform::FileSystem::writeAtomically(listFile, emojiPictureListText(drawn))) {
        std::cerr << listFile << ": cannot write\n";
        return 1;
    }
    if (undrawable > 0)
        std::cerr << "emoji images: " << drawn.size() << " drawn, " << undrawable << " left out\n";
    return 0;
}
