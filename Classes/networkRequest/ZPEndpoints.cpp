/*
 * Resolves a path to its signing and token row through a hash index built once from the table, so
 * lookups don't scan it. A path listed twice fails the build.
 */
#include "ZPEndpoints.h"

#include <string_view>
#include <unordered_map>

namespace zpendpoints {

namespace {

constexpr bool endpointPathsDiffer() {
    for (std::size_t i = 0; i < std::size(kEndpoints); ++i)
        for (std::size_t j = i + 1; j < std::size(kEndpoints); ++j)
            if (kEndpoints[i].path == kEndpoints[j].path) return false;
    return true;
}
static_assert(endpointPathsDiffer(), "a path has two rows in kEndpoints");

} // namespace

const Endpoint* find(std::string_view path) {
    // Views and row pointers refer to static storage, so neither keys nor results dangle.
    static const std::unordered_map<std::string_view, const Endpoint*> rows = [] {
        std::unordered_map<std::string_view, const Endpoint*> byPath;
        for (const auto& row : kEndpoints) byPath.emplace(row.path, &row);
        return byPath;
    }();
    const auto at = rows.find(path);
    return at == rows.end() ? nullptr : at->second;
}

} // namespace zpendpoints
