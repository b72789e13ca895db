/*
 * Opens, prepares, shows and closes one chat, and passes the rest of the work to the part objects
 * the screen owns. An opener fills in the entry fields and the partner's row, then calls init(),
 * which takes its starting values from them; viewDidLoad() later builds the views, sends the
 * request that fits the chat's mode and starts the message sync. The screen and its parts work on
 * the same state, above all the message list `array`, so a change made by one shows in the others.
 * Leaving goes through actionQuit(), and the destructor repeats the closing steps for a screen
 * dropped without it. Below the lifecycle code, most methods are plain forwards from table,
 * notification and cell callbacks to the part that does the work.
 */
#include "QV_ZPChat_QVViewController.h"

#include "FileInfo.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "RunLoop.h"
#include "ZPChatComposer.h"
#include "ZPChatEventHandler.h"
#include "ZPChatHistoryPager.h"
#include "ZPChatNotifications.h"
#include "ZPChatOpenOrder.h"
#include "ZPChatRoomState.h"
#include "ZPChatSendPipeline.h"
#include "ZPChatTableSource.h"
#include "ZPChatTitle.h"
#include "ZPContactsNotifications.h"
#include "ZPDevice.h"
#include "ZPFriendRelation.h"
#include "ZPEmoticonNotifications.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPNavigation.h"
#include "QV_VersionManageTool.h"
#include "ZPServer+Room.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"

#include <algorithm>

namespace {
// The fileSize of a transfer message whose transfer was received.
constexpr std::int64_t kChatTransferReceivedFileSize = 2;
} // namespace

// The part classes are only forward-declared in the header, so this constructor and the destructor
// have to be defined here, where their types are complete. Each part is handed a reference to a
// screen still under construction and owned by no shared_ptr yet, so a part's constructor must not
// call sharedSelf().
QV_ZPChat_QVViewController::QV_ZPChat_QVViewController()
    : pager_(std::make_unique<ZPChatHistoryPager>(*this)),
      tableSource_(std::make_unique<ZPChatTableSource>(*this)),
      sendPipeline_(std::make_unique<ZPChatSendPipeline>(*this)),
      events_(std::make_unique<ZPChatEventHandler>(*this)),
      composer_(std::make_unique<ZPChatComposer>(*this)),
      title_(std::make_unique<ZPChatTitle>(*this)),
      roomState_(std::make_unique<ZPChatRoomState>(*this)) {}

// Covers a screen that goes away without the back action; after actionQuit() the same closing
// steps simply run a second time. The footer's frame callback is cleared so that a later frame
// change calls nothing here.
QV_ZPChat_QVViewController::~QV_ZPChat_QVViewController() {
    closeConversation();
    if (title_) title_->stopTimers();
    if (qv_tableFooter) qv_tableFooter->onFrameChange = nullptr;
    array.clear();
    chatPerson_.reset();
}

// Needs a living shared_ptr owner: called from the constructor or the destructor,
// shared_from_this() throws std::bad_weak_ptr.
std::shared_ptr<QV_ZPChat_QVViewController> QV_ZPChat_QVViewController::sharedSelf() {
    return std::static_pointer_cast<QV_ZPChat_QVViewController>(shared_from_this());
}

void QV_ZPChat_QVViewController::logNotBuilt(const char* what) const {
    ZPLOG_DEBUG("chat screen: {} has no behaviour yet", what);
}

// ---- entry

std::shared_ptr<QV_ZPChat_QVViewController> QV_ZPChat_QVViewController::gotoChatViewController(
    const std::string& roomJid) {
    // A group's row is looked up by its room JID, which is also the row's userId, as the
    // assignments below show.
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(roomJid);
    if (!row) {
        ZPLOG_INFO("chat: no stored group for the reminder's room; nothing opened");
        return nullptr;
    }
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = row->userNickname;
    chat->roomJid = row->userId;
    chat->roomId = row->roomId;
    chat->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(row->userId, row->userNickname, true);
    chat->groupStatus = ZPJsonOf(row->groupStatus);
    chat->room = std::make_shared<QV_RoomData>();
    chat->room->QV_getDataFromDict(row->toDictionary());
    chat->setChatPerson(row);
    // Comes after every assignment above because init() reads the title, the room JID and the
    // partner's row, and registers the observers.
    chat->init();
    ZPNavigation::push(chat);
    return chat;
}

