#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform
class QV_ZPImageView;

// The about page: the app's logo, its name ("%@Chat" with the display name)
// and its version line ("版本: %@.%@" with the bundle's short version and
// build number), and under them two entries: the promotion screen
// ("My_MyPromotion") and the complaints and suggestions form
// ("ZPComplaint_Title").
//
// Create, init(), push. Main thread only.
class QV_ZPAbout_QVVC : public TGBaseViewController {
public:
    static constexpr double kLogoSide = 70;
    static constexpr double kLogoTop = 50;

    QV_ZPAbout_QVVC();
    ~QV_ZPAbout_QVVC() override;
    void init();

    // The two texts the page shows.
    static std::string nameText();
    // The name line for a display name.
    static std::string nameTextFor(const std::string& displayName);
    static std::string versionText();

    // A label at (half the screen width, 10, half the width − 20, 35), not
    // touchable, system font 13, right-aligned, on `parent`.
    static std::shared_ptr<platform::Label> QV_createLabel(platform::View& parent, const std::string& text);

    std::shared_ptr<QV_ZPImageView> logoView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> versionLabel;
    std::shared_ptr<platform::Button> promotionButton;
    std::shared_ptr<platform::Button> complaintButton;

    void openPromotion();
    void openComplaint();

private:
    bool initialised_ = false;
};
