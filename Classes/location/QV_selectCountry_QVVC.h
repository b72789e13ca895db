#pragma once

#include "QV_ZPRegionPicker.h"

#include <memory>

class QV_selectProvince_QVVC;

// The countries of the region table, in the constants' country_name()
// order, each with the arrow. A country sets selValue and selected and, with
// showProvince (on after construction), opens the province picker for it
// (cities and districts too), whose result comes back through doSelect as
// "country.province-city.district" (the country alone when the province
// picker delivered the whole country); without showProvince it is delivered.
// The picker closes after delivering. No screen opens it but the
// developer's --open-screen.
class QV_selectCountry_QVVC : public QV_ZPRegionPicker {
public:
    static constexpr double kFontSize = 16;

    QV_selectCountry_QVVC();
    ~QV_selectCountry_QVVC() override;

    bool showProvince = true;
    bool showArea = false;

    void init();

    void doSelect(QV_selectProvince_QVVC& picker);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
