/*
 * Shows the coin purchase about to be paid for, then places the order when the button is tapped.
 * viewDidLoad builds the whole page once from pay_money, paymentType and pTypeArray, so these must
 * be set before the view loads. A tap runs rechargeMethod, whose successful reply goes to onOrder;
 * that either shows the server's refusal or opens the order detail and starts closeTimer_, which
 * closes this screen. The screen must be owned by a shared_ptr, since the handlers take weak
 * references from shared_from_this.
 */
#include "QV_ConfirmPayment_QVViewController.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_OrderInfo_NVViewController.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"
#include "ZPWithdrawAccountForm.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAmount.h"
#include "ZPNavigation.h"
#include "ZPReviewWithdrawal.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kConfirmPaymentSide = 16;
constexpr double kConfirmPaymentGap = 8;
constexpr double kConfirmPaymentKindLine = 53;
constexpr double kConfirmPaymentIconSide = 26;
constexpr double kConfirmPaymentCheckSide = 22;
constexpr double kConfirmPaymentButtonGap = 30;
constexpr double kConfirmPaymentNoteGap = 20;
constexpr double kConfirmPaymentNoteHeight = 180;
constexpr platform::Color kConfirmPaymentLine = ZPWalletStyle::kWalletListLine;
constexpr platform::Color kConfirmPaymentBox = ZPWalletStyle::kWalletBoxFill;
constexpr platform::Color kConfirmPaymentName = ZPHouseStyle::kBodyText;
constexpr platform::Color kConfirmPaymentBlue = ZPWalletStyle::kWalletActionBlue;
constexpr platform::Color kConfirmPaymentNote = ZPWalletStyle::kWalletNoteText;

} // namespace

QV_ConfirmPayment_QVViewController::QV_ConfirmPayment_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ConfirmPayment_QVViewController::~QV_ConfirmPayment_QVViewController() {
    // Cancels a close still pending when the screen is destroyed by another route.
    if (closeTimer_) closeTimer_->invalidate();
}

// Asking for the view is what loads the page, so the input fields have to be filled in before this
// call.
void QV_ConfirmPayment_QVViewController::init() { (void)view(); }

// Maps a payment row's name to its icon and display name by exact comparison with the localized
// row names. Any other name, including an empty one, gives two empty strings, which the page shows
// as a box with no icon and no text.
std::pair<std::string, std::string> QV_ConfirmPayment_QVViewController::kindOfRowName(const std::string& name) {
    if (name == localized("ZPRecharge_Alipay"))
        return {QV_NewRecharge_QVViewController::kAlipayIcon, localized("ZPCoin_KindAlipay")};
    if (name == localized("ZPRecharge_WeChat"))
        return {QV_NewRecharge_QVViewController::kWeChatIcon, localized("ZPCoin_KindWeChat")};
    if (name == localized("ZPRecharge_Bank"))
        return {QV_NewRecharge_QVViewController::kBankIcon, localized("ZPCoin_KindBank")};
    return {};
}

