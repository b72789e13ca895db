#pragma once

#include "AttributedString.h"
#include "Color.h"
#include "Font.h"
#include "TextInput.h"
#include "TextInputBuffer.h"
#include "View.h"

#include <optional>
#include <string>

namespace platform {

// What TextField (on Control) and TextView (on View) share: the text being
// edited and how it looks, with their setters, and the keyboard hand-over of
// becoming and leaving first responder (TextInputKeyboard: the keyboard or
// the custom input view comes up and goes down, and stays up when another
// text input takes over). The subclass gives the delegate its say, announces
// the editing and keeps its geometry in step through the hooks below.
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

    TextInputBuffer buffer_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Color placeholderColor_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editing_ = false;

private:
    ViewRef inputView_;
    // The keyboard frame while first responder.
    Rect keyboardFrame_;
};

} // namespace platform
