#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPSelector.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TableViewCell;
}
class QV_ZPRegionPicker;

// The method of a region picker's receiver that takes the picker once it
// has its result (the receiver reads selValue, the ids and selected). Named
// by a member function of the receiver's class taking the picker's class;
// the receiver answers it when it is of that class and the sender of that
// class. Kept apart from the receiver, which the opener sets as `delegate`.
//
//     picker->delegate = self;
//     picker->didSelect = &QV_PSRegisterBaseVC::didSelectRegion;
class QV_RegionPickSelector {
public:
    QV_RegionPickSelector() = default;
    template <class Target, class Picker>
        requires std::derived_from<Target, ZPSelectorTarget> && std::derived_from<Picker, QV_ZPRegionPicker>
    QV_RegionPickSelector(void (Target::*method)(Picker&)) // NOLINT: implicit by design
        : answers_([](ZPSelectorTarget& target) { return dynamic_cast<Target*>(&target) != nullptr; }),
          call_([method](ZPSelectorTarget& target, QV_ZPRegionPicker& sender) {
              auto* receiver = dynamic_cast<Target*>(&target);
              auto* picker = dynamic_cast<Picker*>(&sender);
              if (receiver && picker) (receiver->*method)(*picker);
          }) {}

    explicit operator bool() const { return static_cast<bool>(call_); }
    // Whether the receiver answers it (false for no receiver).
    bool isAnsweredBy(const std::shared_ptr<ZPSelectorTarget>& receiver) const {
        return receiver && answers_ && answers_(*receiver);
    }
    // Queues the call on the main run loop, not waiting; receiver and picker
    // are kept until it has run. Nothing is queued when it does not answer.
    void performOnMainThread(const std::shared_ptr<ZPSelectorTarget>& receiver,
                             std::shared_ptr<QV_ZPRegionPicker> picker) const;

private:
    std::function<bool(ZPSelectorTarget&)> answers_;
    std::function<void(ZPSelectorTarget&, QV_ZPRegionPicker&)> call_;
};

// What the region pickers (province, city, district, country) share: the
// opener's set-up, the result, its delivery and the list look. Rows are 40
// points high: a label at (20, 0, 300, 40), a grey hairline from x 18 to 20
// points before the right edge (not on a section's last row), and the arrow
// "more_flag" (7 x 13 at x W - 20, y 13) on rows that lead further; rows
// highlight grey when touched. The header bar by the status bar, no footer,
// the back button, a white list without pull controls.
//
// Make a picker with std::make_shared, set its fields, init(), push; it
// reads the fields in init(). It is a receiver itself (doSelect of the
// picker below it). Main thread only.
class QV_ZPRegionPicker : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    static constexpr double kRowHeight = 40;
    static constexpr double kLabelWidth = 300;
    static constexpr double kLineInset = 18;
    static constexpr double kLineRightGap = 20;
    static constexpr const char* kMoreImage = "more_flag";

    QV_ZPRegionPicker();
    ~QV_ZPRegionPicker() override;

    // ---- set by the opener before init()
    // The region whose children are listed, and its name.
    int32_t parentId = 0;
    std::string parentName;
    std::weak_ptr<ZPSelectorTarget> delegate;
    QV_RegionPickSelector didSelect;

    // ---- the result
    // The id of the row picked last (or of the region picked further down).
    int32_t selected = 0;
    std::string selValue;
    int32_t provinceId = 0;
    int32_t cityId = 0;
    int32_t areaId = 0;

    // Queues didSelect(this picker) for the delegate when it is there and
    // answers it.
    void deliver();

    // ---- the city and district pickers' list: row 0 the parent region
    // itself, then its children in id order
    // The children: id -> name, and their ids ascending.
    std::map<std::int64_t, std::string> regions;
    std::vector<std::int64_t> regionIds;

    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }

    // An id of the region table as the pickers keep it.
    static int32_t regionId(std::int64_t id);
    // The parent of an area as getParentWithCityId gives it, as an id; 0 for
    // none.
    static int32_t parentOf(std::int64_t id);

protected:
    // The frame: header, back button, `title`, no footer, the white table.
    void buildList(const std::string& title);
    // A row: its text in `fontSize` points, the separator unless `lastInSection`,
    // the arrow with `leadsFurther`. Cells are made per row and refresh count.
    std::shared_ptr<platform::TableViewCell> regionRow(platform::TableView& table, const platform::IndexPath& indexPath,
                                                       const std::string& text, double fontSize, bool leadsFurther,
                                                       bool lastInSection);
    // Pushes `lower` (set up already) over this picker, with this picker as
    // its delegate.
    void openLower(const std::shared_ptr<QV_ZPRegionPicker>& lower);
    std::shared_ptr<QV_ZPRegionPicker> self();

    // Keeps the children.
    void listChildren(const std::map<std::int64_t, std::string>& children);
    int childListRows() const { return static_cast<int>(regionIds.size()) + 1; }
    // Row 0 as the parent, a child's row with the arrow when `leadsFurther`.
    std::shared_ptr<platform::TableViewCell> childListRow(platform::TableView& table,
                                                          const platform::IndexPath& indexPath, double fontSize,
                                                          bool leadsFurther);
    // A tap on the list: selValue and selected the parent's, or for a
    // child's row the child's (returned; nullopt for row 0 or no such row).
    std::optional<std::int64_t> pickChild(int row);

    int32_t _refreshCount = 0;
};
