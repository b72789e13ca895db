#pragma once

#include "AppDelegateHooks.h"
#include "TypedNotification.h"
#include "ViewController.h"
#include "ZPReply.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class View;
}
class QV_Addressbook_QVController;
class QV_FindViewController;
class QV_MineViewController;
class QV_WKWebView_ZPViewController;
class QV_ZPGroup_QVViewController;
class QV_ZPMsg_QVViewController;
class QV_ZPProgress_QVVC;
class QV_ZPTabMenuView;
class QV_ZPUserObject;
class ZPFriendListPager;
class ZPTabButton;

// The screen the person lives in after signing in: the bottom tab bar over
// the tab screens (messages, contacts, the tab the server configuration may
// add, find, me), and the start-up sync with the server: the own profile,
// the friend list (or the chat login when friends are stored), the black
// list, the friend labels and the server clock. It fetches the rooms again
// when the messages tab asks after the chat connection came online, and
// tells the person when the account signed in elsewhere.
//
// Friend and black lists come in pages of kFriendPageSize: a further page
// is asked while a page comes back full and brings ids not seen yet, up to
// kMaxListPages pages (the friend list through ZPFriendListPager, which the
// friend list screen uses too). The friends are stored by the progress
// screen once the last page is in (shown above kProgressScreenThreshold
// friends), which then starts the chat login.
//
// Create, then init() (it loads the view, which runs the sync first).
// Main thread only.
class QV_ZPMain_QVViewController : public platform::ViewController,
                                   public AppAlertDelegate,
                                   public ZPSelectorTarget {
public:
    static constexpr long kLoginOtherAlertTag = 10002;
    static constexpr double kXmppLoginDelay = 2;
    static constexpr double kShowLoginDelay = 0.5;
    static constexpr size_t kProgressScreenThreshold = 300;
    // The page size the API client asks the friend and black lists in.
    static constexpr size_t kFriendPageSize = 12;
    static constexpr int kMaxListPages = 500;
    static constexpr int kRoomPageSize = 5000;
    static constexpr const char* kTabBarBackgroundImage = "MessageListCellBkg";
    static constexpr const char* kServerTabDefaultImage = "wk";

    QV_ZPMain_QVViewController();
    ~QV_ZPMain_QVViewController() override;

    void init();

    // ---- the tabs
    // Whether the configuration adds the server's tab (a non-empty
    // "tabBarName" in its tabBarConfigList).
    static bool hasServerTab();
    void buildTop();
    void actionSegment(ZPTabButton& button);
    void doSelected(int64_t index);
    void hasCustomTabSelectedHandle(int64_t index);
    void noCustomTabSelectedHandler(int64_t index);
    void haveCustomTabSelectedHandler(int64_t index);
    // The tab index of the find screen (3 with the server tab, else 2).
    int64_t findTabIndex() const;

    // ---- the sync
    void loginSynchronizeFriends();
    void appDidEnterForeground();
    void tongBuQuanZu();
    void QV_onXmppLoginChanged();
    void onAfterLogin() {}
    void hasLoginOther();
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // ---- fields
    std::shared_ptr<QV_ZPTabMenuView> tb;
    std::shared_ptr<platform::View> topView;
    platform::ViewControllerRef selectVC;
    std::shared_ptr<QV_ZPGroup_QVViewController> groupVC;
    std::vector<std::shared_ptr<QV_ZPUserObject>> friendArray;
    std::shared_ptr<platform::View> mainView;
    std::shared_ptr<QV_ZPMsg_QVViewController> msgVc;
    std::shared_ptr<QV_Addressbook_QVController> addressbookVC;
    std::shared_ptr<platform::ImageView> bottomView;
    std::shared_ptr<QV_FindViewController> findVC;
    std::shared_ptr<QV_MineViewController> mineVC;
    int64_t selTabBarIndex = 0;
    std::shared_ptr<QV_WKWebView_ZPViewController> wkWebViewVC;
    // The last progress screen the friend list made.
    std::shared_ptr<QV_ZPProgress_QVVC> progressVC;

protected:
    void viewDidLoad() override;

private:
    // A reply of the sync: a refusal or a transport error shows nothing and
    // runs `failed` (when given).
    ZPReplyBuilder syncReply(std::function<void()> failed = {});
    void profileArrived(const nlohmann::json& dict);
    template <class Handler>
    void observe(const platform::Name<>& name, Handler handler);
    void startFriendSync();
    void requestBlackPage(int page);
    void blackPageArrived(const nlohmann::json& list);
    void friendListComplete(const nlohmann::json& list, bool complete);
    void storeLabels(const nlohmann::json& list);
    void storeRooms(const nlohmann::json& list);
    void postRoomSyncComplete();

    bool initialised_ = false;
    std::shared_ptr<ZPFriendListPager> friendPager_;
    int blackPage_ = 0;
    std::set<std::string> blackIds_;
    bool blackSyncRunning_ = false;
    platform::TimerRef xmppLoginTimer_;
};
