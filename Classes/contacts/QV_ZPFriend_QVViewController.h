#pragma once

#include "QV_AddressbookSuper_QVController.h"

#include "LetterIndexNavigationView.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
struct Notification;
class View;
}
class QV_ZPProgress_QVVC;
class QV_ZPUserObject;
class ZPFriendListPager;

// The friend list, page 0 of the contacts tab: the search field, four
// header rows (new friends with its count badge, groups, labels,
// colleagues) and the friends grouped under their initial letters (pinyin
// initials for Chinese names, "#" last for names that begin otherwise),
// with a letter index at the right edge. A row opens the chat, an avatar
// the profile; a swipe deletes a friend ("friends/delete", then the 505
// message; the row leaves when its receipt comes); a pull re-downloads the
// list (ZPFriendListPager), which a hidden progress screen stores.
//
// A row's display name is its remark name when not empty, else its
// nickname. Search finds the typed text literally (bound, "%" and "_" no
// wildcards) in either name. A grouping still running when a newer one
// starts is dropped when it completes. Created once with the tab
// (init()), alive until logout. Main thread only.
class QV_ZPFriend_QVViewController : public QV_AddressbookSuper_QVController,
                                     public ZPSelectorTarget,
                                     public LetterIndexNavigationViewDelegate {
public:
    static constexpr const char* kNewFriendsId = "10001";
    static constexpr const char* kSystemId = "10000";
    static constexpr double kMenuTop = 46;
    static constexpr double kMenuHeight = 242;
    static constexpr double kMenuRowStep = 55.5;
    static constexpr double kBackViewHeight = 286;
    static constexpr double kSearchBackViewHeight = 44;
    enum HeaderRowTag { kNewFriendTag = 10, kGroupTag = 11, kLabelTag = 12, kColleagueTag = 13 };
    static platform::Color badgeColor() { return platform::Color::fromRgb(0xED6350); } // 237, 99, 80

    QV_ZPFriend_QVViewController();
    ~QV_ZPFriend_QVViewController() override;

    void init();

    std::vector<UserRef> array;
    std::vector<std::string> indexArray;
    std::vector<std::vector<UserRef>> letterResultArr;
    UserRef currentUser;
    int32_t refreshCount = 0;
    std::shared_ptr<platform::View> backView;
    std::shared_ptr<platform::View> menuView;
    std::shared_ptr<platform::Button> friendNewNumberButton;
    std::vector<std::shared_ptr<platform::Button>> headerRowButtons;
    std::shared_ptr<::LetterIndexNavigationView> letterIndexView;
    // The last progress screen a fetched list went to (kept while it stores).
    std::shared_ptr<QV_ZPProgress_QVVC> progressVC;
    // Tells the tab the new-friend count (its page selector's dot).
    std::function<void(int64_t)> onNewMsgCount;

    // ---- the list
    void refresh();
    void getArrayData();
    void getFriend();
    // Groupings started and the last one shown.
    int64_t sortsStarted() const { return groupingsStarted(); }
    int64_t sortsShown() const { return shownGeneration_; }

    // ---- counts
    void showNewMsgCount(int64_t count);
    void clearNewMsgCount();

    // ---- actions
    void clickFuncButton(int tag);
    void QV_on_QVHeadImage(std::any& record);
    void textFieldDidChange(platform::TextField& field) override;
    // The swipe's delete of that row of the grouped list.
    void deleteFriend(const UserRef& user);
    // The 505 sent for the pending delete, waiting for its receipt.
    const std::string& pendingDeleteMessageId() const { return pendingDeleteMessageId_; }

    // ---- notifications
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& message);
    void friendRemarkNotif(const UserRef& user);
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& message);
    void refreshABNewMsgCount();
    void contactRegisterNotif(const std::shared_ptr<QV_ZPMessageObject>& message);
    // A listed friend's profile was read again: his new name (the list is
    // read from the store once more, one refresh for a burst of renames)
    // or his dropped pictures (the rows load them again).
    void userRenamed(const std::string& userId);
    void headImageDropped(const std::string& userId);

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;

    // The pull-down's load: the friend list from the server.
    void QV_getServerData() override { getFriend(); }

protected:
    void viewDidLoad() override;

private:
    void customView();
    void buildMenu();
    void observe();
    void setBackViewHeight(double height);
    void friendListFetched(const nlohmann::json& list, bool complete);
    void stopWaiting();
    UserRef rowAt(const platform::IndexPath& indexPath) const;
    bool lists(const std::string& userId) const;

    std::shared_ptr<ZPFriendListPager> pager_;
    int64_t shownGeneration_ = 0;
    std::string pendingDeleteMessageId_;
    bool initialised_ = false;
    bool refreshPending_ = false;
    bool droppingPictures_ = false;
};
