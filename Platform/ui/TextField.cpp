/*
 * Lays out, draws and edits one line of text with a border, optional views at both ends, a clear
 * button and a placeholder. makeShownLayout turns the text into a layout, shownTextOrigin places
 * it, and draw clips it to what textRectForBounds leaves between padding and overlays. Typing goes
 * through replaceText, while clearing writes to buffer_ directly; textDidChange announces an edit
 * to the delegate, then control targets, then notification observers. Which overlays show depends
 * on editing_ and on whether there is text, so a change to either has to request layout and
 * drawing again.
 */
#include "TextField.h"

#include "Canvas.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

// Default inset for a border style, used by horizontalTextInset while no explicit inset is set.
double horizontalPadding(TextBorderStyle style) {
    switch (style) {
    case TextBorderStyle::RoundedRect: return TextField::kRoundedRectTextInset;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel: return 2;
    case TextBorderStyle::None: break;
    }
    return 0;
}

// One line: line breaks become spaces.
std::string singleLine(const std::string& text) {
    std::string out;
    // The result can't be longer than the input: each character maps to one character or is
    // dropped.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Drops the CR of a CRLF pair so that the LF alone yields the space: "a\r\nb" becomes "a
        // b" with one space, and a lone CR still becomes a space.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// Left edge for text of the given width. In a rect from x 10 to 110, text 40 wide starts at 40
// when centred and at 70 when right-aligned; other alignments start at 10.
double alignedX(TextAlignment alignment, const Rect& rect, double width) {
    switch (alignment) {
    case TextAlignment::Center: return rect.x() + (rect.width() - width) / 2;
    case TextAlignment::Right: return rect.maxX() - width;
    default: return rect.x();
    }
}

} // namespace

TextField::TextField(Rect frame) : TextInputBase(frame) {}

TextField::~TextField() = default;

// ---- content and appearance

std::string TextField::normalizedText(std::string text) const { return singleLine(text); }

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    setNeedsLayout();
    setNeedsDisplay();
}

// An explicit inset of 0 counts as set and overrides the border's padding; only an empty optional
// falls back to it.
double TextField::horizontalTextInset() const { return textInset_ ? *textInset_ : horizontalPadding(borderStyle_); }

void TextField::setHorizontalTextInset(std::optional<double> inset) {
    textInset_ = inset;
    setNeedsLayout();
    setNeedsDisplay();
}

// ---- overlay views

void TextField::setLeftView(ViewRef view) {
    // The old view is detached only while it is still this field's subview, so a view that has
    // since moved to another parent stays there. The new one is attached later, in layoutSubviews.
    if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightView(ViewRef view) {
    if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::showsByMode(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
    }
    // Reached only by a value outside the enumerators, which shows nothing.
    return false;
}

bool TextField::isLeftViewShown() const { return leftView_ && showsByMode(leftViewMode_); }
bool TextField::isRightViewShown() const { return rightView_ && showsByMode(rightViewMode_); }
// Depends on the text as well as the mode, so the first character typed or the last one deleted
// can change the text rectangle's width.
bool TextField::isClearButtonShown() const { return hasText() && showsByMode(clearButtonMode_); }

// ---- geometry

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return Rect(bounds.x(), bounds.midY(), 0, 0);
    // The size comes from the view's own frame and only the position is computed, so
    // layoutSubviews can assign the result back repeatedly without changing the size.
    Size size = leftView_->frame().size;
    return Rect(bounds.x(), bounds.midY() - size.height / 2, size.width, size.height);
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    // Without a view, an empty rect at the right edge, so minX still gives a usable boundary.
    if (!rightView_) return Rect(bounds.maxX(), bounds.midY(), 0, 0);
    Size size = rightView_->frame().size;
    return Rect(bounds.maxX() - size.width, bounds.midY() - size.height / 2, size.width, size.height);
}

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    // The button sits left of a shown right view, otherwise at the field's edge. With bounds 200
    // by 30 at the origin and no right view, it starts at x 200 - 5 - 19 = 176 and y 15 - 9.5 =
    // 5.5.
    double right = isRightViewShown() ? rightViewRectForBounds(bounds).minX() : bounds.maxX();
    return Rect(right - kClearButtonMargin - kClearButtonSize, bounds.midY() - kClearButtonSize / 2, kClearButtonSize,
                kClearButtonSize);
}

