/*
 * Lays out, scrolls and edits multi-line text, using the bounds' origin as the scroll position.
 * Changes to text, metrics or size lead to updateContentSize(), which measures the text again and
 * then clamps the scroll offset. Typing and deleting ask replaceText() of the base class for the
 * change, and textDidChange() then measures, scrolls to the caret and tells the listeners. A touch
 * becomes a press, a scroll or a tap, and only a tap places the cursor. Layouts are built anew on
 * each use, not cached.
 */
#include "TextView.h"

#include "Canvas.h"
#include "NotificationCenter.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How far a touch moves before it scrolls rather than taps.
constexpr double kDragThreshold = 6;

} // namespace

TextView::TextView(Rect frame) : TextInputBase(frame) {
    // Scrolled text reaches beyond the bounds and would otherwise be drawn outside the view.
    setClipsToBounds(true);
    updateContentSize();
}

TextView::~TextView() = default;

// ---- appearance

void TextView::setTextContainerInset(EdgeInsets inset) {
    inset_ = inset;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // A view that can no longer be edited must not keep the keyboard.
    if (!editable_ && isFirstResponder()) resignFirstResponder();
}

// ---- geometry

Point TextView::textOrigin() const { return {inset_.left + kLineFragmentPadding, inset_.top}; }

double TextView::textWidth() const {
    // With the default insets, bounds 320 wide leave 310 for text. The result stops at 0 when
    // insets and padding exceed the bounds.
    return std::max(0.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
}

TextLayout TextView::makeLayout(double width) const {
    TextLayout::Options options;
    options.maxWidth = width;
    options.font = font_;
    options.color = textColor_;
    options.alignment = alignment_;
    options.lineBreakMode = LineBreakMode::WordWrap;
    return layoutShownText(options);
}

double TextView::heightForWidth(double boundsWidth) const {
    // At least 1, so text is never measured at a zero or negative width.
    double width = std::max(1.0, boundsWidth - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    // One line is the minimum, so an empty view keeps room for its caret: a line height of 19.1
    // gives 20, or 36 with the default insets.
    double textHeight = std::ceil(font_.lineHeight());
    if (!buffer_.empty() || !markedText().empty()) {
        TextLayout layout = makeLayout(width);
        textHeight = std::max(textHeight, layout.size().height);
        // A trailing line break opens a new, empty line for the caret.
        std::string shown = shownString();
        // The shown string, not the buffer, is measured here, so the offset matches the text that
        // makeLayout() laid out.
        Rect caret = TextInputBuffer::caretRect(layout, shown, utf16Length(shown), font_.lineHeight());
        textHeight = std::max(textHeight, std::ceil(caret.maxY()));
    }
    return textHeight + inset_.top + inset_.bottom;
}

void TextView::updateContentSize() {
    contentSize_ = {bounds().width(), heightForWidth(bounds().width())};
    // Setting the current offset again clamps it to the new size. If the content shrinks from 500
    // to 250 in a view 200 high, an offset of 300 becomes 50.
    setContentOffset(contentOffset());
}

Size TextView::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : bounds().width();
    return {width, heightForWidth(width)};
}

void TextView::boundsSizeDidChange(Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    updateContentSize();
}

void TextView::setContentOffset(Point offset) {
    // Content shorter than the view gives 0, which also keeps the clamp's upper limit from falling
    // below its lower one.
    double maxY = std::max(0.0, contentSize_.height - bounds().height());
    Point clamped{0, std::clamp(offset.y, 0.0, maxY)};
    // Returning early avoids needless redraws, since each measurement passes through here.
    if (clamped == bounds().origin) return;
    setBounds(Rect(clamped, bounds().size));
    setNeedsDisplay();
}

void TextView::scrollRangeToVisible(TextRange range) {
    Rect target;
    // The first rect replaces the empty target instead of joining it, which would pull the union
    // towards the origin.
    for (const Rect& r : rectsForRange(range)) target = target.isEmpty() ? r : target.unionWith(r);
    // An empty range has no height to show, so the caret stands in for it.
    if (target.height() <= 0) target = caretRect();
    double top = contentOffset().y;
    double height = bounds().height();
    // The top edge is tested first, and a target already in view moves nothing. With height 100,
    // offset 0 and inset 8, a target from 150 to 170 scrolls to 170 + 8 - 100 = 78.
    if (target.minY() - inset_.top < top) setContentOffset({0, target.minY() - inset_.top});
    else if (target.maxY() + inset_.bottom > top + height) setContentOffset({0, target.maxY() + inset_.bottom - height});
}

void TextView::scrollCaretToVisible() {
    Rect caret = caretRect();
    double top = contentOffset().y;
    double height = bounds().height();
    if (caret.minY() - inset_.top < top) setContentOffset({0, caret.minY() - inset_.top});
    else if (caret.maxY() + inset_.bottom > top + height) setContentOffset({0, caret.maxY() + inset_.bottom - height});
}

void TextView::draw(Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    Point origin = textOrigin();
    double width = textWidth();
    // Marked text counts as content, so the placeholder disappears as soon as composition starts.
    if (buffer_.empty() && markedText().empty()) {
        if (!placeholder_.empty()) {
            TextLayout::Options options;
            options.maxWidth = width;
            options.font = font_;
            options.color = placeholderColor_;
            options.alignment = alignment_;
            TextLayout(placeholder_, options).draw(canvas, origin);
        }
    } else {
        TextLayout layout = makeLayout(width);
        // The selection goes under the glyphs, so it has to be drawn before them.
        drawSelection(canvas, layout, origin);
        layout.draw(canvas, origin);
    }
    drawCaret(canvas);
}

// ---- editing

void TextView::setSelectedRange(TextRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
    // Called on each request, even when the range ends up the same.
    if (delegate_.didChangeSelection) delegate_.didChangeSelection(*this);
}

bool TextView::shouldChangeText(TextRange range, const std::string& replacement) {
    return !delegate_.shouldChangeTextInRange || delegate_.shouldChangeTextInRange(*this, range, replacement);
}

void TextView::textDidChange() {
    // Must come before scrolling: setContentOffset() clamps to the content size, and with the old
    // size a newly added last line could not be reached.
    updateContentSize();
    if (isFirstResponder()) scrollCaretToVisible();
    setNeedsDisplay();
    if (delegate_.didChange) delegate_.didChange(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, static_cast<View*>(this));
}

void TextView::insertText(const std::string& text) {
    // Empty text is dropped here, so inserting it never deletes a selection.
    if (text.empty() || !editable_) return;
    replaceText(buffer_.selectedRange(), text);
}

void TextView::deleteBackward() {
    if (!editable_) return;
    TextRange range = buffer_.rangeForDeleteBackward();
    // At the start of the text there is nothing to remove, so no change is requested.
    if (range.length == 0) return;
    replaceText(range, std::string());
}

void TextView::returnKeyPressed() {
    if (!isReturnKeyEnabled()) return;
    insertText("\n");
}

// ---- touches

void TextView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    tracking_ = true;
    dragging_ = false;
    // Kept in window coordinates because the view's own coordinates shift while it scrolls.
    touchStart_ = touches.front().locationInWindow;
    offsetAtTouchStart_ = contentOffset();
    if (editable_) pressBegan(touches.front().locationIn(*this));
}

