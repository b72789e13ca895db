/*
 * Stores titles, colours and images in maps by control state and shows the current state's values
 * through one label and one image view. Setters for content the two views show, and state changes,
 * lead to updateContent, which refills both views and asks for layout and drawing. Layout then
 * splits the content rectangle between them, measuring the image first because the title gets the
 * width that is left. The background image has no view of its own and is painted in draw.
 */
#include "Button.h"

#include "ImageView.h"
#include "Label.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

unsigned key(ControlState state) { return static_cast<unsigned>(state); }

} // namespace

Button::Button(Rect frame)
    : Control(frame), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    // Both views start hidden and are revealed by updateContent once the current state has text or
    // an image for them.
    titleLabel_->setFont(Font::systemFont(15));
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    titleLabel_->setHidden(true);
    imageView_->setContentMode(ImageContentMode::AspectFit);
    imageView_->setHidden(true);
    titleColors_[key(ControlState::Normal)] = Color::whiteColor();
}

Button::~Button() = default;

// Tries the exact state and then goes straight to Normal; no other state is consulted. The result
// points into the map, so it has to be copied before that entry is changed or erased, as the
// getters here do.
template <class T>
const T* Button::lookup(const std::map<unsigned, T>& values, ControlState state) {
    auto it = values.find(key(state));
    if (it == values.end()) it = values.find(key(ControlState::Normal));
    return it == values.end() ? nullptr : &it->second;
}

void Button::setTitle(std::string title, ControlState state) {
    // An empty string is stored like any other title, so it blanks the title for this state
    // instead of falling back to Normal's.
    titles_[key(state)] = std::move(title);
    updateContent();
}

std::string Button::title(ControlState state) const {
    const std::string* t = lookup(titles_, state);
    return t ? *t : std::string();
}

void Button::setTitleColor(Color color, ControlState state) {
    titleColors_[key(state)] = color;
    updateContent();
}

Color Button::titleColor(ControlState state) const {
    const Color* c = lookup(titleColors_, state);
    // The constructor stores a colour for Normal and nothing here erases colours, so lookup finds
    // one and this white is just a guard.
    return c ? *c : Color::whiteColor();
}

void Button::setAttributedTitle(std::optional<AttributedString> title, ControlState state) {
    // Passing nullopt removes the entry, which makes the state fall back to Normal's attributed
    // title, or to the plain title when there is none.
    if (title) attributedTitles_[key(state)] = std::move(*title);
    else attributedTitles_.erase(key(state));
    updateContent();
}

std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
    const AttributedString* t = lookup(attributedTitles_, state);
    if (!t) return std::nullopt;
    return *t;
}

void Button::setImage(ImageRef image, ControlState state) {
    if (image) images_[key(state)] = std::move(image);
    else images_.erase(key(state));
    updateContent();
}

