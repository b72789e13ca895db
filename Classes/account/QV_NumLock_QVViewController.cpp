/*
 * Builds the device-lock keypad and checks, sets or replaces the code kept in the secure store.
 * viewDidLoad() copies the stored code into rightStr, and from then on an empty rightStr means
 * that digits are gathered as a new code, a filled one that they are compared with it. Key presses
 * go through numButtonPressed(), which hands a full entry to codeMatched(), wrongCode() or
 * chooseNewCode(), and each of these empties the entry again. The wait after wrong codes is worked
 * out afresh from the stored count and time, while waitTimer_ refreshes the hint and, by merely
 * existing, blocks the digits.
 */
#include "QV_NumLock_QVViewController.h"

#include "AppDelegateState.h"
#include "Clock.h"
#include "Font.h"
#include "Label.h"
#include "LayerAnimation.h"
#include "Log.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "SecureStore.h"
#include "View.h"
#include "ZPServer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

platform::Color numLockGrey() { return platform::Color::lightGrayColor(); }

// A number kept as decimal text in the secure store; nothing or bad text
// reads as 0.
double numLockStoredNumber(const char* key) {
    // The whole text has to be one finite number: "12" reads as 12, while "12x", "inf" or an empty
    // text reads as 0. Only text that is present but unusable is logged.
    const auto text = platform::SecureStore::app().get(key);
    if (!text || text->empty()) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value)) {
        ZPLOG_WARN("device lock: unreadable stored value for {}", key);
        return 0;
    }
    return value;
}

// Both keys go together, and an absent key reads as 0, so the next wrong code counts as the first
// again.
void numLockForgetFailures() {
    auto& store = platform::SecureStore::app();
    store.remove(QV_NumLock_QVViewController::kFailedAttemptsKey);
    store.remove(QV_NumLock_QVViewController::kLastFailureKey);
}

void numLockRecordFailure() {
    auto& store = platform::SecureStore::app();
    // failedAttempts() caps its result at one million, so adding 1 can't overflow the int,
    // whatever the store holds.
    const int failures = QV_NumLock_QVViewController::failedAttempts() + 1;
    store.set(QV_NumLock_QVViewController::kFailedAttemptsKey, std::to_string(failures));
    // Stored in milliseconds; remainingWait() divides by 1000 to get back to the seconds of
    // wallNow().
    store.set(QV_NumLock_QVViewController::kLastFailureKey, std::to_string(std::llround(platform::wallNow() * 1000)));
}

// The text with its "%@" replaced by the value.
std::string numLockFill(std::string text, const std::string& value) {
    // Only the first "%@" is replaced, and a text without one comes back unchanged.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

} // namespace

// ---- the keypad button ------------------------------------------------------------------------

QV_NumLockButton::QV_NumLockButton(unsigned number, std::optional<std::string> letters)
    : Button(platform::Rect(0, 0, kSize, kSize)), number_(number), letters_(letters.value_or("")) {
    setBackgroundImage(nullptr);
    // The pressed look is a background image tied to the highlighted state, so no touch handling
    // is needed here to switch it on and off.
    setBackgroundImage(Photo::createImageWithColor(numLockGrey()), platform::ControlState::Highlighted);
    setCornerRadius(kSize / 2);
    setBorderWidth(1);
    setBorderColor(numLockGrey());
    // Clipping to the corner radius, half the side, cuts the square highlight image into a circle.
    setClipsToBounds(true);
    numberLabel = std::make_shared<platform::Label>(platform::Rect(0, 13, kSize, 23));
    numberLabel->setText(std::to_string(number));
    numberLabel->setFont(platform::Font::systemFont(30));
    numberLabel->setTextAlignment(platform::TextAlignment::Center);
    numberLabel->setBackgroundColor(platform::Color::clearColor());
    addSubview(numberLabel);
    // Tests whether letters were passed, not whether they are non-empty: the 0 key passes an empty
    // text and still gets a label.
    if (letters) {
        lettersLabel = std::make_shared<platform::Label>(platform::Rect(0, 41, kSize, 10));
        lettersLabel->setText(*letters);
        lettersLabel->setFont(platform::Font::systemFont(9));
        lettersLabel->setTextAlignment(platform::TextAlignment::Center);
        addSubview(lettersLabel);
    }
}

