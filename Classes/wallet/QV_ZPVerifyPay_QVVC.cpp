/*
 * Builds the card that asks for the six-digit pay password and passes the typed digits on to a
 * delegate. init() lays out the card first and adds the hidden field second, because the field
 * takes its place and its parent from the finished card. Each edit runs through the field's two
 * callbacks: one decides whether the change may happen, the other redraws the dots and, at six
 * digits, queues the call to the delegate. Both selectors post to the main run loop, so the
 * delegate runs after the current event and not inside the text field's or button's own callback.
 */
#include "QV_ZPVerifyPay_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "UIFactory.h"
#include "ZPMoneyAmount.h"
#include "ZPPayPasswordBoxes.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"


using platform::Rect;

namespace {

constexpr double kVerifyPayCloseLeft = 10;
constexpr double kVerifyPayHeadingHeight = 50;
constexpr double kVerifyPayTypeTop = 62;
constexpr double kVerifyPayTypeHeight = 20;
// The amount runs from 84 to 126. A withdrawal's fee rows start right at 126, so moving the amount
// moves them too.
constexpr double kVerifyPayAmountTop = 84;
constexpr double kVerifyPayAmountHeight = 42;
constexpr double kVerifyPayFeeRowHeight = 35;
constexpr double kVerifyPayFeeSideInset = 20;
// The rule above the boxes (without the fee rows), and the gap from it to
// the boxes.
constexpr double kVerifyPayLowerRuleTop = 136;
// Without fee rows the boxes start at 136 + 20 = 156 and, 45 high, end at 201, which leaves 31 of
// the card's 232 below them.
constexpr double kVerifyPayBoxesGap = 20;
constexpr double kVerifyPayHairline = zppaypassword::kHairline;
const platform::Color kVerifyPayRuleColor = ZPWalletStyle::kWalletRuleLine;
const platform::Color kVerifyPayBoxBorder = ZPWalletStyle::kWalletBoxBorder;
const platform::Color kVerifyPayFeeColor = ZPWalletStyle::kWalletNoteText;

std::shared_ptr<platform::View> verifyPayRule(Rect frame, platform::Color color) {
    auto rule = std::make_shared<platform::View>(frame);
    rule->setBackgroundColor(color);
    return rule;
}

// Each text on the card is made here. The label is not added to a parent, so the caller has to do
// that.
std::shared_ptr<platform::Label> verifyPayLabel(Rect frame, const std::string& text, const platform::Font& font,
                                                platform::Color color, platform::TextAlignment alignment) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

void QV_ZPVerifyPaySelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                                  std::string password) const {
    // A selector that was never set does nothing, so the opener may leave it out.
    if (!call_) return;
    // The lambda owns copies of the callable and the password, so neither the selector nor the
    // field's text has to outlive this call.
    platform::RunLoop::main().post([call = call_, delegate, password = std::move(password)] {
        if (auto target = delegate.lock()) call(*target, password);
    });
}

void QV_ZPVerifyPayDismissSelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                                         std::shared_ptr<QV_ZPVerifyPay_QVVC> sheet) const {
    if (!call_ || !sheet) return;
    // The strong pointer keeps the sheet alive until the delegate's method has returned, even when
    // that method drops the opener's own reference to it.
    platform::RunLoop::main().post([call = call_, delegate, sheet = std::move(sheet)] {
        if (auto target = delegate.lock()) call(*target, *sheet);
    });
}

QV_ZPVerifyPay_QVVC::QV_ZPVerifyPay_QVVC() = default;
QV_ZPVerifyPay_QVVC::~QV_ZPVerifyPay_QVVC() = default;

void QV_ZPVerifyPay_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // Half-transparent black lets the opener's view show through, dimmed, around the card.
    view()->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
}

void QV_ZPVerifyPay_QVVC::init() {
    // A second call would put another card and another field over the first, so it returns at
    // once.
    if (built_) return;
    built_ = true;
    // This must run before initPwdTextField, which returns without making a field while baseView
    // or boxView is null.
    QV_setupViews();
    initPwdTextField();
}

// An order shows the opener's own title as it stands; the other titles are localized. Any value
// outside the known types falls through to the red packet title.
std::string QV_ZPVerifyPay_QVVC::QV_getTypeTitle() const {
    switch (type) {
    case kTypeWithdrawal: return localized(kWithdrawalKey);
    case kTypeTransfer: return localized(kTransferKey);
    case kTypeCodePayment: return localized(kPaymentKey);
    case kTypeOrder: return qv_titleStr;
    default: return localized(kRedPacketKey);
    }
}

