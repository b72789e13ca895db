/*
 * Builds the transfer form and carries a payment from the typed amount to the sent request.
 * QV_setupViews lays out the cards and ties the amount field to textFieldDidChange, the note to
 * remarkShouldChange and the button to transferBtnAction. The button handler copies the input into
 * sentMoney_, sentRemark_ and sentAmount_ and opens the sheet; QV_didVerifyPay then signs and
 * sends those copies, not the fields. A successful reply ends in transferred, which informs the
 * delegate and leaves the screen. qv_user has to be set before init(), which builds everything
 * else.
 */
#include "QV_ZPTransfer_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPAmountField.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Wallet.h"

#include <nlohmann/json.hpp>

using platform::Rect;

namespace {

constexpr double kTransferScreenTitleWidth = 110;
constexpr double kTransferScreenCardPadding = 15;
// Wide enough for the unit in every language ("元", "yuan", "หยวน").
constexpr double kTransferScreenUnitWidth = 40;
// Measured from the payee card's top. The avatar covers 12 to 47, so a name from 55 to 75 has 8
// points above it and 8 below it in a card 83 high.
constexpr double kTransferScreenNameTop = 55;
constexpr double kTransferScreenNameHeight = 20;
constexpr double kTransferScreenLabelGap = 20;
constexpr double kTransferScreenButtonGap = 10;

// A white card across the body at `top`.
std::shared_ptr<platform::View> transferScreenCard(platform::View& body, double top, double height) {
    // The inset is taken off at both sides: a body 375 wide gives a card 355 wide.
    const double inset = QV_ZPTransfer_QVViewController::kCardInset;
    auto card = std::make_shared<platform::View>(Rect(inset, top, body.bounds().width() - 2 * inset, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    body.addSubview(card);
    return card;
}

// A card's title at its left, in 16-point text.
void transferScreenCardTitle(platform::View& card, const std::string& title) {
    auto label = std::make_shared<platform::Label>(
        Rect(kTransferScreenCardPadding, 0, kTransferScreenTitleWidth, card.bounds().height()));
    label->setText(title);
    label->setFont(platform::Font::systemFont(16));
    label->setTextColor(ZPHouseStyle::kTitleText);
    card.addSubview(label);
}

// A card's field, from its title to `right`, with a grey placeholder.
std::shared_ptr<platform::TextField> transferScreenField(platform::View& card, double right,
                                                         const std::string& placeholder) {
    // `right` is an x position in the card, not a width. The field starts where the title ends, at
    // 15 + 110 = 125. In a card 355 wide the amount field ends at 300, before the unit, and is 175
    // wide; the note field ends at 340 and is 215 wide.
    const double left = kTransferScreenCardPadding + kTransferScreenTitleWidth;
    auto field = std::make_shared<platform::TextField>(Rect(left, 0, right - left, card.bounds().height()));
    field->setFont(platform::Font::systemFont(16));
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setPlaceholder(placeholder);
    field->setPlaceholderColor(QV_ZPTransfer_QVViewController::kPlaceholderColor);
    card.addSubview(field);
    return field;
}

} // namespace

QV_ZPTransfer_QVViewController::QV_ZPTransfer_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPTransfer_QVViewController::~QV_ZPTransfer_QVViewController() = default;

std::string QV_ZPTransfer_QVViewController::payeeName() const {
    if (!qv_user) return {};
    // A remark name that is set but empty counts as none, otherwise the label would be blank.
    if (qv_user->remarkName && !qv_user->remarkName->empty()) return *qv_user->remarkName;
    return qv_user->userNickname;
}

void QV_ZPTransfer_QVViewController::init() {
    // An existing body means the screen is built; a second run would add another set of views on
    // top.
    if (qv_tableBody) return;
    setTitle(localized("ZP_Transfer"));
    createHeadAndFoot();
    // Returns at once without a body, so it has to follow createHeadAndFoot().
    QV_setupViews();
    // The balance the check below compares with, fresh from the server.
    ZPMoneyAction::refreshBalance(reply());
}

void QV_ZPTransfer_QVViewController::QV_setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    // Needs a shared_ptr that already owns the screen, which is why this work is done in init()
    // and not in the constructor.
    body.setDelegate(std::static_pointer_cast<QV_ZPTransfer_QVViewController>(shared_from_this()));
    const double width = body.bounds().width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The callbacks below reach the screen through this. The screen owns the views and the views
    // own their callbacks, so a strong capture would form a cycle and neither would be freed. It
    // gives null once the screen is gone, and each caller checks for that.
    const auto self = [weak]() -> QV_ZPTransfer_QVViewController* {
        auto screen = weak.lock();
        return screen ? static_cast<QV_ZPTransfer_QVViewController*>(screen.get()) : nullptr;
    };

    // The payee: the round avatar and the name below it.
    auto payee = transferScreenCard(body, kPayeeCardTop, kPayeeCardHeight);
    // The cards share one width, so this value also places the contents of the amount and note
    // cards.
    const double cardWidth = payee->bounds().width();
    avatarView = std::make_shared<platform::ImageView>(
        Rect((cardWidth - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide));
    // Half the side, 17.5 of 35, turns the square into a circle, and clipping cuts the picture to
    // it.
    avatarView->setCornerRadius(kAvatarSide / 2);
    avatarView->setClipsToBounds(true);
    payee->addSubview(avatarView);
    if (qv_user) ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(qv_user->userId, payeeName(), avatarView);
    nameLabel = std::make_shared<platform::Label>(Rect(0, kTransferScreenNameTop, cardWidth, kTransferScreenNameHeight));
    nameLabel->setText(payeeName());
    nameLabel->setFont(platform::Font::systemFont(14));
    nameLabel->setTextColor(ZPHouseStyle::kTitleText);
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    payee->addSubview(nameLabel);

    // The amount: title, field and unit.
    double top = kPayeeCardTop + kPayeeCardHeight + kCardGap;
    // `top` runs down the body as the parts are added: 13 + 83 + 12 = 108 for this card, 175 for
    // the note, 250 for the large amount and 316 for the button.
    auto amount = transferScreenCard(body, top, kFieldCardHeight);
    transferScreenCardTitle(*amount, localized("ZP_TransferAmount"));
    const double unitLeft = cardWidth - kTransferScreenCardPadding - kTransferScreenUnitWidth;
    countTextField = transferScreenField(*amount, unitLeft, localized("ZPTransfer_AmountPlaceholder"));
    countTextField->setKeyboardType(platform::KeyboardType::DecimalPad);
    countTextField->setTextAlignment(platform::TextAlignment::Right);
    zpamountfield::filterYuan(*countTextField);
    countTextField->delegate().didChange = [self](platform::TextField&) {
        if (auto* screen = self()) screen->textFieldDidChange();
    };
    auto unit = std::make_shared<platform::Label>(Rect(unitLeft, 0, kTransferScreenUnitWidth, kFieldCardHeight));
    unit->setText(localized("ZPTransfer_Yuan"));
    unit->setFont(platform::Font::systemFont(16));
    unit->setTextColor(ZPHouseStyle::kTitleText);
    unit->setTextAlignment(platform::TextAlignment::Right);
    amount->addSubview(unit);

    // The note.
    top += kFieldCardHeight + kCardGap;
    auto note = transferScreenCard(body, top, kFieldCardHeight);
    transferScreenCardTitle(*note, localized("ZP_TransferInstructions"));
    replayTextField =
        transferScreenField(*note, cardWidth - kTransferScreenCardPadding, localized("ZP_Maximum10Words"));
    replayTextField->delegate().shouldChangeCharactersInRange =
        [self](platform::TextField& field, platform::TextRange range, const std::string& replacement) {
            // With the screen gone there is no limit left to apply, and the edit is let through.
            auto* screen = self();
            return !screen || screen->remarkShouldChange(field, range, replacement);
        };

    // The large amount and the button.
    top += kFieldCardHeight + kTransferScreenLabelGap;
    moneyLabel = std::make_shared<platform::Label>(Rect(kCardInset, top, width - 2 * kCardInset, kMoneyLabelHeight));
    moneyLabel->setFont(platform::Font::systemFont(40));
    moneyLabel->setTextColor(ZPHouseStyle::kTitleText);
    moneyLabel->setTextAlignment(platform::TextAlignment::Center);
    body.addSubview(moneyLabel);
    top += kMoneyLabelHeight + kTransferScreenButtonGap;
    transferBtn = std::make_shared<platform::Button>(Rect(kCardInset, top, width - 2 * kCardInset, kButtonHeight));
    transferBtn->setTag(kTransferButtonTag);
    transferBtn->setTitle(localized("ZP_Transfer"));
    transferBtn->setTitleColor(platform::Color::whiteColor());
    transferBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    transferBtn->setCornerRadius(kButtonCornerRadius);
    transferBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->transferBtnAction();
    });
    body.addSubview(transferBtn);
    // No edit has happened yet, so the label and button are brought into line with the empty field
    // by hand. It comes last because it passes over views that do not exist yet.
    textFieldDidChange();
}

