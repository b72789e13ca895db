/*
 * Checks how views are ordered, found and moved between parents and windows. Subview lists are
 * read back as tags, from back to front, after each change. A recording view writes its superview
 * and window callbacks to a shared log, which lets the last test check both which callbacks run
 * and in what order.
 */
#include "View.h"
#include "Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records the callbacks it gets and where it was at each.
class RecordingView : public View {
public:
    // The log is borrowed and must outlive the view. The test declares it before the windows and
    // views, so it is destroyed after them.
    explicit RecordingView(std::vector<std::string>* log, std::string name)
        : View(Rect(0, 0, 10, 10)), log_(log), name_(std::move(name)) {}
    void didMoveToSuperview() override {
        // The superview is read during the callback, so the log also shows that the link was
        // already updated by then.
        log_->push_back(name_ + ".superview=" + (superview() ? std::to_string(superview()->tag()) : "none"));
    }
    void didMoveToWindow() override {
        log_->push_back(name_ + ".window=" + (window() ? std::to_string(window()->tag()) : "none"));
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

std::vector<int> tagsOf(const View& v) {
    std::vector<int> tags;
    for (auto& s : v.subviews()) tags.push_back(s->tag());
    return tags;
}

ViewRef tagged(int tag) {
    auto v = std::make_shared<View>();
    v->setTag(tag);
    return v;
}

} // namespace

TEST(ViewHierarchy, OrderingOperations) {
    auto parent = tagged(0);
    auto v1 = tagged(1), v2 = tagged(2), v3 = tagged(3), v4 = tagged(4), v5 = tagged(5);
    parent->addSubview(v1);
    parent->addSubview(v2);
    parent->addSubview(v3);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(v2->superview(), parent);

    // Index 1 puts the view before the one now there, so v2 and v3 move up by one.
    parent->insertSubview(v4, 1);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{1, 4, 2, 3}));
    parent->insertSubview(v5, 99); // past the end: appended
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{1, 4, 2, 3, 5}));

    // Moving views already in the parent.
    parent->insertSubviewAbove(v1, v3);
    // The moved view is taken out first: {4, 2, 3, 5}, then v1 goes right after v3. Above means
    // later in the list.
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 2, 3, 1, 5}));
    parent->insertSubviewBelow(v5, v4);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{5, 4, 2, 3, 1}));
    parent->bringSubviewToFront(v4);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{5, 2, 3, 1, 4}));
    parent->sendSubviewToBack(v3);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 5, 2, 1, 4}));
    // The view is moved, not listed twice.
    parent->addSubview(v5); // adding again brings it to the front
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 2, 1, 4, 5}));

    // A view from another parent leaves it first.
    auto other = tagged(9);
    auto v6 = tagged(6);
    other->addSubview(v6);
    // A view has one superview at a time, so other must end up empty with no removal call from the
    // test.
    parent->insertSubviewBelow(v6, v2);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 6, 2, 1, 4, 5}));
    EXPECT_TRUE(other->subviews().empty());
    other->insertSubviewAbove(v6, nullptr); // no sibling: appended
    EXPECT_EQ(tagsOf(*other), (std::vector<int>{6}));
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 2, 1, 4, 5}));

    v2->removeFromSuperview();
    EXPECT_EQ(v2->superview(), nullptr);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{3, 1, 4, 5}));
    v2->removeFromSuperview(); // harmless twice

    parent->removeAllSubviews();
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_EQ(v1->superview(), nullptr);
}

TEST(ViewHierarchy, LookupAndAncestry) {
    auto root = tagged(1);
    // mid and side share tag 2 on purpose, to show which one a lookup returns.
    auto mid = tagged(2), leaf = tagged(3), side = tagged(2);
    root->addSubview(mid);
    mid->addSubview(leaf);
    root->addSubview(side);

    EXPECT_TRUE(leaf->isDescendantOf(*root));
    // A view counts as its own descendant.
    EXPECT_TRUE(leaf->isDescendantOf(*leaf));
    EXPECT_FALSE(root->isDescendantOf(*leaf));
    EXPECT_FALSE(side->isDescendantOf(*mid));

    EXPECT_EQ(root->viewWithTag(1), root);
    EXPECT_EQ(root->viewWithTag(2), mid); // depth first, earlier subviews first
    EXPECT_EQ(root->viewWithTag(3), leaf);
    EXPECT_EQ(side->viewWithTag(3), nullptr);

    // A view cannot go inside its own subtree.
    leaf->addSubview(root);
    // The call has no effect. Accepting it would close a loop of root, mid and leaf, and a walk up
    // the superviews would never end.
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(leaf->subviews().empty());

    // A subview outlives its dropped parent and then has no superview.
    auto orphan = tagged(4);
    {
        // The block holds the only reference to this parent, so it is destroyed at the brace while
        // orphan lives on.
        auto parent = tagged(5);
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
    EXPECT_EQ(orphan->window(), nullptr);
}

TEST(ViewHierarchy, WindowChangesReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect(0, 0, 100, 100));
    window->setTag(100);
    auto window2 = std::make_shared<Window>(Rect(0, 0, 100, 100));
    window2->setTag(200);
    auto holder = tagged(7);
    window->addSubview(holder);
    auto parent = std::make_shared<RecordingView>(&log, "parent");
    parent->setTag(8);
    auto child = std::make_shared<RecordingView>(&log, "child");
    parent->addSubview(child);
    // The child has gone from no window to no window, so only its superview callback runs.
    EXPECT_EQ(log, (std::vector<std::string>{"child.superview=8"})); // no window yet
    EXPECT_EQ(window->window(), window.get());
    EXPECT_EQ(child->window(), nullptr);

    log.clear();
    holder->addSubview(parent);
    // The window news goes down the subtree first, parent before child, and the superview callback
    // comes last. The child's own superview did not change, so it logs just the window.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.window=100", "child.window=100", "parent.superview=7"}));
    EXPECT_EQ(child->window(), window.get());

    // Within one window only the superview changes.
    log.clear();
    window->addSubview(parent);
    // The move goes from holder to the window itself, and both are in window 100.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.superview=100"}));

    log.clear();
    window2->addSubview(parent);
    // A direct move reports the new window once, with no "none" in between.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.window=200", "child.window=200", "parent.superview=200"}));
    EXPECT_TRUE(std::none_of(window->subviews().begin(), window->subviews().end(),
                             [&](const ViewRef& v) { return v == parent; }));

    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.window=none", "child.window=none", "parent.superview=none"}));

    // A window going away leaves its subviews in no window.
    window2->addSubview(parent);
    log.clear();
    window2.reset();
    // Unlike a removal, this logs no superview callback, although the superview is null
    // afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.window=none", "child.window=none"}));
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(child->window(), nullptr);
}
