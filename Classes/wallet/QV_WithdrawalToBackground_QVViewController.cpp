/*
 * Takes an amount and an account to pay to, has the pay password entered and sends the withdrawal
 * for review. init lays the screen out and preselects the first account of the server's reply; the
 * account row opens the account list, which answers through chooseAccount. confirmWithdrawalMethod
 * checks the input, keeps copies in sentAmount_ and sentAccount_ and opens the password prompt
 * through money_; QV_didVerifyPay builds the request from those copies alone. Success pushes the
 * result page and closes this screen beneath it; leaving that page posts the user update
 * notification.
 */
#include "QV_WithdrawalToBackground_QVViewController.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "NSStrUtil.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_WithdrawalList_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "RunLoop.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPMoneyDigest.h"
#include "ZPNavigation.h"
#include "ZPReviewWithdrawal.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"
#include "ZPWithdrawAccountForm.h"

#include <algorithm>

using platform::Rect;

namespace {

// The amount card stacks 44 for the title, 50 for the field, 1 for the underline, a gap of 8 and
// 36 for the balance line. That makes 139, which kAmountCardHeight has to hold.
constexpr double kToBackgroundTitleHeight = 44;
constexpr double kToBackgroundFieldHeight = 50;
constexpr double kToBackgroundSignWidth = 22;
constexpr double kToBackgroundAllWidth = 90;
constexpr double kToBackgroundLineHeight = 36;
constexpr double kToBackgroundNotesGap = 20;
constexpr double kToBackgroundRowPadding = 15;
constexpr platform::Color kToBackgroundPlaceholder = ZPWalletStyle::kWalletHintText;
constexpr platform::Color kToBackgroundGrey = ZPWalletStyle::kWalletLightText;

// The card is already on the body when it is returned. Callers place their content in the card's
// own coordinates, starting from 0, not in those of the body.
std::shared_ptr<platform::View> toBackgroundCard(platform::View& body, double top, double height) {
    const double inset = QV_WithdrawalToBackground_QVViewController::kCardInset;
    auto card = std::make_shared<platform::View>(Rect(inset, top, body.bounds().width() - 2 * inset, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    body.addSubview(card);
    return card;
}

} // namespace

// ---- the account row ------------------------------------------------------------------------------

QV_RechargeSelectAccount_QVCell::QV_RechargeSelectAccount_QVCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    qv_headingLabel = std::make_shared<platform::Label>();
    qv_headingLabel->setText(localized("ZP_WithdrawalToWhere"));
    qv_headingLabel->setFont(platform::Font::systemFont(15));
    qv_headingLabel->setTextColor(ZPHouseStyle::kTitleText);
    qv_iconImageView = std::make_shared<platform::ImageView>();
    // The icon, the account text and the arrow lie over qv_tapButton. They take no touches, so
    // that a tap on them reaches the button beneath.
    qv_iconImageView->setUserInteractionEnabled(false);
    qv_withdrawalToAccountLabel = std::make_shared<platform::Label>();
    qv_withdrawalToAccountLabel->setFont(platform::Font::systemFont(16));
    qv_withdrawalToAccountLabel->setTextColor(ZPHouseStyle::kTitleText);
    qv_withdrawalToAccountLabel->setUserInteractionEnabled(false);
    qv_arrowImageView = std::make_shared<platform::ImageView>();
    qv_arrowImageView->setImage(QV_SkinManage::imageNamed(kArrowImage));
    qv_arrowImageView->setUserInteractionEnabled(false);
    qv_tapButton = std::make_shared<platform::Button>();
    qv_tapButton->setTitleColor(kToBackgroundGrey);
    qv_tapButton->titleLabel()->setFont(platform::Font::systemFont(16));
    qv_tapButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
    // The button belongs to this cell, so its handler can hold a plain this. A weak pointer would
    // be no use here, since weak_from_this() is still empty while the constructor runs.
    qv_tapButton->addTarget(platform::ControlEvent::TouchUpInside,
                            [this](platform::Control&) { selectWithdrawalAccountAction(); });
    contentView()->addSubview(qv_headingLabel);
    // Added before the icon, text and arrow so that they are drawn on top of it.
    contentView()->addSubview(qv_tapButton);
    contentView()->addSubview(qv_iconImageView);
    contentView()->addSubview(qv_withdrawalToAccountLabel);
    contentView()->addSubview(qv_arrowImageView);
    loadContent();
}

void QV_RechargeSelectAccount_QVCell::loadContent() {
    // An empty dictionary counts as no account, just as a null does; it is what the account list
    // hands back once the selected account was deleted.
    const bool none = !data.is_object() || data.empty();
    qv_iconImageView->setImage(none ? nullptr
                                    : QV_SkinManage::imageNamed(QV_WithdrawalList_QVViewController::accountIconName(data)));
    qv_withdrawalToAccountLabel->setText(none ? std::string() : QV_WithdrawalList_QVViewController::accountText(data));
    // The button's title and the account label share the same area, so only one of them has text
    // at a time. With an account chosen the button has no title but still takes the tap that opens
    // the list.
    qv_tapButton->setTitle(none ? localized("ZP_SelectWithdrawalAccount") : std::string());
    setNeedsLayout();
}

void QV_RechargeSelectAccount_QVCell::selectWithdrawalAccountAction() {
    if (selectAccountBlock) selectAccountBlock();
}

void QV_RechargeSelectAccount_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    qv_headingLabel->setFrame(Rect(kToBackgroundRowPadding, 0, width - 2 * kToBackgroundRowPadding, kHeadingHeight));
    const Rect below(0, kHeadingHeight, width, kAccountHeight);
    qv_tapButton->setFrame(below);
    qv_tapButton->setTitleEdgeInsets({0, kToBackgroundRowPadding, 0, 0});
    double left = kToBackgroundRowPadding;
    // The vertical centre of the account part, which starts below the heading; the icon and the
    // arrow are both centred on it.
    const double middle = kHeadingHeight + kAccountHeight / 2;
    qv_iconImageView->setFrame(Rect(left, middle - kIconSide / 2, kIconSide, kIconSide));
    left += kIconSide + 10;
    const double arrowLeft = width - kToBackgroundRowPadding - kArrowSide;
    qv_arrowImageView->setFrame(Rect(arrowLeft, middle - kArrowSide / 2, kArrowSide, kArrowSide));
    // The text gets what is left between the icon and 8 short of the arrow. In a cell too narrow
    // for that, such as one not yet sized, the width is held at 0 instead of turning negative.
    qv_withdrawalToAccountLabel->setFrame(Rect(left, kHeadingHeight, std::max(0.0, arrowLeft - 8 - left), kAccountHeight));
}

