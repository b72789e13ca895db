/*
 * Runs a bank-transfer top-up from the card list to credit or expiry. Loading the view asks for
 * the user's paying cards and the receiving accounts. The first usable card reply places the order
 * for the amount in money or, when there is no card, leads to the popup for adding one, and a
 * successful binding then places it. An accepted order starts the countdown, and orderRunning_
 * stays set until a credit notice, the expiry or actionQuit() clears it. Replies are kept in
 * payBanks, banks and selectBank, from which the table methods fill the rows.
 */
#include "QV_BankRecharge_QVVC.h"

#include "AlertView.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "Pasteboard.h"
#include "ProgressHud.h"
#include "QV_AddBankCard_QVView.h"
#include "QV_BankRechargeCells.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPCardRows.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <string_view>

using platform::Rect;

namespace {

constexpr double kBankRechargeNotesInset = 10;

// The notice's content as JSON; null when it is none.
nlohmann::json bankRechargeNoticeContent(const QV_ZPMessageObject& msg) {
    const std::string text = msg.content.value_or("");
    // The nesting check comes before the parser, so text that goes deeper than the limit of 8 is
    // dropped unparsed.
    if (text.empty() || !ZPTextWithinNesting(text, 8)) return nullptr;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    return nlohmann::json::parse(text, nullptr, false);
}

// The pattern with each "%@" in turn replaced by the next value; the values
// are not read as patterns.
std::string bankRechargeFill(std::string_view pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "%@ (%@)" with "Bank" and "1234" becomes "Bank (1234)". Once the values run out, a
        // further "%@" is copied as it stands. At the last character the comparison sees one
        // character only and so can't match.
        if (pattern.compare(i, 2, "%@") == 0 && next != values.end()) {
            out += *next++;
            // Steps over the "@"; the loop's own increment steps over the "%".
            ++i;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

} // namespace

QV_BankRecharge_QVVC::QV_BankRecharge_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_BankRecharge_QVVC::~QV_BankRecharge_QVVC() {
    // The pending block holds just a weak pointer and would do nothing by now, but the timer need
    // not wait for that.
    if (addCardTimer_) addCardTimer_->invalidate();
    if (overlay_) overlay_->hide();
}

void QV_BankRecharge_QVVC::init() { (void)view(); }

void QV_BankRecharge_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // Everything below is done once; a second call would add another table and another observer
    // and repeat the requests.
    if (loaded_) return;
    loaded_ = true;
    // Has to be set before the table is made, which takes this height as its top.
    qv_heightHeader = standardHeaderHeight();
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZPBank_Title"));
    createHeadAndFoot();
    // The order matches the values picked in cellForRow(): account name, number, address. The
    // length of this list is also the number of detail rows.
    titles = {localized("ZPBank_PayeeName"), localized("ZPBank_AccountNumber"), localized("ZPBank_BranchName")};

    // The table gets the controller as data source and delegate, so a shared_ptr must own the
    // controller before the view loads.
    auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(shared_from_this());
    tableView = ZPMakeCardTable(*view(), qv_heightHeader, self, self);
    tableView->registerCellClass(QV_RechargeTime_QVCell::kIdentifier,
                                 [] { return std::make_shared<QV_RechargeTime_QVCell>(); });
    tableView->registerCellClass(QV_PayCard_QVCell::kIdentifier, [] { return std::make_shared<QV_PayCard_QVCell>(); });
    tableView->registerCellClass(QV_SelectBank_QVCell::kIdentifier,
                                 [] { return std::make_shared<QV_SelectBank_QVCell>(); });
    tableView->registerCellClass(QV_RechargeBankInfo_QVCell::kIdentifier,
                                 [] { return std::make_shared<QV_RechargeBankInfo_QVCell>(); });

    // Marks the coming card reply as the one that decides between placing the order and asking for
    // a card; it has to be set before the request goes out.
    isReqFromInit = true;
    getBankInfoByUserId();
    getPayBankList();
    qv_addObserver(zpsession::kBankCardNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& msg) { bankCardPaymentHandle(msg); });
}

