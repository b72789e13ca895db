/*
 * Stores two optional rectangles and lets them override the platform button's placement of its
 * title and image. The setters only request a layout; the layout pass then asks the two rectangle
 * methods, which choose between the stored value and the base class's answer.
 */
#include "QV_ZPCustomButton.h"

#include "ImageView.h"
#include "Label.h"

namespace {

// Both sides must be positive: a rectangle 80 wide and 0 high counts as not set.
bool customButtonRectIsSet(const platform::Rect& rect) { return rect.width() > 0 && rect.height() > 0; }

} // namespace

QV_ZPCustomButton::QV_ZPCustomButton(platform::Rect frame) : Button(frame) {}

QV_ZPCustomButton::~QV_ZPCustomButton() = default;

void QV_ZPCustomButton::setTitleRect(platform::Rect rect) {
    titleRect_ = rect;
    setNeedsLayout();
}

void QV_ZPCustomButton::setImageRect(platform::Rect rect) {
    imageRect_ = rect;
    setNeedsLayout();
}

platform::Rect QV_ZPCustomButton::titleRectForContentRect(const platform::Rect& contentRect) const {
    return customButtonRectIsSet(titleRect_) ? titleRect_ : Button::titleRectForContentRect(contentRect);
}

platform::Rect QV_ZPCustomButton::imageRectForContentRect(const platform::Rect& contentRect) const {
    return customButtonRectIsSet(imageRect_) ? imageRect_ : Button::imageRectForContentRect(contentRect);
}

void QV_ZPCustomButton::layoutSubviews() {
    // The base layout has to come first, otherwise it could overwrite the frames set below.
    Button::layoutSubviews();
    const platform::Rect content = contentRectForBounds(bounds());
    imageView()->setFrame(imageRectForContentRect(content));
    titleLabel()->setFrame(titleRectForContentRect(content));
}