// Judges the text as it would be after the edit, so replacing a selection in a full note works.
// With 9 units typed and 3 selected, 6 are kept: a replacement of 4 makes 10 and is allowed, one
// of 5 makes 11 and is refused. Lengths are UTF-16 units, so many emoji count as 2.
bool QV_ZPTransfer_QVViewController::remarkShouldChange(platform::TextField& field, platform::TextRange range,
                                                         const std::string& replacement) {
    const std::string& current = field.text();
    const size_t length = platform::utf16Length(current);
    // The lengths are unsigned, and the minimum keeps the subtraction from wrapping when the range
    // is longer than the text: 4 - min(4, 6) is 0.
    const size_t kept = length - std::min(length, range.length);
    return kept + platform::utf16Length(replacement) <= kRemarkMaxLength;
}

void QV_ZPTransfer_QVViewController::textFieldDidChange() {
    const auto amount = ZPMoneyAmount::fromTyped(countTextField ? countTextField->text() : std::string());
    // Text that gives no amount falls back to the default one, so the label and the button are
    // both set from a single value.
    const ZPMoneyAmount shown = amount.value_or(ZPMoneyAmount());
    if (moneyLabel) moneyLabel->setText(shown.display());
    if (!transferBtn) return;
    const bool enabled = shown.isPositive();
    transferBtn->setEnabled(enabled);
    transferBtn->setBackgroundColor(ZPHouseStyle::kHouseRed.withAlpha(enabled ? 1 : kDisabledButtonAlpha));
}

