#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QV_selectValue_QVVC;

// A two-level picker over the constants' option tree: a section for each
// type under parentId (0: the top-level lists), a row for each of its
// values. A tapped value finishes the choice; with hasSubtree it opens the
// value picker (QV_selectValue_QVVC, a tap there finishes) over the
// children of that value instead, and finishes with what was picked there.
// Finishing sets selected, selValue and selNumber, sends didSelect from the
// main run loop and closes the picker; the back button closes it without a
// report. Main thread only.
class QV_selectTreeVC_QVVC : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 40;
    static constexpr double kHeaderHeight = 40;
    static constexpr const char* kMoreImage = "more_flag";

    // Loads the types and their values (under parentId as it is now, 0) and
    // builds the frame: header with the back button, no footer, no pull
    // controls, a white table.
    static std::shared_ptr<QV_selectTreeVC_QVVC> init();
    // Use init(): the frame needs the picker to be owned.
    QV_selectTreeVC_QVVC();
    ~QV_selectTreeVC_QVVC() override;

    // ---- the tree, per type
    std::vector<std::vector<std::string>> _names;
    std::vector<std::vector<int64_t>> _ids;
    std::vector<std::string> _typeNames;
    std::vector<int64_t> _typeIds;
    // Part of the rows' reuse identifier.
    int32_t _refreshCount = 0;

    // A tapped value opens its children.
    bool hasSubtree = false;
    // The parent of the types (read once, when the picker is made).
    int32_t parentId = 0;
    // The chosen value: its index, id and name.
    int32_t selected = 0;
    int32_t selNumber = 0;
    std::string selValue;
    std::string parentName;
    // Who hears about the choice.
    ZPSelector<QV_selectTreeVC_QVVC> didSelect;
    // The children of the value tapped last (with hasSubtree).
    std::vector<std::string> selNames;
    std::vector<int64_t> selIds;

    // The value picker's choice: copied, reported, and the picker closes.
    void doSelect(QV_selectValue_QVVC& picker);

    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kHeaderHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void finish();
};
