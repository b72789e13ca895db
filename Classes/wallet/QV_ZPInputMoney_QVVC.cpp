/*
 * Builds the screen where an amount is entered for a QR-code payment and carries that amount to
 * the delegate, a charge or a payment. screenForScannedText() or the caller fills the mode's
 * fields, init() builds the views from them, and the button leads through transferBtnAction() into
 * one branch per mode. Two forms of the amount travel side by side: the typed text, which is sent
 * or handed back, and the parsed amount, which is checked and, in modes 1 and 2, kept in
 * sentAmount_ for the digest. That member has to be set before a digest is made. Leaving goes
 * through actionQuit(), which also clears what lies outside the screen's own view.
 */
#include "QV_ZPInputMoney_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Wallet.h"
#include "ZPSessionNotifications.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

namespace {

// The card's rows, from its top; the payee's block pushes the rest down by
// kInputMoneyPayeeBlock.
constexpr double kInputMoneyPayeeBlock =
    QV_ZPInputMoney_QVVC::kCardHeightWithPayee - QV_ZPInputMoney_QVVC::kCardHeight;
// The avatar and name rows exist in mode 2 alone and fill the space the shift opens. With a block
// of 338 - 280 = 58, the avatar spans 10 to 60, the name 64 to 84, and the grey line moves from 30
// to 88. A taller avatar or name needs a larger kCardHeightWithPayee, or the rows overlap.
constexpr double kInputMoneyAvatarTop = 10;
constexpr double kInputMoneyNameTop = 64;
constexpr double kInputMoneyLineHeight = 20;
constexpr double kInputMoneyGreyLineTop = 30;
constexpr double kInputMoneyFieldTop = 62;
constexpr double kInputMoneyFieldHeight = 64;
constexpr double kInputMoneyYuanWidth = 34;
constexpr double kInputMoneyHairlineTop = 140;
constexpr double kInputMoneyDescriptionTop = 156;
constexpr double kInputMoneyDescriptionHeight = 18;
constexpr double kInputMoneyLinkGap = 5;
constexpr double kInputMoneyButtonTop = 200;
constexpr double kInputMoneyButtonHeight = 44;
constexpr double kInputMoneyPadding = 20;
// The pop-up's box: title, field and the button bar.
constexpr double kInputMoneyBoxTitleTop = 15;
// These tops count from the box's own top. In a box 162.5 high the field spans 50 to 90 and the
// bar starts at 162.5 - 45 = 117.5.
constexpr double kInputMoneyBoxFieldTop = 50;
constexpr double kInputMoneyBoxFieldHeight = 40;
constexpr double kInputMoneyBoxBarHeight = 45;
constexpr platform::Color kInputMoneyGrey = ZPWalletStyle::kWalletLightText;
constexpr platform::Color kInputMoneyHairline = ZPWalletStyle::kWalletRuleLine;
constexpr platform::Color kInputMoneyFieldGrey{243 / 255.0, 243 / 255.0, 243 / 255.0, 1.0};
constexpr std::string_view kInputMoneyAmountCharacters = "1234567890.";

// The parent takes a share of the label through addSubview(), and the caller gets another to keep
// for later text and frame changes.
std::shared_ptr<platform::Label> inputMoneyLabel(platform::View& parent, const Rect& frame, const platform::Font& font,
                                                 const platform::Color& colour) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(font);
    label->setTextColor(colour);
    parent.addSubview(label);
    return label;
}

void inputMoneyHairline(platform::View& parent, const Rect& frame) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(kInputMoneyHairline);
    parent.addSubview(line);
}

// Whether every value of the object is a text.
bool inputMoneyAllTexts(const nlohmann::json& object) {
    // Iterating a JSON object yields its values, not its keys. An object with no entries passes,
    // so the caller has to test for the keys it needs as well.
    return std::all_of(object.begin(), object.end(), [](const nlohmann::json& value) { return value.is_string(); });
}

} // namespace

