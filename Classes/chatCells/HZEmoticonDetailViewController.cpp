#include "HZEmoticonDetailViewController.h"

#include "HZShowEmotCollectionViewCell.h"

#include <algorithm>

HZEmoticonDetailViewController::HZEmoticonDetailViewController() = default;
HZEmoticonDetailViewController::~HZEmoticonDetailViewController() = default;

void HZEmoticonDetailViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    createHeadAndFoot();

    const platform::Rect bounds = view()->bounds();
    const double header = qv_heightHeader;
    const double gridWidth = std::max(0.0, bounds.width() - 2 * kSideInset);
    const double side = gridWidth / kColumns;
    platform::CollectionViewFlowLayout layout;
    layout.setItemSize({side, side});
    layout.setMinimumInteritemSpacing(0);
    layout.setMinimumLineSpacing(0);
    layout.setSectionInset({kSideInset, 0, 0, 0});
    collectionView = std::make_shared<platform::CollectionView>(
        platform::Rect(kSideInset, header, gridWidth, std::max(0.0, bounds.height() - header)), layout);
    collectionView->setBackgroundColor(platform::Color::clearColor());
    collectionView->setScrollEnabled(true);
    collectionView->registerCellClass(HZShowEmotCollectionViewCell::kIdentifier,
                                      [] { return std::make_shared<HZShowEmotCollectionViewCell>(); });
    auto self = std::static_pointer_cast<HZEmoticonDetailViewController>(shared_from_this());
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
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
    if (dataArray.is_array() && indexPath.row >= 0 && item < dataArray.size()) cell->setDataDic(dataArray[item]);
    return cell;
}
