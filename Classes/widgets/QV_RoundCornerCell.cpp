/*
 * Describes card outlines as lists of steps and replays them on a canvas. The cell's type, derived
 * from its row and its section's row count, picks the outline. layoutSubviews() turns type and
 * size into a fill path and a border path. draw() then fills the first and clips the cell's
 * content to it, while a separate subview strokes the second. A change of type therefore needs a
 * new layout, as a redraw alone would reuse the old paths.
 */
#include "QV_RoundCornerCell.h"

#include "Canvas.h"
#include "TableView.h"
#include "UIFactory.h"

#include <cmath>
#include <numbers>

using platform::Point;
using platform::Rect;
using CardStep = QV_RoundCornerCell::PathStep;

namespace {

constexpr double kCardPi = std::numbers::pi;

CardStep cardMove(Point p) { return CardStep{CardStep::Kind::Move, p}; }
CardStep cardLine(Point p) { return CardStep{CardStep::Kind::Line, p}; }
// Angles are in radians with y pointing down: 0 is right, pi / 2 is down, pi is left and 3 pi / 2
// is up.
CardStep cardArc(Point center, double radius, double start, double end, bool clockwise = true) {
    return CardStep{CardStep::Kind::Arc, center, radius, start, end, clockwise};
}
CardStep cardClose() { return CardStep{CardStep::Kind::Close, {}}; }

// A closed rectangle whose top and bottom corners are rounded or square.
QV_RoundCornerCell::Path cardOutline(const Rect& r, double radius, bool roundTop, bool roundBottom) {
    // A square corner gets radius 0, so the two lines beside it meet exactly in the corner and its
    // arc is left out.
    const double top = roundTop ? radius : 0, bottom = roundBottom ? radius : 0;
    const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Runs clockwise from the top edge. For x 10 to 110, y 0 to 44, radius 8 and only the top
    // rounded: move to (18, 0), line to (102, 0), arc to (110, 8), lines to (110, 44), (10, 44)
    // and (10, 8), arc back to (18, 0).
    QV_RoundCornerCell::Path path{cardMove({x0 + top, y0}), cardLine({x1 - top, y0})};
    if (roundTop) path.push_back(cardArc({x1 - top, y0 + top}, top, -kCardPi / 2, 0));
    path.push_back(cardLine({x1, y1 - bottom}));
    if (roundBottom) path.push_back(cardArc({x1 - bottom, y1 - bottom}, bottom, 0, kCardPi / 2));
    path.push_back(cardLine({x0 + bottom, y1}));
    if (roundBottom) path.push_back(cardArc({x0 + bottom, y1 - bottom}, bottom, kCardPi / 2, kCardPi));
    path.push_back(cardLine({x0, y0 + top}));
    if (roundTop) path.push_back(cardArc({x0 + top, y0 + top}, top, kCardPi, 3 * kCardPi / 2));
    path.push_back(cardClose());
    return path;
}

} // namespace

std::shared_ptr<QV_RoundCornerCell> QV_RoundCornerCell::initWithStyle(platform::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier) {
    return std::make_shared<QV_RoundCornerCell>(style, reuseIdentifier);
}

// The background call names View's setter explicitly, because this class's own
// setBackgroundColor() would set the card's fill instead.
QV_RoundCornerCell::QV_RoundCornerCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The card is drawn; the cell around it stays clear.
    platform::View::setBackgroundColor(std::nullopt);
    setShowsSeparator(false);
}

QV_RoundCornerCell::~QV_RoundCornerCell() = default;

// Runs after construction, so the virtual hook reaches the subclass's version. The table is stored
// first because deriving the type needs it. Type and fill are set after the hook and replace what
// the hook put there, so a subclass that wants another fill must set it later.
void QV_RoundCornerCell::setUpWithTable(const std::shared_ptr<platform::TableView>& tableView,
                                        const platform::IndexPath& indexPath) {
    cellTable = tableView;
    setCellIndexPath(indexPath);
    setUpCellProperties();
    autoSetCellType();
    fillColor = UIFactory::sharedUIFactory().globalBgColor;
}

void QV_RoundCornerCell::setCellIndexPath(const platform::IndexPath& indexPath) {
    cellIndexPath_ = indexPath;
    autoSetCellType();
    // Layout rebuilds the paths for the new type; without it the cell would keep the shape of its
    // former row.
    setNeedsLayout();
    setNeedsDisplay();
}

void QV_RoundCornerCell::autoSetCellType() {
    const auto table = cellTable.lock();
    // Without a live table or an index path the type stays as it was, kLone in a new cell.
    if (!table || !cellIndexPath_) return;
    const int rows = table->numberOfRows(cellIndexPath_->section);
    const int row = cellIndexPath_->row;
    // The single row is tested first, since it is both first and last. With 3 rows, row 0 is
    // first, row 1 middle and row 2 last.
    if (rows == 1) cellType = kLone;
    else if (row == 0) cellType = kFirst;
    else if (row == rows - 1) cellType = kLast;
    else cellType = kMiddle;
}