QV_ZPInputMoney_QVVC::QV_ZPInputMoney_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPInputMoney_QVVC::~QV_ZPInputMoney_QVVC() {
    // The overlay hangs on the window, which holds its own share of it, so dropping the member
    // would not take it off the display. This covers a screen destroyed without actionQuit().
    if (bigView) bigView->removeFromSuperview();
}

std::shared_ptr<QV_ZPInputMoney_QVVC> QV_ZPInputMoney_QVVC::screenForScannedText(const std::string& text) {
    // all_of is true for an empty text, so the digits count only together with the length test
    // below.
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (text.size() == kPaymentCodeLength && digits) {
        auto screen = std::make_shared<QV_ZPInputMoney_QVVC>();
        screen->type = kTypePaymentCode;
        screen->qv_paymentCode = text;
        return screen;
    }
    // A plain search for the two key names turns away ordinary texts before any parsing. It proves
    // nothing about the structure; the parsed object is tested for that.
    if (text.find("userId") == std::string::npos || text.find("userName") == std::string::npos) {
        ZPLOG_INFO("amount entry: a scanned text that is no money code; nothing opens");
        return nullptr;
    }
    // With exceptions turned off, malformed text gives a discarded value, which fails is_object()
    // below instead of throwing.
    const auto code = nlohmann::json::parse(text, nullptr, false);
    // The order of these tests matters. get_ref throws on a value that is not a string, and
    // operator[] on a const object requires the key to exist, so type and presence are settled
    // before the payee's id is read. An empty userName is accepted, since init() replaces the name
    // anyway.
    if (!code.is_object() || !inputMoneyAllTexts(code) || !code.contains("userId") || !code.contains("userName") ||
        code["userId"].get_ref<const std::string&>().empty()) {
        ZPLOG_INFO("amount entry: a receiving code that is no JSON object of texts with a payee; nothing opens");
        return nullptr;
    }
    auto screen = std::make_shared<QV_ZPInputMoney_QVVC>();
    screen->type = kTypeReceivingCode;
    screen->qv_userId = code["userId"].get<std::string>();
    screen->qv_userName = code["userName"].get<std::string>();
    // A missing or empty "money" leaves qv_money empty, and the amount field then stays open for
    // typing.
    if (code.contains("money")) screen->qv_money = code["money"].get<std::string>();
    if (code.contains("description")) screen->qv_desStr = code["description"].get<std::string>();
    return screen;
}

void QV_ZPInputMoney_QVVC::init() {
    // An existing body marks the screen as built, so a second call neither adds the views again
    // nor repeats the requests.
    if (qv_tableBody) return;
    // The title comes first because QV_setupViews() reads it back for the main button in modes 1
    // and 2 and for the pop-up's heading.
    setTitle(localized(type == kTypeReceivingCode ? "ZP_Payment"
                       : type == kTypePaymentCode ? "ZP_CollectionMoney"
                                                  : "ZP_SetTheAmount"));
    createHeadAndFoot();
    QV_setupViews();
    if (type != kTypeReceivingCode || qv_userId.empty()) return;
    // The name the code carries is anyone's to write: the payee is named by
    // the record of its id, stored or fetched.
    qv_userName.clear();
    // The friend's record is preferred, then any stored record of the id. A record without a
    // nickname counts as none and leads to the request below.
    auto stored = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(qv_userId);
    if (!stored) stored = QV_ZPUserObject::sharedUserInstance()->getUserById(qv_userId);
    if (stored && !stored->userNickname.empty()) {
        showPayee(stored->userNickname);
    } else {
        // Fills the name line without a name and asks for the avatar while the record is fetched.
        // If the fetch fails the payee stays unnamed, but payment is still possible because it
        // goes by qv_userId.
        showPayee({});
        ZPServer::sharedServer().getUser(qv_userId,
                                         reply()
                                             .onOk([this](const nlohmann::json& dict) { payeeArrived(dict); })
                                             .onFail([] { return 0; })
                                             .onError([] { return 0; }));
    }
    // The balance the check compares with, fresh from the server.
    ZPMoneyAction::refreshBalance(reply());
}