QV_NumLockButton::~QV_NumLockButton() = default;

void QV_NumLockButton::setTintColor(platform::Color color) {
    setBorderColor(color);
    numberLabel->setTextColor(color);
    // A key made without letters has no second label, so the pointer has to be checked.
    if (lettersLabel) lettersLabel->setTextColor(color);
}

// ---- the stored code and the count ------------------------------------------------------------

bool QV_NumLock_QVViewController::hasStoredCode() {
    // An empty stored text counts as no code, in line with viewDidLoad(), which then asks for a
    // new one.
    const auto code = platform::SecureStore::app().get(kCodeKey);
    return code && !code->empty();
}

void QV_NumLock_QVViewController::storeCode(const std::string& code) {
    platform::SecureStore::app().set(kCodeKey, code);
    numLockForgetFailures();
}

void QV_NumLock_QVViewController::forgetCode() {
    platform::SecureStore::app().remove(kCodeKey);
    numLockForgetFailures();
}

int QV_NumLock_QVViewController::failedAttempts() {
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // A negative stored count reads as 0.
    return static_cast<int>(std::clamp(numLockStoredNumber(kFailedAttemptsKey), 0.0, 1e6));
}

double QV_NumLock_QVViewController::waitAfterFailures(int failures) {
    static constexpr double kWaits[] = {60, 5 * 60, 15 * 60, 60 * 60};
    if (failures <= kFreeAttempts) return 0;
    // The fifth wrong code gives step 0 (60 seconds), the sixth step 1 (300), the eighth step 3
    // (3600). The minimum keeps later ones on the last entry instead of running past the array.
    // The early return above also keeps the subtraction from going negative before the cast to
    // size_t.
    const size_t step = std::min<size_t>(static_cast<size_t>(failures - kFreeAttempts - 1), std::size(kWaits) - 1);
    return kWaits[step];
}

double QV_NumLock_QVViewController::remainingWait() {
    const double wait = waitAfterFailures(failedAttempts());
    if (wait <= 0) return 0;
    const double now = platform::wallNow();
    double last = numLockStoredNumber(kLastFailureKey) / 1000;
    if (last > now) {
        // The clock was put back: the wait runs from now, not from a time
        // that may be far ahead.
        platform::SecureStore::app().set(kLastFailureKey, std::to_string(std::llround(now * 1000)));
        last = now;
    }
    // With six wrong codes, the last one 100 seconds ago, 300 - 100 leaves 200 seconds. Once the
    // wait has run out the difference is negative and becomes 0.
    return std::clamp(last + wait - now, 0.0, wait);
}

// ---- the screen -------------------------------------------------------------------------------

QV_NumLock_QVViewController::QV_NumLock_QVViewController() { numlockStr.reserve(kCodeLength); }

QV_NumLock_QVViewController::~QV_NumLock_QVViewController() {
    // Stops the repeating timer when the screen is destroyed without having gone through
    // closeLock().
    if (waitTimer_) waitTimer_->invalidate();
}