void QV_ZPChat_QVViewController::init() {
    // An opener that set no room gets an empty one, while a room that was set stays untouched.
    if (!room) room = std::make_shared<QV_RoomData>();
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = kFooterHeight;
    qv_isGotoBack = true;
    isGotoLast = true;
    orderRedPacketArray.clear();
    atMemberArray.clear();
    selectMoreArr.clear();
    array.clear();
    if (isGroup()) {
        // The dereference relies on a group chat having had its roomJid set by the opener.
        taskList = ZPSynTask::sharedInstance().getTaskWithUserId(*roomJid);
    }
    // A larger unread count is cut down to the maximum; a smaller or equal one stays as it is.
    if (newMsgCount > kMaxNewMsgCount) newMsgCount = kMaxNewMsgCount;
    groupMessagesIndex = 0;
    talkTime = 0;
    // The read-once duration as the chat opens. followReadDelSetting() compares against it, so a
    // setting that was already on produces no new notice on the first appearance.
    myReadDel = chatPerson_ ? ZPInteger(chatPerson_->isOpenReadDel) : 0;
    setTitle(title);
    // Registered before viewDidLoad() has built the views, so a notification can arrive while
    // there is no table yet; the handlers below test tableView before they reload it.
    registerFirstObservers();
}

void QV_ZPChat_QVViewController::setChatPerson(std::shared_ptr<QV_ZPUserObject> person) {
    chatPerson_ = std::move(person);
    // Reads the id from chatPerson_, because `person` is empty after the move. A null row gives an
    // empty id.
    ZPChatOpenOrder::setConversation(this, chatPerson_ ? chatPerson_->userId : std::string());
}

// Both actionQuit() and the destructor call this, so it can run twice for one screen and each step
// must bear being repeated.
void QV_ZPChat_QVViewController::closeConversation() {
    ZPChatOpenOrder::remove(this);
    // The bubble heights measured here and not written yet.
    QV_ZPMessageObject::writeQueuedChatMsgHeights();
}

// ---- lifecycle

