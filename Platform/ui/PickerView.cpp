/*
 * Shows columns of rows as wheels, with row counts cached from the data source and one selected
 * row per column. ensureLoaded() fills the cache on first need, and numberOfComponents() merely
 * reads its size, so methods load before they ask it. A touch picks a column, a drag changes only
 * dragOffset_, and the lift turns that offset or the tapped position into a new selection and
 * reports it. Drawing places rows through rectForRow(), which adds the live offset.
 */
#include "PickerView.h"

#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

PickerView::PickerView(Rect frame) : View(frame) {
    // A frame without a height gets the default one, keeping its origin and width.
    if (frame.size.height <= 0) setFrame(Rect(frame.origin, Size{frame.size.width, kDefaultHeight}));
    setClipsToBounds(true);
}

PickerView::~PickerView() = default;

void PickerView::ensureLoaded() const {
    if (loaded_) return;
    // Set before the hooks run, so a hook that calls back into the picker does not start loading
    // again; it sees the previous components_.
    loaded_ = true;
    auto& self = const_cast<PickerView&>(*this);
    int count = dataSource_.numberOfComponents ? std::max(0, dataSource_.numberOfComponents(self)) : 0;
    // Built aside because the old components_ still supplies the selections to keep.
    std::vector<Component> fresh(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        Component& comp = fresh[static_cast<size_t>(c)];
        comp.rows = dataSource_.numberOfRows ? std::max(0, dataSource_.numberOfRows(self, c)) : 0;
        int kept = c < static_cast<int>(components_.size()) ? components_[static_cast<size_t>(c)].selected : 0;
        // A kept selection of 7 becomes 4 when the column now has 5 rows; a new or empty column
        // starts at 0.
        comp.selected = comp.rows > 0 ? std::clamp(kept, 0, comp.rows - 1) : 0;
    }
    components_ = std::move(fresh);
}

void PickerView::reloadAllComponents() {
    loaded_ = false;
    ensureLoaded();
    setNeedsDisplay();
}

// Asks again for this column's row count only; the number of columns and the other selections
// stay.
void PickerView::reloadComponent(int component) {
    ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return;
    Component& comp = components_[static_cast<size_t>(component)];
    comp.rows = dataSource_.numberOfRows ? std::max(0, dataSource_.numberOfRows(*this, component)) : 0;
    comp.selected = comp.rows > 0 ? std::clamp(comp.selected, 0, comp.rows - 1) : 0;
    setNeedsDisplay();
}

int PickerView::numberOfRowsInComponent(int component) const {
    ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return 0;
    return components_[static_cast<size_t>(component)].rows;
}

std::string PickerView::titleForRow(int row, int component) {
    // An out-of-range component counts as having 0 rows, so this test rejects it too and the hook
    // is asked only about existing rows.
    if (row < 0 || row >= numberOfRowsInComponent(component) || !delegate_.titleForRow) return {};
    return delegate_.titleForRow(*this, row, component);
}

double PickerView::rowHeightForComponent(int component) {
    double h = delegate_.rowHeightForComponent ? delegate_.rowHeightForComponent(*this, component) : 0;
    // Callers divide by this height, so it must stay above zero.
    return h > 0 ? h : kDefaultRowHeight;
}

// The animated flag has no effect: the new row is in place at once.
void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return;
    Component& comp = components_[static_cast<size_t>(component)];
    if (comp.rows <= 0) return;
    comp.selected = std::clamp(row, 0, comp.rows - 1);
    setNeedsDisplay();
}

int PickerView::selectedRowInComponent(int component) const {
    ensureLoaded();
    if (component < 0 || component >= numberOfComponents()) return -1;
    const Component& comp = components_[static_cast<size_t>(component)];
    return comp.rows > 0 ? comp.selected : -1;
}

