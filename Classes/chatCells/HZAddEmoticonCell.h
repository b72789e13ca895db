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

// Who hears about the add button of a store row.
class HZAddEmoticonDelegate {
public:
    virtual ~HZAddEmoticonDelegate() = default;
    // The add button of the row of `dataDic` (a pack record) was tapped;
    // both buttons are passed.
    virtual void addEmoticonDidClickWithAddBtnAndAleadyBtnDataDic(platform::Button& addBtn,
                                                                  platform::Button& aleadyAddBtn,
                                                                  const nlohmann::json& dataDic) = 0;
};

// A row of the sticker store, 80 points high: the pack's cover on the left,
// its name and short description beside it, and on the right either the
// red-bordered add button or the grey "added" mark. Main thread only.
class HZAddEmoticonCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "HZAddEmoticonCell";
    static constexpr double kRowHeight = 80;
    static constexpr const char* kAddKey = "ZPSticker_Add";
    static constexpr const char* kAddedKey = "ZPSticker_AddedMark";

    HZAddEmoticonCell();
    std::string className() const override { return "HZAddEmoticonCell"; }

    // A cell of the table's reuse queue under kIdentifier, else a new one.
    static std::shared_ptr<HZAddEmoticonCell> cellWithTableView(platform::TableView& tableView,
                                                                const platform::IndexPath& indexPath);

    std::shared_ptr<platform::ImageView> iconImageV;
    std::shared_ptr<platform::Label> contentL;
    std::shared_ptr<platform::Label> desLabel;
    std::shared_ptr<platform::Button> addBtn;
    std::shared_ptr<platform::Button> aleadyAddBtn;
    std::weak_ptr<HZAddEmoticonDelegate> delegate;

    const nlohmann::json& dataDic() const { return dataDic_; }
    // The cover ("emoPackFileUrl") through the image library, the name and
    // the description; "emoDownStatus" "0" shows the add button, "1" the
    // mark, anything else leaves both as they were.
    void setDataDic(const nlohmann::json& dataDic);

    // The add button's action: the delegate hears of it.
    void addBtnClick(platform::Button& sender);

    void layoutSubviews() override;

private:
    nlohmann::json dataDic_;
    std::shared_ptr<platform::View> line_;
};
