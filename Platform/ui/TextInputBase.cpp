/*
 * Runs the editing behind a text input: content, selection, composition, edit menu, presses and
 * the keyboard hand-over. Edits made here go through replaceText, which asks the subclass before
 * it changes buffer_, while cursor moves and drags go through selectBetween, which also records
 * which end of the selection moves. Composition text stays out of buffer_; the shown* functions
 * splice it over the selection and convert offsets between the stored and the shown text. Geometry
 * and drawing work on that shown text, using the layout and origin the subclass supplies. Calls
 * that reach subclass hooks hold a strong reference to the input first, since a hook may release
 * it.
 */
#include "TextInputBase.h"

#include "Canvas.h"
#include "Control.h"
#include "EditMenu.h"
#include "Pasteboard.h"
#include "TextInputKeyboard.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// How far a press may move and still become a long press.
constexpr double kLongPressMovement = 10;
// How far a press moves before it drags a selection.
constexpr double kSelectionDragDistance = 4;
// Far enough beside any line that the nearest cursor offset is its end.
constexpr double kBesideEveryLine = 1e5;

Color inputCaretColor() { return Color::rgba(0, 122.0 / 255, 1); }
Color inputSelectionColor() { return Color::rgba(0, 122.0 / 255, 1, 0.2); }

// Takes the whole character that starts at the offset, so a CR LF pair can match as one line
// break. The offset must lie inside the text; drawCaret tests for the end first.
bool isLineBreakAt(std::string_view text, size_t offset) {
    size_t next = TextInputBuffer::nextCharacterBoundary(text, offset);
    std::string ch = utf16Substring(text, {offset, next - offset});
    return ch == "\n" || ch == "\r\n" || ch == "\r";
}

} // namespace

template <class ViewBase>
TextInputBase<ViewBase>::TextInputBase(Rect frame) : ViewBase(frame), placeholderColor_(Color::fromRgb(0xC7C7CD)) {}

// ---- content

template <class ViewBase>
void TextInputBase<ViewBase>::setText(std::string text) {
    // The subclass normalizes the text before it is stored, as performEditAction also has it do
    // for pasted text.
    buffer_.setText(normalizedText(std::move(text)));
    // Setters report through textContentDidChange and edits through textDidChange, so a subclass
    // can tell a change made by the program from one made by editing.
    textContentDidChange();
    this->setNeedsDisplay();
}

template <class ViewBase>
AttributedString TextInputBase<ViewBase>::attributedText() const {
    // Attributes that were set win over font_ and textColor_. Plain text gets its attributes on
    // each call, so the result follows the current font and colour.
    if (buffer_.attributedText()) return *buffer_.attributedText();
    TextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    return AttributedString(buffer_.text(), attributes);
}

