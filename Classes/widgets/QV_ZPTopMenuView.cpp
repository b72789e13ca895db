/*
 * Lays a row of buttons across the menu and keeps buttons, badges and extra buttons in parallel
 * lists that share one index, which is also the button's tag. build() fills the first two lists
 * once, and buttonAt() is the range check for the later calls that take an index. A tap and
 * QV_selectOne() both clear the whole row before marking one item, so the button states and
 * qv_selected change together.
 */
#include "QV_ZPTopMenuView.h"

#include "Button.h"
#include "Log.h"
#include "QV_ZPBadgeView.h"
#include "UIFactory.h"

#include <cmath>

std::shared_ptr<QV_ZPTopMenuView> QV_ZPTopMenuView::initWithFrame(const platform::Rect& frame,
                                                                  std::vector<std::string> items) {
    auto menu = std::make_shared<QV_ZPTopMenuView>(frame);
    // The cap also keeps each item index inside showMore and moreBtns_, which are fixed arrays of
    // kMaxItems slots.
    if (items.size() > kMaxItems) {
        ZPLOG_WARN("QV_ZPTopMenuView: {} items, only the first {} are shown", items.size(), kMaxItems);
        items.resize(kMaxItems);
    }
    menu->qv_items = std::move(items);
    // Called after make_shared because build() takes weak_from_this(), which is still empty while
    // the constructor runs.
    menu->build();
    return menu;
}

QV_ZPTopMenuView::QV_ZPTopMenuView(const platform::Rect& frame) : ImageView(frame) {
    setBackgroundColor(platform::Color::clearColor());
    setUserInteractionEnabled(true);
}

QV_ZPTopMenuView::~QV_ZPTopMenuView() = default;

void QV_ZPTopMenuView::build() {
    const size_t count = qv_items.size();
    if (count == 0) return;
    const platform::Rect area = bounds();
    // With 320 points and 3 items this gives 106, so the last 2 points at the right end stay
    // uncovered.
    const double width = std::floor(area.width() / static_cast<double>(count));
    const double badgeSide = UIFactory::sharedUIFactory().badgeWidthHeight;
    // Weak because the menu owns its buttons and they hold the actions; a strong pointer here
    // would keep the menu alive through its own buttons.
    const std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < count; ++i) {
        auto button = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlightSelected(
            qv_items[i], platform::Font::systemFont(kTitleFontSize), titleColor(), kBackgroundImage,
            kBackgroundPressImage, kBackgroundSelectedImage);
        button->setTitleColor(selectedTitleColor(), platform::ControlState::Selected);
        button->setFrame(platform::Rect(static_cast<double>(i) * width, 0, width, area.height()));
        button->setTag(static_cast<int>(i));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weakSelf](platform::Control& control) {
            auto self = std::static_pointer_cast<QV_ZPTopMenuView>(weakSelf.lock());
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) self->onClick(*tapped);
        });
        addSubview(button);
        qv_arrayBtns.push_back(button);

        auto badge = QV_ZPBadgeView::initWithFrame(
            platform::Rect(width - kBadgeRightInset, kBadgeTop, badgeSide, badgeSide));
        // The badge lies over the button, so it must not take the taps meant for the item.
        badge->setUserInteractionEnabled(false);
        button->addSubview(badge);
        arrayBage.push_back(badge);
    }
}

platform::Button* QV_ZPTopMenuView::buttonAt(int32_t index) const {
    // With 4 items, both -1 and 4 give null.
    if (index < 0 || static_cast<size_t>(index) >= qv_arrayBtns.size()) return nullptr;
    return qv_arrayBtns[static_cast<size_t>(index)].get();
}

void QV_ZPTopMenuView::onClick(platform::Button& button) {
    QV_unSelectAll();
    button.setSelected(true);
    qv_selected = button.tag();
    // The selection is already updated when the delegate hears of the tap. The button travels as a
    // shared pointer because the call runs later.
    qv_onClick.performOnMainThread(qv_delegate.lock(), button.shared_from_this());
}

void QV_ZPTopMenuView::QV_unSelectAll() {
    for (const auto& button : qv_arrayBtns) button->setSelected(false);
    qv_selected = -1;
}

void QV_ZPTopMenuView::QV_selectOne(int32_t index) {
    QV_unSelectAll();
    if (platform::Button* button = buttonAt(index)) {
        button->setSelected(true);
        qv_selected = index;
    }
}

void QV_ZPTopMenuView::QV_setTitle(int32_t index, const std::string& title) {
    if (platform::Button* button = buttonAt(index)) button->setTitle(title);
}

void QV_ZPTopMenuView::QV_setBadge(int32_t index, const std::string& title) {
    // build() adds a button and a badge in pairs, so a valid button index is a valid badge index
    // too.
    if (buttonAt(index)) arrayBage[static_cast<size_t>(index)]->setQv_badgeString(title);
}

void QV_ZPTopMenuView::QV_showMore(int32_t index, ZPDelegateSelector onSelected) {
    platform::Button* item = buttonAt(index);
    if (!item) return;
    const size_t slot = static_cast<size_t>(index);
    showMore[slot] = 1;
    // The slot is about to be overwritten, and the item would still show the old extra button if
    // it were not taken out first.
    if (moreBtns_[slot]) moreBtns_[slot]->removeFromSuperview();
    const std::weak_ptr<ZPSelectorTarget> target = qv_delegate;
    auto more = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        kMoreImage, kMorePressImage, [target, onSelected = std::move(onSelected)](platform::Control& control) {
            onSelected.performOnMainThread(target.lock(), control.shared_from_this());
        });
    // The count cannot be zero, since buttonAt() found a button. The width keeps its fraction: 320
    // points over 3 items give about 106.67, so the extra button starts at about 81.67.
    const double itemWidth = bounds().width() / static_cast<double>(qv_arrayBtns.size());
    more->setFrame(platform::Rect(itemWidth - kMoreBtnRightInset, kMoreBtnTop, kMoreBtnSide, kMoreBtnSide));
    item->addSubview(more);
    moreBtns_[slot] = more;
}

std::shared_ptr<platform::Button> QV_ZPTopMenuView::moreButton(int32_t index) const {
    // Null means either an index outside the row or an item that was given no extra button.
    if (!buttonAt(index)) return nullptr;
    return moreBtns_[static_cast<size_t>(index)];
}