Rect PickerView::componentRect(int component) {
    ensureLoaded();
    int n = numberOfComponents();
    if (component < 0 || component >= n) return {};
    Rect b = bounds();
    std::vector<double> widths(static_cast<size_t>(n), b.width() / n);
    if (delegate_.widthForComponent) {
        for (int c = 0; c < n; ++c) widths[static_cast<size_t>(c)] = std::max(0.0, delegate_.widthForComponent(*this, c));
    }
    double total = 0;
    for (double w : widths) total += w;
    // The columns are centred as a group: widths 100 and 60 in bounds 320 wide start at 80 and
    // 180.
    double x = b.midX() - total / 2;
    for (int c = 0; c < component; ++c) x += widths[static_cast<size_t>(c)];
    return Rect(x, b.minY(), widths[static_cast<size_t>(component)], b.height());
}

Rect PickerView::selectionBand() {
    Rect b = bounds();
    // The first column's row height sets the band for the whole picker.
    double h = rowHeightForComponent(0);
    return Rect(b.minX(), b.midY() - h / 2, b.width(), h);
}

Rect PickerView::rectForRow(int row, int component) {
    Rect column = componentRect(component);
    // An unknown component yields an empty column, so this also guards the index into components_
    // below.
    if (column.isEmpty()) return {};
    double h = rowHeightForComponent(component);
    double offset = dragging_ && component == trackedComponent_ ? dragOffset_ : 0;
    int selected = components_[static_cast<size_t>(component)].selected;
    // With a height of 216, rows of 32 and row 2 selected, row 2 starts at 108 - 16 = 92 and row 3
    // at 124; a drag of -10 moves row 3 to 114.
    double y = bounds().midY() - h / 2 + (row - selected) * h + offset;
    return Rect(column.minX(), y, column.width(), h);
}

Size PickerView::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 320, kDefaultHeight}; }

void PickerView::layoutSubviews() { ensureLoaded(); }

void PickerView::setFont(Font f) {
    font_ = std::move(f);
    setNeedsDisplay();
}

void PickerView::setTextColor(Color c) {
    textColor_ = c;
    setNeedsDisplay();
}

int PickerView::componentAt(Point p) {
    for (int c = 0; c < numberOfComponents(); ++c) {
        Rect r = componentRect(c);
        // The right edge is excluded, so a point on a shared border belongs to the column on its
        // right. Points beside the columns give -1, and the touch is then ignored.
        if (p.x >= r.minX() && p.x < r.maxX()) return c;
    }
    return -1;
}

void PickerView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    Point p = touches.front().locationIn(*this);
    trackedComponent_ = componentAt(p);
    touchStart_ = p;
    dragOffset_ = 0;
    dragging_ = false;
}

void PickerView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty() || trackedComponent_ < 0) return;
    Point p = touches.front().locationIn(*this);
    double dy = p.y - touchStart_.y;
    // Once past the slop the touch stays a drag, even if the finger comes back to where it
    // started.
    if (!dragging_ && std::abs(dy) > kDragSlop) dragging_ = true;
    if (!dragging_) return;
    const Component& comp = components_[static_cast<size_t>(trackedComponent_)];
    double h = rowHeightForComponent(trackedComponent_);
    // The wheel stops half a row past its first and last rows.
    double most = (comp.selected + 0.5) * h;
    double least = -(comp.rows - 1 - comp.selected + 0.5) * h;
    // In a column without rows the lower limit comes out at +16; bringing it to 0 keeps the
    // resting position within the range.
    dragOffset_ = std::clamp(dy, std::min(least, 0.0), std::max(most, 0.0));
    setNeedsDisplay();
}