void QV_ZPTransfer_QVViewController::scrollViewDidScroll(platform::ScrollView&) {
    // Takes the focus from the amount field, so a scroll puts its keyboard away; the note field is
    // not touched.
    if (countTextField) countTextField->resignFirstResponder();
}

void QV_ZPTransfer_QVViewController::transferBtnAction() {
    if (!qv_user || qv_user->userId.empty() || !countTextField) return;
    const std::string typed = countTextField->text();
    const auto amount = ZPMoneyAmount::fromTyped(typed);
    // Tested again although the button is disabled without a positive amount, because this method
    // is public and can be called directly.
    if (!amount || !amount->isPositive()) return;
    if (!ZPMoneyAction::coversAmount(*amount)) return;
    // Fixed here so that later edits of the fields cannot change the payment while the sheet is
    // open. The text and the parsed amount come from the same reading of the field, which keeps
    // what is sent and what is signed in agreement.
    sentMoney_ = typed;
    sentRemark_ = replayTextField ? replayTextField->text() : std::string();
    sentAmount_ = *amount;
    // The two member functions are handed over as callbacks: the first receives the pay password,
    // the second takes the sheet down.
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeTransfer, typed, {}, &QV_ZPTransfer_QVViewController::QV_didVerifyPay,
                 &QV_ZPTransfer_QVViewController::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterTransfer);
}

void QV_ZPTransfer_QVViewController::QV_didVerifyPay(const std::string& payPassword) {
    if (!qv_user) return;
    // Copied into locals so that the functions passed below own their values and do not depend on
    // the members staying unchanged.
    const ZPMoneyAmount amount = sentAmount_;
    const std::string toUserId = qv_user->userId;
    const std::string money = sentMoney_;
    const std::string remark = sentRemark_;
    // The first function makes the digest, the second sends the request and the third takes the
    // reply. Digest and request both use the time they are given and read no clock themselves,
    // since a signature made for one time would not fit a request naming another. The password
    // digits go into the digest; the transfer call gets `secret` and not the digits.
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), payPassword,
        [amount](int64_t time, std::string_view digits) {
            return zpmoneydigest::spending(zpmoneydigest::Signer::current(), time, amount, digits);
        },
        [toUserId, money, remark](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            ZPServer::sharedServer().wallet().QV_transferToPeopleWithUserId(toUserId, money, remark, time, secret,
                                                                            reply);
        },
        [this](const nlohmann::json& dict) { transferred(dict); });
}

void QV_ZPTransfer_QVViewController::QV_dismiss_QVVerifyPayVC() { money_.dismiss(); }

void QV_ZPTransfer_QVViewController::transferred(const nlohmann::json& dict) {
    // A reply that is no object is replaced by an empty one, because setting a named key on an
    // array or a string throws. The copy is needed as keys may be added below.
    nlohmann::json data = dict.is_object() ? dict : nlohmann::json::object();
    // The chat names the amount and note of its message from the reply; the
    // ones sent stand in for those it leaves out.
    if (!data.contains("money")) data["money"] = sentMoney_;
    // Fills in a missing key only: one that is present keeps its value, even if that is empty or
    // null.
    if (!data.contains("remark")) data["remark"] = sentRemark_;
    // The delegate is told before the screen leaves, and the lock keeps it alive during the call.
    // If it is already gone, the screen still closes.
    if (auto target = delegate.lock()) target->transferToUser(data);
    actionQuit();
}

void QV_ZPTransfer_QVViewController::actionQuit() {
    // transferred() ends here as well, so the sheet also comes down after a successful payment.
    money_.dismiss();
    TGBaseViewController::actionQuit();
}