void QV_ZPInputMoney_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_addObserver(zpsession::kQrPaymentNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& msg) { notifyPaymentGet(msg); });
}

void QV_ZPInputMoney_QVVC::QV_setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    // The handlers below are stored in views that the screen itself owns. Holding the screen
    // strongly in them would form a cycle and keep it alive for good. weak_from_this() needs an
    // owning shared_ptr to exist, which is why this runs from init() and not from the constructor.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Gives null once the screen is gone, so each handler tests the result before using it.
    const auto self = [weak]() -> QV_ZPInputMoney_QVVC* {
        auto screen = weak.lock();
        return screen ? static_cast<QV_ZPInputMoney_QVVC*>(screen.get()) : nullptr;
    };
    const bool payee = type == kTypeReceivingCode;
    // The amount to add to every row below the payee's block; modes 0 and 1 have no such block and
    // use 0.
    const double shift = payee ? kInputMoneyPayeeBlock : 0;
    cardView = std::make_shared<platform::View>(Rect(kCardInset, kCardInset, body.bounds().width() - 2 * kCardInset,
                                                     payee ? kCardHeightWithPayee : kCardHeight));
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setCornerRadius(kCardCornerRadius);
    cardView->setClipsToBounds(true);
    body.addSubview(cardView);
    auto& card = *cardView;
    const double width = card.bounds().width();

    if (payee) {
        avatarView = std::make_shared<platform::ImageView>(
            Rect((width - kAvatarSide) / 2, kInputMoneyAvatarTop, kAvatarSide, kAvatarSide));
        // Half the side as radius turns the square into a circle, and clipping cuts the picture to
        // it.
        avatarView->setCornerRadius(kAvatarSide / 2);
        avatarView->setClipsToBounds(true);
        card.addSubview(avatarView);
        nameLabel = inputMoneyLabel(card,
                                    Rect(kInputMoneyPadding, kInputMoneyNameTop, width - 2 * kInputMoneyPadding,
                                         kInputMoneyLineHeight),
                                    platform::Font::systemFont(15), ZPHouseStyle::kTitleText);
        nameLabel->setTextAlignment(platform::TextAlignment::Center);
        payeeLabel = nameLabel;
    }

    const double inner = width - 2 * kInputMoneyPadding;
    descriptionLabel =
        inputMoneyLabel(card, Rect(kInputMoneyPadding, kInputMoneyGreyLineTop + shift, inner, kInputMoneyLineHeight),
                        platform::Font::systemFont(14), kInputMoneyGrey);
    descriptionLabel->setText(type == kTypePaymentCode ? localized("ZP_GetMoney") : qv_desStr);
    descriptionLabel->setHidden(type != kTypePaymentCode && qv_desStr.empty());

    const double fieldTop = kInputMoneyFieldTop + shift;
    moneyLabel = inputMoneyLabel(card, Rect(kInputMoneyPadding, fieldTop, kInputMoneyYuanWidth, kInputMoneyFieldHeight),
                                 platform::Font::boldSystemFont(36), ZPHouseStyle::kTitleText);
    moneyLabel->setText("\u00A5");
    const double fieldLeft = kInputMoneyPadding + kInputMoneyYuanWidth;
    countTextField = std::make_shared<platform::TextField>(
        Rect(fieldLeft, fieldTop, width - fieldLeft - kInputMoneyPadding, kInputMoneyFieldHeight));
    countTextField->setFont(platform::Font::boldSystemFont(45));
    countTextField->setTextColor(ZPHouseStyle::kTitleText);
    countTextField->setBorderStyle(platform::TextBorderStyle::None);
    countTextField->setKeyboardType(platform::KeyboardType::DecimalPad);
    // One filter serves both text fields; textFieldShouldChangeCharacters() tells them apart by
    // address. Once the screen is gone, changes are let through.
    const auto filter = [self](platform::TextField& field, platform::TextRange range, const std::string& replacement) {
        auto* screen = self();
        return !screen || screen->textFieldShouldChangeCharacters(field, range, replacement);
    };
    countTextField->delegate().shouldChangeCharactersInRange = filter;
    countTextField->delegate().didChange = [self](platform::TextField&) {
        if (auto* screen = self()) screen->textFieldDidChange();
    };
    // The amount from the code is judged like a typed one by the textFieldDidChange() call below.
    // If it does not parse to something above 0, the button stays disabled, and the locked field
    // gives no way to correct it here.
    if (!qv_money.empty()) {
        countTextField->setText(qv_money);
        countTextField->setEnabled(false);
    }
    card.addSubview(countTextField);

    inputMoneyHairline(card, Rect(kInputMoneyPadding, kInputMoneyHairlineTop + shift, inner, 0.5));
    // The width of 0 is provisional: layoutDescription() measures the text and places both labels
    // on this row.
    const Rect descriptionRow(kInputMoneyPadding, kInputMoneyDescriptionTop + shift, 0, kInputMoneyDescriptionHeight);
    dscLab = inputMoneyLabel(card, descriptionRow, platform::Font::systemFont(17), ZPHouseStyle::kTitleText);
    addDscLab = inputMoneyLabel(card, descriptionRow, platform::Font::systemFont(15), kConfirmColor);
    addDscLab->setUserInteractionEnabled(true);
    auto tapLink = std::make_shared<platform::TapGestureRecognizer>();
    tapLink->addTarget([self](platform::GestureRecognizer&) {
        if (auto* screen = self()) screen->showDescriptionBox();
    });
    addDscLab->addGestureRecognizer(tapLink);
    // Charging a payment code carries no description.
    addDscLab->setHidden(type == kTypePaymentCode);
    // Needs both labels in place, since it returns without doing anything when either is missing.
    layoutDescription();

    transferBtn = std::make_shared<platform::Button>(
        Rect(kInputMoneyPadding, kInputMoneyButtonTop + shift, inner, kInputMoneyButtonHeight));
    transferBtn->setTag(kTransferButtonTag);
    transferBtn->setTitle(type == kTypeSetAmount ? localized("ZP_Confirm") : title());
    transferBtn->setTitleColor(platform::Color::whiteColor());
    transferBtn->titleLabel()->setFont(platform::Font::systemFont(17));
    transferBtn->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
    transferBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->transferBtnAction();
    });
    card.addSubview(transferBtn);
    // Sets the button's first state by hand, for an empty field as well as a prefilled one. It has
    // to follow the creation of transferBtn, because the method does nothing without it.
    textFieldDidChange();

    // The description pop-up, once, hidden on the window.
    platform::Window* window = platform::Window::keyWindow();
    // Without a window, or in mode 1, bigView stays null. The pop-up's methods test for that and
    // return.
    if (!window || type == kTypePaymentCode) return;
    const Rect screenBounds = platform::Screen::bounds();
    // Placed on the window, the overlay covers the whole window and not just this screen's body.
    // The price is that it must be removed explicitly when the screen leaves.
    bigView = std::make_shared<platform::View>(window->bounds());
    bigView->setBackgroundColor(platform::Color::blackColor().withAlpha(0.7));
    bigView->setHidden(true);
    auto tapOverlay = std::make_shared<platform::TapGestureRecognizer>();
    // A tap on the dimmed area lowers the keyboard and leaves the pop-up open; closing it is left
    // to the two buttons.
    tapOverlay->addTarget([self](platform::GestureRecognizer&) {
        if (auto* screen = self(); screen && screen->replayTextField) screen->replayTextField->resignFirstResponder();
    });
    bigView->addGestureRecognizer(tapOverlay);
    // On a screen 375 wide the box is 375 - 2 * 40 = 295 wide, and each bar button gets 147.5. The
    // children are laid out from this width because baseView receives its frame at the end.
    const double boxWidth = screenBounds.width() - 2 * kDescriptionBoxInset;
    baseView = std::make_shared<platform::View>();
    baseView->setBackgroundColor(platform::Color::whiteColor());
    baseView->setCornerRadius(kDescriptionBoxCornerRadius);
    baseView->setClipsToBounds(true);
    bigView->addSubview(baseView);
    replayTitle = inputMoneyLabel(*baseView, Rect(0, kInputMoneyBoxTitleTop, boxWidth, kInputMoneyLineHeight),
                                  platform::Font::boldSystemFont(17), ZPHouseStyle::kTitleText);
    replayTitle->setTextAlignment(platform::TextAlignment::Center);
    replayTitle->setText(title());
    replayTextField = std::make_shared<platform::TextField>(
        Rect(kInputMoneyPadding, kInputMoneyBoxFieldTop, boxWidth - 2 * kInputMoneyPadding, kInputMoneyBoxFieldHeight));
    replayTextField->setBackgroundColor(kInputMoneyFieldGrey);
    replayTextField->setFont(platform::Font::systemFont(15));
    replayTextField->setHorizontalTextInset(platform::TextField::kRoundedRectTextInset);
    replayTextField->setPlaceholder(localized("ZP_10WordsAtMost"));
    replayTextField->delegate().shouldChangeCharactersInRange = filter;
    baseView->addSubview(replayTextField);
    topView = std::make_shared<platform::View>(
        Rect(0, kDescriptionBoxHeight - kInputMoneyBoxBarHeight, boxWidth, kInputMoneyBoxBarHeight));
    baseView->addSubview(topView);
    inputMoneyHairline(*topView, Rect(0, 0, boxWidth, 0.5));
    const auto barButton = [&](double left, const std::string& key, const platform::Color& colour) {
        // The 0.5 offset leaves room for the hairline along the bar's top edge.
        auto button = std::make_shared<platform::Button>(Rect(left, 0.5, boxWidth / 2, kInputMoneyBoxBarHeight - 0.5));
        button->setTitle(localized(key));
        button->setTitleColor(colour);
        button->titleLabel()->setFont(platform::Font::systemFont(16));
        topView->addSubview(button);
        return button;
    };
    cancelButton = barButton(0, "ZP_Cencal", platform::Color::blackColor());
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->cancelDescription();
    });
    confirmButton = barButton(boxWidth / 2, "ZP_Confirm", kConfirmColor);
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->confirmDescription();
    });
    inputMoneyHairline(*topView, Rect(boxWidth / 2, 0.5, 0.5, kInputMoneyBoxBarHeight - 0.5));
    // A quarter of the way down the screen: at a height of 800 the box starts at 199.5.
    // cancelDescription() sets the same frame, so the two have to change together.
    baseView->setFrame(Rect(kDescriptionBoxInset, screenBounds.height() / 4 - 0.5, boxWidth, kDescriptionBoxHeight));
    window->addSubview(bigView);
}

