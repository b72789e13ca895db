/*
 * Drives a TreeView over a small tree of named nodes and checks which rows it shows. One source
 * object serves as both data source and delegate: it answers from the nodes' child lists and logs
 * the delegate's questions and notices in order. The tests change those lists first and then tell
 * the tree, by insert, delete or reload, since the tree asks the source again for what it needs.
 * The rows() helper turns the shown rows into names and cross-checks the tree against its inner
 * table on the way.
 */
#include "TreeView.h"

#include "Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Items are compared by pointer, so a test holds on to the very node it put in the tree. The name
// serves as cell text, log entry and expected row alike.
struct TreeViewTestNode : TreeViewItem {
    std::string name;
    std::vector<std::shared_ptr<TreeViewTestNode>> kids;
    explicit TreeViewTestNode(std::string n) : name(std::move(n)) {}
};
using TreeViewTestNodeRef = std::shared_ptr<TreeViewTestNode>;

TreeViewTestNodeRef treeViewTestNode(std::string name, std::vector<TreeViewTestNodeRef> kids = {}) {
    auto n = std::make_shared<TreeViewTestNode>(std::move(name));
    n->kids = std::move(kids);
    return n;
}

// Items with children; the delegate records its calls and can refuse.
class TreeViewTestSource : public TreeViewDataSource, public TreeViewDelegate {
public:
    std::vector<TreeViewTestNodeRef> top;
    std::vector<std::string> calls;
    bool refuse = false;
    int childQuestions = 0;

    // A null item stands for the invisible root, whose children are the top level. The cast is
    // unchecked, so items passed in must be TreeViewTestNode objects.
    std::vector<TreeViewTestNodeRef>& kidsOf(const TreeViewItemRef& item) {
        return item ? std::static_pointer_cast<TreeViewTestNode>(item)->kids : top;
    }
    static std::string nameOf(const TreeViewItemRef& item) {
        return std::static_pointer_cast<TreeViewTestNode>(item)->name;
    }
    int numberOfChildren(TreeView&, const TreeViewItemRef& item) override {
        return static_cast<int>(kidsOf(item).size());
    }
    TreeViewItemRef child(TreeView&, int index, const TreeViewItemRef& item) override {
        // Counted so that the reload test can tell which children were asked for.
        ++childQuestions;
        return kidsOf(item)[static_cast<size_t>(index)];
    }
    std::shared_ptr<TableViewCell> cellForItem(TreeView& tree, const TreeViewItemRef& item) override {
        auto cell = tree.dequeueReusableCell("cell");
        // The cell may have shown another item before, so its text is set each time. The
        // identifier must match the one registered in SetUp.
        cell->textLabel()->setText(nameOf(item));
        return cell;
    }
    // A negative height asks for the table's default row height; only "tall" has its own.
    double heightForItem(TreeView&, const TreeViewItemRef& item) override { return nameOf(item) == "tall" ? 80 : -1; }
    bool shouldExpandItem(TreeView&, const TreeViewItemRef& item) override {
        // Logged before answering, so a refused question still shows up in calls.
        calls.push_back("should expand " + nameOf(item));
        return !refuse;
    }
    bool shouldCollapseItem(TreeView&, const TreeViewItemRef& item) override {
        calls.push_back("should collapse " + nameOf(item));
        return !refuse;
    }
    void willExpandItem(TreeView&, const TreeViewItemRef& item) override { calls.push_back("will expand " + nameOf(item)); }
    void willCollapseItem(TreeView&, const TreeViewItemRef& item) override {
        calls.push_back("will collapse " + nameOf(item));
    }
    void didSelectItem(TreeView&, const TreeViewItemRef& item) override { calls.push_back("select " + nameOf(item)); }
};

