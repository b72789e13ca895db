/*
 * Builds a table row around one wide button and passes its taps to whoever set onClickButton. The
 * constructor creates the button, layoutSubviews places it again on every layout pass, and
 * clickButton reads the callback at tap time, so the callback may be set or replaced after
 * creation.
 */
#include "QV_BtnInCenter_QVCell.h"

#include "Button.h"
#include "Font.h"
#include "UIFactory.h"

#include <algorithm>

std::shared_ptr<QV_BtnInCenter_QVCell> QV_BtnInCenter_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                            const std::string& reuseIdentifier) {
    return std::make_shared<QV_BtnInCenter_QVCell>(style, reuseIdentifier);
}

QV_BtnInCenter_QVCell::QV_BtnInCenter_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(platform::Color::clearColor());
    contentView()->setBackgroundColor(platform::Color::clearColor());
    // Must run in the constructor, because layoutSubviews and clickButton use the button without a
    // null check.
    setupUI();
}

QV_BtnInCenter_QVCell::~QV_BtnInCenter_QVCell() = default;

void QV_BtnInCenter_QVCell::setupUI() {
    button = std::make_shared<platform::Button>();
    button->setBackgroundColor(platform::Color::fromRgb(0xF03C36));
    button->setTitleColor(platform::Color::whiteColor());
    button->titleLabel()->setFont(platform::Font::systemFont(16));
    button->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    button->setClipsToBounds(true);
    // The button lives in the cell: it does not keep the cell.
    button->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { clickButton(); });
    contentView()->addSubview(button);
}

void QV_BtnInCenter_QVCell::clickButton() {
    // With no callback set, a tap does nothing.
    if (onClickButton) onClickButton(*this, *button);
}

void QV_BtnInCenter_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    // A 55-high row puts the button at y = 5.5. The width is held at zero when the two insets
    // exceed the row's width.
    button->setFrame(platform::Rect(inset, (bounds.height() - kButtonHeight) / 2,
                                    std::max(0.0, bounds.width() - 2 * inset), kButtonHeight));
}
