#pragma once

#include "AttributedString.h"
#include "Color.h"
#include "Font.h"
#include "RunLoop.h"
#include "TextInput.h"
#include "TextInputBuffer.h"
#include "TextLayout.h"
#include "View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Canvas;
class EditMenu;

// What TextField (on Control) and TextView (on View) share: the text being
// edited and how it looks, with their setters, and the keyboard hand-over of
// becoming and leaving first responder (TextInputKeyboard: the keyboard or
// the custom input view comes up and goes down, and stays up when another
// text input takes over). The subclass gives the delegate its say, announces
// the editing and keeps its geometry in step through the hooks below.
//
// Editing beyond typing is here too: moving the cursor and the selection,
// the edit commands (cut, copy, paste, select, select all) with the edit
// menu a long press shows, input-method composition, and the touches both
// inputs share: a press held still for kLongPressDuration shows the edit
// menu, and a press that drags while the input is first responder selects
// from where it landed.
template <class ViewBase>
class TextInputBase : public ViewBase, public TextInput {
public:
    // ---- content
    const std::string& text() const { return buffer_.text(); }
    // Replaces the text without asking the delegate; the cursor goes to the
    // end.
    void setText(std::string text);
    // The attributed text when one was set (kept through edits), else the
    // text in the input's font and colour.
    AttributedString attributedText() const;
    void setAttributedText(AttributedString text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color color);

    // ---- appearance
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);

    // ---- editing
    bool isEditing() const { return editing_; }
    bool hasText() const override { return !buffer_.empty(); }
    TextRange selectedRange() const override { return buffer_.selectedRange(); }
    void deleteForward() override;
    void moveCursor(TextMovement movement, bool extendSelection) override;
    bool canPerformAction(EditAction action) const override;
    bool performEditAction(EditAction action) override;
    void setMarkedText(const std::string& text, size_t cursor) override;
    const std::string& markedText() const override { return markedText_; }

    // ---- edit menu
    // How long a press is held still before the edit menu shows.
    static constexpr double kLongPressDuration = 0.5;
    // The commands canPerformAction allows now, in menu order.
    std::vector<EditAction> applicableEditActions() const;
    // Shows the edit menu of the applicable commands over the selection (or
    // the caret); false when none applies.
    bool showEditMenu();
    static const char* titleOf(EditAction action);

    // ---- geometry (own coordinates)
    Rect caretRect() const override;
    // The caret that would stand at a text offset.
    Rect caretRectForOffset(size_t offset) const;
    // Rectangles covering a range of the text.
    std::vector<Rect> rectsForRange(TextRange range) const;
    // The cursor offset of the text nearest to a point.
    size_t offsetAtPoint(Point p) const;

    // ---- keyboard and first responder
    // A view shown instead of the keyboard (an emoticon panel). Changing it
    // while first responder swaps it in at once.
    void setInputView(ViewRef view);
    ViewRef inputView() const override { return inputView_; }
    // Posts the keyboard notifications again (after the input view's size
    // changed).
    void reloadInputViews();
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Bullets when secure.
    std::string visibleText() const override { return buffer_.displayText(isSecureTextEntry()); }

protected:
    explicit TextInputBase(Rect frame);

    // The text a setter hands over, as this input keeps it.
    virtual std::string normalizedText(std::string text) const { return text; }
    // A setter replaced the text.
    virtual void textContentDidChange() = 0;
    // The font or secure entry changed how the text measures.
    virtual void textMetricsDidChange() {}
    void secureTextEntryDidChange() override;

    // The delegate's say on beginning and ending editing.
    virtual bool shouldBeginEditing() = 0;
    virtual bool shouldEndEditing() = 0;
    // Editing has begun (the input is first responder; its keyboard comes
    // up next) or ended (the keyboard goes down next): the subclass redraws,
    // tells its delegate and posts its notifications.
    virtual void editingDidBegin() = 0;
    virtual void editingDidEnd() = 0;

    // A placeholder with attributes of its own (its string is the
    // placeholder); setPlaceholder drops it.
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

    // ---- editing hooks
    // Whether edits may change the text now.
    virtual bool isTextEditable() const = 0;
    // The delegate's say on an edit replacing `range` with `replacement`.
    virtual bool shouldChangeText(TextRange range, const std::string& replacement) = 0;
    // After an edit changed the text: the subclass redraws, tells its
    // delegate and posts its notifications.
    virtual void textDidChange() = 0;
    // Replaces `range` as typing does, asking shouldChangeText first; the
    // cursor ends after the replacement. False when refused.
    bool replaceText(TextRange range, const std::string& replacement);

    // ---- the text as shown: the text (bullets when secure) with the
    // composition in place of the selection. Shown offsets are UTF-16
    // offsets of shownString().
    // The shown text laid out as the input draws it, and the layout's
    // top-left in own coordinates.
    virtual TextLayout makeShownLayout() const = 0;
    virtual Point shownTextOrigin(const TextLayout& layout) const = 0;
    // Lays the shown text out with `options` (the composition underlined).
    TextLayout layoutShownText(const TextLayout::Options& options) const;
    std::string shownString() const;
    size_t shownOffset(size_t textOffset) const;
    TextRange shownRange(TextRange textRange) const;
    size_t textOffsetForShown(size_t shownOffset) const;
    // Where the caret stands in the shown text.
    size_t shownCaretOffset() const;

    // ---- drawing both inputs share: the selection behind the text (before
    // the text is drawn) and the caret, right of the last glyph of its
    // line and centred between two glyphs.
    static constexpr double kCaretWidth = 2;
    // Between the last glyph of a line and the caret after it.
    static constexpr double kCaretGap = 1;
    void drawSelection(Canvas& canvas, const TextLayout& layout, Point origin) const;
    void drawCaret(Canvas& canvas) const;

    // ---- touches (own coordinates), called by the subclass's tracking.
    void pressBegan(Point at);
    // True while the press is a selection drag (the subclass neither
    // scrolls nor taps).
    bool pressMoved(Point at);
    // True when the press was a long press or a selection drag, which leave
    // nothing for a tap to do.
    bool pressEnded();
    void pressCancelled();
    // A tap while first responder: the cursor goes to the point.
    void placeCursorAt(Point at);

    TextInputBuffer buffer_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Color placeholderColor_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editing_ = false;

private:
    enum class Press { None, Held, Selecting, LongPressed };

    // Selects from `anchor` to `active` (either order), remembering which
    // end moves.
    void selectBetween(size_t anchor, size_t active);
    size_t movedOffset(size_t from, TextMovement movement) const;
    void longPressed();
    void dismissEditMenu();

    ViewRef inputView_;
    // The keyboard frame while first responder.
    Rect keyboardFrame_;
    std::string markedText_;
    size_t markedCursor_ = 0;
    // The selection's ends as the last move left them: the anchor stays,
    // the active end moves.
    size_t selectionAnchor_ = 0;
    size_t selectionActive_ = 0;
    Press press_ = Press::None;
    size_t dragAnchor_ = 0;
    Point pressStart_;
    TimerToken pressTimer_;
    std::weak_ptr<EditMenu> editMenu_;
};

} // namespace platform