void QV_ConfirmPayment_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // A repeated load would stack a second set of views and append to valueLabels again.
    if (loaded_) return;
    loaded_ = true;
    qv_heightHeader = standardHeaderHeight();
    setTitle(localized("ZPCoin_ConfirmPay"));
    createHeadAndFoot();
    // Everything below is placed inside the scrolling body and sized from its width, so without a
    // body no content is built.
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    const double width = body.bounds().width();
    const platform::Font regular16 = platform::Font::named("PingFangSC-Regular", 16);

    // The coins, the amount and the unit price.
    const auto coins = ZPWholeNumberOfText(pay_money);
    // One coin costs one yuan: 50 coins become 5000 fen before formatting. The range is tested
    // before the multiplication, and text that is not a whole number from 1 to kMaxCoins is shown
    // as it was given.
    const std::string yuan = coins && *coins > 0 && *coins <= QV_NewRecharge_QVViewController::kMaxCoins
                                 ? ZPMoneyAmount::fromFen(*coins * 100).shortest()
                                 : pay_money;
    // The first item is a localization key resolved in the loop, while the second is already
    // finished text. The summary's height assumes three rows, so adding one means changing that
    // factor too.
    const std::pair<const char*, std::string> rows[] = {
        {"ZPCoin_CountLabel", zpwithdrawform::filled(localized("ZPCoin_CountValue"), pay_money)},
        {"ZPCoin_PayAmount", zpwithdrawform::filled(localized("ZPCoin_Yuan"), yuan)},
        {"ZPCoin_PriceLabel", localized("ZPCoin_PriceValue")},
    };
    auto summary = std::make_shared<platform::View>(Rect(0, 0, width, 3 * kRowHeight));
    summary->setBackgroundColor(platform::Color::whiteColor());
    double top = 0;
    for (const auto& [labelKey, value] : rows) {
        auto line = std::make_shared<platform::View>(Rect(0, top, width, 0.5));
        line->setBackgroundColor(kConfirmPaymentLine);
        summary->addSubview(line);
        zpreviewwithdrawal::addLabel(*summary, Rect(kConfirmPaymentSide, top, kLabelWidth, kRowHeight), localized(labelKey),
                            regular16, platform::Color::blackColor());
        auto valueLabel = zpreviewwithdrawal::addLabel(
            *summary,
            Rect(kConfirmPaymentSide + kLabelWidth, top, width - 2 * kConfirmPaymentSide - kLabelWidth, kRowHeight),
            value, regular16, platform::Color::blackColor());
        valueLabel->setTextAlignment(platform::TextAlignment::Right);
        valueLabels.push_back(valueLabel);
        // After the loop this running offset equals the summary's height, and the blocks below
        // continue from it.
        top += kRowHeight;
    }
    body.addSubview(summary);

    // The pay kind.
    top += kConfirmPaymentGap;
    auto kind = std::make_shared<platform::View>(Rect(0, top, width, kKindBlockHeight));
    kind->setBackgroundColor(platform::Color::whiteColor());
    zpreviewwithdrawal::addLabel(*kind, Rect(kConfirmPaymentSide, 0, width - 2 * kConfirmPaymentSide, kConfirmPaymentKindLine),
                        localized("ZPCoin_PayKind"), regular16, platform::Color::blackColor());
    auto box = std::make_shared<platform::View>(
        Rect(kConfirmPaymentSide, kConfirmPaymentKindLine, kKindBoxWidth, kKindBoxHeight));
    box->setBackgroundColor(kConfirmPaymentBox);
    box->setCornerRadius(5);
    box->setClipsToBounds(true);
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // one. An index outside the array leaves the name empty, so the kind box stays blank.
    const std::string rowName =
        paymentType >= 0 && static_cast<size_t>(paymentType) < pTypeArray.size()
            ? ZPTextOrEmpty(ZPEntry(pTypeArray[static_cast<size_t>(paymentType)], "name"))
            : std::string();
    const auto [icon, name] = kindOfRowName(rowName);
    kindIcon = std::make_shared<platform::ImageView>(
        Rect(10, (kKindBoxHeight - kConfirmPaymentIconSide) / 2, kConfirmPaymentIconSide, kConfirmPaymentIconSide));
    if (!icon.empty()) kindIcon->setImage(QV_SkinManage::imageNamed(icon));
    box->addSubview(kindIcon);
    // The label starts at 10 + 26 + 8 = 44 and is 44 narrower than the box, so it ends exactly at
    // the box's right edge. The check mark is added afterwards and therefore lies over its end.
    kindName = zpreviewwithdrawal::addLabel(
        *box, Rect(10 + kConfirmPaymentIconSide + 8, 0, kKindBoxWidth - kConfirmPaymentIconSide - 18, kKindBoxHeight),
        name, platform::Font::named("PingFangSC-Regular", 17), kConfirmPaymentName);
    // Sits flush in the bottom right corner, where the box's clipping rounds it off.
    auto check = std::make_shared<platform::ImageView>(Rect(kKindBoxWidth - kConfirmPaymentCheckSide,
                                                            kKindBoxHeight - kConfirmPaymentCheckSide,
                                                            kConfirmPaymentCheckSide, kConfirmPaymentCheckSide));
    check->setImage(QV_SkinManage::imageNamed(kCheckImage));
    box->addSubview(check);
    kind->addSubview(box);
    body.addSubview(kind);

    // The button and the notes.
    top += kKindBlockHeight + kConfirmPaymentButtonGap;
    rechargeButton = std::make_shared<platform::Button>(
        Rect(kConfirmPaymentSide, top, width - 2 * kConfirmPaymentSide, kButtonHeight));
    rechargeButton->setTitle(localized("ZPCoin_Recharge"));
    rechargeButton->setTitleColor(platform::Color::whiteColor());
    rechargeButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Regular", 17));
    rechargeButton->setBackgroundColor(kConfirmPaymentBlue);
    // Half the height as radius gives fully rounded ends, so it has to follow kButtonHeight.
    rechargeButton->setCornerRadius(kButtonHeight / 2);
    // The screen holds the button and the button holds this handler; a strong reference here would
    // form a cycle and keep the screen from being freed.
    std::weak_ptr<QV_ConfirmPayment_QVViewController> weak =
        std::static_pointer_cast<QV_ConfirmPayment_QVViewController>(shared_from_this());
    rechargeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->rechargeMethod();
    });
    body.addSubview(rechargeButton);
    top += kButtonHeight + kConfirmPaymentNoteGap;
    noteLabel = std::make_shared<platform::Label>(
        Rect(kConfirmPaymentSide, top, width - 2 * kConfirmPaymentSide, kConfirmPaymentNoteHeight));
    noteLabel->setNumberOfLines(0);
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named("PingFangSC-Medium", 14);
    attributes.foregroundColor = kConfirmPaymentNote;
    platform::ParagraphStyle spacing;
    spacing.lineSpacing = 6;
    spacing.alignment = platform::TextAlignment::Left;
    attributes.paragraphStyle = spacing;
    noteLabel->setAttributedText(platform::AttributedString(localized("ZPCoin_PayNotes"), attributes));
    body.addSubview(noteLabel);
    // Here top is still the note's upper edge, so its height is added. The minimum of half a point
    // more than the body keeps the content slightly taller than the visible area: with a 600-high
    // body and content ending at 560, the height is 600.5.
    body.setContentSize({width, std::max(body.bounds().height() + 0.5, top + kConfirmPaymentNoteHeight)});
}