// ---- the success page ------------------------------------------------------------------------------

QV_SuccessfulWithdrawal_QVViewController::QV_SuccessfulWithdrawal_QVViewController()
    : TGBaseViewController(kScreenDefaults) {}
QV_SuccessfulWithdrawal_QVViewController::~QV_SuccessfulWithdrawal_QVViewController() = default;

void QV_SuccessfulWithdrawal_QVViewController::init() {
    // The body doubles as the mark that the page is built, so a second call changes nothing.
    if (qv_tableBody) return;
    setTitle(localized("ZPMoney_withdrawals"));
    createHeadAndFoot();
    // Everything below sits on the body, so without one after createHeadAndFoot there is nothing
    // to lay out.
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    const double width = body.bounds().width() - 2 * kCardInset;
    qv_cardView = std::make_shared<platform::View>(Rect(kCardInset, kCardTop, width, kCardHeight));
    UIFactory::sharedUIFactory().setViewCardStyle(*qv_cardView);
    body.addSubview(qv_cardView);
    // Centred in the card, not in the body: width is the card's width and the frame is in the
    // card's coordinates.
    qv_imageView = std::make_shared<platform::ImageView>(Rect((width - kImageSide) / 2, kImageTop, kImageSide, kImageSide));
    qv_imageView->setImage(QV_SkinManage::imageNamed(kImage));
    qv_cardView->addSubview(qv_imageView);
    double top = kImageTop + kImageSide + 20;
    qv_titleLabel = zpreviewwithdrawal::addLabel(*qv_cardView, Rect(0, top, width, 26), localized("ZPReview_Succeeded"),
                                      platform::Font::boldSystemFont(18), ZPHouseStyle::kTitleText);
    qv_titleLabel->setTextAlignment(platform::TextAlignment::Center);
    top += 26 + 12;
    // top is now kImageTop + kImageSide + 58, from the gap of 20, the title's 26 and the gap of
    // 12. The note takes the rest of the card down to 16 above its lower edge, so a change to
    // those heights changes the room for its text.
    qv_noteLabel = zpreviewwithdrawal::addLabel(*qv_cardView, Rect(kCardInset, top, width - 2 * kCardInset, kCardHeight - top - 16),
                                     localized("ZPReview_SucceededNote"), platform::Font::systemFont(14),
                                     kToBackgroundGrey);
    qv_noteLabel->setNumberOfLines(0);
    qv_noteLabel->setTextAlignment(platform::TextAlignment::Center);
}

