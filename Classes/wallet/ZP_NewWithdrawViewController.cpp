/*
 * Builds a one-card form that asks for an amount and a member account, and sends the withdrawal
 * once the pay password is entered. The button's checks run first; if they pass, the amount and
 * context are stored in the screen and money_ opens the password sheet. The sheet calls back by
 * member pointer, either with the password, which leads to signing and sending, or to be
 * dismissed. The stored pair links the two halves, so the request carries what was checked and not
 * what the fields hold later. A successful reply closes the screen and then announces the change.
 */
#include "ZP_NewWithdrawViewController.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPMoneyDigest.h"
#include "ZPReviewWithdrawal.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

using platform::Rect;

namespace {

// The rows set up below add up to 44 + 56 + 1 + 40 + 1 + 44 + 56 = 242 points, and the last
// separator ends at 243. That must stay within kCardHeight (308), because the button is placed
// from kCardHeight and does not follow the rows.
constexpr double kNewWithdrawPadding = 15;
constexpr double kNewWithdrawTitleHeight = 44;
constexpr double kNewWithdrawFieldHeight = 56;
constexpr double kNewWithdrawSignWidth = 26;
constexpr double kNewWithdrawLineHeight = 40;
constexpr double kNewWithdrawButtonGap = 20;
constexpr platform::Color kNewWithdrawGrey = ZPWalletStyle::kWalletLightText;

// Takes the width from the parent, so the parent needs its final frame first: a card 345 wide gets
// a line of 345 - 30 = 315.
void newWithdrawSeparator(platform::View& parent, double top) {
    auto line = std::make_shared<platform::View>(
        Rect(kNewWithdrawPadding, top, parent.bounds().width() - 2 * kNewWithdrawPadding, 1));
    line->setBackgroundColor(ZPHouseStyle::kRowLine);
    parent.addSubview(line);
}

// Sets only what both inputs share. The amount's decimal pad and the account's Done key are set by
// the caller on the returned field.
std::shared_ptr<platform::TextField> newWithdrawField(platform::View& parent, Rect frame, const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->setFont(platform::Font::systemFont(16));
    field->setTextColor(platform::Color::blackColor());
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setPlaceholder(placeholder);
    zpreviewwithdrawal::returnEndsEditing(*field);
    parent.addSubview(field);
    return field;
}

} // namespace

ZP_NewWithdrawViewController::ZP_NewWithdrawViewController() : TGBaseViewController(kScreenDefaults) {}
ZP_NewWithdrawViewController::~ZP_NewWithdrawViewController() = default;

void ZP_NewWithdrawViewController::init() {
    // An existing body means the screen is already built, so a second init() adds no second card
    // or button.
    if (qv_tableBody) return;
    setTitle(localized("ZPMoney_withdrawals"));
    // Has to come before setupViews(), which places everything in qv_tableBody and returns at once
    // without it.
    createHeadAndFoot();
    setupViews();
}

void ZP_NewWithdrawViewController::setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    body.setBackgroundColor(kBodyColor);
    zpreviewwithdrawal::tapEndsEditing(body);
    const double width = body.bounds().width();
    // A body 375 wide gives a card of 375 - 2 * 15 = 345.
    const double cardWidth = width - 2 * kCardInset;
    qv_contentView = std::make_shared<platform::View>(Rect(kCardInset, kCardTop, cardWidth, kCardHeight));
    qv_contentView->setBackgroundColor(platform::Color::whiteColor());
    qv_contentView->setCornerRadius(5);
    body.addSubview(qv_contentView);
    auto& card = *qv_contentView;

    double y = 0;
    zpreviewwithdrawal::addLabel(card, Rect(kNewWithdrawPadding, y, cardWidth - 2 * kNewWithdrawPadding, kNewWithdrawTitleHeight),
                     localized("ZPMoney_withDAmount"), platform::Font::systemFont(15), ZPHouseStyle::kTitleText);
    y += kNewWithdrawTitleHeight;
    zpreviewwithdrawal::addLabel(card, Rect(kNewWithdrawPadding, y, kNewWithdrawSignWidth, kNewWithdrawFieldHeight), "\xC2\xA5",
                     platform::Font::boldSystemFont(28), ZPHouseStyle::kTitleText);
    const auto& config = ZPServer::sharedServer().config;
    // Without a configuration, or with an empty minimum in it, the hint names "0". This is only
    // the text shown; the button checks against zpreviewwithdrawal::minimum().
    const std::string minimumText = config && !config->minWithdrawToAdmin.empty() ? config->minWithdrawToAdmin : "0";
    std::string placeholder = localized("ZPReview_AmountPlaceholder");
    // Only the first "%@" is replaced, and a translation without one is shown as it is.
    if (const auto at = placeholder.find("%@"); at != std::string::npos) placeholder.replace(at, 2, minimumText);
    // The input starts right after the currency sign, at 15 + 26 = 41, and in a card 345 wide gets
    // 345 - 15 - 41 = 289 points.
    const double fieldLeft = kNewWithdrawPadding + kNewWithdrawSignWidth;
    qv_countTextField = newWithdrawField(
        card, Rect(fieldLeft, y, cardWidth - kNewWithdrawPadding - fieldLeft, kNewWithdrawFieldHeight), placeholder);
    qv_countTextField->setKeyboardType(platform::KeyboardType::DecimalPad);
    y += kNewWithdrawFieldHeight;
    newWithdrawSeparator(card, y);
    y += 1;
    qv_balanceLabel = zpreviewwithdrawal::addLabel(
        card, Rect(kNewWithdrawPadding, y, cardWidth - 2 * kNewWithdrawPadding, kNewWithdrawLineHeight),
        localized("ZPMoney_blance") + ZPMoneyAction::cachedBalance().display(), platform::Font::systemFont(14),
        kNewWithdrawGrey);
    y += kNewWithdrawLineHeight;
    newWithdrawSeparator(card, y);
    y += 1;
    zpreviewwithdrawal::addLabel(card, Rect(kNewWithdrawPadding, y, cardWidth - 2 * kNewWithdrawPadding, kNewWithdrawTitleHeight),
                     localized("ZPMember_ToMember"), platform::Font::systemFont(15), ZPHouseStyle::kTitleText);
    y += kNewWithdrawTitleHeight;
    qv_accTextField = newWithdrawField(
        card, Rect(kNewWithdrawPadding, y, cardWidth - 2 * kNewWithdrawPadding, kNewWithdrawFieldHeight),
        localized("ZPMember_AccountPlaceholder"));
    qv_accTextField->setReturnKeyType(platform::ReturnKeyType::Done);
    y += kNewWithdrawFieldHeight;
    newWithdrawSeparator(card, y);

    // 20 + 308 + 20 = 348, so the button covers 348 to 398 in the body.
    const double buttonTop = kCardTop + kCardHeight + kNewWithdrawButtonGap;
    qv_withdrawButton = std::make_shared<platform::Button>(Rect(kCardInset, buttonTop, cardWidth, kButtonHeight));
    qv_withdrawButton->setTitle(localized("ZPMember_Withdraw"));
    qv_withdrawButton->setTitleColor(platform::Color::whiteColor());
    qv_withdrawButton->titleLabel()->setFont(platform::Font::systemFont(17));
    qv_withdrawButton->setBackgroundColor(kButtonColor);
    qv_withdrawButton->setCornerRadius(5);
    // The button belongs to the screen, so a strong capture here would keep the screen alive for
    // good. The weak pointer is filled only when a shared_ptr already owns the screen, which is
    // why this runs from init() and not from the constructor.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_withdrawButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = std::static_pointer_cast<ZP_NewWithdrawViewController>(weak.lock()))
            screen->withdrawalsBtnAction();
    });
    body.addSubview(qv_withdrawButton);
}

