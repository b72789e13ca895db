/*
 * Switches the device lock on or off and changes its code by way of a lock screen laid over the
 * key window. One row builder makes both rows and decides from the action it is given whether a
 * row carries the switch or passes its taps on through rowTapped. Both actions create a fresh lock
 * screen, set its mode and show it, and the outcome comes back through numLockVCSetSuccess.
 * isSetSwitch carries over to that report whether the switch has to move. The stored code decides
 * how the switch starts and whether the change-code row is visible.
 */
#include "QV_ZPDeviceLock_QVVC.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "ScrollView.h"
#include "Switch.h"
#include "Window.h"
#include "ZPLabel.h"

#include <any>

QV_ZPDeviceLock_QVVC::QV_ZPDeviceLock_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPDeviceLock_QVVC::~QV_ZPDeviceLock_QVVC() = default;

void QV_ZPDeviceLock_QVVC::init() {
    setTitle(localized("ZP_EquipmentLock"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    auto lockRow = QV_createNoVekButton(localized("ZP_Unlocking"), false, true, false,
                                        &QV_ZPDeviceLock_QVVC::switchAction, *qv_tableBody);
    lockRow->setFrame(platform::Rect(0, 0, width, kRowHeight));
    setIV = QV_createNoVekButton(localized("ZP_SetDeviceLockPassword"), false, true, false,
                                 &QV_ZPDeviceLock_QVVC::setDeviceLockPassWord, *qv_tableBody);
    setIV->setFrame(platform::Rect(0, kRowHeight, width, kRowHeight));
    // There is nothing to change without a stored code, so the row starts hidden and
    // numLockVCSetSuccess decides again after each success.
    setIV->setHidden(!QV_NumLock_QVViewController::hasStoredCode());
}

// Calls shared_from_this() for rows that take taps, so the screen must already be owned by a
// shared_ptr. The returned row is already in the parent; the caller still places it, as its frame
// starts at the top left corner.
std::shared_ptr<QV_ZPImageView> QV_ZPDeviceLock_QVVC::QV_createNoVekButton(const std::string& title, bool drawTop,
                                                                           bool drawBottom, bool must, RowAction click,
                                                                           platform::View& parent) {
    const double width = platform::Screen::width();
    auto row = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    row->setUserInteractionEnabled(true);
    if (must) {
        auto mark = std::make_shared<platform::Label>(platform::Rect(10, 5, 20, 45));
        mark->setText("*");
        mark->setTextColor(platform::Color::rgba(1, 0, 0));
        mark->setFont(platform::Font::systemFont(18));
        mark->setTextAlignment(platform::TextAlignment::Center);
        row->addSubview(mark);
    }
    auto caption = std::make_shared<ZPLabel>(platform::Rect(20, 0, 200, kRowHeight));
    caption->setText(title);
    caption->setFont(platform::Font::systemFont(15));
    caption->setTextColor(platform::Color::blackColor());
    caption->setTag(kRowTitleTag);
    row->addSubview(caption);
    // The hairline is 0.3 high. The lower one starts at 49.5 in a row of 50 and ends at 49.8,
    // inside the row.
    auto line = [&](double y) {
        auto l = std::make_shared<platform::View>(platform::Rect(15, y, width - 30, 0.3));
        l->setBackgroundColor(platform::Color::white(0.8));
        row->addSubview(l);
    };
    if (drawTop) line(0);
    if (drawBottom) line(kRowHeight - 0.5);

    // The action itself selects the kind of row: a second row built with switchAction would
    // replace setSwitch, and the success report would then move the newer switch.
    if (click == &QV_ZPDeviceLock_QVVC::switchAction) {
        setSwitch = std::make_shared<platform::Switch>(platform::Rect(width - 61, 6, platform::Switch::kWidth,
                                                                      platform::Switch::kHeight));
        setSwitch->setOn(QV_NumLock_QVViewController::hasStoredCode());
        setSwitch->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The handler holds the screen weakly because the screen owns the switch; a strong pointer
        // would keep both alive.
        setSwitch->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_ZPDeviceLock_QVVC>(weak.lock())) self->switchAction();
        });
        row->addSubview(setSwitch);
    } else {
        // The value is stored as exactly a RowAction, the type rowTapped asks for. Storing another
        // type would make the tap do nothing.
        row->qv_object = click ? click : &QV_ZPDeviceLock_QVVC::hideKeyboard;
        row->qv_delegate = std::static_pointer_cast<QV_ZPDeviceLock_QVVC>(shared_from_this());
        row->setDidTouch(&QV_ZPDeviceLock_QVVC::rowTapped);
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 33, 15, 20, 20));
        arrow->setImage(QV_SkinManage::imageNamed(kArrowImage));
        row->addSubview(arrow);
    }
    parent.addSubview(row);
    return row;
}

void QV_ZPDeviceLock_QVVC::rowTapped(QV_ZPImageView& row) {
    // The pointer form of any_cast gives null on a different type instead of throwing.
    if (const auto* action = std::any_cast<RowAction>(&row.qv_object)) (this->**action)();
}

void QV_ZPDeviceLock_QVVC::hideKeyboard() { TGBaseViewController::endEditingInKeyWindow(); }

// Expects numLockVC to be set by the caller. Without a key window no lock screen appears, and the
// switch stays where switchAction put it back.
void QV_ZPDeviceLock_QVVC::showLock() {
    platform::Window* key = platform::Window::keyWindow();
    if (!key) return;
    numLockVC->view()->setFrame(key->bounds());
    key->addSubview(numLockVC->view());
}

void QV_ZPDeviceLock_QVVC::switchAction() {
    // The switch follows only a successful lock screen.
    setSwitch->setOn(!setSwitch->isOn());
    numLockVC = std::make_shared<QV_NumLock_QVViewController>();
    numLockVC->delegate = std::static_pointer_cast<QV_ZPDeviceLock_QVVC>(shared_from_this());
    // Read after the switch was put back, so this is the state before the touch. From on, the
    // touch gives off, the line above restores on and isClose becomes true; from off it becomes
    // false.
    numLockVC->isClose = setSwitch->isOn();
    showLock();
    isSetSwitch = true;
}

void QV_ZPDeviceLock_QVVC::setDeviceLockPassWord() {
    numLockVC = std::make_shared<QV_NumLock_QVViewController>();
    numLockVC->delegate = std::static_pointer_cast<QV_ZPDeviceLock_QVVC>(shared_from_this());
    numLockVC->isSet = true;
    // With a code stored this is false, which also clears a true left by a switch move that was
    // cancelled. Otherwise changing the code would flip the switch.
    isSetSwitch = !QV_NumLock_QVViewController::hasStoredCode();
    showLock();
}

void QV_ZPDeviceLock_QVVC::numLockVCSetSuccess(QV_NumLock_QVViewController&) {
    if (isSetSwitch) {
        // When the switch lands on off, the code is forgotten before the row below is updated; in
        // the other order the row would still find the code and stay visible.
        setSwitch->setOn(!setSwitch->isOn(), true);
        if (!setSwitch->isOn()) QV_NumLock_QVViewController::forgetCode();
    }
    setIV->setHidden(!QV_NumLock_QVViewController::hasStoredCode());
}
