#pragma once

#include "QV_NumLock_QVViewController.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <string>

namespace platform {
class Switch;
class View;
} // namespace platform
class QV_ZPImageView;

// The device-lock settings: a switch that turns the lock on (a new code,
// typed twice) or off (the stored code), and a row that changes the code
// (the old code, then the new one twice). Each opens a lock screen over
// the key window and hears back through numLockVCSetSuccess.
//
// Create it with std::make_shared, call init(), then push it.
class QV_ZPDeviceLock_QVVC : public TGBaseViewController,
                             public QV_NumLock_QVViewControllerDelegate,
                             public ZPSelectorTarget {
public:
    // What a row does when tapped; the switch row carries the switch instead.
    using RowAction = void (QV_ZPDeviceLock_QVVC::*)();

    QV_ZPDeviceLock_QVVC();
    ~QV_ZPDeviceLock_QVVC() override;

    // Builds the screen.
    void init();

    std::shared_ptr<platform::Switch> setSwitch;
    // The next success report is to move the switch.
    bool isSetSwitch = false;
    // The change-code row, shown while a code is stored.
    std::shared_ptr<QV_ZPImageView> setIV;
    // The lock screen opened last.
    std::shared_ptr<QV_NumLock_QVViewController> numLockVC;

    void switchAction();
    void setDeviceLockPassWord();
    void hideKeyboard();
    void numLockVCSetSuccess(QV_NumLock_QVViewController& lock) override;
};
