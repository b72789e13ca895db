#pragma once

#include "Color.h"
#include "Geometry.h"
#include "PresentationListItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class View;

struct EditMenuItem {
    std::string title;
    std::function<void()> action;
};

// The small dark menu of commands (copy, forward, delete...) shown over a
// rectangle of a view: above it, or below when there is no room above. One
// edit menu shows at a time; showing one hides the other. Choosing an item
// hides the menu and then runs the item's action; a touch anywhere else
// hides it.
class EditMenu : public PresentationListItem, public std::enable_shared_from_this<EditMenu> {
public:
    static constexpr double kHeight = 36;

    explicit EditMenu(std::vector<EditMenuItem> items = {});
    ~EditMenu() override;
    static std::shared_ptr<EditMenu> make(std::vector<EditMenuItem> items);

    const std::vector<EditMenuItem>& menuItems() const { return items_; }
    // The height of the menu's row (kHeight unless set) and the fill of an
    // item while it is pressed (none unless set); for the next showing.
    double itemHeight() const { return itemHeight_; }
    void setItemHeight(double height) { itemHeight_ = height > 0 ? height : kHeight; }
    std::optional<Color> highlightColor() const { return highlightColor_; }
    void setHighlightColor(std::optional<Color> color) { highlightColor_ = color; }
    // The menu's panel in window coordinates while shown.
    Rect menuFrameInWindow() const { return panelFrame_; }
    void setMenuItems(std::vector<EditMenuItem> items) { items_ = std::move(items); }
    // Runs each time the shown menu goes away: after the chosen item's
    // action, or when it is dismissed without a choice.
    std::function<void()> onHidden;

    // `targetRect` is in the view's coordinates.
    void showInView(const View& view, Rect targetRect);
    bool isVisible() const { return isShown(); }
    // The target rectangle in window coordinates while shown.
    Rect targetRectInWindow() const { return target_; }
    // The menu shown now, or null.
    static std::shared_ptr<EditMenu> current();

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::EditMenu; }
    std::vector<std::string> buttonTitles() const override;
    using PresentationListItem::answer;
    bool answer(size_t index) override;
    void dismiss() override;
    // The back key hides the menu, as a touch elsewhere does.
    bool handleBack() override {
        if (!isShown()) return false;
        dismiss();
        return true;
    }

private:
    std::vector<EditMenuItem> items_;
    Rect target_;
    Rect panelFrame_;
    double itemHeight_ = kHeight;
    std::optional<Color> highlightColor_;
};

using EditMenuRef = std::shared_ptr<EditMenu>;

} // namespace platform
