#pragma once

#include "Image.h"
#include "MapTiles.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

// Street-level tiles from a raster tile server of the usual XYZ kind: a URL
// template with "{z}", "{x}" and "{y}" (".../{z}/{x}/{y}.png"). Each tile
// is fetched once and kept on disk as <folder>/<z>/<x>/<y>.png, so a tile
// seen once shows again without the network; only replies that decode as
// pictures are kept. A tile that failed is not asked for again until the
// server is configured anew. The maps draw their own vector tile where
// there is no server tile (yet). Main thread only.
class MapTileServer {
public:
    static MapTileServer& shared();

    // An empty template turns the server off.
    void configure(std::string urlTemplate, std::string folder);
    bool isConfigured() const { return !template_.empty(); }
    const std::string& urlTemplate() const { return template_; }
    const std::string& folder() const { return folder_; }
    // The URL of a tile.
    std::string urlFor(MapTileKey key) const;
    // The file a tile is kept in.
    std::string pathFor(MapTileKey key) const;

    // The tile when it is in memory or on disk; else null, and the fetch
    // starts: `onArrival` runs (on the main loop) when it has arrived. x
    // wraps round the world; y outside it gives null.
    std::shared_ptr<const Image> tile(MapTileKey key, std::function<void()> onArrival);

    void resetForTesting();

private:
    using Key = std::tuple<int, int, int>;
    void arrived(Key key, long status, const std::string& body);
    std::string template_;
    std::string folder_;
    uint64_t generation_ = 0;
    std::map<Key, std::shared_ptr<const Image>> images_;
    std::map<Key, std::vector<std::function<void()>>> pending_;
    std::set<Key> failed_;
};

} // namespace platform
