/*
 * Runs the province level of the region picker: a located city, a fixed set of hot cities and the
 * subdivisions of parentId, shown as three table sections. init() fills the lists and may start
 * locating; a position then goes through the geocoder into cityName, and the table is reloaded
 * with it. A tap either delivers a result and closes, or opens the city picker, whose answer
 * returns through doSelect(). The section numbers tie the row counts, header texts, cells and taps
 * together. The picker must be owned by a shared_ptr before init(), which may call
 * shared_from_this().
 */
#include "QV_selectProvince_QVVC.h"

#include "Geocoder.h"
#include "Label.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_selectCity_QVVC.h"
#include "Screen.h"
#include "UIAlertController+QV_Alert.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>
#include <iterator>

// Each id becomes a text key of hotCitys and is later looked up for its parent region. That map
// sorts by text, so rows keep this order only while the ids have equal length and ascend: a
// shorter id such as 44 would land between 310100 and 440100.
const std::vector<QV_selectProvince_QVVC::HotCity> QV_selectProvince_QVVC::kHotCities = {
    {110100, "Quvo_selectProvince_QuvoVC_Beijing"},
    {310100, "Quvo_selectProvince_QuvoVC_Shanghai"},
    {440100, "Quvo_selectProvince_QuvoVC_Guangzhou"},
    {440300, "Quvo_selectProvince_QuvoVC_Shenzhen"},
};

namespace {

constexpr const char* kSelectProvinceTitleKey = "Quvo_selectProvince_QuvoVC_SelProvince";
// Also a marker: pickCurrentCity() compares cityName with this text to tell that no city has been
// named yet.
constexpr const char* kSelectProvinceLocatingKey = "Quvo_selectProvince_QuvoVC_Locationing";
constexpr const char* kSelectProvinceFailedKey = "Quvo_selectProvince_QuvoVC_LocationFiled";
// Appended in turn to a located name the region table does not know.
constexpr const char* kSelectProvinceSuffixKeys[] = {"Quvo_selectProvince_QuvoVC_City",
                                                     "Quvo_selectProvince_QuvoVC_County",
                                                     "Quvo_selectProvince_QuvoVC_Area"};
// Indexed by section number, so the order must follow kLocationSection (0), kHotCitySection (1)
// and kProvinceSection (2).
constexpr const char* kSelectProvinceSectionKeys[] = {"Quvo_selectProvince_QuvoVC_NowLocation",
                                                      "Quvo_selectProvince_QuvoVC_HotCity",
                                                      "Quvo_selectProvince_QuvoVC_SelCity"};

// Without a server configuration the answer is yes; with one, just the value 0 allows locating.
bool selectProvinceLocatingWanted() {
    const auto& config = ZPServer::sharedServer().config;
    return !config || QV_VersionManageTool::intValueOf(config->isOpenPositionService) == 0;
}

} // namespace

// Defined here because the header only forward-declares Geocoder, and the unique_ptr member needs
// the complete type.
QV_selectProvince_QVVC::QV_selectProvince_QVVC() = default;

// Covers a picker that is released without going through actionQuit().
QV_selectProvince_QVVC::~QV_selectProvince_QVVC() {
    if (locationManager) locationManager->stopUpdatingLocation();
}

void QV_selectProvince_QVVC::init() {
    selected = provinceId = cityId = areaId = 0;
    cityName = localized(kSelectProvinceLocatingKey);
    // Must come before getProvince(), which is asked for this parent's children.
    if (parentId <= 0) parentId = QV_ZPConstant::kRootRegionId;
    listChildren(QV_ZPConstant::sharedConstant().getProvince(parentId));
    buildList(localized(kSelectProvinceTitleKey));
    if (selectProvinceLocatingWanted()) startLocating();
    // The hot cities are filled in after the list is built, so the reload below is what brings
    // their rows in.
    for (const auto& city : kHotCities) hotCitys[std::to_string(city.id)] = localized(city.key);
    tableView->reloadData();
}

