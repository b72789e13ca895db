/*
 * Lists group rooms fetched from the server page by page and takes the user into the one tapped.
 * Replies end up in `array`, which the table callbacks read, while `sel` remembers the tapped
 * index for the steps that finish later. A tap leads straight to the chat, to a dialog asking for
 * a reason, or to a timed wait for the room's join report. That report comes back through
 * `joinDelegate_`, so the delegate has to exist before a row can be tapped; `viewDidLoad` creates
 * it ahead of the first request.
 */
#include "QV_ZPSearchGroup_QVVC.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "TimeUtil.h"
#include "ZPGroupJoinRequest.h"
#include "ZPJsonRead.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"

QV_ZPSearchGroup_QVVC::QV_ZPSearchGroup_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

// The room object may outlive this page or have been given another delegate since, so the delegate
// is cleared only while it is still this page's own.
QV_ZPSearchGroup_QVVC::~QV_ZPSearchGroup_QVVC() {
    if (chatRoom && joinDelegate_ && chatRoom->delegate.lock() == joinDelegate_) chatRoom->delegate.reset();
}

void QV_ZPSearchGroup_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("ZP_ManyPerChat"));
    setEmptyText("ZPEmpty_GroupSearch", "ZPEmpty_GroupSearchHint");
    (void)view();
}

void QV_ZPSearchGroup_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    // The page owns `joinDelegate_`, so a strong pointer captured in its callback would form a
    // cycle and keep the page alive. The room in turn holds the delegate weakly, which makes the
    // member the reference that keeps it alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    joinDelegate_ = std::make_shared<ZPGroupJoinDelegate>([weak](QV_ZPRoomObject& room) {
        if (auto self = std::static_pointer_cast<QV_ZPSearchGroup_QVVC>(weak.lock())) self->xmppRoomDidJoin(room);
    });
    if (tableView)
        tableView->registerCellClass(kCellIdentifier, [] {
            return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
        });
    array.clear();
    _page = 0;
    QV_getServerData();
}

// ---- loading ----------------------------------------------------------------------------------

void QV_ZPSearchGroup_QVVC::QV_getServerData() {
    _isLoading = true;
    ZPServer::sharedServer().rooms().listRoom(
        _page, searchName,
        reply()
            .onStart([this] { startWaiting(); })
            .onOk([this](const nlohmann::json&, const nlohmann::json& list) { roomListArrived(list); })
            .onFail([this] {
                QV_stopLoading();
                stopWaiting();
                return 1;
            })
            .onError([this] {
                QV_stopLoading();
                stopWaiting();
                return 1;
            }));
}

// Page 0 replaces the rows and a later page appends to them. A reply that is not an array returns
// before anything is cleared, so the rows already shown and the footer state stay as they were.
void QV_ZPSearchGroup_QVVC::roomListArrived(const nlohmann::json& list) {
    stopWaiting();
    QV_stopLoading();
    if (!list.is_array()) {
        ZPLOG_WARN("group search: the room list is no list; dropped");
        return;
    }
    // Uses the size of the raw reply, so entries dropped below for not being objects still count
    // towards showing the footer.
    setQv_isShowFooterPull(list.size() > kPullUpAbove);
    if (_page == 0) array.clear();
    for (const auto& entry : list) {
        if (entry.is_object())
            array.push_back(entry);
        else
            ZPLOG_WARN("group search: a room entry that is no object; left out");
    }
    if (tableView) tableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

std::string QV_ZPSearchGroup_QVVC::rowTitle(const Entry& entry) {
    // A group named "Chess" gives "Chess(", then the text `peopleCountText` makes of its
    // `userSize`, then ")".
    return zpGroupEntryText(entry, "name") + "(" + peopleCountText(zpGroupEntryText(entry, "userSize")) + ")";
}

int QV_ZPSearchGroup_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::TableViewCell> QV_ZPSearchGroup_QVVC::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    // Compared as signed first: a negative row cast to `size_t` would become a huge index.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return cell;
    const Entry& entry = array[static_cast<size_t>(indexPath.row)];
    cell->setTitle(rowTitle(entry));
    cell->setSubtitle(zpGroupEntryText(entry, "desc"));
    // Cells are reused, so the badge is cleared explicitly; otherwise one set for an earlier row
    // could show here.
    cell->setBage(std::nullopt);
    const double created = ZPReal(ZPEntry(entry, "createTime"));
    cell->setForTimeLabel(TimeUtil::formatDate(created, kTimeFormat));
    cell->userId = zpGroupEntryText(entry, "userId");
    cell->roomId = zpGroupEntryText(entry, "id");
    cell->setIndex(indexPath.row);
    cell->setIsSmall(false);
    cell->setLineDisplayOrHidden(indexPath);
    // The room's avatar by its JID.
    cell->QV_headImageViewImageWithUserId(zpGroupEntryText(entry, "jid"), zpGroupEntryText(entry, "id"));
    cell->delegate = std::static_pointer_cast<QV_ZPSearchGroup_QVVC>(shared_from_this());
    QV_doAutoScroll(indexPath);
    return cell;
}

