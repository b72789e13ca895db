#pragma once

#include "ScrollWheelTarget.h"
#include "TextInput.h"
#include "View.h"
#include "WebEngine.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A web page in the view tree: a WebEngine the size of the view's bounds,
// whose latest picture the view draws (white until the page first
// paints). Touches become the pointer (the first finger of a sequence: down,
// moves, up; a tap is a click), the wheel scrolls the page, and typing goes
// to the page's focused element: a touch makes the view the first
// responder, which gives the page the keyboard focus. The page's picture
// has the screen's scale unless setPageScale() says otherwise.
class WebView : public View, public TextInput, public ScrollWheelTarget {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    WebEngine& engine() { return *engine_; }
    const WebEngine& engine() const { return *engine_; }
    // The engine's delegate (held weakly).
    void setNavigationDelegate(std::weak_ptr<WebEngineDelegate> delegate);

    void setPageScale(double scale);
    double pageScale() const { return pageScale_; }

    // ---- View
    void draw(Canvas& canvas, const Rect& bounds) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // ---- TextInput: the page's focused element takes the typing.
    bool hasText() const override { return false; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void returnKeyPressed() override;
    TextRange selectedRange() const override { return {}; }
    void setSelectedRange(TextRange) override {}
    void deleteForward() override;
    // The arrows go to the page; the page keeps its own caret and
    // selection, and its own edit commands (none of ours applies).
    void moveCursor(TextMovement movement, bool extendSelection) override;
    Rect caretRect() const override { return {}; }
    bool canPerformAction(EditAction) const override { return false; }
    bool performEditAction(EditAction) override { return false; }
    // A composition is the input method's until it commits (insertText).
    void setMarkedText(const std::string& text, size_t) override { markedText_ = text; }
    const std::string& markedText() const override { return markedText_; }

    // ---- ScrollWheelTarget
    void scrollWheel(Point location, double dx, double dy) override;

protected:
    void boundsSizeDidChange(Size oldSize) override;

private:
    const Touch* trackedTouch(const std::vector<Touch>& touches) const;

    double pageScale_;
    std::unique_ptr<WebEngine> engine_;
    // Lets the engine's picture observer reach this view while it lives.
    std::shared_ptr<WebView*> self_;
    bool tracking_ = false;
    int trackedTouchId_ = 0;
    std::string markedText_;
};

} // namespace platform
