#include "QV_ZPBadgeView.h"

#include "Label.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPJsonRead.h"

std::shared_ptr<QV_ZPBadgeView> QV_ZPBadgeView::initWithFrame(const platform::Rect& frame) {
    auto badge = std::make_shared<QV_ZPBadgeView>(frame);
    badge->build();
    return badge;
}

QV_ZPBadgeView::QV_ZPBadgeView(const platform::Rect& frame) : QV_ZPImageView(frame) {}

QV_ZPBadgeView::~QV_ZPBadgeView() = default;

void QV_ZPBadgeView::build() {
    setBackgroundColor(UIFactory::sharedUIFactory().badgeBgColor);
    setCornerRadius(frame().height() * 0.5);
    setHidden(true);

    qv_lb = std::make_shared<platform::Label>();
    qv_lb->setUserInteractionEnabled(false);
    qv_lb->setBackgroundColor(platform::Color::clearColor());
    qv_lb->setTextAlignment(platform::TextAlignment::Center);
    qv_lb->setTextColor(platform::Color::whiteColor());
    qv_lb->setFont(platform::Font::boldSystemFont(kBuildFontSize));
    addSubview(qv_lb);
    qv_lb->pinEdgesToSuperview();
}

void QV_ZPBadgeView::setQv_badgeString(const std::optional<std::string>& text) {
    if (text && qv_badgeString == text) return;
    qv_badgeString = text;
    qv_lb->setHidden(false);

    const int64_t count = text ? ZPIntegerOfText(*text) : 0;
    if (count <= 0) {
        setHidden(true);
        return;
    }
    setHidden(false);
    const std::string shown = count >= kOverflowCount ? kOverflowText : *text;
    qv_lb->setText(shown);
    const size_t length = platform::utf16Length(shown);
    const double fontSize = length >= 3 ? kLongerFontSize : length == 2 ? kTwoCharactersFontSize : kOneCharacterFontSize;
    qv_lb->setFont(platform::Font::systemFont(fontSize));

    platform::Rect badgeFrame = frame();
    badgeFrame.size.width = ZPIntegerOfText(shown) < 10 ? kOneDigitWidth : kWideWidth;
    setFrame(badgeFrame);
}
