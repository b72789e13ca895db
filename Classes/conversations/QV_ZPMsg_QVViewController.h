#pragma once

#include "QV_ZPTableViewController.h"
#include "RunLoop.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform
class QV_ZPMsgAndUserObject;
class QV_ZPMessageObject;
class QV_ZPRoomObject;
struct ZPRoomChange;
class QV_ZPUserObject;
class QV_ZPRoomObjectDelegate;
namespace platform {
class ActivityIndicatorView;
}
class QV_ZP_SelectMenuView;
class QV_TopPrompt_QVView;


// The messages tab (the main screen's msgVc): the header, the bar that says
// the network is gone, and the unread total the tab badge shows. When the
// chat connection comes online it asks the main screen to resync the
// rooms (zpconversations::kSyncRoomsNotification) and, when that sync has
// ended (kSyncRoomsCompleteNotification), has the room pool join every
// stored room.
//
// The rows: the stored conversations (fetchRecentChat: pinned first, each
// block newest first, never "10001"), each a 93-point QV_ZP_QV2Cell with the
// name (remark, else nickname), the preview (with the draft or the @-me
// mark), the time, the unread badge, the mute and pin marks. They are read
// again when a burst of received messages has paused (kAllMsgNotification)
// and on the contact, room and logout events; my sends and recall notices
// refresh their one row. A tap opens the chat (a group whose groupStatus is
// not 0 shows its toast instead) and sets the row's unread count to 0.
// Received messages sound the alert. Create, then init(). Main thread only.
class QV_ZPMsg_QVViewController : public QV_ZPTableViewController {
public:
    QV_ZPMsg_QVViewController();
    ~QV_ZPMsg_QVViewController() override;

    static constexpr double kRowHeight = 93;

    void init();
    void viewWillAppear(bool animated) override;
    // Reads the rows from the store and reloads the table.
    void QV_getServerData() override;
    // Each time the list comes on screen while the app shell holds a
    // partner's sign-in request from before the sign-in, the consent
    // screen (QV_AuthViewController, which takes the request) is pushed.
    void viewDidAppear(bool animated) override;

    // Shows or hides the no-network bar under the search field; the header
    // is built again only when the value changes.
    void setQv_isShowTopPromptV(bool show);
    bool qv_isShowTopPromptV() const { return showTopPrompt_; }
    // The unread total; a negative one is 0. Each change goes to onMsgTotal.
    void setQv_msgTotal(int64_t total);
    int64_t qv_msgTotal() const { return msgTotal_; }
    // Told the unread total each time it is set (the tab badge).
    std::function<void(int64_t total)> onMsgTotal;
    // Clears the search text; reloads when there was one.
    void QV_cancelBtnAction();
    // Sums the rows' unread counts: the total, the icon badge, and, unless
    // the chat connection is connecting, "user/changeMsgNum".
    int64_t getTotalNewMsgCount();

    std::string searchText;
    int reloadCount = 0;
    // Room syncs the main screen finished since the screen was made.
    int roomSyncsCompleted = 0;
    // The rows in display order.
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> qv_array;

    // The rows the table shows: searchArray while searching, else qv_array.
    const std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>>& shownRows() const;
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // ---- rows, order, refresh, incoming messages, alerts, unread total
    //      (QV_ZPMsg_QVViewController.cpp, +Rows.cpp)

