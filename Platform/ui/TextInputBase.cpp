#include "TextInputBase.h"

#include "Control.h"
#include "TextInputKeyboard.h"
#include "Window.h"

namespace platform {

template <class ViewBase>
TextInputBase<ViewBase>::TextInputBase(Rect frame) : ViewBase(frame), placeholderColor_(Color::fromRgb(0xC7C7CD)) {}

// ---- content

template <class ViewBase>
void TextInputBase<ViewBase>::setText(std::string text) {
    buffer_.setText(normalizedText(std::move(text)));
    textContentDidChange();
    this->setNeedsDisplay();
}

template <class ViewBase>
AttributedString TextInputBase<ViewBase>::attributedText() const {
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
    attributedPlaceholder_.reset();
    this->setNeedsDisplay();
}

template <class ViewBase>
void TextInputBase<ViewBase>::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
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
    textMetricsDidChange();
    this->setNeedsDisplay();
}

// ---- keyboard and first responder

template <class ViewBase>
bool TextInputBase<ViewBase>::becomeFirstResponder() {
    if (this->isFirstResponder()) return true;
    if (!this->canBecomeFirstResponder() || !this->window()) return false;
    auto keepAlive = this->weak_from_this().lock();
    if (!shouldBeginEditing()) return false;
    std::optional<Rect> from;
    if (!TextInputKeyboard::takeOver(*this, from)) return false;
    if (!ViewBase::becomeFirstResponder()) return false;
    editing_ = true;
    editingDidBegin();
    if (this->isFirstResponder()) keyboardFrame_ = TextInputKeyboard::show(*this, from);
    return true;
}

template <class ViewBase>
bool TextInputBase<ViewBase>::resignFirstResponder() {
    if (!this->isFirstResponder()) return true;
    auto keepAlive = this->weak_from_this().lock();
    if (!shouldEndEditing()) return false;
    Window* window = this->window();
    ViewRef shownInputView = inputView_;
    if (!ViewBase::resignFirstResponder()) return false;
    editing_ = false;
    editingDidEnd();
    if (window) TextInputKeyboard::hide(*window, keyboardFrame_, shownInputView);
    return true;
}

template <class ViewBase>
void TextInputBase<ViewBase>::setInputView(ViewRef view) {
    if (view == inputView_) return;
    ViewRef old = std::move(inputView_);
    inputView_ = std::move(view);
    if (this->isFirstResponder() && this->window())
        keyboardFrame_ = TextInputKeyboard::inputViewChanged(*this, keyboardFrame_, old);
}

template <class ViewBase>
void TextInputBase<ViewBase>::reloadInputViews() {
    if (this->isFirstResponder() && this->window())
        keyboardFrame_ = TextInputKeyboard::inputViewChanged(*this, keyboardFrame_, nullptr);
}

// TextView and TextField.
template class TextInputBase<View>;
template class TextInputBase<Control>;

} // namespace platform