const std::shared_ptr<platform::View>& QV_RoundCornerCell::strokeLayer() {
    if (!strokeLayer_) {
        strokeLayer_ = std::make_shared<platform::View>(bounds());
        strokeLayer_->setUserInteractionEnabled(false);
        strokeLayer_->setAccessibilityLabel("strokeLayer");
        // Captures a plain this, because a shared pointer to the cell would form a cycle with the
        // view the cell owns. The path is read when drawing, so later layouts need no new handler.
        strokeLayer_->onDraw = [this](platform::Canvas& canvas, const Rect&) {
            const auto& factory = UIFactory::sharedUIFactory();
            if (strokePath_.empty()) return;
            canvas.save();
            canvas.beginPath();
            addPath(canvas, strokePath_);
            canvas.setStrokeColor(factory.cardBorderColor);
            canvas.setLineWidth(factory.cardBorderWithd);
            canvas.strokePath();
            canvas.restore();
        };
        addSubview(strokeLayer_);
    }
    return strokeLayer_;
}

QV_RoundCornerCell::Path QV_RoundCornerCell::bezierPathWithCellType(uint64_t type, double width, double height) {
    const double r = UIFactory::sharedUIFactory().cardCornerRadius;
    const Rect card(kSideInset, 0, width - 2 * kSideInset, height);
    switch (type) {
    case kLone: return cardOutline(card, r, true, true);
    case kFirst: return cardOutline(card, r, true, false);
    case kLast: return cardOutline(card, r, false, true);
    // Middle cells and unknown type values get the plain rectangle.
    default: return cardOutline(card, r, false, false);
    }
}

QV_RoundCornerCell::Path QV_RoundCornerCell::strokePathWithCellType(uint64_t type, double width, double height) {
    const auto& factory = UIFactory::sharedUIFactory();
    const double b = factory.cardBorderWithd, r = factory.cardCornerRadius;
    if (b <= 0) return {};
    // A stroke lies half on each side of its path, so moving the path in by half the border keeps
    // the stroke's outer edge on the card's edge. With border 1, radius 8 and width 375, left is
    // 10.5, right 364.5 and the arc radius 7.5, around the same centres as the fill's corners.
    const double m = b / 2, left = kSideInset + m, right = width - kSideInset - m, arc = r - m;
    const double W = width, H = height;
    switch (type) {
    case kLone: return cardOutline(Rect(left, m, W - 2 * kSideInset - b, H - b), arc, true, true);
    case kFirst:
        // Goes up the left side, over the top and down the right. The sides run to the full height
        // H, without the half border inset, to meet the lines of the cell below. The angle -pi / 2
        // points the same way as 3 pi / 2, so the first arc is a quarter turn.
        return {cardMove({left, H}),
                cardLine({left, r}),
                cardArc({kSideInset + r, r}, arc, kCardPi, -kCardPi / 2),
                cardLine({W - kSideInset - r, m}),
                cardArc({W - kSideInset - r, r}, arc, -kCardPi / 2, 0),
                cardLine({right, H})};
    case kLast:
        // Goes down the left side and along the bottom from left to right, so both arcs turn
        // counterclockwise: from left to down, then from down to right.
        return {cardMove({left, 0}),
                cardLine({left, H - r}),
                cardArc({kSideInset + r, H - r}, arc, kCardPi, kCardPi / 2, false),
                cardLine({W - kSideInset - r, H - m}),
                cardArc({W - kSideInset - r, H - r}, arc, kCardPi / 2, 0, false),
                cardLine({right, 0})};
    default: return {cardMove({left, 0}), cardLine({left, H}), cardMove({right, 0}), cardLine({right, H})};
    }
}

QV_RoundCornerCell::Path QV_RoundCornerCell::roundedCardPath(const Rect& rect, double radius, bool roundTop,
                                                             bool roundBottom) {
    return cardOutline(rect, radius, roundTop, roundBottom);
}

void QV_RoundCornerCell::addPath(platform::Canvas& canvas, const Path& path) {
    for (const auto& step : path) {
        switch (step.kind) {
        case CardStep::Kind::Move: canvas.moveTo(step.point); break;
        case CardStep::Kind::Line: canvas.lineTo(step.point); break;
        case CardStep::Kind::Arc:
            canvas.arc(step.point, step.radius, step.startAngle, step.endAngle, step.clockwise);
            break;
        case CardStep::Kind::Close: canvas.closePath(); break;
        }
    }
}

void QV_RoundCornerCell::setBackgroundColor(std::optional<platform::Color> color) {
    // The shape does not depend on the colour, so a new fill needs only a redraw, and an equal one
    // nothing.
    if (color == fillColor) return;
    fillColor = color;
    setNeedsDisplay();
}

void QV_RoundCornerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = bounds();
    fillPath_ = bezierPathWithCellType(cellType, b.width(), b.height());
    strokePath_ = strokePathWithCellType(cellType, b.width(), b.height());
    strokeLayer()->setFrame(Rect(0, 0, b.width(), b.height()));
    // The border is drawn by its own view, which has to be told to redraw separately from the
    // cell.
    strokeLayer()->setNeedsDisplay();
    setNeedsDisplay();
}

void QV_RoundCornerCell::draw(platform::Canvas& canvas, const Rect& bounds) {
    canvas.save();
    canvas.beginPath();
    addPath(canvas, fillPath_);
    canvas.setFillColor(fillColor.value_or(platform::Color::whiteColor()));
    canvas.fillPath();
    // The selection and the accessory stay inside the card.
    canvas.beginPath();
    // The same outline now serves as the clip for the base class's drawing. The restore at the end
    // lifts the clip again, so it does not affect what is drawn later.
    addPath(canvas, fillPath_);
    canvas.clipToPath();
    TableViewCell::draw(canvas, bounds);
    canvas.restore();
}
