#pragma once

#include "QV_ZPTableViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
}
class QV_ZPMessageObject;
class QV_ZPMsgAndUserObject;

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

    // Shows or hides the no-network bar under the header.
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
    std::shared_ptr<platform::Label> topPromptView;
    // The rows in display order.
    std::vector<std::shared_ptr<QV_ZPMsgAndUserObject>> qv_array;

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

    // ---- row actions, search, plus menu, no-network bar and help page,
    //      joining from a shared link (+Actions.cpp, +Search.cpp, +Link.cpp)

private:
    void observeConnection();
    void observeRows();
    void msgRowsRemoveWhere(const std::string& id, bool fromEnd);

    bool showTopPrompt_ = false;
    int64_t msgTotal_ = 0;
};
