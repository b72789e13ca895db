#pragma once

#include "CellReusePool.h"
#include "CollectionViewCell.h"
#include "CollectionViewFlowLayout.h"
#include "IndexPath.h"
#include "IndexPathBatchUpdate.h"
#include "ListEmptyText.h"
#include "ScrollView.h"

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class CollectionView;

// Where a collection's items come from; defaults: one section, no items.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int /*section*/) { return 0; }
    // Usually from dequeueReusableCell(); null gives an empty cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) { return nullptr; }
    // A section header or footer view ({section, 0}); null: none shown.
    virtual std::shared_ptr<View> viewForSupplementaryElement(CollectionView&, CollectionElementKind,
                                                              const IndexPath&) {
        return nullptr;
    }
};

// What a collection reports, and the flow layout's per-item sizes. It is
// also the collection's scroll view delegate.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    // Nothing: the layout's own value.
    virtual std::optional<Size> sizeForItem(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeader(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForFooter(CollectionView&, int /*section*/) { return std::nullopt; }
};

enum class CollectionViewScrollPosition { None, Start, Center, End };

// Items placed by a flow layout; only items in view have cells, which
// come from a pool per reuse identifier as items scroll in.
class CollectionView : public ScrollView {
public:
    // A flow layout of these properties.
    explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout layout = {});
    // A layout of its own kind (a subclass of the flow layout); null gives
    // a plain flow layout.
    CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    // A subclass passed by value would lose what makes it one: pass it as
    // a shared_ptr.
    template <class Layout>
        requires(std::derived_from<Layout, CollectionViewFlowLayout> &&
                 !std::same_as<Layout, CollectionViewFlowLayout>)
    CollectionView(Rect frame, Layout layout) = delete;
    ~CollectionView() override;
    std::string className() const override { return "CollectionView"; }

    CollectionViewFlowLayout& layout() { return *layout_; }
    // Lays the items out again on the next layout (after changing the
    // layout's properties).
    void invalidateLayout();

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    void registerCellClass(const std::string& identifier,
                           std::function<std::shared_ptr<CollectionViewCell>()> factory);
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier);

    int numberOfSections();
    int numberOfItems(int section);
    std::optional<Rect> frameForItem(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point p);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    void scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

    // As with tables: the data source holds the new counts already; a
    // mismatch is logged and reloads everything.
    void reloadData();
    void reloadItems(const std::vector<IndexPath>& items);
    void insertItems(const std::vector<IndexPath>& items);
    void deleteItems(const std::vector<IndexPath>& items);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void performBatchUpdates(const std::function<void()>& updates);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
    void selectItem(const IndexPath& indexPath);
    void deselectItem(const IndexPath& indexPath);
    std::vector<IndexPath> indexPathsForSelectedItems() const;

    // ---- saying it is empty
    // What the grid says while its data as last loaded has no items (under
    // its section headers), and a second line naming how to fill it; see
    // ListEmptyText. Every grid that can show no items is given one.
    void setEmptyText(std::string text, std::string hint = {});
    const ListEmptyText& emptyText() const { return emptyText_; }
    // No items in any section, as last loaded.
    bool hasNoItems();
    // Whether the grid, having no items, says so where it is drawn: its
    // empty text, or a placeholder of a subclass's own.
    virtual bool saysItIsEmpty();

    void layoutSubviews() override;

protected:
    // A placeholder of the subclass's own is up: the empty text stays hidden.
    void setEmptyTextSuppressed(bool suppressed);

    void tapped(Point contentPoint) override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    void ensureLayout();
    std::vector<int> countsFromDataSource();
    void prepareLayout();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    void dropSupplementaryViews();
    void applyUpdate(const IndexPathBatchUpdate& update);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    bool needsReload_ = true;
    std::vector<int> counts_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::map<std::pair<int, int>, std::shared_ptr<View>> supplementary_; // (kind, section)
    CellReusePool<CollectionViewCell> reusePool_;
    int updateDepth_ = 0;
    IndexPathBatchUpdate pendingUpdate_;
    ListEmptyText emptyText_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::set<IndexPath> selected_;
};

using CollectionViewRef = std::shared_ptr<CollectionView>;

} // namespace platform
