#pragma once

#include "Control.h"

#include <string>

namespace platform {

// A row of dots, one per page, the current one highlighted, centred in the
// bounds. A tap right of the current dot goes one page on, left of it one
// page back, and sends ValueChanged when the page changed.
class PageControl : public Control {
public:
    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9; // between two dots

    explicit PageControl(Rect frame = {});
    ~PageControl() override;
    std::string className() const override { return "PageControl"; }

    int numberOfPages() const { return pages_; }
    // The current page is clamped into the new range.
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    // Clamped into 0...pages-1; sends nothing.
    void setCurrentPage(int page);
    // With a single page (or none) the control draws nothing and takes no
    // touches.
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool h);

    Color pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(Color c);
    Color currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(Color c);

    // The size the dots of `pages` take.
    static Size sizeForNumberOfPages(int pages);
    // A dot's rectangle in own coordinates.
    Rect dotRect(int page) const;

    Size sizeThatFits(Size size) const override;
    std::shared_ptr<View> hitTest(Point p) override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    // "page N of M", counting from 1 (empty without pages).
    std::string visibleText() const override;

protected:
    void endTracking(Point location, bool inside) override;

private:
    bool hidesNow() const { return hidesForSinglePage_ && pages_ <= 1; }

    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    Color dotTint_ = Color::white(0.75);
    Color currentTint_ = Color::fromRgb(0x007AFF);
};

} // namespace platform
