// What the information page's rows and tiles do: members (profiles, the
// member picker, the join request of a group that verifies joins), the
// nickname and the room name, announcements, the group card, the group
// avatar with the photo sheet, the report, and quitting or dissolving.

#include "QV_ZPRoomMember_QVVC.h"

#include "ImagePicker.h"
#include "ImageResize.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ContentModification_QVView.h"
#include "QV_GroupSignIn_QVViewController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_RoomData.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFile_QVViewController.h"
#include "QV_ZPGroupManagement_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPSearchChatLog_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIView+CustomAlertView.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPServer+Room.h"
#include "ZPServer+Upload.h"
#include "ZPServer+User.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace {

// Takes a localization key, not the text itself; the lookup happens here, so callers pass the bare
// key.
void toast(const std::string& key) { ZPServer::sharedServer().showMsg(localized(key)); }

// The comma is put in front of a part once something has been written, so there is none at either
// end: {"7", "9"} gives "7,9" and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ",") + part;
    return out;
}

// The name editors' frame: 20 points from each side, centred vertically.
platform::Rect editorFrame(double height) {
    // With a screen 375 wide and 800 high, a 228-point editor gets x 20, y 286 and width 335.
    return platform::Rect(20, (platform::Screen::height() - height) / 2, platform::Screen::width() - 40, height);
}

// Shows an editor dropping in from the top; its confirm with a text hides
// it and hands the text to `confirmed` while the page lives.
void presentEditor(const std::shared_ptr<QV_ContentModification_QVView>& editor,
                   std::weak_ptr<platform::ViewController> weak,
                   std::function<void(QV_ZPRoomMember_QVVC& page, const std::string& text)> confirmed) {
    // The editor owns both blocks set below. A shared pointer to it inside them would form a cycle
    // and keep it alive after it is hidden, so they hold a weak one.
    std::weak_ptr<QV_ContentModification_QVView> weakEditor = editor;
    editor->closeBlock = [weakEditor] {
        if (auto shown = weakEditor.lock()) UIView_CustomAlertView::hideView(shown);
    };
    // The editor is hidden whatever was chosen. Only index 1 with a non-empty text goes further,
    // so confirming an empty field closes the editor and saves nothing. `confirmed` is captured by
    // value because the block runs after presentEditor has returned.
    editor->selectActionBlock = [weakEditor, weak, confirmed](long index, const std::optional<std::string>& text) {
        if (auto shown = weakEditor.lock()) UIView_CustomAlertView::hideView(shown);
        auto self = weak.lock();
        // The cast is unchecked: `weak` must have come from a QV_ZPRoomMember_QVVC, as it does
        // with the callers here, which pass their own weak_from_this().
        if (self && index == 1 && text && !text->empty()) confirmed(static_cast<QV_ZPRoomMember_QVVC&>(*self), *text);
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(editor, UIView_CustomAlertView::kModeFromTop,
                                                                           nullptr, 0.5, false);
}

} // namespace

// ---- members ----------------------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::onUser(int tag) {
    // Managers may open any profile; other members may do so only while the room has allowSendCard
    // on. onShowMembers applies the same test to the whole list.
    if (!amManager() && !qv_room->allowSendCard) {
        toast("ZP_NotAllowMembersSeeInfo");
        return;
    }
    // The tag is a position in qv_room->members. It is checked against the current list before
    // use, so a tile whose position no longer exists does nothing.
    if (tag < 0 || static_cast<size_t>(tag) >= qv_room->members.size()) return;
    const auto& member = *qv_room->members[static_cast<size_t>(tag)];
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = std::to_string(member.userId);
    profile->qv_fromAddType = 3;
    profile->isAddFriend = static_cast<int>(member.isAddFirend);
    profile->init();
    ZPNavigation::push(profile);
}

