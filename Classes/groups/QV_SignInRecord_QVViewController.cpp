/*
 * Lists a room's sign-in records by letter, lets the user search and tick them, and sends the
 * ticked ones off for a prize exchange. A reply goes through listArrived, which keeps the flat
 * list for searching and has BMChineseSort group it for display. The table callbacks and recordAt
 * then read either the search result or the grouped sections, depending on isSearching(). Ticks
 * live in selectDataArray, apart from the rows, so scrolling, searching and reloading leave them
 * alone. redeemGiftMethod asks for confirmation, and sendExchange sends the selection and starts
 * over with a new list.
 */
#include "QV_SignInRecord_QVViewController.h"

#include "AppDelegateHooks.h"
#include "BMChineseSort.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ContentModification_QVView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"

#include <unicode/unistr.h>

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kRecordAvatarSide = 36;
constexpr double kRecordAvatarX = 16;
constexpr double kRecordAvatarY = 12;
// The avatar ends at 16 + 36 = 52, which leaves 8 points before the divider; the texts start 10
// points after it, at 70.
constexpr double kRecordDividerX = 60;
constexpr double kRecordConfirmHeight = 228;

platform::Color recordNameInk() { return ZPHouseStyle::kBodyText; }  // 58, 64, 76
platform::Color recordDaysInk() { return platform::Color::fromRgb(0x8F9CBB); }  // 143, 156, 187

// Reads a field as text whether the server sent a string or a number: 12 and "12" both give "12",
// and 12.7 gives "12". A missing key, null or another kind of value gives "", which callers treat
// as absent.
std::string recordText(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto at = record.find(key);
    if (at == record.end()) return {};
    if (at->is_string()) return at->get<std::string>();
    if (at->is_number_integer()) return std::to_string(at->get<int64_t>());
    if (at->is_number()) return std::to_string(static_cast<int64_t>(at->get<double>()));
    return {};
}

} // namespace

QV_SignInRecord_QVViewController::QV_SignInRecord_QVViewController()
    : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_SignInRecord_QVViewController::~QV_SignInRecord_QVViewController() = default;

// Call it once a shared_ptr owns the controller, since the callbacks and check boxes rely on
// weak_from_this() and shared_from_this(). isFrom is set before the view is asked for, and a
// second call returns at once.
void QV_SignInRecord_QVViewController::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = 3; // no pull controls
    setTitle(localized("ZPSignIn_Records"));
    (void)view();
}

// customView comes before the request, so the table has its final frame and the search field is in
// place when the records arrive.
void QV_SignInRecord_QVViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    QV_createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    view()->setBackgroundColor(style.globalBgColor);
    tableView->setBackgroundColor(style.globalBgColor);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    customView();
    requestData();
}

void QV_SignInRecord_QVViewController::customView() {
    const double width = platform::Screen::width();
    const double height = view()->bounds().height();
    // The strip kept free under the bottom bar. On a view 812 high with a tall status bar, the
    // bar's lower edge lies at 812 - 93 = 719.
    const double below = platform::Screen::statusBarHeight() > 20 ? 93 : 59;
    // On a very short view the bar stops at the header's lower edge instead of sliding over it;
    // the table's height then comes out as zero.
    const double barTop = std::max<double>(qv_heightHeader, height - below - kBottomBarHeight);
    auto bar = std::make_shared<platform::View>(Rect(0, barTop, width, kBottomBarHeight));
    bar->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    view()->addSubview(bar);
    redeemButton = std::make_shared<platform::Button>(
        Rect((width - kRedeemWidth) / 2, (kBottomBarHeight - kRedeemHeight) / 2, kRedeemWidth, kRedeemHeight));
    redeemButton->setBackgroundColor(redeemColor());
    redeemButton->setTitle(localized("ZPSignIn_ExchangePrizes"));
    redeemButton->setTitleColor(platform::Color::whiteColor());
    redeemButton->titleLabel()->setFont(platform::Font::systemFont(16));
    redeemButton->setCornerRadius(kRedeemHeight / 2);
    // The button sits in this controller's own view; the weak pointer avoids a cycle and turns a
    // late tap into nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    redeemButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_SignInRecord_QVViewController>(weak.lock())) self->redeemGiftMethod();
    });
    bar->addSubview(redeemButton);
    tableView->setFrame(Rect(0, qv_heightHeader, width, std::max(0.0, barTop - qv_heightHeader)));

    zproommembers::addSearchBar(*this, kSearchBarHeight);
    if (seekTextField) seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
}

