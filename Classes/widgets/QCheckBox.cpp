/*
 * Implements a toggle button that keeps a checked flag in step with the button's selected state.
 * Taps and setChecked both update the two values first and notify afterwards, so the delegate
 * already reads the new value from the box.
 */
#include "QCheckBox.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"

QCheckBoxDelegate::~QCheckBoxDelegate() = default;

void QCheckBoxDelegate::didSelectedCheckBox(QCheckBox&, bool) {}

std::shared_ptr<QCheckBox> QCheckBox::initWithDelegate(std::weak_ptr<QCheckBoxDelegate> delegate) {
    auto box = std::make_shared<QCheckBox>(std::move(delegate));
    // A shared pointer captured here would make the box own itself through its own action, and it
    // would not be freed.
    std::weak_ptr<QCheckBox> weakBox = box;
    box->addTarget(platform::ControlEvent::TouchUpInside, [weakBox](platform::Control&) {
        if (auto self = weakBox.lock()) self->checkboxBtnChecked();
    });
    return box;
}

QCheckBox::QCheckBox(std::weak_ptr<QCheckBoxDelegate> delegate) : Button(platform::Rect()), delegate_(std::move(delegate)) {
    setBackgroundImage(QV_SkinManage::imageNamed(kUncheckedImage), platform::ControlState::Normal);
    setBackgroundImage(QV_SkinManage::imageNamed(kCheckedImage), platform::ControlState::Selected);
    setBackgroundImage(QV_SkinManage::imageNamed(kDisabledImage), platform::ControlState::Disabled);
}

QCheckBox::~QCheckBox() = default;

void QCheckBox::setChecked(bool checked) {
    // Also ends the recursion when a delegate answers by setting the value it was just told.
    if (checked == checked_) return;
    checked_ = checked;
    setSelected(checked);
    tellDelegate();
}

void QCheckBox::checkboxBtnChecked() {
    setSelected(!isSelected());
    // Taken from the selected state instead of negating the flag, so the two agree after a tap
    // even if setSelected was called directly before.
    checked_ = isSelected();
    tellDelegate();
}

void QCheckBox::tellDelegate() {
    if (auto delegate = delegate_.lock()) delegate->didSelectedCheckBox(*this, checked_);
}

platform::Rect QCheckBox::imageRectForContentRect(const platform::Rect& contentRect) const {
    return platform::Rect(0, (contentRect.height() - kBoxSide) / 2, kBoxSide, kBoxSide);
}

platform::Rect QCheckBox::titleRectForContentRect(const platform::Rect& contentRect) const {
    return platform::Rect(kTitleLeft, 0, contentRect.width() - kTitleLeft, contentRect.height());
}

void QCheckBox::layoutSubviews() {
    // The base layout runs first so that the frames set below are the ones that remain.
    Button::layoutSubviews();
    const platform::Rect content = contentRectForBounds(bounds());
    imageView()->setFrame(imageRectForContentRect(content));
    titleLabel()->setFrame(titleRectForContentRect(content));
}
