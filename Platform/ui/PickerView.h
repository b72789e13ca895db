#pragma once

#include "Font.h"
#include "View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class PickerView;

// Where a picker's columns and rows come from. A missing hook counts as
// zero components or zero rows.
struct PickerViewDataSource {
    std::function<int(PickerView&)> numberOfComponents;
    std::function<int(PickerView&, int component)> numberOfRows;
};

// What a picker asks about drawing and tells about choices. Every hook is
// optional: titles default to empty, widths share the bounds equally, rows
// are kDefaultRowHeight high.
struct PickerViewDelegate {
    std::function<std::string(PickerView&, int row, int component)> titleForRow;
    std::function<double(PickerView&, int component)> widthForComponent;
    std::function<double(PickerView&, int component)> rowHeightForComponent;
    // After a person chose a row (by a drag that settled or by a tap on a
    // row); not after selectRow().
    std::function<void(PickerView&, int row, int component)> didSelectRow;
};

// Columns of rows on wheels: in each component the selected row sits in a
// band across the middle and the others above and below it, fading out.
// A vertical drag in a component turns its wheel; when the finger lifts the
// row nearest the middle becomes selected. A tap on a row selects it.
class PickerView : public View {
public:
    static constexpr double kDefaultRowHeight = 32;
    static constexpr double kDefaultHeight = 216;
    // How far a finger moves before a touch turns the wheel.
    static constexpr double kDragSlop = 4;

    explicit PickerView(Rect frame = {});
    ~PickerView() override;
    std::string className() const override { return "PickerView"; }

    PickerViewDataSource& dataSource() { return dataSource_; }
    PickerViewDelegate& delegate() { return delegate_; }

    // Asks the data source again; selections are kept where still valid.
    void reloadAllComponents();
    void reloadComponent(int component);

    int numberOfComponents() const { return static_cast<int>(components_.size()); }
    int numberOfRowsInComponent(int component) const;
    std::string titleForRow(int row, int component);
    double rowHeightForComponent(int component);

    // Selects without telling the delegate (the row is clamped into range).
    void selectRow(int row, int component, bool animated = false);
    // -1 for a component without rows or out of range.
    int selectedRowInComponent(int component) const;

    // In own coordinates: a component's column, the band the selected rows
    // sit in, and where a row is drawn now.
    Rect componentRect(int component);
    Rect selectionBand();
    Rect rectForRow(int row, int component);

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    // The selected rows' titles, separated by spaces.
    std::string visibleText() const override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c);

protected:
    // A row was chosen by touch; the default tells the delegate.
    virtual void userDidSelectRow(int row, int component);

private:
    struct Component {
        int rows = 0;
        int selected = 0;
    };
    void ensureLoaded() const;
    int componentAt(Point p);
    void finishDrag();

    PickerViewDataSource dataSource_;
    PickerViewDelegate delegate_;
    mutable std::vector<Component> components_;
    mutable bool loaded_ = false;
    Font font_ = Font::systemFont(21);
    Color textColor_ = Color::blackColor();
    // The touch being tracked.
    int trackedComponent_ = -1;
    Point touchStart_;
    double dragOffset_ = 0; // points the wheel has turned (down is positive)
    bool dragging_ = false;
};

} // namespace platform
