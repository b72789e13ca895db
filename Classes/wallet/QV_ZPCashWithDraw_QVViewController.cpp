/*
 * Lets the user pay the balance out to an Alipay or a WeChat account, chosen in a two-row table.
 * payMethod() checks the amount, freezes what will be sent and opens the pay-password sheet
 * through money_; the completed digits then start one of two paths. Alipay asks the server for the
 * bound user id and sends a signed transfer; WeChat asks the app for consent, trades the code for
 * an open id and then sends its own signed transfer. The digits are read from the sheet again just
 * before signing, so a closed sheet ends either path. sheetCount_, legBusy_ and weChatState_ keep
 * late or repeated answers from starting a transfer for another sheet.
 */
#include "QV_ZPCashWithDraw_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Hex.h"
#include "Label.h"
#include "Log.h"
#include "QV_Recharge_QVViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "SecureRandom.h"
#include "TextField.h"
#include "TypedNotification.h"
#include "UIFactory.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPAccountNotifications.h"
#include "ZPAmountField.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWithdrawAccountForm.h"

#include <algorithm>
#include <regex>

using platform::Rect;

namespace {

constexpr double kCashWithdrawInset = 10;
constexpr double kCashWithdrawPadding = 15;
constexpr double kCashWithdrawCardGap = 12;
// The amount card stacks these three bands, so it is 44 + 60 + 40 = 144 points tall; the underline
// and the balance line both start at 44 + 60 = 104.
constexpr double kCashWithdrawTitleHeight = 44;
constexpr double kCashWithdrawAmountHeight = 60;
constexpr double kCashWithdrawBalanceHeight = 40;
constexpr double kCashWithdrawSignWidth = 30;
constexpr double kCashWithdrawAllWidth = 90;
// Hex encoding doubles this, so a request's state is 32 characters long.
constexpr std::size_t kCashWithdrawStateBytes = 16;
// The pay password's length on the sheet.
constexpr std::size_t kCashWithdrawDigits = QV_ZPVerifyPay_QVVC::kPasswordLength;

// The amount field may hold this, as a whole: "0", "0." and at most two
// decimals, or one to five digits without a leading zero with at most two
// decimals.
const std::regex& cashWithdrawAmountPattern() {
    // Built once and kept, since it is needed on each edit of the field. "0.05", "12." and
    // "99999.99" match; "012", "100000" and "1.234" do not. The trailing "?" also lets the empty
    // text match.
    static const std::regex pattern(R"((([0]|(0[.]\d{0,2}))|([1-9]\d{0,4}(([.]\d{0,2})?)))?)");
    return pattern;
}

// The text of `key` with its "%@" replaced by `value`.
std::string cashWithdrawFill(const char* key, const std::string& value) {
    return zpwithdrawform::filled(localized(key), value);
}

// Adds a styled card across the body, inset on both sides, and returns it so that the caller can
// fill it and read its size. In a body 375 points wide the card is 355 wide.
std::shared_ptr<platform::View> cashWithdrawCard(platform::View& body, double top, double height) {
    auto card = std::make_shared<platform::View>(
        Rect(kCashWithdrawInset, top, body.bounds().width() - 2 * kCashWithdrawInset, height));
    UIFactory::sharedUIFactory().setViewCardStyle(*card);
    body.addSubview(card);
    return card;
}

// The parent holds the label after this; the returned pointer matters only for a label whose text
// changes later, as the balance line's does.
std::shared_ptr<platform::Label> cashWithdrawLabel(platform::View& parent, Rect frame, const std::string& text,
                                                   platform::Font font) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(ZPHouseStyle::kTitleText);
    parent.addSubview(label);
    return label;
}

} // namespace

QV_ZPCashWithDraw_QVViewController::QV_ZPCashWithDraw_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPCashWithDraw_QVViewController::~QV_ZPCashWithDraw_QVViewController() = default;

// Judges a whole text, not a single keystroke. Half-typed amounts such as "0." must pass or the
// user could never reach "0.5"; payMethod() does the final check.
bool QV_ZPCashWithDraw_QVViewController::acceptsAmountText(std::string_view text) {
    return text.empty() || std::regex_match(text.begin(), text.end(), cashWithdrawAmountPattern());
}

// The digest binds payee, amount, time and pay password, so the request must carry the very amount
// text and time signed here. The two channels pass different amount texts: WeChat the fen, Alipay
// the yuan as typed.
std::string QV_ZPCashWithDraw_QVViewController::secretEncryption(std::string_view payee, std::string_view amount,
                                                                 int64_t time, std::string_view payPassword) {
    return zpmoneydigest::withdrawalToPayee(zpmoneydigest::Signer::current(), payee, amount, time, payPassword);
}

