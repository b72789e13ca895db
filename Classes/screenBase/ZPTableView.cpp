/*
 * Adds a placeholder, a view pool, row helpers and touch forwarding to the platform table. The
 * screen shows the placeholder itself; reloadData() trims the pool, reloads and then takes the
 * placeholder down if section 0 has rows. Placeholder views are built on demand and dropped on
 * hiding, so their pointers also tell whether it is up. Touches go to the base table first and
 * then to the delegate.
 */
#include "ZPTableView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"

#include <algorithm>

using platform::IndexPath;
using platform::Rect;

ZPTableView::ZPTableView(Rect frame, platform::TableViewStyle style) : TableView(frame, style) {}

ZPTableView::~ZPTableView() { clearPool(); }

// ---- the placeholder

void ZPTableView::QV_showEmptyImage(int kind) {
    const double screenWidth = platform::Screen::width();
    if (!qv_emptyView_) {
        // Placed once, on creation: with a screen 375 wide and a table 600 high the picture starts
        // at x (375 - 187) / 2 = 94 and y 600 / 5 = 120. A picture given through setQv_emptyView
        // skips this and is not added as a subview here.
        qv_emptyView_ = std::make_shared<platform::ImageView>(Rect((screenWidth - kEmptyImageSize.width) / 2,
                                                                   bounds().height() / 5, kEmptyImageSize.width,
                                                                   kEmptyImageSize.height));
        qv_emptyView_->setImage(QV_SkinManage::imageNamed(kEmptyImage));
        addSubview(qv_emptyView_);
    }
    if (!tipLabel_) {
        // Centred under the picture, its middle kTipGap below the picture.
        const Rect picture = qv_emptyView_->frame();
        tipLabel_ = std::make_shared<platform::Label>(Rect(picture.minX(), picture.maxY() + kTipGap, screenWidth, kTipHeight));
        // The centre replaces the origin given above, so only the size counts there: a picture
        // ending at y 264 puts the line's middle at 274, and the line spans 259 to 289.
        tipLabel_->setCenter({picture.midX(), picture.maxY() + kTipGap});
        tipLabel_->setFont(platform::Font::named(kTipFontName, kTipFontSize));
        tipLabel_->setTextColor(platform::Color::white(150 / 255.0));
        tipLabel_->setTextAlignment(platform::TextAlignment::Center);
        addSubview(tipLabel_);
    }
    if (kind == kNetworkError) tipLabel_->setText(localized(kNetworkErrorKey));
    else if (kind == kNoData) tipLabel_->setText(localized(kNoDataKey));
    setEmptyTextSuppressed(true);
}

void ZPTableView::QV_hideEmptyImage() {
    // The casts give the three parts one element type; a part that was never made stays null and
    // is skipped. They are detached before the pointers are reset, as nothing here could reach
    // them afterwards.
    for (const std::shared_ptr<platform::View>& part :
         {std::static_pointer_cast<platform::View>(qv_emptyView_), std::static_pointer_cast<platform::View>(tipLabel_),
          std::static_pointer_cast<platform::View>(tipButton)}) {
        if (part) part->removeFromSuperview();
    }
    qv_emptyView_.reset();
    tipLabel_.reset();
    tipButton.reset();
    setEmptyTextSuppressed(false);
}

bool ZPTableView::saysItIsEmpty() {
    return (tipLabel_ && !tipLabel_->text().empty() && tipLabel_->superview()) || TableView::saysItIsEmpty();
}

// Without sections the answer is 0, and numberOfRows() is not asked about a section that does not
// exist.
int ZPTableView::rowsInFirstSection() { return numberOfSections() > 0 ? numberOfRows(0) : 0; }

void ZPTableView::QV_onAfterLoad() {
    if (rowsInFirstSection() > 0) QV_hideEmptyImage();
}

// ---- reloading and single rows

void ZPTableView::reloadData() {
    clearPool();
    TableView::reloadData();
    // Comes last because it counts the rows the reload has just brought in.
    QV_onAfterLoad();
}

void ZPTableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    QV_hideEmptyImage();
    insertRows(indexPaths);
}

void ZPTableView::QV_reloadRow(int row, int section) {
    beginUpdates();
    // The arguments come as row, section but IndexPath takes the section first: row 3 of section 0
    // is IndexPath(0, 3).
    reloadRows({IndexPath(section, row)});
    endUpdates();
}

void ZPTableView::QV_insertRow(int row, int section) {
    beginUpdates();
    insertRows({IndexPath(section, row)});
    endUpdates();
}

void ZPTableView::QV_deleteRow(int row, int section) {
    beginUpdates();
    deleteRows({IndexPath(section, row)});
    endUpdates();
}

// ---- scrolling within section 0

void ZPTableView::QV_gotoLastRow(bool animated) {
    const int rows = rowsInFirstSection();
    if (rows > 1) scrollToRow(IndexPath(0, rows - 1), platform::TableViewScrollPosition::Bottom, animated);
}

void ZPTableView::QV_gotoFirstRow(bool animated) {
    if (rowsInFirstSection() > 1) scrollToRow(IndexPath(0, 0), platform::TableViewScrollPosition::Top, animated);
}

void ZPTableView::QV_gotoRow(int row) {
    if (row >= 0 && row < rowsInFirstSection())
        scrollToRow(IndexPath(0, row), platform::TableViewScrollPosition::Bottom, false);
}

// ---- the pool

void ZPTableView::QV_addToPool(const std::shared_ptr<platform::View>& view) {
    // Compares pointers, so two separate views with equal content both get in; null is ignored.
    if (view && std::ranges::find(pool_, view) == pool_.end()) pool_.push_back(view);
}

void ZPTableView::QV_delFromPool(const std::shared_ptr<platform::View>& view) { std::erase(pool_, view); }

// An empty pool or a single entry is left as it is; three entries lose the third, then the second.
void ZPTableView::clearPool() {
    while (pool_.size() > 1) pool_.pop_back();
}

// ---- touches

void ZPTableView::touchesBegan(const std::vector<platform::Touch>& touches) {
    TableView::touchesBegan(touches);
    if (auto d = qv_touchDelegate()) d->touchesBegan(*this, touches);
}

void ZPTableView::touchesMoved(const std::vector<platform::Touch>& touches) {
    TableView::touchesMoved(touches);
    if (auto d = qv_touchDelegate()) d->touchesMoved(*this, touches);
}

void ZPTableView::touchesEnded(const std::vector<platform::Touch>& touches) {
    // A drag or a row's swipe is the scroll's, not a touch of the table:
    // the delegate hears it end as cancelled.
    const bool scrolled = touchBecameScroll();
    TableView::touchesEnded(touches);
    // Fetched after the table's own handling, so a delegate released during it is not called; the
    // shared pointer then keeps it alive through the call.
    auto d = qv_touchDelegate();
    if (!d) return;
    if (scrolled) d->touchesCancelled(*this, touches);
    else d->touchesEnded(*this, touches);
}

void ZPTableView::touchesCancelled(const std::vector<platform::Touch>& touches) {
    TableView::touchesCancelled(touches);
    if (auto d = qv_touchDelegate()) d->touchesCancelled(*this, touches);
}
