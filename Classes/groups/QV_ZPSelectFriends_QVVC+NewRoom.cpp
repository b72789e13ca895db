// The friend picker's new group (isNewRoom): the picks checked, the room
// created when it has no server id yet (ZPGroupCreation), the picks added
// as its members, and its chat opened.

#include "QV_ZPSelectFriends_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Clock.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ZPAccountNotifications.h"
#include "ZPChatNotifications.h"
#include "ZPGroupCreation.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Room.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// My own invitation as the first notice of the group I made: the room tells
// the members it added, not me, who did the adding.
void zpNewRoomNoteMyInvitation(const std::string& roomJid, const std::vector<std::string>& names) {
    // Listed as the interface language lists names, like the group's name.
    const std::string separator = localized("ZPGroupCreate_NameSeparator");
    // The separator goes in only once something has been joined, so Ann and Bob with ", " become
    // "Ann, Bob" with none in front.
    std::string joined;
    for (const auto& name : names) joined += (joined.empty() ? "" : separator) + name;
    std::string text = localized("ZPGroup_YouInvited");
    // Only the first placeholder is replaced; a translation without one is stored as it stands,
    // without the names.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, joined);
    auto notice = std::make_shared<QV_ZPMessageObject>();
    notice->setMsgId();
    notice->type = QV_ZPMessageObject::kTypeTip;
    notice->content = text;
    notice->fromUserId = roomJid;
    notice->toUserId = roomJid;
    notice->isGroup = true;
    notice->isRead = 1;
    notice->setTimeSend(platform::wallNow());
    // A notice that cannot be stored is logged and nothing more; the group exists by then and its
    // set-up goes on.
    if (!notice->insert(roomJid)) ZPLOG_INFO("picker: the notice of my invitation could not be stored");
}

} // namespace

// Starts the pause, copies the picks without duplicates, refuses too few, then takes one of four
// ways. A plain friend choice goes straight to didSelect, a new group without a server id to
// createNewRoom, labels and rooms that verify joins to handOver, and other rooms get their members
// through addRoomMembers.
void QV_ZPSelectFriends_QVVC::onAdd() {
    // Taps within a second of a confirm are dropped.
    if (confirmPaused_) return;
    // Set before the checks below, so a confirm refused for too few picks starts the pause as
    // well.
    confirmPaused_ = true;
    if (finishBtn) finishBtn->setEnabled(false);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmPause_ = platform::RunLoop::main().scheduleTimer(kConfirmPause, false, [weak] {
        auto self = std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(weak.lock());
        if (!self) return;
        self->confirmPaused_ = false;
        if (self->finishBtn) self->finishBtn->setEnabled(true);
    });
    // Rebuilt at each confirm, because an earlier one may have appended the one-to-one partner.
    // Ids 5, 7, 5 become 5, 7, and a pick without a name gets an empty one, which keeps both lists
    // the same length.
    userIdsArray.clear();
    userNamesArray.clear();
    for (std::size_t i = 0; i < userIds.size(); ++i) {
        if (std::find(userIdsArray.begin(), userIdsArray.end(), userIds[i]) != userIdsArray.end()) continue;
        userIdsArray.push_back(userIds[i]);
        userNamesArray.push_back(i < userNames.size() ? userNames[i] : std::string());
    }
    // Counted before the partner is appended further down, so the one pick needed is somebody
    // besides the partner.
    if (isNewRoom && isForRoom && userIdsArray.empty()) {
        ZPMyTools::showTipView(localized("ZPGroups_PickOneFriend"));
        return;
    }
    if (isNewRoom && !isForRoom && userIdsArray.size() < 2) {
        ZPMyTools::showTipView(localized("ZPGroups_PickTwoFriends"));
        return;
    }
    // With no room involved there is nothing to send to the server: the opener reads the picks in
    // didSelect and the picker closes. The local reference keeps the picker alive until
    // actionQuit, even if didSelect drops the opener's.
    if (type != kTypeLabelMembers && !chatRoom && !isForRoom && !isNewRoom) {
        auto keep = shared_from_this();
        if (didSelect) didSelect(*this);
        return actionQuit();
    }
    // The partner has no row to tick, since getArrayData leaves him out, so he joins the ids to
    // send here.
    if (isForRoom && !isPhoneContactMode() && forRoomUser &&
        std::find(userIdsArray.begin(), userIdsArray.end(), forRoomUser->userId) == userIdsArray.end()) {
        userIdsArray.push_back(forRoomUser->userId);
        userNamesArray.push_back(forRoomUser->userNickname);
    }
    // A picker opened without a room gets an empty one; as it has no roomId, the next line sends
    // it to createNewRoom.
    if (isNewRoom && !room) room = std::make_shared<QV_RoomData>();
    if (isNewRoom && (!room->roomId || room->roomId->empty())) return createNewRoom();
    // A room that verifies joins, not mine: the opener asks its owner.
    const auto& me = ZPServer::sharedServer().myself;
    const bool mine = room && me && room->userId == ZPIntegerOfText(me->userId);
    if (type == kTypeLabelMembers || !room || (room->isNeedVerify && !mine)) return handOver();
    addRoomMembers();
    // Runs as soon as the request is sent, without waiting for the answer, so the chat may open
    // before the members are confirmed.
    if (isNewRoom) onNewRoom();
}

// With isShowAlert the picker stays open behind the question, and the alert's answer decides
// whether didSelect and actionQuit run.
void QV_ZPSelectFriends_QVVC::handOver() {
    if (isShowAlert) return askToSaveLabel();
    auto keep = shared_from_this();
    if (didSelect) didSelect(*this);
    actionQuit();
}

