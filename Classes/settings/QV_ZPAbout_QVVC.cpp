/*
 * Builds a static page once in init(): the views are stacked from the top down, each placed from
 * the frame of the one above, and two buttons follow that push other screens. The texts come from
 * static functions that fill localized formats with the app's name and version, so they can be had
 * without a page. The tap handlers hold the page weakly, so the page must already belong to a
 * shared_ptr when init() runs.
 */
#include "QV_ZPAbout_QVVC.h"

#include "AppInfo.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ComplaintViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"
#include "ZPSettingsText.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

using platform::Rect;


} // namespace

QV_ZPAbout_QVVC::QV_ZPAbout_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPAbout_QVVC::~QV_ZPAbout_QVVC() = default;

std::string QV_ZPAbout_QVVC::nameText() { return nameTextFor(platform::AppInfo::displayName()); }

// Fills the localized name line, but drops the line's own ending when the display name already has
// it. With the line "%@Chat", "Foo" gives "FooChat", while "Foochat" is matched without regard to
// case and stays "Foochat". A name that is nothing but "Chat" is not longer than the ending, so it
// still gets it added.
std::string QV_ZPAbout_QVVC::nameTextFor(const std::string& displayName) {
    // A name that already ends in the word the line adds stands as it is.
    const std::string line = localized("ZPAbout_Name");
    const auto at = line.find("%@");
    if (at != std::string::npos) {
        const std::string added = line.substr(at + 2);
        const auto lower = [](std::string text) {
            // The cast to unsigned char is required: std::tolower is undefined for negative
            // values, which bytes of non-ASCII text can be.
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return text;
        };
        if (!added.empty() && displayName.size() > added.size() &&
            lower(displayName).ends_with(lower(added)))
            return zpsettings::filled(line.substr(0, at) + "%@", displayName);
    }
    return zpsettings::filled(line, displayName);
}

// The inner call fills the first placeholder with the short version and the outer call the one
// that is left with the build number, so the nesting order decides which comes first: 2.1 and
// build 7 read "2.1.7".
std::string QV_ZPAbout_QVVC::versionText() {
    // The bundle's short version, which the configuration never changes.
    return zpsettings::filled(zpsettings::filled(localized("ZPAbout_Version"), platform::AppInfo::shortVersion()),
                  platform::AppInfo::buildVersion());
}

std::shared_ptr<platform::Label> QV_ZPAbout_QVVC::QV_createLabel(platform::View& parent, const std::string& text) {
    const double width = platform::Screen::width();
    auto label = std::make_shared<platform::Label>(Rect(width / 2, 10, width / 2 - 20, 35));
    label->setUserInteractionEnabled(false);
    label->setText(text);
    label->setFont(platform::Font::systemFont(13));
    label->setTextAlignment(platform::TextAlignment::Right);
    parent.addSubview(label);
    return label;
}

void QV_ZPAbout_QVVC::init() {
    // A second call would build the views again on top of the first set.
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("Quvo_AboutUs_Quvo"));
    createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(style.globalBgColor);
    qv_tableBody->setScrollEnabled(true);
    const double width = platform::Screen::width();

    logoView = std::make_shared<QV_ZPImageView>(Rect((width - kLogoSide) / 2, kLogoTop, kLogoSide, kLogoSide));
    logoView->setImage(QV_SkinManage::imageNamed("appLogo"));
    logoView->setCornerRadius(style.cardCornerRadius);
    logoView->setClipsToBounds(true);
    qv_tableBody->addSubview(logoView);

    nameLabel = QV_createLabel(*qv_tableBody, nameText());
    // The frame, font and alignment from QV_createLabel are replaced here. The logo ends at 50 +
    // 70 = 120, so the name runs from 140 to 171, the version from 176 to 199, and the first
    // button starts at 239.
    nameLabel->setFrame(Rect(0, logoView->frame().maxY() + 20, width, 31));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    nameLabel->setFont(platform::Font::boldSystemFont(20));

    versionLabel = QV_createLabel(*qv_tableBody, versionText());
    versionLabel->setFrame(Rect(0, nameLabel->frame().maxY() + 5, width, 23));
    versionLabel->setTextAlignment(platform::TextAlignment::Center);
    versionLabel->setFont(platform::Font::systemFont(14));
    versionLabel->setTextColor(platform::Color::fromRgb(0x333333));

    // The page owns the buttons and the buttons own their handlers; a strong pointer in a handler
    // would close that circle and keep the page alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    double top = versionLabel->frame().maxY() + 40;
    const double inset = style.globelEdgeInset;
    // Each tuple carries the address of a member, so the new button lands in promotionButton or
    // complaintButton.
    for (auto [button, text, action] :
         {std::tuple{&promotionButton, localized("My_MyPromotion"), &QV_ZPAbout_QVVC::openPromotion},
          std::tuple{&complaintButton, localized("ZPComplaint_Title"), &QV_ZPAbout_QVVC::openComplaint}}) {
        *button = std::make_shared<platform::Button>(Rect(inset, top, width - 2 * inset, 50));
        (*button)->setTitle(text);
        (*button)->setTitleColor(ZPHouseStyle::kBodyText);
        (*button)->titleLabel()->setFont(platform::Font::systemFont(15));
        style.setViewCardStyle(**button);
        // A plain copy, because not every compiler lets a lambda capture a structured binding.
        const auto open = action;
        (*button)->addTarget(platform::ControlEvent::TouchUpInside, [weak, open](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPAbout_QVVC&>(*self).*open)();
        });
        qv_tableBody->addSubview(*button);
        top += 50 + 12;
    }
}

void QV_ZPAbout_QVVC::openPromotion() {
    auto screen = std::make_shared<QV_ZPMyPromotion_QVVC>();
    screen->init();
    ZPNavigation::push(screen, true);
}

void QV_ZPAbout_QVVC::openComplaint() {
    auto screen = std::make_shared<QV_ComplaintViewController>();
    screen->init();
    ZPNavigation::push(screen, true);
}