Rect TextField::textRectForBounds(const Rect& bounds) const {
    double padding = horizontalTextInset();
    double left = bounds.minX() + padding;
    double right = bounds.maxX() - padding;
    // Padding and overlay width are not added up; the one reaching further in wins. With padding
    // 7, a left view 30 wide puts the text at 30. On the right, a clear button starting at 176
    // ends the text at 171.
    if (isLeftViewShown()) left = std::max(left, leftViewRectForBounds(bounds).maxX());
    if (isRightViewShown()) right = std::min(right, rightViewRectForBounds(bounds).minX());
    if (isClearButtonShown()) right = std::min(right, clearButtonRectForBounds(bounds).minX() - kClearButtonMargin);
    // Overlays wider than the field would make the width negative, so it stops at 0.
    return Rect(left, bounds.minY(), std::max(0.0, right - left), bounds.height());
}

TextLayout TextField::placeholderLayout(const Rect& rect, TextCut* cut) const {
    TextLayout::Options options;
    options.maxWidth = rect.width();
    options.color = placeholderColor_;
    options.alignment = alignment_;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    // A field font already below the label minimum is its own lower limit, so it is tried once and
    // not enlarged.
    const double smallest = std::min(font_.pointSize(), Label::kSmallestTextSize);
    // Steps down one point at a time and lands exactly on the smallest size: from 12.5 with a
    // minimum of 10 it tries 12.5, 11.5, 10.5 and 10. The test against smallest in the body ends
    // the loop.
    for (double size = font_.pointSize();; size = std::max(smallest, size - 1)) {
        options.font = size == font_.pointSize() ? font_ : font_.withSize(size);
        const double lineHeight = options.font.lineHeight();
        // Half a point of slack keeps rounding from costing a line: height 39.6 with line height
        // 20 gives 40.1 / 20, so 2 lines. At least one line is laid out however low the field is.
        options.maxLines = lineHeight > 0 ? std::max(1, static_cast<int>((rect.height() + 0.5) / lineHeight)) : 1;
        TextLayout layout = attributedPlaceholder_ ? TextLayout(*attributedPlaceholder_, options)
                                                   : TextLayout(placeholder_, options);
        // With no width, shrinking can't help, so the first layout is accepted and counts as
        // uncut.
        const bool fits = !layout.isTruncated() || rect.width() <= 0;
        if (fits || size <= smallest) {
            // Text that fits after shrinking is reported as None; Shrunk means it was still
            // truncated at the smallest size. Ellipsized and Clipped remain for a font that could
            // not shrink at all.
            if (cut) {
                *cut = fits                      ? TextCut::None
                       : size < font_.pointSize() ? TextCut::Shrunk
                       : layout.isEllipsized()    ? TextCut::Ellipsized
                                                  : TextCut::Clipped;
            }
            return layout;
        }
    }
}

TextCut TextField::placeholderCut() const {
    // With text or a composition present the placeholder isn't drawn, so it can't be cut.
    if (placeholder_.empty() || !buffer_.empty() || !markedText().empty()) return TextCut::None;
    const Rect rect = editing_ ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    TextCut cut = TextCut::None;
    const TextLayout layout = placeholderLayout(rect, &cut);
    // A cut found by the layout needs no further test, and without ink there is nothing to compare
    // with the clips around the field.
    if (cut != TextCut::None || layout.inkRect().isEmpty()) return cut;
    // Drawn clipped to the text's rectangle, where the drawing puts it.
    const Rect ink = layout.inkRect().offset(rect.x(), rect.midY() - layout.size().height / 2);
    return isInkCut(*this, ink, rect) ? TextCut::Clipped : TextCut::None;
}

void TextField::reportPlaceholderCut() const {
    if (placeholderCutsByDesign_) return;
    TextFitReport::record("placeholder", className(), placeholder_, placeholderCut());
}

// Sets no width and aligns left, because shownTextOrigin does the alignment and scrolling and
// draw's clip hides what lies outside.
TextLayout TextField::makeShownLayout() const {
    TextLayout::Options options;
    options.maxLines = 1;
    options.font = font_;
    options.color = textColor_;
    options.alignment = TextAlignment::Left;
    options.lineBreakMode = LineBreakMode::Clip;
    return layoutShownText(options);
}