// ---- the payee

void QV_ZPInputMoney_QVVC::showPayee(const std::string& name) {
    // Called up to twice in mode 2, first without a name and then with the fetched one. Each call
    // rewrites the line and requests the avatar again.
    qv_userName = name;
    if (nameLabel) {
        std::string line = localized(kPayToKey);
        // The name replaces the first "%@" as plain text, not through a formatter, so a "%" inside
        // a name is shown as it stands. A translation without the placeholder is shown unchanged.
        if (const auto at = line.find("%@"); at != std::string::npos) line.replace(at, 2, name);
        nameLabel->setText(line);
    }
    if (avatarView) ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(qv_userId, name, avatarView);
}

void QV_ZPInputMoney_QVVC::payeeArrived(const nlohmann::json& dict) {
    // The payment goes to qv_userId, so a record for a different id must not put its name on the
    // screen. The comparison is made before anything is displayed.
    if (ZPTextOrEmpty(ZPEntry(dict, "userId")) != qv_userId) {
        ZPLOG_WARN("amount entry: the payee's record names another user; the payee stays unnamed");
        return;
    }
    showPayee(ZPTextOrEmpty(ZPEntry(dict, "nickname")));
}

// ---- the fields

bool QV_ZPInputMoney_QVVC::amountAccepts(std::string_view current, std::string_view proposed,
                                        std::string_view inserted) {
    // These limits apply when the field already holds a point. From "12.34", typing "5" at the end
    // proposes "12.345": the point is at 2, which leaves 6 - 2 - 1 = 3 decimals, and the change is
    // refused. Typing "9" at the front proposes "912.34", still two decimals, and passes.
    if (current.find('.') != std::string_view::npos) {
        if (inserted == ".") return false;
        const size_t point = proposed.find('.');
        if (point != std::string_view::npos && proposed.size() - point - 1 > 2) return false;
    }
    // After a lone "0", typing "5" is refused, while "." gives "0." and is accepted. An empty
    // insertion is a deletion and passes.
    if (current == "0" && !inserted.empty() && inserted != ".") return false;
    // An empty insertion contains no foreign character, so deletions are accepted here too.
    return inserted.find_first_not_of(kInputMoneyAmountCharacters) == std::string_view::npos;
}

