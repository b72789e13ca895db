#pragma once

#include "Color.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class GestureRecognizer;
} // namespace platform

class QV_ZP_SelectMenuView;

// Told which row of the plus-button menu was tapped (0 the top one).
class ZPSelectMenuViewDelegate {
public:
    virtual ~ZPSelectMenuViewDelegate() = default;
    virtual void didMenuView(QV_ZP_SelectMenuView& menu, int index) = 0;
};

// The plus-button menu: a full-screen layer dimmed to 30 % black with a
// white box of rows (corner radius 10) under the top-right corner, below the
// header bar. With icons the box is 145 points wide, 10 points in from the
// right edge, each icon at the row's left with its title beside it; without
// icons it is as wide as its longest title (by character count, measured in
// the 16-point system font) plus 24, 5 points in from the right edge, the
// titles centred. A row tap tells the delegate (held weakly) and closes the
// menu; with no delegate the menu stays, and a tap on the dim layer closes
// it. The creator sets `sels` and `delegate` and adds the menu to the
// window. Main thread only.
class QV_ZP_SelectMenuView : public platform::View {
public:
    static constexpr double kIconBoxWidth = 145;
    // The icon box's x is the screen width less this.
    static constexpr double kIconBoxInset = 155;
    static constexpr double kTitleBoxPadding = 24;
    static constexpr double kTitleBoxInset = 5;
    static constexpr double kMeasureFontSize = 16;
    static constexpr double kRowFontSize = 14;
    static constexpr double kBoxTopPadding = 12;
    static constexpr double kBoxCornerRadius = 10;
    static constexpr double kIconSize = 20;
    static constexpr double kIconLeft = 12;
    static constexpr double kIconTitleLeft = 44;
    static constexpr double kRuleHeight = 0.5;

    static platform::Color dimColor() { return platform::Color::blackColor().withAlpha(0.3); }
    static platform::Color titleColor() { return platform::Color::fromRgb(0x333333); }
    // (225, 228, 232) at 30 %.
    static platform::Color ruleColor() { return platform::Color::fromRgb(0xE1E4E8, 0.3); }

    // The menu over the whole screen: one row per title, each `cellHeight`
    // high, with the named icons by row (an empty list: no icons, fewer
    // names than titles leave the later rows without one).
    static std::shared_ptr<QV_ZP_SelectMenuView> initWithTitle(std::vector<std::string> titles,
                                                               std::vector<std::string> images, int64_t cellHeight);

    // Use initWithTitle(): the parts are added once the menu is owned.
    explicit QV_ZP_SelectMenuView(const platform::Rect& frame);
    ~QV_ZP_SelectMenuView() override;
    std::string className() const override { return "QV_ZP_SelectMenuView"; }

    std::weak_ptr<ZPSelectMenuViewDelegate> delegate;
    // The creator's names for its actions, one per row; only kept here.
    std::vector<std::string> sels;

    // A row's tap: the delegate hears the row's tag, then the menu goes.
    void didMenuViewCell(platform::GestureRecognizer& tap);
    // A tap on the dim layer.
    void hideMenuView();
    // Takes the menu out of its superview.
    void hide();
    // The back key closes the menu, as a tap on the dim layer does.
    bool handleBack() override {
        hide();
        return true;
    }

    const std::shared_ptr<platform::View>& box() const { return box_; }
    const std::vector<std::shared_ptr<platform::View>>& rows() const { return rows_; }

private:
    void build(const std::vector<std::string>& titles, const std::vector<std::string>& images, double rowHeight);

    std::shared_ptr<platform::View> box_;
    std::vector<std::shared_ptr<platform::View>> rows_;
};
