#pragma once

#include "AttributedString.h"
#include "Control.h"
#include "TextFitReport.h"
#include "TextInputBase.h"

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
//
// Text, placeholder, font, colour, alignment, the input view and the
// keyboard hand-over come from TextInputBase; text set here becomes one line.
class TextField : public TextInputBase<Control> {
public:
    explicit TextField(Rect frame = {});
    ~TextField() override;
    std::string className() const override { return "TextField"; }

    // ---- content
    using TextInputBase<Control>::setAttributedPlaceholder;
    // A placeholder too long for one line wraps onto as many lines as the
    // text rectangle's height holds, in a font made smaller (in whole
    // points, down to Label::kSmallestTextSize) where the lines at the
    // field's font do not hold it; what still does not fit ends in an
    // ellipsis. How the placeholder is drawn cut in the current bounds
    // (Shrunk: in the smallest font; Clipped: its glyphs past what clips
    // them, the window's edge say), reported to TextFitReport as a label's
    // text is, unless the field cuts it by design.
    TextCut placeholderCut() const;
    // Tells TextFitReport how the placeholder is cut, as drawing it does.
    void reportPlaceholderCut() const;
    bool placeholderCutsByDesign() const { return placeholderCutsByDesign_; }
    void setPlaceholderCutsByDesign(bool byDesign) { placeholderCutsByDesign_ = byDesign; }

    // ---- appearance
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    // The space between the field's sides (or its overlay views) and the
    // text: the border style's (kRoundedRectTextInset for a rounded rect, 2
    // for a line or bezel, none without a border) unless one is set.
    static constexpr double kRoundedRectTextInset = 7;
    double horizontalTextInset() const;
    void setHorizontalTextInset(std::optional<double> inset);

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

    // ---- editing (moving, the edit commands and composition come from
    // TextInputBase)
    TextFieldDelegate& delegate() { return delegate_; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
    void setSelectedRange(TextRange range) override;
    // Empties the field as its clear button does (asking shouldClear).
    void clearText();

    // ---- first responder
    bool canBecomeFirstResponder() const override { return isEnabled(); }

    // ---- geometry (own coordinates)
    Rect borderRectForBounds(const Rect& bounds) const { return bounds; }
    Rect textRectForBounds(const Rect& bounds) const;
    Rect editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& bounds) override;

protected:
    bool beginTracking(Point location) override;
    void continueTracking(Point location) override;
    void endTracking(Point location, bool inside) override;
    void cancelTracking() override;
    std::string normalizedText(std::string text) const override;
    void textContentDidChange() override { setNeedsLayout(); }
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void editingDidBegin() override;
    void editingDidEnd() override;
    bool isTextEditable() const override { return isEnabled(); }
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textDidChange() override;
    TextLayout makeShownLayout() const override;
    // Alignment and the horizontal scroll that keeps the caret visible.
    Point shownTextOrigin(const TextLayout& layout) const override;

private:
    bool showsByMode(TextFieldViewMode mode) const;
    // The placeholder laid out in `rect` (see placeholderCut), and its cut.
    TextLayout placeholderLayout(const Rect& rect, TextCut* cut) const;

    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ViewRef leftView_;
    ViewRef rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    bool placeholderCutsByDesign_ = false;
    std::optional<double> textInset_;
    TextFieldDelegate delegate_;
};

using TextFieldRef = std::shared_ptr<TextField>;

} // namespace platform
