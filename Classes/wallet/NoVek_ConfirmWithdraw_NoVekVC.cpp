#include "NoVek_ConfirmWithdraw_NoVekVC.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_WithdrawCoinCells.h"
#include "NoVek_WithdrawStatus_NoVekVC.h"
#include "QV_ZPConstant.h"
#include "ZPCoinScreens.h"
#include "ZPWalletStyle.h"
#include "ZPWithdrawAccountForm.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <algorithm>
#include <cstdio>

using platform::Rect;

namespace {

constexpr platform::Color kConfirmWithdrawNotes = ZPWalletStyle::kWalletNoteText;
constexpr const char* kConfirmWithdrawNotesIdentifier = "NoVek_ConfirmWithdrawNotes";
// Above this many coins the fee is not worked out (the product would not fit).
constexpr int64_t kConfirmWithdrawMaxCoins = 1'000'000'000'000'000;

// The notes row: the text over the clear row.
class NoVek_ConfirmWithdrawNotesCell : public platform::TableViewCell {
public:
    NoVek_ConfirmWithdrawNotesCell()
        : platform::TableViewCell(platform::TableViewCellStyle::Default, kConfirmWithdrawNotesIdentifier) {
        setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        setBackgroundColor(platform::Color::clearColor());
        contentView()->setBackgroundColor(platform::Color::clearColor());
        notes = std::make_shared<platform::Label>();
        notes->setNumberOfLines(0);
        platform::TextAttributes attributes;
        attributes.font = platform::Font::named("PingFangSC-Medium", 14);
        attributes.foregroundColor = kConfirmWithdrawNotes;
        platform::ParagraphStyle spacing;
        spacing.lineSpacing = 10;
        attributes.paragraphStyle = spacing;
        notes->setAttributedText(platform::AttributedString(localized("ZPCoin_WithdrawNotes"), attributes));
        contentView()->addSubview(notes);
    }
    void layoutSubviews() override {
        platform::TableViewCell::layoutSubviews();
        const double width = std::max(0.0, contentView()->bounds().width() - 32);
        notes->setFrame(Rect(16, 0, width, notes->sizeThatFits({width, 10000}).height));
    }
    std::shared_ptr<platform::Label> notes;
};

} // namespace

NoVek_ConfirmWithdraw_NoVekVC::NoVek_ConfirmWithdraw_NoVekVC() : TGBaseViewController(kScreenDefaults) {}
NoVek_ConfirmWithdraw_NoVekVC::~NoVek_ConfirmWithdraw_NoVekVC() = default;

void NoVek_ConfirmWithdraw_NoVekVC::init() { (void)view(); }

std::string NoVek_ConfirmWithdraw_NoVekVC::feeText(const std::string& amount) {
    const int64_t coins = std::clamp<int64_t>(ZPIntegerOfText(amount), 0, kConfirmWithdrawMaxCoins);
    const int64_t hundredths = coins * 5;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

void NoVek_ConfirmWithdraw_NoVekVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    if (loaded_) return;
    loaded_ = true;
    zpcoin::setUpHeader(*this, localized("ZPCoin_ConfirmWithdrawTitle"));
    items = {
        {{"title", localized("ZPCoin_WithdrawAmount")},
         {"content", zpwithdrawform::filled(localized("ZPCoin_CoinsValue"), coinNum)}},
        {{"title", localized("ZPCoin_WithdrawFee")},
         {"content", zpwithdrawform::filled(localized("ZPCoin_CoinsValue"), feeText(coinNum))}},
        {{"title", localized("ZPCoin_WithdrawAddress")}, {"content", coinAddress}},
    };
    auto self = std::static_pointer_cast<NoVek_ConfirmWithdraw_NoVekVC>(shared_from_this());
    tableView = zpcoin::addTable(*this, self, self);
    tableView->registerCellClass(NoVek_TitleWithContent_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_TitleWithContent_NoVekCell>(); });
    tableView->registerCellClass(NoVek_BtnInCenter_NoVekCell::kIdentifier,
                                 [] { return std::make_shared<NoVek_BtnInCenter_NoVekCell>(); });
    tableView->registerCellClass(kConfirmWithdrawNotesIdentifier,
                                 [] { return std::make_shared<NoVek_ConfirmWithdrawNotesCell>(); });
    tableView->reloadData();
}

