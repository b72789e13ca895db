/*
 * Provides a screen whose body is one table with pull-to-refresh and load-more controls.
 * createTableView() builds the table, makes the screen its delegate, data source and touch
 * delegate, and adds the controls that isFrom selects. Both pulls lead to QV_getServerData(), with
 * _page set to 0 for a refresh or raised by one for more. While _isLoading is set and the server
 * still has requests of this screen, a further pull starts no load. The row methods here are
 * defaults that give an empty table.
 */
#include "QV_ZPTableViewController.h"

#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "LoadMoreControl.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPConnection.h"
#include "RefreshControl.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPLabel.h"
#include "ZPServer.h"
#include "ZPServerResult.h"

#include <algorithm>
#include <cmath>

namespace {

// Picks the header's vertical layout: above 20 points, createHeaderView() puts the title at 56
// instead of 32 and the back button at 46 instead of 22, both 24 points lower.
bool listTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

} // namespace

QV_ZPTableViewController::QV_ZPTableViewController() {
    // The body is the table: the base screen's frame builds none.
    qv_isNotCreateqv_tableBody = true;
}

QV_ZPTableViewController::QV_ZPTableViewController(ScreenDefaults) : TGBaseViewController(kScreenDefaults) {
    qv_isNotCreateqv_tableBody = true;
}

QV_ZPTableViewController::~QV_ZPTableViewController() {
    // The timer in didSelectRow() can keep the table alive longer than the screen, so the pull
    // controls are taken off it here.
    if (tableView) {
        tableView->setRefreshHeader(nullptr);
        tableView->setRefreshFooter(nullptr);
    }
}

// ---- building

void QV_ZPTableViewController::loadView() {
    // The base call comes first, because createTableView() measures view() to size the table.
    TGBaseViewController::loadView();
    createTableView();
    view()->addSubview(tableView);
}

void QV_ZPTableViewController::createTableView() {
    if (tableView) return;
    const platform::Rect bounds = view()->bounds();
    // Negative heights count as zero. In a view 600 points high, a header of 64 and a footer of 50
    // give a table at y 64 that is 486 high.
    const double header = std::max(0, qv_heightHeader);
    const double footer = std::max(0, qv_heightFooter);
    tableView = std::make_shared<ZPTableView>(
        platform::Rect(0, header, bounds.width(), bounds.height() - header - footer),
        myTableViewStyle == 0 ? platform::TableViewStyle::Plain : platform::TableViewStyle::Grouped);
    auto self = std::static_pointer_cast<QV_ZPTableViewController>(shared_from_this());
    tableView->setQv_touchDelegate(std::static_pointer_cast<ZPTableViewDelegate>(self));
    tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    tableView->setBackgroundColor(platform::Color::whiteColor());
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    view()->addSubview(tableView);
    // Text keys set before the table existed were only stored; here they reach it.
    applyEmptyText();
    // 0 gives both controls, 1 only load-more, 2 only refresh, and other values neither.
    switch (isFrom) {
    case 0:
        addHeader();
        addFooter();
        break;
    case 1: addFooter(); break;
    case 2: addHeader(); break;
    default: break;
    }
}

void QV_ZPTableViewController::setEmptyText(const char* textKey, const char* hintKey) {
    // A null key is stored as an empty string, which applyEmptyText() turns into empty text
    // without a lookup.
    emptyTextKey_ = textKey ? textKey : "";
    emptyHintKey_ = hintKey ? hintKey : "";
    applyEmptyText();
}

void QV_ZPTableViewController::setEmptyTextSearching(bool searching) {
    if (searching == emptyTextSearching_) return;
    emptyTextSearching_ = searching;
    applyEmptyText();
}

void QV_ZPTableViewController::applyEmptyText() {
    if (!tableView) return;
    // The no-match text takes precedence but leaves the stored keys alone, so they apply again
    // once searching ends. Keys set during a search wait until then too.
    if (emptyTextSearching_) {
        tableView->setEmptyText(localized(kNoMatchKey));
        return;
    }
    tableView->setEmptyText(emptyTextKey_.empty() ? std::string() : localized(emptyTextKey_),
                            emptyHintKey_.empty() ? std::string() : localized(emptyHintKey_));
}

void QV_ZPTableViewController::addHeader() {
    // The screen owns the control and the control owns this callback, so a strong capture would
    // form a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    header = std::make_shared<platform::RefreshControl>([weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPTableViewController&>(*self).QV_scrollToPageUp();
    });
    tableView->setRefreshHeader(header);
}

void QV_ZPTableViewController::addFooter() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    footer = std::make_shared<platform::LoadMoreControl>([weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPTableViewController&>(*self).QV_scrollToPageDown();
    });
    tableView->setRefreshFooter(footer);
}

