/*
 * Builds one table row whose get-code button is pinned to the right and whose bordered box
 * stretches over the width that remains. The constructor runs setupUI once, which creates the
 * button, then the box, then the field inside the box. The two helpers turn edge pins and fixed
 * sizes into constraints, so no frame is computed here. The field's edit target holds a bare
 * pointer to the cell, and the destructor removes it.
 */
#include "QV_InputCaptcha_QVCell.h"

#include "Button.h"
#include "Font.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "UIFactory.h"

using platform::LayoutAttribute;
using platform::LayoutConstraint;

namespace {

const platform::Color kCaptchaCellTitleColor = platform::Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0);
const platform::Color kCaptchaCellBorderColor = platform::Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0);

// `attribute` of the view at `constant` from `otherAttribute` of `other`
// (the superview when none).
LayoutConstraint captchaCellPin(LayoutAttribute attribute, LayoutAttribute otherAttribute, double constant,
                                const std::shared_ptr<platform::View>& other = nullptr) {
    // Without `other`, the constraint's own default target stays. With it, toSuperview must be
    // cleared as well, or the given view would not be the one measured against.
    LayoutConstraint c;
    c.attribute = attribute;
    c.otherAttribute = otherAttribute;
    c.constant = constant;
    if (other) {
        c.other = other;
        c.toSuperview = false;
    }
    return c;
}

// A fixed width or height: isConstant marks the value as the size itself, with no second view
// involved.
LayoutConstraint captchaCellSize(LayoutAttribute attribute, double value) {
    LayoutConstraint c;
    c.attribute = attribute;
    c.isConstant = true;
    c.constant = value;
    return c;
}

} // namespace

std::shared_ptr<QV_InputCaptcha_QVCell> QV_InputCaptcha_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                             const std::string& reuseIdentifier) {
    return std::make_shared<QV_InputCaptcha_QVCell>(style, reuseIdentifier);
}

QV_InputCaptcha_QVCell::QV_InputCaptcha_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : QV_CardStyle_QVCell(style, std::move(reuseIdentifier)) {
    // The base class is fully built by now, so contentView() can already be asked for.
    setupUI();
}

QV_InputCaptcha_QVCell::~QV_InputCaptcha_QVCell() {
    if (inputTextField) inputTextField->removeTarget(editChangedTarget_);
}

void QV_InputCaptcha_QVCell::setupUI() {
    const auto& content = contentView();
    const double radius = UIFactory::sharedUIFactory().cardCornerRadius;

    // The button first: the box's right edge follows it.
    captchaBtn = std::make_shared<platform::Button>();
    captchaBtn->setTitle(localized(kButtonTitle));
    captchaBtn->setTitleColor(kCaptchaCellTitleColor);
    captchaBtn->titleLabel()->setFont(platform::Font::named(kButtonFontName, 15));
    captchaBtn->setCornerRadius(radius);
    captchaBtn->setClipsToBounds(true);
    captchaBtn->setBorderWidth(1);
    captchaBtn->setBorderColor(kCaptchaCellBorderColor);
    // The pins below refer to the superview, so the button joins the content view before it gets
    // them.
    content->addSubview(captchaBtn);
    captchaBtn->addConstraint(captchaCellSize(LayoutAttribute::Width, kButtonWidth));
    captchaBtn->addConstraint(captchaCellSize(LayoutAttribute::Height, kControlHeight));
    captchaBtn->addConstraint(captchaCellPin(LayoutAttribute::Right, LayoutAttribute::Right, -kGap));
    captchaBtn->addConstraint(captchaCellPin(LayoutAttribute::CenterY, LayoutAttribute::CenterY, 0));

    inputBox = std::make_shared<platform::View>();
    inputBox->setCornerRadius(radius);
    inputBox->setClipsToBounds(true);
    inputBox->setBorderWidth(1);
    inputBox->setBorderColor(kCaptchaCellBorderColor);
    content->addSubview(inputBox);
    inputBox->addConstraint(captchaCellPin(LayoutAttribute::Left, LayoutAttribute::Left, kGap));
    // The box has no width of its own. In a content view 320 wide the button spans 195 to 310, so
    // the box runs from 10 to 185, which is 175 points.
    inputBox->addConstraint(captchaCellPin(LayoutAttribute::Right, LayoutAttribute::Left, -kGap, captchaBtn));
    inputBox->addConstraint(captchaCellSize(LayoutAttribute::Height, kControlHeight));
    inputBox->addConstraint(captchaCellPin(LayoutAttribute::CenterY, LayoutAttribute::CenterY, 0));

    inputTextField = std::make_shared<platform::TextField>();
    inputTextField->setPlaceholder(localized(kPlaceholder));
    inputTextField->setFont(platform::Font::systemFont(15));
    inputBox->addSubview(inputTextField);
    // The left inset comes off the field alone: in a box 175 wide the field gets 159 points and
    // the text starts 16 points from the border.
    inputTextField->addConstraint(captchaCellPin(LayoutAttribute::Left, LayoutAttribute::Left, kFieldInset));
    inputTextField->addConstraint(captchaCellPin(LayoutAttribute::Top, LayoutAttribute::Top, 0));
    inputTextField->addConstraint(captchaCellPin(LayoutAttribute::Right, LayoutAttribute::Right, 0));
    inputTextField->addConstraint(captchaCellPin(LayoutAttribute::Bottom, LayoutAttribute::Bottom, 0));
    // The field may outlive the cell (a screen keeps it): the target goes
    // with the cell.
    editChangedTarget_ = inputTextField->addTarget(platform::ControlEvent::EditingChanged, [this](platform::Control& c) {
        if (auto* field = dynamic_cast<platform::TextField*>(&c)) inputTextFieldEditChanged(*field);
    });
}

void QV_InputCaptcha_QVCell::inputTextFieldEditChanged(platform::TextField& field) { (void)field; }