void QV_ZPChat_QVViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    platform::post(zpemoticon::kFavoritesRefreshNotification);
    view()->setBackgroundColor(platform::Color::fromRgb(0xD0D0D0));
    // A first value from the stored row, or no relation without a row; an own-device chat
    // overwrites it in the switch below.
    friendStatus = chatPerson_ ? ZPInteger32(chatPerson_->status) : int32_t{zpfriend::kNoRelation};
    customView();
    if (chatRoom && !chatRoom->roomJid.empty()) setupNotice();
    // A course replay has no input bar, only its send button.
    if (mode() == ZPChatMode::Course) {
        buildCourseSendButton();
    } else {
        createFooterSubViews();
    }
    placeScreenShotView();

    auto& server = ZPServer::sharedServer();
    switch (mode()) {
    case ZPChatMode::Group:
        server.rooms().QV_roomGetRoom(roomId.value_or(""),
                              chatReply([this](const nlohmann::json& dict) { roomState().roomStateDidLoad(dict); })
                                  .onFail([this](const ZPReply::Request& request, const nlohmann::json& dict) {
                                      // This handler stands in for the chat's default refusal, so
                                      // the default handling is called by hand before the room
                                      // state learns of the failure.
                                      requestRefused(request);
                                      roomState().roomStateDidFail(dict);
                                      return 0;
                                  }));
        break;
    case ZPChatMode::OwnDevice: {
        friendStatus = zpfriend::kOwnDevice;
        if (server.multipleLogin) {
            // The first listed device with the partner's id sets the online flag and the title,
            // and the loop stops. A non-empty remark wins over the nickname; a remark of "" counts
            // as none. Without a device list or a match, the title set in init() stays.
            for (const auto& device : server.multipleLogin->deviceArr().value_or(ZPDevice::DeviceList::value_type{})) {
                if (!device || device->userId != chatPerson_->userId) continue;
                onlinestate = ZPInteger(device->isOnLine) != 0;
                const bool hasRemark = device->remarkName && !device->remarkName->empty();
                setTitle(hasRemark ? *device->remarkName : device->userNickname);
                break;
            }
        }
        break;
    }
    case ZPChatMode::MassSend:
        setTitle(localized("ZP_GroupHair"));
        break;
    case ZPChatMode::OneToOne:
        // The stored row is shown at once; the reply brings the partner's current profile.
        if (chatPerson_) server.getUser(chatPerson_->userId, profileReply());
        break;
    case ZPChatMode::Course:
        break;
    }
    // Runs in every mode, once the mode's own request, if it has one, has been sent.
    messageSync();
    if (chatPerson_ && chatPerson_->lastInput && !chatPerson_->lastInput->empty()) {
        // Only a weak reference goes into the delayed task, so a screen closed within the half
        // second is not kept alive and its draft is not restored. The cast is needed because the
        // weak pointer is to the base class.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().postAfter(kDraftRestoreDelay, [weak] {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).composer().restoreDraft();
        });
    }
}

void QV_ZPChat_QVViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    startNoticeTimer();
}

void QV_ZPChat_QVViewController::viewDidAppear(bool animated) {
    QV_ZPTableViewController::viewDidAppear(animated);
    // Runs on each appearance, so a setting changed on a screen pushed over this one is picked up
    // on the way back.
    followReadDelSetting();
}

// Brings the header button, myReadDel and the list in line with the row's setting. For example,
// with myReadDel 0 and a row now at 3, the clock shows 3, myReadDel becomes 3 and one notice is
// sent; on the next appearance 3 equals 3, so only the clock is set again. Back at 0, the button
// changes and the notices are removed.
void QV_ZPChat_QVViewController::followReadDelSetting() {
    auto& config = ZPServer::sharedServer().config;
    // Only the configuration value "0" lets the rest run; with another value, no configuration or
    // no partner, nothing changes.
    if (!config || config->isDelAfterReading != "0" || !chatPerson_) return;
    const int64_t readDel = ZPInteger(chatPerson_->isOpenReadDel);
    if (readDel != 0) {
        if (rightNaviBtn) rightNaviBtn->setClockTitleWithIndex(readDel);
        if (readDel != myReadDel) {
            myReadDel = readDel;
            sendReadDelMsg(readDel);
        }
        return;
    }
    if (rightNaviBtn) rightNaviBtn->setMoreStyle();
    myReadDel = 0;
    const auto before = array.size();
    std::erase_if(array, [](const MsgRef& m) { return m && m->typeValue() == QV_ZPMessageObject::kTypeReadDelSetting; });
    // The table is reloaded only when the erase removed at least one row.
    if (array.size() != before && tableView) tableView->reloadData();
}

void QV_ZPChat_QVViewController::viewWillDisappear(bool animated) {
    QV_ZPTableViewController::viewWillDisappear(animated);
    if (player) platform::post(zpchat::kCancelVideoPlayNotification);
}

void QV_ZPChat_QVViewController::viewDidDisappear(bool animated) {
    QV_ZPTableViewController::viewDidDisappear(animated);
    stopNoticeTimer();
}

void QV_ZPChat_QVViewController::viewDidLayoutSubviews() {
    QV_ZPTableViewController::viewDidLayoutSubviews();
    tableSource_->viewDidLayoutSubviews();
}

