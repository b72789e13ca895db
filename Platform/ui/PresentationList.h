#pragma once

#include "PresentationListItem.h"

#include <memory>
#include <vector>

namespace platform {

class View;
class Window;

// Posted (no object) whenever an item enters or leaves the list.
inline constexpr const char* kPresentationListDidChangeNotification = "PresentationListDidChangeNotification";

// What is shown over the screens, in show order: alerts, sheets, edit
// menus, toasts and progress indicators. The list holds each item until it
// is answered or dismissed.
class PresentationList {
public:
    static PresentationList& shared();

    const std::vector<PresentationListItemRef>& items() const { return items_; }
    // The items of these kinds, in show order.
    std::vector<PresentationListItemRef> itemsOfKind(std::initializer_list<PresentationKind> kinds) const;
    // Alerts, action sheets and edit menus: the items a person answers.
    std::vector<PresentationListItemRef> answerableItems() const;
    // The last shown answerable item, or null.
    PresentationListItemRef topAnswerableItem() const;
    bool contains(const PresentationListItem& item) const;

    void add(PresentationListItemRef item);
    void remove(const PresentationListItem& item);

    // Adds a screen's view to the window below every shown item's view, so
    // that alerts, menus and toasts stay on top.
    static void insertContentView(Window& window, const std::shared_ptr<View>& view);
    // Whether the view is the view of a listed item.
    bool isItemView(const View& view) const;

    // Dismisses everything and empties the list.
    void resetForTesting();

private:
    std::vector<PresentationListItemRef> items_;
};

} // namespace platform
