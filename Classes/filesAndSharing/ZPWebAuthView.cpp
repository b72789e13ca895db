/*
 * Builds and runs the sheet that asks the user to allow or refuse a web login. init() lays the
 * card out from top to bottom, each part placed from the one above, and sets the card's height
 * last. Both buttons reach their methods through a weak pointer to the sheet. Either answer
 * removes the sheet, but only the allowing one reaches the delegate.
 */
#include "ZPWebAuthView.h"

#include "AppInfo.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "Window.h"

namespace {
namespace ZPWebAuthView_file {

constexpr double kCardMargin = 100; // the card is the screen's width less this
constexpr double kTitleHeight = 50;
constexpr double kHeadSide = 50;
constexpr double kButtonHeight = 40;
constexpr double kLine = 0.5;

platform::Color grey(int level) { return platform::Color::rgba(level / 255.0, level / 255.0, level / 255.0); }

// A filled view serves as a separator, so the frame gives both its length and its thickness.
std::shared_ptr<platform::View> line(platform::Rect frame) {
    auto view = std::make_shared<platform::View>(frame);
    view->setBackgroundColor(grey(220));
    return view;
}

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, double size,
                                       platform::Color colour) {
    auto made = std::make_shared<platform::Label>(frame);
    made->setText(text);
    made->setFont(platform::Font::systemFont(size));
    made->setTextColor(colour);
    return made;
}

} // namespace ZPWebAuthView_file
} // namespace

ZPWebAuthView::ZPWebAuthView() = default;

// Kept apart from the constructor because shared_from_this() below needs a shared_ptr that already
// owns the sheet.
void ZPWebAuthView::init() {
    using namespace ZPWebAuthView_file;
    // cardView doubles as the mark that the sheet is built; a second call would otherwise add
    // another card.
    if (cardView) return;
    setFrame(platform::Screen::bounds());
    setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));

    const double width = platform::Screen::width() - kCardMargin;
    // The height stays 0 until the last part is placed and the total is known.
    cardView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0));
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setCornerRadius(3);
    cardView->setClipsToBounds(true);
    addSubview(cardView);

    const std::string appName = platform::AppInfo::displayName();
    auto title = label({0, 0, width, kTitleHeight}, appName + " " + localized("ZP_Login"), 17, platform::Color::blackColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    cardView->addSubview(title);
    cardView->addSubview(line({0, kTitleHeight, width, kLine}));

    // With the constants above, the picture starts at 50 + 0.5 + 10 = 60.5, the tip at 120.5, the
    // permission text at 150.5 and the button row at 195.5, which makes the card 236 high.
    const double headTop = kTitleHeight + kLine + 10;
    headImage = std::make_shared<platform::ImageView>(
        platform::Rect((width - kHeadSide) / 2, headTop, kHeadSide, kHeadSide));
    headImage->setCornerRadius(kHeadSide / 2);
    headImage->setClipsToBounds(true);
    cardView->addSubview(headImage);

    const double tipTop = headTop + kHeadSide + 10;
    tipTitle = label({20, tipTop, width - 40, 20},
                     appName + localized("ZP_ApplyFollowingPermissions") + ":", 15, platform::Color::blackColor());
    cardView->addSubview(tipTitle);

    auto dot = std::make_shared<platform::View>(platform::Rect(20, tipTop + 20 + 20, 10, 10));
    dot->setBackgroundColor(grey(240));
    dot->setCornerRadius(5);
    cardView->addSubview(dot);
    const double infoLeft = 20 + 10 + 10;
    const double infoTop = tipTop + 20 + 10;
    // The width leaves 30 free at the right: a card 275 wide gives 275 - 30 - 40 = 205.
    auto info = label({infoLeft, infoTop, width - 30 - infoLeft, 35}, localized("ZP_GetPublicInformation"), 14,
                      platform::Color::grayColor());
    info->setNumberOfLines(0);
    cardView->addSubview(info);

    const double buttonsTop = infoTop + 35 + 10;
    cardView->addSubview(line({0, buttonsTop, width, kLine}));
    // The sheet owns the card and so its buttons; a strong pointer in their handlers would form a
    // cycle and keep the sheet alive.
    const std::weak_ptr<ZPWebAuthView> weak = std::static_pointer_cast<ZPWebAuthView>(shared_from_this());
    const auto button = [&](double left, const char* key, platform::Color colour, void (ZPWebAuthView::*act)()) {
        auto made = std::make_shared<platform::Button>(platform::Rect(left, buttonsTop + kLine, width / 2, kButtonHeight));
        made->setTitle(localized(key));
        made->setTitleColor(colour);
        made->addTarget(platform::ControlEvent::TouchUpInside, [weak, act](platform::Control&) {
            if (auto sheet = weak.lock()) ((*sheet).*act)();
        });
        cardView->addSubview(made);
    };
    button(0, "ZP_WebRefused", platform::Color::blackColor(), &ZPWebAuthView::QV_cancelBtnAction);
    button(width / 2, "ZP_WebAllow", platform::Color::rgba(24 / 255.0, 183 / 255.0, 16 / 255.0),
           &ZPWebAuthView::QV_confirmBtnAction);
    // Added after the buttons so that it is drawn over their shared edge.
    auto divider = line({width / 2, buttonsTop + kLine, kLine, kButtonHeight});
    cardView->addSubview(divider);

    // Its height ends with the buttons; centred on the key window.
    cardView->setFrame({0, 0, width, buttonsTop + kLine + kButtonHeight});
    const platform::Rect window =
        platform::Window::keyWindow() ? platform::Window::keyWindow()->bounds() : platform::Screen::bounds();
    cardView->setCenter({window.origin.x + window.width() / 2, window.origin.y + window.height() / 2});
}

void ZPWebAuthView::QV_confirmBtnAction() {
    // Removal may drop the last owner, and so may the delegate's call; this reference keeps the
    // sheet alive until the method returns.
    auto keep = shared_from_this();
    if (auto told = delegate.lock()) told->webAuthViewQV_confirmBtnAction();
    removeFromSuperview();
}

// The delegate hears nothing of a refusal.
void ZPWebAuthView::QV_cancelBtnAction() {
    auto keep = shared_from_this();
    removeFromSuperview();
}