void QV_ZPChat_QVViewController::actionQuit() {
    // In multi-select mode the back action leaves the mode; the next closes.
    if (isSelectMore) {
        leaveSelectMore();
        return;
    }
    // The order matters: the draft is stored and the conversation closed before the messages tab
    // is told to read its rows again, and the base class takes the screen away last.
    composer_->saveDraft();
    sendPipeline_->cancelUploads();
    title_->stopTimers();
    stopNoticeTimer();
    closeConversation();
    // The messages tab reads its rows again: what was sent here shows there,
    // whoever opened this chat (a forward opens it from no row).
    platform::post(zpcontacts::kChatViewDisappearNotification);
    QV_ZPTableViewController::actionQuit();
}

// ---- handlers of entry and lifecycle

void QV_ZPChat_QVViewController::onLoginChanged() {
    // Acts only once the session is logged in, and only for a group whose groupStatus is 0 and
    // whose row is set.
    if (ZPXMPP::sharedInstance().isLogined != 1 || !isGroup() || ZPInteger(groupStatus) != 0 || !chatPerson_) return;
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    // The room from before the login change leaves the pool first, so the join below does not meet
    // the old entry; chatRoom must then be replaced, as it still points to the old room.
    pool.delRoom(chatPerson_->userId);
    chatRoom = pool.joinRoom(chatPerson_->userId, chatPerson_->userNickname, false);
}

void QV_ZPChat_QVViewController::transferOwner() {
    ZPServer::sharedServer().rooms().getRoom(room && room->roomId ? *room->roomId : std::string(), roomReply());
    // Rebuilt at once, without waiting for the reply to the request above.
    createFooterSubViews();
}

void QV_ZPChat_QVViewController::refreshGroupSign() {
    ZPServer::sharedServer().rooms().getRoom(room && room->roomId ? *room->roomId : std::string(), roomReply());
}

void QV_ZPChat_QVViewController::updateReceivedYourTransfer() {
    // A transfer was marked received in the store, perhaps not through the
    // rows this screen holds: a waiting transfer's row takes the stored state.
    for (const auto& m : array) {
        if (!m || m->typeValue() != QV_ZPMessageObject::kTypeTransfer || !m->messageId) continue;
        // Rows already marked received are skipped, which saves a store lookup for each.
        if (m->fileSize && *m->fileSize == kChatTransferReceivedFileSize) continue;
        const auto stored = m->getMsgWithMsgId(*m->messageId);
        if (!stored || !stored->fileSize || *stored->fileSize != kChatTransferReceivedFileSize) continue;
        // The row is changed in place through its shared pointer, so other holders of the message
        // see the new state too. A message that is missing from the store or not received there is
        // left alone.
        m->fileSize = stored->fileSize;
        m->isRead = stored->isRead;
    }
    if (tableView) tableView->reloadData();
}

void QV_ZPChat_QVViewController::refreshChatLogNotif() {
    // The flag is reset and the list emptied before refresh(), so the pager starts from an empty
    // list and reloaded messages do not join the old rows.
    isGetServerMsg = false;
    array.clear();
    refresh(nullptr, true);
    if (tableView) tableView->reloadData();
}

void QV_ZPChat_QVViewController::chatVCMessageSync(std::int64_t seconds) {
    if (!chatPerson_) {
        ZPLOG_WARN("chat: a message-sync notice without a partner; ignored");
        return;
    }
    // The notice's time goes into the row first, so the sync below runs with the new value.
    chatPerson_->timeSend = static_cast<double>(seconds);
    messageSync();
}

void QV_ZPChat_QVViewController::cardCellClick(const MsgRef& msg) {
    // Opening a profile during a voice recording would cover the talk button, so the tap is
    // ignored.
    if (recording) return;
    if (!msg) return;
    firstGetUser = true;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    // A card message carries the id of the user it shows in objectId; a missing one is passed on
    // as an empty string.
    profile->qv_userId = msg->objectId.value_or("");
    profile->qv_isJustShow = mode() == ZPChatMode::Course;
    profile->qv_fromAddType = 2;
    profile->init();
    ZPNavigation::push(profile);
}