ImageRef Button::image(ControlState state) const {
    const ImageRef* i = lookup(images_, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(ImageRef image, ControlState state) {
    if (image) backgroundImages_[key(state)] = std::move(image);
    else backgroundImages_.erase(key(state));
    // A redraw is enough, since the background affects neither the measured size nor the two
    // content views.
    setNeedsDisplay();
}

ImageRef Button::backgroundImage(ControlState state) const {
    const ImageRef* i = lookup(backgroundImages_, state);
    return i ? *i : nullptr;
}

std::shared_ptr<Label> Button::titleLabel() {
    // Attaching first gives the caller a label that is already a subview, provided a shared
    // pointer owns the button.
    attachContentViews();
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    attachContentViews();
    return imageView_;
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::stateDidChange() {
    Control::stateDidChange();
    updateContent();
}

void Button::didMoveToSuperview() {
    Control::didMoveToSuperview();
    attachContentViews();
}

// May be called repeatedly: a view that already has a superview is left where it is.
void Button::attachContentViews() {
    // Subviews need the button to be owned by a shared pointer already, so
    // they are added on first use rather than in the constructor.
    if (weak_from_this().expired()) return;
    // Below any subviews the owner added (a badge stays on top).
    if (!imageView_->superview()) insertSubview(imageView_, 0);
    // Index 1 puts the label directly above the image view inserted at 0.
    if (!titleLabel_->superview()) insertSubview(titleLabel_, 1);
}

void Button::updateContent() {
    ControlState s = state();
    // The lookup includes the fallback, so an attributed title set for Normal also takes
    // precedence over a plain title set for another state.
    if (auto attributed = attributedTitle(s)) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(title(s));
        titleLabel_->setTextColor(titleColor(s));
    }
    // Decided from the label's own text after either branch has filled it. titleSizeIn and
    // sizeThatFits read the same text, so updateContent must run before they measure.
    titleLabel_->setHidden(titleLabel_->text().empty());
    ImageRef img = image(s);
    imageView_->setImage(img);
    imageView_->setHidden(!img);
    setNeedsLayout();
    setNeedsDisplay();
}

Rect Button::contentRectForBounds(const Rect& bounds) const { return bounds.inset(contentEdgeInsets_); }

Size Button::imageSizeIn(const Rect& contentRect) const {
    ImageRef img = currentImage();
    if (!img) return {0, 0};
    Size size = img->size();
    // The inner max keeps the upper limit from going negative when insets exceed the bounds, which
    // std::clamp requires. A 40x40 image in a 100x20 content rectangle measures 40x20, and
    // AspectFit then keeps its proportions inside that box.
    return {std::clamp(size.width, 0.0, std::max(0.0, contentRect.width())),
            std::clamp(size.height, 0.0, std::max(0.0, contentRect.height()))};
}

Size Button::titleSizeIn(const Rect& contentRect, double imageWidth) const {
    if (titleLabel_->text().empty()) return {0, 0};
    // With a content width of 200, an image 20 wide and title insets of 10 on each side, the title
    // may take 160. A wider answer from the label is cut to that.
    double available =
        std::max(0.0, contentRect.width() - imageWidth - titleEdgeInsets_.left - titleEdgeInsets_.right);
    Size size = titleLabel_->sizeThatFits({available, contentRect.height()});
    return {std::min(size.width, available), size.height};
}

// Gives the left edge of image and title taken as one block. Fill starts at the left like Left
// does; the extra width is handed to the title in titleRectForContentRect.
double Button::groupOriginX(const Rect& region, double groupWidth) const {
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left:
    case ControlContentHorizontalAlignment::Fill: return region.x();
    case ControlContentHorizontalAlignment::Right: return region.maxX() - groupWidth;
    case ControlContentHorizontalAlignment::Center: break;
    }
    return region.x() + (region.width() - groupWidth) / 2;
}

double Button::originY(const Rect& region, double height) const {
    switch (contentVerticalAlignment()) {
    case ControlContentVerticalAlignment::Top:
    case ControlContentVerticalAlignment::Fill: return region.y();
    case ControlContentVerticalAlignment::Bottom: return region.maxY() - height;
    case ControlContentVerticalAlignment::Center: break;
    }
    return region.y() + (region.height() - height) / 2;
}

Rect Button::imageRectForContentRect(const Rect& contentRect) const {
    Size image = imageSizeIn(contentRect);
    // Without an image, the result is an empty rectangle at the centre of the content.
    if (image.width <= 0 && image.height <= 0) return Rect(contentRect.center(), Size{});
    Size title = titleSizeIn(contentRect, image.width);
    // The insets shift the region the group is aligned in but do not shrink the image. Centred, a
    // left inset of 10 alone moves it by 5, while left 10 with right -10 moves it by the full 10.
    Rect region = contentRect.inset(imageEdgeInsets_);
    double x = groupOriginX(region, image.width + title.width);
    double height = contentVerticalAlignment() == ControlContentVerticalAlignment::Fill ? region.height()
                                                                                          : image.height;
    return Rect(x, originY(region, height), image.width, height);
}

Rect Button::titleRectForContentRect(const Rect& contentRect) const {
    Size image = imageSizeIn(contentRect);
    Size title = titleSizeIn(contentRect, image.width);
    if (title.width <= 0 && title.height <= 0) return Rect(contentRect.center(), Size{});
    Rect region = contentRect.inset(titleEdgeInsets_);
    // The title begins where the image ends: with content 200 wide, an image of 20 and a title of
    // 60, the centred group starts at 60 and the title at 80.
    double x = groupOriginX(region, image.width + title.width) + image.width;
    double width = title.width;
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Fill)
        width = std::max(0.0, region.maxX() - x);
    double height = contentVerticalAlignment() == ControlContentVerticalAlignment::Fill ? region.height()
                                                                                          : title.height;
    return Rect(x, originY(region, height), width, height);
}

Size Button::sizeThatFits(Size) const {
    Size image = currentImage() ? currentImage()->size() : Size{0, 0};
    Size title = titleLabel_->text().empty() ? Size{0, 0} : titleLabel_->sizeThatFits({0, 0});
    double width = image.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right;
    double height = std::max(image.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    // Rounding up avoids a frame a fraction too small for the text: 20 + 61.3 plus insets of 8 and
    // 8 gives 97.3, reported as 98.
    return {std::ceil(width), std::ceil(height)};
}

std::string Button::visibleText() const {
    // Uses the same precedence as updateContent, so the text matches what the label shows.
    if (auto attributed = currentAttributedTitle()) return attributed->string();
    return currentTitle();
}

Size Button::intrinsicContentSize() const { return sizeThatFits({0, 0}); }

void Button::layoutSubviews() {
    Control::layoutSubviews();
    attachContentViews();
    Rect content = contentRectForBounds(bounds());
    // The text alignment shows when the label's frame is wider than its text, as with Fill, where
    // the text ends up centred.
    switch (contentHorizontalAlignment()) {
    case ControlContentHorizontalAlignment::Left: titleLabel_->setTextAlignment(TextAlignment::Left); break;
    case ControlContentHorizontalAlignment::Right: titleLabel_->setTextAlignment(TextAlignment::Right); break;
    default: titleLabel_->setTextAlignment(TextAlignment::Center); break;
    }
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void Button::draw(Canvas& canvas, const Rect& bounds) {
    Control::draw(canvas, bounds);
    // Drawn after the base class, so the background covers what Control paints.
    if (ImageRef background = currentBackgroundImage()) canvas.drawImage(*background, bounds);
}

} // namespace platform
