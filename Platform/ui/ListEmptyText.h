#pragma once

#include "Geometry.h"

#include <memory>
#include <string>

namespace platform {

class Label;
class View;

// What a list says while it has no rows: a line in grey across the list
// and, under it, an optional second line naming the way to fill it. Both
// wrap at the list's width less the margins and ignore touches, so pulls
// and taps reach the list. A TableView and a CollectionView hold one each
// and show it from their layout while their data as last loaded has no
// rows; a list given no text shows nothing. Main thread only.
class ListEmptyText {
public:
    static constexpr double kMargin = 24;
    // The first line's top, below the list's own top part (its header).
    static constexpr double kGapAbove = 48;
    static constexpr double kLineGap = 8;
    static constexpr double kTextSize = 16;
    static constexpr double kHintSize = 14;

    ListEmptyText();
    ~ListEmptyText();
    ListEmptyText(const ListEmptyText&) = delete;
    ListEmptyText& operator=(const ListEmptyText&) = delete;

    // Both empty: the list says nothing.
    void set(std::string text, std::string hint);
    const std::string& text() const { return text_; }
    const std::string& hint() const { return hint_; }
    bool isSet() const { return !text_.empty() || !hint_.empty(); }
    // A placeholder of the list's own is up: the lines stay hidden.
    void setSuppressed(bool suppressed) { suppressed_ = suppressed; }
    bool isSuppressed() const { return suppressed_; }

    // Shows the lines in `list` (in its content coordinates, from `top`
    // down) while `empty`, else hides them.
    void update(View& list, bool empty, double top);
    // The lines are in the list now.
    bool isShown() const;
    // The lines while shown, else null.
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& hintLabel() const { return hintLabel_; }

private:
    void remove();

    std::string text_;
    std::string hint_;
    bool suppressed_ = false;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> hintLabel_;
};

} // namespace platform