    // The pinned rows at the head of qv_array; a new unpinned row goes here.
    int32_t topNum = 0;
    // While set, the group conversation rJid stays out of the rows (its
    // history was cleared for everyone) until a message to it arrives.
    uint8_t isTwoWithdrawal = 0;
    std::string rJid;
    // The single-row refresh after message m (null: only the total and the
    // table): its conversation's row moves to the head of its block (a
    // pinned one gets the current pin time), a conversation not listed but
    // stored comes in at topNum. With `showNumber` a message from someone
    // else raises the unread count, a recall notice of an unread message
    // lowers it. Only the columns it changes are written.
    void QV_doRefresh(const std::shared_ptr<QV_ZPMessageObject>& m, bool showNumber);
    // A received message: the alert (at most one a second; none for my own
    // devices, the open chat, a muted chat, or while a voice plays; the
    // vibration with the profile's isVibration) and the @-me mark.
    void QV_newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& m);
    // The sound and vibration of the last alert (monotonic clock), or none.
    static std::optional<double> lastAlertTime();
    // The alert's registered system sound, once one played.
    static std::optional<uint32_t> alertSound();
    static void resetAlertForTesting();

    // ---- login state, last-chat sync, history gaps, group-control notices
    //      (+Sync.cpp, +RoomEvents.cpp)

    // The chat connection's login state in the title: offline (with the
    // password error in brackets when the session reports one), online, or
    // connecting with the spinner right of the title. Online also asks the
    // main screen for the room resync (kSyncRoomsNotification).
    void onLoginChanged();
    // Once the room resync ended: "vornel/getLastChatList" from the last
    // offline time (after this user's first sync on this device) or from
    // chatSyncTimeLen days ago (0 and -1 everything; -2 no request, the rooms
    // are joined at once), less 3000 seconds, never below 0.
    void getLastChatList();
    // The reply: the items merged into the rows, a full reload when there
    // were any, the gap list rebuilt once, every stored room joined.
    void lastChatListDidLoad(const nlohmann::json& items);
    // A refused reply joins the rooms at once; a connection error asks
    // again on the clock, at most kLastChatRetryCap times, then joins them.
    void lastChatListDidFail();
    void lastChatListDidNotConnect();
    static constexpr int kLastChatRetryCap = 3;
    static constexpr double kLastChatRetrySeconds = 5;

    // The gap of one room between its newest stored message and what the
    // server sends when the room is joined again.
    struct HistoryGap {
        std::string userId; // the room JID
        std::optional<double> lastTime;
        std::optional<double> startTime;
        std::optional<std::string> startMsgId;
        std::optional<std::string> roomId;
        std::optional<double> endTime;
        std::optional<std::string> endMsgId;
    };
    std::vector<HistoryGap> taskArray;
    // A delayed group message of the conversation `row`: at or before the
    // gap's start the gap is gone; after it, the first such message ends the
    // gap and stores one ZPSynTask.
    void checkHistoryGap(const QV_ZPMessageObject& msg, const QV_ZPUserObject& row);
    // After a password change ("PasswordHasModifyed"): the account notice to
    // my other devices, and the flag cleared. Run when the list appears.
    void checkPasswordChangedNotice();
    // The account notice (type 2000) to each of my online devices.
    void updateUserInfoSentToServer();
    std::shared_ptr<platform::ActivityIndicatorView> loginSpinner;
    int lastChatRetries = 0;

    // A room command the session applied (zpsession::kRoomChangedNotification):
    // the listed row follows what it changed, and the list redraws when a
    // visible value changed or a room was added.
    void onReceiveRoomRemind(const ZPRoomChange& change);
    // A join the list asked for has completed: the shared link's group
    // (chatRoom while a link join is under way) goes on with its membership.
    void xmppRoomDidJoin(QV_ZPRoomObject& room);

    // ---- row actions, search, plus menu, no-network bar and help page,
    //      joining from a shared link (+Actions.cpp, +Search.cpp, +Link.cpp)

    // A row swipes outside search mode only, and never for 10001 or 10002.
    bool canEditRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    // Delete, mark read or unread, pin or unpin, for the row of qv_array.
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView& table,
                                                                const platform::IndexPath& indexPath) override;
    // The swipe actions on the row of qv_array at `index`.
    void deleteChatRow(size_t index);
    void markChatRowReadOrUnread(size_t index);
    void topOrUntopChatRow(size_t index);
    // A tap on a row's avatar (`index` in the array being shown).
    void QV_on_QVHeadImage(int index);
    // The badge dragged out of its cell: it hides, the counts stay.
    void onDrag(platform::View& badge);

    // The search: while the field holds text the table shows searchArray,
    // one row per matching text message, in the list's order.
    std::shared_ptr<platform::TextField> seekTextField;
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> searchArray;
    bool isSearchMode() const;
    // The search field's edits.
    void textFieldDidChange();
    // A tap on the title: the reconnect question while offline.
    void QV_actionTitle(ZPLabel& title) override;
    // The header's plus button and the table's header view (the search
    // field, and the no-network bar while it shows); built again on each
    // change of the bar.
    void QV_createTableHeadView();
    std::shared_ptr<platform::View> moreContainer;
    std::shared_ptr<platform::Button> moreBtn;
    std::shared_ptr<platform::View> tableHeadView;
    int headerBuildCount = 0;
    // The plus menu of the present switches: titles, icons and actions.
    struct PlusMenuEntries {
        std::vector<std::string> titles, images, sels;
    };
    static PlusMenuEntries plusMenuEntries();
    void onMore();
    void didMenuView(QV_ZP_SelectMenuView& menu, int index);
    std::shared_ptr<QV_ZP_SelectMenuView> menuView;
    void onNewRoom();
    void onSearch();
    void showScanViewController();
    void onNear();
    void onReceiving();
    void searchPublicNumber();

    // The no-network bar while it shows, and its tap (the help page).
    std::shared_ptr<QV_TopPrompt_QVView> topPrompV;
    void clickTopPromptV();

    // Joining a group from a shared link (+Link.cpp). The app shell keeps
    // the link's query under "shareInfo" once the person agreed; each time
    // the chat connection comes online (and when a link is kept while it
    // is), the group is fetched ("room/get") and joined: a group I belong
    // to opens at once, an open group is entered on the chat server, then
    // I am made a member ("room/member/update") and its chat opens, and a
    // group whose owner verifies joins gets my request (kTypeRoomJoinVerify) with the
    // reason I type. "shareInfo" goes once the join succeeded, the request
    // went out, the server refused, or I cancelled; a link that met no
    // server, or a connection that was down, is tried again at the next
    // login.
    void startShareLinkJoin();
    // The replies of the link's requests.
    void shareLinkRoomDidLoad(const nlohmann::json& dict);
    void shareLinkMemberDidUpdate();
    // A refusal (definite: the link goes, with the server's message) or a
    // connection error (the link stays for the next login) of "room/get" or
    // of "room/member/update" (memberUpdate).
    void shareLinkRequestDidFail(bool memberUpdate, bool definite);
    // The reply of either request, its failures shareLinkRequestDidFail.
    ZPReplyBuilder shareLinkReply(bool memberUpdate);
    // The verification dialog, and my request to the owner with `reason`.
    void showShareLinkVerify();
    // The group entered: its row stored unless it exists, then my
    // membership asked for.
    void shareLinkRoomDidJoin(QV_ZPRoomObject& room);
    void sendShareLinkJoinRequest(const std::string& reason);
    // The group's chat, from dataDict and chatRoom.
    void showChatView();
    // A join is under way.
    bool isWeChatJoinGroup = false;
    // The group as "room/get" returned it.
    nlohmann::json dataDict;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // For the join request: the group's JID, its owner's id and nickname.
    std::string roomJid, roomUserId, roomUserName;
    std::shared_ptr<class QV_ContentModification_QVView> verifyView;
    // The wait for the chat server to report the join.
    static constexpr double kShareLinkJoinWaitSeconds = 30;


private:
    void observeConnection();
    void observeRoomEvents();
    std::shared_ptr<QV_ZPRoomObjectDelegate> roomJoinDelegate_;
    // A pending retry of the last-chat request; goes with the list.
    platform::TimerToken lastChatRetryTimer_;
    class ActionsMenuDelegate;
    platform::TimerToken linkJoinTimer_;
    void observeShareLink();
    void endShareLinkJoin(bool dropLink);
    std::shared_ptr<ActionsMenuDelegate> actionsMenuDelegate_;
    void observeRows();
    void msgRowsRemoveWhere(const std::string& id, bool fromEnd);

    bool showTopPrompt_ = false;
    int64_t msgTotal_ = 0;
};
