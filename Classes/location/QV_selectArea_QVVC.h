#pragma once

#include "QV_ZPRegionPicker.h"

#include <memory>

// The districts of a city (parentId, named parentName: the title), named in
// the interface language. Row 0 is the whole city, then one row per
// district in id order, 15-point text. A tap picks it, delivers and closes.
class QV_selectArea_QVVC : public QV_ZPRegionPicker {
public:
    static constexpr double kFontSize = 15;

    QV_selectArea_QVVC();
    ~QV_selectArea_QVVC() override;

    // Reads the districts of parentId and builds the list.
    void init();


    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
