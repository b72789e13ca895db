/*
 * Keeps two server lists behind one table, with selIndex as the tab shown and _page as the page
 * last asked for. Opening the screen or tapping a tab sets both and then calls QV_getServerData,
 * which copies them into its reply handlers. When an answer lands, takePage or pageFailed compares
 * the copied tab with selIndex and ignores an answer for the other tab. Rows stay raw JSON in
 * array, and cellForRow picks their keys by the tab.
 */
#include "QV_ZPRedPacketList_QVVC.h"

#include "Button.h"
#include "DateFormatter.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPacketObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRPacketList_QVCell.h"
#include "Screen.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAmount.h"
#include "ZPServer+Wallet.h"

#include <algorithm>

namespace {

// The bar (red 205 green 67 blue 49) and its gold (red 251 green 212 blue 158).
const platform::Color kRedListBar = platform::Color::rgba(205 / 255.0, 67 / 255.0, 49 / 255.0);
const platform::Color kRedListGold = platform::Color::rgba(251 / 255.0, 212 / 255.0, 158 / 255.0);

// Tab 0 is received, any other index is sent. The split must match the choice of wallet call in
// QV_getServerData, because a reply whose action differs from this path is dropped there.
std::string_view redListPath(int tab) {
    return tab == 0 ? zpendpoints::kRedPacketGetRedReceiveList : zpendpoints::kRedPacketGetSendRedPacketList;
}

} // namespace

QV_ZPRedPacketList_QVVC::QV_ZPRedPacketList_QVVC() {
    // Its own bar instead of the list header; both pull controls.
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    isFrom = 0;
}

QV_ZPRedPacketList_QVVC::~QV_ZPRedPacketList_QVVC() = default;

void QV_ZPRedPacketList_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    array.clear();
    setEmptyText("ZPEmpty_RedPackets");
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    auto& root = *view();
    const double width = root.bounds().width();
    // A status bar taller than 20 moves the bar's button and title down: a height of 44 gives 56,
    // a height of 20 gives 32.
    const double top = platform::Screen::statusBarHeight() > 20 ? 56 : 32;

    topBar = std::make_shared<platform::View>(platform::Rect(0, 0, width, kBarHeight));
    topBar->setBackgroundColor(kRedListBar);
    root.addSubview(topBar);
    // The screen owns the button and the button owns its handler, so a strong pointer here would
    // keep the screen alive for good. With the weak one, a tap after the screen is gone does
    // nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    closeButton = std::make_shared<platform::Button>(platform::Rect(10, top, 50, 20));
    closeButton->setTitle(localized("ZP_Close"));
    closeButton->setTitleColor(kRedListGold);
    closeButton->titleLabel()->setFont(platform::Font::systemFont(15));
    closeButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    closeButton->titleLabel()->setMinimumScaleFactor(0.6);
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPRedPacketList_QVVC&>(*self).QV_closeBtnAction();
    });
    topBar->addSubview(closeButton);
    // Equal margins of 70 keep the title centred whatever the close button's width: on a 375 wide
    // view it is 235 wide with its middle at 187.5.
    titleLabel = std::make_shared<platform::Label>(platform::Rect(70, top, width - 140, 20));
    titleLabel->setText(localized("ZP_RedPacketRecord"));
    titleLabel->setTextColor(kRedListGold);
    titleLabel->setFont(platform::Font::systemFont(17));
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    topBar->addSubview(titleLabel);
    // makeTab adds the button to topBar, so the bar has to exist by now. Each tab takes half the
    // width.
    getBtn = makeTab("PACKETS_RECEIVED", kReceivedTag, 0, width / 2);
    sendBtn = makeTab("ENVELOPES_ISSUED", kSentTag, width / 2, width / 2);
    getBtn->setSelected(true);

    // The table gets what the bar leaves, 517 of a 667 high view; the floor of 0 prevents a
    // negative height on a view shorter than the bar.
    tableView->setFrame(platform::Rect(0, kBarHeight, width, std::max(0.0, root.bounds().height() - kBarHeight)));
    tableView->setRowHeight(QV_ZPRPacketList_QVCell::kRowHeight);
    tableView->registerCellClass(QV_ZPRPacketList_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPRPacketList_QVCell>(); });
    // Both are set before the request, which reads them to decide what to ask for.
    selIndex = 0;
    _page = 0;
    QV_getServerData();
}

std::shared_ptr<platform::Button> QV_ZPRedPacketList_QVVC::makeTab(const std::string& key, int tag, double x,
                                                                   double width) {
    // Sits on the bar's lower edge: y is 150 - 30 = 120.
    auto tab = std::make_shared<platform::Button>(platform::Rect(x, kBarHeight - kTabHeight, width, kTabHeight));
    tab->setTag(tag);
    tab->setTitle(localized(key));
    tab->setTitleColor(platform::Color::whiteColor());
    tab->setTitleColor(kRedListGold, platform::ControlState::Selected);
    tab->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 13));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Both tabs share this handler; btnAction tells them apart by the tag of the button passed in.
    tab->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
        if (auto self = weak.lock())
            static_cast<QV_ZPRedPacketList_QVVC&>(*self).btnAction(static_cast<platform::Button&>(control));
    });
    topBar->addSubview(tab);
    return tab;
}

// Any tag but kReceivedTag counts as sent. selIndex has to change before the request, which copies
// it, and from then on late answers for the tab just left no longer match.
void QV_ZPRedPacketList_QVVC::btnAction(platform::Button& tab) {
    const bool received = tab.tag() == kReceivedTag;
    getBtn->setSelected(received);
    sendBtn->setSelected(!received);
    _page = 0;
    selIndex = received ? 0 : 1;
    QV_getServerData();
}

