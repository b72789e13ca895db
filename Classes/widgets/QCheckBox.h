#pragma once

#include "Button.h"

#include <any>
#include <memory>
#include <string>

class QCheckBox;

// Told of every change of a check box. The operation is optional: the
// default does nothing.
class QCheckBoxDelegate {
public:
    virtual ~QCheckBoxDelegate();
    virtual void didSelectedCheckBox(QCheckBox& checkBox, bool checked);
};

// A check box button with the app's pictures: kUncheckedImage (normal),
// kCheckedImage (selected) and kDisabledImage (disabled) as background
// images; the picture's 18-point square on the left of the content and the
// title 23 points in. A tap toggles it; every change, by a tap or by
// setChecked, is told to the delegate (held weakly). Main thread only.
class QCheckBox : public platform::Button {
public:
    static constexpr const char* kUncheckedImage = "QV_addressbook_unselected";
    static constexpr const char* kCheckedImage = "QV_addressbook_selected";
    static constexpr const char* kDisabledImage = "unableCheck_wx2";
    static constexpr double kBoxSide = 18;
    static constexpr double kTitleLeft = 23;

    // A plain box with the delegate, the three pictures and the tap action.
    static std::shared_ptr<QCheckBox> initWithDelegate(std::weak_ptr<QCheckBoxDelegate> delegate);
    // Use initWithDelegate(): the tap action holds the box weakly.
    explicit QCheckBox(std::weak_ptr<QCheckBoxDelegate> delegate);
    ~QCheckBox() override;
    std::string className() const override { return "QCheckBox"; }

    bool checked() const { return checked_; }
    // Nothing when it equals the current value; otherwise the selected
    // state follows and the delegate is told.
    void setChecked(bool checked);
    std::shared_ptr<QCheckBoxDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QCheckBoxDelegate> delegate) { delegate_ = std::move(delegate); }
    // A free payload for the owner.
    std::any userInfo;

    // The tap: toggles the selected state, takes it as checked and tells
    // the delegate.
    void checkboxBtnChecked();

    // (0, (height - 18) / 2, 18, 18) and (23, 0, width - 23, height) of the
    // content rectangle.
    platform::Rect imageRectForContentRect(const platform::Rect& contentRect) const;
    platform::Rect titleRectForContentRect(const platform::Rect& contentRect) const;
    void layoutSubviews() override;

private:
    void tellDelegate();

    bool checked_ = false;
    std::weak_ptr<QCheckBoxDelegate> delegate_;
};