void QV_ZPRoomMember_QVVC::onShowMembers() {
    if (!amManager() && !qv_room->allowSendCard) {
        toast("ZP_NotAllowMembersSeeInfo");
        return;
    }
    // 1 is QV_ZPRoomMemberList_QVVC::kTypeBrowse: a row opens the member's profile. This page does
    // not build the list itself but leaves that to the onOpenMemberList callback, and without one
    // nothing opens.
    if (onOpenMemberList) onOpenMemberList(*this, 1);
}

void QV_ZPRoomMember_QVVC::onShowAdd() {
    joinedRoom();
    const int role = myRole();
    // The two refusals are separate. An ordinary member is stopped when allowInviteFriend is off;
    // a member with the invisible role is stopped even when it is on, which is why the second test
    // does not look at the room's setting.
    if (!zpmember::isManager(role) && !qv_room->allowInviteFriend) {
        toast("ZP_DisabledInviteFriends");
        return;
    }
    if (role == zpmember::kInvisible) {
        toast("ZP_InvisibleCan'tInviteMembers");
        return;
    }
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->chatRoom = qv_chatRoom;
    picker->room = qv_room;
    picker->delegate = weak_from_this();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The picker gets only a weak pointer to the page, so an open picker does not keep the page
    // alive; a choice made after the page is gone is dropped.
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).onAfterAddMember(chosen.userIds, chosen.userNames);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void QV_ZPRoomMember_QVVC::onAfterAddMember(const std::vector<std::string>& userIds,
                                            const std::vector<std::string>& userNames) {
    // No request is needed when the room does not verify joins or when the signed-in user is its
    // owner, the one who would answer it; the page is then just redrawn. Otherwise the user is
    // asked for a reason first and onInputHello sends the request.
    if (!qv_room->isNeedVerify || qv_room->userId == ZPIntegerOfText(ZPXMPP::myUserId())) {
        redrawView222();
        return;
    }
    // Kept in fields because onInputHello runs only later, when the editor is confirmed, and
    // receives nothing but the reason. The next pick overwrites them.
    selFriendUserIds = userIds;
    selFriendUserNames = userNames;
    auto editor = QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
        editorFrame(308), localized("ZPGroupInfo_JoinVerify"), localized("ZP_GroupOwnersHaveEnabled"),
        localized("ZP_PleaseEnterTheReason"), true, false);
    reasonEditor = editor;
    presentEditor(editor, weak_from_this(),
                  [](QV_ZPRoomMember_QVVC& page, const std::string& text) { page.onInputHello(text); });
}

// One confirmed reason gives two messages: the join request sent to the room's owner, and a local
// tip in the room's conversation saying that the owner's consent is awaited.
void QV_ZPRoomMember_QVVC::onInputHello(const std::string& reason) {
    auto& server = ZPServer::sharedServer();
    // Ids and names travel as two comma-separated strings in the same order, so the entry at a
    // position in one belongs to the entry at that position in the other.
    nlohmann::json body = {{"userIds", joined(selFriendUserIds)},
                           {"userNames", joined(selFriendUserNames)},
                           {"roomJid", qv_room->roomJid.value_or(std::string())},
                           {"reason", reason},
                           {"isInvite", false}};
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->fromUserId = ZPXMPP::myUserId();
    msg->fromUserName = server.myself ? server.myself->userNickname : std::string();
    msg->toUserId = std::to_string(qv_room->userId);
    msg->toUserName = qv_room->userNickName;
    msg->setTimeSend(platform::wallNow());
    msg->type = QV_ZPMessageObject::kTypeRoomJoinVerify;
    // The request's data is carried as JSON text in objectId; dump(2) writes it indented by two
    // spaces.
    msg->objectId = body.dump(2);
    ZPXMPP::sharedInstance().sendMessage(msg, std::nullopt);

    // A copy rather than the same object, because msg has already been handed to sendMessage and
    // changing it now would alter the request. Fields not set again below, such as the time and
    // the receiver, are those of the request.
    auto notice = std::make_shared<QV_ZPMessageObject>(*msg);
    // The tip comes from the room rather than from the user, and insert() below is given the same
    // room jid.
    notice->fromUserId = qv_room->roomJid;
    notice->type = QV_ZPMessageObject::kTypeTip;
    notice->content = localized("ZP_WaitGroupConfirm");
    notice->insert(qv_room->roomJid);
    // Said wherever the page was opened from; an opening chat shows the
    // waiting notice too.
    toast("ZPGroupInfo_InviteSentToOwner");
    if (auto told = delegate.lock()) told->needVerify(notice);
}

