/*
 * Serves the generated background music as a paged, searchable list. The manifest is read into
 * memory once, on first use, and both openMusic and the list endpoint work from that copy.
 * openMusic puts the audio and cover files under the upload folder, where the addresses built by
 * musicList expect them, so it has to run before clients follow those addresses.
 */
#include "Music.h"

#include "FileSystem.h"
#include "Log.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef ZPCHAT_DEVSERVER_MUSIC_FOLDER
#define ZPCHAT_DEVSERVER_MUSIC_FOLDER ""
#endif

namespace devserver {

namespace {

struct MusicTrack {
    std::string id;
    std::string name;
    std::string nikeName;
    std::string file;
    std::string cover;
    double length = 0;
};

// Used both as a folder below the upload folder and as a part of the addresses sent out, so the
// two cannot drift apart. The closing slash lets a file name be appended directly.
constexpr const char* kMusicServedFolder = "files/music/";

// The generated list, read once.
const std::vector<MusicTrack>& musicTracks() {
    // The initializer runs once even when several threads call at the same time. An empty result
    // is kept as well: a manifest that appears later is not seen until the process restarts.
    static const std::vector<MusicTrack> tracks = [] {
        std::vector<MusicTrack> list;
        const std::string manifest = std::string(ZPCHAT_DEVSERVER_MUSIC_FOLDER) + "/tracks.json";
        const auto text = platform::FileSystem::readFile(manifest);
        const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!json.is_array()) {
            ZPLOG_WARN("music/list: no generated tracks at {}", manifest);
            return list;
        }
        for (const auto& entry : json) {
            if (!entry.is_object()) continue;
            MusicTrack track;
            track.id = entry.value("id", std::string());
            track.name = entry.value("name", std::string());
            track.nikeName = entry.value("nikeName", std::string());
            track.file = entry.value("file", std::string());
            track.cover = entry.value("cover", std::string());
            track.length = entry.value("length", 0.0);
            if (platform::FileSystem::isPlainFileName(track.file) && platform::FileSystem::isPlainFileName(track.cover))
                list.push_back(std::move(track));
        }
        return list;
    }();
    return tracks;
}

std::string musicFolded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A link to the generated file (a copy where links cannot be made).
void musicPlaceFile(const std::string& from, const std::string& to) {
    // A file already in place is kept, so a restart has nothing to do here.
    if (platform::FileSystem::exists(to)) return;
    std::error_code error;
    // Hard links cannot cross file systems, which is the usual reason to fall through to the copy.
    // The copy resets the error code on success, so the last check speaks of the copy alone.
    std::filesystem::create_hard_link(from, to, error);
    if (!error) return;
    std::filesystem::copy_file(from, to, error);
    if (error) ZPLOG_WARN("music/list: cannot place {}: {}", to, error.message());
}

nlohmann::json musicList(ApiCall& call) {
    const int64_t size = call.pageSize(20, 100);
    const int64_t pageIndex = call.pageIndex();
    const auto keyword = call.optionalText("keyword", 100);
    const std::string folded = keyword ? musicFolded(*keyword) : std::string();
    const std::string& base = call.service.baseUrl();
    nlohmann::json list = nlohmann::json::array();
    int64_t matched = 0;
    for (const auto& track : musicTracks()) {
        // A track is skipped only when neither name holds the keyword. An empty keyword is found
        // in every name and so filters nothing.
        if (keyword && musicFolded(track.name).find(folded) == std::string::npos &&
            musicFolded(track.nikeName).find(folded) == std::string::npos)
            continue;
        // Counts matches, not tracks, so pages stay full under a keyword. Pages start at 0: with a
        // size of 20, page 2 skips matches 0 to 39 and lists 40 to 59.
        if (matched++ < pageIndex * size) continue;
        if (static_cast<int64_t>(list.size()) == size) break;
        // "cover" is a full address with the base in front, while "path" stays relative to it.
        list.push_back({{"id", track.id},
                        {"name", track.name},
                        {"nikeName", track.nikeName},
                        {"cover", base + kMusicServedFolder + track.cover},
                        {"path", kMusicServedFolder + track.file},
                        {"length", track.length},
                        {"useCount", 0}});
    }
    return list;
}

} // namespace

void openMusic(const std::string& uploadFolder) {
    const auto& tracks = musicTracks();
    // Without tracks no folder is made.
    if (tracks.empty()) return;
    const std::string folder = uploadFolder + "/" + kMusicServedFolder;
    if (!platform::FileSystem::createDirectories(folder)) {
        ZPLOG_WARN("music/list: cannot make {}", folder);
        return;
    }
    const std::string generated = ZPCHAT_DEVSERVER_MUSIC_FOLDER;
    for (const auto& track : tracks) {
        musicPlaceFile(generated + "/" + track.file, folder + track.file);
        musicPlaceFile(generated + "/" + track.cover, folder + track.cover);
    }
}

void addMusicEndpoints(EndpointTable& table) { table["music/list"] = {Access::Token, musicList}; }

} // namespace devserver
