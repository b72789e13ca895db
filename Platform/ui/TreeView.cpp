/*
 * Turns a data source's tree into the flat rows of an embedded table and keeps the two in step.
 * Nodes own their children, nodes_ finds a node by its item's address, and rows_ lists the nodes
 * now shown, each knowing its own index. A change goes to the nodes and rows_ before the table
 * hears of it, because the table reads its row count and items back from rows_. Taps arrive
 * through a bridge object, consult the delegate and end in the same expand and collapse calls that
 * a caller uses.
 */
#include "TreeView.h"

#include "Log.h"

#include <algorithm>
#include <set>

namespace platform {

// The table's data source and delegate: the flat row list, and taps passed
// back to the tree.
class TreeView::Bridge : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Bridge(TreeView& tree) : tree_(tree) {}

    int numberOfRows(TableView&, int) override { return tree_.numberOfRows(); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& p) override {
        auto source = tree_.dataSource_.lock();
        auto item = tree_.itemForRow(p.row);
        return source && item ? source->cellForItem(tree_, item) : nullptr;
    }
    bool canEditRow(TableView&, const IndexPath& p) override {
        auto del = tree_.delegate_.lock();
        auto item = tree_.itemForRow(p.row);
        return del && item && del->canEditItem(tree_, item);
    }
    double heightForRow(TableView& table, const IndexPath& p) override {
        auto del = tree_.delegate_.lock();
        auto item = tree_.itemForRow(p.row);
        double h = del && item ? del->heightForItem(tree_, item) : -1;
        // The call names the base class, so it reaches the default height instead of coming back
        // into this override.
        return h < 0 ? TableViewDelegate::heightForRow(table, p) : h;
    }
    void didSelectRow(TableView&, const IndexPath& p) override { tree_.handleTap(p.row); }

private:
    TreeView& tree_;
};

TreeView::TreeView(Rect frame, TableViewStyle style)
    : View(frame), table_(std::make_shared<TableView>(Rect{0, 0, frame.size.width, frame.size.height}, style)) {
    bridge_ = std::make_shared<Bridge>(*this);
    // The root has no row of its own. It counts as expanded so that collectShown() goes into it,
    // and its level of -1 puts the top items at level 0.
    root_.expanded = true;
    root_.level = -1;
    table_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    table_->setDataSource(std::static_pointer_cast<TableViewDataSource>(bridge_));
    table_->setDelegate(std::static_pointer_cast<TableViewDelegate>(bridge_));
}

TreeView::~TreeView() = default;

// The table goes in once the tree is owned (a view's subviews need their
// superview's shared owner).
void TreeView::attachTable() {
    // Called on every move and layout, so it must do nothing once the table is in place. It also
    // waits while no shared_ptr owns the tree.
    if (table_->superview().get() == this || weak_from_this().expired()) return;
    insertSubview(table_, 0);
}

void TreeView::didMoveToSuperview() {
    View::didMoveToSuperview();
    attachTable();
}

