#pragma once

// Readies the maps before a map screen makes its map view: place names in
// the interface language (Chinese names in the Chinese interfaces, English
// ones in every other) and, when the build's "mapTileServerUrl" names an
// XYZ tile server, its street tiles over the vector base, kept in the
// caches folder. Main thread only.
void ZPMapPrepare();
