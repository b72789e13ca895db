/*
 * Wires a text field and a cancel button into one bar: the constructor styles both and turns their
 * hooks into the bar's own delegate calls. Text, placeholder and editing state live in the field,
 * so the accessors forward to it. Changes that can show or hide the cancel button go through
 * updateCancelButton(), which also asks for a layout, because the field gives up width to the
 * button. The two views join the tree late, through attachSubviews(), which the methods that need
 * them there call first.
 */
#include "SearchBar.h"

#include "Button.h"
#include "Label.h"
#include "TextField.h"

namespace platform {

namespace {

constexpr double kSearchBarMargin = 8;
constexpr double kFieldHeight = 30;

} // namespace

SearchBar::SearchBar(Rect frame)
    : View(frame), field_(std::make_shared<TextField>()), cancel_(std::make_shared<Button>()) {
    // A bar made without a height gets kHeight; the origin and width it was given are kept.
    if (frame.size.height <= 0) setFrame(Rect(frame.origin, Size{frame.size.width, kHeight}));
    setBackgroundColor(barTint_);

    field_->setBorderStyle(TextBorderStyle::None);
    field_->setBackgroundColor(Color::whiteColor());
    field_->setCornerRadius(6);
    // Its own white box: the text stands as far in as in a rounded field.
    field_->setHorizontalTextInset(TextField::kRoundedRectTextInset);
    field_->setFont(Font::systemFont(15));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setPlaceholder("Search");

    cancel_->setTitle("Cancel");
    cancel_->setTitleColor(Color::fromRgb(0x007AFF));
    cancel_->setHidden(true);

    // The hooks hold the bar as a plain pointer: the bar owns both views,
    // so their hooks never run after it is gone.
    SearchBar* self = this;
    auto& fd = field_->delegate();
    // With no hook set, the left side is already true and the empty function on the right is not
    // called.
    fd.shouldBeginEditing = [self](TextField&) {
        return !self->delegate_.shouldBeginEditing || self->delegate_.shouldBeginEditing(*self);
    };
    fd.didBeginEditing = [self](TextField&) {
        // Editing is one of the inputs of isCancelButtonShown(), so the button is worked out again
        // when it starts and when it ends, before the delegate is told.
        self->updateCancelButton();
        if (self->delegate_.textDidBeginEditing) self->delegate_.textDidBeginEditing(*self);
    };
    fd.didEndEditing = [self](TextField&) {
        self->updateCancelButton();
        if (self->delegate_.textDidEndEditing) self->delegate_.textDidEndEditing(*self);
    };
    fd.didChange = [self](TextField& f) {
        if (self->delegate_.textDidChange) self->delegate_.textDidChange(*self, f.text());
    };
    fd.shouldReturn = [self](TextField&) {
        if (self->delegate_.searchButtonClicked) self->delegate_.searchButtonClicked(*self);
        // Nothing here ends editing on the search key; a delegate that wants it ended calls
        // resignFirstResponder() itself.
        return false;
    };
    cancel_->addTarget(ControlEvent::TouchUpInside, [self](Control&) {
        if (self->delegate_.cancelButtonClicked) self->delegate_.cancelButtonClicked(*self);
        else self->resignFirstResponder();
    });
}

SearchBar::~SearchBar() = default;

const std::string& SearchBar::text() const { return field_->text(); }

void SearchBar::setText(std::string text) { field_->setText(std::move(text)); }

const std::string& SearchBar::placeholder() const { return field_->placeholder(); }

void SearchBar::setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }

void SearchBar::setShowsCancelButton(bool shows, bool) {
    showsCancelButton_ = shows;
    updateCancelButton();
}

void SearchBar::setShowsCancelButtonWhileEditing(bool shows) {
    whileEditing_ = shows;
    updateCancelButton();
}

bool SearchBar::isEditing() const { return field_->isEditing(); }

// With the defaults the button follows the field: hidden at rest, shown while editing.
// showsCancelButton_ overrides both settings.
bool SearchBar::isCancelButtonShown() const { return showsCancelButton_ || (whileEditing_ && field_->isEditing()); }

void SearchBar::updateCancelButton() {
    cancel_->setHidden(!isCancelButtonShown());
    setNeedsLayout();
}

void SearchBar::setBarTintColor(Color c) {
    barTint_ = c;
    setBackgroundColor(c);
}

std::shared_ptr<TextField> SearchBar::searchField() {
    attachSubviews();
    return field_;
}

std::shared_ptr<Button> SearchBar::cancelButton() {
    attachSubviews();
    return cancel_;
}

void SearchBar::attachSubviews() {
    // Subviews need the bar owned by a shared pointer, so they are added on
    // first use rather than in the constructor.
    if (weak_from_this().expired()) return;
    // The superview checks let layout, focus and the getters all come through here: a view already
    // placed stays where it is.
    if (!field_->superview()) insertSubview(field_, 0);
    if (!cancel_->superview()) insertSubview(cancel_, 1);
}

void SearchBar::didMoveToSuperview() {
    View::didMoveToSuperview();
    attachSubviews();
}

bool SearchBar::becomeFirstResponder() {
    attachSubviews();
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }

Size SearchBar::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 320, kHeight}; }

void SearchBar::layoutSubviews() {
    attachSubviews();
    Rect b = bounds();
    double cancelWidth = isCancelButtonShown() ? kCancelWidth : 0;
    // For a bar 320 wide this gives 320 - 16 = 304 without the button and 244 with it; a very
    // narrow bar gives 0, not a negative width.
    double fieldWidth = std::max(0.0, b.width() - 2 * kSearchBarMargin - cancelWidth);
    field_->setFrame(Rect(b.minX() + kSearchBarMargin, b.midY() - kFieldHeight / 2, fieldWidth, kFieldHeight));
    // At a width of 320 the button runs from 256 to 316, and the shortened field ends at 252,
    // which leaves 4 points between them. The frame is set even while the button is hidden.
    cancel_->setFrame(Rect(b.maxX() - kSearchBarMargin - kCancelWidth + 4, b.minY(), kCancelWidth, b.height()));
}

std::string SearchBar::visibleText() const { return text().empty() ? placeholder() : text(); }

} // namespace platform