// ---- requests -----------------------------------------------------------------------------------

void QV_BankRecharge_QVVC::getBankInfoByUserId() {
    ZPServer::sharedServer().wallet().getBankInfoByUserIdReqWithToView(
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            onBankCards(dict);
        }));
}

void QV_BankRecharge_QVVC::getPayBankList() {
    ZPServer::sharedServer().wallet().getPayBankListWithView(
        reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            onPayBanks(array);
        }));
}

void QV_BankRecharge_QVVC::placeOrder() {
    // One order per screen: a later binding places nothing.
    if (orderPlaced_) return;
    // Set before the request is sent, so a second call made while the first is still waiting
    // returns as well.
    orderPlaced_ = true;
    // The order that a missing card held back is now on its way, so a later binding has nothing to
    // make up for.
    isNeedRecharge = false;
    ZPServer::sharedServer().wallet().payGetOrderDetailsReqWithSerialAmount(
        money, reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            onOrder(dict);
        }));
}

void QV_BankRecharge_QVVC::onBankCards(const nlohmann::json& dict) {
    // The flag is taken and cleared by the first reply, whatever it holds. Later replies, after a
    // binding or a deletion, only refresh the rows.
    const bool fromInit = isReqFromInit;
    isReqFromInit = false;
    const nlohmann::json* pageData = ZPEntry(dict, "pageData");
    // A reply without the list is not read as "no cards": the rows stay, and neither the order nor
    // the popup follows.
    if (!pageData || !pageData->is_array()) {
        ZPLOG_WARN("bank top-up: the card list came without \"pageData\"; the cards stay");
        return;
    }
    payBanks = QV_BankList_QVModel::listFromArray(*pageData);
    if (tableView) tableView->reloadData();
    if (!fromInit) return;
    if (!payBanks.empty()) {
        placeOrder();
        return;
    }
    // Remembers that the order is still owed, so that onBound() places it as soon as a card
    // exists.
    isNeedRecharge = true;
    ZPServer::sharedServer().showMsg(localized("ZPBank_AddCardFirst"));
    if (addCardTimer_) addCardTimer_->invalidate();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The delay leaves the message on screen before the popup covers it. The block holds a weak
    // pointer, so a screen that has gone in the meantime opens nothing.
    addCardTimer_ = platform::RunLoop::main().postAfter(kAddCardDelay, [weak] {
        if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->showAddBankView();
    });
}

void QV_BankRecharge_QVVC::onPayBanks(const nlohmann::json& array) {
    banks = QV_BankList_QVModel::listFromArray(array);
    // With no accounts there is nothing to select, and selectBank stays as it was.
    if (banks.empty()) return;
    // Selects the first account, which agrees with the tab row's initial selectIndex of 0.
    selectBank = banks.front();
    if (tableView) tableView->reloadData();
}

void QV_BankRecharge_QVVC::onOrder(const nlohmann::json& dict) {
    const nlohmann::json* code = ZPEntry(dict, "resultCode");
    // A missing code counts as a refusal, just like any value other than 1. The clock then doesn't
    // start and orderRunning_ stays false.
    if (!code || ZPWholeNumber(*code) != 1) {
        ZPServer::sharedServer().showMsg(localized("ZPBank_RechargeFailed"));
        return;
    }
    orderRunning_ = true;
    // timeCell() creates the cell if the table hasn't asked for it yet, so the countdown doesn't
    // depend on the row being visible.
    timeCell()->startCutdown();
    auto alert = platform::AlertView::make(localized("ZPBank_OrderAddedTitle"), localized("ZPBank_OrderAddedMessage"),
                                           {}, localized("ZP_Confirm"), {});
    alert->show();
}

