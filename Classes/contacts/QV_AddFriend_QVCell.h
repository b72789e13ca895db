#pragma once

#include "QV_CardStyle_QVCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
class TextField;
} // namespace platform

// The form row of the card lists (adding friends, the security settings):
// on the white card an icon, the title, the detail text and the disclosure
// arrow, arranged by `type`:
// - kLinkRow (1): the icon, the title over the detail text (each half of
//   the room between the vertical edges), the arrow;
// - kTitleRow (2): the icon and the title alone, filling that room;
// - kSearchRow (3): the icon and the text field, which takes the place of
//   title and detail over the whole height; its return key calls
//   onTextFieldReturnKeyPress;
// - kTitleAndDetail (4): the title and the detail text, no icon, no arrow;
// - kTitleDetailAndArrow (5): the title and the detail text with the arrow,
//   no icon;
// - any other type: the icon before the title, and the arrow.
// setType shows and hides the pieces for the type; the current type again
// changes nothing. The owner may show or hide them again afterwards (its
// choice stays until the next type). For types 4, 5 and others the detail
// text ends before the arrow while the arrow is shown. Main thread only.
class QV_AddFriend_QVCell : public QV_CardStyle_QVCell {
public:
    static constexpr uint64_t kLinkRow = 1;
    static constexpr uint64_t kTitleRow = 2;
    static constexpr uint64_t kSearchRow = 3;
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
    // Rows 1 to 3: the icon's and the arrow's distance from the card's
    // sides, and the gap from them to the texts.
    static constexpr double kFormIconInset = 20;
    static constexpr double kFormArrowInset = 12;
    static constexpr double kFormTextGap = 15;
    static constexpr double kDefaultVerticalEdge = 5;

    static std::shared_ptr<QV_AddFriend_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    QV_AddFriend_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_AddFriend_QVCell() override;
    std::string className() const override { return "QV_AddFriend_QVCell"; }

    std::shared_ptr<platform::ImageView> iconImageView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> contentLabel;
    std::shared_ptr<platform::ImageView> accessoryImageView;
    // Shown on search rows only.
    std::shared_ptr<platform::TextField> textField;
    // Rows 1 to 3: the title's inset from the top and the detail's from the
    // bottom.
    double verticalEdge = kDefaultVerticalEdge;
    // The return key of the text field (the key goes through after it).
    std::function<void(QV_AddFriend_QVCell&, platform::TextField&)> onTextFieldReturnKeyPress;

    uint64_t type() const { return type_; }
    void setType(uint64_t type);

    void layoutSubviews() override;

private:
    void applyType();
    // Rows 1 to 3, in the card's coordinates.
    void layoutFormRow(const platform::Rect& card);

    uint64_t type_ = kTitleDetailAndArrow;
};