void QV_ZPTableViewController::setQv_isShowHeaderPull(bool show) {
    // Stored even when there is no header control, because QV_doAutoScroll() reads it as well.
    qv_isShowHeaderPull_ = show;
    if (header) header->setHidden(!show);
}

void QV_ZPTableViewController::setQv_isShowFooterPull(bool show) {
    qv_isShowFooterPull_ = show;
    if (footer) footer->setHidden(!show);
}

void QV_ZPTableViewController::QV_createHeadAndFoot() {
    if (qv_heightHeader == 0 && qv_heightFooter == 0) return;
    std::shared_ptr<platform::View> root = view();
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    const double headerHeight = std::max(0, qv_heightHeader);
    const double footerHeight = std::max(0, qv_heightFooter);
    // The table is added before the bars, so that they come after it in the view's order.
    root->addSubview(tableView);
    if (qv_heightHeader > 0) {
        createHeaderView();
        root->addSubview(qv_tableHeader);
    }
    if (qv_heightFooter > 0) {
        createFooterView();
        root->addSubview(qv_tableFooter);
        // Rounding down keeps the footer's top on a whole point: a height of 667.5 with a footer
        // of 50 gives y 617.
        qv_tableFooter->setFrame(platform::Rect(0, std::floor(height) - footerHeight, width, footerHeight));
    }
    tableView->setFrame(platform::Rect(0, headerHeight, width, height - headerHeight - footerHeight));
}

void QV_ZPTableViewController::createHeaderView() {
    const double width = view()->bounds().width();
    const platform::Rect bar(0, 0, width, qv_heightHeader);
    qv_tableHeader = std::make_shared<platform::View>(bar);
    headerBGImgView = std::make_shared<platform::ImageView>(bar);
    headerBGImgView->setBackgroundColor(UIFactory::sharedUIFactory().navigatorBgColor());
    headerBGImgView->setUserInteractionEnabled(true);
    qv_tableHeader->addSubview(headerBGImgView);

    qv_headerTitle = std::make_shared<ZPLabel>(platform::Rect(40, listTallStatusBar() ? 56 : 32, width - 80, 20));
    qv_headerTitle->setBackgroundColor(platform::Color::clearColor());
    qv_headerTitle->setTextAlignment(platform::TextAlignment::Center);
    qv_headerTitle->setTextColor(UIFactory::sharedUIFactory().navigatorTitleColor);
    qv_headerTitle->setFont(UIFactory::sharedUIFactory().navigatorTitleFont());
    qv_headerTitle->setText(title());
    qv_headerTitle->setUserInteractionEnabled(true);
    auto self = std::static_pointer_cast<TGBaseViewController>(shared_from_this());
    qv_headerTitle->setDidTouch({self, &TGBaseViewController::QV_actionTitle});
    qv_headerTitle->qv_changeAlpha = false;
    qv_tableHeader->addSubview(qv_headerTitle);

    if (!qv_isGotoBack) return;
    qv_gotoBackBtn = std::make_shared<platform::Button>(platform::Rect(
        UIFactory::sharedUIFactory().globelEdgeInset - 6, listTallStatusBar() ? 46 : 22, 40, 40));
    qv_gotoBackBtn->setImage(QV_SkinManage::imageNamed(isClose ? kCloseImage : kBackImage));
    qv_gotoBackBtn->setTitleColor(platform::Color::whiteColor());
    qv_gotoBackBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The button belongs to the screen's own view, so its callback holds the screen weakly. The
    // locked pointer keeps the screen alive while actionQuit() runs.
    qv_gotoBackBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) static_cast<QV_ZPTableViewController&>(*screen).actionQuit();
    });
    qv_tableHeader->addSubview(qv_gotoBackBtn);
}

void QV_ZPTableViewController::createFooterView() {
    TGBaseViewController::createFooterView();
    if (qv_footerBtnRight) qv_footerBtnRight->setHidden(true);
}

// ---- paging

bool QV_ZPTableViewController::hasPendingRequest() const {
    // The screen's own requests, and those of the replies made for it.
    return ZPServer::sharedServer().hasRequestsOf(weak_from_this());
}

bool QV_ZPTableViewController::QV_isLoading() {
    // Asking can change the state: a flag still set after the last request has gone is cleared
    // here, so a reply that did not reach QV_stopLoading() cannot block paging for good.
    if (_isLoading && !hasPendingRequest()) _isLoading = false;
    return _isLoading;
}