bool QV_ZPInputMoney_QVVC::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                           const std::string& replacement) {
    const std::string& current = field.text();
    const size_t length = platform::utf16Length(current);
    if (&field == replayTextField.get()) {
        // Counts what remains after the replaced range is taken out, then adds the new text. With
        // 9 units in the field, replacing 2 by 3 gives 7 + 3 = 10 and is accepted; adding 2
        // without a selection gives 11 and is refused. The min keeps the unsigned subtraction from
        // wrapping when the range is longer than the text. A character outside the basic plane,
        // such as many emoji, counts as two.
        const size_t kept = length - std::min(length, range.length);
        return kept + platform::utf16Length(replacement) <= kDescriptionMaxLength;
    }
    if (&field != countTextField.get()) return true;
    // The range counts UTF-16 units while the string is UTF-8, so both ends are converted to byte
    // offsets before cutting. They are first clamped to the text's length, which keeps substr()
    // within the string.
    const size_t from = platform::utf8OffsetForUtf16(current, std::min(range.location, length));
    const size_t to = platform::utf8OffsetForUtf16(current, std::min(range.end(), length));
    const std::string proposed = current.substr(0, from) + replacement + current.substr(to);
    return amountAccepts(current, proposed, replacement);
}

std::optional<ZPMoneyAmount> QV_ZPInputMoney_QVVC::typedAmount() const {
    if (!countTextField) return std::nullopt;
    return ZPMoneyAmount::fromTyped(countTextField->text());
}

