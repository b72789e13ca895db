/*
 * Builds an alert with its delegate attached, and narrows its buttons through the frame hook that
 * the base class calls in its skin pass.
 */
#include "QV_AlertView.h"

std::shared_ptr<QV_AlertView> QV_AlertView::make(std::string title, std::string message,
                                                 std::weak_ptr<platform::AlertViewDelegate> delegate,
                                                 std::string cancelButtonTitle,
                                                 std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<QV_AlertView>(std::move(title), std::move(message), std::move(cancelButtonTitle),
                                                std::move(otherButtonTitles));
    alert->setDelegate(std::move(delegate));
    return alert;
}

// A frame at x 10, y 100, 200 wide and 43 high becomes x 42.5, y 110, 135 x 33.
platform::Rect QV_AlertView::skinnedButtonFrame(const platform::Rect& frame) const {
    return platform::Rect(frame.x() + (frame.width() - kButtonWidth) / 2, frame.maxY() - kButtonHeight, kButtonWidth,
                          kButtonHeight);
}