void QV_ZPRoomMember_QVVC::onShowDel() {
    if (!amManager()) {
        toast("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis");
        return;
    }
    // Reached by managers only; the refusal above returns before the room is touched or the
    // removal screen is asked for.
    joinedRoom();
    if (onOpenRemoveMembers) onOpenRemoveMembers(*this);
}

void QV_ZPRoomMember_QVVC::membersDidChange() { redrawView222(); }

// ---- names and announcements ------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::onNickName() {
    // The owner gets the member list in type 4 (kTypeRename), where he can rename others as well
    // as himself. Everyone else edits just their own nickname, starting from the present one and
    // limited by qv_limitLen to 30.
    if (isMyRoom) {
        if (onOpenMemberList) onOpenMemberList(*this, 4);
        return;
    }
    auto editor = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        editorFrame(228), localized("Quvo_ZPRoomMember_QuvoVC_UpdateNickName"),
        qv_room->getNickNameInRoom().value_or(std::string()), true, true);
    editor->qv_limitLen = 30;
    nameEditor = editor;
    presentEditor(editor, weak_from_this(),
                  [](QV_ZPRoomMember_QVVC& page, const std::string& text) { page.saveNickName(text); });
}

// The label, the member object and the delegate get the new name before the server has answered;
// the reply only redraws the page and shows the confirmation.
void QV_ZPRoomMember_QVVC::saveNickName(const std::string& name) {
    editKind = kEditNickname;
    if (nickNameLabel) nickNameLabel->setText(name);
    auto mine = getCurrentLoginMerber();
    if (mine) mine->userNickName = name;
    if (auto told = delegate.lock()) told->setNickName(name);
    sendMemberUpdate(mine);
}

void QV_ZPRoomMember_QVVC::renameMember(int64_t userId, const std::string& value) {
    editKind = kEditNickname;
    std::shared_ptr<memberData> member;
    // The id is looked up in the room's own list, so the object changed is the one the page shows.
    // An id that is not in the list ends the method with nothing stored or sent.
    for (const auto& m : qv_room->members)
        if (m && m->userId == userId) member = m;
    if (!member) return;
    // The owner names another member for everyone (the remark); only his own
    // row carries his nickname.
    if (userId == ZPIntegerOfText(ZPXMPP::myUserId()))
        member->userNickName = value;
    else
        member->lordRemarkName = value;
    // The room id is filled in before update() writes the row, just as finishQuit does before
    // remove().
    member->roomId = qv_room->roomId;
    member->update();
    sendMemberUpdate(member);
}

// Shared by saveNickName and renameMember. The room id comes from the room object, with the page's
// own qv_roomId in its place while the object has none.
void QV_ZPRoomMember_QVVC::sendMemberUpdate(const std::shared_ptr<memberData>& member) {
    ZPServer::sharedServer().rooms().QV_setRoomMemberWithRoomId(qv_room->roomId.value_or(qv_roomId), member,
                                                                reply().onOk([this] {
                                                                    // editKind is read when the reply arrives, not when
                                                                    // the request is sent, so it is the kind of the
                                                                    // latest edit that decides on the redraw. The toast
                                                                    // is shown in either case.
                                                                    if (editKind == kEditNickname) redrawView();
                                                                    toast("ZPAlert_SetOK");
                                                                }));
}

