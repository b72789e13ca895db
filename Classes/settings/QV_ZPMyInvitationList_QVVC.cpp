/*
 * Loads the invited users page by page and shows each in a reusable cell. A reply is merged into
 * dataArr, which the table callbacks read, and each cell is filled from its entry together with
 * the set of friend ids, which decides the state of its button. A tap travels from the cell
 * through its weak delegate back to the screen, which looks the entry up again by row and pushes
 * the profile page.
 */
#include "QV_ZPMyInvitationList_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "NSDate+Extend.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TableView.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Invite.h"
#include "ZPServer.h"
#include "ZPTableView.h"

namespace {

using platform::Rect;

// The cell rounds the avatar and the button by half of these sizes, which makes a circle of the
// one and a pill of the other.
constexpr double kInvitedAvatarSide = 35;
constexpr double kInvitedAddWidth = 76;
constexpr double kInvitedAddHeight = 28;

} // namespace

// ---- an invited user ----------------------------------------------------------------------

QV_ZPHaveInverted_QVCell::QV_ZPHaveInverted_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = platform::Screen::width();
    const double height = QV_ZPMyInvitationList_QVVC::kRowHeight;
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // In the 55-high row the avatar sits at y = (55 - 35) / 2 = 10 and ends at x = 51, ten short
    // of the texts at 61. On a 390-wide screen the texts end at 284 and the button starts at 298.
    headImgView = std::make_shared<platform::ImageView>(
        Rect(16, (height - kInvitedAvatarSide) / 2, kInvitedAvatarSide, kInvitedAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImgView, kInvitedAvatarSide / 2);
    contentView()->addSubview(headImgView);
    nickNameL = std::make_shared<platform::Label>(Rect(61, 8, width - 61 - kInvitedAddWidth - 30, 20));
    nickNameL->setFont(platform::Font::systemFont(15));
    contentView()->addSubview(nickNameL);
    timeL = std::make_shared<platform::Label>(Rect(61, 30, width - 61 - kInvitedAddWidth - 30, 16));
    timeL->setFont(platform::Font::systemFont(12));
    timeL->setTextColor(platform::Color::fromRgb(0x999999));
    contentView()->addSubview(timeL);
    addBtn = std::make_shared<platform::Button>(
        Rect(width - 16 - kInvitedAddWidth, (height - kInvitedAddHeight) / 2, kInvitedAddWidth, kInvitedAddHeight));
    addBtn->setTitleColor(platform::Color::whiteColor());
    addBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    UIView_QV_HeaderRadius::radiusWithAngle(*addBtn, kInvitedAddHeight / 2);
    // indexPath is read at the moment of the tap, so a reused cell reports the row it shows now,
    // not the one it was made for.
    addBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (auto d = delegate.lock()) d->QV_ZPHaveInverted_QVCellDidClickAddFriendBtn(*this, *addBtn, indexPath);
    });
    contentView()->addSubview(addBtn);
}

// Cells are reused, so the nickname, the date and the button's state, title and colour are set on
// each call, whichever way the entry turns out.
void QV_ZPHaveInverted_QVCell::setDataDic(const nlohmann::json& user, const std::set<std::string>& friendIds) {
    dataDic = user;
    const std::string userId = zppromotion::textOf(user, "inviteUserId");
    const std::string nickname = zppromotion::textOf(user, "nickName");
    if (!userId.empty())
        ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(userId, nickname, headImgView);
    nickNameL->setText(nickname);
    // Only a numeric time is formatted; a missing one, or one sent as text, leaves the date blank.
    const auto time = user.is_object() ? user.find("inviteCreateTime") : user.end();
    timeL->setText(user.is_object() && time != user.end() && time->is_number()
                       ? NSDate_Extend::stringWithTimestamp(time->get<double>(), "yyyy.MM.dd")
                       : std::string());
    // textOf() turns a numeric id into its decimal text, so 42 and "42" both match a friend id of
    // "42". An entry without an id never counts as added.
    const bool added = !userId.empty() && friendIds.count(userId) != 0;
    addBtn->setEnabled(!added);
    addBtn->setTitle(localized(added ? "ZPPromotion_Added" : "ZPPromotion_AddFriend"));
    addBtn->setBackgroundColor(added ? platform::Color::fromRgb(0xD9D9D9) // 217, 217, 217
                                     : QV_SkinManage::sharedInstance().themeColor());
}

