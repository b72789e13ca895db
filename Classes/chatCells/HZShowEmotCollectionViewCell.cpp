/*
 * Shows one sticker of a pack: setDataDic keeps the record and starts its picture, and
 * layoutSubviews fits the image view inside the item.
 */
#include "HZShowEmotCollectionViewCell.h"

#include "ImageView.h"
#include "ZPJsonRead.h"

#include <algorithm>
#include <utility>

HZShowEmotCollectionViewCell::HZShowEmotCollectionViewCell() : platform::CollectionViewCell(kIdentifier) {
    iconImageView = std::make_shared<platform::ImageView>();
    iconImageView->setContentMode(platform::ImageContentMode::AspectFit);
    contentView()->addSubview(iconImageView);
}

void HZShowEmotCollectionViewCell::setDataDic(const nlohmann::json& dataDic) {
    dataDic_ = dataDic;
    // The ticket is kept as long as the cell shows this record; on reuse, the next sticker's
    // ticket takes its place.
    ticket_ = HZStickerPicture::show(iconImageView, ZPTextOrEmpty(ZPEntry(dataDic, "fileUrl")));
}

void HZShowEmotCollectionViewCell::loadAnimatedImageWithURL(const std::string& url,
                                                            ZPAnimatedImageLoader::Completion completion) {
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, std::move(completion));
}

void HZShowEmotCollectionViewCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // An item of 86.25 points leaves a picture of 70.25; items smaller than both insets together
    // get size zero, not a negative one.
    iconImageView->setFrame({kPictureInset, kPictureInset, std::max(0.0, bounds.width() - 2 * kPictureInset),
                             std::max(0.0, bounds.height() - 2 * kPictureInset)});
}