// ---- locating ----------------------------------------------------------------------------

void QV_selectProvince_QVVC::startLocating() {
    if (platform::LocationManager::locationServicesEnabled()) {
        locationManager = std::make_shared<platform::LocationManager>();
        locationManager->delegate = std::static_pointer_cast<QV_selectProvince_QVVC>(shared_from_this());
    } else {
        UIAlertController_QV_Alert::showAlertViewWithTitle(localized("ZP_Tip"), localized("ZPServer_CannotLocation"),
                                                           nullptr, nullptr, localized("ZP_Cencal"),
                                                           localized("ZP_Confirm"));
    }
    // With location services off no manager was made: the alert is all that happens, and the first
    // row keeps its "locating" text.
    if (!locationManager) return;
    // A start waits for the permission: ask for it when nobody has yet.
    locationManager->requestWhenInUseAuthorization();
    locationManager->startUpdatingLocation();
}

void QV_selectProvince_QVVC::didUpdateLocations(platform::LocationManager& manager,
                                                const std::vector<platform::Location>& locations) {
    manager.stopUpdatingLocation();
    if (locations.empty() || geocoder_) return; // only the first fix is named
    // Besides doing the lookup, a set geocoder_ marks that a fix was already taken; it is not
    // cleared afterwards, so later fixes are ignored.
    geocoder_ = std::make_unique<platform::Geocoder>();
    // The answer may come after the picker is gone, so the callback holds it weakly and gives up
    // when it cannot be locked.
    std::weak_ptr<QV_selectProvince_QVVC> weak = std::static_pointer_cast<QV_selectProvince_QVVC>(shared_from_this());
    geocoder_->reverseGeocodeLocation(locations.back(), [weak](const std::vector<platform::Placemark>& placemarks,
                                                                const std::optional<platform::LocationError>& error) {
        auto picker = weak.lock();
        if (!picker) return;
        if (error) ZPLOG_INFO("province picker: the position has no name: {}", error->message);
        if (placemarks.empty()) return;
        const auto& place = placemarks.front();
        // The province-level name stands in where the place has no locality; with neither, the row
        // stays as it was.
        const auto city = place.locality ? place.locality : place.administrativeArea;
        if (!city) return;
        picker->cityName = *city;
        // New reuse names: the rows are made again with the name.
        ++picker->_refreshCount;
        if (picker->tableView) picker->tableView->reloadData();
    });
}

void QV_selectProvince_QVVC::didFailWithError(platform::LocationManager& manager,
                                              const platform::LocationError& error) {
    manager.stopUpdatingLocation();
    ZPLOG_INFO("province picker: no position: {}", error.message);
}

// ---- the list ----------------------------------------------------------------------------

int QV_selectProvince_QVVC::numberOfRows(platform::TableView&, int section) {
    switch (section) {
    case kLocationSection:
        return 1;
    case kHotCitySection:
        return static_cast<int>(hotCitys.size());
    case kProvinceSection:
        return static_cast<int>(regionIds.size());
    default:
        return 0;
    }
}