// ---- the screen ---------------------------------------------------------------------------

QV_ZPMyInvitationList_QVVC::QV_ZPMyInvitationList_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPMyInvitationList_QVVC::~QV_ZPMyInvitationList_QVVC() = default;

void QV_ZPMyInvitationList_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    // These settings come before view() at the end, because loading the view runs viewDidLoad(),
    // and that already sends the first request.
    isFrom = 0;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZPPromotion_MyInvitations"));
    setEmptyText("ZPEmpty_Invitations", "ZPEmpty_InvitationsHint");
    (void)view();
}

void QV_ZPMyInvitationList_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    tableView->setBackgroundColor(platform::Color::fromRgb(0xE0EEEE)); // 224, 238, 238
    tableView->setRowHeight(kRowHeight);
    tableView->registerCellClass(QV_ZPHaveInverted_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPHaveInverted_QVCell>(); });
    QV_getServerData();
    // The local friend list may be absent and may hold null entries; both are passed over. Cells
    // look ids up in this set when they are filled, so someone befriended while the screen is open
    // is not in it.
    if (const auto friends = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal())
        for (const auto& person : *friends)
            if (person) myFriendIdArr.insert(person->userId);
}

// Asks for the page in _page, with a negative number taken as 0. Without a signed-in user the id
// sent is empty.
void QV_ZPMyInvitationList_QVVC::QV_getServerData() {
    _isLoading = true;
    startWaiting();
    const auto& me = ZPServer::sharedServer().myself;
    ZPServer::sharedServer().invite().FindUserInviteMemberWithUserId(
        me ? me->userId : std::string(), std::max(0, _page), quietReply().onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            QV_stopLoading();
            // The merge must precede the reload, since the reload asks numberOfRows() and
            // cellForRow() for what dataArr then holds. Page 0 replaces the list and later pages
            // extend it.
            zppromotion::applyPage(dataArr, dict);
            tableView->reloadData();
        }));
}

int QV_ZPMyInvitationList_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(dataArr.size()); }

double QV_ZPMyInvitationList_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

double QV_ZPMyInvitationList_QVVC::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPMyInvitationList_QVVC::viewForHeader(platform::TableView&, int) {
    auto header = std::make_shared<platform::View>(Rect(0, 0, platform::Screen::width(), kSectionHeaderHeight));
    header->setBackgroundColor(platform::Color::fromRgb(0xF5F5F5)); // 245, 245, 245
    auto label = std::make_shared<platform::Label>(Rect(16, 0, 100, kSectionHeaderHeight));
    label->setText(localized("ZPPromotion_MyInvitations"));
    label->setFont(platform::Font::named("PingFangSC-Medium", 14));
    label->setTextColor(platform::Color::fromRgb(0x999999)); // 153, 153, 153
    header->addSubview(label);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_ZPMyInvitationList_QVVC::cellForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPHaveInverted_QVCell>(
        table.dequeueReusableCell(QV_ZPHaveInverted_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPHaveInverted_QVCell>();
    QV_doAutoScroll(indexPath);
    // A row outside the list gets its cell back unfilled instead of an out-of-range read.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr.size()) return cell;
    // The row and the delegate are set on every pass: a reused cell still carries the row it had
    // before, and its button would report that one.
    cell->indexPath = indexPath;
    cell->delegate = std::static_pointer_cast<QV_ZPMyInvitationList_QVVC>(shared_from_this());
    cell->setDataDic(dataArr[static_cast<size_t>(indexPath.row)], myFriendIdArr);
    return cell;
}

void QV_ZPMyInvitationList_QVVC::QV_ZPHaveInverted_QVCellDidClickAddFriendBtn(QV_ZPHaveInverted_QVCell&,
                                                                             platform::Button&,
                                                                             const platform::IndexPath& indexPath) {
    // The path comes from the cell and the list may have been replaced by a shorter one since the
    // cell was filled, so the row is checked again.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr.size()) return;
    const std::string userId = zppromotion::textOf(dataArr[static_cast<size_t>(indexPath.row)], "inviteUserId");
    if (userId.empty()) return;
    auto page = std::make_shared<QV_ZPUserInfo_QVVC>();
    // The id and the origin are set before init(), so that they are there when the page sets
    // itself up.
    page->qv_userId = userId;
    page->qv_fromAddType = 6;
    page->init();
    ZPNavigation::push(page, true);
}
