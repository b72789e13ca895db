#pragma once

#include "Control.h"
#include "Font.h"

#include <string>
#include <vector>

namespace platform {

// A row of equally wide segments with titles, one of them selected. A tap
// on another segment selects it and sends ValueChanged; a tap on the
// selected one does nothing (unless the control is momentary, when every
// tap sends ValueChanged and nothing stays selected).
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {}, Rect frame = {});
    ~SegmentedControl() override;
    std::string className() const override { return "SegmentedControl"; }

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegment(int index) const;
    void setTitle(std::string title, int index);
    // Inserts at `index` (clamped into 0...count); a selection at or after
    // it moves along.
    void insertSegment(std::string title, int index);
    void removeSegment(int index);
    void removeAllSegments();

    // kNoSegment when none is; setting sends nothing. An index out of range
    // selects none.
    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }
    // The segment tapped last while momentary.
    int lastTappedSegment() const { return lastTapped_; }

    Color tintColor() const { return tint_; }
    void setTintColor(Color c);
    const Font& font() const { return font_; }
    void setFont(Font f);

    // A segment's rectangle in own coordinates, and the segment at a point
    // (kNoSegment outside).
    Rect segmentRect(int index) const;
    int segmentAt(Point p) const;

    Size sizeThatFits(Size size) const override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    // The titles, separated by " | ".
    std::string visibleText() const override;

protected:
    void endTracking(Point location, bool inside) override;

private:
    std::vector<std::string> titles_;
    int selected_ = kNoSegment;
    int lastTapped_ = kNoSegment;
    bool momentary_ = false;
    Color tint_ = Color::fromRgb(0x007AFF);
    Font font_ = Font::systemFont(13);
};

} // namespace platform