class TreeViewTest : public ::testing::Test {
protected:
    // A (A1 (A1a, A1b), A2), B, tall
    void SetUp() override {
        a1a = treeViewTestNode("A1a");
        a1b = treeViewTestNode("A1b");
        a1 = treeViewTestNode("A1", {a1a, a1b});
        a2 = treeViewTestNode("A2");
        a = treeViewTestNode("A", {a1, a2});
        b = treeViewTestNode("B");
        source->top = {a, b, treeViewTestNode("tall")};
        // The cell class, data source and delegate are in place before the first reload, which
        // asks the source for the top level.
        tree->registerCellClass("cell", [] { return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "cell"); });
        tree->setDataSource(source);
        tree->setDelegate(source);
        tree->reloadData();
    }

    // The shown rows' names, checked against the table's own count.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < tree->numberOfRows(); ++i) out.push_back(TreeViewTestSource::nameOf(tree->itemForRow(i)));
        // The table is laid out first, so that its row count is compared after pending changes
        // have been applied.
        tree->tableView()->layoutIfNeeded();
        EXPECT_EQ(tree->tableView()->numberOfRows(0), tree->numberOfRows());
        // itemForRow and rowForItem must undo each other for each shown row, which catches row
        // indexes gone stale after an insert or delete.
        for (int i = 0; i < tree->numberOfRows(); ++i) EXPECT_EQ(tree->rowForItem(tree->itemForRow(i)), i);
        return out;
    }
    using Names = std::vector<std::string>;

    std::shared_ptr<TreeViewTestSource> source = std::make_shared<TreeViewTestSource>();
    std::shared_ptr<TreeView> tree = std::make_shared<TreeView>(Rect{0, 0, 320, 600});
    TreeViewTestNodeRef a, a1, a1a, a1b, a2, b;
};

TEST_F(TreeViewTest, StartsWithTheTopLevelAndAnswersLevelsAndParents) {
    EXPECT_EQ(rows(), (Names{"A", "B", "tall"}));
    // The flag opens the descendants too: A and A1 open, giving 3 + 2 + 2 = 7 rows.
    tree->expandItem(a, true);
    EXPECT_EQ(rows(), (Names{"A", "A1", "A1a", "A1b", "A2", "B", "tall"}));
    EXPECT_EQ(tree->levelForItem(a), 0);
    EXPECT_EQ(tree->levelForItem(a1b), 2);
    EXPECT_EQ(tree->parentForItem(a1b), a1);
    EXPECT_EQ(tree->parentForItem(a), nullptr);
    EXPECT_TRUE(tree->isItemExpanded(a1));
    EXPECT_FALSE(tree->isItemExpanded(b));
    EXPECT_FALSE(tree->isItemExpanded(a2)); // a leaf below stays collapsed
    // An item the tree does not know has level -1, which sets it apart from a top-level item at 0.
    EXPECT_EQ(tree->levelForItem(treeViewTestNode("stranger")), -1);
    // Rows come out at the delegate's heights.
    EXPECT_EQ(tree->tableView()->rectForRow({0, 6}).size.height, 80);
    // Row 6 is "tall" with its own 80; row 5 is B, whose -1 falls back to the default.
    EXPECT_EQ(tree->tableView()->rectForRow({0, 5}).size.height, TableView::kDefaultRowHeight);
    auto cell = tree->cellForItem(a1a);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "A1a");
}

TEST_F(TreeViewTest, ExpandingOneLevelKeepsTheChildrensOwnState) {
    tree->expandItem(a, false, TreeViewRowAnimation::Right);
    EXPECT_EQ(rows(), (Names{"A", "A1", "A2", "B", "tall"}));
    EXPECT_EQ(tree->lastRowAnimation(), TreeViewRowAnimation::Right);
    // A1 is opened while A is open, then hidden by collapsing A. Its expanded state must survive
    // that, so reopening A alone brings A1a and A1b back.
    tree->expandItem(a1);
    tree->collapseItem(a, TreeViewRowAnimation::Fade);
    EXPECT_EQ(rows(), (Names{"A", "B", "tall"}));
    EXPECT_EQ(tree->lastRowAnimation(), TreeViewRowAnimation::Fade);
    EXPECT_TRUE(tree->isItemExpanded(a1));
    tree->expandItem(a);
    EXPECT_EQ(rows(), (Names{"A", "A1", "A1a", "A1b", "A2", "B", "tall"}));
}

TEST_F(TreeViewTest, TapsToggleAfterTheDelegatesQuestions) {
    // A tap selects first, then asks, then announces the change. The same row toggles: the first
    // tap opens A, the second closes it.
    tree->selectRow(0);
    EXPECT_EQ(rows(), (Names{"A", "A1", "A2", "B", "tall"}));
    tree->selectRow(0);
    EXPECT_EQ(rows(), (Names{"A", "B", "tall"}));
    tree->selectRow(1); // no children: selected only
    EXPECT_EQ(source->calls, (Names{"select A", "should expand A", "will expand A", "select A", "should collapse A",
                                    "will collapse A", "select B"}));
    // With the delegate refusing, the log ends at the question: no "will expand" follows and the
    // rows stay as they were.
    source->refuse = true;
    source->calls.clear();
    tree->selectRow(0);
    EXPECT_EQ(rows(), (Names{"A", "B", "tall"}));
    EXPECT_EQ(source->calls, (Names{"select A", "should expand A"}));
}

