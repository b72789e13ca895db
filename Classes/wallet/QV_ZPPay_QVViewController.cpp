#include "QV_ZPPay_QVViewController.h"

#include "Clock.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_QRImage.h"
#include "QV_SkinManage.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <any>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

using platform::Rect;

namespace {

// Title, hint, bar code and QR code fill the card but for 10 points.
constexpr double kPayCodeTitleHeight = 35;
constexpr double kPayCodeHintHeight = 16;
constexpr double kPayCodeHintGap = 4;
constexpr double kPayCodeBarGap = 10;
constexpr double kPayCodeQrGap = 50;
constexpr double kPayCodeRowGap = 20;
constexpr double kPayCodeRowInset = 10;

std::mt19937& payCodeRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

QV_ZPPay_QVViewController::QV_ZPPay_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPPay_QVViewController::~QV_ZPPay_QVViewController() = default;

void QV_ZPPay_QVViewController::init() {
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(kPageColor);

    const double width = platform::Screen::width() - 2 * kCardInset;
    auto card = std::make_shared<platform::View>(Rect(kCardInset, kCardGapBelowHeader, width, kCardHeight));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(5);
    qv_tableBody->addSubview(card);

    auto title = std::make_shared<platform::Label>(Rect(15, 0, width - 30, kPayCodeTitleHeight));
    title->setText(localized("ZP_Payment"));
    title->setFont(platform::Font::systemFont(16));
    title->setTextColor(kTitleColor);
    card->addSubview(title);
    auto hairline = std::make_shared<platform::View>(Rect(0, kPayCodeTitleHeight, width, 0.5));
    hairline->setBackgroundColor(platform::Color::white(0.85));
    card->addSubview(hairline);
    auto hint = std::make_shared<platform::Label>(
        Rect(0, kPayCodeTitleHeight + kPayCodeHintGap, width, kPayCodeHintHeight));
    hint->setText(localized("ZP_PaymentBarCode"));
    hint->setFont(platform::Font::systemFont(14));
    hint->setTextColor(platform::Color::white(0.6));
    hint->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(hint);

    barCode = std::make_shared<platform::ImageView>(
        Rect(20, hint->frame().maxY() + kPayCodeBarGap, width - 40, kBarCodeHeight));
    card->addSubview(barCode);
    qrCode = std::make_shared<platform::ImageView>(
        Rect((width - kCodeSide) / 2, barCode->frame().maxY() + kPayCodeQrGap, kCodeSide, kCodeSide));
    card->addSubview(qrCode);

    collectRow = QV_createNoVekButton(localized("ZP_QrCodeCollection"), false, false, "pay_wallet_white",
                                      &QV_ZPPay_QVViewController::onCollectMoney);
    collectRow->setFrame(Rect(kPayCodeRowInset, card->frame().maxY() + kPayCodeRowGap,
                              platform::Screen::width() - 2 * kPayCodeRowInset, kRowHeight));
    qv_tableBody->addSubview(collectRow);

    qv_addObserver(zpsession::kQrPaymentNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& msg) { notifyPaymentGet(msg); });
    updateQr();
}

std::shared_ptr<QV_ZPImageView> QV_ZPPay_QVViewController::QV_createNoVekButton(const std::string& title,
                                                                                bool drawTop, bool drawBottom,
                                                                                const std::string& icon,
                                                                                RowAction click) {
    const double width = platform::Screen::width() - 2 * kPayCodeRowInset;
    auto row = std::make_shared<QV_ZPImageView>(Rect(0, 0, width, kRowHeight));
    row->setBackgroundColor(kRowColor);
    row->setCornerRadius(5);
    auto iconView = std::make_shared<platform::ImageView>(Rect(15, (kRowHeight - 24) / 2, 24, 24));
    iconView->setImage(QV_SkinManage::imageNamed(icon));
    row->addSubview(iconView);
    auto caption = std::make_shared<platform::Label>(Rect(50, 0, width - 90, kRowHeight));
    caption->setText(title);
    caption->setFont(platform::Font::systemFont(16));
    caption->setTextColor(platform::Color::whiteColor());
    row->addSubview(caption);
    auto arrow = std::make_shared<platform::ImageView>(Rect(width - 30, (kRowHeight - 20) / 2, 20, 20));
    arrow->setImage(QV_SkinManage::imageNamed("pay_arrow_white"));
    row->addSubview(arrow);
    const auto line = [&](double y) {
        auto l = std::make_shared<platform::View>(Rect(0, y, width, 0.5));
        l->setBackgroundColor(platform::Color::white(1, 0.5));
        row->addSubview(l);
    };
    if (drawTop) line(0);
    if (drawBottom) line(kRowHeight - 0.5);
    if (click) {
        row->qv_object = click;
        row->qv_delegate = std::static_pointer_cast<QV_ZPPay_QVViewController>(shared_from_this());
        row->setDidTouch(&QV_ZPPay_QVViewController::rowTapped);
    }
    return row;
}