void QV_BankRecharge_QVVC::onBound(const nlohmann::json& dict) {
    const nlohmann::json* codeEntry = ZPEntry(dict, "code");
    // The popup is closed only after a success; otherwise it stays with what the user has typed,
    // ready for another try.
    const bool bound = codeEntry && ZPWholeNumber(*codeEntry) == 1;
    if (bound) {
        if (addBankView) addBankView->removeFromSuperview();
        addBankView.reset();
        // Fetches the list again instead of adding the card locally, because the reply isn't
        // expected to carry the full card record.
        getBankInfoByUserId();
    }
    std::string message;
    const nlohmann::json* data = ZPEntry(dict, "data");
    // The message comes from the object under "data" if there is one, or from the built-in success
    // text if the card was bound without such an object. An empty result falls back to the
    // top-level "msg" and then to ZPBank_AddFailed.
    if (data && data->is_object()) message = ZPTextOrEmpty(ZPEntry(*data, "msg"));
    else if (bound) message = localized("ZP_AddSuccess");
    if (message.empty()) message = ZPTextOrEmpty(ZPEntry(dict, "msg"));
    if (message.empty()) message = localized("ZPBank_AddFailed");
    ZPServer::sharedServer().showMsg(message);
    // Places the order only when the first card list was empty. Binding a further card later just
    // adds a row.
    if (bound && isNeedRecharge) placeOrder();
}

// ---- actions ------------------------------------------------------------------------------------

void QV_BankRecharge_QVVC::showAddBankView() {
    addCardTimer_.reset();
    // Takes away a popup that is still open, so that two never lie on top of each other.
    if (addBankView) addBankView->removeFromSuperview();
    addBankView = QV_AddBankCard_QVView::make();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The controller holds the popup and the popup holds this callback; a strong pointer would
    // close the circle and keep both alive.
    addBankView->onClickSubmitBtn = [weak](QV_AddBankCard_QVView& popup) {
        auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock());
        if (self) self->bindCard(popup.namePopView->inputTF->text(), popup.cardNumPopView->inputTF->text());
    };
    view()->addSubview(addBankView);
    addBankView->setFrame(view()->bounds());
    addBankView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
}

void QV_BankRecharge_QVVC::raiseOverlay() {
    // Hides the previous overlay first, because the assignment below drops the reference through
    // which it could be hidden.
    if (overlay_) overlay_->hide();
    overlay_ = platform::ProgressHud::showOn(view(), true);
}

void QV_BankRecharge_QVVC::hideOverlay() {
    if (overlay_) overlay_->hide();
    overlay_.reset();
}

// Sends the name and card number from the popup. The overlay goes up before the request, and each
// of the three outcomes takes it down together with the waiting state; only a reply through onOk
// goes on to onBound().
void QV_BankRecharge_QVVC::bindCard(const std::string& realName, const std::string& cardNum) {
    raiseOverlay();
    // The overlay goes on every outcome; failures show the server's or the
    // network's message.
    ZPServer::sharedServer().wallet().userBindBankInfoReqWithRealName(
        realName, cardNum,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                hideOverlay();
                onBound(dict);
            })
            .onFail([this] {
                stopWaiting();
                hideOverlay();
                return 1;
            })
            .onError([this] {
                stopWaiting();
                hideOverlay();
                return 1;
            }));
}

void QV_BankRecharge_QVVC::deleteCard(int row) {
    // Row 0 is the heading, so row 3 means payBanks[2]. The range is checked because the list may
    // have been replaced since the row was swiped.
    const int index = row - 1;
    if (index < 0 || static_cast<size_t>(index) >= payBanks.size()) return;
    // Copied, so the id doesn't depend on payBanks, which a card reply replaces as a whole.
    const std::string bankId = payBanks[static_cast<size_t>(index)].bankId;
    if (bankId.empty()) {
        ZPLOG_WARN("bank top-up: the card has no bank id; nothing to delete");
        return;
    }
    raiseOverlay();
    // Shared by success, failure and network error: in each case the list is fetched again, and
    // the rows show what the server still holds instead of an assumed deletion.
    const auto done = [this] {
        stopWaiting();
        hideOverlay();
        getBankInfoByUserId();
    };
    ZPServer::sharedServer().wallet().deleteBankInfoByIdReqWithBankId(bankId, reply()
                                                                                   .onStart([this] { startWaiting(); })
                                                                                   .onOk(done)
                                                                                   .onFail([done] {
                                                                                       done();
                                                                                       return 1;
                                                                                   })
                                                                                   .onError([done] {
                                                                                       done();
                                                                                       return 1;
                                                                                   }));
}

