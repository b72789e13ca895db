#include "TextView.h"

#include "Canvas.h"
#include "NotificationCenter.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kCaretWidth = 2;
// How far a touch moves before it scrolls rather than taps.
constexpr double kDragThreshold = 6;

Color caretColor() { return Color::rgba(0, 122.0 / 255, 1); }
Color selectionColor() { return Color::rgba(0, 122.0 / 255, 1, 0.2); }

} // namespace

TextView::TextView(Rect frame) : TextInputBase(frame) {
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
    if (!editable_ && isFirstResponder()) resignFirstResponder();
}

// ---- geometry

Point TextView::textOrigin() const { return {inset_.left + kLineFragmentPadding, inset_.top}; }

double TextView::textWidth() const {
    return std::max(0.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
}

TextLayout TextView::makeLayout(double width) const {
    TextLayout::Options options;
    options.maxWidth = width;
    options.font = font_;
    options.color = textColor_;
    options.alignment = alignment_;
    options.lineBreakMode = LineBreakMode::WordWrap;
    if (buffer_.attributedText() && !isSecureTextEntry()) return TextLayout(*buffer_.attributedText(), options);
    return TextLayout(buffer_.displayText(isSecureTextEntry()), options);
}

double TextView::heightForWidth(double boundsWidth) const {
    double width = std::max(1.0, boundsWidth - inset_.left - inset_.right - 2 * kLineFragmentPadding);
    double textHeight = std::ceil(font_.lineHeight());
    if (!buffer_.empty()) {
        TextLayout layout = makeLayout(width);
        textHeight = std::max(textHeight, layout.size().height);
        // A trailing line break opens a new, empty line for the caret.
        Rect caret = TextInputBuffer::caretRect(layout, buffer_.displayText(isSecureTextEntry()),
                                                buffer_.displayOffset(buffer_.length(), isSecureTextEntry()),
                                                font_.lineHeight());
        textHeight = std::max(textHeight, std::ceil(caret.maxY()));
    }
    return textHeight + inset_.top + inset_.bottom;
}

void TextView::updateContentSize() {
    contentSize_ = {bounds().width(), heightForWidth(bounds().width())};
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
    double maxY = std::max(0.0, contentSize_.height - bounds().height());
    Point clamped{0, std::clamp(offset.y, 0.0, maxY)};
    if (clamped == bounds().origin) return;
    setBounds(Rect(clamped, bounds().size));
    setNeedsDisplay();
}

std::vector<Rect> TextView::rectsForRange(TextRange range) const {
    std::vector<Rect> out;
    if (buffer_.empty()) return out;
    bool secure = isSecureTextEntry();
    size_t from = buffer_.displayOffset(range.location, secure);
    size_t to = buffer_.displayOffset(range.end(), secure);
    Point origin = textOrigin();
    for (const Rect& r : makeLayout(textWidth()).rectsForRange({from, to - from})) out.push_back(r.offset(origin.x, origin.y));
    return out;
}

Rect TextView::caretRect() const {
    Point origin = textOrigin();
    bool secure = isSecureTextEntry();
    std::string shown = buffer_.displayText(secure);
    size_t at = buffer_.displayOffset(buffer_.selectedRange().end(), secure);
    Rect caret = TextInputBuffer::caretRect(makeLayout(textWidth()), shown, at, font_.lineHeight());
    return caret.offset(origin.x, origin.y);
}

void TextView::scrollRangeToVisible(TextRange range) {
    Rect target;
    for (const Rect& r : rectsForRange(range)) target = target.isEmpty() ? r : target.unionWith(r);
    if (target.height() <= 0) target = caretRect();
    double top = contentOffset().y;
    double height = bounds().height();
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
    if (buffer_.empty()) {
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
        TextRange selection = buffer_.selectedRange();
        if (editing_ && selection.length > 0) {
            bool secure = isSecureTextEntry();
            size_t from = buffer_.displayOffset(selection.location, secure);
            size_t to = buffer_.displayOffset(selection.end(), secure);
            for (const Rect& r : layout.rectsForRange({from, to - from}))
                canvas.fillRect(r.offset(origin.x, origin.y), selectionColor());
        }
        layout.draw(canvas, origin);
    }
    if (editing_ && isFirstResponder() && buffer_.selectedRange().length == 0) {
        Rect caret = caretRect();
        canvas.fillRect(Rect(caret.x() - kCaretWidth / 2, caret.y(), kCaretWidth, caret.height()), caretColor());
    }
}

// ---- editing

void TextView::setSelectedRange(TextRange range) {
    buffer_.setSelectedRange(range);
    setNeedsDisplay();
    if (delegate_.didChangeSelection) delegate_.didChangeSelection(*this);
}

void TextView::applyEdit(TextRange range, const std::string& replacement) {
    auto keepAlive = weak_from_this().lock();
    if (delegate_.shouldChangeTextInRange && !delegate_.shouldChangeTextInRange(*this, range, replacement)) return;
    TextAttributes typing;
    typing.font = font_;
    typing.foregroundColor = textColor_;
    buffer_.replace(range, replacement, typing);
    textDidChange();
}

void TextView::textDidChange() {
    updateContentSize();
    if (isFirstResponder()) scrollCaretToVisible();
    setNeedsDisplay();
    if (delegate_.didChange) delegate_.didChange(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, static_cast<View*>(this));
}

void TextView::insertText(const std::string& text) {
    if (text.empty() || !editable_) return;
    applyEdit(buffer_.selectedRange(), text);
}

void TextView::deleteBackward() {
    if (!editable_) return;
    TextRange range = buffer_.rangeForDeleteBackward();
    if (range.length == 0) return;
    applyEdit(range, std::string());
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
    touchStart_ = touches.front().locationInWindow;
    offsetAtTouchStart_ = contentOffset();
}

void TextView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    Point delta = touches.front().locationInWindow - touchStart_;
    if (!dragging_ && std::hypot(delta.x, delta.y) >= kDragThreshold) dragging_ = true;
    if (dragging_ && scrollEnabled_) setContentOffset({0, offsetAtTouchStart_.y - delta.y});
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    if (dragging_ || !editable_) return;
    auto keepAlive = weak_from_this().lock();
    Point at = touches.front().locationIn(*this);
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    if (!hasText()) return;
    bool secure = isSecureTextEntry();
    Point origin = textOrigin();
    size_t offset = TextInputBuffer::offsetAt(makeLayout(textWidth()), buffer_.displayText(secure), at - origin);
    setSelectedRange({buffer_.textOffsetForDisplay(offset, secure), 0});
}

void TextView::touchesCancelled(const std::vector<Touch>&) {
    tracking_ = false;
    dragging_ = false;
}

// ---- first responder

bool TextView::shouldBeginEditing() { return !delegate_.shouldBeginEditing || delegate_.shouldBeginEditing(*this); }

bool TextView::shouldEndEditing() { return !delegate_.shouldEndEditing || delegate_.shouldEndEditing(*this); }

void TextView::editingDidBegin() {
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
