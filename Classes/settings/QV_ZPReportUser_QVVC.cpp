/*
 * Shows the reasons that fit the reported item as a card-like table and turns a tapped row into a
 * confirmed report. init() settles the kind from `user` and `isUrl`, copies the matching reasons
 * into `array` and sizes the table from them, so those inputs have to be in place before it runs.
 * A tap stores its row in `currentReason` and puts up `confirmSheet`, whose buttons lead to
 * cancelReason() or confirmReason(). Both take the sheet down first; only a confirm can call
 * `onReport` and leave the screen.
 */
#include "QV_ZPReportUser_QVVC.h"

#include "ImageView.h"
#include "Label.h"
#include "QV_CustomActionSheetView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"
#include "ZPHouseStyle.h"

namespace {

// The cells' text colour and the arrow's place from the table's right.
const platform::Color kReportTextColor = ZPHouseStyle::kBodyText;
constexpr double kReportArrowRight = 19;
constexpr double kReportLineY = 49.5;

} // namespace

QV_ZPReportUser_QVVC::QV_ZPReportUser_QVVC() : TGBaseViewController(kScreenDefaults) {}

// The record is looked at before the flag: one with a room id counts as a group even when `url` is
// true. A missing record, or one whose room fields are unset (read as 0 and ""), falls through to
// the flag.
QV_ZPReportUser_QVVC::Kind QV_ZPReportUser_QVVC::kindOf(const QV_ZPUserObject* reported, bool url) {
    if (reported && (reported->roomFlag.value_or(0) >= 1 || !reported->roomId.value_or("").empty()))
        return Kind::Group;
    return url ? Kind::WebPage : Kind::User;
}

const std::vector<QV_ZPReportUser_QVVC::Reason>& QV_ZPReportUser_QVVC::reasonsFor(Kind which) {
    // The three lists are built once, on the first call, and live until the program ends, so the
    // returned reference stays valid. The order here is the row order on screen.
    static const std::vector<Reason> user = {
        {100, "ZP_InappropriateContent"}, {101, "ZP_Pornography"},    {102, "ZP_Posting_illegal"},
        {103, "ZP_Gambling"},             {104, "ZP_PoliticalRumors"}, {105, "ZP_Nuisance"},
        {106, "ZP_Other_illegal_content"}, {120, "ZP_FraudToCheatMoney"}, {130, "ZP_HaveBeenStolen"},
        {140, "ZP_Infringement"},         {150, "ZP_ReleaseCounterfeitInformation"}};
    static const std::vector<Reason> group = {
        {200, "ZP_HaveGamblingBehavior"}, {210, "ZP_CheatedMoney"}, {220, "ZP_Harassment"}, {230, "ZP_SpreadRumors"}};
    static const std::vector<Reason> page = {
        {300, "ZPReport_WebFraud"},    {301, "ZPReport_WebPornography"}, {302, "ZPReport_WebViolence"},
        {303, "ZPReport_WebPolitical"}, {304, "ZPReport_WebPrivacy"},     {305, "ZPReport_WebInducedSharing"},
        {306, "ZPReport_WebRumour"},   {307, "ZPReport_WebGambling"}};
    switch (which) {
    case Kind::Group: return group;
    case Kind::WebPage: return page;
    case Kind::User: break;
    }
    // The user list is returned after the switch so that every path yields a list, even for a
    // value outside the named kinds.
    return user;
}

