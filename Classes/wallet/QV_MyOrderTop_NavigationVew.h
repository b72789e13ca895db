#pragma once

#include "Color.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// The coin order list's tab bar: one button per title over the width in
// equal parts (a title longer than its part takes a second line), the
// selected one in a darker medium face, a thin line along the top. A tap on any tab (the selected one too) selects it and calls
// SelectedOrderTypeBlock with its index.
//
// Create with make(). Main thread only.
class QV_MyOrderTop_NavigationVew : public platform::View {
public:
    static constexpr double kLineHeight = 0.5;
    static constexpr double kFontSize = 15;
    static constexpr platform::Color kSelectedColor = ZPWalletStyle::kWalletTabText;
    static constexpr platform::Color kNormalColor = ZPWalletStyle::kWalletNoteText;
    static constexpr platform::Color kLineColor = ZPHouseStyle::kCardLine;

    // A bar with one tab per title.
    static std::shared_ptr<QV_MyOrderTop_NavigationVew> make(platform::Rect frame, std::vector<std::string> titles);
    QV_MyOrderTop_NavigationVew(platform::Rect frame, std::vector<std::string> titles);
    ~QV_MyOrderTop_NavigationVew() override;

    std::vector<std::string> listArray;
    std::vector<std::shared_ptr<platform::Button>> btnArray;
    int currentIndex = 0;
    std::function<void(int index)> SelectedOrderTypeBlock;

    // What a tap on tab `index` does.
    void selectTab(int index);

    void layoutSubviews() override;

private:
    void setupUI();
    void restyle();
    void layoutTabs();
    std::shared_ptr<platform::View> line_;
};
