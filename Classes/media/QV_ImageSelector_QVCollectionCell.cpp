/*
 * A grid cell that shows one picture with a selection mark over it. Both views carry the cell's
 * index as their tag and share one delegate, while each has a touch setting of its own.
 * refreshCellWithImagePath hands those settings on, stops an earlier load and then shows a local
 * file or leaves the path to the cache loader.
 */
#include "QV_ImageSelector_QVCollectionCell.h"

#include "Color.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "UIImageView+ZIDadaCache.h"

QV_ImageSelector_QVCollectionCell::QV_ImageSelector_QVCollectionCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
    qv_imageView = std::make_shared<QV_ZPImageView>();
    qv_imageView->setContentMode(platform::ImageContentMode::AspectFit);
    qv_imageView->setClipsToBounds(true);
    contentView()->addSubview(qv_imageView);
    qv_selectView = std::make_shared<QV_ZPImageView>();
    qv_selectView->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(qv_selectView);
    setIsSelected(false);
}

QV_ImageSelector_QVCollectionCell::~QV_ImageSelector_QVCollectionCell() = default;

void QV_ImageSelector_QVCollectionCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    // Read after the base class has laid out, so the size is current. The mark is placed from the
    // right edge and follows it when the width changes.
    const platform::Rect bounds = contentView()->bounds();
    qv_imageView->setFrame(bounds);
    qv_selectView->setFrame(platform::Rect(bounds.width() - kMarkRightInset, kMarkTop, kMarkSide, kMarkSide));
}

void QV_ImageSelector_QVCollectionCell::setIndex(int64_t index) {
    index_ = index;
    // Tags are int, so only positions within its range arrive unchanged; index_ keeps the full
    // value.
    qv_imageView->setTag(static_cast<int>(index));
    qv_selectView->setTag(static_cast<int>(index));
}

void QV_ImageSelector_QVCollectionCell::setIsSelected(bool selected) {
    isSelected_ = selected;
    qv_imageView->setBorderWidth(selected ? kSelectedBorderWidth : 0);
    // Set in both states; unselected, the width of 0 keeps the border from showing.
    qv_imageView->setBorderColor(platform::Color{1, 1, 0, 1});
    qv_selectView->setImage(QV_SkinManage::imageNamed(selected ? kSelectedMark : kUnselectedMark));
}

void QV_ImageSelector_QVCollectionCell::setDelegate(const std::weak_ptr<ZPSelectorTarget>& delegate) {
    delegate_ = delegate;
    qv_imageView->qv_delegate = delegate;
    qv_selectView->qv_delegate = delegate;
}

void QV_ImageSelector_QVCollectionCell::refreshCellWithImagePath(const std::string& path, bool isOwnFile) {
    qv_imageView->setDidTouch(didImageView);
    qv_selectView->setDidTouch(didSelectView);
    // A reused cell may still be loading its earlier picture, which could arrive late and replace
    // the new one. The own-file path needs this most, as it returns without starting another load.
    UIImageView_ZIDadaCache::cancel(qv_imageView);
    if (isOwnFile) {
        // A file that does not decode falls through to the loader below with the same path, so the
        // placeholder is handed over for it too.
        if (auto image = platform::Image::fromFile(path)) {
            qv_imageView->setImage(std::move(image));
            return;
        }
        ZPLOG_INFO("image selector: a file of the opener's does not decode");
    }
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(qv_imageView, path, HBImageLayoutNormal,
                                                                   QV_SkinManage::imageNamed(kPlaceholderImage));
}
