#pragma once

#include "AttributedString.h"
#include "TextInputBase.h"
#include "View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TextView;
class TextLayout;

// What a text view asks and tells while it is edited. Every hook is
// optional; a missing "should" hook allows.
struct TextViewDelegate {
    std::function<bool(TextView&)> shouldBeginEditing;
    std::function<void(TextView&)> didBeginEditing;
    std::function<bool(TextView&)> shouldEndEditing;
    std::function<void(TextView&)> didEndEditing;
    // Before typed text (a line break for the return key) replaces `range`
    // (UTF-16 units); false keeps the text as it is. A chat input sends on
    // "\n" this way.
    std::function<bool(TextView&, TextRange range, const std::string& replacement)> shouldChangeTextInRange;
    std::function<void(TextView&)> didChange;
    std::function<void(TextView&)> didChangeSelection;
};

// Multi-line editable text that scrolls inside its bounds (the bounds'
// origin is the scroll offset). The text wraps at the width inside
// textContainerInset and a line-fragment padding on each side; contentSize
// follows the text, and sizeThatFits reports the height the text needs at a
// width, so an input bar can grow with what is typed.
//
// Text, placeholder, font, colour, alignment, the input view and the
// keyboard hand-over come from TextInputBase.
class TextView : public TextInputBase<View> {
public:
    // Space between the inset edges and the text on the left and right.
    static constexpr double kLineFragmentPadding = 5;

    explicit TextView(Rect frame = {});
    ~TextView() override;
    std::string className() const override { return "TextView"; }

    // ---- appearance
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets inset);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);

    // ---- scrolling
    Size contentSize() const { return contentSize_; }
    Point contentOffset() const { return bounds().origin; }
    // Clamped to the content.
    void setContentOffset(Point offset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // Scrolls the least needed to show the range.
    void scrollRangeToVisible(TextRange range);

    // ---- editing
    TextViewDelegate& delegate() { return delegate_; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // Inserts a line break (through shouldChangeTextInRange).
    void returnKeyPressed() override;
    void setSelectedRange(TextRange range) override;
    // Moving, the edit commands and composition come from TextInputBase.

    // ---- first responder
    bool canBecomeFirstResponder() const override { return editable_; }

    // ---- geometry (own coordinates, which scroll)
    // Where the text block's top-left sits.
    Point textOrigin() const;
    // The width the text wraps at.
    double textWidth() const;
    // {given width (or the bounds' when 0), height of the text plus insets}.
    Size sizeThatFits(Size size) const override;

    void draw(Canvas& canvas, const Rect& bounds) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void boundsSizeDidChange(Size oldSize) override;
    void textContentDidChange() override { updateContentSize(); }
    void textMetricsDidChange() override { updateContentSize(); }
    bool shouldBeginEditing() override;
    bool shouldEndEditing() override;
    void editingDidBegin() override;
    void editingDidEnd() override;
    bool isTextEditable() const override { return editable_; }
    bool shouldChangeText(TextRange range, const std::string& replacement) override;
    void textDidChange() override;
    TextLayout makeShownLayout() const override { return makeLayout(textWidth()); }
    Point shownTextOrigin(const TextLayout&) const override { return textOrigin(); }

private:
    TextLayout makeLayout(double width) const;
    double heightForWidth(double boundsWidth) const;
    void updateContentSize();
    void scrollCaretToVisible();

    EdgeInsets inset_{8, 0, 8, 0};
    bool editable_ = true;
    bool scrollEnabled_ = true;
    Size contentSize_;
    TextViewDelegate delegate_;
    // Touch tracking: a drag scrolls (or selects, see TextInputBase), a tap
    // places the cursor.
    Point touchStart_;
    Point offsetAtTouchStart_;
    bool dragging_ = false;
    bool tracking_ = false;
};

using TextViewRef = std::shared_ptr<TextView>;

} // namespace platform