int NoVek_ConfirmWithdraw_NoVekVC::numberOfRows(platform::TableView&, int section) {
    return section == 0 ? static_cast<int>(items.size()) : 1;
}

std::shared_ptr<platform::TableViewCell> NoVek_ConfirmWithdraw_NoVekVC::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<NoVek_TitleWithContent_NoVekCell>(
            table.dequeueReusableCell(NoVek_TitleWithContent_NoVekCell::kIdentifier));
        if (!cell) cell = std::make_shared<NoVek_TitleWithContent_NoVekCell>();
        const auto row = static_cast<size_t>(indexPath.row);
        if (row < items.size()) cell->showItem(items[row]);
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<NoVek_BtnInCenter_NoVekCell>(
            table.dequeueReusableCell(NoVek_BtnInCenter_NoVekCell::kIdentifier));
        if (!cell) cell = std::make_shared<NoVek_BtnInCenter_NoVekCell>();
        cell->button->setTitle(localized("ZPCoin_WithdrawButton"));
        std::weak_ptr<NoVek_ConfirmWithdraw_NoVekVC> weak =
            std::static_pointer_cast<NoVek_ConfirmWithdraw_NoVekVC>(shared_from_this());
        cell->onClickButton = [weak](NoVek_BtnInCenter_NoVekCell&, platform::Button&) {
            if (auto screen = weak.lock()) screen->withdrawAction();
        };
        return cell;
    }
    auto cell = table.dequeueReusableCell(kConfirmWithdrawNotesIdentifier);
    return cell ? cell : std::make_shared<NoVek_ConfirmWithdrawNotesCell>();
}

double NoVek_ConfirmWithdraw_NoVekVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) return kSummaryRowHeight;
    return indexPath.section == 1 ? kButtonRowHeight : kNotesRowHeight;
}

double NoVek_ConfirmWithdraw_NoVekVC::heightForHeader(platform::TableView&, int section) {
    return section == 1 ? kButtonGap : 0.01;
}

void NoVek_ConfirmWithdraw_NoVekVC::withdrawAction() {
    if (posting_) return;
    posting_ = true;
    ZPServer::sharedServer().wallet().paySystem_withdrawCoinWithNums(
        coinNum, coinAddress,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                posting_ = false;
                onWithdrawn(dict);
            })
            .onFail([this] {
                stopWaiting();
                posting_ = false;
                return 1;
            })
            .onError([this] {
                stopWaiting();
                posting_ = false;
                return 0;
            }));
}

void NoVek_ConfirmWithdraw_NoVekVC::onWithdrawn(const nlohmann::json& dict) {
    if (ZPWholeNumber(ZPValueIn(dict, "resultCode")) != 1) {
        const std::string message = ZPTextOrEmpty(ZPEntry(dict, "resultMsg"));
        if (message.empty()) ZPLOG_WARN("coin withdrawal: refused without a message");
        else ZPServer::sharedServer().showMsg(message);
        return;
    }
    // What the portal booked, where it says; else what was sent.
    const auto booked = [&](const char* key, const std::string& sent) {
        const std::string text = ZPTextOrEmpty(ZPEntry(dict, key));
        return text.empty() ? sent : text;
    };
    auto status = std::make_shared<NoVek_WithdrawStatus_NoVekVC>();
    status->type = 0;
    status->coinNum = booked("nums", coinNum);
    status->fee = booked("fee", feeText(coinNum));
    status->coinAddress = booked("address", coinAddress);
    status->order_id = ZPTextOrEmpty(ZPEntry(dict, "orderid"));
    status->init();
    ZPNavigation::push(status);
    // Sent once: the confirmation leaves, so back from the status is the entry.
    actionQuit();
}