// An id counts only if it is a JSON string with content. The three refused spellings are printed
// forms of a null value, which would otherwise be taken for a real payee.
bool QV_ZPCashWithDraw_QVViewController::isUsableAlipayId(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return !text.empty() && text != "NULL" && text != "<null>" && text != "(null)";
}

// ---- views ------------------------------------------------------------------------------------------

void QV_ZPCashWithDraw_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZPMoney_withdrawals"));
    createHeadAndFoot();
    // Filled before setupViews(), which takes the table's height from the number of entries. The
    // order of the entries is the order of the rows, and qv_checkIndex counts in it.
    qv_zfList = {{{"icon", "QV_ALiPay"}, {"name", localized("ZPMoney_aliPay")}},
                 {{"icon", "QV_WeiXinPay"}, {"name", localized("ZPMoney_wxPay")}}};
    setupViews();
    qv_addObserver(WXApiManager::kWxSendAuthRespNotification,
                   [this](const std::shared_ptr<platform::WeChatAuthResponse>& answer) { authRespNotification(answer); });
}

void QV_ZPCashWithDraw_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The keyboard comes up by itself only the first time; coming back to this screen leaves it as
    // it is.
    if (appeared_) return;
    appeared_ = true;
    if (countTextField) countTextField->becomeFirstResponder();
}

