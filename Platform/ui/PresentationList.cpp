/*
 * Keeps the shared, ordered list of what is shown over the screens and posts a notification when
 * add() or remove() changes it. Items are told apart by address, and new ones go to the end, so
 * the last match is the latest shown. insertContentView() uses the listed items' views to find
 * where an ordinary view belongs in a window.
 */
#include "PresentationList.h"

#include "NotificationCenter.h"
#include "Window.h"

#include <algorithm>

namespace platform {

PresentationList& PresentationList::shared() {
    static PresentationList list;
    return list;
}

std::vector<PresentationListItemRef> PresentationList::itemsOfKind(
    std::initializer_list<PresentationKind> kinds) const {
    std::vector<PresentationListItemRef> out;
    for (const auto& item : items_) {
        if (std::find(kinds.begin(), kinds.end(), item->kind()) != kinds.end()) out.push_back(item);
    }
    return out;
}

std::vector<PresentationListItemRef> PresentationList::answerableItems() const {
    return itemsOfKind({PresentationKind::Alert, PresentationKind::ActionSheet, PresentationKind::EditMenu});
}

PresentationListItemRef PresentationList::topAnswerableItem() const {
    auto items = answerableItems();
    return items.empty() ? nullptr : items.back();
}

bool PresentationList::contains(const PresentationListItem& item) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i.get() == &item; });
}

void PresentationList::add(PresentationListItemRef item) {
    // A second add() of a listed item changes nothing and posts nothing; the item keeps its place.
    if (!item || contains(*item)) return;
    items_.push_back(std::move(item));
    NotificationCenter::defaultCenter().post(kPresentationListDidChangeNotification);
}

void PresentationList::remove(const PresentationListItem& item) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i.get() == &item; });
    if (it == items_.end()) return;
    // The item may be destroyed with its entry; keep it until the
    // observers have heard.
    PresentationListItemRef keep = *it;
    items_.erase(it);
    NotificationCenter::defaultCenter().post(kPresentationListDidChangeNotification);
}

bool PresentationList::isItemView(const View& view) const {
    return std::any_of(items_.begin(), items_.end(),
                       [&](const auto& i) { return i->presentationView().get() == &view; });
}

void PresentationList::insertContentView(Window& window, const std::shared_ptr<View>& view) {
    const PresentationList& list = shared();
    const auto& subviews = window.subviews();
    for (const auto& sub : subviews) {
        // The first match is the lowest item view in the window, so going below it puts the new
        // view below the others too. The view being placed is skipped, as it cannot be its own
        // reference.
        if (sub != view && list.isItemView(*sub)) {
            window.insertSubviewBelow(view, sub);
            // Leaves the loop at once, since the insertion may change the subviews being walked.
            return;
        }
    }
    window.addSubview(view);
}

void PresentationList::resetForTesting() {
    // Works on a copy because dismissing an item may take it out of items_ during the loop. The
    // newest goes first.
    auto items = items_;
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)->dismiss();
    items_.clear();
}

} // namespace platform
