#pragma once

#include "TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class ZPTableView;

// Who hears the raw touches of a ZPTableView (after the table's own
// handling). Every hook is optional: the defaults do nothing.
class ZPTableViewDelegate {
public:
    virtual ~ZPTableViewDelegate() = default;
    virtual void touchesBegan(ZPTableView&, const std::vector<platform::Touch>&) {}
    virtual void touchesMoved(ZPTableView&, const std::vector<platform::Touch>&) {}
    virtual void touchesEnded(ZPTableView&, const std::vector<platform::Touch>&) {}
    virtual void touchesCancelled(ZPTableView&, const std::vector<platform::Touch>&) {}
};

// The app's table: the list screens' body, also used on its own. Over the
// platform table it adds
// - a placeholder for empty or failed lists: the picture "QV_Empty" and a
//   line, "ZP_NoData" or "ZP_NetWorkError" from the constants database; it
//   goes away by itself when a reload finds rows or a row is inserted, and
//   while it is up the table's own empty text stays hidden;
// - a pool in which its screen keeps the cells and section views it made
//   (kept until the next reloadData(), which keeps only the first entry);
// - one-row updates and scrolling to the first, last or a given row of
//   section 0;
// - the raw touches passed on to qv_touchDelegate.
// Main thread only.
class ZPTableView : public platform::TableView {
public:
    // Placeholder kinds.
    static constexpr int kNoData = 0;
    static constexpr int kNetworkError = 1;
    static constexpr const char* kEmptyImage = "QV_Empty";
    static constexpr const char* kNoDataKey = "ZP_NoData";
    static constexpr const char* kNetworkErrorKey = "ZP_NetWorkError";
    static constexpr platform::Size kEmptyImageSize{187, 144};
    static constexpr double kTipGap = 10;
    static constexpr double kTipHeight = 30;
    static constexpr const char* kTipFontName = "PingFangSC-Regular";
    static constexpr double kTipFontSize = 16;

    explicit ZPTableView(platform::Rect frame = {}, platform::TableViewStyle style = platform::TableViewStyle::Plain);
    ~ZPTableView() override;
    std::string className() const override { return "ZPTableView"; }

    // ---- the placeholder
    // Shows the picture, centred across the screen a fifth of the table's
    // height down, and under it the text of the kind (another kind keeps
    // the text as it was). Parts are made on the first showing after a hide.
    void QV_showEmptyImage(int kind);
    // Removes the picture, the line and the tip button, and forgets them.
    void QV_hideEmptyImage();
    // Hides the placeholder when section 0 has a row.
    void QV_onAfterLoad();
    // While the placeholder is up it says the list is empty, and the
    // table's empty text (TableView::setEmptyText) stays hidden.
    bool saysItIsEmpty() override;
    const std::shared_ptr<platform::ImageView>& qv_emptyView() const { return qv_emptyView_; }
    void setQv_emptyView(std::shared_ptr<platform::ImageView> view) { qv_emptyView_ = std::move(view); }
    const std::shared_ptr<platform::Label>& tipLabel() const { return tipLabel_; }
    // A button a screen may put by the placeholder (the table makes none);
    // QV_hideEmptyImage removes it with the rest.
    std::shared_ptr<platform::Button> tipButton;

    // ---- reloading and single rows
    // Empties the pool (but its first entry), reloads, then QV_onAfterLoad.
    void reloadData();
    // Hides the placeholder, then inserts.
    void insertRowsAtIndexPaths(const std::vector<platform::IndexPath>& indexPaths);
    void QV_reloadRow(int row, int section);
    void QV_insertRow(int row, int section);
    void QV_deleteRow(int row, int section);

    // ---- scrolling within section 0
    // With more than one row: the last row to the bottom edge.
    void QV_gotoLastRow(bool animated);
    // With more than one row: row 0 to the top edge.
    void QV_gotoFirstRow(bool animated);
    // A row of section 0 to the bottom edge, not animated; other rows are
    // ignored.
    void QV_gotoRow(int row);

    // ---- the pool
    // Adds the view unless it is there already.
    void QV_addToPool(const std::shared_ptr<platform::View>& view);
    void QV_delFromPool(const std::shared_ptr<platform::View>& view);
    // Removes every entry but the first, from the end down.
    void clearPool();
    const std::vector<std::shared_ptr<platform::View>>& pool() const { return pool_; }

    // ---- touches (held weakly)
    std::shared_ptr<ZPTableViewDelegate> qv_touchDelegate() const { return qv_touchDelegate_.lock(); }
    void setQv_touchDelegate(std::weak_ptr<ZPTableViewDelegate> delegate) {
        qv_touchDelegate_ = std::move(delegate);
    }

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

private:
    int rowsInFirstSection();

    std::shared_ptr<platform::Label> tipLabel_;
    std::shared_ptr<platform::ImageView> qv_emptyView_;
    std::vector<std::shared_ptr<platform::View>> pool_;
    std::weak_ptr<ZPTableViewDelegate> qv_touchDelegate_;
};