// The notification goes out when the page is left, not when the withdrawal succeeds, and only
// after the base class has handled the closing.
void QV_SuccessfulWithdrawal_QVViewController::actionQuit() {
    TGBaseViewController::actionQuit();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
}

// ---- the withdrawal --------------------------------------------------------------------------------

QV_WithdrawalToBackground_QVViewController::QV_WithdrawalToBackground_QVViewController()
    : TGBaseViewController(kScreenDefaults) {}

QV_WithdrawalToBackground_QVViewController::~QV_WithdrawalToBackground_QVViewController() = default;

// Joins the three groups in the order the account list shows them. init preselects the front
// entry, so the order decides the default: without Alipay accounts it is the first bank card.
// Entries that are no dictionary are dropped, and a reply without usable groups gives an empty
// array.
nlohmann::json QV_WithdrawalToBackground_QVViewController::accountsOfReply(const nlohmann::json& dict) {
    nlohmann::json accounts = nlohmann::json::array();
    if (!dict.is_object()) return accounts;
    for (const char* key : {"alipayMethod", "bankCardMethod", "otherMethod"}) {
        const auto it = dict.find(key);
        if (it == dict.end() || !it->is_array()) continue;
        for (const auto& account : *it)
            if (account.is_object()) accounts.push_back(account);
    }
    return accounts;
}