// Sends the amount as the original pay_money text, not the formatted yuan value. The waiting state
// begins when the request starts and is ended on both outcomes, in the successful case before
// onOrder shows a message or opens another screen.
void QV_ConfirmPayment_QVViewController::rechargeMethod() {
    ZPServer::sharedServer().wallet().paySystem_commitRechargeOrderWithMoney(
        pay_money, zfid, accountNumber,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                onOrder(dict);
            })
            .onError([this] {
                stopWaiting();
                return 0;
            }));
}

// Handles a reply that arrived successfully but may still carry a refusal: a resultCode other than
// 1 means no order. The server's own message is shown then, or a warning is logged if it sent
// none, and the screen stays open for another try.
void QV_ConfirmPayment_QVViewController::onOrder(const nlohmann::json& dict) {
    if (ZPWholeNumber(ZPValueIn(dict, "resultCode")) != 1) {
        const std::string message = ZPTextOrEmpty(ZPEntry(dict, "resultMsg"));
        if (message.empty()) ZPLOG_WARN("coin payment: the order was refused without a message");
        else ZPServer::sharedServer().showMsg(message);
        return;
    }
    // Placed once: the detail opens, this screen goes a moment later.
    if (closeTimer_) return;
    ZPNavigation::push(std::make_shared<NoVek_OrderInfo_NVViewController>());
    std::weak_ptr<QV_ConfirmPayment_QVViewController> weak =
        std::static_pointer_cast<QV_ConfirmPayment_QVViewController>(shared_from_this());
    // The weak reference lets the screen be freed during the delay, in which case the timer does
    // nothing.
    closeTimer_ = platform::RunLoop::main().postAfter(kCloseDelay, [weak] {
        if (auto screen = weak.lock()) screen->actionQuit();
    });
}

void QV_ConfirmPayment_QVViewController::actionQuit() {
    // Leaving before the delay is over cancels the automatic close, which would otherwise call
    // this method a second time. The timer itself also arrives here, after it has fired.
    if (closeTimer_) closeTimer_->invalidate();
    TGBaseViewController::actionQuit();
}
