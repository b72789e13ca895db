#pragma once

#include "QV_AddressbookSuper_QVController.h"
#include "ZPHouseStyle.h"

#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
struct Notification;
}
class QV_ZPFriendObject;
class QV_ZPFriend_QVCell;
class QV_ZPInput_QVVC;

class QV_ZPFriend_QVCellDelegate {
public:
    virtual ~QV_ZPFriend_QVCellDelegate() = default;
    virtual void friendCellHeadImageAction(QV_ZPFriend_QVCell& cell, const std::string& userId) = 0;
};

// One row of the new-friend list: avatar, name, the last event's preview
// and one action button chosen by the last event (its type, its direction,
// the partner's relation and the row's pending mark), or the status text
// where there is nothing to do. Set the properties, then build().
class QV_ZPFriend_QVCell : public platform::TableViewCell {
public:
    enum class Action { None, Pass, Greet, Follow };
    // Pending marks kept beside the stored relation status.
    static constexpr int kMarkNone = 0;
    static constexpr int kMarkRequestSent = -3;
    static constexpr int kMarkRequestReceived = -4;
    static constexpr double kHeight = 64;
    static platform::Color buttonColor() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52

    using TableViewCell::TableViewCell;

    std::string title;
    std::shared_ptr<QV_ZPFriendObject> user;
    std::string status;
    std::weak_ptr<QV_ZPFriend_QVCellDelegate> delegate;
    // The row's pending mark (kMark...); update() sets it from the event.
    int mark = kMarkNone;
    // The button's current action; performed by the target on a tap.
    Action action = Action::None;
    std::function<void(QV_ZPFriend_QVCell&, Action)> onAction;

    std::shared_ptr<platform::ImageView> headImage;
    std::shared_ptr<platform::Label> lbTitle;
    std::shared_ptr<platform::Label> lbSubtitle;
    std::shared_ptr<platform::Button> actionButton;
    std::shared_ptr<platform::Label> statusLabel;

    void build();
    // Button and subtitle from the record and the mark.
    void update();
    // The action and button key for an event (pure; `mark` as kept).
    static Action actionFor(int type, bool mine, int64_t relation, int mark, std::string* key);
    // The mark an event leaves: -3 for my 500, -4 for a received one, else
    // the one kept.
    static int markAfter(int type, bool mine, int mark);
};

// The list of friend-request events of this device, one row per partner,
// newest first: pass a request ("friends/attention/add", then 501 when the
// reply says the two are friends), greet (500), follow back (503), open the
// conversation or the profile, or swipe a row away. Page 2 of the contacts
// tab (alive until sign-out) and the screen the new-friends row opens.
// While it is built, "10001" is the open conversation. Create, then init().
class QV_ZPNewFriend_QVViewController : public QV_AddressbookSuper_QVController,
                                        public QV_ZPFriend_QVCellDelegate {
public:
    using Record = std::shared_ptr<QV_ZPFriendObject>;
    static constexpr const char* kNewFriendsId = "10001";

    QV_ZPNewFriend_QVViewController();
    ~QV_ZPNewFriend_QVViewController() override;

    void init();

    std::vector<Record> array;
    std::vector<Record> searchRecords;
    int32_t refreshCount = 0;
    std::shared_ptr<QV_ZPFriend_QVCell> cell;
    Record user;
    std::map<std::string, std::shared_ptr<QV_ZPFriend_QVCell>> poolCell;

    void refresh();
    void textFieldDidChange(platform::TextField& field) override;
    void actionQuit() override;
    void free();
    void QV_scrollToPageUp() override;

    // ---- the button actions
    void QV_clickAddFriend(QV_ZPFriend_QVCell& row);
    void onSayHello(QV_ZPFriend_QVCell& row);
    void onInputHello(QV_ZPInput_QVVC& input);
    void onSeeHim(QV_ZPFriend_QVCell& row);
    void friendCellHeadImageAction(QV_ZPFriend_QVCell& row, const std::string& userId) override;

    // ---- notifications
    void newRequest(const Record& record);
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& message);

    // The pending mark of a partner (kMark...), kept for the session.
    static int pendingMark(const std::string& userId);
    static void setPendingMark(const std::string& userId, int mark);
    static void resetForTesting();

    // ---- the table
    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return QV_ZPFriend_QVCell::kHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;

    static std::string displayName(const QV_ZPFriendObject& record);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    const std::vector<Record>& shown() const { return isSearching() ? searchRecords : array; }
    void makeCurrent(QV_ZPFriend_QVCell& row);
    void perform(QV_ZPFriend_QVCell& row, QV_ZPFriend_QVCell::Action action);
    // The server answered the pass.
    void passAnswered(const nlohmann::json& dict);
    // Takes the app's shared wait indicator and starts it.
    void startSharedWait();
    void deleteAt(int row);
    bool initialised_ = false;
};
