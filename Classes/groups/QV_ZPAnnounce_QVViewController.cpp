/*
 * Shows a group's announcements and lets administrators publish and delete them. The opener's rows
 * are drawn first, then loadRoom replaces them with the server's. A publish goes from onSave
 * through the editor to onPublishRoomNote, a delete from the swipe action to deleteRow; both
 * change local state only in the success reply and end in tellDelegate. The opener has to set its
 * fields before init, which reads isAdmin, dataArray and room.
 */
#include "QV_ZPAnnounce_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "QV_RoomData.h"
#include "QV_ZPAnnounce_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInputValue_QVVC.h"
#include "RunLoop.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Room.h"
#include "ZPTableView.h"

namespace {

using AnnounceScreen = QV_ZPAnnounce_QVViewController;

} // namespace

QV_ZPAnnounce_QVViewController::QV_ZPAnnounce_QVViewController() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}
QV_ZPAnnounce_QVViewController::~QV_ZPAnnounce_QVViewController() = default;

void QV_ZPAnnounce_QVViewController::init() {
    // A repeated call returns here, so the button, the cell class and the first request are set up
    // once.
    if (initialised_) return;
    initialised_ = true;
    // The opener may have put something other than an array here; the size checks further down
    // rely on an array.
    if (!dataArray.is_array()) dataArray = nlohmann::json::array();
    setTitle(localized("ZPRoomMemberVC_UpdateAdv"));
    // Only the owner and the administrators publish.
    setEmptyText("ZPEmpty_GroupNotices", isAdmin ? "ZPEmpty_GroupNoticesHint" : nullptr);
    // The screen owns the button and the button owns this closure, so a strong pointer would form
    // a ring that keeps the screen alive.
    std::weak_ptr<AnnounceScreen> weak = std::static_pointer_cast<AnnounceScreen>(shared_from_this());
    publishButton = QV_ZPInputValue_QVVC::makeHeaderButton(localized("ZP_Publish"), [weak] {
        if (auto self = weak.lock()) self->onSave();
    });
    (void)view();
    QV_createHeadAndFoot();
    setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(publishButton));
    // From here tableView is used without a null check, so these lines have to stay after the call
    // to view().
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->registerCellClass(QV_ZPAnnounce_QVCell::kReuseIdentifier, [] {
        return std::make_shared<QV_ZPAnnounce_QVCell>(platform::TableViewCellStyle::Default,
                                                      QV_ZPAnnounce_QVCell::kReuseIdentifier);
    });
    tableView->reloadData();
    loadRoom();
}

void QV_ZPAnnounce_QVViewController::loadRoom() {
    // Without a room or its id nothing is requested and the opener's rows stay.
    if (!room || !room->roomId) return;
    ZPServer::sharedServer().rooms().getRoom(*room->roomId, reply().onOk([this](const nlohmann::json& dict) {
        stopWaiting();
        const nlohmann::json* notices = ZPEntry(dict, "notices");
        // A record without a "notices" array empties the list instead of keeping the old rows.
        dataArray = notices && notices->is_array() ? *notices : nlohmann::json::array();
        if (tableView) tableView->reloadData();
    }));
}

void QV_ZPAnnounce_QVViewController::tellDelegate() {
    if (delegate.expired() || !didSelect) return;
    auto self = std::static_pointer_cast<AnnounceScreen>(shared_from_this());
    // Posting lets the reply handler finish before the opener's code runs. The closure holds the
    // screen strongly, so the reference given to didSelect stays valid, and it tests the delegate
    // and the callback again because either may have gone by then.
    platform::RunLoop::main().post([self, delegate = delegate] {
        if (!delegate.expired() && self->didSelect) self->didSelect(*self);
    });
}

// ---- publishing

void QV_ZPAnnounce_QVViewController::onSave() {
    if (!isAdmin) {
        AppDelegateHooks::shared().showAlert(localized("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis"));
        return;
    }
    auto input = std::make_shared<QV_ZPInputValue_QVVC>();
    input->setTitle(localized("Quvo_ZPRoomMember_QuvoVC_UpdateExplain"));
    auto self = std::static_pointer_cast<AnnounceScreen>(shared_from_this());
    input->delegate = self;
    // The editor holds the screen weakly in its callback, so a result that comes after the screen
    // has gone is dropped.
    std::weak_ptr<AnnounceScreen> weak = self;
    input->didSelect = [weak](QV_ZPInputValue_QVVC& editor) {
        if (auto screen = weak.lock()) screen->onPublishRoomNote(editor);
    };
    input->init();
    ZPNavigation::push(input);
}