// ---- paging

void QV_ZPChat_QVViewController::refresh(const MsgRef& msg, bool loadHistory) { pager_->refresh(msg, loadHistory); }
void QV_ZPChat_QVViewController::messageSync() { pager_->messageSync(); }
void QV_ZPChat_QVViewController::jumpNewMsgBtnAction() { pager_->jumpNewMsgBtnAction(); }
// The two base-class paging hooks, this one and the next, both load through the pager's pageUp().
void QV_ZPChat_QVViewController::QV_getServerData() { pager_->pageUp(); }
void QV_ZPChat_QVViewController::QV_scrollToPageUp() { pager_->pageUp(); }

// ---- the table

int QV_ZPChat_QVViewController::numberOfRows(platform::TableView&, int) { return tableSource_->numberOfRows(); }

// Only the row is passed on: the table source knows no sections, and the row count is the same
// whichever section is asked for.
double QV_ZPChat_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& path) {
    return tableSource_->heightForRow(path.row);
}

std::shared_ptr<platform::TableViewCell> QV_ZPChat_QVViewController::cellForRow(platform::TableView& table,
                                                                                const platform::IndexPath& path) {
    return tableSource_->cellForRow(table, path.row);
}

void QV_ZPChat_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path) {
    QV_ZPTableViewController::didSelectRow(table, path);
    tableSource_->didSelectRow(path.row);
}

void QV_ZPChat_QVViewController::scrollViewDidScroll(platform::ScrollView& scroll) {
    tableSource_->scrollViewDidScroll(scroll);
}

void QV_ZPChat_QVViewController::scrollViewWillBeginDragging(platform::ScrollView&) { hideKeyboard(true); }

void QV_ZPChat_QVViewController::touchesEnded(ZPTableView&, const std::vector<platform::Touch>&) {
    hideKeyboard(true);
}

void QV_ZPChat_QVViewController::QV_show_QVOneMsg(const MsgRef& msg) { tableSource_->QV_show_QVOneMsg(msg); }
void QV_ZPChat_QVViewController::needVerify(const MsgRef& msg) { tableSource_->QV_show_QVOneMsg(msg); }
void QV_ZPChat_QVViewController::setIsShowTime() { tableSource_->setIsShowTime(); }
void QV_ZPChat_QVViewController::setNickName(const std::string& nickName) { tableSource_->setNickName(nickName); }

void QV_ZPChat_QVViewController::QV_showVideoPlayerWithTag(int64_t row) {
    hideKeyboard(true);
    indexNum = static_cast<int32_t>(row);
    // A player still running from an earlier tap is ended before its pointer is replaced.
    if (player) player->exitVideoPlayer();
    player = std::make_shared<QV_ZPVideoPlayer>();
    player->type = 0;
    player->isShowHide = true;
    player->isStartFullScreenPlay = true;
    // The screen owns the player, so a strong pointer in the player's callback would form a cycle
    // and neither would be freed.
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    player->QV_didVideoPlayEnd = [weak](QV_ZPVideoPlayer&) {
        if (auto self = weak.lock()) self->QV_didVideoPlayEnd();
    };
    player->delegate = weak;
    // My own file when it is here, else the uploaded file's address; a row
    // beyond the list gives no file.
    if (row >= 0 && static_cast<size_t>(row) < array.size() && array[static_cast<size_t>(row)]) {
        const auto& msg = array[static_cast<size_t>(row)];
        player->setVideoFile(FileInfo::messageMediaSource(msg->fileName(), msg->content, msg->getIsMySend()));
    }
    // The callback, delegate and file are set before this call, and playback is scheduled last.
    player->initWithParent(view());
    player->switchAfterStartDelay();
}

