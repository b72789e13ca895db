/*
 * Drives the add-friend page from a list of row records: init makes them, and the table methods
 * read them back for the counts and the cells' content. items is an empty array until init has
 * run. Once the view loads, the page asks for the user's profile and builds its table; the reply
 * stores the user and reloads, which makes the account header anew. Row taps, the QR icon and the
 * search row's return key each lead to a method that opens the next screen. Callbacks hold the
 * page weakly, so a late one does nothing once the page is gone.
 */
#include "QV_AddFriend_QVController.h"

#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_SearchData.h"
#include "QV_SearchFriendResult_QVController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPAddressBook.h"
#include "ZPCardRows.h"
#include "ZPContactsNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kAddFriendAccountColor = ZPHouseStyle::kCaptionGrey;

// The title serves two uses: cellForRow shows it as the title or, on the search row, as the text
// field's placeholder.
nlohmann::json addFriendRow(const char* icon, const std::string& title, const std::string& content, uint64_t type,
                            uint64_t round) {
    // Each inner pair starts with a string, which is what makes nlohmann::json read the nested
    // list as an object and not as an array.
    return {{QV_AddFriend_QVController::kIconField, icon},
            {QV_AddFriend_QVController::kTitleField, title},
            {QV_AddFriend_QVController::kContentField, content},
            {QV_AddFriend_QVController::kTypeField, type},
            {QV_AddFriend_QVController::kRoundField, round}};
}

// The account the header shows: the account id the user set or, as the
// sign-in records it for a user who set none, the user id. A profile reply
// without an account leaves the record's account empty.
std::string addFriendAccountOf(const QV_ZPUserObject& user) {
    const auto& account = user.profile().account;
    const std::string text = ZPIsMissing(account) ? std::string() : ZPTextOrJson(account);
    return text.empty() ? user.userId : text;
}

} // namespace

QV_AddFriend_QVController::QV_AddFriend_QVController() : TGBaseViewController(kScreenDefaults) {}
QV_AddFriend_QVController::~QV_AddFriend_QVController() = default;

nlohmann::json QV_AddFriend_QVController::itemsForConfiguration() {
    const auto& config = ZPServer::sharedServer().config;
    // Only the value 1 picks the user name text; any other value, or no configuration yet, gives
    // the phone text. init reads this once, so a configuration that arrives later does not change
    // the rows on show.
    const bool byName = config && ZPInteger(config->regeditPhoneOrName) == 1;
    const std::string placeholder = localized(byName ? "Quvo_UserName_Quvo" : "ZPBinding_PhoneRow");
    // The order matters: viewForHeader and didSelectRow go by section and row number, not by the
    // record, so a row added or moved here needs the same change there.
    return nlohmann::json::array(
        {nlohmann::json::array({addFriendRow("icon_search", placeholder, "", QV_AddFriend_QVCell::kSearchRow,
                                             QV_CardStyle_QVCell::kRoundSingle)}),
         nlohmann::json::array(
             {addFriendRow("QV_addressbook_phone_contact", localized("ZPUserSearch_PhoneContacts"),
                           localized("ZPUserSearch_PhoneContactsDetail"),
                           QV_AddFriend_QVCell::kLinkRow, QV_CardStyle_QVCell::kRoundFirst),
              addFriendRow("QV_addressbook_invitefriend", localized("ZPUserSearch_InviteFriends"),
                           localized("ZPUserSearch_InviteFriendsDetail"),
                           QV_AddFriend_QVCell::kLinkRow, QV_CardStyle_QVCell::kRoundLast)})});
}

void QV_AddFriend_QVController::init() {
    items = itemsForConfiguration();
    setTitle(localized(kTitleKey));
    // The page brings its own table, made in setupTable; the flag is set before createHeadAndFoot
    // runs.
    qv_isNotCreateqv_tableBody = true;
    createHeadAndFoot();
}

void QV_AddFriend_QVController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    getCurrentUserInfo();
    setupTable();
}

