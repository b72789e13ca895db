/*
 * Loads the bill page by page and shows each record as a one-row table section. viewDidLoad
 * prepares the table through customView and then sends the first request. Each request takes a new
 * number from asked_, and a reply or failure carrying an older number is ignored, so only the
 * latest request changes the loading state and the records. takePage merges an accepted reply into
 * qv_dataArr and then reloads the table, inserts the new sections or shows the empty view. The
 * table callbacks read qv_dataArr directly, so it and the table must be updated together.
 */
#include "QV_ZPRecordCode_QVVC.h"

#include "ImageView.h"
#include "LoadMoreControl.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRecordTB_QVCell.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <algorithm>

QV_ZPRecordCode_QVVC::QV_ZPRecordCode_QVVC()
    : QV_ZPTableViewController(kScreenDefaults),
      timeFormatter_(localized(kTimeFormatKey), {}, "en_US_POSIX") {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    isFrom = 0;
}

QV_ZPRecordCode_QVVC::~QV_ZPRecordCode_QVVC() = default;

void QV_ZPRecordCode_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    customView();
    QV_getServerData();
}

void QV_ZPRecordCode_QVVC::customView() {
    setTitle(localized("ZPBill_Title"));
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    const auto& config = ZPServer::sharedServer().config;
    // Read once per view load, because the cell class registered below and the identifier used in
    // cellForRow must agree. Without a configuration it is false.
    reviewImages_ = config && QV_VersionManageTool::intValueOf(config->isWithdrawToAdmin) == 1;
    const auto& factory = UIFactory::sharedUIFactory();
    const auto bounds = view()->bounds();
    const double inset = factory.globelEdgeInset;
    const double top = qv_heightHeader;
    tableView->setFrame(platform::Rect(inset, top, std::max(0.0, bounds.width() - 2 * inset),
                                       std::max(0.0, bounds.height() - top)));
    tableView->setBackgroundColor(factory.globalBgColor);
    view()->setBackgroundColor(factory.globalBgColor);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setAllowsSelection(false);
    // A local copy lets the cell factory hold a plain bool and not the screen.
    const bool review = reviewImages_;
    tableView->registerCellClass(review ? QV_ZPRecordTB_QVCell::kReviewReuseIdentifier
                                        : QV_ZPRecordTB_QVCell::kReuseIdentifier,
                                 [review] { return std::make_shared<QV_ZPRecordTB_QVCell>(review); });
    qv_dataArr.clear();
    _page = 0;
}

void QV_ZPRecordCode_QVVC::QV_getServerData() {
    // With request 3 still out, a pull-down makes this 4. Reply 3 then fails isLatest and is
    // dropped, whichever of the two arrives first.
    const uint64_t asked = ++asked_;
    // Copied because _page may have moved on by the time a failure comes back.
    const int32_t page = _page;
    _isLoading = true;
    if (wait) wait->start();
    ZPServer::sharedServer().wallet().QV_getConsumeRecordWithIndex(
        page, reply()
                  .onOk([this, asked](const nlohmann::json& dict) {
                      // Returns before touching the progress indicator or the loading state, since
                      // both now belong to the newer request.
                      if (!isLatest(asked)) {
                          ZPLOG_INFO("bill: the reply to an older request; dropped");
                          return;
                      }
                      if (wait) wait->hide();
                      // Loading ends before takePage runs, so the footer state chosen there is set
                      // last.
                      QV_stopLoading();
                      takePage(dict);
                  })
                  .onFail([this, asked, page] {
                      pageFailed(asked, page);
                      return 0;
                  })
                  .onError([this, asked, page] {
                      pageFailed(asked, page);
                      return 0;
                  }));
}

void QV_ZPRecordCode_QVVC::QV_scrollToPageUp() {
    // The base asks for page 0 unless a load is under way (and ends the
    // pull-down's indicator after its second); then it is asked here.
    const uint64_t before = asked_;
    QV_ZPTableViewController::QV_scrollToPageUp();
    // A changed number means the base has already sent a request through QV_getServerData. Without
    // this test one pull-down could ask twice.
    if (asked_ != before) return;
    _page = 0;
    QV_getServerData();
}

// Steps _page back only while it still names the failed page: a failure of page 3 with _page at 3
// gives 2. Page 0 is left alone, so the number does not turn negative.
void QV_ZPRecordCode_QVVC::pageFailed(uint64_t asked, int32_t page) {
    if (!isLatest(asked)) return;
    if (wait) wait->hide();
    QV_stopLoading();
    // The next pull-up asks for the failed page again.
    if (page > 0 && _page == page) --_page;
}

