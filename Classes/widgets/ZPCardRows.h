#pragma once

#include "IndexPath.h"

#include <nlohmann/json.hpp>

#include <cstddef>

// The rows of a card list kept as JSON: an array of sections, each an array
// of row records. Anything else counts as no sections or no rows.

inline int ZPCardSectionCount(const nlohmann::json& items) {
    return items.is_array() ? static_cast<int>(items.size()) : 0;
}

inline int ZPCardRowCount(const nlohmann::json& items, int section) {
    if (section < 0 || section >= ZPCardSectionCount(items)) return 0;
    const auto& rows = items[static_cast<std::size_t>(section)];
    return rows.is_array() ? static_cast<int>(rows.size()) : 0;
}

// The record of a row; null when there is none.
inline const nlohmann::json* ZPCardRowAt(const nlohmann::json& items, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= ZPCardRowCount(items, indexPath.section)) return nullptr;
    return &items[static_cast<std::size_t>(indexPath.section)][static_cast<std::size_t>(indexPath.row)];
}
