#pragma once

#include "Color.h"
#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform

class QV_ZPMenuView;

// Told which button of the title-button bar was tapped (0 the leftmost).
class ZPMenuViewDelegate {
public:
    virtual ~ZPMenuViewDelegate() = default;
    virtual void didMenuView(QV_ZPMenuView& menu, int index) = 0;
};

// A dark horizontal bar of title buttons (each with an optional icon before
// its title) that grows leftwards from 44 points left of the right screen
// edge at the anchor's height (the anchor's x is not used), each button as
// wide as its title plus 32 (46 with an icon), split by thin rules; the
// bar's width is a whole number of points. A tap on a button, while the
// delegate (held weakly) is there, closes the bar into its right end and
// tells the delegate; without one nothing happens. The owner adds the bar
// to a view. Main thread only.
class QV_ZPMenuView : public platform::View {
public:
    static constexpr double kHeight = 38;
    static constexpr double kRightInset = 44;
    static constexpr double kFontSize = 14;
    static constexpr double kPadding = 32;
    static constexpr double kIconPadding = 46;
    static constexpr double kIconLeft = 16;
    static constexpr double kIconTop = 12;
    static constexpr double kIconSize = 14;
    static constexpr double kIconGap = 4;
    static constexpr double kCornerRadius = 4;
    static constexpr double kGrowDuration = 0.1;
    static constexpr double kCollapseDuration = 0.08;
    // The bar (59, 64, 66) and the rules between buttons (41, 45, 47).
    static platform::Color barColor() { return platform::Color::fromRgb(0x3B4042); }
    static platform::Color ruleColor() { return platform::Color::fromRgb(0x292D2F); }

    static std::shared_ptr<QV_ZPMenuView> initWithPoint(platform::Point point, std::vector<std::string> titles,
                                                        std::vector<std::string> images);

    // Use initWithPoint(): the buttons are added once the bar is owned.
    QV_ZPMenuView();
    ~QV_ZPMenuView() override;
    std::string className() const override { return "QV_ZPMenuView"; }

    std::weak_ptr<ZPMenuViewDelegate> delegate;
    std::vector<std::string> qv_titles;
    std::vector<std::string> images;
    // The bar's whole width.
    double w = 0;
    platform::Point point;

    // Builds the buttons and starts the bar growing.
    void QV_setupViews();
    void didCellView(platform::Button& button);
    // Collapses the bar into its right end and takes it out of its
    // superview.
    void dismissBaseView();
    // The back key collapses the bar.
    bool handleBack() override {
        dismissBaseView();
        return true;
    }

    const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }

private:
    std::vector<std::shared_ptr<platform::Button>> buttons_;
};