void TextView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    // A move claimed by the press handling must not scroll as well.
    if (pressMoved(touches.front().locationIn(*this))) return;
    Point delta = touches.front().locationInWindow - touchStart_;
    // Once set, dragging stays on until the next touch begins. A move of (3, 4) is 5 long and
    // still a tap; (6, 0) is a drag, though sideways movement scrolls nothing.
    if (!dragging_ && std::hypot(delta.x, delta.y) >= kDragThreshold) dragging_ = true;
    // Measured from the touch's start, not step by step: from offset 100, a finger 30 higher gives
    // 130. With scrolling off, the drag still prevents a tap.
    if (dragging_ && scrollEnabled_) setContentOffset({0, offsetAtTouchStart_.y - delta.y});
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    // The press is always ended below, since pressEnded() stands first in the condition and runs
    // even after a drag or in a view that is not editable.
    Point at = touches.front().locationIn(*this);
    // A long press or a selection drag leaves nothing for a tap to do.
    if (pressEnded() || dragging_ || !editable_) return;
    // Becoming first responder can run client hooks that drop the last outside reference; this one
    // keeps the view alive until the cursor is placed.
    auto keepAlive = weak_from_this().lock();
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    // Comes last so the tapped position overrides any cursor move made while becoming first
    // responder.
    placeCursorAt(at);
}

void TextView::touchesCancelled(const std::vector<Touch>&) {
    tracking_ = false;
    dragging_ = false;
    pressCancelled();
}

// ---- first responder

bool TextView::shouldBeginEditing() { return !delegate_.shouldBeginEditing || delegate_.shouldBeginEditing(*this); }

bool TextView::shouldEndEditing() { return !delegate_.shouldEndEditing || delegate_.shouldEndEditing(*this); }

void TextView::editingDidBegin() {
    // Editing starts at the end of the text; the hook and the notification follow, so listeners
    // already see that cursor.
    buffer_.moveCursorToEnd();
    setNeedsDisplay();
    if (delegate_.didBeginEditing) delegate_.didBeginEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, static_cast<View*>(this));
}

void TextView::editingDidEnd() {
    setNeedsDisplay();
    if (delegate_.didEndEditing) delegate_.didEndEditing(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, static_cast<View*>(this));
}

} // namespace platform