void QV_ZPChat_QVViewController::readDeleWithUser(const MsgRef& msg) { events_->readDeleWithUser(msg); }

// ---- sending, events, typing and input: the parts

bool QV_ZPChat_QVViewController::sendMsgCheck() { return sendPipeline_->sendMsgCheck(); }
void QV_ZPChat_QVViewController::sendText() { sendPipeline_->sendText(); }
void QV_ZPChat_QVViewController::showMsg(const MsgRef& msg) { sendPipeline_->showMsg(msg); }
void QV_ZPChat_QVViewController::QV_onSendTimeout(const MsgRef& msg) { sendPipeline_->QV_onSendTimeout(msg); }
void QV_ZPChat_QVViewController::sendReadDelMsg(int64_t readDel) { sendPipeline_->sendReadDelMsg(readDel); }
bool QV_ZPChat_QVViewController::checkCameraLimits() { return sendPipeline_->checkCameraLimits(); }

void QV_ZPChat_QVViewController::audioPlayEnd(const std::shared_ptr<QV_ZPAudio_QVCell>& cell) {
    events_->audioPlayEnd(cell);
}
void QV_ZPChat_QVViewController::resendMsgNotif(std::int64_t row) { events_->resendMsgNotif(row); }
void QV_ZPChat_QVViewController::deleteMsgNotif(std::int64_t row) { events_->deleteMsgNotif(row); }
void QV_ZPChat_QVViewController::showReadPersons(int row) { events_->showReadPersons(row); }
void QV_ZPChat_QVViewController::readTypeMsgCome(const MsgRef& msg) { events_->readTypeMsgCome(msg); }
void QV_ZPChat_QVViewController::readTypeMsgReceipt(const MsgRef& msg) { events_->readTypeMsgReceipt(msg); }
void QV_ZPChat_QVViewController::newMsgCome(const MsgRef& msg) { events_->newMsgCome(msg); }
void QV_ZPChat_QVViewController::newReceipt(const MsgRef& msg) { events_->newReceipt(msg); }
void QV_ZPChat_QVViewController::withdrawNotifi(const MsgRef& msg) { events_->withdrawNotifi(msg); }

void QV_ZPChat_QVViewController::changeKeyBoard(const Notification& n) { title_->changeKeyBoard(n); }
void QV_ZPChat_QVViewController::enteringNotifi(const MsgRef& msg) { title_->enteringNotifi(msg); }
void QV_ZPChat_QVViewController::actionQuitChatVC() { title_->actionQuitChatVC(); }
void QV_ZPChat_QVViewController::delFriend(const std::shared_ptr<QV_ZPUserBaseObj>& row) { title_->delFriend(row); }
void QV_ZPChat_QVViewController::delRoom(const std::shared_ptr<QV_ZPUserBaseObj>& row) { title_->delRoom(row); }
void QV_ZPChat_QVViewController::sendCourseMsg(const MsgRef& msg) { title_->sendCourseMsg(msg); }
void QV_ZPChat_QVViewController::friendRemarkNotifi(const std::shared_ptr<QV_ZPUserObject>& user) {
    title_->friendRemarkNotifi(user);
}
void QV_ZPChat_QVViewController::roomMembersRefreshNotifi(const nlohmann::json& count) {
    title_->roomMembersRefreshNotifi(count);
}
void QV_ZPChat_QVViewController::setBackGroundImageViewNotifi(const platform::ImageRef& image) {
    title_->setBackGroundImageViewNotifi(image);
}

// Called again after the first layout, for instance when the group's owner changes, so the
// composer must cope with a footer that already exists.
void QV_ZPChat_QVViewController::createFooterSubViews() { composer_->createFooterSubViews(); }
void QV_ZPChat_QVViewController::hideKeyboard(bool hideFace) { composer_->hideKeyboard(hideFace); }