void QV_BankRecharge_QVVC::selectBankAt(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= banks.size()) return;
    // Keeps a copy of the account for the detail rows. The reload also hands banks to the tab cell
    // again, but setItems() finds the same keys and leaves the tabs alone.
    selectBank = banks[static_cast<size_t>(index)];
    if (tableView) tableView->reloadData();
}

void QV_BankRecharge_QVVC::copyText(const std::string& text) {
    platform::Pasteboard::general().setString(text);
    ZPServer::sharedServer().showMsg(localized("ZPBank_Copied"));
}

bool QV_BankRecharge_QVVC::isOrderRunning() const { return orderRunning_; }

void QV_BankRecharge_QVVC::bankCardPaymentHandle(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    const nlohmann::json content = bankRechargeNoticeContent(*msg);
    const nlohmann::json* status = ZPEntry(content, "payStatus");
    // Other states, and content without a "payStatus", are ignored. 1 is the value that
    // QV_BankCardTrans_QVModel names kPayCredited.
    if (!status || ZPWholeNumber(*status) != 1) return;
    // Only the order this screen placed and still counts down is credited here.
    if (!orderRunning_) {
        ZPLOG_INFO("bank top-up: a credit notice while no order runs; the screen stays");
        return;
    }
    // Cleared before the alert appears, so a repeated notice stops at the check above and shows no
    // second alert.
    orderRunning_ = false;
    // Reads the member directly, as timeCell() would create a cell just to stop it. Stopping here
    // keeps the expiry alert from following the credit alert.
    if (rechargeTimeCell) rechargeTimeCell->stopCutdown();
    // The answer to this alert arrives in alertView(), which leaves the screen.
    std::weak_ptr<AppAlertDelegate> delegate = std::static_pointer_cast<QV_BankRecharge_QVVC>(shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZPBank_Credited"), delegate,
                                                               kCreditedAlertTag, true);
}

// Called by the countdown cell when it reaches zero. With orderRunning_ cleared, a credit notice
// that comes later no longer changes this screen.
void QV_BankRecharge_QVVC::orderExpired() {
    orderRunning_ = false;
    auto alert = platform::AlertView::make(localized("ZP_Tip"), localized("ZPBank_OrderExpired"), {},
                                           localized("ZP_Confirm"), {});
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The button index isn't read: any answer leaves the screen.
    alert->onClick = [weak](platform::AlertView&, int) {
        if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->actionQuit();
    };
    alert->show();
}

// Neither the alert nor the button is looked at, so every answer that arrives here leaves the
// screen.
void QV_BankRecharge_QVVC::alertView(const std::shared_ptr<AppAlert>&, long) { actionQuit(); }

void QV_BankRecharge_QVVC::actionQuit() {
    // Everything that could still act on the screen is stopped before the base class closes it:
    // the delayed popup, the overlay and the countdown, whose end would otherwise raise the expiry
    // alert.
    if (addCardTimer_) addCardTimer_->invalidate();
    addCardTimer_.reset();
    hideOverlay();
    if (rechargeTimeCell) rechargeTimeCell->stopCutdown();
    orderRunning_ = false;
    TGBaseViewController::actionQuit();
}

// Gives the one countdown cell of this screen, made at first use. The controller keeps it outside
// the table's reuse, so a reload or scrolling the row away neither resets the time nor stops the
// timer.
const std::shared_ptr<QV_RechargeTime_QVCell>& QV_BankRecharge_QVVC::timeCell() {
    if (!rechargeTimeCell) {
        rechargeTimeCell = std::make_shared<QV_RechargeTime_QVCell>();
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // Weak, because the controller owns the cell and the cell owns this callback.
        rechargeTimeCell->onTimerCutToZero = [weak] {
            if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->orderExpired();
        };
    }
    return rechargeTimeCell;
}

// ---- the table ----------------------------------------------------------------------------------

