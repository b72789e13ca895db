/*
 * Lays out a row of equally wide buttons from `items` and keeps at most one of them selected.
 * draw() builds the buttons and gives each its index as tag; a tap comes back through onClick(),
 * which reads that tag, updates `selected` and informs the delegate. arrayBtns and the tags must
 * agree on the index, so call reset() before a second draw(), which appends to what is there.
 */
#include "QV_menuImageView.h"

#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"

#include <cmath>

std::shared_ptr<QV_menuImageView> QV_menuImageView::initWithFrame(const platform::Rect& frame) {
    auto menu = std::make_shared<QV_menuImageView>(frame);
    menu->setBackgroundColor(platform::Color::clearColor());
    menu->setUserInteractionEnabled(true);
    menu->arrayBtns.clear();
    // A font is filled in only where none is set, since draw() hands menuFont to every button.
    if (!menu->menuFont) menu->menuFont = platform::Font::systemFont(kDefaultFontSize);
    menu->draw();
    return menu;
}

QV_menuImageView::QV_menuImageView(const platform::Rect& frame) : platform::ImageView(frame) {}

QV_menuImageView::~QV_menuImageView() = default;

void QV_menuImageView::draw() {
    const size_t n = items.size();
    // Also keeps the width below from being divided by zero.
    if (n == 0) return;
    const platform::Rect area = bounds();
    // Three items in 100 points get 33 each, at 0, 33 and 66, and the last point at the right
    // stays empty.
    const double width = std::floor(area.width() / static_cast<double>(n));
    const double top = std::floor((area.height() - kButtonHeight) * 0.5);
    auto self = std::static_pointer_cast<QV_menuImageView>(shared_from_this());
    // onClick is overloaded with the getter of the delegate's selector; the cast picks the version
    // that takes a button.
    const ZPSelector<platform::Button> action(
        self, static_cast<void (QV_menuImageView::*)(platform::Button&)>(&QV_menuImageView::onClick));
    for (size_t i = 0; i < n; ++i) {
        const char* normal = kMiddleImage;
        const char* pressed = kMiddlePressImage;
        // The first position is tested before the last, so a single button gets the left picture.
        if (i == 0) {
            normal = kLeftImage;
            pressed = kLeftPressImage;
        } else if (i + 1 == n) {
            normal = kRightImage;
            pressed = kRightPressImage;
        }
        auto button =
            QV_create_QVButtonWithRect(platform::Rect(static_cast<double>(i) * width, top, width, kButtonHeight),
                                       items[i], menuFont, normal, pressed, action);
        button->setTag(static_cast<int>(i));
        addSubview(button);
        arrayBtns.push_back(button);
    }
}

std::shared_ptr<platform::Button> QV_menuImageView::QV_create_QVButtonWithRect(
    const platform::Rect& frame, const std::string& title, const std::optional<platform::Font>& titleFont,
    const std::string& normal, const std::string& selectedImage, const ZPSelector<platform::Button>& action) {
    auto button = std::make_shared<platform::Button>(frame);
    if (!title.empty()) button->setTitle(title);
    button->setTitleColor(platform::Color::blackColor());
    button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Selected);
    if (titleFont) button->titleLabel()->setFont(*titleFont);
    // The two room titles are compared in their localized form and get the 16-point font in place
    // of titleFont.
    if (!title.empty() && (title == localized(kMyRoomKey) || title == localized(kAllRoomKey))) {
        button->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Selected);
        button->titleLabel()->setFont(platform::Font::systemFont(kRoomTitleFontSize));
    }
    const platform::Size caps(kCapSize, kCapSize);
    if (!normal.empty())
        button->setBackgroundImage(UIFactory::resizableImageWithSize(caps, QV_SkinManage::imageNamed(normal)));
    if (!selectedImage.empty())
        button->setBackgroundImage(UIFactory::resizableImageWithSize(caps, QV_SkinManage::imageNamed(selectedImage)),
                                   platform::ControlState::Selected);
    if (action) {
        // The handler copies the action, because the parameter is only a reference and the button
        // outlives this call.
        button->addTarget(platform::ControlEvent::TouchUpInside, [action](platform::Control& control) {
            if (auto* tapped = dynamic_cast<platform::Button*>(&control)) action.perform(*tapped);
        });
    }
    return button;
}

void QV_menuImageView::onClick(platform::Button& button) {
    // This also sets `selected` to -1, so the new index must be stored after it. The index is
    // recorded even when showSelected is off and no button lights up.
    unSelectAll();
    if (showSelected) button.setSelected(true);
    selected = button.tag();
    onClick_.performOnMainThread(delegate.lock(), button.shared_from_this());
}

void QV_menuImageView::unSelectAll() {
    for (const auto& button : arrayBtns) button->setSelected(false);
    selected = -1;
}

// Works regardless of showSelected. The old selection is cleared before the range check, so a bad
// index leaves `selected` at -1.
void QV_menuImageView::selectOne(int32_t k) {
    unSelectAll();
    if (k < 0 || static_cast<size_t>(k) >= arrayBtns.size()) return;
    arrayBtns[static_cast<size_t>(k)]->setSelected(true);
    selected = k;
}

void QV_menuImageView::setTitle(int32_t k, const std::string& title) {
    if (k < 0 || static_cast<size_t>(k) >= arrayBtns.size()) return;
    // Only the button changes; `items` keeps its text, and a later reset() and draw() bring that
    // back.
    arrayBtns[static_cast<size_t>(k)]->setTitle(title);
}

void QV_menuImageView::reset() {
    // The subview list is read anew on each pass, as every removal shortens it.
    arrayBtns.clear();
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
}