// The two heights differ by 302 - 232 = 70, which is the two fee rows of 35. Change the row height
// and the card height together.
double QV_ZPVerifyPay_QVVC::cardHeight() const { return type == kTypeWithdrawal ? kCardHeightWithFee : kCardHeight; }

void QV_ZPVerifyPay_QVVC::QV_setupViews() {
    auto cover = view();
    // The width is read once from the cover as it is now: a cover 375 wide gives a card of 335.
    // Nothing here lays the card out again later.
    const double cardWidth = cover->bounds().width() - 2 * kCardInset;
    auto card = std::make_shared<platform::View>();
    card->setFrame(Rect(kCardInset, kCardTop, cardWidth, cardHeight()));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(kCardCornerRadius);
    card->setClipsToBounds(true);
    cover->addSubview(card);
    baseView = card;

    // The card owns the button and the button owns its handler, so a strong pointer here would
    // keep the sheet alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    disBtn = std::make_shared<platform::Button>(Rect(kVerifyPayCloseLeft, (kVerifyPayHeadingHeight - kCloseSide) / 2,
                                                     kCloseSide, kCloseSide));
    disBtn->setImage(QV_SkinManage::imageNamed(kCloseImage));
    disBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPVerifyPay_QVVC&>(*self).didQV_dismiss_QVVerifyPayVC();
    });

    const platform::Color dark = ZPWalletStyle::kWalletDarkText;
    // The heading gives up 10 + 28 = 38 on both sides, not just beside the button, so that its
    // text stays centred on the card.
    headingLab = verifyPayLabel(Rect(kCloseSide + kVerifyPayCloseLeft, 0, cardWidth - 2 * (kCloseSide + kVerifyPayCloseLeft),
                                     kVerifyPayHeadingHeight),
                                localized(kHeadingKey), platform::Font::named("PingFangSC-Medium", 18), dark,
                                platform::TextAlignment::Center);
    card->addSubview(headingLab);
    card->addSubview(disBtn);
    card->addSubview(verifyPayRule(Rect(0, kVerifyPayHeadingHeight, cardWidth, kVerifyPayHairline), kVerifyPayRuleColor));

    typeLab = verifyPayLabel(Rect(0, kVerifyPayTypeTop, cardWidth, kVerifyPayTypeHeight), QV_getTypeTitle(),
                             platform::Font::systemFont(15), dark, platform::TextAlignment::Center);
    card->addSubview(typeLab);

    // An amount that cannot be read shows as a default ZPMoneyAmount and does not stop the sheet
    // from opening.
    const ZPMoneyAmount amount = ZPMoneyAmount::fromServer(qv_RMB).value_or(ZPMoneyAmount());
    RMBLab = verifyPayLabel(Rect(0, kVerifyPayAmountTop, cardWidth, kVerifyPayAmountHeight), amount.display(),
                            platform::Font::named("PingFangSC-Medium", 30), platform::Color::blackColor(),
                            platform::TextAlignment::Center);
    card->addSubview(RMBLab);

    double ruleTop = kVerifyPayLowerRuleTop;
    if (type == kTypeWithdrawal) {
        // The fee is the exact ceiling of amount x rate in fen; the rate
        // shows as configured.
        const auto& config = ZPServer::sharedServer().config;
        // Without a server configuration the rate is a JSON null, and both the fee and the rate
        // text are worked out from that.
        const nlohmann::json rate = config ? config->transferRate : nlohmann::json();
        const double rowWidth = (cardWidth - 2 * kVerifyPayFeeSideInset) / 2;
        const double feeTop = kVerifyPayAmountTop + kVerifyPayAmountHeight;
        const auto font = platform::Font::systemFont(14);
        // Builds one row as two halves, title on the left and value on the right. The labels come
        // back through the reference parameters, which are the sheet's own fields.
        const auto row = [&](double top, const char* titleKey, const std::string& value,
                             std::shared_ptr<platform::Label>& title, std::shared_ptr<platform::Label>& content) {
            title = verifyPayLabel(Rect(kVerifyPayFeeSideInset, top, rowWidth, kVerifyPayFeeRowHeight),
                                   localized(titleKey), font, kVerifyPayFeeColor, platform::TextAlignment::Left);
            content = verifyPayLabel(Rect(kVerifyPayFeeSideInset + rowWidth, top, rowWidth, kVerifyPayFeeRowHeight),
                                     value, font, kVerifyPayFeeColor, platform::TextAlignment::Right);
            card->addSubview(title);
            card->addSubview(content);
        };
        row(feeTop, kFeeKey, ZPMoneyAmount::withdrawalFee(amount, rate).twoDecimals(), serviceChargeTitleLabel,
            serviceChargeContentLabel);
        row(feeTop + kVerifyPayFeeRowHeight, kRateKey, ZPMoneyAmount::rateDisplay(rate), serviceChargeRateTitleLabel,
            serviceChargeRateContentLabel);
        // Moves the rule from 136 to 206. The boxes are placed from ruleTop, so they move down by
        // the same 70 and keep their 31 above the card's lower edge.
        ruleTop += 2 * kVerifyPayFeeRowHeight;
    }
    card->addSubview(verifyPayRule(Rect(0, ruleTop, cardWidth, kVerifyPayHairline), kVerifyPayRuleColor));

    // The six boxes, a dot in each.
    const Rect boxes(kBoxInset, ruleTop + kVerifyPayBoxesGap, cardWidth - 2 * kBoxInset, kBoxHeight);
    // showDots gets this list together with the digit count, so dots left from an earlier build
    // must not stay in it.
    dotArray.clear();
    boxView = zppaypassword::makeBoxes(boxes, kVerifyPayBoxBorder, dotArray);
    card->addSubview(boxView);
}