void TreeView::layoutSubviews() {
    attachTable();
    table_->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void TreeView::registerCellClass(const std::string& identifier,
                                 std::function<std::shared_ptr<TableViewCell>()> factory) {
    table_->registerCellClass(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TreeView::dequeueReusableCell(const std::string& identifier) {
    return table_->dequeueReusableCell(identifier);
}

// ---- the node tree

std::unique_ptr<TreeView::Node> TreeView::makeNode(const TreeViewItemRef& item, Node* parent) {
    auto node = std::make_unique<Node>();
    node->item = item;
    node->parent = parent;
    node->level = parent->level + 1;
    if (item) {
        // The map is keyed by the item's address, so an item given twice gets two nodes and two
        // places, but a lookup finds only the node made last.
        if (nodes_.count(item.get())) ZPLOG_WARN("tree view: an item given twice; the later place answers");
        nodes_[item.get()] = node.get();
    }
    return node;
}

void TreeView::loadChildren(Node& node) {
    if (node.loaded) return;
    // Set before the data source is asked, so a call back into the tree during the questions does
    // not load the same node again. Without a data source the node counts as loaded with no
    // children.
    node.loaded = true;
    node.children.clear();
    auto source = dataSource_.lock();
    if (!source) return;
    int count = std::max(0, source->numberOfChildren(*this, node.item));
    node.children.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto item = source->child(*this, i, node.item);
        if (!item) {
            ZPLOG_WARN("tree view: no item at a child index; the row is left out");
            continue;
        }
        node.children.push_back(makeNode(item, &node));
    }
}

// Removes the map entries of a whole subtree and must run before its nodes are destroyed. An entry
// goes only if it points at this very node: for an item given twice, the entry may belong to the
// other place and has to stay.
void TreeView::forget(Node& node) {
    for (auto& c : node.children) forget(*c);
    if (node.item) {
        auto it = nodes_.find(node.item.get());
        if (it != nodes_.end() && it->second == &node) nodes_.erase(it);
    }
}

TreeView::Node* TreeView::nodeFor(const TreeViewItemRef& item) const {
    // Null means the top level here. Callers that need a real row, such as levelForItem(), turn
    // null away before they ask.
    if (!item) return const_cast<Node*>(&root_);
    auto it = nodes_.find(item.get());
    return it == nodes_.end() ? nullptr : it->second;
}

// The root keeps row -1 like a hidden node, yet its children are on screen, so it is let through
// by address.
bool TreeView::isShown(const Node& node) const { return &node == &root_ || node.row >= 0; }

// Walks depth first and puts a parent before its children, which is the order of the rows on
// screen. The node itself is not added.
void TreeView::collectShown(Node& node, std::vector<Node*>& out) const {
    if (!node.expanded) return;
    for (auto& c : node.children) {
        out.push_back(c.get());
        collectShown(*c, out);
    }
}

// Counts what collectShown() would add. An expanded node with two children, the first expanded
// over two leaves, gives (1 + 2) + (1 + 0) = 4. The result follows the expanded flags, so callers
// take it before they change a flag.
int TreeView::subtreeRowCount(const Node& node) const {
    if (!node.expanded) return 0;
    int n = 0;
    for (auto& c : node.children) n += 1 + subtreeRowCount(*c);
    return n;
}

// Each child is loaded before the test for children, since an unloaded node looks like a leaf. The
// recursion ends at items without children, so the data source has to describe a finite tree.
void TreeView::expandAll(Node& node) {
    loadChildren(node);
    node.expanded = true;
    for (auto& c : node.children) {
        loadChildren(*c);
        // A leaf below stays collapsed: its arrow keeps pointing on.
        if (!c->children.empty()) expandAll(*c);
    }
}

// Keeps the rule that rows_[i]->row equals i: every row from the splice to the end is numbered
// again, the new ones included.
void TreeView::spliceIn(int at, const std::vector<Node*>& nodes) {
    rows_.insert(rows_.begin() + at, nodes.begin(), nodes.end());
    for (size_t i = static_cast<size_t>(at); i < rows_.size(); ++i) rows_[i]->row = static_cast<int>(i);
}

// The leaving nodes are marked hidden while rows_ still reaches them. Their expanded flags stay as
// they are.
void TreeView::spliceOut(int at, int count) {
    for (int i = at; i < at + count; ++i) rows_[static_cast<size_t>(i)]->row = -1;
    rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
    for (size_t i = static_cast<size_t>(at); i < rows_.size(); ++i) rows_[i]->row = static_cast<int>(i);
}

// Numbers all rows from scratch. The nodes of the previous list are written to first, so they must
// still be alive at this point.
void TreeView::rebuildRows() {
    for (Node* n : rows_) n->row = -1;
    rows_.clear();
    collectShown(root_, rows_);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->row = static_cast<int>(i);
}

namespace {
std::vector<IndexPath> treeViewRowRange(int first, int count) {
    std::vector<IndexPath> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) paths.push_back({0, first + i});
    return paths;
}
// Ascending, each once.
std::vector<int> treeViewSortedIndexes(const std::vector<int>& indexes) {
    std::vector<int> sorted(indexes);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}
} // namespace

// ---- reloading

void TreeView::reloadData() {
    // Remembers the expanded items by address, before the map that holds them is emptied.
    std::set<const TreeViewItem*> expanded;
    for (auto& [item, node] : nodes_)
        if (node->expanded) expanded.insert(item);
    // Keep the old items alive until the new tree is made, so that an item
    // handed out again is not taken for a new one at a reused address.
    std::vector<std::unique_ptr<Node>> old = std::move(root_.children);
    nodes_.clear();
    root_.children.clear();
    root_.loaded = false;
    // Reloads the expanded items' children, breadth by depth.
    std::vector<Node*> pending{&root_};
    // Children are loaded for the root and for the items that were expanded before. A collapsed
    // item gets a fresh, unloaded node and is asked about again on its next expansion.
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        loadChildren(*n);
        for (auto& c : n->children)
            if (expanded.count(c->item.get())) {
                c->expanded = true;
                pending.push_back(c.get());
            }
    }
    // Until this call rows_ still points at the previous nodes; `old` keeps them alive while their
    // row numbers are reset.
    rebuildRows();
    table_->reloadData();
}

