/*
 * Positions a button's image and title by shifting them with edge insets. The shifts come from the
 * measured image and title sizes, so both must be set and laid out first. A caller can take the
 * needed width from fittingWidth and pass it to widenKeepingRightEdge to make room.
 */
#include "UIButton+QV_Button.h"

#include <algorithm>

#include "Button.h"
#include "ImageView.h"
#include "Label.h"

using platform::EdgeInsets;

void UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(platform::Button& button, int64_t style, double space) {
    const platform::Size image = button.imageView()->frame().size;
    const platform::Size title = button.titleLabel()->intrinsicContentSize();
    const double iw = image.width, ih = image.height;
    const double lw = title.width, lh = title.height;
    const double h = space / 2;
    EdgeInsets titleInsets;
    EdgeInsets imageInsets;
    switch (style) {
    // Left and right insets are equal and opposite, so they shift without resizing. With a
    // 20-point image, 60-point title and space 6, the title moves 23 left and the image 63 right,
    // swapping sides with 6 between them.
    case kTitleLeftImageRight:
        titleInsets = {0, -iw - h, 0, iw + h};
        imageInsets = {0, lw + h, 0, -lw - h};
        break;
    case kImageLeftTitleRight:
        titleInsets = {0, h, 0, -h};
        imageInsets = {0, -h, 0, h};
        break;
    case kTitleAboveImage:
        titleInsets = {-ih - h, -iw, 0, 0};
        imageInsets = {0, 0, -lh - h, -lw};
        break;
    case kImageAboveTitle:
        titleInsets = {0, -iw, -ih - h, 0};
        imageInsets = {-lh - h, 0, 0, -lw};
        break;
    default:
        break;
    }
    button.setTitleEdgeInsets(titleInsets);
    button.setImageEdgeInsets(imageInsets);
}

double UIButton_QV_Button::fittingWidth(platform::Button& button, int64_t style, double space) {
    const double iw = button.imageView()->frame().size.width;
    const double lw = button.titleLabel()->intrinsicContentSize().width;
    if (style == kTitleAboveImage || style == kImageAboveTitle) return std::max(iw, lw);
    return iw + space + lw;
}

void UIButton_QV_Button::widenKeepingRightEdge(platform::Button& button, double width) {
    const platform::Rect frame = button.frame();
    if (width <= frame.width()) return;
    // A frame from 100 to 140 widened to 60 starts at 80 and still ends at 140.
    button.setFrame(platform::Rect(frame.maxX() - width, frame.y(), width, frame.height()));
    button.layoutIfNeeded();
}