void QV_NumLock_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    numlockStr.clear();
    view()->setBackgroundColor(platform::Color::whiteColor());
    initNumLockKeyboard();
    initSmallDrop();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();

    // The hint has to exist before startWaitIfDue() is called further down, because showWait()
    // writes into it.
    hintLa = std::make_shared<platform::Label>(platform::Rect(0, (height - 218) / 2 - 80, width, 23));
    hintLa->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(hintLa);

    // The button handlers hold the controller weakly: the controller owns the buttons, so a strong
    // reference in a handler would keep both alive for ever.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QV_NumLock_QVViewController>(weak.lock()); };
    deleteBtn = std::make_shared<platform::Button>(platform::Rect(width - 100, height - 100, 80, 20));
    deleteBtn->setTitle(localized("ZP_Delete"));
    deleteBtn->setTitleColor(platform::Color::blackColor());
    deleteBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto lock = self()) lock->deleteNumlock();
    });
    view()->addSubview(deleteBtn);

    const double cancelY = platform::Screen::statusBarHeight() > 20 ? 38 : 14;
    cancelBtn = std::make_shared<platform::Button>(platform::Rect(15, cancelY, 50, 30));
    cancelBtn->setTitle(localized("ZP_Cencal"));
    cancelBtn->setTitleColor(platform::Color::blackColor());
    cancelBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto lock = self()) lock->QV_cancelBtnAction();
    });
    view()->addSubview(cancelBtn);

    // Read once per load. Later steps work on this copy, and change mode clears the copy without
    // touching the store.
    rightStr = platform::SecureStore::app().get(kCodeKey).value_or("");
    if (!rightStr.empty()) {
        hintLa->setText(localized("ZP_PassWord"));
        // Unlock mode offers no way out but the right code. The flags are read here once, so
        // setting them after the view has loaded doesn't change the button.
        cancelBtn->setHidden(!(isSet || isClose));
        // A wait left over from an earlier showing of the screen resumes here and replaces the
        // password hint with the countdown.
        startWaitIfDue();
    } else {
        hintLa->setText(localized("ZP_SetPassword"));
        cancelBtn->setHidden(false);
    }
}

std::string QV_NumLock_QVViewController::lettersForNum(unsigned number) {
    static const char* const kLetters[] = {"", " ", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    // The bounds check makes any number above 9 give an empty text instead of reading past the
    // table.
    return number < std::size(kLetters) ? kLetters[number] : "";
}

void QV_NumLock_QVViewController::initNumLockKeyboard() {
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    const double top = (height - 218) / 2;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (unsigned digit = 0; digit <= 9; ++digit) {
        auto key = std::make_shared<QV_NumLockButton>(digit, digit == 0 ? std::string() : lettersForNum(digit));
        if (digit == 0) {
            key->setFrame(platform::Rect((width - QV_NumLockButton::kSize) / 2, top + 228, QV_NumLockButton::kSize,
                                         QV_NumLockButton::kSize));
        } else {
            const unsigned index = digit - 1;
            // Three 64-point keys with 40-point gaps make the 272 points that are centred, hence
            // the column step of 104. Digit 5 has index 4, so it lands in column 1, row 1. The 0
            // key sits three row steps of 76 down, at 228.
            key->setFrame(platform::Rect((width - 272) / 2 + 104 * (index % 3), top + 76 * (index / 3),
                                         QV_NumLockButton::kSize, QV_NumLockButton::kSize));
        }
        // numButtonPressed() gets the digit back from this tag, so the tag has to stay
        // kDigitButtonTag plus the digit.
        key->setTag(kDigitButtonTag + static_cast<int>(digit));
        key->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& sender) {
            auto lock = std::static_pointer_cast<QV_NumLock_QVViewController>(weak.lock());
            if (lock) lock->numButtonPressed(static_cast<QV_NumLockButton&>(sender));
        });
        view()->addSubview(key);
    }
}

void QV_NumLock_QVViewController::initSmallDrop() {
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    dropV = std::make_shared<platform::View>(
        platform::Rect((width - 160) / 2, (height - 218) / 2 - 40, 160, kDropSize));
    dropV->setBackgroundColor(platform::Color::clearColor());
    for (size_t i = 0; i < kCodeLength; ++i) {
        const double x = 32.0 * static_cast<double>(i);
        auto drop = std::make_shared<QV_ZPImageView>(platform::Rect(x, 0, kDropSize, kDropSize));
        // setDrop() finds a drop by this tag, which ties its position to the index of a digit in
        // numlockStr.
        drop->setTag(kDropTag + static_cast<int>(i));
        drop->setCornerRadius(kDropSize / 2);
        drop->setClipsToBounds(true);
        drop->setBorderWidth(1);
        drop->setBorderColor(numLockGrey());
        drop->setImage(QV_SkinManage::imageNamed(kDropImage));
        drop->setBackgroundColor(platform::Color::whiteColor());
        dropV->addSubview(drop);
    }
    view()->addSubview(dropV);
}