void QV_ZPRoomMember_QVVC::onRoomName() {
    // The check is made before the editor opens, so saveRoomName does not repeat it; a new caller
    // of saveRoomName has to make it itself.
    if (!amManager()) {
        toast("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis");
        return;
    }
    auto editor = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        editorFrame(228), localized("Quvo_ZPRoomMember_QuvoVC_UpdateRoomName"), qv_room->name.value_or(std::string()),
        true, true);
    editor->qv_limitLen = 30;
    nameEditor = editor;
    presentEditor(editor, weak_from_this(),
                  [](QV_ZPRoomMember_QVVC& page, const std::string& text) { page.saveRoomName(text); });
}

void QV_ZPRoomMember_QVVC::saveRoomName(const std::string& name) {
    editKind = kEditRoomName;
    // The room object takes the new name before the request goes out. The request carries the
    // changed room together with the field's name and value, and roomDidUpdate runs only after a
    // good reply.
    qv_room->name = name;
    updateType = 0;
    ZPServer::sharedServer().rooms().updateRoom(*qv_room, "roomName", name, reply().onOk([this] { roomDidUpdate(); }));
}

void QV_ZPRoomMember_QVVC::onNewNote() {
    auto notes = std::make_shared<QV_ZPAnnounce_QVViewController>();
    notes->dataArray = noticeArr;
    // The role is read once, when the screen opens; a change of role while it is open does not
    // reach isAdmin.
    notes->isAdmin = amManager();
    notes->room = qv_room;
    notes->delegate = weak_from_this();
    notes->didSelect = [weak = weak_from_this()](QV_ZPAnnounce_QVViewController& list) {
        // Casting an empty pointer gives an empty pointer, so the one test covers a page that is
        // already gone.
        if (auto page = std::static_pointer_cast<QV_ZPRoomMember_QVVC>(weak.lock())) page->onSaveNote(list.value);
    };
    notes->init();
    ZPNavigation::push(notes);
}

void QV_ZPRoomMember_QVVC::onSaveNote(const std::optional<std::string>& value) {
    editKind = kEditNotice;
    // A missing or empty announcement is replaced by the localized "none" text in the room object
    // itself, not just in the label. Code that reads qv_room->note afterwards therefore sees that
    // text and not an empty value.
    qv_room->note = value && !value->empty() ? *value : localized("ZP_NotAch");
    if (noticeLabel) noticeLabel->setText(*qv_room->note);
}

void QV_ZPRoomMember_QVVC::showUserQRCode() {
    // The card lets others join, so it follows the invitation setting, as onShowAdd does. Unlike
    // there, the refusal is silent.
    if (!amManager() && !qv_room->allowInviteFriend) return;
    auto card = std::make_shared<QV_QRCode_QVViewController>();
    card->type = QV_QRCode_QVViewController::kTypeGroup;
    card->qv_userId = qv_room->roomId.value_or(qv_roomId);
    card->qv_nickName = qv_room->name.value_or(std::string());
    card->qv_roomJId = qv_room->roomJid.value_or(std::string());
    card->qv_groupNum = qv_groupNum;
    card->groupRoom = qv_room;
    card->init();
    presentViewController(card, false);
}

// ---- the rows that open other screens ---------------------------------------------------------

void QV_ZPRoomMember_QVVC::onGroupManagement() {
    // Stricter than amManager(): the role is compared with kOwner alone, so a manager who is not
    // the owner is refused too.
    if (myRole() != zpmember::kOwner) {
        toast("Quvo_ZPRoomMember_QuvoVC_NotGroupMarsterCannotDoThis");
        return;
    }
    auto management = std::make_shared<QV_ZPGroupManagement_QVVC>();
    management->room = qv_room;
    management->init();
    ZPNavigation::push(management);
}

void QV_ZPRoomMember_QVVC::onSilenceMembers() {
    // 2 is QV_ZPRoomMemberList_QVVC::kTypeMute: a row there offers the mute durations.
    if (onOpenMemberList) onOpenMemberList(*this, 2);
}