void QV_ZPCashWithDraw_QVViewController::setupViews() {
    if (!qv_tableBody) return;
    auto& body = *qv_tableBody;
    // Needs the screen to be owned by a shared_ptr already, so views are built after construction,
    // from viewDidLoad().
    auto self = std::static_pointer_cast<QV_ZPCashWithDraw_QVViewController>(shared_from_this());
    body.setDelegate(self);
    // The button blocks hold the screen weakly: the screen owns the buttons and the buttons own
    // their blocks, so a strong pointer would keep all of them alive for good.
    std::weak_ptr<QV_ZPCashWithDraw_QVViewController> weak = self;
    const double width = body.bounds().width();

    // The amount: its title, the "¥" and the field over an underline, and
    // the balance line with the withdraw-all button.
    double top = kCashWithdrawCardGap;
    auto amount = cashWithdrawCard(body, top, kCashWithdrawTitleHeight + kCashWithdrawAmountHeight + kCashWithdrawBalanceHeight);
    const double cardWidth = amount->bounds().width();
    cashWithdrawLabel(*amount, Rect(kCashWithdrawPadding, 0, cardWidth - 2 * kCashWithdrawPadding, kCashWithdrawTitleHeight),
                      localized("ZPMoney_withDAmount"), platform::Font::systemFont(17));
    cashWithdrawLabel(*amount, Rect(kCashWithdrawPadding, kCashWithdrawTitleHeight, kCashWithdrawSignWidth, kCashWithdrawAmountHeight),
                      "\xC2\xA5", platform::Font::systemFont(30));
    // The field takes what the "¥" column and the paddings leave: on a card 355 wide it starts at
    // 15 + 30 = 45 and is 355 - 30 - 30 = 295 wide, ending 15 points short of the edge.
    countTextField = std::make_shared<platform::TextField>(
        Rect(kCashWithdrawPadding + kCashWithdrawSignWidth, kCashWithdrawTitleHeight,
             cardWidth - 2 * kCashWithdrawPadding - kCashWithdrawSignWidth, kCashWithdrawAmountHeight));
    countTextField->setFont(platform::Font::named("PingFangSC-Medium", 45));
    countTextField->setKeyboardType(platform::KeyboardType::DecimalPad);
    countTextField->setBorderStyle(platform::TextBorderStyle::None);
    zpamountfield::filterYuan(*countTextField, [](const std::string&, const std::string& proposed, const std::string&) {
        return acceptsAmountText(proposed);
    });
    amount->addSubview(countTextField);
    auto underline = std::make_shared<platform::View>(
        Rect(kCashWithdrawPadding, kCashWithdrawTitleHeight + kCashWithdrawAmountHeight, cardWidth - 2 * kCashWithdrawPadding, 0.5));
    underline->setBackgroundColor(UIFactory::sharedUIFactory().cardBorderColor);
    amount->addSubview(underline);
    const double balanceTop = kCashWithdrawTitleHeight + kCashWithdrawAmountHeight;
    // Created empty; refreshBalanceLine() below fills it, and fills it again after a WeChat
    // payout.
    balanceLabel = cashWithdrawLabel(
        *amount,
        Rect(kCashWithdrawPadding, balanceTop, cardWidth - 2 * kCashWithdrawPadding - kCashWithdrawAllWidth, kCashWithdrawBalanceHeight),
        std::string(), platform::Font::systemFont(14));
    // Sits flush against the balance label: on a card 355 wide the label runs from 15 to 250 and
    // the button from 250 to 340.
    drawAllButton = std::make_shared<platform::Button>(
        Rect(cardWidth - kCashWithdrawPadding - kCashWithdrawAllWidth, balanceTop, kCashWithdrawAllWidth, kCashWithdrawBalanceHeight));
    drawAllButton->setTitle(localized("ZPMoney_withDAll"));
    drawAllButton->setTitleColor(ZPHouseStyle::kHouseRed);
    drawAllButton->titleLabel()->setFont(platform::Font::systemFont(14));
    drawAllButton->titleLabel()->setTextAlignment(platform::TextAlignment::Right);
    drawAllButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->QV_drawAllBtnAction();
    });
    amount->addSubview(drawAllButton);
    refreshBalanceLine();

    // The channels: the title and a table exactly as tall as its rows.
    top += amount->bounds().height() + kCashWithdrawCardGap;
    // At this point top is 12 + 144 + 12 = 168, where the second card begins.
    const double tableHeight = kRowHeight * static_cast<double>(qv_zfList.size());
    auto channels = cashWithdrawCard(body, top, kCashWithdrawTitleHeight + tableHeight);
    cashWithdrawLabel(*channels, Rect(kCashWithdrawPadding, 0, cardWidth - 2 * kCashWithdrawPadding, kCashWithdrawTitleHeight),
                      localized("ZPH5Pay_WithdrawTo"), platform::Font::systemFont(15));
    qv_zfTable = std::make_shared<platform::TableView>(Rect(0, kCashWithdrawTitleHeight, cardWidth, tableHeight));
    // All rows fit in the table's frame, so it has nothing to scroll; without bounce it stays
    // still within its card.
    qv_zfTable->setBounces(false);
    qv_zfTable->setRowHeight(kRowHeight);
    qv_zfTable->setSeparatorColor(UIFactory::sharedUIFactory().cardBorderColor);
    qv_zfTable->registerCellClass(kCellIdentifier,
                                  [] { return std::make_shared<QV_Recharge_TableViewCell>(kCellIdentifier); });
    qv_zfTable->setDataSource(self);
    qv_zfTable->setDelegate(self);
    channels->addSubview(qv_zfTable);

    // The button.
    top += channels->bounds().height() + 2 * kCashWithdrawCardGap;
    withdrawButton = std::make_shared<platform::Button>(
        Rect(kCashWithdrawInset, top, width - 2 * kCashWithdrawInset, kButtonHeight));
    withdrawButton->setTitle(localized("ZPMoney_withdrawals"));
    withdrawButton->setTitleColor(platform::Color::whiteColor());
    withdrawButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    withdrawButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    withdrawButton->setCornerRadius(5);
    withdrawButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->payMethod();
    });
    body.addSubview(withdrawButton);
    qv_zfTable->reloadData();
}

void QV_ZPCashWithDraw_QVViewController::refreshBalanceLine() {
    if (!balanceLabel) return;
    // Shows the cached balance and asks the server for nothing, so a new balance must be stored
    // before this is called.
    balanceLabel->setText(localized("ZPWithdraw_Available") + ZPMoneyAction::cachedBalance().display() +
                          localized("ZPWithdraw_AvailableUnit"));
}

int QV_ZPCashWithDraw_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(qv_zfList.size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPCashWithDraw_QVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_Recharge_TableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // Covers a dequeue that gives no cell or one of another class.
    if (!cell) cell = std::make_shared<QV_Recharge_TableViewCell>(kCellIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < qv_zfList.size()) cell->setQv_data(qv_zfList[row]);
    // The mark and the line are set on every pass, because a reused cell still carries those of
    // its former row. The left inset of 10000 on the last row pushes its line out of sight.
    cell->setChecked(indexPath.row == qv_checkIndex);
    // A line under every row but the last, from 60 points in.
    cell->setSeparatorInset(row + 1 < qv_zfList.size() ? platform::EdgeInsets{0, kSeparatorLeft, 0, 0}
                                                        : platform::EdgeInsets{0, 10000, 0, 0});
    return cell;
}

