#pragma once

// Small parts the sticker screens' cells and grids share.

#include "Button.h"
#include "CollectionView.h"
#include "Label.h"
#include "TableView.h"
#include "ZPTableView.h"

#include <functional>
#include <memory>
#include <string>

// A cell of the table's reuse queue under the cell's identifier, else a new
// one kept in the table's pool.
template <class Cell>
std::shared_ptr<Cell> hzStickerTableCell(platform::TableView& tableView) {
    if (auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCell(Cell::kIdentifier))) return cell;
    auto cell = std::make_shared<Cell>();
    if (auto* pooled = dynamic_cast<ZPTableView*>(&tableView)) pooled->QV_addToPool(cell);
    return cell;
}

// A row's small action button: the title and a 1-point border in one
// colour, corner radius 5.
inline std::shared_ptr<platform::Button> hzStickerBorderedButton(const std::string& title, platform::Color color) {
    auto button = std::make_shared<platform::Button>();
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(platform::Font::systemFont(14));
    button->setBorderWidth(1);
    button->setBorderColor(color);
    button->setCornerRadius(5);
    return button;
}

// A scrolling grid with a clear background of square items of `side`
// points, `spacing` between items and lines, the section inset given, its
// cells made by `factory` under `identifier`, the screen as data source and
// delegate.
template <class Screen>
std::shared_ptr<platform::CollectionView> hzStickerGrid(const platform::Rect& frame, double side, double spacing,
                                                        platform::EdgeInsets inset, const std::string& identifier,
                                                        std::function<std::shared_ptr<platform::CollectionViewCell>()> factory,
                                                        const std::shared_ptr<Screen>& screen) {
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize({side, side});
    layout.setMinimumInteritemSpacing(spacing);
    layout.setMinimumLineSpacing(spacing);
    layout.setSectionInset(inset);
    auto grid = std::make_shared<platform::CollectionView>(frame, layout);
    grid->setBackgroundColor(platform::Color::clearColor());
    grid->setScrollEnabled(true);
    grid->registerCellClass(identifier, std::move(factory));
    grid->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(screen));
    grid->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(screen));
    return grid;
}
