#pragma once

#include "QV_AddressbookSuper_QVController.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCommonInput_QVVC.h"
#include "RunLoop.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPInput_QVVC;
class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;
struct ZPRoomChange;

// The user's groups as "room/list/his" lists them (page size 1,000), sorted
// by name into letter sections with an index, and filtered by a search
// field (case-sensitive). Every page of the list is written to the local
// store as group rows. A row opens the group's chat: at once for a stored
// row the user is in (groupStatus 0); a room that needs its owner's
// approval, owned by someone else, only sends the join request (type 916,
// "isInvite" true) with a reason and joins nothing; any other room is
// joined first, then the user registers as a member and the chat opens. A
// row's avatar opens the group's information page; the header's add
// button starts a new group with the friend picker; the header's menu
// button beside it opens a sheet of three rows: the public group search
// (through the one-field input screen), the face-to-face group and the
// courses. The list follows the room commands the session applied (a
// rename; a dissolve or a removal naming the user), quits, profile
// refreshes and group-avatar changes.
//
// The friends screen and the contacts pager push one; the main screen
// makes one that is never shown, so that its first load stores the user's
// rooms right after login. Create, init(). Main thread only.
class QV_ZPGroup_QVViewController : public QV_AddressbookSuper_QVController,
                                    public ZPSelectorTarget,
                                    public QV_ZPCommonInput_QVVCDelegate,
                                    public QV_ZPActionSheet_QVVCDelegate {
public:
    using Entry = nlohmann::json;
    static constexpr int kPageSize = 1000;
    // More entries than this in a reply turn the pull-up control on.
    static constexpr size_t kPullUpAbove = 11;
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kJoinWaitSeconds = 30;
    static constexpr const char* kCellIdentifier = "groupQV_ZP_QVCell";
    static constexpr const char* kMenuImage = "group_list_menu";
    // The menu's rows.
    enum MenuRow { kMenuSearch = 0, kMenuFaceToFace = 1, kMenuCourses = 2 };

    QV_ZPGroup_QVViewController();
    ~QV_ZPGroup_QVViewController() override;
    void init();

    // The rooms as loaded, in the server's order.
    std::vector<Entry> originGroupArray;
    std::vector<std::vector<Entry>> myGroupArray;
    std::vector<std::string> indexArray;
    // The rooms that match the search text (the base's searchArray holds
    // contact rows and stays empty here).
    std::vector<Entry> roomSearchArray;
    std::optional<platform::IndexPath> selectIndexPath;
    // The room being joined and its entry, kept from the tap.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    Entry joiningEntry;
    // The pending join request's room and owner.
    std::string roomJid;
    std::string roomUserId;
    std::string roomUserName;
    // The reason dialog while it is shown.
    std::weak_ptr<QV_ZPInput_QVVC> reasonInput;
    int64_t groupingsStarted() const { return groupingGeneration_; }
    int64_t groupingsShown() const { return shownGeneration_; }

    void QV_scrollToPageUp() override;
    void QV_scrollToPageDown() override;
    void QV_getServerData() override;
    // The reply of "room/list/his".
    void roomListArrived(const nlohmann::json& list);
    void handlerRoomListData();
    void textFieldDidChange(platform::TextField& field) override;
    void onNewRoom();
    // The header's menu button: the sheet of MenuRow.
    void onMenu();
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    // The group search's input screen, with the list as its delegate.
    void onSearchRoom();
    // Its button: the search screen for the typed text.
    void commonInputVCBtnActionWithVC(QV_ZPCommonInput_QVVC& screen) override;
    std::shared_ptr<platform::Button> menuButton;
    void onInputHello(QV_ZPInput_QVVC& input);
    void QV_on_QVHeadImage(std::any& entry);
    void xmppRoomDidJoin(QV_ZPRoomObject& room);
    void showChatView();
    // A room command the session applied (zpsession::kRoomChangedNotification).
    void onReceiveRoomRemind(const ZPRoomChange& change);
    void onQuitRoom(const std::shared_ptr<QV_ZPRoomObject>& room);
    void QV_doRefresh();
    // The entry of a row: of the search results while searching, else of
    // its section.
    const Entry* entryAt(const platform::IndexPath& indexPath) const;
    // The row's title: "name (size people)".
    static std::string rowTitle(const Entry& entry);

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void customView();
    void storeRooms(const nlohmann::json& list);
    // A failed load: whether the API client shows its message (only for the
    // shown list).
    int loadFailed();
    // The list is the top screen of the navigation stack, in the window
    // (not the main screen's hidden one, nor a page of the contacts pager).
    bool isShownList();
    void removeRoom(const std::string& jid);
    void joinRoom(const Entry& entry);
    void sendJoinRequest(const std::string& reason);

    std::shared_ptr<QV_ZPRoomObjectDelegate> joinDelegate_;
    platform::TimerToken joinTimer_;
    int64_t groupingGeneration_ = 0;
    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};
