#include "LetterIndexNavigationItem.h"

std::shared_ptr<LetterIndexNavigationItem> LetterIndexNavigationItem::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<LetterIndexNavigationItem>(frame);
}

LetterIndexNavigationItem::LetterIndexNavigationItem(platform::Rect frame) : Label(frame) { setUp(); }

void LetterIndexNavigationItem::setUp() {
    setBackgroundColor(platform::Color::clearColor());
    setTextColor(letterColor());
    setTextAlignment(platform::TextAlignment::Center);
    setFont(platform::Font::systemFont(12));
    // Not clipped: in a bar of rows lower than a letter (a short screen),
    // a letter's tail ("Q") reaches past its row; the highlight's pill is
    // rounded by its corner radius without clipping.
}

void LetterIndexNavigationItem::setIsHighlighted(bool highlighted) {
    isHighlighted_ = highlighted;
    setNeedsLayout();
}

void LetterIndexNavigationItem::layoutSubviews() {
    Label::layoutSubviews();
    if (isHighlighted_) {
        setTextColor(platform::Color::whiteColor());
        setBackgroundColor(platform::Color::whiteColor());
    } else {
        setTextColor(letterColor());
        setBackgroundColor(platform::Color::clearColor());
    }
}
