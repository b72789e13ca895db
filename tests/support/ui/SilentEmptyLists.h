#pragma once

// The lists a screen shows with no rows that do not say so: every table
// and grid under `root` that a person can see (neither it nor a view above
// it hidden or transparent, a part of it of some size in the window, not
// covered by another view)
// whose data as last loaded has no rows, and that shows neither its empty
// text nor a placeholder of its own (TableView::saysItIsEmpty,
// CollectionView::saysItIsEmpty). Each as "ClassName at (x, y, w, h)", in
// window points, in the driver's walking order.

#include "CollectionView.h"
#include "TableView.h"
#include "UiTestDriver.h"
#include "View.h"

#include <cmath>
#include <string>
#include <vector>

// The smallest side of a list's visible part that counts as shown.
inline constexpr double kSilentEmptyListMinSide = 24;

// Shown, and not covered: a touch at the middle of its visible part lands
// on it, on a view inside it or (a list that takes no touches) on a view
// it lies in, not on a view laid over it.
inline bool silentEmptyListIsSeen(const UiTestDriver& driver, const platform::View& view) {
    for (const platform::View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    const platform::Rect seen = driver.visibleFrame(view);
    if (seen.width() < kSilentEmptyListMinSide || seen.height() < kSilentEmptyListMinSide) return false;
    const auto hit = driver.viewAt(platform::Point(seen.midX(), seen.midY()));
    if (!hit) return false;
    for (const platform::View* v = hit.get(); v; v = v->superview().get())
        if (v == &view) return true;
    for (const platform::View* v = view.superview().get(); v; v = v->superview().get())
        if (v == hit.get()) return true;
    return false;
}

inline std::vector<std::string> silentEmptyLists(const UiTestDriver& driver, platform::View& root) {
    driver.window().layoutIfNeeded();
    std::vector<std::string> found;
    std::vector<platform::View*> pending{&root};
    std::vector<platform::View*> order;
    while (!pending.empty()) {
        platform::View* view = pending.back();
        pending.pop_back();
        order.push_back(view);
        const auto& children = view->subviews();
        for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
    }
    for (platform::View* view : order) {
        bool silent = false;
        if (auto* table = dynamic_cast<platform::TableView*>(view))
            silent = table->hasNoRows() && !table->saysItIsEmpty();
        else if (auto* grid = dynamic_cast<platform::CollectionView*>(view))
            silent = grid->hasNoItems() && !grid->saysItIsEmpty();
        if (!silent || !silentEmptyListIsSeen(driver, *view)) continue;
        const platform::Rect r = driver.visibleFrame(*view);
        found.push_back(view->className() + " at (" + std::to_string(std::lround(r.x())) + ", " +
                        std::to_string(std::lround(r.y())) + ", " + std::to_string(std::lround(r.width())) + ", " +
                        std::to_string(std::lround(r.height())) + ")");
    }
    return found;
}
