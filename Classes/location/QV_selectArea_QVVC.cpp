/*
 * Shows the lowest level of the region choice, where a tap ends the picking: the shared list code
 * finds the result, which is queued for the opener before the screen closes.
 */
#include "QV_selectArea_QVVC.h"

#include "QV_ZPConstant.h"

QV_selectArea_QVVC::QV_selectArea_QVVC() = default;
QV_selectArea_QVVC::~QV_selectArea_QVVC() = default;

void QV_selectArea_QVVC::init() {
    listChildren(QV_ZPConstant::sharedConstant().getArea(parentId));
    buildList(parentName);
}

int QV_selectArea_QVVC::numberOfRows(platform::TableView&, int) { return childListRows(); }

std::shared_ptr<platform::TableViewCell> QV_selectArea_QVVC::cellForRow(platform::TableView& table,
                                                                       const platform::IndexPath& indexPath) {
    return childListRow(table, indexPath, kFontSize, false);
}

void QV_selectArea_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPRegionPicker::didSelectRow(table, indexPath);
    // The returned id is not needed: selected and selValue already hold the district, or the city
    // for row 0.
    pickChild(indexPath.row);
    deliver();
    actionQuit();
}
