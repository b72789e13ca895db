#pragma once

#include "TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>

// The base cell of the grouped card lists (security settings, adding
// friends, labels, the black list, bank forms): each section reads as one
// white card with a thin border in the style factory's card colour and
// width. The card piece (bgView) sits in the content view, kSideInset in
// from the left and the right and full height; the border is drawn by
// lineBgView inside it. bgRoundType shapes the piece by the row's place in
// its section (bgRoundTypeForRow): the first row rounds its top corners,
// the last its bottom ones, a lone row all four, middle rows none; rows of
// one card share one border line between them.
//
// The cell itself is clear around the card and draws no separator of its
// own. Main thread only.
class QV_CardStyle_QVCell : public platform::TableViewCell {
public:
    // bgRoundType values.
    static constexpr uint64_t kRoundNone = 0;
    static constexpr uint64_t kRoundMiddle = 1;
    static constexpr uint64_t kRoundSingle = 2;
    static constexpr uint64_t kRoundFirst = 3;
    static constexpr uint64_t kRoundLast = 4;
    static constexpr double kSideInset = 10;
    static constexpr double kCornerRadius = 10;

    static std::shared_ptr<QV_CardStyle_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    QV_CardStyle_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_CardStyle_QVCell() override;
    std::string className() const override { return "QV_CardStyle_QVCell"; }

    // The type of row `row` in a section of `rows` rows: single for a
    // section of one, first, last, else middle.
    static uint64_t bgRoundTypeForRow(int64_t row, int64_t rows);

    uint64_t bgRoundType() const { return bgRoundType_; }
    // Reshapes the card for the type; the current type again changes
    // nothing. Leaving a type other than none takes off the mask and puts
    // in a new border view. Middle rows are not masked and have a border
    // of the factory's width; the others are masked to their rounded
    // shape, with a border twice as wide of which the mask leaves the inner
    // half. Middle and last rows' borders reach one border width above the
    // row, onto the bottom line of the row before. Any type above 4 is
    // rounded on all corners; none takes off the shape and the border.
    void setBgRoundType(uint64_t type);

    // The white card piece, in the content view.
    std::shared_ptr<platform::View> bgView;
    // The border, inside the card piece; it takes no touches.
    std::shared_ptr<platform::View> lineBgView;
    // Puts a new border view into the card piece, over its whole size.
    void setupLineBgView();

    void layoutSubviews() override;

private:
    // The shape and the border for the type, the factory's values read now.
    void applyRoundType();
    // The border view's frame for the type in a card of that size.
    platform::Rect lineFrame(platform::Size card) const;

    uint64_t bgRoundType_ = kRoundNone;
    double borderWidth_ = 0;
};
