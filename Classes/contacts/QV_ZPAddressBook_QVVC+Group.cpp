// The phone contacts screen's offer to gather the latest contacts in the
// user's own phone-contact group (category 510): create it when there is
// none, else invite them into it. Main thread only.
#include "QV_ZPAddressBook_QVVC.h"

#include "QV_RoomData.h"
#include "AppDelegateHooks.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPNewRoom_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

// Looks through the stored groups of the category for one this user created; a group of the same
// category made by someone else is passed over. What it finds decides both the text and the tag of
// the alert, and alertView() later goes by that tag alone.
void QV_ZPAddressBook_QVVC::offerPhoneGroup() {
    addressBookUser.reset();
    const std::string myId = QV_ZPUserBaseObj::myUserId();
    const auto groups = QV_ZPUserObject::sharedUserInstance()->QV_fetchRoomsFromLocalWithCategory(kPhoneGroupCategory);
    // A fetch that yields no list is treated as an empty one, so the user is then offered to
    // create a group.
    for (const auto& group : groups.value_or(QV_ZPUserObject::UserList::value_type{})) {
        if (group && group->createUserId.value_or("") == myId) {
            addressBookUser = group;
            break;
        }
    }
    const auto self = std::static_pointer_cast<QV_ZPAddressBook_QVVC>(shared_from_this());
    groupAlert = AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized(addressBookUser ? "ZP_InviteJoinMobileContactGroup" : "ZP_CreateMobileContactGroup"),
        std::static_pointer_cast<AppAlertDelegate>(self), addressBookUser ? kInviteToGroupTag : kCreateGroupTag,
        false);
}

void QV_ZPAddressBook_QVVC::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // Button 1 is the one that goes ahead; every other index leaves the screen as it is.
    if (!alert || buttonIndex != 1) return;
    if (alert->tag == kCreateGroupTag)
        openNewPhoneGroup();
    else if (alert->tag == kInviteToGroupTag)
        openPhoneGroupPicker();
}

void QV_ZPAddressBook_QVVC::openNewPhoneGroup() {
    const auto& config = ZPServer::sharedServer().config;
    // With no configuration loaded the form opens; only a value of exactly 1 turns the user away.
    if (config && ZPInteger(config->isCommonCreateGroup) == 1) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NotCreateNewRoom"));
        return;
    }
    auto form = std::make_shared<QV_ZPNewRoom_QVVC>();
    form->isAddressBook = true;
    form->addressBookArr = allAbArr;
    form->init();
    // The name is filled in after init(), and only if the form has its name field by then.
    if (form->roomName) form->roomName->setText(localized("ZP_MyCellPhoneContactGroup"));
    ZPNavigation::push(form);
}

void QV_ZPAddressBook_QVVC::openPhoneGroupPicker() {
    // The rest of the method reads the group through this pointer, so without one nothing opens.
    if (!addressBookUser) return;
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(addressBookUser->userId,
                                                                      addressBookUser->userNickname, false);
    picker->room = std::make_shared<QV_RoomData>();
    picker->room->QV_getDataFromDict(addressBookUser->toDictionary());
    // Whatever the dictionary left unset is taken from the group record itself.
    if (!picker->room->roomJid) picker->room->roomJid = addressBookUser->userId;
    if (!picker->room->roomId) picker->room->roomId = addressBookUser->roomId;
    if (!picker->room->name) picker->room->name = addressBookUser->userNickname;
    picker->delegate = weak_from_this();
    // The picker keeps the callback, so it holds this screen weakly; if the screen is gone, the
    // choice is simply not reported here.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = std::static_pointer_cast<QV_ZPAddressBook_QVVC>(weak.lock())) self->onAfterAddMember(chosen);
    };
    for (const auto& contact : abUreadArr) picker->addPhoneContact(contact->toUserId, contact->toUserName);
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPAddressBook_QVVC::onAfterAddMember(QV_ZPSelectFriends_QVVC&) {
    ZPMyTools::showTipView(localized("ZP_InvitingSuccess"));
}
