#include "QV_selectCountry_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_selectProvince_QVVC.h"

#include <algorithm>

QV_selectCountry_QVVC::QV_selectCountry_QVVC() = default;
QV_selectCountry_QVVC::~QV_selectCountry_QVVC() = default;

void QV_selectCountry_QVVC::init() {
    selected = provinceId = cityId = areaId = 0;
    buildList(localized("Quvo_selectCountry_QuvoVC_SelCountry"));
}

int QV_selectCountry_QVVC::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(QV_ZPConstant::sharedConstant().country_name().size());
}

std::shared_ptr<platform::TableViewCell> QV_selectCountry_QVVC::cellForRow(platform::TableView& table,
                                                                         const platform::IndexPath& indexPath) {
    const auto& names = QV_ZPConstant::sharedConstant().country_name();
    const auto row = static_cast<std::size_t>(std::max(indexPath.row, 0));
    return regionRow(table, indexPath, row < names.size() ? names[row] : std::string(), kFontSize, true,
                     row + 1 == names.size());
}

void QV_selectCountry_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPRegionPicker::didSelectRow(table, indexPath);
    auto& constants = QV_ZPConstant::sharedConstant();
    const auto row = static_cast<std::size_t>(std::max(indexPath.row, 0));
    if (row >= constants.country_name().size() || row >= constants.country_value().size()) return;
    selValue = constants.country_name()[row];
    selected = regionId(constants.country_value()[row]);
    if (showProvince) {
        auto province = std::make_shared<QV_selectProvince_QVVC>();
        province->parentName = selValue;
        province->parentId = selected;
        province->showCity = true;
        province->showArea = true;
        province->didSelect = &QV_selectCountry_QVVC::doSelect;
        province->init();
        openLower(province);
        return;
    }
    deliver();
    actionQuit();
}

void QV_selectCountry_QVVC::doSelect(QV_selectProvince_QVVC& picker) {
    selValue = picker.selected == picker.parentId ? picker.selValue : selValue + "." + picker.selValue;
    provinceId = picker.provinceId;
    cityId = picker.cityId;
    areaId = picker.areaId;
    selected = picker.selected;
    deliver();
    actionQuit();
}
