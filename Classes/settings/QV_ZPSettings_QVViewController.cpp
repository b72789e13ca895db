#include "QV_ZPSettings_QVViewController.h"

#include "Font.h"
#include "Label.h"
#include "QV_BlackList_QVController.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "ZPNavigation.h"

namespace {

constexpr const char* kPrivacyRowKeys[QV_ZPSettings_QVViewController::kRowCount] = {"ZPSettings_Encrypt", "ZP_Vibration",
                                                                                    "ZP_BlackList"};

} // namespace

void QV_ZPSettings_QVViewController::init() {
    if (initialised_) return;
    initialised_ = true;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    isFrom = -1; // no pull controls
    setTitle(localized("ZP_PrivacySettings"));
    (void)view();
    QV_createHeadAndFoot();
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->reloadData();
}

int QV_ZPSettings_QVViewController::numberOfRows(platform::TableView&, int) { return kRowCount; }

std::shared_ptr<platform::TableViewCell> QV_ZPSettings_QVViewController::cellForRow(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("ZPSC");
    if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, "ZPSC");
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::whiteColor());
    if (indexPath.row >= 0 && indexPath.row < kRowCount) {
        auto label = cell->textLabel();
        label->setFont(platform::Font::named("PingFangSC-Regular", 15));
        label->setTextColor(platform::Color::fromRgb(0x3A404C));
        label->setText(localized(kPrivacyRowKeys[indexPath.row]));
    }
    return cell;
}

double QV_ZPSettings_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

void QV_ZPSettings_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.row != kBlackListRow) return;
    auto blackList = std::make_shared<QV_BlackList_QVController>();
    blackList->init();
    ZPNavigation::push(blackList);
}