template <class ViewBase>
void TextInputBase<ViewBase>::setAttributedText(AttributedString text) {
    buffer_.setAttributedText(std::move(text));
    textContentDidChange();
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    // Without this the attributed version of the previous placeholder would outlive its string.
    attributedPlaceholder_.reset();
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    // The string has to be read before the next line moves the placeholder away. No placeholder
    // leaves an empty string.
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setPlaceholderColor(Color color) {
    placeholderColor_ = color;
    this->setNeedsDisplay();
}

// ---- appearance

template <class ViewBase>
void TextInputBase<ViewBase>::setFont(Font font) {
    font_ = std::move(font);
    // A new font changes how the text measures, so the subclass hears of it before the redraw.
    // Colour and alignment just redraw.
    textMetricsDidChange();
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setTextColor(Color color) {
    textColor_ = color;
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::secureTextEntryDidChange() {
    // Bullets and the real characters differ in width, so switching secure entry counts as a
    // metrics change.
    textMetricsDidChange();
    this->setNeedsDisplay();
}

// ---- keyboard and first responder

template <class ViewBase>
bool TextInputBase<ViewBase>::becomeFirstResponder() {
    // A repeated call succeeds at once, without asking the delegate again or announcing editing
    // twice.
    if (this->isFirstResponder()) return true;
    if (!this->canBecomeFirstResponder() || !this->window()) return false;
    // The hooks below run subclass and delegate code that may drop the last outside reference;
    // this one keeps the input alive until the method returns.
    auto keepAlive = this->weak_from_this().lock();
    if (!shouldBeginEditing()) return false;
    std::optional<Rect> from;
    // The take-over comes before the base class changes the first responder, and `from` carries
    // its result on to show below.
    if (!TextInputKeyboard::takeOver(*this, from)) return false;
    if (!ViewBase::becomeFirstResponder()) return false;
    // Set before the hook runs, so code called from editingDidBegin already sees isEditing() as
    // true.
    editing_ = true;
    editingDidBegin();
    // editingDidBegin may have resigned again, and then the keyboard must not come up for an input
    // that has lost focus.
    if (this->isFirstResponder()) keyboardFrame_ = TextInputKeyboard::show(*this, from);
    return true;
}

template <class ViewBase>
bool TextInputBase<ViewBase>::resignFirstResponder() {
    if (!this->isFirstResponder()) return true;
    auto keepAlive = this->weak_from_this().lock();
    if (!shouldEndEditing()) return false;
    // The window and input view are taken now because the hooks further down may remove this view
    // from its window or replace its input view, and hide needs those that were in use.
    Window* window = this->window();
    ViewRef shownInputView = inputView_;
    if (!ViewBase::resignFirstResponder()) return false;
    // An unfinished composition is dropped, not inserted: it was never part of buffer_.
    markedText_.clear();
    markedCursor_ = 0;
    // Stops the long-press timer too, which could otherwise fire later and make the input first
    // responder again.
    pressCancelled();
    dismissEditMenu();
    editing_ = false;
    editingDidEnd();
    if (window) TextInputKeyboard::hide(*window, keyboardFrame_, shownInputView);
    return true;
}

template <class ViewBase>
void TextInputBase<ViewBase>::setInputView(ViewRef view) {
    if (view == inputView_) return;
    // The outgoing view is held here so that it still exists while the keyboard code swaps it for
    // the new one.
    ViewRef old = std::move(inputView_);
    inputView_ = std::move(view);
    if (this->isFirstResponder() && this->window())
        keyboardFrame_ = TextInputKeyboard::inputViewChanged(*this, keyboardFrame_, old);
}

template <class ViewBase>
void TextInputBase<ViewBase>::reloadInputViews() {
    // Passes no old view, since the input view itself stays the same.
    if (this->isFirstResponder() && this->window())
        keyboardFrame_ = TextInputKeyboard::inputViewChanged(*this, keyboardFrame_, nullptr);
}

// ---- editing

template <class ViewBase>
bool TextInputBase<ViewBase>::replaceText(TextRange range, const std::string& replacement) {
    auto keepAlive = this->weak_from_this().lock();
    // Asked before anything changes, so a refusal leaves text, selection and menu as they were.
    if (!shouldChangeText(range, replacement)) return false;
    // The input's own font and colour, handed to the buffer as the attributes for the typed text.
    TextAttributes typing;
    typing.font = font_;
    typing.foregroundColor = textColor_;
    buffer_.replace(range, replacement, typing);
    // The open menu was built for the old text and selection, so it goes before the subclass
    // announces the change.
    dismissEditMenu();
    textDidChange();
    return true;
}

template <class ViewBase>
void TextInputBase<ViewBase>::deleteForward() {
    if (!isTextEditable()) return;
    TextRange range = buffer_.selectedRange();
    // With no selection, the range grows to one whole character. For a cursor at 1 in "a😀" the
    // next boundary is 3, so both UTF-16 units of the emoji go. At the end of the text the length
    // stays 0 and nothing is asked or changed.
    if (range.length == 0)
        range.length = TextInputBuffer::nextCharacterBoundary(buffer_.text(), range.location) - range.location;
    if (range.length > 0) replaceText(range, std::string());
}

template <class ViewBase>
void TextInputBase<ViewBase>::selectBetween(size_t anchor, size_t active) {
    // The ends may come in either order. Anchor 5 and active 2 select {2, 3}, after which the
    // anchor is 5 and the active end 2, so a further extending move continues from 2.
    size_t low = std::min(anchor, active), high = std::max(anchor, active);
    this->setSelectedRange({low, high - low});
    // The selection may have widened to whole characters.
    TextRange got = buffer_.selectedRange();
    bool forward = anchor <= active;
    selectionAnchor_ = forward ? got.location : got.end();
    selectionActive_ = forward ? got.end() : got.location;
}

template <class ViewBase>
size_t TextInputBase<ViewBase>::movedOffset(size_t from, TextMovement movement) const {
    const std::string& text = buffer_.text();
    switch (movement) {
    case TextMovement::Left: return TextInputBuffer::previousCharacterBoundary(text, from);
    case TextMovement::Right: return TextInputBuffer::nextCharacterBoundary(text, from);
    case TextMovement::DocumentStart: return 0;
    case TextMovement::DocumentEnd: return buffer_.length();
    case TextMovement::LineStart:
    case TextMovement::LineEnd: {
        // Finds the line's end by hit testing far to the side at the caret's own height, so it
        // works on lines as laid out, including wrapped ones, and needs no search for line breaks.
        Rect caret = caretRectForOffset(from);
        double x = movement == TextMovement::LineStart ? caret.minX() - kBesideEveryLine
                                                       : caret.maxX() + kBesideEveryLine;
        return offsetAtPoint({x, caret.midY()});
    }
    case TextMovement::Up:
    case TextMovement::Down: {
        Rect caret = caretRectForOffset(from);
        bool up = movement == TextMovement::Up;
        // Probes half a caret height beyond the caret. A caret from y 40 to 60 probes y 30 for up
        // and y 70 for down. If the caret found there is less than 10 away vertically, it is on
        // the same line and there was no further line to go to.
        size_t to = offsetAtPoint({caret.minX(), up ? caret.minY() - caret.height() / 2
                                                    : caret.maxY() + caret.height() / 2});
        // From the first line up, or the last down: to the text's end.
        if (std::fabs(caretRectForOffset(to).midY() - caret.midY()) < caret.height() / 2)
            return up ? 0 : buffer_.length();
        return to;
    }
    }
    return from;
}

template <class ViewBase>
void TextInputBase<ViewBase>::moveCursor(TextMovement movement, bool extendSelection) {
    TextRange selection = buffer_.selectedRange();
    // Typing and direct selection changes do not update the stored ends, so they are trusted only
    // while they still describe the buffer's selection. Ends 2 and 5 match {2, 3}; after typing
    // leaves the cursor at 6, both ends become 6.
    size_t low = std::min(selectionAnchor_, selectionActive_);
    if (selection != TextRange{low, std::max(selectionAnchor_, selectionActive_) - low}) {
        // Selected some other way: the end moves.
        selectionAnchor_ = selection.location;
        selectionActive_ = selection.end();
    }
    if (extendSelection) {
        // The anchor stays put, and the active end may cross it; selectBetween sorts the two.
        selectBetween(selectionAnchor_, movedOffset(selectionActive_, movement));
        return;
    }
    size_t to;
    bool towardStart = movement == TextMovement::Left || movement == TextMovement::Up ||
                       movement == TextMovement::LineStart || movement == TextMovement::DocumentStart;
    // Left and Right collapse a selection to its edge without going a character further. With {3,
    // 4} selected, Left gives 3 and Right gives 7, while Up starts from 3 and LineEnd from 7.
    if (selection.length > 0 && (movement == TextMovement::Left || movement == TextMovement::Right))
        to = towardStart ? selection.location : selection.end();
    else
        to = movedOffset(towardStart ? selection.location : selection.end(), movement);
    selectBetween(to, to);
}

// ---- edit commands

template <class ViewBase>
const char* TextInputBase<ViewBase>::titleOf(EditAction action) {
    switch (action) {
    case EditAction::Cut: return "Cut";
    case EditAction::Copy: return "Copy";
    case EditAction::Paste: return "Paste";
    case EditAction::Select: return "Select";
    case EditAction::SelectAll: return "Select All";
    }
    return "";
}

template <class ViewBase>
bool TextInputBase<ViewBase>::canPerformAction(EditAction action) const {
    // The input method has the keys while it composes.
    if (!markedText_.empty()) return false;
    TextRange selection = buffer_.selectedRange();
    bool selected = selection.length > 0;
    switch (action) {
    // Cut and copy are refused for secure text because they would put the real characters, not the
    // bullets, on the pasteboard.
    case EditAction::Cut: return selected && !isSecureTextEntry() && isTextEditable();
    case EditAction::Copy: return selected && !isSecureTextEntry();
    case EditAction::Paste: {
        if (!isTextEditable()) return false;
        auto text = Pasteboard::general().string();
        // An empty string on the pasteboard counts as nothing to paste.
        return text && !text->empty();
    }
    case EditAction::Select: return hasText() && !selected;
    // Offered until the selection covers the whole text, so it stays available with part of the
    // text selected.
    case EditAction::SelectAll: return hasText() && selection.length < buffer_.length();
    }
    return false;
}

template <class ViewBase>
bool TextInputBase<ViewBase>::performEditAction(EditAction action) {
    // Checked again here because the selection, the pasteboard or the editable state may have
    // changed since a menu was built.
    if (!canPerformAction(action)) return false;
    auto keepAlive = this->weak_from_this().lock();
    TextRange selection = buffer_.selectedRange();
    switch (action) {
    case EditAction::Copy:
        Pasteboard::general().setString(utf16Substring(buffer_.text(), selection));
        return true;
    case EditAction::Cut:
        // Copied first, because after replaceText the buffer no longer holds the selected text.
        Pasteboard::general().setString(utf16Substring(buffer_.text(), selection));
        return replaceText(selection, std::string());
    case EditAction::Paste: {
        // Read afresh, so the result can differ from what canPerformAction saw; without a string
        // nothing is replaced.
        auto text = Pasteboard::general().string();
        return text && replaceText(selection, normalizedText(*text));
    }
    case EditAction::Select: {
        TextRange word = TextInputBuffer::wordRangeAt(buffer_.text(), selection.location);
        selectBetween(word.location, word.end());
        return true;
    }
    case EditAction::SelectAll: selectBetween(0, buffer_.length()); return true;
    }
    return false;
}

template <class ViewBase>
std::vector<EditAction> TextInputBase<ViewBase>::applicableEditActions() const {
    std::vector<EditAction> actions;
    for (EditAction action :
         {EditAction::Cut, EditAction::Copy, EditAction::Paste, EditAction::Select, EditAction::SelectAll})
        if (canPerformAction(action)) actions.push_back(action);
    return actions;
}

template <class ViewBase>
bool TextInputBase<ViewBase>::showEditMenu() {
    // The menu's handlers outlive this call. Holding the input weakly keeps an open menu from
    // prolonging its life, and a handler that runs later finds it gone and does nothing.
    std::weak_ptr<View> weak = this->weak_from_this();
    std::vector<EditMenuItem> items;
    for (EditAction action : applicableEditActions()) {
        items.push_back({titleOf(action), [weak, action] {
                             auto self = weak.lock();
                             if (!self) return;
                             auto* input = static_cast<TextInputBase*>(self.get());
                             // After selecting, the commands on the selection.
                             if (input->performEditAction(action) &&
                                 (action == EditAction::Select || action == EditAction::SelectAll))
                                 input->showEditMenu();
                         }});
    }
    if (items.empty()) return false;
    // The menu points at the union of the selection's rectangles, which may span several lines.
    // The first rectangle replaces the empty target, so the default rectangle's position does not
    // stretch the union.
    TextRange selection = buffer_.selectedRange();
    Rect target;
    if (selection.length > 0)
        for (const Rect& r : rectsForRange(selection)) target = target.isEmpty() ? r : target.unionWith(r);
    // Covers both a bare cursor and a selection that yields no rectangles.
    if (target.isEmpty()) target = caretRect();
    auto menu = EditMenu::make(std::move(items));
    menu->showInView(*this, target);
    // Kept as a weak reference, so dismissEditMenu does nothing once the menu is gone.
    editMenu_ = menu;
    return true;
}

template <class ViewBase>
void TextInputBase<ViewBase>::dismissEditMenu() {
    if (auto menu = editMenu_.lock()) menu->dismiss();
}

// ---- composition

template <class ViewBase>
void TextInputBase<ViewBase>::setMarkedText(const std::string& text, size_t cursor) {
    // Cursor positions count UTF-16 units of the composition text; one past its end is pulled back
    // to the end.
    cursor = std::min(cursor, utf16Length(text));
    // An input method may repeat the same state, which needs no new layout.
    if (text == markedText_ && cursor == markedCursor_) return;
    // Clearing a composition leaves the menu alone; starting or changing one closes it, as no edit
    // command applies while composing.
    if (!text.empty()) dismissEditMenu();
    // buffer_ and its selection stay untouched. The composition merely covers the selection when
    // shown, so clearing it brings the selected text back into view.
    markedText_ = text;
    markedCursor_ = cursor;
    textMetricsDidChange();
    this->setNeedsDisplay();
}

// ---- the text as shown

template <class ViewBase>
TextLayout TextInputBase<ViewBase>::layoutShownText(const TextLayout::Options& options) const {
    bool secure = isSecureTextEntry();
    // Secure entry ignores attributed text, since laying that out would reveal the characters.
    bool attributed = buffer_.attributedText() && !secure;
    if (markedText_.empty())
        return attributed ? TextLayout(*buffer_.attributedText(), options)
                          : TextLayout(buffer_.displayText(secure), options);
    TextAttributes typing;
    typing.font = font_;
    typing.foregroundColor = textColor_;
    AttributedString shown =
        attributed ? *buffer_.attributedText() : AttributedString(buffer_.displayText(secure), typing);
    TextAttributes marked = typing;
    marked.underline = UnderlineStyle::Single;
    TextRange selection = buffer_.selectedRange();
    // Selection offsets refer to the real text and must be converted before they index the
    // bullets.
    size_t from = buffer_.displayOffset(selection.location, secure);
    shown.replaceCharacters({from, buffer_.displayOffset(selection.end(), secure) - from},
                            AttributedString(markedText_, marked));
    return TextLayout(shown, options);
}

template <class ViewBase>
std::string TextInputBase<ViewBase>::shownString() const {
    // Must splice exactly as layoutShownText does, because the caret and hit-test functions are
    // given this string along with that layout.
    bool secure = isSecureTextEntry();
    std::string shown = buffer_.displayText(secure);
    if (markedText_.empty()) return shown;
    TextRange selection = buffer_.selectedRange();
    // std::string::replace counts bytes, so the UTF-16 display offsets become UTF-8 offsets first.
    size_t from = utf8OffsetForUtf16(shown, buffer_.displayOffset(selection.location, secure));
    size_t to = utf8OffsetForUtf16(shown, buffer_.displayOffset(selection.end(), secure));
    return shown.replace(from, to - from, markedText_);
}

template <class ViewBase>
size_t TextInputBase<ViewBase>::shownOffset(size_t textOffset) const {
    bool secure = isSecureTextEntry();
    size_t shown = buffer_.displayOffset(textOffset, secure);
    if (markedText_.empty()) return shown;
    TextRange selection = buffer_.selectedRange();
    size_t from = buffer_.displayOffset(selection.location, secure);
    size_t to = buffer_.displayOffset(selection.end(), secure);
    // With {6, 5} selected and a 3-unit composition in plain text, offset 4 stays 4, offset 8 is
    // covered and gives 6, and offset 11 gives 11 - 5 + 3 = 9. An offset at the selection's start
    // stays in front of the composition.
    if (shown <= from) return shown;
    if (shown >= to) return shown - (to - from) + utf16Length(markedText_);
    return from;
}

template <class ViewBase>
TextRange TextInputBase<ViewBase>::shownRange(TextRange textRange) const {
    size_t from = shownOffset(textRange.location);
    return {from, shownOffset(textRange.end()) - from};
}

template <class ViewBase>
size_t TextInputBase<ViewBase>::textOffsetForShown(size_t offset) const {
    bool secure = isSecureTextEntry();
    if (markedText_.empty()) return buffer_.textOffsetForDisplay(offset, secure);
    TextRange selection = buffer_.selectedRange();
    size_t from = buffer_.displayOffset(selection.location, secure);
    size_t to = buffer_.displayOffset(selection.end(), secure);
    size_t marked = utf16Length(markedText_);
    // The way back from shownOffset. With the same numbers, shown 7 lies inside the composition
    // and gives 6, and shown 9 gives 9 - 3 + 5 = 11. Positions within the composition have no
    // counterpart in the text, so they fall to the selection's start.
    if (offset <= from) return buffer_.textOffsetForDisplay(offset, secure);
    if (offset < from + marked) return selection.location;
    return buffer_.textOffsetForDisplay(offset - marked + (to - from), secure);
}

template <class ViewBase>
size_t TextInputBase<ViewBase>::shownCaretOffset() const {
    TextRange selection = buffer_.selectedRange();
    if (markedText_.empty()) return buffer_.displayOffset(selection.end(), isSecureTextEntry());
    // While composing, the caret follows the input method's cursor: a selection starting at
    // display offset 6 with markedCursor_ 2 puts it at 8.
    return buffer_.displayOffset(selection.location, isSecureTextEntry()) + markedCursor_;
}

// ---- geometry

template <class ViewBase>
Rect TextInputBase<ViewBase>::caretRect() const {
    TextLayout layout = makeShownLayout();
    Point origin = shownTextOrigin(layout);
    Rect caret = TextInputBuffer::caretRect(layout, shownString(), shownCaretOffset(), font_.lineHeight());
    // The layout measures from its own top-left; adding the origin gives the input's coordinates.
    return caret.offset(origin.x, origin.y);
}

template <class ViewBase>
Rect TextInputBase<ViewBase>::caretRectForOffset(size_t offset) const {
    TextLayout layout = makeShownLayout();
    Point origin = shownTextOrigin(layout);
    Rect caret = TextInputBuffer::caretRect(layout, shownString(), shownOffset(offset), font_.lineHeight());
    return caret.offset(origin.x, origin.y);
}

template <class ViewBase>
std::vector<Rect> TextInputBase<ViewBase>::rectsForRange(TextRange range) const {
    std::vector<Rect> out;
    // An empty text has no range to cover, even while a composition or placeholder is visible.
    if (buffer_.empty()) return out;
    TextLayout layout = makeShownLayout();
    Point origin = shownTextOrigin(layout);
    for (const Rect& r : layout.rectsForRange(shownRange(range))) out.push_back(r.offset(origin.x, origin.y));
    return out;
}

template <class ViewBase>
size_t TextInputBase<ViewBase>::offsetAtPoint(Point p) const {
    TextLayout layout = makeShownLayout();
    Point origin = shownTextOrigin(layout);
    // Undoes the origin first, then hit tests the shown text, and converts the result to an offset
    // in the stored text.
    return textOffsetForShown(TextInputBuffer::offsetAt(layout, shownString(), p - origin));
}

// ---- drawing

template <class ViewBase>
void TextInputBase<ViewBase>::drawSelection(Canvas& canvas, const TextLayout& layout, Point origin) const {
    TextRange selection = buffer_.selectedRange();
    // During composition the selected text is covered by the marked text, so there is nothing to
    // highlight.
    if (!editing_ || selection.length == 0 || !markedText_.empty()) return;
    for (const Rect& r : layout.rectsForRange(shownRange(selection)))
        canvas.fillRect(r.offset(origin.x, origin.y), inputSelectionColor());
}

template <class ViewBase>
void TextInputBase<ViewBase>::drawCaret(Canvas& canvas) const {
    if (!editing_ || !this->isFirstResponder()) return;
    // A selection hides the caret, except while composing, when the marked text stands in its
    // place.
    if (buffer_.selectedRange().length > 0 && markedText_.empty()) return;
    Rect caret = caretRect();
    std::string shown = shownString();
    size_t at = shownCaretOffset();
    // At the end of a line the caret stands clear of the last glyph.
    bool endOfLine = at >= utf16Length(shown) || isLineBreakAt(shown, at);
    // For a caret at x 50 the bar covers 51 to 53 at the end of a line and 49 to 51 between two
    // glyphs.
    double x = endOfLine ? caret.x() + kCaretGap : caret.x() - kCaretWidth / 2;
    canvas.fillRect(Rect(x, caret.y(), kCaretWidth, caret.height()), inputCaretColor());
}

// ---- touches

template <class ViewBase>
void TextInputBase<ViewBase>::pressBegan(Point at) {
    press_ = Press::Held;
    pressStart_ = at;
    std::weak_ptr<View> weak = this->weak_from_this();
    // The token is kept so that a drag, the end of the press or a cancel can stop the timer. The
    // callback holds the input weakly, as the input may go away within the delay.
    pressTimer_ = RunLoop::main().postAfter(kLongPressDuration, [weak] {
        if (auto self = weak.lock()) static_cast<TextInputBase*>(self.get())->longPressed();
    });
}

template <class ViewBase>
bool TextInputBase<ViewBase>::pressMoved(Point at) {
    switch (press_) {
    case Press::None: return false;
    case Press::LongPressed: return true;
    case Press::Selecting: selectBetween(dragAnchor_, offsetAtPoint(at)); return true;
    case Press::Held: break;
    }
    // Measured from where the press landed. At 3 points nothing changes. At 6 a first responder
    // starts selecting, while another input keeps waiting for the long press. At 12 the long press
    // is off in either case.
    double moved = std::hypot(at.x - pressStart_.x, at.y - pressStart_.y);
    if (moved > kLongPressMovement) pressTimer_.reset();
    if (moved < kSelectionDragDistance || !this->isFirstResponder() || !markedText_.empty()) return false;
    pressTimer_.reset();
    press_ = Press::Selecting;
    // Anchors at the landing point, not where the drag threshold was passed, so the first few
    // points of movement are selected too.
    dragAnchor_ = offsetAtPoint(pressStart_);
    selectBetween(dragAnchor_, offsetAtPoint(at));
    return true;
}

template <class ViewBase>
bool TextInputBase<ViewBase>::pressEnded() {
    // Saved first, because pressCancelled resets the state this answer depends on.
    Press was = press_;
    pressCancelled();
    return was == Press::Selecting || was == Press::LongPressed;
}

template <class ViewBase>
void TextInputBase<ViewBase>::pressCancelled() {
    press_ = Press::None;
    pressTimer_.reset();
}

template <class ViewBase>
void TextInputBase<ViewBase>::placeCursorAt(Point at) {
    // Moving the selection during composition would move the place where the marked text is shown.
    if (!hasText() || !markedText_.empty()) return;
    size_t offset = offsetAtPoint(at);
    selectBetween(offset, offset);
}

template <class ViewBase>
void TextInputBase<ViewBase>::longPressed() {
    // A press that has already turned into a drag, or has ended, does not become a long press.
    if (press_ != Press::Held) return;
    // Set before asking for first responder, so even when that is refused pressEnded returns true
    // and the release is not taken for a tap.
    press_ = Press::LongPressed;
    auto keepAlive = this->weak_from_this().lock();
    if (!this->isFirstResponder() && !this->becomeFirstResponder()) return;
    if (markedText_.empty()) {
        // The cursor goes where the press is, unless that is in the
        // selection, which the menu then acts on.
        size_t at = offsetAtPoint(pressStart_);
        TextRange selection = buffer_.selectedRange();
        // Both edges count as inside. With {3, 4} selected, presses at offsets 3 to 7 keep the
        // selection, and one at 8 puts the cursor there.
        if (selection.length == 0 || at < selection.location || at > selection.end()) selectBetween(at, at);
    }
    showEditMenu();
}

// TextView and TextField.
template class TextInputBase<View>;
// The member definitions live in this .cpp, so using the template on a further base class needs
// another instantiation here, or linking fails.
template class TextInputBase<Control>;

} // namespace platform
