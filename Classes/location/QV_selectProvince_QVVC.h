#pragma once

#include "LocationService.h"
#include "QV_ZPRegionPicker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Geocoder;
class View;
} // namespace platform
class QV_selectCity_QVVC;

// The top of the region drill-down below a country: three sections, each
// under a 40-point grey header. "Now location": one row with the city the
// user is in (cityName: "locating..." until the device's position has been
// reverse-geocoded; located only while the server configuration's
// "isOpenPositionService" is 0). "Hot city": Beijing, Shanghai, Guangzhou
// and Shenzhen. Then the subdivisions of parentId (1 or less: the root,
// which the constants read as the hot cities' country), with the arrow.
//
// The current-city row delivers the located name with the id the region
// table knows it by (the name as it is, or with the city, county or
// district suffix appended) and its parent; a name the table does not know
// is delivered with ids 0 ("location failed" when nothing was located). A
// hot city delivers its name, its id and its parent. A subdivision sets
// provinceId and, with showCity, opens the city picker (its showArea this
// picker's), whose result comes back through doSelect as
// "province-city" (the province alone when the whole province was picked);
// without showCity it is delivered. The picker closes after delivering.
class QV_selectProvince_QVVC : public QV_ZPRegionPicker, public platform::LocationManagerDelegate {
public:
    static constexpr double kFontSize = 16;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kHeaderFontSize = 15;
    static constexpr int kLocationSection = 0;
    static constexpr int kHotCitySection = 1;
    static constexpr int kProvinceSection = 2;
    struct HotCity {
        std::int64_t id;
        const char* key;
    };
    static const std::vector<HotCity> kHotCities;

    QV_selectProvince_QVVC();
    ~QV_selectProvince_QVVC() override;

    // ---- set by the opener before init()
    // A subdivision opens the city picker; a city there opens the district
    // picker.
    bool showCity = false;
    bool showArea = false;

    // Reads the subdivisions, starts locating (see above), builds the list.
    void init();

    // ---- state
    std::shared_ptr<platform::LocationManager> locationManager;
    // The current-city row's text.
    std::string cityName;
    // (The subdivisions listed are `regions` / `regionIds`, in id order.)
    // Hot cities: id text -> display text.
    std::map<std::string, std::string> hotCitys;

    // The city picker's result: delivered after this picker has closed.
    void doSelect(QV_selectCity_QVVC& picker);

    // ---- locating
    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) override;

    int numberOfSections(platform::TableView&) override { return 3; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView&, int) override { return kHeaderHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    void actionQuit() override;

private:
    void startLocating();
    void pickCurrentCity();
    std::unique_ptr<platform::Geocoder> geocoder_;
};