void TreeView::reloadRows() {
    auto paths = table_->indexPathsForVisibleRows();
    if (!paths.empty()) table_->reloadRows(paths);
}

void TreeView::reloadItems(const std::vector<TreeViewItemRef>& items, TreeViewRowAnimation animation) {
    std::vector<IndexPath> paths;
    for (auto& item : items) {
        // Null is filtered out because nodeFor() would answer it with the root, which has no row
        // to reload.
        Node* n = item ? nodeFor(item) : nullptr;
        if (n && n->row >= 0) paths.push_back({0, n->row});
    }
    remember(animation);
    if (!paths.empty()) table_->reloadRows(paths);
}

// ---- expanding and collapsing

void TreeView::expandItem(const TreeViewItemRef& item, bool withDescendants, TreeViewRowAnimation animation) {
    Node* n = item ? nodeFor(item) : nullptr;
    if (!n || (n->expanded && !withDescendants)) return;
    // Taken before any flag changes. It is 0 for a collapsed item and can be more when an expanded
    // one is opened with its descendants.
    int before = subtreeRowCount(*n);
    if (withDescendants) {
        expandAll(*n);
    } else {
        loadChildren(*n);
        n->expanded = true;
    }
    remember(animation);
    if (n->row < 0) return; // shown when its parents are
    // Rows already shown below the item stay; the table is told of the
    // whole run again as one change.
    std::vector<Node*> shown;
    collectShown(*n, shown);
    // The deletion and the insertion go to the table as one update. With the item at row 4, two
    // rows below it before and five after, rows 5 to 6 are deleted and rows 5 to 9 inserted.
    table_->beginUpdates();
    if (before > 0) {
        spliceOut(n->row + 1, before);
        table_->deleteRows(treeViewRowRange(n->row + 1, before));
    }
    if (!shown.empty()) {
        spliceIn(n->row + 1, shown);
        table_->insertRows(treeViewRowRange(n->row + 1, static_cast<int>(shown.size())));
    }
    table_->endUpdates();
}

void TreeView::collapseItem(const TreeViewItemRef& item, TreeViewRowAnimation animation) {
    Node* n = item ? nodeFor(item) : nullptr;
    if (!n || !n->expanded) return;
    // Counted before the flag is cleared, since a collapsed node counts 0. The descendants keep
    // their own flags and children, so expanding the item again brings back the same rows.
    int count = subtreeRowCount(*n);
    n->expanded = false;
    remember(animation);
    if (n->row < 0 || count == 0) return;
    spliceOut(n->row + 1, count);
    table_->deleteRows(treeViewRowRange(n->row + 1, count));
}

// ---- inserting and deleting

void TreeView::insertItems(const std::vector<int>& indexes, const TreeViewItemRef& parent,
                           TreeViewRowAnimation animation) {
    Node* p = nodeFor(parent);
    if (!p) return;
    remember(animation);
    // Children never asked for are asked for on the next expansion.
    if (!p->loaded) return;
    auto source = dataSource_.lock();
    if (!source) return;
    const std::vector<int> sorted = treeViewSortedIndexes(indexes);
    bool shown = p->expanded && isShown(*p);
    table_->beginUpdates();
    for (int index : sorted) {
        // An index equal to the number of children appends. Going upwards makes later indexes
        // valid: with two children and indexes 2 and 3, the first insertion makes room for the
        // second.
        if (index < 0 || index > static_cast<int>(p->children.size())) {
            ZPLOG_WARN("tree view: an insertion past the end of the children is dropped");
            continue;
        }
        auto item = source->child(*this, index, parent);
        if (!item) continue;
        auto node = makeNode(item, p);
        Node* raw = node.get();
        // The row goes where the previous sibling's rows end.
        int at = p == &root_ ? 0 : p->row + 1;
        // Each earlier sibling takes its own row and the rows shown below it. With the parent at
        // row 3, index 2, and two rows open under the first sibling only, the new row is 4 + 3 + 1
        // = 8.
        for (int i = 0; i < index; ++i) at += 1 + subtreeRowCount(*p->children[static_cast<size_t>(i)]);
        p->children.insert(p->children.begin() + index, std::move(node));
        if (shown) {
            spliceIn(at, {raw});
            // The row number already counts the earlier insertions of this batch, because rows_
            // has taken them in.
            table_->insertRows({{0, at}});
        }
    }
    table_->endUpdates();
}

