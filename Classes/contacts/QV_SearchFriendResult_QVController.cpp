/*
 * Sends one people search when its view loads and shows the reply as a table or as a centred
 * picture. searchReq passes the rows to resultsCame, which merges them into array and then picks
 * the view to show. array is the single source for the table: row count, cell content and tapped
 * person are all read from it by row index. A tap also works out, from the keyword and the tapped
 * row, which add type the profile page receives.
 */
#include "QV_SearchFriendResult_QVController.h"

#include "ImageView.h"
#include "Log.h"
#include "QV_SearchData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"

#include <algorithm>

using platform::Rect;

int QV_fromAddTypeForResult(const nlohmann::json& result, const std::string& keyword) {
    constexpr int kFoundByNickname = 5;
    constexpr int kFoundOtherwise = 4;
    // std::string::find reports an empty text as found at position 0, so without this check an
    // empty keyword would give 5 for every result.
    if (keyword.empty()) return kFoundOtherwise;
    const std::string nickname = ZPStringOrEmpty(ZPValueIn(result, "nickname"));
    // The keyword "an" is found in "Diana" and gives 5; it is not found in "Ann", because of the
    // capital letter, and gives 4. A result without a nickname also gives 4.
    return nickname.find(keyword) != std::string::npos ? kFoundByNickname : kFoundOtherwise;
}

void QV_mergeSearchResults(nlohmann::json& array, const nlohmann::json& reply, long page) {
    // Rows are gathered apart first, so the list changes only after the whole reply has been read.
    // On page 0 a reply of [a, 3, b] leaves [a, b]; a page 1 reply of [c] then makes it [a, b, c].
    nlohmann::json rows = nlohmann::json::array();
    if (reply.is_array()) {
        for (const auto& row : reply) {
            if (row.is_object())
                rows.push_back(row);
            else
                ZPLOG_WARN("user search: a result that is no dictionary was dropped");
        }
    } else if (!reply.is_null()) {
        // Null counts as a plain empty reply and is not logged. Any other non-list, such as an
        // object, is logged; on page 0 it still empties the list.
        ZPLOG_WARN("user search: a reply without a list of results was read as empty");
    }
    if (page == 0) {
        array = std::move(rows);
        return;
    }
    // push_back throws on a JSON object or text, so anything but a list is replaced before rows
    // are added.
    if (!array.is_array()) array = nlohmann::json::array();
    for (auto& row : rows) array.push_back(std::move(row));
}

QV_SearchFriendResult_QVController::QV_SearchFriendResult_QVController() : TGBaseViewController(kScreenDefaults) {}
QV_SearchFriendResult_QVController::~QV_SearchFriendResult_QVController() = default;

std::string QV_SearchFriendResult_QVController::keyword() const {
    // A missing search or name gives an empty keyword, which makes every tapped result a 4.
    return search && search->name ? *search->name : std::string();
}

void QV_SearchFriendResult_QVController::init() {
    setTitle(localized(kTitleKey));
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
}

void QV_SearchFriendResult_QVController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const Rect bounds = view()->bounds();
    // The table fills the space under the header. With a header of 64 and a view 667 high it
    // starts at 64 and is 603 high; the height never drops below 0.
    const double top = std::max(0, qv_heightHeader);
    tableView = std::make_shared<platform::TableView>(Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)),
                                                      platform::TableViewStyle::Plain);
    tableView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    // The page is its own data source and delegate. shared_from_this() requires that a shared_ptr
    // already owns it when the view loads.
    auto self = std::static_pointer_cast<QV_SearchFriendResult_QVController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    view()->addSubview(tableView);
    // Comes last because resultsCame uses tableView without a null check.
    searchReq();
}

void QV_SearchFriendResult_QVController::searchReq() {
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this](const nlohmann::json&, const nlohmann::json& rows) { resultsCame(rows); });
    ZPServer::sharedServer().friends().nearbyUser(search, false, 0, 0, static_cast<int>(page), answer);
}

void QV_SearchFriendResult_QVController::showEmptyView() {
    // Takes away an earlier empty view first, so repeated empty results do not stack up.
    if (emptyView) emptyView->removeFromSuperview();
    const Rect bounds = view()->bounds();
    const double top = std::max(0, qv_heightHeader);
    emptyView = std::make_shared<platform::View>(Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
    auto image = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kEmptyImage));
    const platform::Size size = image->image() ? image->image()->size() : platform::Size(0, 0);
    // Centres the picture at its own size: 100 by 80 in an area of 375 by 603 lands at x 137.5, y
    // 261.5. A missing image has size 0 by 0 and leaves the area blank.
    image->setFrame(Rect((emptyView->bounds().width() - size.width) / 2, (emptyView->bounds().height() - size.height) / 2,
                         size.width, size.height));
    emptyView->addSubview(image);
    view()->addSubview(emptyView);
    // resultsCame has to undo this when rows arrive.
    if (tableView) tableView->setHidden(true);
}

// ---- table -----------------------------------------------------------------------------------

int QV_SearchFriendResult_QVController::numberOfRows(platform::TableView&, int) {
    // size() is 1 for a JSON number or text, so the type check keeps such a value from counting as
    // a row.
    return array.is_array() ? static_cast<int>(array.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> QV_SearchFriendResult_QVController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    // An index outside the list returns the cell without new content; a failed dequeue returns
    // null.
    if (!cell || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return cell;
    const nlohmann::json& result = array[static_cast<size_t>(indexPath.row)];
    const std::string nickname = ZPStringOrEmpty(ZPValueIn(result, "nickname"));
    cell->setTitle(nickname);
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->setIsSmall(true);
    cell->setLineDisplayOrHidden(indexPath);
    // The id goes to the avatar call as the JSON value it came as, while the profile page below
    // gets it as text.
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(ZPValueIn(result, "userId"), nickname, cell->headImageView);
    return cell;
}

void QV_SearchFriendResult_QVController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return;
    const nlohmann::json& result = array[static_cast<size_t>(indexPath.row)];
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = ZPTextOrJson(ZPValueIn(result, "userId"));
    profile->qv_fromAddType = QV_fromAddTypeForResult(result, keyword());
    profile->init();
    ZPNavigation::push(profile);
}

// ---- server results --------------------------------------------------------------------------

void QV_SearchFriendResult_QVController::resultsCame(const nlohmann::json& reply) {
    // The waiting state begun in searchReq ends here, before either view is shown.
    stopWaiting();
    QV_mergeSearchResults(array, reply, page);
    // Tests the merged list, not the reply, so an empty later page would leave earlier rows on
    // screen.
    if (!array.empty()) {
        if (emptyView) emptyView->removeFromSuperview();
        emptyView.reset();
        tableView->setHidden(false);
        tableView->reloadData();
    } else {
        showEmptyView();
    }
}
