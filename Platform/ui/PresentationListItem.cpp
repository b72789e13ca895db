/*
 * Ties an item's shown state, its view and its place in the shared list together, so that entering
 * and leaving change them as one.
 */
#include "PresentationListItem.h"

#include "PresentationList.h"
#include "Window.h"

#include <algorithm>

namespace platform {

PresentationListItem::~PresentationListItem() = default;

bool PresentationListItem::answer(const std::string& buttonTitle) {
    const std::vector<std::string> titles = buttonTitles();
    auto it = std::find(titles.begin(), titles.end(), buttonTitle);
    if (it == titles.end()) return false;
    return answer(static_cast<size_t>(it - titles.begin()));
}

void PresentationListItem::enterList(std::shared_ptr<PresentationListItem> self, std::shared_ptr<View> view,
                                     Window* window, bool fill) {
    if (view && window) {
        if (fill) {
            view->setFrame(window->bounds());
            view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        }
        // The view joins the window before the item is listed, so observers of the list find it
        // already in place.
        window->addSubview(view);
    }
    enterListOnly(std::move(self), std::move(view));
}

void PresentationListItem::enterListOnly(std::shared_ptr<PresentationListItem> self, std::shared_ptr<View> view) {
    view_ = std::move(view);
    shown_ = true;
    PresentationList::shared().add(std::move(self));
}

void PresentationListItem::leaveList() {
    if (!shown_) return;
    // Cleared first, so that a nested call returns at the test above.
    shown_ = false;
    std::shared_ptr<View> view = std::move(view_);
    if (view) view->removeFromSuperview();
    // Comes last: the list may hold the final reference to this item, so no member may be touched
    // after it.
    PresentationList::shared().remove(*this);
}

} // namespace platform
