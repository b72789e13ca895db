#pragma once

// The device lock's numeric screen and its keypad button. The settings
// screen that turns the lock on and off is QV_ZPDeviceLock_QVVC; the app
// delegate opens the unlock screen (AppDelegate::showDeviceLock).

#include "Button.h"
#include "Color.h"
#include "RunLoop.h"
#include "ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class View;
} // namespace platform
class QV_NumLock_QVViewController;

// Told by the lock screen when it has done its job: the stored code was
// typed (unlock and turn-off modes; change mode reports once the new code
// is stored) or a new code has been stored.
class QV_NumLock_QVViewControllerDelegate {
public:
    virtual ~QV_NumLock_QVViewControllerDelegate() = default;
    virtual void numLockVCSetSuccess(QV_NumLock_QVViewController& lock) = 0;
};

// A round key of the lock's keypad: the digit large, the letters of a
// phone keypad small under it; light grey while pressed.
class QV_NumLockButton : public platform::Button {
public:
    static constexpr double kSize = 64;

    // initWithNumber:letters: — without letters there is no letters label
    // (the empty text still makes one).
    QV_NumLockButton(unsigned number, std::optional<std::string> letters);
    ~QV_NumLockButton() override;
    std::string className() const override { return "QV_NumLockButton"; }

    unsigned number() const { return number_; }
    const std::string& letters() const { return letters_; }
    std::shared_ptr<platform::Label> numberLabel;
    std::shared_ptr<platform::Label> lettersLabel;

    // The border and both labels take the colour (tintColorDidChange).
    void setTintColor(platform::Color color);

private:
    unsigned number_;
    std::string letters_;
};

// The six-digit device lock, laid over the key window by its opener.
// Modes: unlock (the app delegate; no cancel button), set a new code (no
// code stored: typed twice), turn off (isClose: the stored code) and change
// (isSet: the stored code, then a new one twice).
//
// Wrong codes are limited: the count of wrong codes in a row and the time
// of the last one live in the secure store beside the code, so a restart
// keeps them. The first kFreeAttempts wrong codes may be retried at once;
// after each further one the keypad refuses digits for a growing wait
// (waitAfterFailures) while the hint counts it down on the run loop's
// clock. The right code forgets the count.
//
// Create it with std::make_shared, set the mode and the delegate, then add
// its view() to the key window. Main thread only.
class QV_NumLock_QVViewController : public platform::ViewController {
public:
    static constexpr const char* kCodeKey = "kDeviceLockPassWord";
    // Wrong codes in a row and the wall time of the last one (milliseconds
    // since 1970), as decimal text in the secure store.
    static constexpr const char* kFailedAttemptsKey = "kDeviceLockFailedAttempts";
    static constexpr const char* kLastFailureKey = "kDeviceLockLastFailureTime";
    static constexpr int kDigitButtonTag = 1000; // + the digit
    static constexpr int kDropTag = 2000;        // + the position, 0 to 5
    static constexpr size_t kCodeLength = 6;
    static constexpr const char* kDropImage = "drop";
    static constexpr const char* kDropSelectedImage = "drop_selected";
    static constexpr double kDropSize = 12;
    static constexpr double kDropFadeSeconds = 0.4;
    static constexpr double kShakeSeconds = 0.5;
    static constexpr double kShakeOffset = 20;
    static constexpr int kShakeSwings = 4;
    static constexpr const char* kShakeAnimationKey = "shake";
    static constexpr double kSetUpMessageSeconds = 0.5;
    // Wrong codes that may be retried at once.
    static constexpr int kFreeAttempts = 4;

    QV_NumLock_QVViewController();
    ~QV_NumLock_QVViewController() override;

    // ---- the stored code and the wrong-code count
    static bool hasStoredCode();
    // Stores a new code; the count starts again.
    static void storeCode(const std::string& code);
    // Deletes the code and the count (the lock is off).
    static void forgetCode();
    static int failedAttempts();
    // Seconds the keypad refuses digits after `failures` wrong codes in a
    // row: none up to kFreeAttempts, then 1, 5, 15 minutes, then an hour
    // for each further one.
    static double waitAfterFailures(int failures);
    // The wait left now (0: none), from the stored count and time; a last
    // failure dated in the future counts from now.
    static double remainingWait();

    // ---- mode and results
    bool isSet = false;
    bool isClose = false;
    std::weak_ptr<QV_NumLock_QVViewControllerDelegate> delegate;

    // ---- state
    std::string numlockStr;
    std::string rightStr;
    std::string oldStr;
    std::shared_ptr<platform::View> dropV;
    std::shared_ptr<platform::Label> hintLa;
    std::shared_ptr<platform::Button> deleteBtn;
    std::shared_ptr<platform::Button> cancelBtn;

    // ---- building
    void initNumLockKeyboard();
    void initSmallDrop();
    // 1 " ", 2 "ABC" ... 9 "WXYZ", anything else the empty text.
    static std::string lettersForNum(unsigned number);

    // ---- actions
    void numButtonPressed(QV_NumLockButton& button);
    void deleteNumlock();
    void QV_cancelBtnAction();
    // Moves the view's centre to 20 points left and right of it and back,
    // kShakeSwings times in kShakeSeconds.
    static void startShake(platform::View& view);
    // Whether the keypad refuses digits now.
    bool isWaiting() const { return static_cast<bool>(waitTimer_); }

protected:
    void viewDidLoad() override;

private:
    void setDrop(size_t index, bool selected, bool animated);
    void clearEntry();
    void codeMatched();
    void wrongCode();
    void chooseNewCode();
    // Starts the countdown when a wait is due; false when none is.
    bool startWaitIfDue();
    void showWait();
    void endWait();
    void closeLock();

    platform::TimerRef waitTimer_;
};
