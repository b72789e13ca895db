#pragma once

#include "AttributedString.h"
#include "Control.h"
#include "Font.h"
#include "TextInput.h"
#include "TextInputBuffer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TextField;
class TextLayout;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// What a text field asks and tells while it is edited. Every hook is
// optional; a missing "should" hook allows.
struct TextFieldDelegate {
    std::function<bool(TextField&)> shouldBeginEditing;
    std::function<void(TextField&)> didBeginEditing;
    std::function<bool(TextField&)> shouldEndEditing;
    std::function<void(TextField&)> didEndEditing;
    // Before typed text replaces `range` (UTF-16 units) with `replacement`
    // (empty for a deletion); false keeps the text as it is.
    std::function<bool(TextField&, TextRange range, const std::string& replacement)> shouldChangeCharactersInRange;
    // After an edit by typing (not after setText).
    std::function<void(TextField&)> didChange;
    std::function<bool(TextField&)> shouldClear;
    std::function<bool(TextField&)> shouldReturn;
};

// One line of editable text. A tap makes it first responder, which brings
// the keyboard (or its input view) up and posts the keyboard notifications;
// typing goes through insertText and deleteBackward at the selection. It
// sends EditingDidBegin, EditingChanged, EditingDidEnd and, when the return
// key ends editing, EditingDidEndOnExit (which also resigns when some target
// listens to it).
class TextField : public Control, public TextInput {
public:
    explicit TextField(Rect frame = {});
    ~TextField() override;
    std::string className() const override { return "TextField"; }

    // ---- content
    const std::string& text() const { return buffer_.text(); }
    // Replaces the text without asking the delegate; the cursor goes to the
    // end.
    void setText(std::string text);
    // The attributed text when one was set (kept through edits), else the
    // text in the field's font and colour.
    AttributedString attributedText() const;
    void setAttributedText(AttributedString text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(Color color);

    // ---- appearance
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);

    // ---- overlay views
    ViewRef leftView() const { return leftView_; }
    void setLeftView(ViewRef view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    ViewRef rightView() const { return rightView_; }
    void setRightView(ViewRef view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    // The clear button shows (with text) by this mode; a tap on it empties
    // the field.
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool clears) { clearsOnBeginEditing_ = clears; }
    bool isLeftViewShown() const;
    bool isRightViewShown() const;
    bool isClearButtonShown() const;

    // ---- editing
    TextFieldDelegate& delegate() { return delegate_; }
    bool isEditing() const { return editing_; }
    bool hasText() const override { return !buffer_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
    TextRange selectedRange() const override { return buffer_.selectedRange(); }
    void setSelectedRange(TextRange range) override;
    // Empties the field as its clear button does (asking shouldClear).
    void clearText();

    // ---- keyboard and first responder
    // A view shown instead of the keyboard (an emoticon panel). Changing it
    // while first responder swaps it in at once.
    void setInputView(ViewRef view);
    ViewRef inputView() const override { return inputView_; }
    // Posts the keyboard notifications again (after the input view's size
    // changed).
    void reloadInputViews();
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- geometry (own coordinates)
    Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
    Rect textRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;
    // The caret in own coordinates (while editing).
    Rect caretRect() const;

    // Bullets when secure.
    std::string visibleText() const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& bounds) override;

protected:
    void endTracking(Point location, bool inside) override;
    void secureTextEntryDidChange() override;

private:
    bool showsByMode(TextFieldViewMode mode) const;
    TextLayout makeTextLayout() const;
    // Where the laid-out text starts in own coordinates (alignment and the
    // horizontal scroll that keeps the caret visible).
    Point textOrigin(const TextLayout& layout, const Rect& textRect) const;
    void applyEdit(TextRange range, const std::string& replacement);
    void textDidChange();

    TextInputBuffer buffer_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Color placeholderColor_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ViewRef leftView_;
    ViewRef rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    bool editing_ = false;
    ViewRef inputView_;
    Rect keyboardFrame_;
    TextFieldDelegate delegate_;
};

using TextFieldRef = std::shared_ptr<TextField>;

} // namespace platform