void ZP_NewWithdrawViewController::withdrawalsBtnAction() {
    if (!qv_countTextField || !qv_accTextField) return;
    endEditingInKeyWindow();
    // Both texts lose their spaces before the checks, so a field holding nothing but spaces counts
    // as empty.
    const std::string typed = zpreviewwithdrawal::withoutSpaces(qv_countTextField->text());
    const std::string account = zpreviewwithdrawal::withoutSpaces(qv_accTextField->text());
    if (typed.empty()) return AppDelegateHooks::shared().showAlert(localized("ZPMember_EnterAmount"));
    const auto amount = zpreviewwithdrawal::amountOfText(typed);
    // An unreadable amount and one that is too small end in the same toast. The test for no value
    // must stay first, as the comparison dereferences the optional.
    if (!amount || *amount < zpreviewwithdrawal::minimum()) return zpreviewwithdrawal::toastMinimum();
    if (!ZPMoneyAction::coversAmount(*amount)) return;
    if (account.empty()) return AppDelegateHooks::shared().showAlert(localized("ZPMember_AccountPlaceholder"));
    // Stored only after the last check, and before the sheet opens, because QV_didVerifyPay reads
    // both. Account "10086" with "50.00" typed gives the context "10086:50.00".
    sentAmount_ = *amount;
    sentContext_ = account + ":" + typed;
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeWithdrawal, qv_countTextField->text(), {},
                 &ZP_NewWithdrawViewController::QV_didVerifyPay, &ZP_NewWithdrawViewController::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterWithdrawal);
}

void ZP_NewWithdrawViewController::QV_didVerifyPay(const std::string& payPassword) {
    // Copies for the closures below, which then do not depend on the members changing while the
    // request is under way.
    const ZPMoneyAmount amount = sentAmount_;
    const std::string context = sentContext_;
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), payPassword,
        [amount](int64_t time, std::string_view digits) {
            // Signs the same amount that the request sends below; if one of the two changes, the
            // other must follow.
            return zpmoneydigest::spending(zpmoneydigest::Signer::current(), time, amount, digits);
        },
        [amount, context](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            // Set on the reply before the builder is handed to the request.
            zpreviewwithdrawal::readWholeReply(reply);
            auto& server = ZPServer::sharedServer();
            server.wallet().userWithdrawalWithUserId(std::to_string(server.user_id()), amount.shortest(), secret,
                                                     context, "", reply, time);
        },
        [this](const nlohmann::json&) { requested(); });
}

void ZP_NewWithdrawViewController::QV_dismiss_QVVerifyPayVC() { money_.dismiss(); }

void ZP_NewWithdrawViewController::requested() {
    AppDelegateHooks::shared().showAlert(localized("ZPMember_Requested"));
    // The screen closes before the notification goes out, so its observers run after the sheet and
    // the screen were told to go.
    actionQuit();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
}

void ZP_NewWithdrawViewController::actionQuit() {
    // The sheet goes first, so leaving the screen by any route that ends here does not leave it
    // open.
    money_.dismiss();
    TGBaseViewController::actionQuit();
}