Point TextField::shownTextOrigin(const TextLayout& layout) const {
    Rect textRect = editingRectForBounds(bounds());
    Size size = layout.size();
    double x;
    if (size.width <= textRect.width()) {
        x = alignedX(alignment_, textRect, size.width);
    } else if (editing_) {
        // Scrolled so that the caret stays inside.
        double caretX = TextInputBuffer::caretRect(layout, shownString(), shownCaretOffset(), size.height).x();
        // The scroll is derived from the caret on each call, not stored. If gap and caret width
        // total 3, a caret at 130 in a rect 100 wide shifts the text left by 33; a caret that
        // already fits shifts it by 0.
        x = textRect.x() - std::max(0.0, caretX + kCaretGap + kCaretWidth - textRect.width());
    } else {
        x = textRect.x();
    }
    // A layout without height uses the font's line height, which keeps the origin centred as for a
    // line of text.
    double height = size.height > 0 ? size.height : font_.lineHeight();
    return {x, textRect.midY() - height / 2};
}

Size TextField::sizeThatFits(Size size) const {
    double padding = horizontalTextInset();
    double width = size.width;
    // A positive width is kept, apart from rounding up; otherwise the width is measured from the
    // text, or from the placeholder when the buffer is empty. The proposed height is not used.
    if (width <= 0) {
        const std::string& shown = buffer_.empty() ? placeholder_ : buffer_.text();
        width = TextLayout::measure(shown, font_, 0, 1).width + 2 * padding;
        if (isLeftViewShown()) width += leftView_->frame().width();
        if (isRightViewShown()) width += rightView_->frame().width();
    }
    double height = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::RoundedRect ? 12 : 4);
    return {std::ceil(width), height};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    // A field not held by a shared_ptr can't be locked as a parent, so its overlays are then
    // hidden and positioned but not added as subviews.
    bool owned = !weak_from_this().expired();
    auto place = [&](const ViewRef& view, bool shown, const Rect& frame) {
        if (!view) return;
        if (owned && view->superview().get() != this) addSubview(view);
        view->setHidden(!shown);
        if (shown) view->setFrame(frame);
    };
    place(leftView_, isLeftViewShown(), leftViewRectForBounds(bounds()));
    place(rightView_, isRightViewShown(), rightViewRectForBounds(bounds()));
}

void TextField::draw(Canvas& canvas, const Rect& bounds) {
    Control::draw(canvas, bounds);
    switch (borderStyle_) {
    case TextBorderStyle::RoundedRect:
        // Insetting by half the stroke width keeps the whole border line inside the bounds.
        canvas.fillRoundedRect(bounds.inset(0.25, 0.25), 5, Color::whiteColor());
        canvas.strokeRoundedRect(bounds.inset(0.25, 0.25), 5, Color::white(0.8), 0.5);
        break;
    case TextBorderStyle::Line: canvas.strokeRect(bounds.inset(0.5, 0.5), Color::blackColor(), 1); break;
    case TextBorderStyle::Bezel: canvas.strokeRect(bounds.inset(0.5, 0.5), Color::grayColor(), 1); break;
    case TextBorderStyle::None: break;
    }

    Rect rect = editing_ ? editingRectForBounds(bounds) : textRectForBounds(bounds);
    canvas.save();
    canvas.clipToRect(rect);
    // A composition counts as content although it isn't in the buffer yet, so it replaces the
    // placeholder.
    if (buffer_.empty() && markedText().empty()) {
        if (!placeholder_.empty()) {
            TextLayout layout = placeholderLayout(rect, nullptr);
            layout.draw(canvas, Point{rect.x(), rect.midY() - layout.size().height / 2});
            if (TextFitReport::isEnabled()) reportPlaceholderCut();
        }
    } else {
        TextLayout layout = makeShownLayout();
        Point origin = shownTextOrigin(layout);
        // Drawn before the glyphs so that the highlight lies beneath them.
        drawSelection(canvas, layout, origin);
        layout.draw(canvas, origin);
    }
    // Lifts the text clip before the caret and clear button are drawn; the button lies outside the
    // text rectangle.
    canvas.restore();
    drawCaret(canvas);
    if (isClearButtonShown()) {
        Rect button = clearButtonRectForBounds(bounds);
        canvas.fillEllipse(button, Color::white(0.7));
        Rect cross = button.inset(6, 6);
        canvas.beginPath();
        canvas.moveTo(cross.origin);
        canvas.lineTo(Point{cross.maxX(), cross.maxY()});
        canvas.moveTo(Point{cross.maxX(), cross.minY()});
        canvas.lineTo(Point{cross.minX(), cross.maxY()});
        canvas.setStrokeColor(Color::whiteColor());
        canvas.setLineWidth(1.5);
        canvas.strokePath();
    }
}

