/*
 * Builds a grid over the pack's records and serves it one cell for each entry of dataArray. The
 * grid is created in viewDidLoad with this screen as data source and delegate, and its count and
 * cells are read straight from dataArray, so later changes to the array need a reload.
 */
#include "HZEmoticonDetailViewController.h"

#include "HZShowEmotCollectionViewCell.h"
#include "HZStickerCells.h"

#include <algorithm>

HZEmoticonDetailViewController::HZEmoticonDetailViewController() : TGBaseViewController(kScreenDefaults) {}
HZEmoticonDetailViewController::~HZEmoticonDetailViewController() = default;

void HZEmoticonDetailViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();

    const platform::Rect bounds = view()->bounds();
    const double header = qv_heightHeader;
    const double gridWidth = std::max(0.0, bounds.width() - 2 * kSideInset);
    // With no spacing, four items fill the width between the side insets: 375 points give a grid
    // of 345 and items of 86.25.
    const double side = gridWidth / kColumns;
    auto self = std::static_pointer_cast<HZEmoticonDetailViewController>(shared_from_this());
    collectionView = hzStickerGrid(
        platform::Rect(kSideInset, header, gridWidth, std::max(0.0, bounds.height() - header)), side, 0,
        {kSideInset, 0, 0, 0}, HZShowEmotCollectionViewCell::kIdentifier,
        [] { return std::make_shared<HZShowEmotCollectionViewCell>(); }, self);
    view()->addSubview(collectionView);
}

int HZEmoticonDetailViewController::numberOfItems(platform::CollectionView&, int) {
    return dataArray.is_array() ? static_cast<int>(dataArray.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> HZEmoticonDetailViewController::cellForItem(
    platform::CollectionView& view, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<HZShowEmotCollectionViewCell>(
        view.dequeueReusableCell(HZShowEmotCollectionViewCell::kIdentifier));
    if (!cell) return nullptr;
    const auto item = static_cast<size_t>(indexPath.row);
    // The sign is tested as well as the size because a negative row turns into a huge size_t; an
    // index outside the array leaves the cell without new data.
    if (dataArray.is_array() && indexPath.row >= 0 && item < dataArray.size()) cell->setDataDic(dataArray[item]);
    return cell;
}
