/*
 * Turns parallel lists of titles and icon names into a row of tab buttons and tracks which one is
 * selected. The lists are read only while initWithFrame builds, so later changes to a title or
 * badge go through the setters. Both ways of selecting a tab first clear every button through
 * qv_unSelectAll, which keeps the buttons' selected flags and qv_selected in step.
 */
#include "QV_ZPTabMenuView.h"

#include "Label.h"
#include "Screen.h"
#include "ZPHouseStyle.h"
#include "ZPMyTools.h"
#include "ZPTabButton.h"

#include <cmath>

platform::Color QV_ZPTabMenuView::textColor() { return platform::Color::fromRgb(0xBAC3D5); }

platform::Color QV_ZPTabMenuView::selectedTextColor() { return ZPHouseStyle::kHouseRed; }

QV_ZPTabMenuView::QV_ZPTabMenuView() = default;

QV_ZPTabMenuView::~QV_ZPTabMenuView() = default;

void QV_ZPTabMenuView::initWithFrame(const platform::Rect& frame) {
    setFrame(frame);
    qv_height = kButtonHeight;
    setBackgroundColor(platform::Color::whiteColor());
    setUserInteractionEnabled(true);
    arrayBtns.clear();

    const double screenWidth = platform::Screen::width();
    const size_t count = qv_items.size();
    // Four tabs on a 375-point screen get floor(93.75) = 93 points each, leaving 3 empty. No tabs
    // gives 0 without dividing by zero.
    const double width = count == 0 ? 0 : std::floor(screenWidth / static_cast<double>(count));
    const bool answersTaps = qv_onClick && !qv_delegate.expired();
    // The bar holds its buttons, so their handlers hold it weakly to avoid a cycle.
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < count; ++i) {
        auto button = std::make_shared<ZPTabButton>(
            platform::Rect(static_cast<double>(i) * width, kButtonTop, width, qv_height));
        // An icon list shorter than the titles yields empty names for the remaining tabs rather
        // than a read past its end.
        button->qv_iconName = i < qv_imagesNormal.size() ? qv_imagesNormal[i] : std::string();
        button->qv_selectedIconName = i < qv_imagesSelect.size() ? qv_imagesSelect[i] : std::string();
        button->setQv_text(qv_items[i]);
        button->titleLabel()->setFont(platform::Font::named(kTitleFontName, kTitleFontSize));
        button->qv_textColor = textColor();
        button->qv_selectedTextColor = selectedTextColor();
        button->qv_delegate = qv_delegate;
        button->qv_onDragout = qv_onDragout;
        // onClick copies this tag into qv_selected, so it must equal the button's position in
        // arrayBtns.
        button->setTag(static_cast<int>(i));
        if (answersTaps) {
            button->addTarget(platform::ControlEvent::TouchUpInside, [weakSelf](platform::Control& sender) {
                auto self = std::static_pointer_cast<QV_ZPTabMenuView>(weakSelf.lock());
                if (self) self->onClick(static_cast<ZPTabButton&>(sender));
            });
        }
        button->show();
        addSubview(button);
        arrayBtns.push_back(button);
    }
    addSubview(ZPMyTools::bottomLineWithFrame(platform::Rect(0, 0, screenWidth, kTopLineHeight)));
}

// The clearing comes first because it also resets the tapped button and sets qv_selected to -1.
// The new selection is in place before the delegate is told.
void QV_ZPTabMenuView::onClick(ZPTabButton& button) {
    qv_unSelectAll();
    button.setSelected(true);
    qv_selected = button.tag();
    qv_onClick.performOnMainThread(qv_delegate.lock(), button.shared_from_this());
}

void QV_ZPTabMenuView::qv_unSelectAll() {
    for (const auto& button : arrayBtns) button->setSelected(false);
    qv_selected = -1;
}

// With four tabs, index 3 selects the last one, while 4 finds no button and qv_selected stays -1.
void QV_ZPTabMenuView::qv_selectOne(int32_t index) {
    qv_unSelectAll();
    if (ZPTabButton* button = buttonAt(index)) {
        button->setSelected(true);
        qv_selected = index;
    }
}

void QV_ZPTabMenuView::qv_setTitle(int32_t index, const std::string& title) {
    if (ZPTabButton* button = buttonAt(index)) button->setQv_text(title);
}

void QV_ZPTabMenuView::qv_setBadge(int32_t index, const std::string& title) {
    if (ZPTabButton* button = buttonAt(index)) button->setQv_bage(title);
}

// The pointer is borrowed from arrayBtns and is null for an index outside it, including any index
// before the bar is built; callers must test it.
ZPTabButton* QV_ZPTabMenuView::buttonAt(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= arrayBtns.size()) return nullptr;
    return arrayBtns[static_cast<size_t>(index)].get();
}
