#pragma once

#include "CollectionViewCell.h"
#include "HZStickerPicture.h"
#include "ZPAnimatedImageLoader.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class Button;
class ImageView;
} // namespace platform

// One item of the collected-sticker manager's grid: the sticker's picture
// and, in the top-right corner, its tick mark. The manage entry (the record
// whose "url" is "first_jian") shows "icon_emot_jian" and no tick. The tick
// takes no touches: a tap anywhere on the item goes to the grid. Main
// thread only.
class HZEmotManagerCell : public platform::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "HZEmotManagerCell";
    static constexpr const char* kManageEntryUrl = "first_jian";
    static constexpr const char* kManageEntryImage = "icon_emot_jian";
    static constexpr double kPictureInset = 6;
    static constexpr double kTickSize = 20;

    HZEmotManagerCell();
    std::string className() const override { return "HZEmotManagerCell"; }

    // An animated-image view.
    std::shared_ptr<platform::ImageView> contentImageView;
    // Selected while the record is ticked.
    std::shared_ptr<platform::Button> choseBtn;

    const nlohmann::json& dataDic() const { return dataDic_; }
    // The manage entry, or the record's "url" (HZStickerPicture) with the
    // tick mark shown.
    void setDataDic(const nlohmann::json& dataDic);
    // Whether the record is the manage entry.
    static bool isManageEntry(const nlohmann::json& record);
    // The cached animated-image loader.
    static void loadAnimatedImageWithURL(const std::string& url, ZPAnimatedImageLoader::Completion completion);

    void layoutSubviews() override;

private:
    nlohmann::json dataDic_;
    HZStickerPicture::Ticket ticket_;
};
