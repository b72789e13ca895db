#pragma once

// The list of live rooms that broadcast now, opened from the find tab, and
// the way into a room. Pages of 12 rooms ("liveRoom/list" with status 1): a
// pull-down and the refresh the room screen posts after leaving load page
// 0 again, replacing the list; a pull-up appends the next page. Entering:
// - a tapped room: its group chat joined without history, 0.6 s later
//   "liveRoom/enterInto", then the room screen (anchor or viewer by the
//   room's owner); a disabled room is not entered;
// - the header's button: "/liveRoom/getLiveRoom"; an existing own room is
//   restarted after a question ("liveRoom/start" 1, its chat joined, 0.5 s
//   later enterInto), without one the create form opens, whose room gets a
//   new chat room on the XMPP server and then "liveRoom/create".
// A failed enterInto leaves the chat joined for it, a failed create
// destroys the chat room made for it. A long press shows a room's delete
// button; a room goes from the list once the server agreed to delete it
// (somebody else's only after a warning).
//
// While the list is on screen and shows its first page, it asks for that
// page again every kFollowInterval, so that a room that ended elsewhere
// leaves it; an empty list says so and offers to create a room.
//
// Create, init() (builds the screen and asks for page 0), push. Main
// thread only.

#include "AppDelegateHooks.h"
#include "CollectionView.h"
#include "QV_CreateLiveRoomNVVC.h"
#include "QV_ZPRoomObject.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "TypedNotification.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class LoadMoreControl;
class RefreshControl;
} // namespace platform
class QV_RoomData;
struct ZPRoomChange;
class QV_ZPCollectionView;
class QV_ZPImageView;