std::string QV_WithdrawalToBackground_QVViewController::accountTypeText(const nlohmann::json& account) {
    const auto it = account.is_object() ? account.find("type") : account.end();
    if (!account.is_object() || it == account.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // A number is written out, so 5 becomes "5". Strings return earlier because dump() would put
    // quotes around them.
    return it->dump();
}

void QV_WithdrawalToBackground_QVViewController::init() {
    // Calling this again neither builds the views twice nor asks for the accounts twice.
    if (qv_tableBody) return;
    setTitle(localized("ZPMoney_withdrawals"));
    createHeadAndFoot();
    setupViews();
    ZPServer::sharedServer().wallet().QV_getWithdrawalAccountListWithParam(
        nlohmann::json::object(), reply()
                                      .onOk([this](const nlohmann::json& dict) {
                                          const auto accounts = accountsOfReply(dict);
                                          // An empty list chooses nothing, and the row keeps
                                          // inviting the user to select an account.
                                          if (!accounts.empty()) chooseAccount(accounts.front());
                                      })
                                      .onFail([this] {
                                          // A refused or failed request only ends the wait. The
                                          // row stays without an account, and the user can still
                                          // pick one through the account list.
                                          stopWaiting();
                                          return 0;
                                      })
                                      .onError([this] {
                                          stopWaiting();
                                          return 0;
                                      }));
}

void QV_WithdrawalToBackground_QVViewController::setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    // shared_from_this() needs a shared_ptr that already owns the screen, which is why this cannot
    // run from the constructor.
    auto self = std::static_pointer_cast<QV_WithdrawalToBackground_QVViewController>(shared_from_this());
    // The screen owns its buttons, so their handlers hold it weakly; a strong pointer would form a
    // cycle and keep the screen alive.
    std::weak_ptr<QV_WithdrawalToBackground_QVViewController> weak = self;
    // As the body's delegate the screen hears the start of a drag and takes the focus off the
    // amount field.
    body.setDelegate(self);
    zpreviewwithdrawal::tapEndsEditing(body);
    const double width = body.bounds().width();

    // The amount: its title, "￥" and the field, the underline, the balance
    // and the withdraw-all button.
    double top = kCardTop;
    auto amount = toBackgroundCard(body, top, kAmountCardHeight);
    const double cardWidth = amount->bounds().width();
    zpreviewwithdrawal::addLabel(*amount, Rect(kCardPadding, 0, cardWidth - 2 * kCardPadding, kToBackgroundTitleHeight),
                      localized("ZPMoney_withDAmount"), platform::Font::systemFont(15), ZPHouseStyle::kTitleText);
    // y runs down inside the amount card, while top runs down the body; the two must not be mixed.
    double y = kToBackgroundTitleHeight;
    zpreviewwithdrawal::addLabel(*amount, Rect(kCardPadding, y, kToBackgroundSignWidth, kToBackgroundFieldHeight), "\xEF\xBF\xA5",
                      platform::Font::boldSystemFont(18), ZPHouseStyle::kTitleText);
    const double fieldLeft = kCardPadding + kToBackgroundSignWidth;
    moneyTextField = std::make_shared<platform::TextField>(
        Rect(fieldLeft, y, cardWidth - kCardPadding - fieldLeft, kToBackgroundFieldHeight));
    moneyTextField->setFont(platform::Font::boldSystemFont(18));
    moneyTextField->setBorderStyle(platform::TextBorderStyle::None);
    const auto& config = ZPServer::sharedServer().config;
    // Used for the placeholder only, "0.00" standing in when there is no config or its minimum is
    // empty. The check on confirming asks zpreviewwithdrawal::minimum() instead.
    const std::string minimumText = config && !config->minWithdrawToAdmin.empty() ? config->minWithdrawToAdmin : "0.00";
    moneyTextField->setPlaceholder(zpwithdrawform::filled(localized("ZPReview_AmountPlaceholder"), minimumText));
    moneyTextField->setPlaceholderColor(kToBackgroundPlaceholder);
    zpreviewwithdrawal::returnEndsEditing(*moneyTextField);
    amount->addSubview(moneyTextField);
    y += kToBackgroundFieldHeight;
    auto underline = std::make_shared<platform::View>(Rect(kCardPadding, y, cardWidth - 2 * kCardPadding, 1));
    underline->setBackgroundColor(ZPHouseStyle::kRowLine);
    amount->addSubview(underline);
    y += 1 + 8;
    // Shows the cached balance as it stands when the views are built. The label stops 90 short of
    // the padding so that the withdraw-all button fits on the same line.
    qv_balanceLabel = zpreviewwithdrawal::addLabel(
        *amount, Rect(kCardPadding, y, cardWidth - 2 * kCardPadding - kToBackgroundAllWidth, kToBackgroundLineHeight),
        localized("ZPMoney_blance") + ZPMoneyAction::cachedBalance().display(), platform::Font::systemFont(14),
        kToBackgroundGrey);
    qv_allButton = std::make_shared<platform::Button>(
        Rect(cardWidth - kCardPadding - kToBackgroundAllWidth, y, kToBackgroundAllWidth, kToBackgroundLineHeight));
    qv_allButton->setTitle(localized("ZPMoney_withDAll"));
    qv_allButton->setTitleColor(ZPHouseStyle::kHouseRed);
    qv_allButton->titleLabel()->setFont(platform::Font::systemFont(14));
    qv_allButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
    qv_allButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->allWithdrawalsBtnClickMethod();
    });
    amount->addSubview(qv_allButton);

    // The account row.
    top += kAmountCardHeight + kCardGap;
    auto accountCard = toBackgroundCard(body, top, QV_RechargeSelectAccount_QVCell::kRowHeight);
    pMementTable = std::make_shared<platform::TableView>(
        Rect(0, 0, accountCard->bounds().width(), QV_RechargeSelectAccount_QVCell::kRowHeight));
    // The table is exactly as high as its single row, so it has nothing to scroll and the row sits
    // still in its card.
    pMementTable->setScrollEnabled(false);
    pMementTable->setBounces(false);
    pMementTable->setRowHeight(QV_RechargeSelectAccount_QVCell::kRowHeight);
    pMementTable->registerCellClass(QV_RechargeSelectAccount_QVCell::kCellIdentifier,
                                    [] { return std::make_shared<QV_RechargeSelectAccount_QVCell>(); });
    pMementTable->setDataSource(self);
    pMementTable->setDelegate(self);
    accountCard->addSubview(pMementTable);

    // The button and the notes.
    top += QV_RechargeSelectAccount_QVCell::kRowHeight + 2 * kCardGap;
    qv_confirmButton = std::make_shared<platform::Button>(Rect(kCardInset, top, width - 2 * kCardInset, kButtonHeight));
    qv_confirmButton->setTitle(localized("ZPReview_Confirm"));
    qv_confirmButton->setTitleColor(platform::Color::whiteColor());
    qv_confirmButton->titleLabel()->setFont(platform::Font::systemFont(16));
    qv_confirmButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    qv_confirmButton->setCornerRadius(5);
    qv_confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->confirmWithdrawalMethod();
    });
    body.addSubview(qv_confirmButton);
    top += kButtonHeight + kToBackgroundNotesGap;
    const std::string notes = localized("ZPReview_Notes");
    const double notesWidth = width - 2 * kCardInset;
    // Measured with the same text, width, line spacing and size of 14 as the label gets below.
    // Change one of them in both places, or the notes are cut off or leave a gap; 10000 is just a
    // height the text will not reach.
    const double notesHeight =
        NSStrUtil::getHeightOfStringWithspace(notes, static_cast<float>(kNotesLineSpacing), {notesWidth, 10000}, 14);
    qv_notesLabel = std::make_shared<platform::Label>(Rect(kCardInset, top, notesWidth, notesHeight));
    qv_notesLabel->setNumberOfLines(0);
    platform::TextAttributes attributes;
    attributes.font = platform::Font::systemFont(14);
    attributes.foregroundColor = kToBackgroundGrey;
    platform::ParagraphStyle spacing;
    spacing.lineSpacing = kNotesLineSpacing;
    attributes.paragraphStyle = spacing;
    qv_notesLabel->setAttributedText(platform::AttributedString(notes, attributes));
    body.addSubview(qv_notesLabel);
    // Keeps the content at least half a point higher than the body, so the page can be dragged
    // even when everything fits and the drag can end editing. In a body of 600, content ending at
    // 500 still gives 600.5.
    body.setContentSize({width, std::max(body.bounds().height() + 0.5, top + notesHeight + kCardGap)});
    pMementTable->reloadData();
}