void QV_ZPTableViewController::QV_scrollToPageUp() {
    // A strong reference, so the screen stays alive until the timer has fired, even if it is left
    // before then.
    auto self = std::static_pointer_cast<QV_ZPTableViewController>(shared_from_this());
    // Also after a pull that found a load under way: its indicator goes.
    platform::RunLoop::main().postAfter(kPullDownIndicatorSeconds, [self] { self->pullDownSecondEnded(); });
    if (QV_isLoading()) return;
    _page = 0;
    QV_getServerData();
}

void QV_ZPTableViewController::pullDownSecondEnded() {
    // Runs on the timer whether or not a reply has come, so the indicators may go while the load
    // continues.
    if (header) header->endRefreshing();
    if (footer) footer->endRefreshing();
    // Called for its side effect of clearing a stale loading flag; the result is not needed.
    QV_isLoading();
}

void QV_ZPTableViewController::QV_scrollToPageDown() {
    if (QV_isLoading()) return;
    // Raised before the request: after a refresh has set 0, the first call runs QV_getServerData()
    // with _page at 1, the second with 2.
    ++_page;
    QV_getServerData();
}

void QV_ZPTableViewController::QV_stopLoading() {
    _isLoading = false;
    if (header) header->endRefreshing();
    if (footer) footer->endRefreshing();
}

ZPReplyBuilder QV_ZPTableViewController::quietReply() {
    // Both handlers take down the wait indicator and end the load, so the next pull is accepted.
    // They differ in their result: 0 from onFail, 1 from onError.
    return reply()
        .onFail([this] {
            stopWaiting();
            QV_stopLoading();
            return 0;
        })
        .onError([this] {
            stopWaiting();
            QV_stopLoading();
            return 1;
        });
}

void QV_ZPTableViewController::QV_doAutoScroll(const platform::IndexPath& indexPath) {
    if (!tableView) return;
    const int rows = numberOfRows(*tableView, indexPath.section);
    // An unchanged count means the last automatic load added no rows, so it is not repeated at the
    // same edge. With 20 rows, showing row 19 loads once; if that brings 40 rows, row 39 can load
    // again.
    if (rows == _oldRowCount) return;
    const double now = platform::wallNow();
    // Limits automatic loads to one per kAutoScrollInterval, however fast the rows pass.
    if (now - _lastScrollTime < kAutoScrollInterval) return;
    // The first row triggers a refresh only when the header pull is on and the footer pull off.
    // With the footer pull on, only the last row triggers a load.
    if (qv_isShowHeaderPull_ && !qv_isShowFooterPull_ && indexPath.row == 0) {
        _oldRowCount = rows;
        QV_scrollToPageUp();
        _lastScrollTime = now;
    } else if (qv_isShowFooterPull_ && indexPath.row == rows - 1) {
        _oldRowCount = rows;
        QV_scrollToPageDown();
        _lastScrollTime = now;
    }
}

// ---- leaving

void QV_ZPTableViewController::removePullControls() {
    if (header) header->removeFromSuperview();
    if (footer) footer->removeFromSuperview();
    if (tableView) {
        tableView->setRefreshHeader(nullptr);
        tableView->setRefreshFooter(nullptr);
    }
    // Once these are null, a late QV_stopLoading() or pullDownSecondEnded() skips the controls.
    header.reset();
    footer.reset();
}

void QV_ZPTableViewController::actionQuit() {
    // Leaving may release the last other reference to the screen, so this one keeps it alive until
    // the call returns.
    auto keep = shared_from_this();
    removePullControls();
    TGBaseViewController::actionQuit();
}

// ---- the table

int QV_ZPTableViewController::numberOfRows(platform::TableView&, int) { return 0; }

std::shared_ptr<platform::TableViewCell> QV_ZPTableViewController::cellForRow(platform::TableView&,
                                                                           const platform::IndexPath&) {
    return std::make_shared<platform::TableViewCell>();
}

void QV_ZPTableViewController::didSelectRow(platform::TableView& table, const platform::IndexPath&) {
    // Touches stay off for kTapGuardSeconds, so a quick second tap does not select another row.
    // The timer holds the table and not the screen, and so turns touches on again even if the
    // screen has gone.
    table.setUserInteractionEnabled(false);
    std::shared_ptr<platform::View> held = table.shared_from_this();
    platform::RunLoop::main().postAfter(kTapGuardSeconds, [held] { held->setUserInteractionEnabled(true); });
}

void QV_ZPTableViewController::scrollViewWillBeginDragging(platform::ScrollView&) {
    if (!isViewLoaded()) return;
    platform::Window* window = view()->window();
    platform::View* responder = window ? window->firstResponder() : nullptr;
    // Only a responder inside this screen's view gives up its focus; one elsewhere in the window
    // keeps it.
    if (responder && responder->isDescendantOf(*view())) responder->resignFirstResponder();
}