void QV_ZPVerifyPay_QVVC::initPwdTextField() {
    if (!baseView || !boxView) return;
    // Hidden: only the dots show what has been typed.
    textField = zppaypassword::makeField(boxView->frame());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    textField->delegate().shouldChangeCharactersInRange = [weak](platform::TextField& field, platform::TextRange range,
                                                                 const std::string& replacement) {
        // Once the sheet is gone the change is refused, since nothing would be left to check it.
        auto self = weak.lock();
        return self && static_cast<QV_ZPVerifyPay_QVVC&>(*self).textFieldShouldChangeCharacters(field, range, replacement);
    };
    textField->delegate().didChange = [weak](platform::TextField&) {
        if (auto self = weak.lock()) static_cast<QV_ZPVerifyPay_QVVC&>(*self).textFieldDidChange();
    };
    // Index 0 puts the field beneath the card's other subviews, so it covers neither the boxes nor
    // the labels.
    baseView->insertSubview(textField, 0);
    zppaypassword::attachField(*boxView, textField);
}

bool QV_ZPVerifyPay_QVVC::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                          const std::string& replacement) {
    return zppaypassword::acceptsChange(field, range, replacement);
}

// Runs after each accepted edit. The size is in bytes, which equals the number of digits because a
// digit takes one byte in UTF-8. Every edit that ends at six digits sends: deleting the last digit
// and typing another calls the delegate again.
void QV_ZPVerifyPay_QVVC::textFieldDidChange() {
    if (!textField) return;
    const std::string password = textField->text();
    zppaypassword::showDots(dotArray, password.size());
    if (password.size() == kPasswordLength) didVerifyPay.performOnMainThread(delegate, password);
}

void QV_ZPVerifyPay_QVVC::QV_clearUpPassword() {
    if (!textField) return;
    textField->setText("");
    // Called by hand so that the dots follow the emptied field. The length is now 0, not six, so
    // nothing is sent.
    textFieldDidChange();
}

// Hashes what the field holds at this moment, so call it before QV_clearUpPassword. The result is
// an empty string when there is no field or the hash fails.
std::string QV_ZPVerifyPay_QVVC::QV_getMD5Password() const {
    if (!textField) return {};
    return ZPServer::QV_getMD5StringWithStr(textField->text()).value_or("");
}

// shared_from_this needs the sheet to be owned by a shared_ptr and throws otherwise. When the
// opener set no didDismissVC, the tap has no effect and the sheet stays.
void QV_ZPVerifyPay_QVVC::didQV_dismiss_QVVerifyPayVC() {
    didDismissVC.performOnMainThread(delegate, std::static_pointer_cast<QV_ZPVerifyPay_QVVC>(shared_from_this()));
}
