#pragma once

#include "QV_CardStyle_QVCell.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// The form row of the card lists (adding friends, the security settings):
// on the white card an icon, the title, the detail text on the right and
// the disclosure arrow, arranged by `type`:
// - kTitleAndDetail (4): the title and the detail text, no icon, no arrow;
// - kTitleDetailAndArrow (5): the title and the detail text with the arrow,
//   no icon;
// - any other type: the icon before the title, and the arrow.
// setType shows and hides the icon and the arrow for the type; the owner
// may show or hide them again afterwards (its choice stays until the next
// setType). The detail text ends before the arrow while the arrow is shown.
// Main thread only.
class QV_AddFriend_QVCell : public QV_CardStyle_QVCell {
public:
    static constexpr uint64_t kTitleAndDetail = 4;
    static constexpr uint64_t kTitleDetailAndArrow = 5;
    // Inside the card: the distance of the first and the last piece from
    // its sides, and the gaps between pieces.
    static constexpr double kInset = 15;
    static constexpr double kGap = 10;
    static constexpr double kIconSide = 30;
    static constexpr double kArrowWidth = 7;
    static constexpr double kArrowHeight = 12;
    static constexpr const char* kArrowImage = "QV_Back";
    static constexpr const char* kFontName = "PingFangSC-Regular";

    static std::shared_ptr<QV_AddFriend_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    QV_AddFriend_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_AddFriend_QVCell() override;
    std::string className() const override { return "QV_AddFriend_QVCell"; }

    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> contentLabel;
    std::shared_ptr<platform::ImageView> accessoryImageView;

    uint64_t type() const { return type_; }
    void setType(uint64_t type);

    void layoutSubviews() override;

private:
    uint64_t type_ = kTitleDetailAndArrow;
};