void TreeView::deleteItems(const std::vector<int>& indexes, const TreeViewItemRef& parent,
                           TreeViewRowAnimation animation) {
    Node* p = nodeFor(parent);
    if (!p) return;
    remember(animation);
    if (!p->loaded) return;
    const std::vector<int> sorted = treeViewSortedIndexes(indexes);
    bool shown = p->expanded && isShown(*p);
    // From the last, so that the indexes before stay as given; the table
    // takes the rows as they were before all the deletions.
    std::vector<IndexPath> gone;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        int index = *it;
        if (index < 0 || index >= static_cast<int>(p->children.size())) {
            ZPLOG_WARN("tree view: a deletion past the end of the children is dropped");
            continue;
        }
        Node& child = *p->children[static_cast<size_t>(index)];
        if (shown) {
            int count = 1 + subtreeRowCount(child);
            // Rows above the deletions made so far have not shifted, so this number is still the
            // one from before the batch.
            int at = child.row;
            for (int i = 0; i < count; ++i) gone.push_back({0, at + i});
            // The rows leave the list before the nodes are destroyed below, because rows_ holds
            // plain pointers to them.
            spliceOut(at, count);
        }
        // The map also holds plain pointers, so its entries go before the erase that frees the
        // subtree.
        forget(child);
        p->children.erase(p->children.begin() + index);
    }
    if (!gone.empty()) table_->deleteRows(gone);
}

// ---- questions

int TreeView::levelForItem(const TreeViewItemRef& item) const {
    Node* n = item ? nodeFor(item) : nullptr;
    return n ? n->level : -1;
}

bool TreeView::isItemExpanded(const TreeViewItemRef& item) const {
    Node* n = item ? nodeFor(item) : nullptr;
    return n && n->expanded;
}

TreeViewItemRef TreeView::parentForItem(const TreeViewItemRef& item) const {
    Node* n = item ? nodeFor(item) : nullptr;
    // A top-level item's parent is the root, whose item is null, so the answer is the same as for
    // an item the tree does not hold.
    return n && n->parent ? n->parent->item : nullptr;
}

std::shared_ptr<TableViewCell> TreeView::cellForItem(const TreeViewItemRef& item) {
    int row = rowForItem(item);
    return row < 0 ? nullptr : table_->cellForRowAtIndexPath({0, row});
}

TreeViewItemRef TreeView::itemForRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<size_t>(row)]->item;
}

int TreeView::rowForItem(const TreeViewItemRef& item) const {
    Node* n = item ? nodeFor(item) : nullptr;
    return n ? n->row : -1;
}

// ---- taps

void TreeView::selectRow(int row) {
    if (row < 0 || row >= numberOfRows()) return;
    table_->selectRow({0, row});
    handleTap(row);
}

void TreeView::handleTap(int row) {
    // A counted reference keeps the item alive through the delegate calls, and its node is looked
    // up again afterwards instead of being held across them.
    TreeViewItemRef item = itemForRow(row);
    if (!item) return;
    auto del = delegate_.lock();
    if (del) del->didSelectItem(*this, item);
    // The delegate may have changed the tree.
    Node* n = nodeFor(item);
    if (!n || n->row < 0) return;
    // Whether a tap toggles depends on the children, so they are loaded here even if the item was
    // never expanded. For a leaf the tap ends as a selection.
    loadChildren(*n);
    if (n->children.empty()) return;
    // Taken again because the selection callback may have set another delegate or released this
    // one.
    del = delegate_.lock();
    if (n->expanded) {
        if (del && !del->shouldCollapseItem(*this, item)) return;
        if (del) del->willCollapseItem(*this, item);
        collapseItem(item, TreeViewRowAnimation::Automatic);
    } else {
        if (del && !del->shouldExpandItem(*this, item)) return;
        if (del) del->willExpandItem(*this, item);
        // Passes the item and not the node: the delegate was called just before, and expandItem()
        // does its own lookup and returns if the item is gone.
        expandItem(item, false, TreeViewRowAnimation::Automatic);
    }
}

} // namespace platform
