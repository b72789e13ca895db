#pragma once

#include "CollectionViewCell.h"
#include "HZStickerPicture.h"
#include "ZPAnimatedImageLoader.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class ImageView;
}

// One sticker of a pack's detail grid: the sticker's picture ("fileUrl")
// filling the square item with a small margin, animated when it is a GIF.
// Main thread only.
class HZShowEmotCollectionViewCell : public platform::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "HZShowEmotCollectionViewCell";
    // Space between the picture and the item's edges.
    static constexpr double kPictureInset = 8;

    HZShowEmotCollectionViewCell();
    std::string className() const override { return "HZShowEmotCollectionViewCell"; }

    // An animated-image view.
    std::shared_ptr<platform::ImageView> iconImageView;

    const nlohmann::json& dataDic() const { return dataDic_; }
    // Shows the item's "fileUrl" (HZStickerPicture).
    void setDataDic(const nlohmann::json& dataDic);
    // The cached animated-image loader.
    static void loadAnimatedImageWithURL(const std::string& url, ZPAnimatedImageLoader::Completion completion);

    void layoutSubviews() override;

private:
    nlohmann::json dataDic_;
    HZStickerPicture::Ticket ticket_;
};