// ---- the list ---------------------------------------------------------------------------------

void QV_SignInRecord_QVViewController::requestData() {
    // The reply hands over two JSON values, and the list is the second; the first is ignored.
    ZPServer::sharedServer().rooms().requestSignInDetailsListWithRoomId(
        roomId, reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            listArrived(array);
        }));
}

// Replaces the list and regroups it. listArray and lowerNames are filled side by side and must
// keep equal indexes, because the search matches on one and returns from the other. The sections
// stay empty until the grouping's callback fills them; recordAt and numberOfRows check their
// bounds and so cope with that interval.
void QV_SignInRecord_QVViewController::listArrived(const nlohmann::json& array) {
    listArray.clear();
    lowerNames.clear();
    indexArray.clear();
    letterResultArr.clear();
    if (array.is_array()) {
        for (const auto& record : array) {
            // The user id is what ticks and exchange entries are keyed by, so a record without one
            // could be neither picked nor told apart from another.
            if (!record.is_object() || recordUserId(record).empty()) {
                ZPLOG_WARN("sign-in records of {}: an entry without a user id; left out", roomId);
                continue;
            }
            listArray.push_back(record);
            lowerNames.push_back(lowerName(recordText(record, "nickName")));
        }
    } else if (!array.is_null()) {
        ZPLOG_WARN("sign-in records of {}: the list is no array; none shown", roomId);
    }
    // A search in progress is run again on the new records; otherwise the result rows would still
    // show the old ones.
    if (isSearching()) recordSearchArray = searchRecords(listArray, lowerNames, searchText());
    // Numbers the groupings so that a late one can be recognised. If lists 4 and 5 arrive in quick
    // succession, the callback of 4 finds the counter at 5 and drops its result.
    const int64_t generation = ++groupingGeneration_;
    // With nothing to sort, the empty table is shown directly. The counter has already gone up, so
    // an older grouping still under way can't put its rows back.
    if (listArray.empty()) {
        shownGeneration_ = generation;
        if (tableView) tableView->reloadData();
        return;
    }
    BMChineseSort::Elements elements(listArray.begin(), listArray.end());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("nickName"),
        [weak, generation](bool ok, std::optional<BMChineseSort::Elements>, std::optional<std::vector<std::string>> titles,
                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            auto self = std::static_pointer_cast<QV_SignInRecord_QVViewController>(weak.lock());
            // Stops when the controller is gone or a newer list has arrived; in both cases the
            // sections at hand no longer apply.
            if (!self || generation != self->groupingGeneration_) return;
            self->shownGeneration_ = generation;
            self->indexArray.clear();
            self->letterResultArr.clear();
            // Titles and sections are taken together or not at all. A failed grouping leaves both
            // empty, so the table shows no sections.
            if (ok && titles && sections) {
                self->indexArray = std::move(*titles);
                for (const auto& section : *sections) {
                    std::vector<nlohmann::json> rows;
                    // The sorter's elements are variants, and the rows need the JSON alternative;
                    // other kinds are passed over.
                    for (const auto& element : section)
                        if (const auto* record = std::get_if<nlohmann::json>(&element)) rows.push_back(*record);
                    self->letterResultArr.push_back(std::move(rows));
                }
            }
            if (self->tableView) self->tableView->reloadData();
        });
}