void QV_ZPCashWithDraw_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void QV_ZPCashWithDraw_QVViewController::selectRow(int64_t row) {
    // With two channels only rows 0 and 1 pass; any other value leaves the current choice alone.
    if (row < 0 || row >= static_cast<int64_t>(qv_zfList.size())) return;
    qv_checkIndex = row;
    if (countTextField) countTextField->resignFirstResponder();
    // The check mark moves only through this reload, as cellForRow() compares each row with
    // qv_checkIndex.
    if (qv_zfTable) qv_zfTable->reloadData();
}

void QV_ZPCashWithDraw_QVViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
    if (countTextField) countTextField->resignFirstResponder();
}

void QV_ZPCashWithDraw_QVViewController::QV_drawAllBtnAction() {
    // Fills in the cached balance and sends nothing; the amount still goes through all the checks
    // of payMethod().
    if (countTextField) countTextField->setText(ZPMoneyAction::cachedBalance().twoDecimals());
}

// ---- the withdraw button and the sheet ------------------------------------------------------------

void QV_ZPCashWithDraw_QVViewController::payMethod() {
    if (!countTextField) return;
    countTextField->resignFirstResponder();
    std::string text = countTextField->text();
    // Spaces go before parsing because this same text is kept as sentText_ and later signed and
    // sent for Alipay.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    const auto amount = ZPMoneyAmount::fromTyped(text);
    auto& hooks = AppDelegateHooks::shared();
    // The field accepts "0" and "0.00" as steps on the way to an amount, so zero has to be turned
    // away here, together with empty or unreadable text.
    if (!amount || !amount->isPositive()) return hooks.showAlert(localized("ZPWithdraw_EnterAmount"));
    const auto& config = ZPServer::sharedServer().config;
    // Without a config, or with a minimum that cannot be read, the default-constructed amount
    // serves as the minimum.
    const ZPMoneyAmount minimum =
        config ? ZPMoneyAmount::fromDecimalText(config->minWithdrawToAdmin).value_or(ZPMoneyAmount()) : ZPMoneyAmount();
    // The minimum itself is allowed: with a minimum of 10, "9.99" is refused and "10" goes on.
    if (*amount < minimum) return hooks.showAlert(cashWithdrawFill("ZPWithdraw_AtLeast", minimum.twoDecimals()));
    if (!ZPMoneyAction::coversAmount(*amount)) return;
    // The channel and the amount are frozen before the sheet opens, since QV_didVerifyPay() and
    // the later steps read these copies. A change to the row or the field afterwards does not
    // alter what this sheet sends.
    isAlipay = qv_checkIndex == kAlipayRow;
    sentText_ = text;
    sentAmount_ = *amount;
    // Drops the state of an earlier sheet, so that its WeChat answer cannot be taken as consent
    // for this withdrawal.
    weChatState_.clear();
    // Gives each sheet its own number. A request begun under sheet 1 that is answered once sheet 2
    // is open finds 1 != 2 and goes no further.
    ++sheetCount_;
    money_.open(std::static_pointer_cast<TGBaseViewController>(shared_from_this()),
                {QV_ZPVerifyPay_QVVC::kTypeWithdrawal, text, {}, &QV_ZPCashWithDraw_QVViewController::QV_didVerifyPay,
                 &QV_ZPCashWithDraw_QVViewController::QV_dismiss_QVVerifyPayVC},
                QV_ZPPayPassword_QVVC::kEnterWallet);
}

void QV_ZPCashWithDraw_QVViewController::QV_didVerifyPay(const std::string&) {
    // The digits passed in are ignored; sheetDigits() reads them when they are needed for signing.
    // A running step or transfer makes further entries do nothing, which prevents a second payout.
    if (!money_.sheet() || legBusy_ || money_.isSending()) return;
    if (!isAlipay) return sendWeChatAuthorisation();
    legBusy_ = true;
    // The number tells only whether a newer sheet was opened. If this one was merely closed it
    // still matches, and alipayTransfer() then stops because there are no digits.
    const int64_t sheet = sheetCount_;
    ZPServer::sharedServer().wallet().QV_getAliPayAuthInfoToView(legReply().onOk([this, sheet](const nlohmann::json& dict) {
        if (sheet == sheetCount_) return alipayInfoArrived(dict);
        legBusy_ = false;
    }));
}