void PickerView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty() || trackedComponent_ < 0) return;
    int component = trackedComponent_;
    Component& comp = components_[static_cast<size_t>(component)];
    double h = rowHeightForComponent(component);
    int target = comp.selected;
    if (dragging_) {
        // Dragging down brings earlier rows to the middle, hence the minus: 40 points over rows of
        // 32 rounds to 1 row back.
        target = comp.selected - static_cast<int>(std::lround(dragOffset_ / h));
    } else {
        Point p = touches.front().locationIn(*this);
        double fromBand = p.y - (bounds().midY() - h / 2);
        // Counts rows from the band's top edge. With the band at 92, a tap at 130 gives floor(38 /
        // 32) = 1, the next row; one at 80 gives -1, the previous row, where truncation would give
        // 0.
        target = comp.selected + static_cast<int>(std::floor(fromBand / h));
        // A tap beyond the first or last row keeps the selection instead of jumping to the nearest
        // end.
        if (target < 0 || target >= comp.rows) target = comp.selected;
    }
    // Tracking is cleared before the choice is reported, so a hook that asks for row positions
    // gets the settled wheel.
    trackedComponent_ = -1;
    dragging_ = false;
    dragOffset_ = 0;
    setNeedsDisplay();
    if (comp.rows <= 0) return;
    // A drag to the half-row overshoot can round past the end: from row 1, 48 / 32 = 1.5 rounds to
    // 2 and gives -1, clamped to 0.
    target = std::clamp(target, 0, comp.rows - 1);
    if (target == comp.selected) return;
    comp.selected = target;
    // Comes last because the hook may reload the picker, which replaces components_ and leaves
    // comp dangling.
    userDidSelectRow(target, component);
}

// The wheel falls back to the row selected before the touch, and the delegate hears nothing.
void PickerView::touchesCancelled(const std::vector<Touch>&) {
    trackedComponent_ = -1;
    dragging_ = false;
    dragOffset_ = 0;
    setNeedsDisplay();
}

void PickerView::userDidSelectRow(int row, int component) {
    if (delegate_.didSelectRow) delegate_.didSelectRow(*this, row, component);
}

void PickerView::draw(Canvas& canvas, const Rect& bounds) {
    ensureLoaded();
    double half = bounds.height() / 2;
    for (int c = 0; c < numberOfComponents(); ++c) {
        Rect column = componentRect(c);
        double h = rowHeightForComponent(c);
        const Component& comp = components_[static_cast<size_t>(c)];
        // Only the rows that can show.
        int reach = static_cast<int>(std::ceil(half / h)) + 2;
        int first = std::max(0, comp.selected - reach), last = std::min(comp.rows - 1, comp.selected + reach);
        canvas.save();
        // Keeps a column's titles out of its neighbours; the restore() after the rows lifts the
        // clip before the next column.
        canvas.clipToRect(column);
        for (int row = first; row <= last; ++row) {
            Rect r = rectForRow(row, c);
            // 0 in the middle of the picker and 1 at its top or bottom edge.
            double distance = std::abs(r.midY() - bounds.midY()) / std::max(1.0, half);
            if (distance >= 1.2) continue;
            TextLayout::Options options;
            options.font = font_;
            // With a height of 216, a row 32 points off the middle has distance 0.3 and about 75%
            // of the text's alpha; the fade stops at 15%.
            options.color = textColor_.withAlpha(textColor_.alpha * std::max(0.15, 1 - distance * 0.85));
            // Leaves 4 points free on each side, matching the offset in drawText(), and stays
            // positive in a very narrow column.
            options.maxWidth = std::max(1.0, r.width() - 8);
            options.maxLines = 1;
            options.alignment = TextAlignment::Center;
            options.lineBreakMode = LineBreakMode::TruncateTail;
            TextLayout layout(titleForRow(row, c), options);
            canvas.drawText(layout, Point{r.minX() + 4, r.midY() - layout.size().height / 2});
        }
        canvas.restore();
    }
    // Drawn after the titles, so the band's two half-point lines lie over them and run across all
    // columns.
    Rect band = selectionBand();
    Color line = Color::white(0.78);
    canvas.fillRect(Rect(band.minX(), band.minY(), band.width(), 0.5), line);
    canvas.fillRect(Rect(band.minX(), band.maxY() - 0.5, band.width(), 0.5), line);
}

std::string PickerView::visibleText() const {
    ensureLoaded();
    // The title hook takes a non-const picker, while this method is const.
    auto& self = const_cast<PickerView&>(*this);
    std::string out;
    for (int c = 0; c < numberOfComponents(); ++c) {
        // The separator is added even when a column has no title to show, so an empty middle
        // column leaves two spaces in a row.
        if (c) out += " ";
        int row = selectedRowInComponent(c);
        if (row >= 0) out += self.titleForRow(row, c);
    }
    return out;
}

} // namespace platform