void QV_ZPRedPacketList_QVVC::QV_closeBtnAction() { actionQuit(); }

void QV_ZPRedPacketList_QVVC::QV_getServerData() {
    // Copies of what is being asked, since a tap or a pull can change both members before the
    // answer arrives.
    const int tab = selIndex;
    const int32_t page = _page;
    _isLoading = true;
    auto handler =
        reply()
            .onStart([this] {
                if (wait) wait->start();
            })
            .onOk([this, tab, page](const ZPReply::Request& request, const nlohmann::json&, const nlohmann::json& rows) {
                // The check needs a request to compare with; a reply that carries none goes
                // straight to takePage.
                if (request && request->action != redListPath(tab)) {
                    ZPLOG_WARN("red-packet lists: a reply to {} for the list of {}; dropped", request->action,
                               redListPath(tab));
                    return;
                }
                takePage(tab, page, rows);
            })
            .onFail([this, tab, page] { return pageFailed(tab, page) ? 1 : 0; })
            .onError([this, tab, page] { return pageFailed(tab, page) ? 1 : 0; });
    auto wallet = ZPServer::sharedServer().wallet();
    if (tab == 0) wallet.QV_redPacketGetRedReceiveListIndex(page, handler);
    else wallet.QV_redPacketGetSendRedPacketListIndex(page, handler);
}

// Rows that are no array count as an empty page: page 0 then empties the list, a later page leaves
// it as it was.
void QV_ZPRedPacketList_QVVC::takePage(int tab, int32_t page, const nlohmann::json& rows) {
    if (tab != selIndex) return; // the other tab's rows
    if (wait) wait->hide();
    QV_stopLoading();
    std::vector<nlohmann::json> loaded;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            // Only objects are kept, because cellForRow looks up keys in each row.
            if (row.is_object()) loaded.push_back(row);
            else ZPLOG_WARN("red-packet lists: a row that is no dictionary; left out");
        }
    }
    // With 20 rows on page 0 and 5 on page 1 the list holds 25; asking for page 0 again brings it
    // back to 20 instead of doubling it.
    if (page == 0) array = std::move(loaded);
    else array.insert(array.end(), loaded.begin(), loaded.end());
    if (tableView) tableView->reloadData();
}

// Steps back only while _page is still the failed page: a failed page 3 leaves _page at 2, but if
// a tab tap has meanwhile reset it to 0 it stays 0. A failed page 0 is not stepped back, so _page
// cannot turn negative here.
bool QV_ZPRedPacketList_QVVC::pageFailed(int tab, int32_t page) {
    if (tab != selIndex) return false;
    if (wait) wait->hide();
    QV_stopLoading();
    // The next pull-up asks for the failed page again.
    if (page > 0 && _page == page) --_page;
    return true;
}

std::string QV_ZPRedPacketList_QVVC::kindName(int64_t type) {
    switch (type) {
    case QV_ZPPacketObject::kTypeNormal: return localized("ZP_UsualGift");
    case QV_ZPPacketObject::kTypeLucky: return localized("ZP_LuckGift");
    case QV_ZPPacketObject::kTypePassword: return localized("ZP_MesGift");
    default: return {};
    }
}

// The fixed en_US_POSIX locale keeps the pattern's output the same under any regional or 12-hour
// setting of the device.
std::string QV_ZPRedPacketList_QVVC::timeText(int64_t seconds) {
    // In the device's zone, as the chat shows the same moment.
    return platform::DateFormatter::formatted(static_cast<double>(seconds), kTimeFormat, {}, "en_US_POSIX");
}

int QV_ZPRedPacketList_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::TableViewCell> QV_ZPRedPacketList_QVVC::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPRPacketList_QVCell>(
        table.dequeueReusableCell(QV_ZPRPacketList_QVCell::kReuseIdentifier));
    // Covers a dequeue that yields nothing or a cell of another class.
    if (!cell) cell = std::make_shared<QV_ZPRPacketList_QVCell>();
    // Cells are reused and their class has parts this list does not show, so these are reset for
    // each row.
    cell->headImageWidthCon = 0;
    cell->contentLab->setHidden(true);
    cell->setBestLuckShown(false);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row outside the array gets no new text, but a cell is still returned.
    if (indexPath.row >= 0 && row < array.size()) {
        const auto& dict = array[row];
        const bool received = selIndex == 0;
        cell->nameLabel->setText(received ? ZPTextOrEmpty(ZPEntry(dict, "sendName"))
                                          : kindName(ZPInteger(ZPValueIn(dict, "type"))));
        // The two lists name their time differently: "time" when received, "sendTime" when sent.
        cell->timeLabel->setText(timeText(ZPInteger(ZPValueIn(dict, received ? "time" : "sendTime"))));
        // An amount that cannot be read falls back to a default one, so the row still shows.
        const auto amount = ZPMoneyAmount::fromServer(ZPValueIn(dict, "money")).value_or(ZPMoneyAmount());
        cell->moneyLabel->setText(amount.twoDecimals() + " " + localized("ZP_ChinaMoney"));
    }
    cell->setNeedsLayout();
    // Drawing a row is what lets the base class notice that the last one was reached and load on.
    QV_doAutoScroll(indexPath);
    return cell;
}

void QV_ZPRedPacketList_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
}