void QV_NumLock_QVViewController::setDrop(size_t index, bool selected, bool animated) {
    // Does nothing before initSmallDrop() has run or for an index that has no drop.
    if (!dropV) return;
    auto drop = std::dynamic_pointer_cast<QV_ZPImageView>(dropV->viewWithTag(kDropTag + static_cast<int>(index)));
    if (!drop) return;
    const platform::Color background = selected ? numLockGrey() : platform::Color::whiteColor();
    auto image = QV_SkinManage::imageNamed(selected ? kDropSelectedImage : kDropImage);
    if (!animated) {
        drop->addTransition(QV_ZPImageView::TransitionKind::Fade, QV_ZPImageView::TransitionSide::FromLeft, 0);
        drop->setImage(std::move(image));
        drop->setBackgroundColor(background);
        return;
    }
    drop->addTransition(QV_ZPImageView::TransitionKind::Fade, QV_ZPImageView::TransitionSide::FromLeft,
                        kDropFadeSeconds);
    drop->setImage(std::move(image));
    platform::View::animate(kDropFadeSeconds, [&drop, background] { drop->setBackgroundColor(background); });
}

void QV_NumLock_QVViewController::clearEntry() {
    numlockStr.clear();
    // Resets every drop, not only the filled ones, so it may be called with an entry of any
    // length.
    for (size_t i = 0; i < kCodeLength; ++i) setDrop(i, false, false);
}

void QV_NumLock_QVViewController::numButtonPressed(QV_NumLockButton& button) {
    // Refuses digits beyond a full entry and during a wait, so no guess is compared or counted
    // while the countdown runs.
    if (numlockStr.size() >= kCodeLength || isWaiting()) return;
    const int digit = button.tag() - kDigitButtonTag;
    if (digit < 0 || digit > 9) return;
    numlockStr.push_back(static_cast<char>('0' + digit));
    // The digit has already been appended, so its drop is at size - 1: the first digit fills drop
    // 0.
    setDrop(numlockStr.size() - 1, true, true);
    if (numlockStr.size() < kCodeLength) return;

    if (!rightStr.empty() && numlockStr == rightStr) codeMatched();
    else if (!rightStr.empty()) wrongCode();
    else chooseNewCode();
}

void QV_NumLock_QVViewController::codeMatched() {
    numLockForgetFailures();
    if (isSet) {
        hintLa->setText(localized("ZP_ResetPassword"));
        // Emptying the copy sends the next full entry to chooseNewCode(). The stored code stays in
        // place until the new one has been typed twice, so cancelling here keeps the old one.
        rightStr.clear();
        clearEntry();
        return;
    }
    clearEntry();
    // Holds the controller until the method ends, since the delegate may let go of the last other
    // reference while closeLock() is still to come.
    auto keep = std::static_pointer_cast<QV_NumLock_QVViewController>(shared_from_this());
    if (auto d = delegate.lock()) d->numLockVCSetSuccess(*this);
    AppDelegateState::setDeviceLockShown(false);
    closeLock();
}

void QV_NumLock_QVViewController::wrongCode() {
    // Has to come before startWaitIfDue(), which reads the count and time back from the store. The
    // fifth wrong code in a row is thus the first to start a wait.
    numLockRecordFailure();
    startShake(*dropV);
    clearEntry();
    // When a wait starts, showWait() has already set the hint, so the error text is shown only for
    // codes that may be retried at once.
    if (!startWaitIfDue()) hintLa->setText(localized("ZP_PasswordError"));
}