// The row is there with or without an account; the cell itself draws the state with none chosen.
int QV_WithdrawalToBackground_QVViewController::numberOfRows(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> QV_WithdrawalToBackground_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<QV_RechargeSelectAccount_QVCell>(
        table.dequeueReusableCell(QV_RechargeSelectAccount_QVCell::kCellIdentifier));
    if (!cell) cell = std::make_shared<QV_RechargeSelectAccount_QVCell>();
    // Content and block are set on each call, since a reused cell still carries those of its last
    // use. The block holds the screen weakly because the screen owns the table that holds the
    // cell.
    cell->data = selectedAccountDic;
    cell->loadContent();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    cell->selectAccountBlock = [weak] {
        if (auto screen = std::static_pointer_cast<QV_WithdrawalToBackground_QVViewController>(weak.lock()))
            screen->openAccountList();
    };
    return cell;
}

void QV_WithdrawalToBackground_QVViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
    if (moneyTextField) moneyTextField->resignFirstResponder();
}

void QV_WithdrawalToBackground_QVViewController::openAccountList() {
    if (moneyTextField) moneyTextField->resignFirstResponder();
    auto list = std::make_shared<QV_WithdrawalList_QVViewController>();
    list->titleName = localized("ZPReview_ChooseWay");
    // The list works on its own copy, used to mark the current row. What the user does there comes
    // back only through the block below: a picked account, or an empty dictionary after the
    // selected one was deleted.
    list->selectedAccountDic = selectedAccountDic;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    list->selectAccountBlock = [weak](const nlohmann::json& account) {
        if (auto screen = std::static_pointer_cast<QV_WithdrawalToBackground_QVViewController>(weak.lock()))
            screen->chooseAccount(account);
    };
    ZPNavigation::push(list);
}

void QV_WithdrawalToBackground_QVViewController::chooseAccount(const nlohmann::json& account) {
    // Anything that is no dictionary becomes an empty one, so "nothing chosen" has a single form
    // for the cell and the check on confirming. The reload makes cellForRow hand the new account
    // to the cell.
    selectedAccountDic = account.is_object() ? account : nlohmann::json::object();
    if (pMementTable) pMementTable->reloadData();
}

void QV_WithdrawalToBackground_QVViewController::allWithdrawalsBtnClickMethod() {
    // Only fills the field; on confirming, the amount passes the same checks as a typed one.
    if (moneyTextField) moneyTextField->setText(ZPMoneyAction::cachedBalance().twoDecimals());
}