void QV_ZPPay_QVViewController::rowTapped(QV_ZPImageView& row) {
    if (const auto* action = std::any_cast<RowAction>(&row.qv_object)) (this->**action)();
}

void QV_ZPPay_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    startTimer();
}

void QV_ZPPay_QVViewController::viewDidDisappear(bool animated) {
    TGBaseViewController::viewDidDisappear(animated);
    stopTimer();
}

void QV_ZPPay_QVViewController::actionQuit() {
    stopTimer();
    TGBaseViewController::actionQuit();
}

void QV_ZPPay_QVViewController::startTimer() {
    // A fresh period on every appearance.
    timer = platform::RunLoop::main().scheduleTimer(kRefreshSeconds, true, [this] { updateQr(); });
}

void QV_ZPPay_QVViewController::stopTimer() { timer.reset(); }

std::optional<std::string> QV_ZPPay_QVViewController::paymentCode(const std::string& userId, int a, double clock) {
    // The id's leading decimal digits, as an integer reader takes them.
    std::size_t start = userId.find_first_not_of(" \t\n");
    if (start == std::string::npos) return std::nullopt;
    if (userId[start] == '+') ++start;
    int64_t id = 0;
    const char* first = userId.data() + start;
    const char* last = userId.data() + userId.size();
    const auto [end, error] = std::from_chars(first, last, id);
    if (error != std::errc() || end == first || id < 0 || a <= 0) return std::nullopt;
    if (id > std::numeric_limits<int64_t>::max() - a - 9) return std::nullopt;
    const int64_t s = id + a + 9;

    // floor(clock / a) equals floor(floor(clock) / a) for a whole a > 0.
    const int64_t seconds = static_cast<int64_t>(std::floor(std::max(0.0, clock)));
    int64_t t = seconds / a;
    if (t < kLeastTimePart) t = seconds;
    const std::string sText = std::to_string(s);
    return std::to_string(sText.size()) + sText + std::to_string(a) + std::to_string(t);
}

std::string QV_ZPPay_QVViewController::getQrCode() const {
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return {};
    const auto code = paymentCode(me->userId, getRandomNumber(kDivisorLow, kDivisorHigh), platform::wallNow());
    if (!code) ZPLOG_WARN("payment code: the user id is no number a code can carry; no code drawn");
    return code.value_or("");
}

int QV_ZPPay_QVViewController::getRandomNumber(int from, int to) {
    if (to < from) std::swap(from, to);
    return std::uniform_int_distribution<int>(from, to)(payCodeRandom());
}

void QV_ZPPay_QVViewController::updateQr() {
    if (!barCode || !qrCode) return;
    codeStr = getQrCode();
    barCode->setImage(QV_QRImage::barCodeWithStringBCSize(codeStr, barCode->frame().size));
    qrCode->setImage(QV_QRImage::qrImageForStringImageSize(codeStr, kCodeSide));
}

void QV_ZPPay_QVViewController::onCollectMoney() {
    auto collect = std::make_shared<QV_ZPCollectMoney_QVVC>();
    collect->init();
    ZPNavigation::push(collect);
}

void QV_ZPPay_QVViewController::notifyPaymentGet(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg || msg->typeValue() != QV_ZPMessageObject::kTypePaymentCodePaid) return;
    ZPServer::sharedServer().showMsg(localized("ZP_PaymentToFriend"));
    updateQr();
}
