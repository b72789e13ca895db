#pragma once

#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "TGBaseViewController.h"
#include "ZPMemberRole.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class Switch;
class View;
} // namespace platform
class QV_ContentModification_QVView;
class QV_CustomActionSheetView;
class QV_RoomData;
class QV_SetGroupHeads_QVView;
class QV_ZPMsgAndUserObject;
class QV_ZPUserObject;
struct ZPRoomChange;

// What the information page tells the chat screen that opened it.
class QV_ZPRoomMember_QVVCDelegate {
public:
    virtual ~QV_ZPRoomMember_QVVCDelegate() = default;
    // The user's new nickname in this room.
    virtual void setNickName(const std::string& name) { (void)name; }
    // The local notice stored after a join request was sent.
    virtual void needVerify(const std::shared_ptr<QV_ZPMessageObject>& notice) { (void)notice; }
};

// The information and settings page of one group room: white cards with
// the name, announcement, QR and nickname rows, the member grid (at most 8
// avatars in role order, an add and a remove tile, the see-all button),
// then by role the management, mute, avatar, file, switch, history, report
// rows and the quit or dissolve button.
//
// The page follows the room: "room/get" replies replace its record (the
// member table is refilled only from a reply that lists members), and the
// room commands the session applied (zpsession::kRoomChangedNotification:
// a nickname, the name, a dissolve, a member gone, the announcement and the
// join verification) change it in place. The switches (pin, do not disturb, block, strong-reminder opt-out,
// mute all) and the history clearing are in QV_ZPRoomMember_QVVC+Settings.cpp,
// the actions behind the rows and tiles in QV_ZPRoomMember_QVVC+Actions.cpp.
//
// Create it with std::make_shared, set the entry properties, call init(),
// then push it. Main thread only.
class QV_ZPRoomMember_QVVC : public TGBaseViewController,
                             public QV_ZPRoomObjectDelegate,
                             public QV_ZPCamera_QVVCDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kCardGap = 12;
    static constexpr double kTileSize = 37;
    static constexpr double kTileRowStep = 82;
    static constexpr int kFoldedTiles = 8;
    static constexpr long kTagMuteAll = 15461;
    static constexpr long kTagStrongReminder = 15462;
    // The editor open, by the command its text becomes.
    static constexpr int kEditNickname = QV_ZPMessageObject::kTypeRoomNickname;
    static constexpr int kEditRoomName = QV_ZPMessageObject::kTypeRoomName;
    static constexpr int kEditNotice = QV_ZPMessageObject::kTypeRoomNotice;
    // The mute-all's length: 15 days.
    static constexpr int64_t kMuteAllSeconds = 1296000;

    QV_ZPRoomMember_QVVC();
    ~QV_ZPRoomMember_QVVC() override;

    // ---- set by the opener -------------------------------------------------------------
    std::shared_ptr<QV_RoomData> qv_room;
    std::shared_ptr<QV_ZPRoomObject> qv_chatRoom;
    std::string qv_roomId;
    // The conversation list's item (the avatar tap); the room is derived
    // from its row when no qv_room is given.
    std::shared_ptr<QV_ZPMsgAndUserObject> pData;
    int qv_rowIndex = 0;
    int64_t membersNum = 0;
    std::string qv_groupNum;
    // The announcements, newest first, each with its "text".
    nlohmann::json noticeArr = nlohmann::json::array();
    std::weak_ptr<QV_ZPRoomMember_QVVCDelegate> delegate;

    void init();

    // ---- derived state -----------------------------------------------------------------
    // The room's conversation row (the friend-table row of the room JID).
    std::shared_ptr<QV_ZPUserObject> user;
    bool isOwner = false;
    bool isMyRoom = false;
    int32_t userSize = 0;
    int editKind = 0;
    int updateType = 0;

    // The user's member record in qv_room, or nullptr.
    std::shared_ptr<memberData> getCurrentLoginMerber() const;
    // The user's role; 0 when not a member.
    int myRole() const;
    static bool isManger(const memberData& member) { return zpmember::isManager(member.role); }
    bool amManager() const { return zpmember::isManager(myRole()); }

    // ---- building ----------------------------------------------------------------------
    // Rebuilds every card from qv_room and fits the scroll height.
    void redrawView();
    // Asks for the room again ("room/get").
    void redrawView222();
    // Builds the cards from `top`; the y below the exit button plus 12.
    double createRoomMember(double top);
    // Builds the grid card at `top`; its height.
    double createImagesWithHeight(double top);
    // The member list sorted in place by role, smallest first, in the
    // exchange sort's order (equal roles do not keep their order), in
    // O(n log n) for the few distinct roles.
    static void sortByRole(std::vector<std::shared_ptr<memberData>>& members);
    // The names under the tiles of the first `count` members: for the
    // owner (ownerView) his own remark for a member, then the friend
    // remark, then the nickname; for anyone else the friend remark, then
    // the nickname. The friend remarks are read in one query.
    static std::vector<std::string> tileNames(const std::vector<std::shared_ptr<memberData>>& members, size_t count,
                                              bool ownerView);
    // The see-all button's title.
    std::string seeAllTitle() const;

    // ---- replies and events ------------------------------------------------------------
    // A reply that lists members refills the member table of the room
    // (ZPRoomCommands::refillMembers: in one unit of store work); one
    // without keeps the stored members.
    void roomDidLoad(const nlohmann::json& dict);
    // A room command the session applied (ZPRoomCommands) to this room.
    void onReceiveRoomRemind(const ZPRoomChange& change);
    void actionQuit() override;

    // ---- rows and tiles (QV_ZPRoomMember_QVVC+Actions.cpp) ------------------------------
    void onUser(int tag);
    void onShowMembers();
    void onShowAdd();
    void onShowDel();
    void onNickName();
    void onRoomName();
    void onNewNote();
    void showUserQRCode();
    void settingRoomIcon();
    void reportUserView();
    void onGroupManagement();
    void onSilenceMembers();
    void onShareFile();
    void onSearchChatLog();
    void onSignIn();
    void onExit();
    // The picker's hand-back: a group that verifies joins asks the owner
    // (a reason, then the join request); any other refetches.
    void onAfterAddMember(const std::vector<std::string>& userIds, const std::vector<std::string>& userNames);
    // The join request (916) to the owner with that reason, and the
    // waiting notice in the group's chat.
    void onInputHello(const std::string& reason);
    // Members were added or removed elsewhere: the room is fetched again.
    void membersDidChange();
    void saveNickName(const std::string& name);
    // The owner's name for a member: another member's remark, his own
    // nickname.
    void renameMember(int64_t userId, const std::string& value);
    void sendMemberUpdate(const std::shared_ptr<memberData>& member);
    void saveRoomName(const std::string& name);
    // The announcement screen's new text (none: "ZP_NotAch").
    void onSaveNote(const std::optional<std::string>& value);
    void report(const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId);

    // The member list (type 1 all, 2 mute, 4 rename) and the removal
    // screen, as their screens' owners open them from here; a row without
    // its opener does nothing.
    std::function<void(QV_ZPRoomMember_QVVC& page, int type)> onOpenMemberList;
    std::function<void(QV_ZPRoomMember_QVVC& page)> onOpenRemoveMembers;
    // Sets the member list's and the removal screen's openers that the
    // opener left empty (init() does): they push those screens, and their
    // answers come back to this page.
    void openListsByDefault();
    std::vector<std::string> selFriendUserIds, selFriendUserNames;
    void onQuitRoom();
    void onDelRoom();
    // The confirmed quit: "room/member/delete".
    void quitConfirmed();
    // The quit's end, once, on the accepted reply or on the 904 naming the
    // user, whichever comes first: the conversation goes, the room is left,
    // kQuitRoomNotification, the page closes.
    void finishQuit();
    void dissolveConfirmed();
    // The dissolve's end, once, on the accepted "room/delete" or on the
    // 903 naming the user, whichever comes first.
    void finishDissolve();
    // A picture for the group avatar: filled to 640 x 640 and uploaded.
    void uploadRoomHead(const platform::ImageRef& image);
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    // The photo sheet's choice: 0 camera, 1 library, 2 cancel.
    void photoSheetChose(int index);
    // "%@avatar/o/%d/%d/%@.jpg" of the room JID under the download address.
    static std::string avatarCacheAddress(const std::string& downloadBase, const std::string& roomJid);
    // 31 * h + code, over the JID's UTF-16 units, in wrapping 32-bit arithmetic.
    static int32_t gethashCode(const std::string& text);

    // ---- settings (QV_ZPRoomMember_QVVC+Settings.cpp) ----------------------------------
    void topSwitchAction(platform::Switch& sender);
    void messageFreeSwitchAction(platform::Switch& sender);
    void switchAction(platform::Switch& sender);
    void sendOfflineNoPushMsg(bool on);
    void toggleBlock();
    void setStrongReminderOff(bool off);
    void setMuteAll(bool on);
    // "room/update" accepted: the row takes the room's switches; a 920
    // remind after the mute-all change; the labels follow.
    void roomDidUpdate();
    void cleanMessageLog();
    void clearHistoryConfirmed();
    static std::string strongReminderKey(const std::string& userId, const std::string& roomJid);

    void roomDidLeave(QV_ZPRoomObject& room) override;
    void roomDidDestroy(QV_ZPRoomObject& room) override;

    // ---- the views kept ----------------------------------------------------------------
    std::vector<std::shared_ptr<platform::View>> cards;
    std::shared_ptr<platform::View> gridCard;
    std::vector<std::shared_ptr<platform::Button>> tiles;
    // The member tiles' name labels by the member's user id.
    std::map<int64_t, std::shared_ptr<platform::Label>> nameLabels;
    std::shared_ptr<platform::Label> roomNameLabel, noticeLabel, nickNameLabel;
    std::shared_ptr<platform::Switch> topSwitch, messageFreeSwitch, blockSwitch, strongReminderSwitch, muteAllSwitch;
    std::shared_ptr<platform::Button> seeAllBtn, exitBtn;
    // Every tappable row by its title's key.
    std::map<std::string, std::shared_ptr<platform::View>> rows;
    std::shared_ptr<QV_CustomActionSheetView> confirmSheet;
    std::shared_ptr<QV_ContentModification_QVView> nameEditor, reasonEditor;
    std::shared_ptr<QV_SetGroupHeads_QVView> qv_setGroupHeadsview;
    platform::ImageRef roomHead;

    // A "room/get" is pending, or the last reply listed no members: the
    // grid asks no (further) one.
    bool roomRequested = false;
    bool quitting = false;
    // A dissolve is under way: the room's 903 may come before its reply.
    bool dissolving = false;
    bool closed = false;

private:
    void deriveRoom();
    void deriveRoles();
    std::shared_ptr<platform::View> makeCard(double top, double height);
    std::shared_ptr<platform::View> makeRow(platform::View& card, double top, const std::string& key,
                                            void (QV_ZPRoomMember_QVVC::*action)(), bool bottomLine);
    std::shared_ptr<platform::Switch> makeSwitch(platform::View& row, bool on, long tag,
                                                 void (QV_ZPRoomMember_QVVC::*action)(platform::Switch&),
                                                 bool onValueChanged);
    std::shared_ptr<platform::Label> makeValueLabel(platform::View& row, const std::string& text);
    std::string noticeText() const;
    std::shared_ptr<QV_ZPRoomObject> joinedRoom();
    // What the member list and the removal screen report to.
    std::shared_ptr<void> listListener_;
    void closeOnce();
    void showConfirm(const std::string& text, void (QV_ZPRoomMember_QVVC::*ok)());
};