void QV_NumLock_QVViewController::chooseNewCode() {
    // An empty oldStr marks the first of the two entries; it is kept for comparison and the keypad
    // is cleared for the second.
    if (oldStr.empty()) {
        oldStr = numlockStr;
        hintLa->setText(localized("ZP_PleaseEnterAgain"));
        clearEntry();
        return;
    }
    if (oldStr == numlockStr) {
        // Copied first because clearEntry() empties numlockStr before the code is stored.
        const std::string code = numlockStr;
        clearEntry();
        ZPServer::sharedServer().showMsgDelay(localized("ZP_SetUpSuccess"), kSetUpMessageSeconds);
        // Stored before the delegate is told, so the delegate already finds the new code in the
        // store.
        storeCode(code);
        auto keep = std::static_pointer_cast<QV_NumLock_QVViewController>(shared_from_this());
        if (auto d = delegate.lock()) d->numLockVCSetSuccess(*this);
        closeLock();
        return;
    }
    hintLa->setText(localized("ZP_NotMatch"));
    // After a mismatch both entries are dropped: 123456 followed by 123457 starts over, and the
    // next entry counts as a first one.
    oldStr.clear();
    clearEntry();
    startShake(*dropV);
}

void QV_NumLock_QVViewController::deleteNumlock() {
    if (numlockStr.empty()) return;
    numlockStr.pop_back();
    // After the removal the size is the index of the digit just taken away: deleting from three
    // digits leaves 2 and empties drop 2.
    setDrop(numlockStr.size(), false, true);
}

void QV_NumLock_QVViewController::QV_cancelBtnAction() { closeLock(); }

void QV_NumLock_QVViewController::closeLock() {
    // Without this the countdown would go on ticking for a screen that has been taken off the
    // window, as long as something still holds the controller.
    if (waitTimer_) waitTimer_->invalidate();
    waitTimer_.reset();
    view()->removeFromSuperview();
}

void QV_NumLock_QVViewController::startShake(platform::View& view) {
    // The path is made of absolute positions, so it is built around the view's present centre and
    // closed to end there.
    const platform::Point centre = view.center();
    platform::LayerAnimationPath path;
    path.moveTo(centre);
    for (int i = 0; i < kShakeSwings; ++i) {
        path.lineTo(platform::Point{centre.x - kShakeOffset, centre.y});
        path.lineTo(platform::Point{centre.x + kShakeOffset, centre.y});
    }
    path.closePath();
    auto shake = platform::LayerAnimation::keyframe("position");
    shake.path = std::move(path);
    shake.duration = kShakeSeconds;
    view.addAnimation(shake, kShakeAnimationKey);
}

// ---- the wait after too many wrong codes ------------------------------------------------------

bool QV_NumLock_QVViewController::startWaitIfDue() {
    if (rightStr.empty() || remainingWait() <= 0) return false;
    showWait();
    // A running timer is kept, so repeated calls never leave two countdowns going.
    if (waitTimer_) return true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    waitTimer_ = platform::RunLoop::main().scheduleTimer(1, true, [weak] {
        auto lock = std::static_pointer_cast<QV_NumLock_QVViewController>(weak.lock());
        if (!lock) return;
        // Each tick works the wait out again instead of counting down, so a late or missed tick
        // doesn't lengthen it. The keypad opens at the first tick that finds nothing left.
        if (remainingWait() > 0) lock->showWait();
        else lock->endWait();
    });
    return true;
}

void QV_NumLock_QVViewController::showWait() {
    // Whole seconds up to a minute, whole minutes above, rounded up.
    const auto left = static_cast<int64_t>(std::ceil(remainingWait()));
    // 60 still shows as 60 seconds, while 61 gives (61 + 59) / 60 = 2 minutes and 121 gives 3, so
    // the hint never promises less than what is left.
    if (left > 60)
        hintLa->setText(numLockFill(localized("ZPDeviceLock_WaitMinutes"), std::to_string((left + 59) / 60)));
    else
        hintLa->setText(numLockFill(localized("ZPDeviceLock_WaitSeconds"), std::to_string(left)));
}

void QV_NumLock_QVViewController::endWait() {
    if (waitTimer_) waitTimer_->invalidate();
    // Dropping the timer is what makes isWaiting() false and lets the keypad take digits again;
    // the stored count stays, so another wrong code brings the next wait.
    waitTimer_.reset();
    hintLa->setText(localized("ZP_PassWord"));
}
