/*
 * Builds a drop-down menu once, from titles, optional icon names and a row height, and closes it
 * again after a tap. initWithTitle() makes the object first and then runs build(), which needs
 * shared_from_this() for the weak pointer in its tap handlers. Each row carries its index as its
 * tag; a tap on it goes through didMenuViewCell(), which hands that tag to the delegate and then
 * closes the menu. Taps on the dim layer and the back key bypass the delegate and go straight to
 * hide().
 */
#include "QV_ZP_SelectMenuView.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "Utf16.h"

#include <algorithm>
#include <cmath>

namespace {

// A tap on `view` runs the menu's `action` with the recogniser.
void selectMenuOnTap(platform::View& view, const std::weak_ptr<QV_ZP_SelectMenuView>& weak,
                     void (*action)(QV_ZP_SelectMenuView&, platform::GestureRecognizer&)) {
    view.setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The menu holds its views and, through them, these handlers, so a strong pointer here would
    // make the menu keep itself alive. Once the menu is gone, a late tap does nothing.
    tap->addTarget([weak, action](platform::GestureRecognizer& recognizer) {
        if (auto menu = weak.lock()) action(*menu, recognizer);
    });
    view.addGestureRecognizer(tap);
}

} // namespace

std::shared_ptr<QV_ZP_SelectMenuView> QV_ZP_SelectMenuView::initWithTitle(std::vector<std::string> titles,
                                                                          std::vector<std::string> images,
                                                                          int64_t cellHeight) {
    auto menu = std::make_shared<QV_ZP_SelectMenuView>(platform::Screen::bounds());
    // A negative cellHeight counts as 0. build() has to follow make_shared, since
    // shared_from_this() works only on an object that a shared_ptr already owns.
    menu->build(titles, images, static_cast<double>(std::max<int64_t>(0, cellHeight)));
    return menu;
}

QV_ZP_SelectMenuView::QV_ZP_SelectMenuView(const platform::Rect& frame) : platform::View(frame) {}

QV_ZP_SelectMenuView::~QV_ZP_SelectMenuView() = default;

