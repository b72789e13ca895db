/*
 * Builds a picker's header and rows and keeps the marks in step with the titles shown.
 * buildPicker() comes first, since setRows() without a body only stores the titles. Each row
 * button hands its index to tapRow(), which updates the mark and then calls didTapRow(); the same
 * index serves rows, titles_ and chosen.
 */
#include "ZPPickerScreen.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "ZPHouseStyle.h"

#include <algorithm>

void ZPPickerScreen::buildPicker(const std::string& title, bool several) {
    multiple = several;
    setTitle(title);
    createHeadAndFoot();
    if (!multiple) return;
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    const double width = view()->bounds().width();
    confirmButton = std::make_shared<platform::Button>(platform::Rect(width - 72, tall ? 52 : 28, 65, 30));
    confirmButton->setTitle(localized("ZP_Confirm"));
    confirmButton->setTitleColor(ZPHouseStyle::kBodyText);
    // Weak, because the screen owns the button and a strong capture would keep both alive. The
    // screen must already be held by a shared_ptr here, or the lock fails and taps do nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<ZPPickerScreen&>(*self).confirm();
    });
    view()->addSubview(confirmButton);
}

void ZPPickerScreen::setRows(const std::vector<std::string>& titles, double top) {
    for (auto& row : rows) row->removeFromSuperview();
    rows.clear();
    chosen.clear();
    titles_ = titles;
    if (!qv_tableBody) return;
    const double width = qv_tableBody->bounds().width();
    double y = top;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRowHeight - 1));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
        button->setContentEdgeInsets(platform::EdgeInsets{0, 15, 0, 15});
        button->setTitleColor(platform::Color::blackColor());
        button->setTitle(titles[i]);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, i](platform::Control&) {
            if (auto self = weak.lock()) static_cast<ZPPickerScreen&>(*self).tapRow(i);
        });
        qv_tableBody->addSubview(button);
        rows.push_back(button);
        // With top 0, three rows start at 0, 56 and 112, each 55 high so that a one-point gap
        // shows, and the content height becomes 168.
        y += kRowHeight;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
}

void ZPPickerScreen::tapRow(std::size_t index) {
    if (index >= rows.size()) return;
    if (!multiple) return didTapRow(index);
    auto found = std::find(chosen.begin(), chosen.end(), index);
    const bool mark = found == chosen.end();
    if (mark) chosen.push_back(index);
    else chosen.erase(found);
    // Built from titles_, not from the button's own title, so marks never pile up. Taps on rows 2,
    // 0 and 2 leave chosen holding just 0.
    rows[index]->setTitle(mark ? kChosenMark + titles_[index] : titles_[index]);
    didTapRow(index);
}