std::string QV_SignInRecord_QVViewController::recordUserId(const nlohmann::json& record) {
    return recordText(record, "userId");
}

// Lowercases through ICU so that letters beyond ASCII are handled too: "ÄNNE" becomes "änne".
// Names and search text both pass through here, which is what makes the search ignore case.
std::string QV_SignInRecord_QVViewController::lowerName(const std::string& name) {
    std::string lower;
    icu::UnicodeString::fromUTF8(name).toLower().toUTF8String(lower);
    return lower;
}

// Finds the lowered text anywhere in a name and keeps the order of the records: "LI" finds both
// "Alice" and "Li Na". An empty text would match every record, which is why textFieldDidChange
// tests for it first. The loop stops at the shorter of the two lists.
std::vector<nlohmann::json> QV_SignInRecord_QVViewController::searchRecords(const std::vector<nlohmann::json>& records,
                                                                           const std::vector<std::string>& lower,
                                                                           const std::string& text) {
    std::vector<nlohmann::json> found;
    const std::string wanted = lowerName(text);
    for (size_t i = 0; i < records.size() && i < lower.size(); ++i)
        if (lower[i].find(wanted) != std::string::npos) found.push_back(records[i]);
    return found;
}

// Lets the base class handle the edit first, then searches the full list afresh rather than the
// last result, so deleting a character brings names back. An emptied field clears the result, and
// the reload shows the letters again.
void QV_SignInRecord_QVViewController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    recordSearchArray.clear();
    if (!field.text().empty()) recordSearchArray = searchRecords(listArray, lowerNames, field.text());
    if (tableView) tableView->reloadData();
}

// ---- ticking ----------------------------------------------------------------------------------

bool QV_SignInRecord_QVViewController::isSelected(const std::string& userId) const {
    return std::any_of(selectDataArray.begin(), selectDataArray.end(),
                       [&](const nlohmann::json& record) { return recordUserId(record) == userId; });
}

// The one mapping from a table position to a record, used by the cells and the check boxes alike.
// Searching knows a single section, 0. The pointer leads into recordSearchArray or letterResultArr
// and is valid until that list next changes, so use it at once or copy the record. Null means
// there is no such row.
const nlohmann::json* QV_SignInRecord_QVViewController::recordAt(const platform::IndexPath& indexPath) const {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || indexPath.section < 0) return nullptr;
    if (isSearching()) return indexPath.section == 0 && row < recordSearchArray.size() ? &recordSearchArray[row] : nullptr;
    const auto section = static_cast<size_t>(indexPath.section);
    if (section >= letterResultArr.size() || row >= letterResultArr[section].size()) return nullptr;
    return &letterResultArr[section][row];
}

void QV_SignInRecord_QVViewController::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    // Undoes the packing done in cellForRow, section * kTagRows + row: section 2, row 5 comes back
    // from 2 * kTagRows + 5 by division and remainder. This works as long as a section has fewer
    // than kTagRows rows.
    const int tag = checkBox.tag();
    const auto* record = recordAt(isSearching() ? platform::IndexPath{0, tag % kTagRows}
                                                : platform::IndexPath{tag / kTagRows, tag % kTagRows});
    if (!record) return;
    const std::string id = recordUserId(*record);
    // Adds a copy of the record, so the pick outlives a reload or a new search. The isSelected
    // test keeps a person from being entered twice, and unticking someone who isn't picked erases
    // nothing.
    if (checked && !isSelected(id)) selectDataArray.push_back(*record);
    if (!checked)
        std::erase_if(selectDataArray, [&](const nlohmann::json& picked) { return recordUserId(picked) == id; });
}

// ---- the exchange -----------------------------------------------------------------------------

