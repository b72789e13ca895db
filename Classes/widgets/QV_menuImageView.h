#pragma once

#include "Font.h"
#include "ImageView.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
} // namespace platform

// A row of title buttons on stretchable backgrounds, like a segmented
// control: the first on "title_button_left", the last on
// "title_button_right", those between on "title_button_middle" (each with
// its "_press" picture when selected), all of equal width (the frame's
// width divided by the count, cut to whole points), 30 points high and
// centred vertically.
//
// A tap unselects every button, selects the tapped one when showSelected,
// records its index in `selected` and performs `onClick` on the delegate
// (held weakly) with the button, in a later main-loop task, when the
// delegate answers it. selectOne() selects any button, the last included.
//
// initWithFrame() lays out the items it has (none yet, so nothing); give it
// items afterwards with reset(), `items = ...`, draw(). Main thread only.
class QV_menuImageView : public platform::ImageView {
public:
    static constexpr double kButtonHeight = 30;
    static constexpr double kCapSize = 6;
    static constexpr double kDefaultFontSize = 13;
    // The font of the two room-list titles.
    static constexpr double kRoomTitleFontSize = 16;
    static constexpr const char* kMyRoomKey = "ZP_MyRoom";
    static constexpr const char* kAllRoomKey = "ZP_AllRoom";
    static constexpr const char* kLeftImage = "title_button_left";
    static constexpr const char* kLeftPressImage = "title_button_left_press";
    static constexpr const char* kMiddleImage = "title_button_middle";
    static constexpr const char* kMiddlePressImage = "title_button_middle_press";
    static constexpr const char* kRightImage = "title_button_right";
    static constexpr const char* kRightPressImage = "title_button_right_press";

    static std::shared_ptr<QV_menuImageView> initWithFrame(const platform::Rect& frame);

    // Use initWithFrame(): the buttons are added once the view is owned.
    explicit QV_menuImageView(const platform::Rect& frame);
    ~QV_menuImageView() override;
    std::string className() const override { return "QV_menuImageView"; }

    // The buttons, in item order (the tag is the index).
    std::vector<std::shared_ptr<platform::Button>> arrayBtns;
    bool showSelected = false;
    // The selected button's index, -1 for none.
    int32_t selected = -1;
    std::weak_ptr<ZPSelectorTarget> delegate;
    std::vector<std::string> items;
    // The titles' font; the 13-point system font when none is set.
    std::optional<platform::Font> menuFont;
    // The delegate's method for a tap; its argument is the button.
    const ZPDelegateSelector& onClick() const { return onClick_; }
    void setOnClick(ZPDelegateSelector selector) { onClick_ = std::move(selector); }
    // Kept for owners; the view does not read them.
    int32_t type = 0;
    int32_t offset = 0;
    int32_t itemWidth = 0;

    // Adds one button per item (nothing without items).
    void draw();
    using platform::ImageView::draw;
    // A button's tap (see above).
    void onClick(platform::Button& button);
    void unSelectAll();
    // Selects button k alone; an index outside the buttons selects none.
    void selectOne(int32_t k);
    // Button k's title; an index outside the buttons is ignored.
    void setTitle(int32_t k, const std::string& title);
    // Forgets the buttons and removes every subview.
    void reset();

    // A button with the frame, the title (black, white when selected) in
    // the font (each when given), the two named pictures stretchable with
    // 6-point caps as its normal and selected backgrounds (each when
    // named), and the action for a tap.
    static std::shared_ptr<platform::Button>
    QV_create_QVButtonWithRect(const platform::Rect& frame, const std::string& title,
                               const std::optional<platform::Font>& titleFont, const std::string& normal,
                               const std::string& selectedImage, const ZPSelector<platform::Button>& action);

private:
    ZPDelegateSelector onClick_;
};