void QV_ZPAnnounce_QVViewController::onPublishRoomNote(QV_ZPInputValue_QVVC& input) {
    if (!room) return;
    // The request carries the new text and the box; the room record (the
    // opener's) takes the text only when the server agreed.
    QV_RoomData published = *room;
    published.note = input.value;
    published.allowForceNotice = input.allowForceNotice;
    // The reply comes later, when the editor behind the reference may be gone, so the closure
    // carries its own copy of the text.
    const std::string text = input.value;
    ZPServer::sharedServer().rooms().QV_updateRoomNotifyWithRoom(published, reply().onOk([this, text] {
        stopWaiting();
        room->note = text;
        // The result is the text that was sent, so the delegate can be told without waiting for
        // the reload started below.
        value = text;
        loadRoom();
        tellDelegate();
    }));
}

// ---- deleting

std::vector<platform::TableViewRowAction> QV_ZPAnnounce_QVViewController::editActionsForRow(
    platform::TableView&, const platform::IndexPath&) {
    if (!isAdmin) return {};
    std::weak_ptr<AnnounceScreen> weak = std::static_pointer_cast<AnnounceScreen>(shared_from_this());
    platform::TableViewRowAction remove;
    remove.title = localized("ZP_Delete");
    remove.color = platform::Color::rgba(1, 0.23, 0.19);
    remove.handler = [weak](const platform::IndexPath& path) {
        if (auto self = weak.lock()) self->deleteRow(path.row);
    };
    return {remove};
}

void QV_ZPAnnounce_QVViewController::deleteRow(int row) {
    // The rights and the row are checked again at the tap, since the list may have been replaced
    // after the swipe opened.
    if (!isAdmin || row < 0 || static_cast<size_t>(row) >= dataArray.size()) return;
    if (tableView) tableView->setEditing(false, true);
    index = row;
    const nlohmann::json& notice = dataArray[static_cast<size_t>(row)];
    ZPServer::sharedServer().rooms().QV_roomDeleteNoticeWithRoomId(
        ZPTextOrEmpty(ZPEntry(notice, "roomId")), ZPTextOrEmpty(ZPEntry(notice, "id")),
        reply().onOk([this] {
            stopWaiting();
            if (index >= 0 && static_cast<size_t>(index) < dataArray.size())
                dataArray.erase(dataArray.begin() + index);
            index = -1;
            if (tableView) tableView->reloadData();
            // The first row counts as the current announcement. Deleting the first of "A" and "B"
            // leaves "B" as the value; deleting the only row leaves no value at all.
            value.reset();
            if (!dataArray.empty()) value = ZPTextOrEmpty(ZPEntry(dataArray[0], "text"));
            tellDelegate();
        }));
}

// ---- the table

int QV_ZPAnnounce_QVViewController::numberOfRows(platform::TableView&, int) {
    // The type is tested because size() of a JSON string is 1, which would give a row that has no
    // notice.
    return dataArray.is_array() ? static_cast<int>(dataArray.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> QV_ZPAnnounce_QVViewController::cellForRow(platform::TableView& table,
                                                                                     const platform::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QV_ZPAnnounce_QVCell>(
        table.dequeueReusableCell(QV_ZPAnnounce_QVCell::kReuseIdentifier));
    // A negative row turns into a huge size_t, so this one comparison rejects both ends of the
    // range.
    if (cell && static_cast<size_t>(path.row) < dataArray.size()) cell->setNotice(dataArray[static_cast<size_t>(path.row)]);
    return cell;
}

double QV_ZPAnnounce_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& path) {
    if (static_cast<size_t>(path.row) >= dataArray.size()) return 0;
    return QV_ZPAnnounce_QVCell::rowHeight(dataArray[static_cast<size_t>(path.row)]);
}
