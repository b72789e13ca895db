#pragma once

#include <compare>
#include <string>

namespace platform {

// A row (or item) in a section of a table or collection view.
struct IndexPath {
    int section = 0;
    int row = 0;

    IndexPath() = default;
    constexpr IndexPath(int s, int r) : section(s), row(r) {}
    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }

    // Collections call rows items.
    int item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;

    std::string toString() const;
};

} // namespace platform