TEST_F(TreeViewTest, InsertsAndDeletesShiftTheRowsAfterThem) {
    tree->expandItem(a, true);
    // Into an expanded parent, between two expanded siblings' rows.
    auto a3 = treeViewTestNode("A3");
    auto a0 = treeViewTestNode("A0");
    a->kids = {a0, a1, a3, a2};
    // Insert indexes count in the new list {A0, A1, A3, A2}, so A0 is at 0 and A3 at 2. A3's row
    // comes after A1's two open children, at row 5 rather than 3.
    tree->insertItems({0, 2}, a, TreeViewRowAnimation::Left);
    EXPECT_EQ(rows(), (Names{"A", "A0", "A1", "A1a", "A1b", "A3", "A2", "B", "tall"}));
    EXPECT_EQ(tree->levelForItem(a3), 1);
    EXPECT_EQ(tree->lastRowAnimation(), TreeViewRowAnimation::Left);
    // At the top level.
    auto c = treeViewTestNode("C");
    source->top.insert(source->top.begin() + 1, c);
    tree->insertItems({1}, nullptr, TreeViewRowAnimation::Automatic);
    EXPECT_EQ(rows(), (Names{"A", "A0", "A1", "A1a", "A1b", "A3", "A2", "C", "B", "tall"}));
    // Deleting an expanded child takes its descendants' rows along.
    a->kids = {a0, a2};
    // Delete indexes count in the old list {A0, A1, A3, A2}, so 1 and 2 are A1 and A3. Four rows
    // go, A1a and A1b included, leaving 6 of 10.
    tree->deleteItems({1, 2}, a, TreeViewRowAnimation::Fade);
    EXPECT_EQ(rows(), (Names{"A", "A0", "A2", "C", "B", "tall"}));
    EXPECT_EQ(tree->levelForItem(a1a), -1);
    EXPECT_EQ(tree->rowForItem(a1), -1);
    // Under a collapsed parent the children change without rows.
    tree->collapseItem(a);
    a->kids = {a2};
    // Index 0 is A0. No row changes now, but the tree must still drop the child so that opening A
    // shows only A2.
    tree->deleteItems({0}, a, TreeViewRowAnimation::None);
    EXPECT_EQ(rows(), (Names{"A", "C", "B", "tall"}));
    tree->expandItem(a);
    EXPECT_EQ(rows(), (Names{"A", "A2", "C", "B", "tall"}));
    // Indexes out of range are dropped.
    tree->deleteItems({5}, a, TreeViewRowAnimation::None);
    EXPECT_EQ(rows(), (Names{"A", "A2", "C", "B", "tall"}));
}

TEST_F(TreeViewTest, ReloadKeepsExpandedItemsAndReasksTheChildren) {
    tree->expandItem(a);
    // A new child alone changes nothing on screen; the reload asks for A's children again and
    // finds it, while A stays open.
    a->kids.push_back(treeViewTestNode("A9"));
    tree->reloadData();
    EXPECT_EQ(rows(), (Names{"A", "A1", "A2", "A9", "B", "tall"}));
    // Children of a collapsed item are asked for only when it opens.
    int asked = source->childQuestions;
    tree->reloadData();
    // Three top-level items plus A's three children make 6. A1 is collapsed, so A1a and A1b are
    // not asked for.
    EXPECT_EQ(source->childQuestions - asked, 6);
    // With A gone from the source, the tree forgets it and its expanded state no longer yields
    // rows.
    source->top = {b};
    tree->reloadData();
    EXPECT_EQ(rows(), (Names{"B"}));
    EXPECT_EQ(tree->levelForItem(a), -1);
}

TEST_F(TreeViewTest, ReloadingItemsRedrawsTheirCells) {
    tree->expandItem(a);
    // Called for its layout, so that cells with the old names exist before the rename.
    rows();
    a1->name = "renamed";
    tree->reloadItems({a1, b}, TreeViewRowAnimation::None);
    tree->tableView()->layoutIfNeeded();
    EXPECT_EQ(tree->cellForItem(a1)->textLabel()->text(), "renamed");
    a2->name = "again";
    // Unlike reloadItems, this names no items; it must refresh the shown cells all the same.
    tree->reloadRows();
    tree->tableView()->layoutIfNeeded();
    EXPECT_EQ(tree->cellForItem(a2)->textLabel()->text(), "again");
    EXPECT_FALSE(tree->isEditing());
    tree->setEditing(true);
    EXPECT_TRUE(tree->isEditing());
}

} // namespace
