/*
 * Builds a one-field form in code and hands control back through a weakly held delegate. The
 * owner's texts are read once, while the view loads, so they must be set before that; later
 * changes to the strings do not reach the controls. The row and the button go into qv_tableBody,
 * and the button's tap runs onSearch, which leaves the screen first and reports second. The typed
 * text is not passed along, so the screen object has to outlive its own closing.
 */
#include "QV_ZPCommonInput_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPLabel.h"

namespace {

platform::Color rowLineColor() { return platform::Color::white(0.9); }

} // namespace

QV_ZPCommonInput_QVVC::QV_ZPCommonInput_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPCommonInput_QVVC::~QV_ZPCommonInput_QVVC() = default;

void QV_ZPCommonInput_QVVC::viewDidLoad() {
    const double width = platform::Screen::width();
    setTitle(titleStr);
    createHeadAndFoot();

    // qv_tableBody must exist by this point, since the row and the button are both added to it.
    row = QV_createNoVekButton(subTitle, false, true, false, qv_tableBody);
    row->setFrame(platform::Rect(0, 0, width, kRowHeight));

    // The right half of the row, 10 points in from the screen's edge (its
    // placeholder is not cut by the edge).
    name = std::make_shared<platform::TextField>(platform::Rect(width / 2, 10, width / 2 - 10, 24));
    name->setEnablesReturnKeyAutomatically(true);
    name->setBorderStyle(platform::TextBorderStyle::None);
    name->setReturnKeyType(platform::ReturnKeyType::Done);
    name->setClearButtonMode(platform::TextFieldViewMode::Always);
    name->setTextAlignment(platform::TextAlignment::Right);
    name->setPlaceholder(tip);
    name->setFont(platform::Font::systemFont(16));
    row->addSubview(name);

    // The button belongs to the screen and keeps this closure, so a strong reference here would
    // form a cycle and the screen would never be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button = UIFactory::QV_create_QVCommonButton(btnTitle, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPCommonInput_QVVC&>(*self).onSearch();
    });
    // The row ends at 44, so the button starts at 74 and ends at 118, with 10 points free on
    // either side.
    button->setFrame(platform::Rect(10, row->frame().maxY() + 30, width - 20, kButtonHeight));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*button, kSearchTapInterval);
    qv_tableBody->addSubview(button);
}

void QV_ZPCommonInput_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The result is stored, so a refused focus is tried again at the next appearance, while a
    // granted one is not repeated when the user comes back to the screen.
    if (focused_ || !name) return;
    focused_ = name->becomeFirstResponder();
}

void QV_ZPCommonInput_QVVC::onSearch() {
    // Closing may drop the last owner of the screen, and the delegate still needs it to read
    // `name`.
    auto keep = shared_from_this();
    actionQuit();
    if (auto d = delegate.lock()) d->commonInputVCBtnActionWithVC(*this);
}

std::shared_ptr<platform::ImageView>
QV_ZPCommonInput_QVVC::QV_createNoVekButton(const std::string& title, bool drawTop, bool drawBottom, bool must,
                                            const std::shared_ptr<platform::View>& parent) {
    const double width = platform::Screen::width();
    auto view = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, kRowHeight));
    view->setBackgroundColor(platform::Color::whiteColor());
    view->setUserInteractionEnabled(true);
    if (must) {
        auto mark = std::make_shared<platform::Label>(platform::Rect(10, 5, 20, 39));
        mark->setText("*");
        mark->setTextColor(platform::Color::rgba(1, 0, 0));
        mark->setFont(platform::Font::systemFont(18));
        mark->setTextAlignment(platform::TextAlignment::Center);
        view->addSubview(mark);
    }
    // On a 375 point screen the caption runs from 20 to 167.5, which leaves 20 points before the
    // field at 187.5. It overlaps the right half of the required mark, so its background has to be
    // clear.
    auto caption = std::make_shared<ZPLabel>(platform::Rect(20, 0, width / 2 - 40, kRowHeight));
    caption->setText(title);
    caption->setFont(platform::Font::systemFont(16));
    caption->setTextColor(platform::Color::blackColor());
    caption->setBackgroundColor(platform::Color::clearColor());
    view->addSubview(caption);
    auto line = [&](double y) {
        auto l = std::make_shared<platform::View>(platform::Rect(0, y, width, 0.5));
        l->setBackgroundColor(rowLineColor());
        view->addSubview(l);
    };
    if (drawTop) line(0);
    // The line is half a point thick, so starting at 43.5 it ends exactly on the row's lower edge.
    if (drawBottom) line(kRowHeight - 0.5);
    parent->addSubview(view);
    return view;
}
