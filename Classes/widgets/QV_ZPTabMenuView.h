#pragma once

#include "Color.h"
#include "ImageView.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZPTabButton;

// The bar of equal-width tab buttons at the bottom of the main screen: a
// white bar with a hairline along its top and one ZPTabButton per tab,
// with one tab selected or none.
//
// Configure before building: make the bar, set qv_items, qv_imagesNormal,
// qv_imagesSelect (one entry per tab each), qv_delegate, qv_onDragout and
// qv_onClick, then call initWithFrame(), which builds the buttons once.
// A tap on a tab selects it alone and performs qv_onClick on the delegate
// with the button, in a later main-loop task. The buttons answer taps only
// when qv_onClick and the delegate were both there at the build.
//
// Main thread only.
class QV_ZPTabMenuView : public platform::ImageView {
public:
    static constexpr int32_t kButtonHeight = 49;
    static constexpr double kButtonTop = 7;
    static constexpr double kTopLineHeight = 0.5;
    static constexpr double kTitleFontSize = 10;
    static constexpr const char* kTitleFontName = "PingFangSC-Regular";
    static platform::Color textColor();         // 186, 195, 213
    static platform::Color selectedTextColor(); // 239, 60, 52

    QV_ZPTabMenuView();
    ~QV_ZPTabMenuView() override;
    std::string className() const override { return "QV_ZPTabMenuView"; }

    // Takes the frame and builds the bar: each tab is the screen's width
    // divided by the tab count wide, cut to whole points, so what the cut
    // leaves stays empty at the right end.
    void initWithFrame(const platform::Rect& frame);

    // A tab button was tapped: selects it alone, then tells the delegate.
    void onClick(ZPTabButton& button);
    // No tab selected; qv_selected -1.
    void qv_unSelectAll();
    // Selects that tab alone, without telling the delegate; an index
    // outside the tabs leaves none selected.
    void qv_selectOne(int32_t index);
    // That tab's title, and its badge text (ZPTabButton::setQv_bage); an
    // index outside the tabs is ignored.
    void qv_setTitle(int32_t index, const std::string& title);
    void qv_setBadge(int32_t index, const std::string& title);

    std::vector<std::string> qv_items;
    std::vector<std::string> qv_imagesNormal;
    std::vector<std::string> qv_imagesSelect;
    std::weak_ptr<ZPSelectorTarget> qv_delegate;
    // The delegate's method for a tab tap; its argument is the tab button.
    ZPDelegateSelector qv_onClick;
    // Handed to every tab button (see ZPTabButton).
    ZPDelegateSelector qv_onDragout;
    int32_t qv_height = kButtonHeight;
    // The selected tab, -1 for none.
    int64_t qv_selected = -1;
    // Kept for the owner; the bar does not read it.
    std::string qv_backgroundImageName;
    bool qv_isTabMenu = false;
    // One per tab, in tab order; the tag is the index.
    std::vector<std::shared_ptr<ZPTabButton>> arrayBtns;

private:
    ZPTabButton* buttonAt(int32_t index) const;
};
