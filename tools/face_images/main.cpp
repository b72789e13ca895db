// zpchat_face_images OUTPUT_FOLDER FACES.txt
//
// Builds the faces that ship with the app from the table FACES.txt (key,
// face code, emoji; see the file): for each face, OUTPUT_FOLDER/<key>.png,
// the emoji drawn from the colour emoji font (fonts-noto-color-emoji) and
// fitted into a square of kPixels pixels (a 16-point face at scale 3); then
// OUTPUT_FOLDER/faceMap_ch.plist, the dictionary key -> face code that the
// rich-text parser reads. Files are written atomically. Any bad line, a
// missing font or an emoji the font cannot draw in colour fails the build.

#include "EmojiDrawing.h"

#include "FileSystem.h"
#include "Image.h"
#include "PropertyList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr int kPixels = 48;
// Drawn this large first, then cut to its ink and scaled down.
constexpr double kDrawSize = 128;

struct Face {
    std::string key;
    std::string code;
    std::string emoji;
    int line = 0;
};

bool validKey(const std::string& key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// What the parser takes for a face code: "[", at least one character that
// is no bracket and no white space, "]".
bool validCode(const std::string& code) {
    if (code.size() < 3 || code.front() != '[' || code.back() != ']') return false;
    for (size_t i = 1; i + 1 < code.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (c == '[' || c == ']' || c == ' ' || (c >= 0x09 && c <= 0x0D)) return false;
    }
    return true;
}

std::optional<std::vector<Face>> readTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        return std::nullopt;
    }
    std::vector<Face> faces;
    std::set<std::string> keys, codes;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream line(text);
        for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
        if (fields.size() != 3 || !validKey(fields[0]) || !validCode(fields[1]) || fields[2].empty()) {
            std::cerr << path << ":" << number << ": expected KEY<tab>[CODE]<tab>EMOJI\n";
            return std::nullopt;
        }
        if (!keys.insert(fields[0]).second || !codes.insert(fields[1]).second) {
            std::cerr << path << ":" << number << ": key or code given twice\n";
            return std::nullopt;
        }
        faces.push_back({fields[0], fields[1], fields[2], number});
    }
    if (faces.empty()) {
        std::cerr << path << ": no faces\n";
        return std::nullopt;
    }
    return faces;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zpchat_face_images OUTPUT_FOLDER FACES.txt\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string table = argv[2];
    std::optional<std::vector<Face>> faces = readTable(table);
    if (!faces) return 1;
    if (!emojiFontInstalled()) {
        std::cerr << "zpchat_face_images: the colour emoji font (fonts-noto-color-emoji) is not installed\n";
        return 1;
    }
    if (!FileSystem::createDirectories(folder)) {
        std::cerr << folder << ": cannot create\n";
        return 1;
    }
    nlohmann::json map = nlohmann::json::object();
    for (const Face& face : *faces) {
        std::string error;
        std::shared_ptr<const Image> image = drawEmojiPicture(face.emoji, kPixels, kDrawSize, error);
        if (!image) {
            std::cerr << table << ":" << face.line << ": " << face.key << ": " << error << "\n";
            return 1;
        }
        const std::string path = folder + "/" + face.key + ".png";
        if (!FileSystem::writeAtomically(path, image->pngData())) {
            std::cerr << path << ": cannot write\n";
            return 1;
        }
        map[face.key] = face.code;
    }
    const std::string plist = folder + "/faceMap_ch.plist";
    if (!PropertyList::writeFile(plist, map)) {
        std::cerr << plist << ": cannot write\n";
        return 1;
    }
    return 0;
}