void QV_ZPReportUser_QVVC::init() {
    qv_heightHeader = standardHeaderHeight();
    setTitle(localized("Quvo_ZPUserInfo_QuvoVC_Report"));
    createHeadAndFoot();
    kind = kindOf(user.get(), isUrl);
    array = reasonsFor(kind);

    const auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    // The table is exactly as tall as its rows, which is why `array` has to be filled first: 4
    // group reasons give 4 * 55 = 220, 11 user reasons give 605.
    tableView = std::make_shared<platform::TableView>(
        platform::Rect(inset, kTableTop, platform::Screen::width() - 2 * inset, kRowHeight * double(array.size())),
        platform::TableViewStyle::Plain);
    tableView->setBackgroundColor(platform::Color::whiteColor());
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setClipsToBounds(true);
    tableView->setCornerRadius(factory.cardCornerRadius);
    tableView->setBorderColor(factory.cardBorderColor);
    tableView->setBorderWidth(factory.cardBorderWithd);
    tableView->setRowHeight(kRowHeight);
    const double tableWidth = tableView->frame().width();
    // Arrow and line are added here, once per cell built, so reuse does not stack further copies.
    // Only the width is captured: a table held by its own cell builder would keep itself alive.
    tableView->registerCellClass(kCellIdentifier, [tableWidth] {
        auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
        // Starting 19 from the right edge and 7 wide, the arrow leaves a gap of 12.
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(tableWidth - kReportArrowRight, 21, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed(kArrowImage));
        cell->contentView()->addSubview(arrow);
        auto line = std::make_shared<platform::View>(platform::Rect(0, kReportLineY, platform::Screen::width(), 0.5));
        line->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
        cell->contentView()->addSubview(line);
        cell->textLabel()->setFont(platform::Font::named("PingFangSC-Regular", 15));
        cell->textLabel()->setTextColor(kReportTextColor);
        return cell;
    });
    // shared_from_this() needs a shared_ptr that already owns the screen, so init() cannot be
    // called from the constructor.
    auto self = std::static_pointer_cast<QV_ZPReportUser_QVVC>(shared_from_this());
    tableView->setDataSource(self);
    tableView->setDelegate(self);
    qv_tableBody->addSubview(tableView);
}

int QV_ZPReportUser_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::TableViewCell> QV_ZPReportUser_QVVC::cellForRow(platform::TableView& table,
                                                                          const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(array.size())) return cell;
    // A longer reason takes a second line of its row.
    cell->textLabel()->setNumberOfLines(2);
    cell->textLabel()->setText(localized(array[static_cast<size_t>(indexPath.row)].key));
    return cell;
}

void QV_ZPReportUser_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    // The check comes before the cast to size_t, which would turn a negative row into a huge
    // index.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(array.size())) return;
    currentReason = array[static_cast<size_t>(indexPath.row)];
    // `confirmSheet` can hold one sheet only. One still showing is taken down before its pointer
    // is overwritten, or hideSheet() could no longer reach it.
    hideSheet();
    const double height = platform::Screen::statusBarHeight() > 20 ? kSheetHeightTall : kSheetHeight;
    const double width = view() ? view()->bounds().width() : platform::Screen::width();
    auto sheet = QV_CustomActionSheetView::initWithFrameWithTitle(platform::Rect(0, 0, width, height),
                                                                  localized("ZP_ConfirmReportInformation"));
    confirmSheet = sheet;
    // The screen owns the sheet and the sheet owns these blocks, so a strong capture would close a
    // cycle and neither would be freed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sheet->qv_cancelActionBlock = [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPReportUser_QVVC&>(*self).cancelReason();
    };
    sheet->qv_okActionBlock = [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPReportUser_QVVC&>(*self).confirmReason();
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
}

// Harmless when no sheet is up, which is the case on the first row tap.
void QV_ZPReportUser_QVVC::hideSheet() {
    if (confirmSheet) UIView_CustomAlertView::hideView(confirmSheet);
    confirmSheet.reset();
}

// `currentReason` keeps its value here; the next row tap overwrites it before a new sheet appears.
void QV_ZPReportUser_QVVC::cancelReason() { hideSheet(); }

void QV_ZPReportUser_QVVC::confirmReason() {
    hideSheet();
    // Without a handler or a chosen reason nothing is reported, and the screen stays with its
    // sheet closed.
    if (!onReport || !currentReason) return;
    // The screen may go with the opener's answer: keep it for the way out.
    auto self = shared_from_this();
    onReport(user, currentReason->reasonId);
    // The navigator is looked up after `onReport` has run, so a change the opener made to the
    // navigation counts.
    if (isUrl && !navigationController())
        doQuit();
    else
        actionQuit();
}
