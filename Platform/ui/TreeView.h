#pragma once

#include "TableView.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class TreeView;

// An item of a tree view: the data source's own objects derive from it; the
// tree tells items apart by identity.
class TreeViewItem {
public:
    virtual ~TreeViewItem() = default;
};
using TreeViewItemRef = std::shared_ptr<TreeViewItem>;

// How rows come and go. The table below the tree draws no row animations:
// the tree records the one asked for (lastRowAnimation()).
enum class TreeViewRowAnimation { None, Fade, Right, Left, Automatic };

// Where the items come from; a null item is the top level.
class TreeViewDataSource {
public:
    virtual ~TreeViewDataSource() = default;
    virtual int numberOfChildren(TreeView&, const TreeViewItemRef& /*item*/) { return 0; }
    virtual TreeViewItemRef child(TreeView&, int index, const TreeViewItemRef& item) = 0;
    // Null gives an empty cell.
    virtual std::shared_ptr<TableViewCell> cellForItem(TreeView&, const TreeViewItemRef& item) = 0;
};

// How the rows look and what a tap does. A tap on a row whose item has
// children toggles it, asking should... first and telling will... before.
class TreeViewDelegate {
public:
    virtual ~TreeViewDelegate() = default;
    // Negative: the tree's row height.
    virtual double heightForItem(TreeView&, const TreeViewItemRef&) { return -1; }
    virtual bool shouldExpandItem(TreeView&, const TreeViewItemRef&) { return true; }
    virtual bool shouldCollapseItem(TreeView&, const TreeViewItemRef&) { return true; }
    virtual void willExpandItem(TreeView&, const TreeViewItemRef&) {}
    virtual void willCollapseItem(TreeView&, const TreeViewItemRef&) {}
    virtual void didSelectItem(TreeView&, const TreeViewItemRef&) {}
    virtual bool canEditItem(TreeView&, const TreeViewItemRef&) { return false; }
};

// An expandable tree drawn by a table view (tableView(), which fills the
// tree). The shown rows are kept as one flat list of the expanded items'
// descendants; expanding, collapsing, inserting and deleting splice rows
// into it and shift the rows after the splice, and the table is told only
// of the rows that changed. The children of an item are asked for when it
// is first expanded (or at a reload) and are kept; insertItems() and
// deleteItems() keep them in step with the data source.
class TreeView : public View {
public:
    explicit TreeView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TreeView() override;
    std::string className() const override { return "TreeView"; }

    // Held weakly.
    void setDataSource(std::weak_ptr<TreeViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    void setDelegate(std::weak_ptr<TreeViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<TableView>& tableView() const { return table_; }
    // The underlying scroll view (the table).
    std::shared_ptr<ScrollView> scrollView() const { return table_; }
    void setRowHeight(double h) { table_->setRowHeight(h); }
    void registerCellClass(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);

    // Asks the data source for the whole tree again; items still present
    // and expanded before stay expanded.
    void reloadData();
    // The shown rows draw their cells again.
    void reloadRows();
    void reloadItems(const std::vector<TreeViewItemRef>& items, TreeViewRowAnimation animation);
    // Without the delegate's questions; `withDescendants` expands the whole
    // subtree. Expanding an item shows the rows of its parents' expansion
    // once they are expanded themselves.
    void expandItem(const TreeViewItemRef& item, bool withDescendants = false,
                    TreeViewRowAnimation animation = TreeViewRowAnimation::Automatic);
    void collapseItem(const TreeViewItemRef& item, TreeViewRowAnimation animation = TreeViewRowAnimation::Automatic);
    // The data source holds the new children already (indexes in its new
    // list, ascending); a null parent is the top level.
    void insertItems(const std::vector<int>& indexes, const TreeViewItemRef& parent, TreeViewRowAnimation animation);
    // The indexes in the list before the deletion.
    void deleteItems(const std::vector<int>& indexes, const TreeViewItemRef& parent, TreeViewRowAnimation animation);

    // -1 for an item the tree does not hold.
    int levelForItem(const TreeViewItemRef& item) const;
    bool isItemExpanded(const TreeViewItemRef& item) const;
    TreeViewItemRef parentForItem(const TreeViewItemRef& item) const;
    // The cell shown for the item, null when its row is not in view.
    std::shared_ptr<TableViewCell> cellForItem(const TreeViewItemRef& item);
    // The item of a shown row, and the row of a shown item (-1: not shown).
    TreeViewItemRef itemForRow(int row) const;
    int rowForItem(const TreeViewItemRef& item) const;
    int numberOfRows() const { return static_cast<int>(rows_.size()); }

    bool isEditing() const { return table_->isEditing(); }
    void setEditing(bool editing, bool animated = false) { table_->setEditing(editing, animated); }

    TreeViewRowAnimation lastRowAnimation() const { return lastAnimation_; }

    // Runs a tap on a shown row as the table does.
    void selectRow(int row);

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    struct Node {
        TreeViewItemRef item;
        Node* parent = nullptr;
        int level = 0;
        bool expanded = false;
        bool loaded = false;
        int row = -1; // in rows_, -1 when hidden
        std::vector<std::unique_ptr<Node>> children;
    };
    class Bridge;

    void attachTable();
    std::unique_ptr<Node> makeNode(const TreeViewItemRef& item, Node* parent);
    void loadChildren(Node& node);
    void forget(Node& node);
    Node* nodeFor(const TreeViewItemRef& item) const;
    // The rows an expanded node shows below itself, in order.
    void collectShown(Node& node, std::vector<Node*>& out) const;
    void expandAll(Node& node);
    bool isShown(const Node& node) const;
    // Splices rows in or out at `at` and shifts the rows after it.
    void spliceIn(int at, const std::vector<Node*>& nodes);
    void spliceOut(int at, int count);
    int subtreeRowCount(const Node& node) const;
    void rebuildRows();
    void handleTap(int row);
    void remember(TreeViewRowAnimation animation) { lastAnimation_ = animation; }

    std::shared_ptr<TableView> table_;
    std::shared_ptr<Bridge> bridge_;
    std::weak_ptr<TreeViewDataSource> dataSource_;
    std::weak_ptr<TreeViewDelegate> delegate_;
    Node root_; // the top level: no item, always expanded
    std::vector<Node*> rows_;
    std::unordered_map<const TreeViewItem*, Node*> nodes_;
    TreeViewRowAnimation lastAnimation_ = TreeViewRowAnimation::None;
};

using TreeViewRef = std::shared_ptr<TreeView>;

} // namespace platform
