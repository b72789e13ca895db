#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPReply.h"
#include "addMsgVC.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMessageObject;
class QV_ZPMsgAndUserObject;
class QV_ZPRelay_QVVC;

// Told the conversation picked for a course (isCourse); the picker closes
// itself right after.
class QV_ZPRelay_QVVCDelegate {
public:
    virtual ~QV_ZPRelay_QVVCDelegate() = default;
    virtual void relayMsgAndUserObject(QV_ZPRelay_QVVC& picker, const std::shared_ptr<QV_ZPMsgAndUserObject>& target) {
        (void)picker;
        (void)target;
    }
};

// The forward picker: the conversation that is to receive forwarded
// messages, a course, a shared link or card, a short video or content
// another app shares in. It lists the recent conversations (newest first,
// pins aside) under a row that switches to the friends, whose first row
// switches to my groups ("room/list/his", asked for when the view loads);
// with shared-in content a row above the conversations hands it to a new
// friend-circle post instead.
//
// A friend is delivered to at once; a group only after "room/get" says
// what I may send there: a plain member is refused everything under the
// group's mute-all, a course where courses are not allowed and a business
// card where cards are not; a course is refused under the mute-all
// whatever my role. Delivering opens the chat screen on the conversation
// and hands it the messages, which it sends; the open screens (the chat the
// forward came from among them) are asked to close only then, and the
// conversation's unread count is cleared only then. For a course the pick
// goes to relayDelegate instead.
//
// Set the entry fields, then push it (or present it, with isShare; or add
// its view, with isUrl). Main thread only.
class QV_ZPRelay_QVVC : public QV_ZPTableViewController, public addMsgVCDelegate {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    using Item = std::shared_ptr<QV_ZPMsgAndUserObject>;

    static constexpr double kRowHeight = 54;
    // From this many stored conversations the pull-up control shows.
    static constexpr size_t kPullUpFrom = 20;
    static constexpr int kGroupListPageSize = 1000;
    // The new-friends entry, never a target.
    static constexpr const char* kNewFriendsId = "10001";
    // Whether a conversation or contact row may receive what is forwarded.
    static bool takesForwards(const QV_ZPUserObject& row);
    // The lists shown (type).
    static constexpr int kTypeRecent = 1;
    static constexpr int kTypeFriends = 2;
    static constexpr int kTypeGroups = 3;

    QV_ZPRelay_QVVC();
    ~QV_ZPRelay_QVVC() override;

    // ---- entry
    // What is delivered, unchanged, to the chat screen.
    std::vector<MsgRef> relayMsgArray;
    // The pick is for a course: the choice goes to relayDelegate.
    bool isCourse = false;
    std::weak_ptr<QV_ZPRelay_QVVCDelegate> relayDelegate;
    // Content shared in from another app (the picker was presented).
    bool isShare = false;
    // It came through the app's share link, shareUrl.
    bool isSDKShare = false;
    std::string shareUrl;
    // The sharing app's URL scheme, for the way back to it.
    std::string shareSchemes;
    // The picker's view lies over a web page.
    bool isUrl = false;

    // ---- state
    int type = kTypeRecent;
    std::vector<Item> msgArray;
    std::vector<Item> myFriendArray;
    std::vector<Item> myGroupArray;
    // The group (in the list shown) whose room is being fetched.
    int64_t selectIndex = -1;

    // Newest preview first; pinned conversations keep no place of their own.
    static void sortByTime(std::vector<Item>& items);
    // The share link's dictionary (isSDKShare only).
    std::optional<nlohmann::json> shareDictionary() const;
    // Whether the friend-circle row shows: shared-in content that is not a
    // file.
    bool showsLifeCircleRow() const;
    // The list of the current type.
    const std::vector<Item>& currentList() const;
    // The conversation of a row, or null (the switch and friend-circle rows).
    Item itemAt(const platform::IndexPath& indexPath) const;

    // A row was chosen: switch lists, fetch a group's room, open the
    // friend-circle post, or deliver.
    void chooseRow(const platform::IndexPath& indexPath);
    // Opens the chat screen on the item and hands it the messages.
    void deliver(const Item& item);
    // The friend-circle composer with the shared content.
    void shareToLifeCircle();

    // Replies.
    void groupsDidLoad(const nlohmann::json& array);
    void roomDidLoad(const nlohmann::json& dict);

    // Dismisses itself when presented (isShare), takes its view away when
    // laid over a page (isUrl), else leaves the stack.
    void actionQuit() override;

    // The pull-up has nothing further to load: it ends at once.
    void QV_getServerData() override { QV_stopLoading(); }

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void loadRecent();
    void loadFriends();
    // Clears the conversation's unread count (the row and its table).
    static void resetUnread(const Item& item);
    // A course pick: the delegate hears it, the picker closes.
    void returnCourse(const Item& item);
    // A plain row of the switch or friend-circle kind.
    std::shared_ptr<platform::TableViewCell> plainRow(platform::TableView& table, const std::string& text);
    // A reply of the picker's: a refusal or a transport error takes the
    // wait indicator away at once (the API client shows its message) and,
    // for a group's room, forgets the group.
    ZPReplyBuilder relayReply(bool forGroup);
    // A group's room is being fetched for this item.
    Item pendingGroup_;
};