void QV_ZPRecordCode_QVVC::takePage(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("bill: a page reply without a data dictionary; the records stay");
        // The records already loaded stay on screen. The empty view appears only if there are
        // none.
        showEmpty(qv_dataArr.empty());
        return;
    }
    showEmpty(false);
    const nlohmann::json& items = ZPValueIn(dict, "pageData");
    std::vector<nlohmann::json> records;
    // When "pageData" is not an array, records stays empty. For page 0 that clears the list and
    // leads to the empty view; for a later page it adds nothing.
    if (items.is_array()) {
        records.reserve(items.size());
        for (const auto& item : items) {
            if (item.is_object()) records.push_back(item);
            else ZPLOG_WARN("bill: a record that is no dictionary; left out");
        }
    }
    const int64_t echoed = ZPInteger(ZPValueIn(dict, "pageIndex"));
    // Taken before the merge, as it is also the number of the first new section.
    const size_t before = qv_dataArr.size();
    bool appended = false;
    if (echoed == 0) {
        qv_dataArr = std::move(records);
    } else if (ZPInteger(ZPValueIn(dict, "pageCount")) >= echoed) {
        // With a "pageCount" of 3, an echoed index of 3 still passes the test above and 4 adds
        // nothing. The records are moved because the local list is not used again.
        qv_dataArr.insert(qv_dataArr.end(), std::make_move_iterator(records.begin()),
                          std::make_move_iterator(records.end()));
        // Inserting sections is for a list that already shows something. If it was empty, the
        // table is reloaded in full.
        appended = before > 0;
    }
    // After the server's last page, scrolling on past the end asks for no
    // page beyond it; a pull-down starts again.
    if (footer && dict.contains("pageCount")) {
        // Page indexes start at 0, so with 3 pages index 2 is the last: 2 + 1 >= 3 stops further
        // loading, while index 1 turns it back on. A reply without "pageCount" leaves the footer
        // as it is.
        if (echoed + 1 >= ZPInteger(ZPValueIn(dict, "pageCount"))) footer->endRefreshingWithNoMoreData();
        else footer->resetNoMoreData();
    }
    if (qv_dataArr.empty()) {
        showEmpty(true);
    } else if (appended && tableView) {
        // A later page adds its cards after the shown ones: only they are
        // measured, so a page costs the same however many came before.
        std::vector<int> added;
        // With 20 records before and 20 new ones this lists sections 20 to 39. The list must match
        // the growth of qv_dataArr, because numberOfSections already returns the new count.
        for (size_t s = before; s < qv_dataArr.size(); ++s) added.push_back(static_cast<int>(s));
        if (!added.empty()) tableView->insertSections(added);
    } else {
        QV_getDataObjFromArr();
    }
}

// Switches between the table and the empty view. The empty view is made at its first use and after
// that only hidden or shown again.
void QV_ZPRecordCode_QVVC::showEmpty(bool empty) {
    if (tableView) tableView->setHidden(empty);
    if (empty) {
        if (!qv_eView) createEmptyView();
        else qv_eView->setHidden(false);
    } else if (qv_eView) {
        qv_eView->setHidden(true);
    }
}

void QV_ZPRecordCode_QVVC::createEmptyView() {
    // Without this a repeated call would leave the old view lying under the new one.
    if (qv_eView) qv_eView->removeFromSuperview();
    const auto bounds = view()->bounds();
    const double top = standardHeaderHeight();
    qv_eView = std::make_shared<platform::View>(
        platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
    qv_eView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    auto image = QV_SkinManage::imageNamed(kEmptyImage);
    auto picture = std::make_shared<platform::ImageView>(image);
    // A missing picture counts as size zero, leaving just the plain background. Otherwise it is
    // centred: 175 wide in an area of 375 puts it at x = 100.
    const auto size = image ? image->size() : platform::Size{};
    const auto area = qv_eView->bounds();
    picture->setFrame(platform::Rect((area.width() - size.width) / 2, (area.height() - size.height) / 2, size.width,
                                     size.height));
    qv_eView->addSubview(picture);
    view()->addSubview(qv_eView);
}

// The argument is ignored, since the table reads its data from qv_dataArr.
void QV_ZPRecordCode_QVVC::QV_getDataObjFromArr(const nlohmann::json&) {
    if (tableView) tableView->reloadData();
}

// One section per record, which is what lets takePage use record positions as section numbers.
int QV_ZPRecordCode_QVVC::numberOfSections(platform::TableView&) { return static_cast<int>(qv_dataArr.size()); }

int QV_ZPRecordCode_QVVC::numberOfRows(platform::TableView&, int) { return 1; }

double QV_ZPRecordCode_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPRecordTB_QVCell::kRowHeight;
}

double QV_ZPRecordCode_QVVC::heightForHeader(platform::TableView&, int) { return kSectionGap; }

std::shared_ptr<platform::View> QV_ZPRecordCode_QVVC::viewForHeader(platform::TableView& table, int) {
    auto gap = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), kSectionGap));
    // Painted like the table, so the header looks like empty space between two cards.
    gap->setBackgroundColor(table.backgroundColor());
    return gap;
}

std::shared_ptr<platform::TableViewCell> QV_ZPRecordCode_QVVC::cellForRow(platform::TableView& table,
                                                                        const platform::IndexPath& indexPath) {
    // Must be chosen the same way as in customView, or the table would be asked for an identifier
    // it has no class for.
    const char* identifier =
        reviewImages_ ? QV_ZPRecordTB_QVCell::kReviewReuseIdentifier : QV_ZPRecordTB_QVCell::kReuseIdentifier;
    auto cell = std::dynamic_pointer_cast<QV_ZPRecordTB_QVCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<QV_ZPRecordTB_QVCell>(reviewImages_);
    const auto section = static_cast<size_t>(indexPath.section);
    // Guards the read from qv_dataArr: a section outside the list returns the cell without setting
    // a record.
    if (indexPath.section >= 0 && section < qv_dataArr.size())
        cell->setRecord(qv_dataArr[section], reviewImages_, timeFormatter_);
    return cell;
}

void QV_ZPRecordCode_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Clears the selection at once, without animation, and does not pass the tap to the base.
    table.deselectRow(indexPath, false);
}
