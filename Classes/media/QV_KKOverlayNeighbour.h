#pragma once

#include "View.h"

#include <algorithm>
#include <memory>
#include <vector>

// The overlay item of kind T that takes over from `item` when it is
// deleted: the next one of its kind after it among its parent's subviews,
// else the nearest one before it, else none.
template <class T> std::shared_ptr<T> QV_KKOverlayNeighbour(const std::shared_ptr<T>& item) {
    auto parent = item ? item->superview() : nullptr;
    if (!parent) return nullptr;
    std::vector<std::shared_ptr<T>> items;
    for (const auto& v : parent->subviews())
        if (auto same = std::dynamic_pointer_cast<T>(v)) items.push_back(std::move(same));
    const auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end()) return nullptr;
    if (at + 1 != items.end()) return *(at + 1);
    if (at != items.begin()) return *(at - 1);
    return nullptr;
}