int QV_BankRecharge_QVVC::numberOfRows(platform::TableView&, int section) {
    switch (section) {
    case kSectionTime: return 1;
    // One row more than there are cards, for the heading: two cards make three rows.
    case kSectionPayCards: return static_cast<int>(payBanks.size()) + 1;
    case kSectionBanks: return 1;
    case kSectionDetails: return static_cast<int>(titles.size());
    default: return 0;
    }
}

std::shared_ptr<platform::TableViewCell> QV_BankRecharge_QVVC::cellForRow(platform::TableView& table,
                                                                         const platform::IndexPath& indexPath) {
    // Needed below to find the last row of a section, which gets the rounded lower corners.
    const int rows = numberOfRows(table, indexPath.section);
    if (indexPath.section == kSectionTime) return timeCell();
    if (indexPath.section == kSectionPayCards) {
        auto cell = std::dynamic_pointer_cast<QV_PayCard_QVCell>(table.dequeueReusableCell(QV_PayCard_QVCell::kIdentifier));
        if (!cell) return cell;
        cell->setBgRoundType(QV_CardStyle_QVCell::bgRoundTypeForRow(indexPath.row, rows));
        // The heading is row 0 and card n sits in row n + 1. Type, title and button text are set
        // anew in both branches, because the cell may come from the other kind of row.
        if (indexPath.row == 0) {
            cell->setType(QV_PayCard_QVCell::kTypeHeader);
            cell->titleLabel->setText(localized("ZPBank_PayingCards"));
            cell->setAddBtnTitle(localized("ZPBank_Add"));
        } else if (static_cast<size_t>(indexPath.row - 1) < payBanks.size()) {
            const auto& card = payBanks[static_cast<size_t>(indexPath.row - 1)];
            cell->setType(QV_PayCard_QVCell::kTypeCard);
            // The localized pattern takes the bank name first and the shortened number second.
            cell->titleLabel->setText(bankRechargeFill(localized("ZPBank_CardTitle"),
                                                       {card.bankName, QV_BankList_QVModel::cardTail(card.bankNumber)}));
            cell->setAddBtnTitle(bankRechargeFill(localized("ZPBank_CardBound"), {card.bankUserName}));
        }
        return cell;
    }
    if (indexPath.section == kSectionBanks) {
        auto cell =
            std::dynamic_pointer_cast<QV_SelectBank_QVCell>(table.dequeueReusableCell(QV_SelectBank_QVCell::kIdentifier));
        if (!cell) return cell;
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        // The tabs are the top of a card that goes on in the details section, whose rows are
        // middle pieces and, at the end, the closing one.
        cell->setBgRoundType(QV_CardStyle_QVCell::kRoundFirst);
        cell->setItems(banks);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // Set at each pass, as a dequeued cell may be new. It runs after the cell has moved its
        // own selection.
        cell->onClickItem = [weak](int64_t index) {
            if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->selectBankAt(index);
        };
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QV_RechargeBankInfo_QVCell>(
        table.dequeueReusableCell(QV_RechargeBankInfo_QVCell::kIdentifier));
    // The row indexes both titles and the values below, so it is checked before either is read.
    if (!cell || indexPath.row < 0 || indexPath.row >= rows) return cell;
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBgRoundType(indexPath.row == rows - 1 ? QV_CardStyle_QVCell::kRoundLast : QV_CardStyle_QVCell::kRoundMiddle);
    cell->titleLabel->setText(titles[static_cast<size_t>(indexPath.row)]);
    std::optional<std::string> content;
    // Until the accounts have arrived, content stays unset; the label is then blank and
    // setCopiedStr() hides the copy button, also on a reused cell that had one.
    if (selectBank) {
        // Has to keep the order and the length of titles: a fourth title without a fourth value
        // would read past this array.
        const std::array<const std::string*, 3> values{&selectBank->accountName, &selectBank->bankNumber,
                                                       &selectBank->accountAddr};
        content = *values[static_cast<size_t>(indexPath.row)];
    }
    cell->contentlabel->setText(content.value_or(""));
    cell->setCopiedStr(content);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    cell->onCopy = [weak](const std::string& text) {
        if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->copyText(text);
    };
    return cell;
}

double QV_BankRecharge_QVVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.section == kSectionTime ? kTimeRowHeight : kRowHeight;
}