// Returns nullptr when `sel` is past the end, as can happen after page 0 comes back shorter. The
// pointer is into `array`, so use it at once and don't keep it across a load.
const QV_ZPSearchGroup_QVVC::Entry* QV_ZPSearchGroup_QVVC::selected() const {
    return sel < array.size() ? &array[sel] : nullptr;
}

// ---- entering a group -------------------------------------------------------------------------

void QV_ZPSearchGroup_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    ZPXMPP& session = ZPXMPP::sharedInstance();
    if (session.isLogined != 1) {
        session.showXmppOfflineAlert();
        return;
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return;
    sel = static_cast<size_t>(indexPath.row);
    const Entry& entry = array[sel];
    const auto entering = zpGroupEnter(entry, joinDelegate_);
    // Kept before the switch because `showChatView` hands `chatRoom` to the chat.
    chatRoom = entering.room;
    switch (entering.kind) {
    case ZPGroupEntering::Member: showChatView(); break;
    case ZPGroupEntering::Ask:
        // Copied out of the entry because the dialog is answered later, when `array` may have been
        // reloaded and `sel` may point at another group.
        roomJid = zpGroupEntryText(entry, "jid");
        roomUserName = zpGroupEntryText(entry, "nickname");
        roomUserId = zpGroupEntryText(entry, "userId");
        reasonInput = zpGroupOpenReasonDialog(ZPSelector<QV_ZPInput_QVVC>(
            std::static_pointer_cast<QV_ZPSearchGroup_QVVC>(shared_from_this()), &QV_ZPSearchGroup_QVVC::onInputHello));
        break;
    case ZPGroupEntering::Join: joinTimer_ = zpGroupJoinWait(*this, kJoinWaitSeconds); break;
    case ZPGroupEntering::Unusable: break;
    }
}

void QV_ZPSearchGroup_QVVC::onInputHello(QV_ZPInput_QVVC& input) {
    zpGroupAskToJoin(roomJid, roomUserId, roomUserName, input.inputText);
}

// Finishes the Join case. The JID check matters when the selection has moved on: tap row 2, then
// row 5, and `sel` is 5, so a late report for row 2's room does not match and opens no chat.
void QV_ZPSearchGroup_QVVC::xmppRoomDidJoin(QV_ZPRoomObject& room) {
    joinTimer_.reset();
    const Entry* entry = selected();
    if (!entry || room.roomJid != zpGroupEntryText(*entry, "jid")) return;
    zpGroupJoined(*entry, reply().onOk([this] {
        stopWaiting();
        QV_stopLoading();
    }));
    // Detached before the chat opens, so a further join report from this room does not come back
    // here and open it again.
    room.delegate.reset();
    showChatView();
}

// Reached directly for a member and from the join report otherwise. It ends the waiting state in
// both cases, and opens nothing if the selected row no longer exists.
void QV_ZPSearchGroup_QVVC::showChatView() {
    stopWaiting();
    joinTimer_.reset();
    if (const Entry* entry = selected()) zpGroupOpenChat(*entry, chatRoom);
}