void QV_WithdrawalToBackground_QVViewController::confirmWithdrawalMethod() {
    if (!moneyTextField) return;
    moneyTextField->resignFirstResponder();
    const std::string typed = zpreviewwithdrawal::withoutSpaces(moneyTextField->text());
    if (typed.empty()) return AppDelegateHooks::shared().showAlert(localized("ZPReview_EnterAmount"));
    const auto amount = zpreviewwithdrawal::amountOfText(typed);
    // Text that gives no amount is treated like one that is too small and gets the same toast. An
    // amount equal to the minimum passes.
    if (!amount || *amount < zpreviewwithdrawal::minimum()) return zpreviewwithdrawal::toastMinimum();
    if (!ZPMoneyAction::coversAmount(*amount)) return;
    // An empty dictionary means that no account was chosen, or that the chosen one was deleted in
    // the list.
    if (!selectedAccountDic.is_object() || selectedAccountDic.empty())
        return AppDelegateHooks::shared().showAlert(localized("ZPReview_ChooseAccount"));
    // Copied now so that the request carries what was just checked. The account request started in
    // init may still answer while the prompt is up, and chooseAccount would then replace
    // selectedAccountDic.
    sentAmount_ = *amount;
    sentAccount_ = selectedAccountDic;
    // The prompt is handed the field's own text, while the request is built from sentAmount_. Once
    // the password is entered the flow goes on in QV_didVerifyPay.
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeWithdrawal, moneyTextField->text(), {},
                 &QV_WithdrawalToBackground_QVViewController::QV_didVerifyPay,
                 &QV_WithdrawalToBackground_QVViewController::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterWallet);
}

void QV_WithdrawalToBackground_QVViewController::QV_didVerifyPay(const std::string& payPassword) {
    // Formed once and used for both the digest and the request. The two have to agree character by
    // character, since "100" and "100.00" would give different digests.
    const std::string amountText = sentAmount_.shortest();
    const std::string type = accountTypeText(sentAccount_);
    const auto id = sentAccount_.find(QV_WithdrawalList_QVViewController::accountIdKey(sentAccount_));
    std::string context;
    // A string id is taken as it is, because dump() would add quotes; a number such as 42 becomes
    // "42". Without an id under the key for the account's type the context stays empty.
    if (id != sentAccount_.end()) context = id->is_string() ? id->get<std::string>() : id->dump();
    // The first function makes the digest and the second posts the withdrawal, each using the time
    // it is handed. Both capture copies of the texts, so a later change to sentAmount_ or
    // sentAccount_ does not reach a request already on its way.
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), payPassword,
        [amountText](int64_t time, std::string_view digits) {
            // The signer is read when the digest is made, and the user id below when the request
            // is posted, not when the user pressed confirm.
            return zpmoneydigest::withdrawalForReview(zpmoneydigest::Signer::current(), time, amountText, digits);
        },
        [amountText, context, type](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            zpreviewwithdrawal::readWholeReply(reply);
            auto& server = ZPServer::sharedServer();
            server.wallet().userWithdrawalWithUserId(std::to_string(server.user_id()), amountText, secret, context,
                                                     type, reply, time);
        },
        [this](const nlohmann::json&) { withdrawn(); });
}

void QV_WithdrawalToBackground_QVViewController::QV_dismiss_QVVerifyPayVC() { money_.dismiss(); }

void QV_WithdrawalToBackground_QVViewController::withdrawn() {
    auto page = std::make_shared<QV_SuccessfulWithdrawal_QVViewController>();
    // Builds the page's views before it is pushed; without this call here it would go up without
    // the card.
    page->init();
    ZPNavigation::push(page);
    // Closed on the next turn, once the page is on top: the page then sits on
    // the screen below this one.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The screen may be gone before the next turn, so the task holds it weakly and then does
    // nothing.
    platform::RunLoop::main().post([weak] {
        if (auto screen = std::static_pointer_cast<QV_WithdrawalToBackground_QVViewController>(weak.lock()))
            screen->actionQuit();
    });
}

void QV_WithdrawalToBackground_QVViewController::actionQuit() {
    // The password prompt goes first, so that it does not stay behind when the screen closes. The
    // closing after a successful withdrawal comes through here too.
    money_.dismiss();
    TGBaseViewController::actionQuit();
}