void QV_ZPRoomMember_QVVC::onShareFile() {
    auto files = std::make_shared<QV_ZPFile_QVViewController>();
    files->room = qv_room;
    files->init();
    ZPNavigation::push(files);
}

void QV_ZPRoomMember_QVVC::onSearchChatLog() { QV_ZPSearchChatLog_QVVC::open(user, true); }

void QV_ZPRoomMember_QVVC::onSignIn() {
    auto signIn = std::make_shared<QV_GroupSignIn_QVViewController>();
    signIn->room = qv_room;
    signIn->init();
    ZPNavigation::push(signIn);
}

void QV_ZPRoomMember_QVVC::reportUserView() {
    auto report = std::make_shared<QV_ZPReportUser_QVVC>();
    report->user = user;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The report screen calls back into report() through a weak pointer, so the request is sent
    // only while this page still exists.
    report->onReport = [weak](const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).report(reported, reasonId);
    };
    report->init();
    ZPNavigation::push(report);
}

void QV_ZPRoomMember_QVVC::report(const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId) {
    // The room id of the reported row wins when it has one; otherwise this page's room is
    // reported.
    const auto roomId = reported && reported->roomId ? reported->roomId : qv_room->roomId;
    ZPServer::sharedServer().users().QV_reportUserWithToUserId(
        std::nullopt, roomId, std::nullopt, reasonId,
        reply().onOk([] { toast("Quvo_ZPUserInfo_QuvoVC_ReportSuccess"); }));
}

// ---- the group avatar -------------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::settingRoomIcon() {
    // A status bar taller than 20 points adds 24 points to the sheet: a height of 44 gives 215, a
    // height of 20 gives 191.
    const double height = platform::Screen::statusBarHeight() > 20 ? 215 : 191;
    auto sheet = QV_SetGroupHeads_QVView::initWithFrame(platform::Rect(0, 0, platform::Screen::width(), height));
    // Kept so that photoSheetChose can hide the sheet. As the page now holds the sheet, the
    // sheet's block may hold the page only weakly, or neither would be released.
    qv_setGroupHeadsview = sheet;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    sheet->qv_selectActionBlock = [weak](int index) {
        if (auto self = weak.lock()) static_cast<QV_ZPRoomMember_QVVC&>(*self).photoSheetChose(index);
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
}

// 0 opens the camera, 1 the photo library, and any other index just closes the sheet. The closing
// comes after the branches, so it happens for every choice, even when the picker could not be
// shown.
void QV_ZPRoomMember_QVVC::photoSheetChose(int index) {
    if (index == 0) {
        auto camera = std::make_shared<QV_ZPCamera_QVVC>();
        // shared_from_this() yields a pointer to the base class, which has to be cast back to the
        // page before it can serve as the camera's delegate.
        camera->cameraDelegate = std::dynamic_pointer_cast<QV_ZPRoomMember_QVVC>(shared_from_this());
        camera->isPhoto = true;
        camera->init();
        ZPNavigation::push(camera);
    } else if (index == 1) {
        platform::ImagePickerOptions options;
        options.allowsEditing = true;
        auto picker = platform::ImagePicker::make(options);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        picker->onPick = [weak](const platform::ImagePickerResult& result) {
            auto self = weak.lock();
            // Editing is allowed, so the cropped picture is preferred and the original is used
            // only without one. If the result holds neither, nothing is uploaded.
            const auto picked = result.editedImage ? result.editedImage : result.originalImage;
            if (self && picked) static_cast<QV_ZPRoomMember_QVVC&>(*self).uploadRoomHead(picked);
        };
        if (!picker->present()) ZPLOG_WARN("group avatar: no photo picker to show");
    }
    if (qv_setGroupHeadsview) UIView_CustomAlertView::hideView(qv_setGroupHeadsview);
    qv_setGroupHeadsview.reset();
}

void QV_ZPRoomMember_QVVC::cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) {
    (void)camera;
    // A null image uploads nothing and leaves the present avatar alone.
    if (image) uploadRoomHead(image);
}

