/*
 * Builds full-width form rows and adds each one to the body at the top the caller gives. All three
 * builders take their frame from one helper, so fields, labels and buttons line up. The body holds
 * the new view, and the returned pointer lets the caller adjust it further.
 */
#include "ZPWalletForm.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "TextField.h"
#include "UIFactory.h"
#include "View.h"

namespace zpwallet {

namespace {
// The width is read once, when the row is made, so the body needs its final width by then. A body
// 375 wide gives a row 335 wide starting at 20.
platform::Rect zpWalletRow(const platform::View& body, double top) {
    return platform::Rect(kRowInset, top, body.bounds().width() - 2 * kRowInset, kRowHeight);
}
} // namespace

std::shared_ptr<platform::TextField> addField(platform::View& body, double top, const std::string& placeholder,
                                              bool secure) {
    auto field = std::make_shared<platform::TextField>(zpWalletRow(body, top));
    field->setPlaceholder(placeholder);
    field->setBackgroundColor(platform::Color::whiteColor());
    field->setSecureTextEntry(secure);
    body.addSubview(field);
    return field;
}

std::shared_ptr<platform::Label> addLabel(platform::View& body, double top, const std::string& text) {
    auto label = std::make_shared<platform::Label>(zpWalletRow(body, top));
    label->setText(text);
    label->setFont(platform::Font::systemFont(15));
    // Zero lifts the line limit, so a long text wraps, though the frame keeps the fixed row
    // height.
    label->setNumberOfLines(0);
    body.addSubview(label);
    return label;
}

std::shared_ptr<platform::Button> addButton(platform::View& body, double top, const std::string& title,
                                            std::function<void()> action) {
    auto button = std::make_shared<platform::Button>(zpWalletRow(body, top));
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->setBackgroundColor(platform::Color::fromRgb(0xE64340));
    button->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    button->addTarget(platform::ControlEvent::TouchUpInside, [action = std::move(action)](platform::Control&) {
        // An empty action is allowed; the tap then does nothing.
        if (action) action();
    });
    body.addSubview(button);
    return button;
}

} // namespace zpwallet