std::string QV_SignInRecord_QVViewController::exchangeRequest() const {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& record : selectDataArray) {
        const std::string count = recordText(record, "serialCount");
        data.push_back({{"userId", recordUserId(record)},
                        {"serialCount", count.empty() ? "0" : count},
                        {"nickName", record.value("nickName", nlohmann::json(""))}});
    }
    const nlohmann::json first = selectDataArray.empty() ? nlohmann::json::object() : selectDataArray.front();
    const nlohmann::json request = {
        {"roomId", recordText(first, "roomId")}, {"roomJid", recordText(first, "roomJid")}, {"data", data}};
    // Two-space indentation, with non-ASCII names left as they are. The replace handler puts
    // U+FFFD in place of invalid UTF-8; with the library's default handler dump() would throw on
    // such a nickname.
    return request.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Sends nothing by itself: it opens a dialog, and the exchange starts from the dialog's answer.
// With nobody ticked the user gets a hint instead.
void QV_SignInRecord_QVViewController::redeemGiftMethod() {
    if (selectDataArray.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPSignIn_PickSomeone"));
        return;
    }
    const double width = platform::Screen::width();
    // Leaves 20 points on both sides and centres the dialog vertically; on a screen 375 wide it is
    // 335 by 228.
    auto confirm = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        Rect(20, (platform::Screen::height() - kRecordConfirmHeight) / 2, width - 40, kRecordConfirmHeight),
        localized("ZPSignIn_ConfirmTitle"), localized("ZPSignIn_ConfirmText"), false, false);
    // The dialog owns these two callbacks, so holding it strongly inside them would keep it alive
    // after it is hidden.
    std::weak_ptr<QV_ContentModification_QVView> weakConfirm = confirm;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirm->closeBlock = [weakConfirm] {
        if (auto shown = weakConfirm.lock()) UIView_CustomAlertView::hideView(shown);
    };
    confirm->selectActionBlock = [weakConfirm, weak](long index, const std::optional<std::string>&) {
        // The dialog is hidden whatever the choice; index 1 alone goes on to the exchange, and
        // then only if the controller still exists.
        if (auto shown = weakConfirm.lock()) UIView_CustomAlertView::hideView(shown);
        auto self = std::static_pointer_cast<QV_SignInRecord_QVViewController>(weak.lock());
        if (self && index == 1) self->sendExchange();
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(confirm, UIView_CustomAlertView::kModeFromTop,
                                                                           nullptr, 0.5, false);
}

void QV_SignInRecord_QVViewController::sendExchange() {
    // Checked again because the dialog lies between the first check and this call, and an empty
    // request would have neither a room nor people.
    if (selectDataArray.empty()) return;
    ZPServer::sharedServer().rooms().requestExchangeGiftWithData(
        exchangeRequest(), reply().onStart([this] { startWaiting(); }).onOk([this] {
            // The ticks are dropped here, in the success handler, and not when the request goes
            // out, so until then the selection stays as the user made it.
            stopWaiting();
            AppDelegateHooks::shared().showAlert(localized("ZPSignIn_ExchangeDone"));
            // Redeemed: nobody stays ticked for a second exchange.
            selectDataArray.clear();
            for (const auto& box : checkBoxArr) box->setChecked(false);
            // Fetches the list anew so that the rows show the server's state after the exchange.
            requestData();
        }));
}

// ---- the table --------------------------------------------------------------------------------

int QV_SignInRecord_QVViewController::numberOfSections(platform::TableView&) {
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_SignInRecord_QVViewController::numberOfRows(platform::TableView&, int section) {
    if (isSearching()) return static_cast<int>(recordSearchArray.size());
    if (section < 0 || static_cast<size_t>(section) >= letterResultArr.size()) return 0;
    return static_cast<int>(letterResultArr[static_cast<size_t>(section)].size());
}

double QV_SignInRecord_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

double QV_SignInRecord_QVViewController::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

// Search results share one heading in place of the letters.
std::shared_ptr<platform::View> QV_SignInRecord_QVViewController::viewForHeader(platform::TableView&, int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<size_t>(section)]);
}

// The letter index would point to sections that don't exist while searching, so it is empty then.
std::vector<std::string> QV_SignInRecord_QVViewController::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