class QV_ZPLive_QVViewController : public TGBaseViewController,
                                   public ZPCreateLiveRoomDelegate,
                                   public platform::CollectionViewDataSource,
                                   public platform::CollectionViewDelegate,
                                   public AppAlertDelegate,
                                   public QV_ZPRoomObjectDelegate,
                                   public ZPSelectorTarget {
public:
    static constexpr double kCreateButtonSide = 24;
    static constexpr const char* kCreateImage = "im_003_more_button_normal";
    static constexpr const char* kCellIdentifier = "QV_ZPLive_QVCell";
    static constexpr int kPageSize = 12;
    // A page with fewer rooms is the last one: the pull-up goes.
    static constexpr int kFullPage = 10;
    static constexpr int64_t kListStatusLive = 1;
    static constexpr double kItemSpacing = 10;
    // The grid's background, (224, 238, 238).
    static constexpr uint32_t kBackground = 0xE0EEEE;
    // A second tap within this time is ignored.
    static constexpr double kTapGuard = 0.5;
    // From joining a tapped room's chat, or from the start reply, to
    // "liveRoom/enterInto".
    static constexpr double kEnterDelay = 0.6;
    static constexpr double kRestartEnterDelay = 0.5;
    // The busy indicator's caption goes at the latest after this.
    static constexpr double kBusyLimit = 30;
    // The alerts' tags.
    static constexpr long kRestartAlertTag = 1221;
    static constexpr long kDeleteAlertTag = 1222;
    // A room item's "currentState" when the server disabled the room.
    static constexpr int64_t kStateDisabled = 1;
    // While on screen at page 0, the list asks for it again this often.
    static constexpr double kFollowInterval = 15;
    // The empty list's create button: its height, and its gap below the
    // empty text.
    static constexpr double kEmptyCreateHeight = 36;
    static constexpr double kEmptyCreateGap = 20;

    QV_ZPLive_QVViewController();
    ~QV_ZPLive_QVViewController() override;
    void init();

    // ---- the screen
    std::shared_ptr<platform::Button> createButton;
    std::shared_ptr<QV_ZPCollectionView> collectionView;
    std::shared_ptr<platform::RefreshControl> refreshHeader;
    std::shared_ptr<platform::LoadMoreControl> refreshFooter;
    // Under the empty list's text, while the list is empty: the header's
    // action (the own room, or the create form).
    std::shared_ptr<platform::Button> emptyCreateButton;

    // ---- state
    // The rooms shown, in server order, page after page.
    nlohmann::json qv_livingArray = nlohmann::json::array();
    // The last page asked for, from 0.
    int32_t page = 0;
    // The room being entered, or the own room while it is restarted.
    nlohmann::json myLiveDict;
    // The group chat joined or created for that room.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // The record of a room being created.
    std::shared_ptr<QV_RoomData> room;
    // The room last long-pressed.
    std::optional<int> selectIndexPath;
    // Tap guard, cleared kTapGuard after a tap.
    bool selected = false;

    // ---- paging
    void QV_getServerData();
    void QV_scrollToPageUp();   // pull-down: page 0
    void QV_scrollToPageDown(); // pull-up: the next page
    // The room screen's refresh after leaving: page 0, replacing the list.
    void refreshAfterLeaving();
    // A listed room's chat said it ended (its anchor left it, or the
    // service disabled it): the room leaves the list at once.
    void roomChanged(const ZPRoomChange& change);

    // ---- entering
    // The header's button: the own room, or the create form.
    void createButtonAction();
    void createLiveRoomDelegate(const std::string& name, const std::string& notice) override;
    void createRoom(const std::string& name, const std::string& desc);
    // A tap on the room at that position.
    void enterRoomAt(int row);
    // "liveRoom/enterInto" for myLiveDict.
    void enterMyLiveRoom();
    // Opens the room screen for the item: the anchor's when the user owns
    // the room, else the viewer's.
    void enterLiveRoom(const nlohmann::json& item);
    // A tap on a cell's avatar (its tag is the item's position): the
    // anchor's profile.
    void QV_on_QVHeadImage(QV_ZPImageView& view);

    // ---- deleting
    // A long press on the cell of that position: its delete button shows.
    void longPressAt(int row);
    void btnDelete(platform::Button& button);
    // "liveRoom/delete" for the item; it leaves the list once the server
    // agreed.
    void deleteRoom(const nlohmann::json& item);

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- grid
    int numberOfItems(platform::CollectionView&, int) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& grid,
                                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView&, const platform::IndexPath&) override;
    std::optional<platform::EdgeInsets> insetForSection(platform::CollectionView&, int) override;
    // Each item: the screen's width wide, half of it plus the info band high.
    static platform::Size itemSizeForWidth(double width);

private:
    std::shared_ptr<QV_ZPLive_QVViewController> self();
    void buildGrid();
    void listCame(int asked, const nlohmann::json& rooms);
    // The rooms of the page asked for, shown: page 0 replaces the list.
    void showRooms(int asked, const nlohmann::json& rooms);
    int listFailed(int asked);
    void endPulls();
    // The busy indicator with a caption, hidden after kBusyLimit at the
    // latest.
    void startBusy(const std::string& caption);
    void stopBusy();
    // A failure of the way into a room: busy indicator gone, pulls ended,
    // the API client's alert.
    int failed();
    void ownRoomCame(const nlohmann::json& reply);
    // Joins the group chat of myLiveDict without history.
    void joinChatRoom();
    // Leaves the chat joined for a room that could not be entered.
    void leaveChatRoom();
    // Destroys the chat room made for a room the server did not create.
    void destroyChatRoom();
    void hideDeleteButton();
    // The next look at page 0 while on screen; a new wait replaces the last.
    void followRooms();
    // Page 0 asked for again without the busy indicator or an alert.
    void followFirstPage();
    // Shows the create button under the empty text, or hides it.
    void placeEmptyCreateButton();
    std::optional<nlohmann::json> itemAt(int row) const;
    static std::string myUserId();

    platform::TimerToken tapGuard_;
    platform::TimerToken enterTimer_;
    platform::TimerToken busyLimit_;
    platform::TimerToken followTimer_;
};