void QV_AddFriend_QVController::getCurrentUserInfo() {
    auto shared = QV_ZPUserObject::sharedUserInstance();
    if (!shared) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Set before the request goes out, so that the reply finds it. The shared user object holds
    // this callback and can outlive the page, hence the weak pointer.
    shared->setComplete([weak](int status, const nlohmann::json&, const ZPConnectionError*) {
        auto self = std::static_pointer_cast<QV_AddFriend_QVController>(weak.lock());
        // After any status but 0 the page keeps the user it had; with none, the account line is
        // shown with nothing filled in.
        if (!self || status != 0) return;
        self->user = QV_ZPUserObject::sharedUserInstance();
        // The request starts before setupTable runs, so a very early reply may find no table.
        // Nothing is lost then, as the table reads user when it first asks for its header.
        if (self->tableView) self->tableView->reloadData();
    });
    shared->getCurrentUser();
}

void QV_AddFriend_QVController::setupTable() {
    const Rect bounds = view()->bounds();
    // The table starts below the page's header and takes the rest: with a view 667 high and a
    // header of 64 it gets 603. A negative header height counts as 0.
    const double top = std::max(0, qv_heightHeader);
    tableView = std::make_shared<platform::TableView>(
        Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)), platform::TableViewStyle::Grouped);
    tableView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // cellForRow makes no cells itself; it depends on this registration under the same identifier.
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_AddFriend_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    // shared_from_this needs a shared_ptr that already owns the page, so this cannot move into the
    // constructor.
    auto self = std::static_pointer_cast<QV_AddFriend_QVController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    view()->addSubview(tableView);
}

void QV_AddFriend_QVController::searchFriend(const std::string& keyword) {
    auto search = std::make_shared<QV_SearchData>();
    search->sex = QV_SearchData::kAnySex;
    search->name = keyword;
    search->minAge = 0;
    search->maxAge = 0;
    auto results = std::make_shared<QV_SearchFriendResult_QVController>();
    // The criteria are assigned before init, so the results page has them from its start.
    results->search = search;
    results->init();
    ZPNavigation::push(results);
}

void QV_AddFriend_QVController::addressBookAction() {
    auto book = ZPAddressBook::sharedInstance();
    auto screen = std::make_shared<QV_ZPAddressBook_QVVC>();
    // Fetched before updateUnread below marks the contacts as seen; in the other order the new
    // screen would be handed the list after it had been cleared.
    screen->abUreadArr = book->doFetchUnread();
    screen->init();
    ZPNavigation::push(screen);
    // Seen as soon as the screen opens: the red dots clear.
    if (!book->updateUnread()) ZPLOG_WARN("add friend: the phone contacts stay unread");
    // Posted even when the update failed, so observers are told to refresh in both cases.
    platform::post(zpcontacts::kRefreshAddressBookNotification);
}

