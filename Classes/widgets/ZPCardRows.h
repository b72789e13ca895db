#pragma once

#include "IndexPath.h"
#include "TableView.h"
#include "UIFactory.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>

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

// The grouped table of a card list: below `top` in `parent`, filling the
// rest of it, without separators, in the page background, with the source
// and delegate given; added to `parent`. The caller registers its cells.
inline std::shared_ptr<platform::TableView> ZPMakeCardTable(platform::View& parent, double top,
                                                            std::shared_ptr<platform::TableViewDataSource> dataSource,
                                                            std::shared_ptr<platform::TableViewDelegate> delegate) {
    const platform::Rect bounds = parent.bounds();
    auto table = std::make_shared<platform::TableView>(
        platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)), platform::TableViewStyle::Grouped);
    table->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    table->setDataSource(std::move(dataSource));
    table->setDelegate(std::move(delegate));
    parent.addSubview(table);
    return table;
}