void QV_ZPInputMoney_QVVC::textFieldDidChange() {
    if (!transferBtn) return;
    const auto amount = typedAmount();
    // A field that is empty, does not parse or holds zero disables the button. transferBtnAction()
    // makes the same test again before acting.
    const bool enabled = amount && amount->isPositive();
    transferBtn->setEnabled(enabled);
    transferBtn->setBackgroundColor(ZPHouseStyle::kHouseRed.withAlpha(enabled ? 1 : kDisabledButtonAlpha));
}

// ---- the description pop-up

void QV_ZPInputMoney_QVVC::layoutDescription() {
    if (!dscLab || !addDscLab) return;
    // A description never confirmed and one confirmed as empty look the same here: no text, and a
    // link that offers to add one.
    const std::string text = desContent.value_or("");
    dscLab->setText(text);
    const Rect at = dscLab->frame();
    const double textWidth = text.empty() ? 0 : dscLab->intrinsicContentSize().width;
    dscLab->setFrame(Rect(at.x(), at.y(), textWidth, kInputMoneyDescriptionHeight));
    addDscLab->setText(localized(text.empty() ? "ZP_AddDescriptions" : "ZP_Modify"));
    // The link follows the text. With the row at 20 and a text 60 wide it starts at 20 + 60 + 5 =
    // 85; without a text it starts at 20, with no gap.
    const double linkLeft = at.x() + textWidth + (text.empty() ? 0 : kInputMoneyLinkGap);
    addDscLab->setFrame(
        Rect(linkLeft, at.y(), addDscLab->intrinsicContentSize().width, kInputMoneyDescriptionHeight));
}

