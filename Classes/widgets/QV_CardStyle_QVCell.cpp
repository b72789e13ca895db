/*
 * Draws table rows as slices of one bordered card by masking a white piece and stroking an outline
 * in a view inside it. setBgRoundType stores the row's type, applyRoundType turns it into a mask,
 * a drawing closure and a border width, and layoutSubviews uses the type and the width to place
 * the outline. The type stays on the cell until another is set, which matters when a cell is
 * reused for a different row.
 */
#include "QV_CardStyle_QVCell.h"

#include "Canvas.h"
#include "QV_RoundCornerCell.h"
#include "UIFactory.h"

#include <algorithm>

using platform::Rect;

namespace {

struct CardStyleCorners {
    bool top = true;
    bool bottom = true;
};

// The corners a type rounds: the top ones for a first row, the bottom ones
// for a last row, all four for the others (a middle row's radius is 0).
CardStyleCorners cardStyleCornersOf(uint64_t type) {
    switch (type) {
    case QV_CardStyle_QVCell::kRoundFirst: return {true, false};
    case QV_CardStyle_QVCell::kRoundLast: return {false, true};
    default: return {};
    }
}

} // namespace

std::shared_ptr<QV_CardStyle_QVCell> QV_CardStyle_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier) {
    return std::make_shared<QV_CardStyle_QVCell>(style, reuseIdentifier);
}

QV_CardStyle_QVCell::QV_CardStyle_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(platform::Color::clearColor());
    // The card's border lines stand for the separators.
    setShowsSeparator(false);
    // The content view is the cell's own view from the start; it joins the
    // cell once the cell is owned.
    const auto& content = contentView();
    content->setBackgroundColor(platform::Color::clearColor());
    const Rect c = content->bounds();
    // The width is kept at 0 or more: a content view 15 wide would otherwise give 15 - 20 = -5.
    bgView = std::make_shared<platform::View>(
        Rect(kSideInset, 0, std::max(0.0, c.width() - 2 * kSideInset), c.height()));
    bgView->setBackgroundColor(platform::Color::whiteColor());
    content->addSubview(bgView);
    setupLineBgView();
}

QV_CardStyle_QVCell::~QV_CardStyle_QVCell() = default;

uint64_t QV_CardStyle_QVCell::bgRoundTypeForRow(int64_t row, int64_t rows) {
    // Tested first because the only row of a section is also its first and its last.
    if (rows == 1) return kRoundSingle;
    if (row == 0) return kRoundFirst;
    if (row == rows - 1) return kRoundLast;
    return kRoundMiddle;
}

void QV_CardStyle_QVCell::setupLineBgView() {
    lineBgView = std::make_shared<platform::View>(Rect(0, 0, bgView->bounds().width(), bgView->bounds().height()));
    lineBgView->setUserInteractionEnabled(false);
    lineBgView->setBackgroundColor(platform::Color::clearColor());
    bgView->addSubview(lineBgView);
}

void QV_CardStyle_QVCell::setBgRoundType(uint64_t type) {
    // The factory's colour and width are read only past this point, so a change to them shows once
    // the cell switches to another type.
    if (type == bgRoundType_) return;
    if (bgRoundType_ != kRoundNone) {
        bgView->setMaskPath({});
        // The old view goes together with its drawing closure. This has to precede applyRoundType,
        // which installs the new closure on whatever lineBgView then points to.
        lineBgView->removeFromSuperview();
        setupLineBgView();
    }
    bgRoundType_ = type;
    applyRoundType();
}

void QV_CardStyle_QVCell::applyRoundType() {
    const uint64_t type = bgRoundType_;
    if (type == kRoundNone) {
        bgView->setMaskPath({});
        lineBgView->onDraw = {};
        borderWidth_ = 0;
        setNeedsLayout();
        return;
    }
    const auto& factory = UIFactory::sharedUIFactory();
    const double b = std::max(0.0, factory.cardBorderWithd);
    const platform::Color color = factory.cardBorderColor;
    const CardStyleCorners corners = cardStyleCornersOf(type);
    const bool middle = type == kRoundMiddle;
    const double radius = middle ? 0 : kCornerRadius;
    // A stroke is centred on its path, so half of it falls outside the shape. With b = 1 a rounded
    // row strokes 2 and the mask cuts the outer 1, leaving 1; a middle row has no mask and strokes
    // 1.
    const double lineWidth = middle ? b : 2 * b;
    borderWidth_ = b;

    if (middle) {
        bgView->setMaskPath({});
    } else {
        // Takes the bounds at drawing time, so the shape follows a change of row height without
        // being set again.
        bgView->setMaskPath([corners](platform::Canvas& canvas, const Rect& bounds) {
            QV_RoundCornerCell::addPath(
                canvas, QV_RoundCornerCell::roundedCardPath(bounds, kCornerRadius, corners.top, corners.bottom));
        });
    }
    // Captures plain values and not the cell, so the closure neither keeps the cell alive nor
    // depends on it.
    lineBgView->onDraw = [corners, radius, lineWidth, color](platform::Canvas& canvas, const Rect& bounds) {
        if (lineWidth <= 0) return;
        canvas.save();
        canvas.beginPath();
        // A middle row gets both corner flags as true from the default case; the radius test turns
        // them off, which leaves a plain rectangle.
        QV_RoundCornerCell::addPath(canvas, QV_RoundCornerCell::roundedCardPath(bounds, radius, corners.top && radius > 0,
                                                                                corners.bottom && radius > 0));
        canvas.setStrokeColor(color);
        canvas.setLineWidth(lineWidth);
        canvas.strokePath();
        canvas.restore();
    };
    lineBgView->setNeedsDisplay();
    // The outline's frame depends on the type and the border width, both of which may just have
    // changed.
    setNeedsLayout();
}

Rect QV_CardStyle_QVCell::lineFrame(platform::Size card) const {
    const bool ownRowOnly =
        bgRoundType_ == kRoundNone || bgRoundType_ == kRoundSingle || bgRoundType_ == kRoundFirst;
    if (ownRowOnly) return Rect(0, 0, card.width, card.height);
    // For a 300 x 44 card and a border of 1 this is (0, -1, 300, 45): the top edge moves up by 1
    // while the bottom stays at 44. In a last row the mask then cuts off the raised top line, and
    // the line of the row before divides the two.
    return Rect(0, -borderWidth_, card.width, card.height + borderWidth_);
}

void QV_CardStyle_QVCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect c = contentView()->bounds();
    // The card piece is sized first because the outline's frame is computed from its bounds.
    bgView->setFrame(Rect(kSideInset, 0, std::max(0.0, c.width() - 2 * kSideInset), c.height()));
    lineBgView->setFrame(lineFrame(bgView->bounds().size));
}
