/*
 * Lists a province's cities and either delivers the tapped row or passes a city on to the district
 * picker. In the second case nothing is delivered until doSelect has merged the district picker's
 * result into this picker's own fields.
 */
#include "QV_selectCity_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_selectArea_QVVC.h"
#include "RunLoop.h"

QV_selectCity_QVVC::QV_selectCity_QVVC() = default;
QV_selectCity_QVVC::~QV_selectCity_QVVC() = default;

void QV_selectCity_QVVC::init() {
    selected = provinceId = cityId = areaId = 0;
    listChildren(QV_ZPConstant::sharedConstant().getCity(parentId));
    buildList(parentName);
}

int QV_selectCity_QVVC::numberOfRows(platform::TableView&, int) { return childListRows(); }

std::shared_ptr<platform::TableViewCell> QV_selectCity_QVVC::cellForRow(platform::TableView& table,
                                                                       const platform::IndexPath& indexPath) {
    return childListRow(table, indexPath, kFontSize, showArea);
}

void QV_selectCity_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPRegionPicker::didSelectRow(table, indexPath);
    const auto city = pickChild(indexPath.row);
    if (city) cityId = regionId(*city);
    if (city && showArea) {
        auto area = std::make_shared<QV_selectArea_QVVC>();
        area->parentName = selValue;
        // The fields must be set before init(), which reads parentId for the rows and parentName
        // for the title.
        area->parentId = cityId;
        area->didSelect = &QV_selectCity_QVVC::doSelect;
        area->init();
        openLower(area);
        return;
    }
    deliver();
    // Closed a little later, so the pick shows first.
    std::weak_ptr<QV_ZPRegionPicker> weak = self();
    // The weak pointer lets the picker go if it is closed before the delay is over.
    platform::RunLoop::main().postAfter(kCloseDelaySeconds, [weak] {
        if (auto picker = weak.lock()) picker->actionQuit();
    });
}

void QV_selectCity_QVVC::doSelect(QV_selectArea_QVVC& picker) {
    // selValue still holds the city's name from the tap. City "A" with district "B" gives "A.B";
    // an unchanged parent id means the whole city and gives "A".
    selValue = picker.selected == picker.parentId ? picker.selValue : selValue + "." + picker.selValue;
    cityId = picker.parentId;
    areaId = selected = picker.selected;
    deliver();
    actionQuit();
}
