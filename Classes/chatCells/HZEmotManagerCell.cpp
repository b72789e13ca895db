/*
 * Draws one item of the manager's grid: either a sticker picture with a tick button, or the manage
 * entry's icon without one. The grid hands over a record through setDataDic, which picks the
 * branch by the record's "url". The tick's selected state is not set here; the screen sets it
 * after setDataDic.
 */
#include "HZEmotManagerCell.h"

#include "Button.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPJsonRead.h"

#include <algorithm>
#include <utility>

HZEmotManagerCell::HZEmotManagerCell() : platform::CollectionViewCell(kIdentifier) {
    setBackgroundColor(platform::Color::whiteColor());
    contentImageView = std::make_shared<platform::ImageView>();
    contentImageView->setContentMode(platform::ImageContentMode::AspectFit);
    choseBtn = UIFactory::QV_create_QVCheckButtonWithRect({0, 0, kTickSize, kTickSize}, {});
    choseBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(contentImageView);
    contentView()->addSubview(choseBtn);
}

bool HZEmotManagerCell::isManageEntry(const nlohmann::json& record) {
    return ZPTextOrEmpty(ZPEntry(record, "url")) == kManageEntryUrl;
}

void HZEmotManagerCell::setDataDic(const nlohmann::json& dataDic) {
    dataDic_ = dataDic;
    if (isManageEntry(dataDic)) {
        // A reused cell may still be loading or animating its last sticker, so the ticket, the
        // download and the animation are ended before the icon goes in; otherwise the old picture
        // could replace it.
        ticket_.reset();
        UIImageView_ZIDadaCache::cancel(contentImageView);
        contentImageView->stopAnimating();
        contentImageView->setImage(QV_SkinManage::imageNamed(kManageEntryImage));
        choseBtn->setHidden(true);
        return;
    }
    ticket_ = HZStickerPicture::show(contentImageView, ZPTextOrEmpty(ZPEntry(dataDic, "url")));
    choseBtn->setHidden(false);
}

void HZEmotManagerCell::loadAnimatedImageWithURL(const std::string& url, ZPAnimatedImageLoader::Completion completion) {
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, std::move(completion));
}

void HZEmotManagerCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // An item 74 points wide gets a picture 62 wide and its tick at x 52; the clamp keeps tiny
    // items from a negative size.
    contentImageView->setFrame({kPictureInset, kPictureInset, std::max(0.0, bounds.width() - 2 * kPictureInset),
                                std::max(0.0, bounds.height() - 2 * kPictureInset)});
    choseBtn->setFrame({bounds.width() - kTickSize - 2, 2, kTickSize, kTickSize});
}
