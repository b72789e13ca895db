/*
 * Keeps a content view as the cell's bottom subview, sized to its bounds, and asks for a redraw
 * when the selected or highlighted flag is set. The content view is created with the cell but
 * joined to it later, by the first of contentView(), a layout or a move to a superview.
 */
#include "CollectionViewCell.h"

namespace platform {

CollectionViewCell::CollectionViewCell(std::string reuseIdentifier)
    : View(Rect(0, 0, 50, 50)), reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = std::make_shared<View>(bounds());
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::attachContentView() {
    // weak_from_this() is empty during construction and until a shared_ptr owns the cell, so
    // attaching waits.
    if (contentView_->superview().get() == this || weak_from_this().expired()) return;
    insertSubview(contentView_, 0);
}

const std::shared_ptr<View>& CollectionViewCell::contentView() {
    attachContentView();
    return contentView_;
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    attachContentView();
    contentView_->setFrame(bounds());
}

void CollectionViewCell::didMoveToSuperview() { attachContentView(); }

void CollectionViewCell::draw(Canvas& canvas, const Rect& bounds) {
    if ((selected_ || highlighted_) && selectedBackgroundColor_) canvas.fillRect(bounds, *selectedBackgroundColor_);
    View::draw(canvas, bounds);
}

} // namespace platform