// Both ways of choosing a picture, camera and library, end here. The picture is resized, sent
// under the room's jid, and after a good reply the cached copy of the old avatar is dropped.
void QV_ZPRoomMember_QVVC::uploadRoomHead(const platform::ImageRef& image) {
    roomHead = ImageResize::imageFillSize(image, platform::Size(640, 640));
    std::string jid = qv_room->roomJid.value_or(std::string());
    // The jid of the joined chat room takes precedence when it is usable; the one stored with the
    // room data is the fallback.
    if (qv_chatRoom && QV_ZPRoomObject::isUsableRoomJid(qv_chatRoom->roomJid)) jid = qv_chatRoom->roomJid;
    // The jid is captured by value and the page is not captured at all, so the cache entry removed
    // is that of the room the upload was for.
    ZPServer::sharedServer().uploads().setGroupAvatarServlet(jid, roomHead, reply().onOk([jid] {
        auto& server = ZPServer::sharedServer();
        // The new picture has the same address as the old one, so a cached copy would go on being
        // shown. The address built here must match, character for character, the one the avatar is
        // loaded from.
        const std::string address =
            avatarCacheAddress(server.config ? server.config->downloadAvatarUrl : std::string(), jid);
        auto done = [] { ZPServer::sharedServer().showMsgDelay(localized("ZP_GroupAvatarUpdatedSuccessfully"), 0.5); };
        // With an image loader the success message waits for the removal to finish, as `done` is
        // its completion; without one it is called directly.
        if (server.imageLoader)
            server.imageLoader->removeImageForUrl(address, done);
        else
            done();
    }));
}

// Computes what Java's String.hashCode gives for the same text: h = 31 * h + unit over the UTF-16
// units, although the input is UTF-8. "abc" gives 97, then 3105, then 96354. Hashing the raw bytes
// instead would agree for ASCII only.
int32_t QV_ZPRoomMember_QVVC::gethashCode(const std::string& text) {
    // Unsigned, because the sum is meant to wrap at 32 bits and signed overflow is undefined in
    // C++.
    uint32_t h = 0;
    auto add = [&h](uint32_t unit) { h = 31u * h + unit; };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the sequence. The mask on the next line keeps its
        // payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        // The second condition stops at the end of the text, so a sequence cut short does not read
        // past it.
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        i += static_cast<size_t>(length);
        // A code point beyond 16 bits counts as two units, its surrogate pair. U+1F600 leaves
        // 0xF600 after the subtraction and adds 0xD83D, then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            add(0xD800u + (code >> 10));
            add(0xDC00u + (code & 0x3FFu));
        } else {
            add(code);
        }
    }
    return static_cast<int32_t>(h);
}

std::string QV_ZPRoomMember_QVVC::avatarCacheAddress(const std::string& downloadBase, const std::string& roomJid) {
    // Two directory numbers are derived from one hash. For the jid "abc" the hash 96354 gives 6354
    // and 16354, so the path ends in avatar/o/6354/16354/abc.jpg.
    const int32_t h = gethashCode(roomJid);
    int32_t a = h % 10000;
    int32_t b = h % 20000;
    // The sign is removed after the remainder, not before: the smallest 32-bit value has no
    // positive counterpart, while its remainder -3648 is negated without trouble.
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    return downloadBase + "avatar/o/" + std::to_string(a) + "/" + std::to_string(b) + "/" + roomJid + ".jpg";
}

// ---- quitting and dissolving ------------------------------------------------------------------

void QV_ZPRoomMember_QVVC::onExit() {
    // The same button dissolves the group for its owner and merely takes any other member out of
    // it.
    if (isMyRoom)
        onDelRoom();
    else
        onQuitRoom();
}

void QV_ZPRoomMember_QVVC::onQuitRoom() {
    // Nothing is changed yet; the method passed along, quitConfirmed, is what sends the request.
    showConfirm(localized("ZPGroupInfo_ConfirmQuit"), &QV_ZPRoomMember_QVVC::quitConfirmed);
}

