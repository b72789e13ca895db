#pragma once

#include "QV_ZPRegionPicker.h"

#include <memory>

class QV_selectArea_QVVC;

// The cities of a province (parentId, named parentName: the title). Row 0
// is the whole province (no arrow), then one row per city in id order. A
// tap picks the province (row 0) or the city; with showArea a city opens
// the district picker and the result comes back through doSelect,
// otherwise the pick is delivered and the picker closes 0.3 seconds later.
class QV_selectCity_QVVC : public QV_ZPRegionPicker {
public:
    static constexpr double kFontSize = 16;
    static constexpr double kCloseDelaySeconds = 0.3;

    QV_selectCity_QVVC();
    ~QV_selectCity_QVVC() override;

    // A city row opens the district picker.
    bool showArea = false;

    // Reads the cities of parentId and builds the list.
    void init();


    // The district picker's result: "city.district" (the city alone when the
    // whole city was picked), delivered; then the picker closes.
    void doSelect(QV_selectArea_QVVC& picker);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