// Fills in the room and starts the creation, then returns; adding the members and opening the chat
// follow in the added callback once the server has made the room.
void QV_ZPSelectFriends_QVVC::createNewRoom() {
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string myName = myself ? myself->userNickname : std::string();
    // Me and the picks, listed as the interface language lists names; the
    // partner of a one-to-one chat is not named.
    const std::string separator = localized("ZPGroupCreate_NameSeparator");
    // With my name Ann, the picks Bob and Cy and the separator ", " the group is called "Ann, Bob,
    // Cy".
    std::string name = myName;
    for (const auto& picked : userNames) name += separator + picked;
    room->name = name;
    room->desc = "";
    room->userId = myself ? memberData::userIdFromText(myself->userId).value_or(0) : 0;
    room->userNickName = myName;
    ZPGroupCreation::setNewGroupSwitches(*room);
    room->isLook = true;

    ZPGroupCreation::Request request;
    request.room = room;
    request.userIds = userIdsArray;
    request.isPublic = true;
    request.showNetworkError = false;
    // The picker holds the creation, so its callbacks hold the picker weakly; a strong reference
    // could keep both alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto self = [weak] { return std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(weak.lock()); };
    ZPGroupCreation::Callbacks callbacks;
    // The order matters: the room is stored first, because onNewRoom looks up its local row and
    // opens no chat without one.
    callbacks.added = [self](const nlohmann::json&) {
        auto picker = self();
        if (!picker) return;
        picker->stopWaiting();
        ZPGroupCreation::insertRoom(*picker->room, std::nullopt);
        if (picker->room->roomJid) zpNewRoomNoteMyInvitation(*picker->room->roomJid, picker->userNamesArray);
        platform::post(zpaccount::kUpdateUserNotification, nullptr);
        platform::post(zpchat::kActionRelayQuitNotification);
        picker->addRoomMembers();
        picker->onNewRoom();
    };
    callbacks.failed = [self] {
        if (auto picker = self()) picker->stopWaiting();
    };
    // A timeout is handled like a failure: the waiting ends, while the picker stays open with its
    // picks for another confirm.
    callbacks.timedOut = callbacks.failed;
    creation = ZPGroupCreation::start(std::move(request), std::move(callbacks));
    // Leaves before the waiting indicator starts, as there is no running creation whose callbacks
    // would stop it.
    if (!creation) return;
    chatRoom = creation->chatRoom();
    if (wait) wait->start(localized("ZPAlert_CreatRoomIng"));
}

// Sends userIdsArray, which may include the partner, to an existing room. On success the picks are
// handed over and the picker closes; after a refusal or an error it stays open with its picks.
void QV_ZPSelectFriends_QVVC::addRoomMembers() {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& id : userIdsArray) ids.push_back(id);
    auto answer = reply()
                      .onOk([this] {
                          stopWaiting();
                          if (room)
                              for (std::size_t i = 0; i < userIds.size(); ++i) {
                                  // The answer's content is not read here, so the room's local
                                  // members are extended from the picks; an id that cannot be read
                                  // as a number becomes 0.
                                  auto member = std::make_shared<memberData>();
                                  member->userId = memberData::userIdFromText(userIds[i]).value_or(0);
                                  member->userNickName = i < userNames.size() ? userNames[i] : std::string();
                                  member->role = zpmember::kMember;
                                  room->members.push_back(member);
                              }
                          // didSelect runs before the picks are emptied, so the opener can still
                          // read them.
                          auto keep = shared_from_this();
                          if (didSelect) didSelect(*this);
                          userIds.clear();
                          userNames.clear();
                          pickedRows.clear();
                          actionQuit();
                      })
                      // A new group's chat is open over the picker: its refusal stays quiet.
                      .onFail([this] {
                          stopWaiting();
                          return isNewRoom ? 0 : 1;
                      })
                      .onError([this] {
                          stopWaiting();
                          return 0;
                      });
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserArrayToView(room->roomId.value_or(""), ids, answer);
}

void QV_ZPSelectFriends_QVVC::onNewRoom() {
    if (!room || !room->roomJid) return;
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(*room->roomJid);
    if (!row) {
        ZPLOG_WARN("picker: the new group has no stored row; its chat is not opened");
        return;
    }
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    // The chat room's own title comes first; without a chat room or with an empty title the stored
    // row's nickname is used.
    chat->title = chatRoom && !chatRoom->roomTitle.empty() ? chatRoom->roomTitle : row->userNickname;
    chat->roomJid = *room->roomJid;
    chat->roomId = room->roomId;
    chat->chatRoom = chatRoom;
    chat->room = room;
    chat->setChatPerson(row);
    chat->init();
    ZPNavigation::push(chat);
}

void QV_ZPSelectFriends_QVVC::openForNewGroup() {
    const auto& config = ZPServer::sharedServer().config;
    if (config && ZPInteger(config->isCommonCreateGroup) == 1) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NotCreateNewRoom"));
        return;
    }
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return;
    // The room has no roomId, which makes onAdd create it on the server, and it lists me as owner,
    // which keeps me off the list of friends.
    auto room = std::make_shared<QV_RoomData>();
    auto member = std::make_shared<memberData>();
    member->userId = ZPIntegerOfText(me->userId);
    member->userNickName = me->userNickname;
    member->role = zpmember::kOwner;
    room->members.push_back(member);
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = me->userId;
    user->userNickname = me->userNickname;
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->room = room;
    picker->isNewRoom = true;
    picker->forRoomUser = user;
    // Comes after the fields are set, because init loads the view and the first load already reads
    // room and isNewRoom.
    picker->init();
    ZPNavigation::push(picker);
}