// ---- editing

void TextField::setSelectedRange(TextRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
}

bool TextField::shouldChangeText(TextRange range, const std::string& replacement) {
    return !delegate_.shouldChangeCharactersInRange ||
           delegate_.shouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::textDidChange() {
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate_.didChange) delegate_.didChange(*this);
    sendActions(ControlEvent::EditingChanged);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, static_cast<View*>(this));
}

void TextField::insertText(const std::string& text) {
    if (text.empty()) return;
    // A lone line break is the return key; breaks inside longer text become spaces in singleLine.
    if (text == "\n" || text == "\r" || text == "\r\n") {
        returnKeyPressed();
        return;
    }
    replaceText(buffer_.selectedRange(), singleLine(text));
}

void TextField::deleteBackward() {
    TextRange range = buffer_.rangeForDeleteBackward();
    if (range.length == 0) return;
    replaceText(range, std::string());
}

void TextField::clearText() {
    if (!hasText()) return;
    // The delegate hook or the callbacks in textDidChange may release the last reference to the
    // field; this one keeps it alive until the method returns.
    auto keepAlive = weak_from_this().lock();
    if (delegate_.shouldClear && !delegate_.shouldClear(*this)) return;
    // Bypasses replaceText, and with it shouldChangeText, so textDidChange has to be called here.
    buffer_.setText(std::string());
    textDidChange();
}

void TextField::returnKeyPressed() {
    if (!isReturnKeyEnabled()) return;
    auto keepAlive = weak_from_this().lock();
    if (delegate_.shouldReturn && !delegate_.shouldReturn(*this)) return;
    // Without a target for this event the field stays first responder. The event is sent before
    // resigning.
    if (hasAnyEvent(allControlEvents(), ControlEvent::EditingDidEndOnExit)) {
        sendActions(ControlEvent::EditingDidEndOnExit);
        resignFirstResponder();
    }
}

bool TextField::beginTracking(Point location) {
    pressBegan(location);
    return true;
}

void TextField::continueTracking(Point location) { pressMoved(location); }

void TextField::cancelTracking() { pressCancelled(); }

void TextField::endTracking(Point location, bool inside) {
    // A long press or a selection drag leaves nothing for a tap to do.
    if (pressEnded() || !inside || !isEnabled()) return;
    // The touch area extends 5 points past the button on each side, 29 by 29 in all. This test
    // precedes the focus check, so clearing doesn't start editing.
    if (isClearButtonShown() && clearButtonRectForBounds(bounds()).inset(-kClearButtonMargin, -kClearButtonMargin).contains(location)) {
        clearText();
        return;
    }
    if (!isFirstResponder()) {
        // This first tap doesn't place the cursor; editingDidBegin moves it to the end of the
        // text.
        becomeFirstResponder();
        return;
    }
    // Already editing: the cursor goes where the tap landed.
    placeCursorAt(location);
}

// ---- first responder

bool TextField::shouldBeginEditing() { return !delegate_.shouldBeginEditing || delegate_.shouldBeginEditing(*this); }

bool TextField::shouldEndEditing() { return !delegate_.shouldEndEditing || delegate_.shouldEndEditing(*this); }

void TextField::editingDidBegin() {
    // Empties the buffer without asking shouldClear or calling textDidChange, so observers get the
    // begin-editing calls but no change event.
    if (clearsOnBeginEditing_) buffer_.setText(std::string());
    buffer_.moveCursorToEnd();
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate_.didBeginEditing) delegate_.didBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, static_cast<View*>(this));
}

void TextField::editingDidEnd() {
    setNeedsLayout();
    setNeedsDisplay();
    if (delegate_.didEndEditing) delegate_.didEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
    NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, static_cast<View*>(this));
}

} // namespace platform