void QV_AddFriend_QVController::inviteFriend() {
    auto screen = std::make_shared<QV_ZPInviteAddressBook_QVVC>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_AddFriend_QVController::clickQrImage() {
    // A tap before the profile has come still opens the card, with an empty id and name.
    presentViewController(user ? QV_QRCode_QVViewController::userCard(user->userId, user->userNickname)
                               : QV_QRCode_QVViewController::userCard("", ""),
                          false);
}

// ---- table -----------------------------------------------------------------------------------

const nlohmann::json* QV_AddFriend_QVController::rowAt(const platform::IndexPath& indexPath) const {
    return ZPCardRowAt(items, indexPath);
}

int QV_AddFriend_QVController::numberOfSections(platform::TableView&) { return ZPCardSectionCount(items); }

int QV_AddFriend_QVController::numberOfRows(platform::TableView&, int section) { return ZPCardRowCount(items, section); }

std::shared_ptr<platform::TableViewCell> QV_AddFriend_QVController::cellForRow(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    const nlohmann::json* row = rowAt(indexPath);
    // An index without a record gets the cell back as it was dequeued, with nothing set on it.
    if (!cell || !row) return cell;
    const auto type = static_cast<uint64_t>(ZPInteger(ZPValueIn(*row, kTypeField)));
    // A reused cell still carries its former row, so type, rounding, picture, texts and hook are
    // all written again below.
    cell->setType(type);
    cell->setBgRoundType(static_cast<uint64_t>(ZPInteger(ZPValueIn(*row, kRoundField))));
    cell->iconImageView->setImage(QV_SkinManage::imageNamed(ZPStringOrEmpty(ZPValueIn(*row, kIconField))));
    cell->contentLabel->setText(ZPStringOrEmpty(ZPValueIn(*row, kContentField)));
    const std::string title = ZPStringOrEmpty(ZPValueIn(*row, kTitleField));
    if (type == QV_AddFriend_QVCell::kSearchRow) {
        cell->titleLabel->setText("");
        cell->textField->setPlaceholder(title);
        cell->textField->setReturnKeyType(platform::ReturnKeyType::Search);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // The page holds the table, the table its cells and a cell this hook; a strong pointer to
        // the page would close the circle and keep them all alive.
        cell->onTextFieldReturnKeyPress = [weak](QV_AddFriend_QVCell&, platform::TextField& field) {
            if (auto self = std::static_pointer_cast<QV_AddFriend_QVController>(weak.lock()))
                self->searchFriend(field.text());
        };
    } else {
        cell->titleLabel->setText(title);
        // A cell that last served as the search row would otherwise keep its search hook.
        cell->onTextFieldReturnKeyPress = nullptr;
    }
    // setType asks for no layout when the type is unchanged, yet a form row's places depend on the
    // size of the picture just set, and the other rows' on the title's width.
    cell->setNeedsLayout();
    return cell;
}

double QV_AddFriend_QVController::heightForHeader(platform::TableView&, int section) {
    return section == 0 ? kSearchHeaderHeight : kAccountHeaderHeight;
}

// Makes a new header at each call, so accountLabel and qrImageView point at the latest one. This
// is how the reload after the profile reply brings the account in.
std::shared_ptr<platform::View> QV_AddFriend_QVController::viewForHeader(platform::TableView& table, int section) {
    auto header = std::make_shared<platform::View>(Rect(0, 0, table.bounds().width(), heightForHeader(table, section)));
    if (section != 1) return header;
    std::string line = localized("ZPUserSearch_MyAccount");
    // Only the first mark is replaced: "ID: %@" with the account "anna7" gives "ID: anna7". A
    // translation without the mark is shown as it is.
    if (const auto at = line.find("%@"); at != std::string::npos)
        line.replace(at, 2, user ? addFriendAccountOf(*user) : std::string());
    accountLabel = std::make_shared<platform::Label>();
    accountLabel->setFont(platform::Font::systemFont(12));
    accountLabel->setTextColor(kAddFriendAccountColor);
    accountLabel->setText(line);
    const platform::Size size = accountLabel->sizeThatFits(platform::Size(table.bounds().width(), kAccountHeaderHeight));
    // In a table 375 wide the centre is 159.5; a label 100 wide then runs from 109.5 to 209.5 and
    // the icon starts at 217.5. The shift to the left makes room for the icon, so that the pair
    // looks roughly centred.
    const double centreX = table.bounds().width() / 2 - kAccountCentreOffset;
    accountLabel->setFrame(Rect(centreX - size.width / 2, (kAccountHeaderHeight - size.height) / 2, size.width,
                                size.height));
    header->addSubview(accountLabel);

    qrImageView = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kQrIcon));
    // Without the picture a 16 by 16 area remains, so the tap still has a place to land.
    const platform::Size icon = qrImageView->image() ? qrImageView->image()->size() : platform::Size(16, 16);
    qrImageView->setFrame(Rect(accountLabel->frame().maxX() + kQrIconGap, (kAccountHeaderHeight - icon.height) / 2,
                               icon.width, icon.height));
    // The recognizer below can only fire if the image view takes touches.
    qrImageView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<QV_AddFriend_QVController>(weak.lock())) self->clickQrImage();
    });
    qrImageView->addGestureRecognizer(tap);
    header->addSubview(qrImageView);
    return header;
}

// An empty view to go with the 0.01 footer height, so nothing shows below a card.
std::shared_ptr<platform::View> QV_AddFriend_QVController::viewForFooter(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

void QV_AddFriend_QVController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Done for every row, the search row included, so no highlight stays behind when the user
    // comes back.
    table.deselectRow(indexPath, true);
    // The search row does nothing on a tap; its search starts from the keyboard's return key.
    if (indexPath.section != 1) return;
    // Row numbers follow the second section of itemsForConfiguration: 0 is the phone contacts, 1
    // the invitation.
    if (indexPath.row == 0)
        addressBookAction();
    else if (indexPath.row == 1)
        inviteFriend();
}