std::shared_ptr<platform::View> QV_selectProvince_QVVC::viewForHeader(platform::TableView&, int section) {
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(platform::Color::white(0.85));
    auto label = std::make_shared<platform::Label>(platform::Rect(20, 0, kLabelWidth, kHeaderHeight));
    label->setFont(platform::Font::systemFont(kHeaderFontSize));
    label->setTextColor(platform::Color::grayColor());
    // The bounds match the three entries of kSelectProvinceSectionKeys; another section gets a
    // header without text.
    if (section >= 0 && section < 3) label->setText(localized(kSelectProvinceSectionKeys[section]));
    header->addSubview(label);
    auto line = std::make_shared<platform::View>(platform::Rect(0, kHeaderHeight - 0.5, width, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    header->addSubview(line);
    tableView->QV_addToPool(header);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_selectProvince_QVVC::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    const int rows = numberOfRows(table, indexPath.section);
    const bool last = indexPath.row == rows - 1;
    // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
    // index.
    const auto row = static_cast<std::size_t>(std::max(indexPath.row, 0));
    std::string text;
    if (indexPath.section == kLocationSection) {
        text = cityName;
    } else if (indexPath.section == kHotCitySection && row < hotCitys.size()) {
        text = std::next(hotCitys.begin(), static_cast<long>(row))->second;
    } else if (indexPath.section == kProvinceSection && row < regionIds.size()) {
        text = regions[regionIds[row]];
    }
    return regionRow(table, indexPath, text, kFontSize, indexPath.section == kProvinceSection, last);
}

void QV_selectProvince_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPRegionPicker::didSelectRow(table, indexPath);
    const auto row = static_cast<std::size_t>(std::max(indexPath.row, 0));
    if (indexPath.section == kLocationSection) {
        pickCurrentCity();
    } else if (indexPath.section == kHotCitySection && row < hotCitys.size()) {
        const auto& [idText, text] = *std::next(hotCitys.begin(), static_cast<long>(row));
        // The map's key is the id as text, so it is turned back into a number for the parent
        // lookup.
        const std::int64_t id = ZPIntegerOfText(idText);
        selValue = text;
        selected = cityId = regionId(id);
        provinceId = parentOf(id);
    } else if (indexPath.section == kProvinceSection && row < regionIds.size()) {
        const std::int64_t id = regionIds[row];
        selValue = regions[id];
        selected = provinceId = regionId(id);
        if (showCity) {
            auto city = std::make_shared<QV_selectCity_QVVC>();
            city->parentName = selValue;
            // doSelect() later compares the city picker's selected with this parentId to recognise
            // a choice of the whole province.
            city->parentId = provinceId;
            city->showArea = showArea;
            city->didSelect = &QV_selectProvince_QVVC::doSelect;
            city->init();
            openLower(city);
            // Nothing is delivered yet: this picker stays open below the city picker, and
            // doSelect() finishes the job.
            return;
        }
    } else {
        return;
    }
    deliver();
    actionQuit();
}

// Tries cityName as it stands, then with each suffix, and takes the first name in the region
// table. For a located "X" listed as "X" plus the city suffix, the ids come from the longer name
// while selValue stays "X".
void QV_selectProvince_QVVC::pickCurrentCity() {
    selValue = cityName;
    const auto& names = QV_ZPConstant::sharedConstant().cityN();
    std::vector<std::string> candidates = {cityName};
    for (const char* key : kSelectProvinceSuffixKeys) candidates.push_back(cityName + localized(key));
    for (const auto& name : candidates) {
        if (auto found = names.find(name); found != names.end()) {
            cityId = regionId(found->second);
            provinceId = parentOf(found->second);
            return;
        }
    }
    if (cityName.empty() || cityName == localized(kSelectProvinceLocatingKey))
        selValue = localized(kSelectProvinceFailedKey);
    // A place the region table does not know has no ids.
    cityId = 0;
    provinceId = 0;
}

void QV_selectProvince_QVVC::doSelect(QV_selectCity_QVVC& picker) {
    actionQuit();
    // selValue still holds the province name set in didSelectRow(). With "A" there and "B" from
    // the city picker the result is "A-B"; when the whole province was picked, the picker's own
    // text replaces it.
    selValue = picker.selected == picker.parentId ? picker.selValue : selValue + "-" + picker.selValue;
    provinceId = picker.parentId;
    cityId = picker.cityId;
    areaId = picker.areaId;
    selected = picker.selected;
    deliver();
}

// Position updates and a pending lookup are ended before the base class closes the picker.
void QV_selectProvince_QVVC::actionQuit() {
    if (locationManager) locationManager->stopUpdatingLocation();
    if (geocoder_) geocoder_->cancelGeocode();
    QV_ZPRegionPicker::actionQuit();
}
