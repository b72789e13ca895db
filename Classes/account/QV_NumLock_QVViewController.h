#pragma once

#include "ViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

class QV_NumLock_QVViewController;

// Told by the lock screen when it has done its job: the stored code was
// typed (unlock, turn-off and, after the new code, change mode) or a new
// code has been stored.
class QV_NumLock_QVViewControllerDelegate {
public:
    virtual ~QV_NumLock_QVViewControllerDelegate() = default;
    virtual void numLockVCSetSuccess(QV_NumLock_QVViewController& lock) = 0;
};

// The six-digit device lock over the key window. With isClose false it
// checks the code stored under "kDeviceLockPassWord" in the credential
// store; the right code clears AppDelegate's isShowDeviceLock and removes
// the lock's view. Digits come from its keypad (or typeDigit).
class QV_NumLock_QVViewController : public platform::ViewController {
public:
    static constexpr const char* kCodeKey = "kDeviceLockPassWord";
    static constexpr int kDigitButtonTag = 1000; // + the digit
    static constexpr size_t kCodeLength = 6;

    bool isSet = false;
    bool isClose = false;
    std::weak_ptr<QV_NumLock_QVViewControllerDelegate> delegate;

    void typeDigit(int digit);
    const std::string& entered() const { return entered_; }
    int failedAttempts = 0;

protected:
    void viewDidLoad() override;

private:
    void showEntered();
    std::string entered_;
    std::shared_ptr<platform::Label> dotsLabel_;
    std::shared_ptr<platform::Label> promptLabel_;
};