std::shared_ptr<platform::TableViewCell> QV_SignInRecord_QVViewController::cellForRow(platform::TableView&,
                                                                                    const platform::IndexPath& indexPath) {
    // A new row every time: the boxes are the rows' own.
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::whiteColor());
    const auto* record = recordAt(indexPath);
    // A position without a record, for example while a new grouping is awaited, gets a blank white
    // row.
    if (!record) return cell;
    const auto& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    auto content = cell->contentView();

    auto avatar = std::make_shared<platform::ImageView>(Rect(kRecordAvatarX, kRecordAvatarY, kRecordAvatarSide, kRecordAvatarSide));
    // Half of the 36-point side gives a radius of 18, which makes the avatar round.
    UIView_QV_HeaderRadius::headRadiusWithAngle(*avatar, kRecordAvatarSide / 2);
    content->addSubview(avatar);
    const std::string name = recordText(*record, "nickName");
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(recordUserId(*record), name, avatar);

    auto line = std::make_shared<platform::View>(Rect(0, kRowHeight - style.cardBorderWithd, width, style.cardBorderWithd));
    line->setBackgroundColor(style.cardBorderColor);
    content->addSubview(line);
    auto divider = std::make_shared<platform::View>(Rect(kRecordDividerX, 0, style.cardBorderWithd, kRowHeight));
    divider->setBackgroundColor(style.globalBgColor);
    content->addSubview(divider);

    const double textX = kRecordDividerX + 10;
    // On a screen 375 wide the text runs from 70 to 335; the 40 points on the right are kept for
    // the check box.
    auto nameLabel = std::make_shared<platform::Label>(Rect(textX, 10, std::max(0.0, width - 40 - textX), 20));
    nameLabel->setFont(platform::Font::systemFont(15));
    nameLabel->setTextColor(recordNameInk());
    nameLabel->setText(name);
    content->addSubview(nameLabel);
    auto days = std::make_shared<platform::Label>(Rect(textX, 30, std::max(0.0, width - 40 - textX), 20));
    days->setFont(platform::Font::systemFont(14));
    days->setTextColor(recordDaysInk());
    std::string count = recordText(*record, "serialCount");
    std::string daysText = localized("ZPSignIn_DaysInARow");
    // Puts the count into the first placeholder of the text; a record without a count shows 0.
    if (const auto at = daysText.find("%@"); at != std::string::npos) daysText.replace(at, 2, count.empty() ? "0" : count);
    days->setText(daysText);
    content->addSubview(days);

    auto box = QCheckBox::initWithDelegate(std::static_pointer_cast<QV_SignInRecord_QVViewController>(shared_from_this()));
    box->setFrame(Rect(width - kBoxInset, kBoxTop, kBoxSide, kBoxSide));
    // Packs section and row into one number for didSelectedCheckBox and didSelectRow. While
    // searching the section is 0, so the tag is simply the row.
    box->setTag(indexPath.section * kTagRows + indexPath.row);
    // The tick follows the selection, kept by user id across scrolling.
    box->setChecked(isSelected(recordUserId(*record)));
    content->addSubview(box);
    // Rows are made anew, so the list would grow with scrolling. Boxes no longer inside a view are
    // dropped here, and what remains is what didSelectRow searches.
    std::erase_if(checkBoxArr, [](const std::shared_ptr<QCheckBox>& old) { return !old->superview(); });
    checkBoxArr.push_back(box);
    return cell;
}

// A tap anywhere on the row flips its check box, found by the same tag that cellForRow gave it.
// Boxes without a parent view are skipped, and without a match nothing changes. The row is
// deselected first so that its highlight doesn't stay.
void QV_SignInRecord_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const int tag = indexPath.section * kTagRows + indexPath.row;
    for (const auto& box : checkBoxArr)
        if (box->tag() == tag && box->superview()) {
            box->setChecked(!box->checked());
            return;
        }
}
