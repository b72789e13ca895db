#pragma once

#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
class TableView;
struct IndexPath;
} // namespace platform

// Who hears about the remove button of a row of my packs.
class HZMyEmotSettingCellDelegate {
public:
    virtual ~HZMyEmotSettingCellDelegate() = default;
    // The remove button of the row of `dataDic` (a pack record) was tapped.
    virtual void MyEmotSettingCellDidClickRemoveBtnDataDic(platform::Button& removeBtn,
                                                           const nlohmann::json& dataDic) = 0;
};

// A row of my sticker packs, 50 points high: the pack's cover, its name and
// the red-bordered remove button on the right. Main thread only.
class HZMyEmotSettingCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "HZMyEmotSettingCell";
    static constexpr double kRowHeight = 50;
    static constexpr const char* kRemoveKey = "ZPSticker_Remove";

    HZMyEmotSettingCell();
    std::string className() const override { return "HZMyEmotSettingCell"; }

    // A cell of the table's reuse queue under kIdentifier, else a new one.
    static std::shared_ptr<HZMyEmotSettingCell> cellWithTableView(platform::TableView& tableView,
                                                                  const platform::IndexPath& indexPath);

    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::Label> titleL;
    std::shared_ptr<platform::Button> RemoveBtn;
    std::weak_ptr<HZMyEmotSettingCellDelegate> delegate;

    const nlohmann::json& dataDic() const { return dataDic_; }
    // The cover ("emoPackFileUrl") through the image library and the name.
    void setDataDic(const nlohmann::json& dataDic);

    // The remove button's action: the delegate hears of it.
    void removeBtnClick(platform::Button& sender);

    void layoutSubviews() override;

private:
    nlohmann::json dataDic_;
    std::shared_ptr<platform::View> line_;
};
