#include "ZPCallScreenViews.h"

#include "Button.h"
#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "View.h"

#include <utility>

namespace {

platform::Color zpCallScreenPage() { return platform::Color::fromRgb(0x23272F); }
platform::Color zpCallScreenHangUp() { return platform::Color::fromRgb(0xE5463B); }

std::shared_ptr<platform::Label> zpCallScreenLabel(double top, double width, double size, const std::string& text) {
    auto label = std::make_shared<platform::Label>(platform::Rect(20, top, width - 40, size + 12));
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(platform::Color::whiteColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(text);
    return label;
}

} // namespace

ZPCallScreenViews ZPCallScreenViews::build(platform::View& root, const std::string& name, const std::string& status,
                                           std::function<void()> hangUp) {
    const auto bounds = root.bounds();
    root.setBackgroundColor(zpCallScreenPage());
    ZPCallScreenViews views;
    views.nameLabel = zpCallScreenLabel(kNameTop, bounds.width(), 26, name);
    views.statusLabel = zpCallScreenLabel(kNameTop + 48, bounds.width(), 15, status);
    views.statusLabel->setTextColor(platform::Color::fromRgb(0xB8BEC9));
    root.addSubview(views.nameLabel);
    root.addSubview(views.statusLabel);

    views.hangUpButton = std::make_shared<platform::Button>(
        platform::Rect((bounds.width() - kHangUpSide) / 2, bounds.height() - kHangUpBottom - kHangUpSide,
                       kHangUpSide, kHangUpSide));
    views.hangUpButton->setBackgroundColor(zpCallScreenHangUp());
    views.hangUpButton->setCornerRadius(kHangUpSide / 2);
    views.hangUpButton->setClipsToBounds(true);
    views.hangUpButton->setTitle(localized("ZPCalls_HangUp"));
    views.hangUpButton->setTitleColor(platform::Color::whiteColor());
    views.hangUpButton->titleLabel()->setFont(platform::Font::systemFont(13));
    views.hangUpButton->addTarget(platform::ControlEvent::TouchUpInside,
                                  [hangUp = std::move(hangUp)](platform::Control&) {
                                      if (hangUp) hangUp();
                                  });
    root.addSubview(views.hangUpButton);
    return views;
}
