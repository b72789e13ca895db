#pragma once

#include "Color.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class ImageView;
class View;
} // namespace platform
class QV_ZPImageView;
class QV_ZPMessageObject;

// The user's payment code: a numeric code a payee scans to charge the user,
// shown as a Code 128 bar code and as a QR code. The code is L S a T joined
// with nothing between them: S the user id plus a plus 9, L the number of
// S's digits, a drawn anew for each code (100 or 101) and T the device's own
// clock (not the server-corrected one) in seconds divided by a, cut to a
// whole number; all in 64-bit arithmetic. An eight-digit id gives the 20
// digits scanners take for a payment code. For a clock so early that T
// would have fewer than 8 digits (before September 2001) T is the plain
// time in seconds. The code holds no secret: the server accepts one only
// while it is fresh and only once.
//
// A new code is drawn when the screen loads, every 60 s while it is visible
// (each appearance starts a fresh period) and when a payment-code notice
// (90) says the code was charged. The row under the card opens the
// receiving code. Create with std::make_shared, init(), push. Main thread
// only.
class QV_ZPPay_QVViewController : public TGBaseViewController, public ZPSelectorTarget {
public:
    // The receiving code's page and card.
    static constexpr platform::Color kPageColor = QV_ZPCollectMoney_QVVC::kPageColor;
    static constexpr platform::Color kTitleColor{0, 206 / 255.0, 179 / 255.0, 1.0};
    static constexpr platform::Color kRowColor{66 / 255.0, 174 / 255.0, 164 / 255.0, 1.0};
    static constexpr double kCardInset = QV_ZPCollectMoney_QVVC::kCardInset;
    static constexpr double kCardGapBelowHeader = QV_ZPCollectMoney_QVVC::kCardGapBelowHeader;
    static constexpr double kCardHeight = 405;
    static constexpr double kBarCodeHeight = 80;
    static constexpr double kCodeSide = QV_ZPCollectMoney_QVVC::kCodeSide;
    static constexpr double kRowHeight = 50;
    static constexpr double kRefreshSeconds = 60;
    // The lower and upper bound of a.
    static constexpr int kDivisorLow = 100;
    static constexpr int kDivisorHigh = 101;
    // The smallest time part with the code's 8 digits.
    static constexpr int64_t kLeastTimePart = 10000000;

    QV_ZPPay_QVViewController();
    ~QV_ZPPay_QVViewController() override;

    std::shared_ptr<platform::ImageView> barCode;
    std::shared_ptr<platform::ImageView> qrCode;
    // The code now shown.
    std::string codeStr;
    // The refresh timer while the screen is visible.
    platform::TimerToken timer;
    // The row that opens the receiving code.
    std::shared_ptr<QV_ZPImageView> collectRow;

    // Builds the screen, observes the notices and draws the first code.
    void init();
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void actionQuit() override;

    // The code of `userId` (its leading decimal digits) with divisor `a` at
    // `clock` seconds since 1970; nullopt for an id without digits or one too
    // large for 64 bits.
    static std::optional<std::string> paymentCode(const std::string& userId, int a, double clock);
    // A new code for the signed-in user; empty without one.
    std::string getQrCode() const;
    // A whole number drawn uniformly from `from` to `to`, both included.
    static int getRandomNumber(int from, int to);
    void updateQr();
    void startTimer();
    void stopTimer();
    // The row: pushes the receiving code.
    void onCollectMoney();
    void notifyPaymentGet(const std::shared_ptr<QV_ZPMessageObject>& msg);

    // A row of the screen's colour with an icon, a white text and the arrow;
    // a tap performs `click`.
    using RowAction = void (QV_ZPPay_QVViewController::*)();
    std::shared_ptr<QV_ZPImageView> QV_createNoVekButton(const std::string& title, bool drawTop, bool drawBottom,
                                                         const std::string& icon, RowAction click);

private:
    void rowTapped(QV_ZPImageView& row);
};
