/*
 * Builds the view for a user without a company from top to bottom, placing each part by the bottom
 * edge of the one before, so a changed height moves all that follows.
 */
#include "NoVek_NoCompanyView.h"

#include "Button.h"
#include "Color.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "View.h"

std::shared_ptr<platform::View> NoVek_makeNoCompanyView(double top, std::function<void()> onCreate) {
    const double width = platform::Screen::width() - 40;
    auto view = std::make_shared<platform::View>(platform::Rect(20, top, width, 0));
    auto picture = std::make_shared<platform::ImageView>(platform::Rect((width - 256) / 2, 31, 256, 280));
    picture->setImage(QV_SkinManage::imageNamed("organztree"));
    view->addSubview(picture);
    auto notice = std::make_shared<platform::Label>(platform::Rect(0, picture->frame().maxY() + 20, width, 20));
    notice->setText(localized("OrgaVC_CompanyListNone"));
    notice->setTextAlignment(platform::TextAlignment::Center);
    notice->setTextColor(platform::Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0));
    view->addSubview(notice);
    auto create =
        std::make_shared<platform::Button>(platform::Rect((width - 150) / 2, notice->frame().maxY() + 20, 150, 45));
    create->setTitle(localized("OrgaVC_CompanyListCreate"));
    create->setTitleColor(platform::Color::whiteColor());
    create->setCornerRadius(10);
    create->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    // The button's action owns the callback, so whatever it captured lives as long as the action.
    // Calling an empty std::function would throw, hence the check.
    create->addTarget(platform::ControlEvent::TouchUpInside, [onCreate = std::move(onCreate)](platform::Control&) {
        if (onCreate) onCreate();
    });
    view->addSubview(create);
    // The height is known only now: the picture ends at 311, the notice at 351 and the button at
    // 416, which makes 436. Left at 0, the view would have its contents outside its bounds.
    auto frame = view->frame();
    frame.size.height = create->frame().maxY() + 20;
    view->setFrame(frame);
    return view;
}