void QV_ZP_SelectMenuView::build(const std::vector<std::string>& titles, const std::vector<std::string>& images,
                                 double rowHeight) {
    const double screenWidth = platform::Screen::width();
    // A status bar higher than 20 points moves the box 24 points down: to 88 instead of 64 with
    // icons, to 91 instead of 67 without.
    const bool tall = platform::Screen::statusBarHeight() > 20;
    // The longest title by characters; the first of equals.
    std::string longest = titles.empty() ? std::string() : titles.front();
    for (const auto& title : titles)
        if (platform::utf16Length(title) > platform::utf16Length(longest)) longest = title;
    // Used only for the box without icons. The rows draw in the smaller kRowFontSize, so measuring
    // at 16 points leaves some slack.
    const double titleWidth =
        platform::TextLayout::measure(longest, platform::Font::systemFont(kMeasureFontSize), 0).width;

    setBackgroundColor(dimColor());
    std::weak_ptr<QV_ZP_SelectMenuView> weak = std::static_pointer_cast<QV_ZP_SelectMenuView>(shared_from_this());
    selectMenuOnTap(*this, weak, [](QV_ZP_SelectMenuView& menu, platform::GestureRecognizer&) { menu.hideMenuView(); });

    // A single icon name gives the whole menu the icon box's measures; whether a row shows an icon
    // is decided row by row below.
    const bool withIcons = !images.empty();
    const double n = static_cast<double>(titles.size());
    platform::Rect boxFrame;
    if (withIcons) {
        // 145 points hold the titles in Chinese; a longer title (English
        // ones are) widens the box leftwards so that no row is cut, up to
        // the screen's width less the margin on each side.
        const double margin = kIconBoxInset - kIconBoxWidth;
        double widest = 0;
        for (const auto& title : titles)
            widest = std::max(widest, platform::TextLayout::measure(title, platform::Font::systemFont(kRowFontSize), 0).width);
        // With a widest title of 100.3 points this is 101 + 44 + 12 = 157; one of 60.2 gives 117,
        // so the 145 minimum holds. On a 320-point screen the cap is 300.
        const double width =
            std::min(screenWidth - 2 * margin, std::max(kIconBoxWidth, std::ceil(widest) + kIconTitleLeft + kIconLeft));
        boxFrame = platform::Rect(screenWidth - width - margin, tall ? 88 : 64, width, 0);
    } else {
        const double width = titleWidth + kTitleBoxPadding;
        boxFrame = platform::Rect(screenWidth - width - kTitleBoxInset, tall ? 91 : 67, width, 0);
    }
    boxFrame.size.height = n * rowHeight + kBoxTopPadding;
    box_ = std::make_shared<platform::View>(boxFrame);
    box_->setBackgroundColor(platform::Color::whiteColor());
    box_->setCornerRadius(kBoxCornerRadius);
    box_->setClipsToBounds(true);
    addSubview(box_);

    const double boxWidth = boxFrame.width();
    rows_.clear();
    for (size_t i = 0; i < titles.size(); ++i) {
        // The top padding shifts every row: with rows of 44 points, row 2 starts at 12 + 88 = 100.
        // Three rows end at 144, exactly the box's height, so there is no padding below the last
        // one.
        auto row = std::make_shared<platform::View>(
            platform::Rect(0, kBoxTopPadding + static_cast<double>(i) * rowHeight, boxWidth, rowHeight));
        row->setTag(static_cast<int>(i));
        selectMenuOnTap(*row, weak, [](QV_ZP_SelectMenuView& menu, platform::GestureRecognizer& tap) {
            menu.didMenuViewCell(tap);
        });
        if (i + 1 < titles.size()) {
            auto rule =
                std::make_shared<platform::View>(platform::Rect(0, rowHeight - kRuleHeight, boxWidth, kRuleHeight));
            rule->setBackgroundColor(ruleColor());
            rule->setUserInteractionEnabled(false);
            row->addSubview(rule);
        }
        auto label = std::make_shared<platform::Label>();
        label->setText(titles[i]);
        label->setTextColor(titleColor());
        label->setFont(platform::Font::systemFont(kRowFontSize));
        label->setUserInteractionEnabled(false);
        // Rows beyond the end of the icon list take the other branch, with a centred title 12
        // points from either side.
        if (withIcons && i < images.size()) {
            auto icon = std::make_shared<platform::ImageView>(
                platform::Rect(kIconLeft, std::floor(rowHeight / 2 - kIconSize / 2), kIconSize, kIconSize));
            icon->setBackgroundColor(platform::Color::clearColor());
            icon->setImage(QV_SkinManage::imageNamed(images[i]));
            icon->setUserInteractionEnabled(false);
            row->addSubview(icon);
            label->setFrame(platform::Rect(kIconTitleLeft, 0, boxWidth - 36, rowHeight - kRuleHeight));
            label->setTextAlignment(platform::TextAlignment::Left);
        } else {
            label->setFrame(platform::Rect(kIconLeft, 0, boxWidth - kTitleBoxPadding, rowHeight - kRuleHeight));
            label->setTextAlignment(platform::TextAlignment::Center);
        }
        row->addSubview(label);
        box_->addSubview(row);
        rows_.push_back(row);
    }
}

void QV_ZP_SelectMenuView::didMenuViewCell(platform::GestureRecognizer& tap) {
    auto d = delegate.lock();
    platform::View* row = tap.view();
    // Without a delegate or a row the menu stays open, because hide() is not reached.
    if (!d || !row) return;
    // Kept alive through the call: the delegate may drop the menu.
    auto self = shared_from_this();
    d->didMenuView(*this, row->tag());
    hide();
}

void QV_ZP_SelectMenuView::hideMenuView() { hide(); }

void QV_ZP_SelectMenuView::hide() { removeFromSuperview(); }