void QV_ZPInputMoney_QVVC::showDescriptionBox() {
    if (!bigView || !replayTextField) return;
    bigView->setHidden(false);
    // Views added to the window since the overlay was built would lie above it, so it is raised
    // each time it opens.
    if (auto parent = bigView->superview()) parent->bringSubviewToFront(bigView);
    replayTextField->becomeFirstResponder();
}

void QV_ZPInputMoney_QVVC::cancelDescription() {
    if (!bigView) return;
    if (replayTextField) replayTextField->resignFirstResponder();
    if (baseView) {
        const Rect screenBounds = platform::Screen::bounds();
        baseView->setFrame(Rect(kDescriptionBoxInset, screenBounds.height() / 4 - 0.5,
                                screenBounds.width() - 2 * kDescriptionBoxInset, kDescriptionBoxHeight));
    }
    bigView->setHidden(true);
}

void QV_ZPInputMoney_QVVC::confirmDescription() {
    if (!bigView || !replayTextField) return;
    // The text has to be stored before layoutDescription(), which draws from desContent.
    // Confirming an empty field stores an empty text, not nullopt: handBack() leaves that out,
    // while the two payment requests pass the optional on as it is.
    desContent = replayTextField->text();
    layoutDescription();
    replayTextField->resignFirstResponder();
    bigView->setHidden(true);
}

void QV_ZPInputMoney_QVVC::removeDescriptionBox() {
    if (!bigView) return;
    // Unlike cancelling, this takes the overlay off the window for good; showDescriptionBox() does
    // not add it back. Focus is given up first, and only if the field holds it.
    if (replayTextField && replayTextField->isFirstResponder()) replayTextField->resignFirstResponder();
    bigView->removeFromSuperview();
}

// ---- the main button

void QV_ZPInputMoney_QVVC::transferBtnAction() {
    if (!countTextField) return;
    // Read once, so the text passed on and the amount parsed from it belong to the same state of
    // the field.
    const std::string typed = countTextField->text();
    const auto amount = ZPMoneyAmount::fromTyped(typed);
    if (!amount || !amount->isPositive()) return;
    switch (type) {
    case kTypeSetAmount: handBack(typed); break;
    case kTypePaymentCode: chargePaymentCode(*amount, typed); break;
    case kTypeReceivingCode: payReceivingCode(*amount, typed); break;
    default: ZPLOG_WARN("amount entry: a screen of no known mode; the button does nothing"); break;
    }
}

void QV_ZPInputMoney_QVVC::handBack(const std::string& typed) {
    auto target = delegate.lock();
    // With no delegate left nothing is handed over, and the screen stays open.
    if (!target) return;
    // A braced list of one key and value pair becomes a JSON object, which the lines below extend.
    nlohmann::json dict = {{"type", type}};
    if (!typed.empty()) dict["money"] = typed;
    if (desContent && !desContent->empty()) dict["desc"] = *desContent;
    // The posted task holds its own copy of the result and a weak link to the receiver, and
    // nothing of this screen. It can therefore run after the screen has closed, and it does
    // nothing if the receiver is gone by then.
    std::weak_ptr<QV_ZPInputMoney_QVVCDelegate> receiver = target;
    platform::RunLoop::main().post([receiver, dict] {
        if (auto heard = receiver.lock()) heard->onInputMoney(dict);
    });
    actionQuit();
}

void QV_ZPInputMoney_QVVC::chargePaymentCode(ZPMoneyAmount amount, const std::string& typed) {
    // Blocks a second tap while a charge is out, which would otherwise send another one. Each of
    // the three outcomes below clears the flag.
    if (charging_) return;
    // Must come before the digest, because getSecretWithPaymentCode() reads the amount from this
    // member.
    sentAmount_ = amount;
    // The same time goes into the digest and into the request, so it is taken once and passed to
    // both.
    const int64_t time = ZPServer::sharedServer().signingTime();
    const std::string secret = getSecretWithPaymentCode(qv_paymentCode, time);
    charging_ = true;
    ZPServer::sharedServer().wallet().QV_codePaymentWithCodeUrlStr(
        qv_paymentCode, typed, time, desContent, secret,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this] {
                charging_ = false;
                stopWaiting();
                actionQuit();
            })
            .onFail([this] {
                // A refusal or an error ends the waiting state and leaves the screen open with its
                // amount, so the charge can be tried again.
                charging_ = false;
                stopWaiting();
                return 1;
            })
            .onError([this] {
                charging_ = false;
                stopWaiting();
                return 1;
            }));
}

