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
// typed twice) or off (the stored code), and a row, shown while a code is
// stored, that changes the code (the old code, then the new one twice).
// Each opens a lock screen over the key window; the switch moves only when
// that screen reports success, so a cancelled one leaves everything as it
// was.
//
// Create it with std::make_shared, call init(), then push it.
class QV_ZPDeviceLock_QVVC : public TGBaseViewController,
                             public QV_NumLock_QVViewControllerDelegate,
                             public ZPSelectorTarget {
public:
    // What a row does when tapped; the row of switchAction carries the
    // switch instead and takes no taps itself.
    using RowAction = void (QV_ZPDeviceLock_QVVC::*)();
    static constexpr double kRowHeight = 50;
    static constexpr int kRowTitleTag = 1999;
    static constexpr const char* kArrowImage = "set_list_next";

    QV_ZPDeviceLock_QVVC();
    ~QV_ZPDeviceLock_QVVC() override;

    // Builds the screen.
    void init();

    std::shared_ptr<platform::Switch> setSwitch;
    // The next success report is to move the switch.
    bool isSetSwitch = false;
    // The change-code row.
    std::shared_ptr<QV_ZPImageView> setIV;
    // The lock screen opened last.
    std::shared_ptr<QV_NumLock_QVViewController> numLockVC;

    // The user moved the switch: it goes back, and a lock screen asks for
    // the code (switch on) or a new one (switch off).
    void switchAction();
    // The change-code row: a lock screen in change mode.
    void setDeviceLockPassWord();
    void hideKeyboard();
    void numLockVCSetSuccess(QV_NumLock_QVViewController& lock) override;

    // A white row across the screen with its title, the lines asked for and
    // the red mark of a required entry, added to `parent`. A tap sends
    // `click` (hideKeyboard when none); for switchAction the row gets the
    // switch, for any other action the arrow.
    std::shared_ptr<QV_ZPImageView> QV_createNoVekButton(const std::string& title, bool drawTop, bool drawBottom,
                                                         bool must, RowAction click, platform::View& parent);

private:
    void rowTapped(QV_ZPImageView& row);
    void showLock();
};
