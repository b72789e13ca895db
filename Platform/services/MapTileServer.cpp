/*
 * Finds street tiles in memory, then on disk, then over the network. tile() answers at once with a
 * picture or null; on null for a tile not yet asked for, it starts a request, and arrived() later
 * stores the picture and runs the callbacks that waited for it. The maps of pictures, waiting
 * callbacks and failures share one key of zoom, wrapped x and y, and configure() empties all three
 * together.
 */
#include "MapTileServer.h"

#include "HttpClient.h"
#include "Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Decoded tiles kept in memory; past this the oldest zoom's go first.
constexpr size_t kMapTileServerMemory = 256;

std::string mapTileServerReplace(std::string text, const std::string& field, int value) {
    const std::string v = std::to_string(value);
    // The search resumes after the inserted number, and each occurrence of the field is replaced.
    for (size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + v.size()))
        text.replace(at, field.size(), v);
    return text;
}

} // namespace

MapTileServer& MapTileServer::shared() {
    static MapTileServer server;
    return server;
}

void MapTileServer::configure(std::string urlTemplate, std::string folder) {
    template_ = std::move(urlTemplate);
    folder_ = std::move(folder);
    // Requests already under way carry the old number and their replies are dropped, so a tile of
    // the former server cannot land in the emptied maps.
    ++generation_;
    images_.clear();
    pending_.clear();
    failed_.clear();
    if (!template_.empty())
        ZPLOG_INFO("map: street tiles from {} kept in {}", template_, folder_);
}

void MapTileServer::resetForTesting() { configure({}, {}); }

std::string MapTileServer::urlFor(MapTileKey key) const {
    return mapTileServerReplace(
        mapTileServerReplace(mapTileServerReplace(template_, "{z}", key.zoom), "{x}", key.x), "{y}", key.y);
}

std::string MapTileServer::pathFor(MapTileKey key) const {
    return folder_ + "/" + std::to_string(key.zoom) + "/" + std::to_string(key.x) + "/" + std::to_string(key.y) +
           ".png";
}

std::shared_ptr<const Image> MapTileServer::tile(MapTileKey key, std::function<void()> onArrival) {
    // Zoom 30 is the largest whose 1 << zoom fits an int.
    if (template_.empty() || key.zoom < 0 || key.zoom > 30)
        return nullptr;
    const int tiles = 1 << key.zoom;
    if (key.y < 0 || key.y >= tiles)
        return nullptr;
    // The added tiles take care of negative x: at zoom 2, -1 becomes (-1 + 4) % 4 = 3, while 5
    // becomes 1.
    key.x = ((key.x % tiles) + tiles) % tiles;
    const Key k{key.zoom, key.x, key.y};
    if (auto it = images_.find(k); it != images_.end())
        return it->second;
    if (failed_.count(k))
        return nullptr;
    if (!folder_.empty()) {
        std::ifstream in(pathFor(key), std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (auto image = Image::decode(bytes.str())) {
                // Keys sort by zoom, then x, then y, so the tile dropped is the first of the
                // lowest zoom, however recently it was used.
                if (images_.size() >= kMapTileServerMemory)
                    images_.erase(images_.begin());
                images_[k] = image;
                return image;
            }
        }
    }
    // Only the first caller for a tile starts a request; later ones add their callback to the same
    // entry.
    auto [it, fresh] = pending_.try_emplace(k);
    if (onArrival)
        it->second.push_back(std::move(onArrival));
    if (!fresh)
        return nullptr;
    HttpRequest request;
    request.url = urlFor(key);
    request.method = "GET";
    const uint64_t generation = generation_;
    HttpClient::shared().start(std::move(request), [this, k, generation](const HttpResponse& response) {
        if (generation != generation_)
            return;
        arrived(k, response.status, response.body);
    });
    return nullptr;
}

void MapTileServer::arrived(Key k, long status, const std::string& body) {
    const MapTileKey key{std::get<0>(k), std::get<1>(k), std::get<2>(k)};
    // The list is taken out before any callback runs, as a callback may call tile() or configure()
    // and change pending_.
    auto waiting = std::move(pending_[k]);
    pending_.erase(k);
    std::shared_ptr<const Image> image = status == 200 ? Image::decode(body) : nullptr;
    if (!image) {
        ZPLOG_INFO("map: no street tile {}/{}/{} (HTTP {})", key.zoom, key.x, key.y, status);
        // The waiting callbacks are dropped without being run.
        failed_.insert(k);
        return;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        const std::string path = pathFor(key);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
        // A tile that cannot be written is still kept in memory and shown.
        if (!out)
            ZPLOG_WARN("map: cannot keep street tile in {}", path);
    }
    if (images_.size() >= kMapTileServerMemory)
        images_.erase(images_.begin());
    images_[k] = image;
    for (const auto& onArrival : waiting)
        onArrival();
}

} // namespace platform