void QV_ZPInputMoney_QVVC::payReceivingCode(ZPMoneyAmount amount, const std::string& typed) {
    if (qv_userId.empty()) return;
    // An amount the balance does not cover ends here, before anything is stored or opened.
    if (!ZPMoneyAction::coversAmount(amount)) return;
    // Fixes the amount at the moment the payment step opens. The digest and the request both use
    // these two members and do not read the field again, so they have to be set together and
    // before open().
    sentMoney_ = typed;
    sentAmount_ = amount;
    // The password comes back through QV_didVerifyPay(), and a dismissal through
    // QV_dismiss_QVVerifyPayVC(); both are passed as member pointers.
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeCodePayment, typed, {}, &QV_ZPInputMoney_QVVC::QV_didVerifyPay,
                 &QV_ZPInputMoney_QVVC::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterAmountInput);
}

void QV_ZPInputMoney_QVVC::QV_didVerifyPay(const std::string& payPassword) {
    if (type != kTypeReceivingCode) return;
    // Copies for the request handler below, which then sends these values without reaching back
    // into the screen.
    const std::string toUserId = qv_userId;
    const std::string money = sentMoney_;
    const std::optional<std::string> desc = desContent;
    // Only the sheet's digest of the digits leaves it.
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), payPassword,
        [this](int64_t time, std::string_view) { return getSecretWithtime(time); },
        [toUserId, money, desc](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            ZPServer::sharedServer().wallet().QV_codeReceiptWithUserId(toUserId, money, time, desc, secret, reply);
        },
        [this](const nlohmann::json&) { actionQuit(); });
}

void QV_ZPInputMoney_QVVC::QV_dismiss_QVVerifyPayVC() { money_.dismiss(); }

std::string QV_ZPInputMoney_QVVC::getSecretWithPaymentCode(const std::string& paymentCode, int64_t time) const {
    // Signs sentAmount_, not the field, so it is valid only after chargePaymentCode() has stored
    // the amount.
    return zpmoneydigest::codePayment(zpmoneydigest::Signer::current(), time, sentAmount_, paymentCode);
}

std::string QV_ZPInputMoney_QVVC::getSecretWithtime(int64_t time) const {
    // The password digest is read at the moment of the call, so the sheet still has to be open
    // then. Dismissing it before the request is signed would lose the digest.
    const auto& sheet = money_.sheet();
    return zpmoneydigest::codeReceipt(zpmoneydigest::Signer::current(), time, sentAmount_,
                                      sheet ? sheet->QV_getMD5Password() : std::string());
}

// ---- notices and leaving

void QV_ZPInputMoney_QVVC::notifyPaymentGet(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    // A notice only shows its caption. It neither clears charging_ nor closes the screen; the
    // reply to the request does that.
    switch (msg->typeValue()) {
    case QV_ZPMessageObject::kTypePaymentCodeReceived:
        ZPServer::sharedServer().showMsg(localized("ZP_PaymentReceived"));
        break;
    case QV_ZPMessageObject::kTypePaymentCodePaid2:
        ZPServer::sharedServer().showMsg(localized("ZP_PaymentToFriend"));
        break;
    default: break;
    }
}

void QV_ZPInputMoney_QVVC::actionQuit() {
    // Taking down the sheet or leaving the screen may release its last other owner. This share
    // keeps the object alive until the base method has returned.
    auto keep = shared_from_this();
    money_.dismiss();
    removeDescriptionBox();
    TGBaseViewController::actionQuit();
}
