/*
 * Lays tags out as buttons that wrap at the view's width and passes taps to a weakly held
 * delegate. loadBtns places each button from the frame of the one before, connects it to clickTo,
 * and finally sets the view's own height. The view needs its width before that call, since both
 * wrapping and text measuring use it.
 */
#include "TagView.h"

#include "Button.h"
#include "Label.h"
#include "TextLayout.h"

TagViewDelegate::~TagViewDelegate() = default;

void TagViewDelegate::handleSelectTag(const std::string&) {}

void TagViewDelegate::handleSelectTagBtn(const std::string&, platform::Button&) {}

TagView::TagView(platform::Rect frame) : View(frame) {}

TagView::~TagView() = default;

void TagView::loadBtns(const std::vector<std::string>& tags, double height, double corner, platform::Color color,
                       platform::Color border) {
    const double viewWidth = bounds().width();
    std::shared_ptr<platform::Button> previous;
    for (const std::string& tag : tags) {
        const double width = calculateString(tag, kFontSize) + kTextPadding;
        platform::Rect frame(kInsetX, kInsetY, width, height);
        if (previous) {
            const platform::Rect last = previous->frame();
            // In a 200-point view with the last button ending at 110, a 70-point button gives 110
            // + 10 + 70 + 10 = 200 and stays on the line; one of 71 wraps. The first button skips
            // this test, however wide it is.
            if (last.maxX() + kInsetX + width + kInsetX > viewWidth)
                frame = platform::Rect(kInsetX, last.maxY() + kInsetY, width, height);
            else
                frame = platform::Rect(last.maxX() + kInsetX, last.y(), width, height);
        }
        auto button = std::make_shared<platform::Button>(frame);
        button->setTitle(tag);
        button->titleLabel()->setFont(platform::Font::systemFont(kFontSize));
        button->setTitleColor(color);
        button->setCornerRadius(corner);
        button->setBackgroundColor(border);
        // The view owns its buttons, so a strong reference in the handler would form a cycle and
        // neither would be freed.
        std::weak_ptr<platform::View> weakSelf = weak_from_this();
        button->addTarget(platform::ControlEvent::TouchUpInside, [weakSelf](platform::Control& sender) {
            if (auto self = weakSelf.lock())
                static_cast<TagView&>(*self).clickTo(static_cast<platform::Button&>(sender));
        });
        addSubview(button);
        previous = button;
    }
    platform::Rect frame = this->frame();
    // Two lines of 30-point buttons end at 12 + 30 + 12 + 30 = 84, which makes the view 96 high.
    frame.size.height = previous ? previous->frame().maxY() + kInsetY : kInsetY;
    setFrame(frame);
}

void TagView::clickTo(platform::Button& button) {
    // A tap is dropped when no delegate is set or it has been destroyed.
    if (auto d = delegate_.lock()) d->handleSelectTag(button.title());
}

void TagView::clickTag(platform::Button& button) {
    if (auto d = delegate_.lock()) d->handleSelectTagBtn(button.title(), button);
}

void TagView::makeCornerRadius(double radius, platform::Color borderColor, platform::View& layer,
                               double borderWidth) {
    layer.setCornerRadius(radius);
    layer.setClipsToBounds(true);
    layer.setBorderColor(borderColor);
    layer.setBorderWidth(borderWidth);
}

double TagView::calculateString(const std::string& text, double fontSize) const {
    return platform::TextLayout::measure(text, platform::Font::systemFont(fontSize), bounds().width()).width;
}
