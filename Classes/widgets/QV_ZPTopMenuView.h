#pragma once

#include "Color.h"
#include "Geometry.h"
#include "ImageView.h"
#include "ZPSelector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

class QV_ZPBadgeView;

// A row of equal-width menu buttons on the pictures "menu_bg" (normal),
// "menu_bg_press" (pressed) and "menu_bg_bingo" (selected), each with an
// unread badge near its top right corner and, on request, a small extra
// button ("menu_normal" / "menu_press") inside it. Items are the menu's
// width over their count wide, cut to whole points; item i is tagged i.
//
// initWithFrame() takes the titles and builds the buttons once (at most
// kMaxItems; more are dropped with a log line). A tap selects the item
// alone and performs qv_onClick on the delegate (held weakly) with the
// button, in a later main-loop task, when the delegate answers it.
//
// Main thread only.
class QV_ZPTopMenuView : public platform::ImageView {
public:
    static constexpr size_t kMaxItems = 20;
    static constexpr double kTitleFontSize = 13;
    // The badge's left edge is this far in from the item's right edge.
    static constexpr double kBadgeRightInset = 18;
    static constexpr double kBadgeTop = 2;
    // The extra button: its left edge this far in from the item's right
    // edge, its top and its side.
    static constexpr double kMoreBtnRightInset = 25;
    static constexpr double kMoreBtnTop = 17;
    static constexpr double kMoreBtnSide = 10;
    static constexpr const char* kBackgroundImage = "menu_bg";
    static constexpr const char* kBackgroundPressImage = "menu_bg_press";
    static constexpr const char* kBackgroundSelectedImage = "menu_bg_bingo";
    static constexpr const char* kMoreImage = "menu_normal";
    static constexpr const char* kMorePressImage = "menu_press";
    static platform::Color titleColor() { return platform::Color::fromRgb(0x2D2F32); } // 45, 47, 50
    static platform::Color selectedTitleColor() { return platform::Color::redColor(); }

    // A clear menu with one button per title.
    static std::shared_ptr<QV_ZPTopMenuView> initWithFrame(const platform::Rect& frame,
                                                           std::vector<std::string> items);

    explicit QV_ZPTopMenuView(const platform::Rect& frame);
    ~QV_ZPTopMenuView() override;
    std::string className() const override { return "QV_ZPTopMenuView"; }

    // Per item: 1 once it was given an extra button.
    std::array<uint8_t, kMaxItems> showMore{};
    // The badge of each item, in item order.
    std::vector<std::shared_ptr<QV_ZPBadgeView>> arrayBage;
    // The selected item, -1 for none.
    int32_t qv_selected = -1;
    std::weak_ptr<ZPSelectorTarget> qv_delegate;
    // The titles the buttons were built from.
    std::vector<std::string> qv_items;
    std::vector<std::shared_ptr<platform::Button>> qv_arrayBtns;
    // The delegate's method for a tap; its argument is the item button.
    ZPDelegateSelector qv_onClick;

    // An item's tap (see above).
    void onClick(platform::Button& button);
    // No item selected; qv_selected -1.
    void QV_unSelectAll();
    // That item selected alone; an index outside the items leaves none
    // selected.
    void QV_selectOne(int32_t index);
    // That item's title, and its badge text (QV_ZPBadgeView's); an index
    // outside the items is ignored.
    void QV_setTitle(int32_t index, const std::string& title);
    void QV_setBadge(int32_t index, const std::string& title);
    // Gives that item the extra button, whose tap performs `onSelected` on
    // the delegate of this moment with the extra button, in a later
    // main-loop task; asked again, the new button replaces the old one.
    // An index outside the items is ignored.
    void QV_showMore(int32_t index, ZPDelegateSelector onSelected);

    // The extra button of an item, or null.
    std::shared_ptr<platform::Button> moreButton(int32_t index) const;

private:
    void build();
    platform::Button* buttonAt(int32_t index) const;

    std::array<std::shared_ptr<platform::Button>, kMaxItems> moreBtns_{};
};