void QV_ZPCashWithDraw_QVViewController::QV_dismiss_QVVerifyPayVC() {
    // No withdrawal waits any more: a late answer starts nothing.
    weChatState_.clear();
    money_.dismiss();
}

std::string QV_ZPCashWithDraw_QVViewController::sheetDigits() const {
    const auto& sheet = money_.sheet();
    // Empty stands for "do not sign": the sheet is gone, or its field no longer holds a complete
    // password because the user changed it while a request was running.
    if (!sheet || !sheet->textField) return {};
    const std::string digits = sheet->textField->text();
    return digits.size() == kCashWithdrawDigits ? digits : std::string();
}

ZPReplyBuilder QV_ZPCashWithDraw_QVViewController::legReply() {
    // Both kinds of failure must release legBusy_, or every later entry of the password would be
    // ignored. Success is not covered: each onOk handler built on this has to release it, or pass
    // it on to a next request.
    auto ended = [this] {
        legBusy_ = false;
        stopWaiting();
        return 1;
    };
    return reply().onFail(ended).onError(ended);
}

// ---- WeChat ---------------------------------------------------------------------------------------------

void QV_ZPCashWithDraw_QVViewController::sendWeChatAuthorisation() {
    // A state of this request alone: only its answer is taken.
    weChatState_ = platform::hexEncode(platform::asStringView(platform::randomBytes(kCashWithdrawStateBytes)));
    // The state is stored before the request goes out, so that authRespNotification() has
    // something to compare the answer with.
    platform::WeChatAuthRequest request;
    request.scope = kAuthScope;
    request.state = weChatState_;
    const auto& config = ZPServer::sharedServer().config;
    if (config) request.openId = QV_VersionManageTool::textOf(config->appleId);
    // When WeChat cannot be asked no answer will come, so the state is withdrawn; the sheet stays
    // up and the digits can be entered again.
    if (!platform::WeChatComponent::sendAuthReq(request)) {
        ZPLOG_WARN("withdrawal: WeChat could not be asked (no app registered, or nothing shows its consent)");
        weChatState_.clear();
    }
}

void QV_ZPCashWithDraw_QVViewController::authRespNotification(
    const std::shared_ptr<platform::WeChatAuthResponse>& response) {
    if (!response) return;
    // The test for an empty state is needed on its own: an answer with an empty state would
    // otherwise equal the cleared one and pass as expected.
    if (weChatState_.empty() || response->state != weChatState_ || !money_.sheet()) {
        ZPLOG_INFO("withdrawal: a WeChat answer for another request, or none waits; ignored");
        return;
    }
    // One request per answer: the state is used up.
    weChatState_.clear();
    if (response->errorCode != platform::WeChatResponse::kSuccess) {
        ZPLOG_INFO("withdrawal: WeChat did not authorise (error {})", response->errorCode);
        return;
    }
    QV_getWeChatTokenThenGetUserInfoWithCode(response->code);
}

void QV_ZPCashWithDraw_QVViewController::QV_getWeChatTokenThenGetUserInfoWithCode(const std::string& code) {
    if (legBusy_) return;
    // The WeChat path becomes busy only here, not while the user is in WeChat. Entering the digits
    // again during that time starts a new request whose state replaces the old one.
    legBusy_ = true;
    startWaiting();
    const int64_t sheet = sheetCount_;
    ZPServer::sharedServer().wallet().QV_userBindWXCodeWithCode(
        code, legReply().onOk([this, sheet](const nlohmann::json& dict) {
            if (sheet == sheetCount_) return openIdArrived(dict);
            // A newer sheet is open: the open id is dropped, but the busy flag and the waiting
            // display still have to be released.
            legBusy_ = false;
            stopWaiting();
        }));
}

void QV_ZPCashWithDraw_QVViewController::openIdArrived(const nlohmann::json& dict) {
    const std::string openId = ZPTextOrEmpty(ZPEntry(dict, "openid"));
    const std::string digits = sheetDigits();
    // Only a missing open id is reported to the user. Missing digits mean that the sheet was
    // closed or edited meanwhile, so the withdrawal ends quietly.
    if (openId.empty() || digits.empty()) {
        legBusy_ = false;
        stopWaiting();
        if (openId.empty()) {
            ZPLOG_WARN("withdrawal: the WeChat binding answered no open id");
            AppDelegateHooks::shared().showAlert(localized("ZPWithdraw_NoWeChatAccount"));
        }
        return;
    }
    const int64_t time = ZPServer::sharedServer().signingTime();
    // WeChat's amount goes out in whole fen, 100 to the yuan: "12.5" becomes "1250". The same
    // string is signed and sent.
    const std::string fen = std::to_string(sentAmount_.fen());
    const std::string secret = secretEncryption(openId, fen, time, digits);
    // legBusy_ stays set from the code exchange through this transfer; weChatPaid() or the failure
    // handlers of legReply() release it.
    ZPServer::sharedServer().wallet().QV_transferWXPayWithAmount(
        fen, secret, time, legReply().onOk([this](const nlohmann::json&) { weChatPaid(); }));
}