void QV_ZPRoomMember_QVVC::quitConfirmed() {
    // Set before the request goes out and taken back on a refusal or an error, so that the user
    // can try again. After a good reply it stays set and finishQuit closes the page.
    quitting = true;
    ZPServer::sharedServer().rooms().QV_delRoomMemberWithRoomId(
        qv_room->roomId.value_or(qv_roomId), ZPIntegerOfText(ZPXMPP::myUserId()),
        reply().onOk([this] { finishQuit(); }).onFail([this] {
            // Refused: the conversation stays and the page stays open.
            quitting = false;
            return 1;
        }).onError([this] {
            quitting = false;
            return 1;
        }));
}

// Clears the local traces of the membership after the server has agreed: the conversation with its
// messages, the user's own member row and the entry in the room's list. Only then is the chat room
// left, the rest of the app told and the page closed.
void QV_ZPRoomMember_QVVC::finishQuit() {
    // A reply that comes after the page has closed is ignored, so the deletions and the
    // notification are not repeated.
    if (closed) return;
    // Without a jid in the room data the id of the conversation's user row is used; if both are
    // missing, the deletion is skipped.
    const std::string jid = qv_room->roomJid.value_or(user ? user->userId : std::string());
    if (!jid.empty()) QV_ZPUserObject::deleteUserAndMsg(jid);
    if (auto mine = getCurrentLoginMerber()) {
        mine->roomId = qv_room->roomId;
        mine->remove();
        auto& members = qv_room->members;
        // Entries are compared by pointer, so exactly the object found above is taken out. `mine`
        // still holds it, which keeps it valid during the erase.
        members.erase(std::remove(members.begin(), members.end(), mine), members.end());
    }
    auto room = joinedRoom();
    // The room may be null here; the notification is posted all the same, so its receivers have to
    // expect a null room.
    if (room) room->leave();
    platform::post(zpsession::kQuitRoomNotification, room);
    closeOnce();
}

void QV_ZPRoomMember_QVVC::onDelRoom() {
    showConfirm(localized("ZPGroupInfo_ConfirmDissolve"), &QV_ZPRoomMember_QVVC::dissolveConfirmed);
}

// Follows the pattern of quitConfirmed with its own flag: set before the request, cleared on a
// refusal or an error, left set on success.
void QV_ZPRoomMember_QVVC::dissolveConfirmed() {
    dissolving = true;
    auto answer = reply().onOk([this] { finishDissolve(); }).onFail([this] {
        dissolving = false;
        return 1;
    }).onError([this] {
        dissolving = false;
        return 1;
    });
    ZPServer::sharedServer().rooms().delRoom(qv_room->roomId.value_or(qv_roomId), answer);
}

// The counterpart of finishQuit for the owner: the room is deleted locally with deleteRoom and
// destroyed on the chat server instead of being left. The same notification is posted, so
// listeners treat both endings alike.
void QV_ZPRoomMember_QVVC::finishDissolve() {
    if (closed) return;
    const std::string jid = qv_room->roomJid.value_or(user ? user->userId : std::string());
    if (!jid.empty()) QV_ZPUserObject::deleteRoom(jid);
    auto room = joinedRoom();
    // The chat server may refuse the destroy (after a transfer the user no
    // longer owns it there): the room is gone on the API all the same.
    if (room && room->xmppRoom()) room->xmppRoom()->destroyRoom();
    platform::post(zpsession::kQuitRoomNotification, room);
    closeOnce();
}

// Both callbacks do nothing: the page acts on the API's reply in finishQuit and finishDissolve,
// not on the chat server's word.
void QV_ZPRoomMember_QVVC::roomDidLeave(QV_ZPRoomObject& room) { (void)room; }
void QV_ZPRoomMember_QVVC::roomDidDestroy(QV_ZPRoomObject& room) { (void)room; }