double QV_BankRecharge_QVVC::heightForHeader(platform::TableView&, int section) {
    // Only the tab section has the steps above it; the other sections get the height meant for no
    // header.
    return section == kSectionBanks ? kStepsHeaderHeight : kNoSectionHeight;
}

double QV_BankRecharge_QVVC::heightForFooter(platform::TableView&, int section) {
    return section == kSectionDetails ? kNotesFooterHeight : kNoSectionHeight;
}

std::shared_ptr<platform::View> QV_BankRecharge_QVVC::viewForHeader(platform::TableView&, int section) {
    if (section == kSectionBanks) return QV_BankRechargeStep_QVHeader::make();
    // Sections without a steps header still get a view, an empty one.
    return std::make_shared<platform::View>();
}

std::shared_ptr<platform::View> QV_BankRecharge_QVVC::viewForFooter(platform::TableView&, int section) {
    if (section == kSectionDetails) return notesFooter();
    return std::make_shared<platform::View>();
}

// Builds the heading and the box of notes with fixed frames from the table's present width,
// without a layout pass of their own. At a width of 375 the heading is 345 wide, the box 355 and
// the text in it 339.
std::shared_ptr<platform::View> QV_BankRecharge_QVVC::notesFooter() const {
    const double width = tableView ? tableView->bounds().width() : 0;
    auto footer = std::make_shared<platform::View>(Rect(0, 0, width, kNotesFooterHeight));
    auto heading = std::make_shared<platform::Label>(Rect(kBankRechargeNotesInset + 5, 12, width - 30, 20));
    heading->setText(localized("ZPBank_NotesTitle"));
    heading->setFont(platform::Font::mediumSystemFont(15));
    heading->setTextColor(ZPHouseStyle::kTitleText);
    footer->addSubview(heading);
    // Starts at 40, below the heading, and is 50 less than the footer high, which leaves 10 points
    // free under it.
    auto box = std::make_shared<platform::View>(
        Rect(kBankRechargeNotesInset, 40, width - 2 * kBankRechargeNotesInset, kNotesFooterHeight - 50));
    box->setBackgroundColor(kNotesBoxColor);
    box->setCornerRadius(8);
    footer->addSubview(box);
    auto notes = std::make_shared<platform::Label>(Rect(8, 8, box->bounds().width() - 16, box->bounds().height() - 16));
    notes->setNumberOfLines(0);
    notes->setFont(platform::Font::systemFont(13));
    notes->setTextColor(kNotesTextColor);
    notes->setText(localized("ZPBank_Note1") + "\n" + localized("ZPBank_Note2") + "\n" + localized("ZPBank_Note3"));
    box->addSubview(notes);
    return footer;
}

void QV_BankRecharge_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Takes the highlight off again, since a row here doesn't stay selected. Of all the rows only
    // the heading of the paying cards acts on a tap; tabs and copy buttons report through their
    // own callbacks.
    table.deselectRow(indexPath, true);
    if (indexPath.section == kSectionPayCards && indexPath.row == 0) showAddBankView();
}

// Only card rows can be swiped: with two cards these are rows 1 and 2, while the heading in row 0
// is left out.
bool QV_BankRecharge_QVVC::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.section == kSectionPayCards && indexPath.row >= 1 &&
           static_cast<size_t>(indexPath.row - 1) < payBanks.size();
}

std::vector<platform::TableViewRowAction> QV_BankRecharge_QVVC::editActionsForRow(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Uses the path given at the time of the tap; deleteCard() checks it against the list as it is
    // then.
    action.handler = [weak](const platform::IndexPath& path) {
        if (auto self = std::static_pointer_cast<QV_BankRecharge_QVVC>(weak.lock())) self->deleteCard(path.row);
    };
    return {action};
}

// Dragging the table ends any text entry in the key window.
void QV_BankRecharge_QVVC::scrollViewWillBeginDragging(platform::ScrollView&) { endEditingInKeyWindow(); }