void QV_ZPCashWithDraw_QVViewController::weChatPaid() {
    legBusy_ = false;
    stopWaiting();
    // Unlike after an Alipay transfer the screen stays open, so the sheet is closed and the amount
    // emptied here, ready for another withdrawal.
    money_.dismiss();
    AppDelegateHooks::shared().showAlert(localized("ZP_WithdrawalSuccess"));
    if (countTextField) countTextField->setText("");
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(
        reply()
            .onOk([this](const nlohmann::json& dict) {
                // The payout has changed the balance on the server, so it is fetched again; a
                // reply that cannot be read must not overwrite the cached amount.
                if (const auto balance = ZPMoneyAmount::fromServer(ZPValueIn(dict, "balance")))
                    ZPMoneyAction::storeBalance(*balance);
                else
                    ZPLOG_WARN("withdrawal: a balance reply without a readable balance; the kept one stays");
                // Comes after storeBalance(), whose value it reads. The line and the notification
                // follow in either case, even if the balance was unreadable.
                refreshBalanceLine();
                platform::post(zpaccount::kUpdateUserNotification, nullptr);
            })
            .onFail([] { return 0; })
            .onError([] { return 0; }));
}

// ---- Alipay ---------------------------------------------------------------------------------------------

void QV_ZPCashWithDraw_QVViewController::alipayInfoArrived(const nlohmann::json& dict) {
    // Released before the transfer, which goes through money_; from there on money_.isSending() is
    // what holds back repeated entries.
    legBusy_ = false;
    const nlohmann::json id = ZPValueIn(dict, "aliUserId");
    if (!isUsableAlipayId(id)) {
        ZPLOG_INFO("withdrawal: no Alipay account is bound; nothing is sent");
        return;
    }
    aliUserId = id.get<std::string>();
    alipayTransfer();
}

void QV_ZPCashWithDraw_QVViewController::alipayGetUserId(const std::string& userId) {
    if (userId.empty()) return;
    aliUserId = userId;
    // The transfer waits for the server to accept the id; if saving it fails, no transfer starts
    // from here.
    ZPServer::sharedServer().wallet().QV_safeAliPayUserIdWithUserId(
        userId, reply().onOk([this](const nlohmann::json&) { alipayTransfer(); }));
}

void QV_ZPCashWithDraw_QVViewController::alipayTransfer() {
    const std::string digits = sheetDigits();
    // Reached only after a server reply, by which time the sheet may be closed; then sheetDigits()
    // is empty and no money is moved.
    if (aliUserId.empty() || digits.empty()) return;
    // The payee and the amount are copied into the blocks, so the digest and the request use the
    // same values even if the members change in between.
    const std::string payee = aliUserId;
    const std::string amount = sentText_;
    money_.send(
        std::static_pointer_cast<TGBaseViewController>(shared_from_this()), digits,
        [payee, amount](int64_t time, std::string_view payPassword) {
            return secretEncryption(payee, amount, time, payPassword);
        },
        [amount](int64_t time, const std::string& secret, const ZPReplyBuilder& reply) {
            ZPServer::sharedServer().wallet().QV_alipayTransferWithAmount(amount, secret, time, reply);
        },
        [this](const nlohmann::json&) {
            // Success ends the visit: listeners are told that the user's data changed, then the
            // message is shown and the screen closes, taking the sheet with it.
            platform::post(zpaccount::kUpdateUserNotification, nullptr);
            ZPServer::sharedServer().showMsg(localized("ZP_WithdrawalSuccess"));
            actionQuit();
        });
}

void QV_ZPCashWithDraw_QVViewController::actionQuit() {
    if (countTextField) countTextField->resignFirstResponder();
    // Leaving also gives up a pending WeChat consent: with the state empty, authRespNotification()
    // ignores an answer that arrives later.
    weChatState_.clear();
    money_.dismiss();
    TGBaseViewController::actionQuit();
}
