/*
 * Holds the app's tabs and keeps the local friends, blacklist, labels and rooms in step with the
 * server. init builds the tab bar and the tab controllers, and doSelected swaps the chosen
 * controller's view into mainView. The first sync starts when the view loads; later notifications
 * run parts of it again. Requests go out with syncReply, and the replies end in methods that write
 * to the local store. A tab named by the server sits at index 2 and moves the ones after it up by
 * one, so what an index means depends on hasServerTab.
 */
#include "QV_ZPMain_QVViewController.h"

#include "ImageView.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_Addressbook_QVController.h"
#include "QV_FindViewController.h"
#include "QV_MineViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPProgress_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserObject.h"
#include "QV_WKWebView_ZPViewController.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "ZPAccountNotifications.h"
#include "ZPAppShellNotifications.h"
#include "ZPBlogRemind.h"
#include "ZPConversationNotifications.h"
#include "ZPFriendListPager.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"
#include "ZPServer+Room.h"
#include "ZPTabButton.h"
#include "ZPXMPP.h"

namespace {

const nlohmann::json& mainScreenTabConfig() {
    // Stands in when there is no configuration, so callers can look up keys without testing first.
    // Otherwise the reference points into the server's configuration and should be used at once,
    // not kept.
    static const nlohmann::json none;
    const auto& config = ZPServer::sharedServer().config;
    return config && config->tabBarConfigList.is_object() ? config->tabBarConfigList : none;
}

// A status bar of 44 gives a footer of 93, one of 20 gives 59. init compares the result with 93 to
// choose the height of topView, so the two places have to change together.
double mainScreenFooterHeight() { return platform::Screen::statusBarHeight() > 20 ? 93 : 59; }

// A reply's list: the array, else a dictionary's "data" array, else none.
const nlohmann::json& mainScreenListOf(const nlohmann::json& dict, const nlohmann::json& array) {
    // The result refers to an argument or to this static list, so it may be used only while the
    // reply's values are alive.
    static const nlohmann::json empty = nlohmann::json::array();
    if (array.is_array()) return array;
    if (dict.is_array()) return dict;
    return empty;
}

} // namespace

QV_ZPMain_QVViewController::QV_ZPMain_QVViewController() = default;

QV_ZPMain_QVViewController::~QV_ZPMain_QVViewController() {
    if (xmppLoginTimer_) xmppLoginTimer_->invalidate();
}

ZPReplyBuilder QV_ZPMain_QVViewController::syncReply(std::function<void()> failed) {
    // One handler serves a refused request and a transport error alike: it runs the caller's
    // clean-up, if there is one, and returns 0 so that no message is shown.
    auto quiet = [failed = std::move(failed)] {
        if (failed) failed();
        return 0;
    };
    return zpreply(weak_from_this()).onFail(quiet).onError(quiet);
}

template <class Handler>
void QV_ZPMain_QVViewController::observe(const platform::Name<>& name, Handler handler) {
    // weak_from_this needs an object already owned by a shared_ptr, so observers are added from
    // init and not from the constructor. The locked pointer keeps the screen alive while the
    // handler runs.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::observe(weak, name, [weak, handler] {
        if (auto self = weak.lock()) (static_cast<QV_ZPMain_QVViewController&>(*self).*handler)();
    });
}

bool QV_ZPMain_QVViewController::hasServerTab() {
    const auto& tab = mainScreenTabConfig();
    // A missing name, one that is not text and an empty one all mean that there is no server tab,
    // even if the configuration sets a link or pictures.
    const nlohmann::json& name = ZPValueIn(tab, "tabBarName");
    return name.is_string() && !name.get_ref<const std::string&>().empty();
}

int64_t QV_ZPMain_QVViewController::findTabIndex() const { return hasServerTab() ? 3 : 2; }

void QV_ZPMain_QVViewController::init() {
    // A second call would add the subviews, child controllers and observers again.
    if (initialised_) return;
    initialised_ = true;
    auto root = view(); // runs the start-up sync first
    root->setBackgroundColor(platform::Color::clearColor());
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    const double footer = mainScreenFooterHeight();
    topView = std::make_shared<platform::View>(platform::Rect(0, 0, width, footer == 93 ? 88 : 64));
    // The tab's area ends where the footer starts: a screen 812 high with a footer of 93 leaves
    // 719.
    mainView = std::make_shared<platform::View>(platform::Rect(0, 0, width, height - footer));
    root->addSubview(mainView);
    bottomView = std::make_shared<platform::ImageView>(platform::Rect(0, height - footer, width, footer));
    // The tab buttons sit inside this image view, so it has to let touches through to them.
    bottomView->setUserInteractionEnabled(true);
    root->addSubview(bottomView);
    buildTop();

    observe(ZPXMPP::kLoginStateNotification, &QV_ZPMain_QVViewController::QV_onXmppLoginChanged);
    observe(ZPXMPP::kLoginOtherNotification, &QV_ZPMain_QVViewController::hasLoginOther);

    findVC = std::make_shared<QV_FindViewController>();
    findVC->init();
    // A child too: each time it comes on screen it counts the reminders.
    addChildViewController(findVC);
    findVC->didMoveToParentViewController(this);
    groupVC = std::make_shared<QV_ZPGroup_QVViewController>();
    groupVC->init();
    msgVc = std::make_shared<QV_ZPMsg_QVViewController>();
    // Set before msgVc's init, so a total reported from there already reaches the badge. tb exists
    // by then because buildTop has run.
    msgVc->onMsgTotal = [weak = std::weak_ptr<platform::ViewController>(weak_from_this())](int64_t total) {
        auto self = weak.lock();
        if (self) static_cast<QV_ZPMain_QVViewController&>(*self).tb->qv_setBadge(0, std::to_string(total));
    };
    msgVc->init();
    // A child, so that it hears each time it comes on screen.
    addChildViewController(msgVc);
    msgVc->didMoveToParentViewController(this);
    addressbookVC = std::make_shared<QV_Addressbook_QVController>();
    addressbookVC->init();
    mineVC = std::make_shared<QV_MineViewController>();
    mineVC->init();
    // A child too: each time it comes on screen it refreshes its header.
    addChildViewController(mineVC);
    mineVC->didMoveToParentViewController(this);
    if (const auto& tab = mainScreenTabConfig(); tab.is_object()) {
        // Made whenever there is a configuration, even one without a tab name; in that case
        // noCustomTabSelectedHandler does the choosing and the page is not shown.
        wkWebViewVC = std::make_shared<QV_WKWebView_ZPViewController>();
        wkWebViewVC->url = ZPTextOrJson(ZPValueIn(tab, "tabBarLinkUrl"));
    }
    // Comes after the controllers are made, since the selection copies one of these members and
    // would find null before.
    doSelected(0);

    observe(zpaccount::kXmppClickLoginNotification, &QV_ZPMain_QVViewController::loginSynchronizeFriends);
    observe(zpappshell::kApplicationWillEnterForeground, &QV_ZPMain_QVViewController::appDidEnterForeground);
    observe(zpconversations::kSyncRoomsNotification, &QV_ZPMain_QVViewController::tongBuQuanZu);
}

void QV_ZPMain_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // init triggers this by asking for the view, before the tab bar, mainView and the tab
    // controllers exist, so nothing that runs straight from here may use them.
    loginSynchronizeFriends();
    auto& server = ZPServer::sharedServer();
    if (server.myself)
        server.getUser(server.myself->userId,
                       syncReply().onOk([this](const nlohmann::json& dict) { profileArrived(dict); }));
    server.friends().QV_friendGroupListToView(syncReply().onOk(
        [this](const nlohmann::json& dict, const nlohmann::json& array) { storeLabels(mainScreenListOf(dict, array)); }));
    server.getCurrentTimeToView(syncReply());
}

// ---- the tabs -----------------------------------------------------------------------------------

void QV_ZPMain_QVViewController::buildTop() {
    tb = std::make_shared<QV_ZPTabMenuView>();
    // The three lists run in parallel, and a position in them is the index doSelected gets. A new
    // tab needs an entry in each list and a matching case in the selection handlers.
    std::vector<std::string> titles{localized("Quvo_ZPMain_QuvoViewController_Message"), localized("ZP_MailList")};
    std::vector<std::string> normal{"tab_icon_message_grey", "tab_icon_contact_grey"};
    std::vector<std::string> selected{"tab_icon_message", "tab_icon_contact"};
    if (hasServerTab()) {
        const auto& tab = mainScreenTabConfig();
        const nlohmann::json& image = ZPValueIn(tab, "tabBarImg");
        const nlohmann::json& image1 = ZPValueIn(tab, "tabBarImg1");
        const std::string plain = image.is_string() ? image.get<std::string>() : kServerTabDefaultImage;
        std::string chosen = kServerTabDefaultImage;
        // Three cases: without a text in "tabBarImg1" the default picture stays, an empty text
        // takes the unselected picture, and any other text is used as it is.
        if (image1.is_string()) chosen = image1.get_ref<const std::string&>().empty() ? plain : image1.get<std::string>();
        titles.push_back(ZPTextOrJson(ZPValueIn(tab, "tabBarName")));
        normal.push_back(plain);
        selected.push_back(chosen);
    }
    titles.push_back(localized("Quvo_ZPMain_QuvoViewController_Find"));
    normal.push_back("tab_icon_find_grey");
    selected.push_back("tab_icon_find");
    titles.push_back(localized("ZP_My"));
    normal.push_back("tab_icon_wd_grey");
    selected.push_back("tab_icon_wd");
    tb->qv_items = std::move(titles);
    tb->qv_imagesNormal = std::move(normal);
    tb->qv_imagesSelect = std::move(selected);
    tb->qv_delegate = std::dynamic_pointer_cast<ZPSelectorTarget>(shared_from_this());
    tb->qv_backgroundImageName = kTabBarBackgroundImage;
    tb->qv_onClick = &QV_ZPMain_QVViewController::actionSegment;
    // The call passes only the frame, so the titles, pictures and click handler are put in place
    // before it.
    tb->initWithFrame(platform::Rect(0, 0, platform::Screen::width(), mainScreenFooterHeight()));
    bottomView->addSubview(tb);
    tb->qv_setBadge(static_cast<int32_t>(findTabIndex()),
                    std::to_string(ZPBlogRemind::sharedInstance().countUnread()));
}

void QV_ZPMain_QVViewController::actionSegment(ZPTabButton& button) { doSelected(button.tag()); }

void QV_ZPMain_QVViewController::doSelected(int64_t index) {
    // The old view leaves before the selection changes. Testing isViewLoaded avoids loading a view
    // just to remove it.
    if (selectVC && selectVC->isViewLoaded()) selectVC->view()->removeFromSuperview();
    if (hasServerTab())
        hasCustomTabSelectedHandle(index);
    else
        noCustomTabSelectedHandler(index);
    tb->qv_selectOne(static_cast<int32_t>(index));
    // Also runs when the index chose nothing new, and so puts back the view removed above.
    if (selectVC) mainView->addSubview(selectVC->view());
}

void QV_ZPMain_QVViewController::noCustomTabSelectedHandler(int64_t index) {
    switch (index) {
    case 0: selectVC = msgVc; break;
    case 1: selectVC = addressbookVC; break;
    case 2: selectVC = findVC; break;
    case 3: selectVC = mineVC; break;
    default: break;
    }
}

void QV_ZPMain_QVViewController::hasCustomTabSelectedHandle(int64_t index) {
    // The server's page chosen again stays as it is.
    if (index == 2 && selTabBarIndex == 2) return;
    haveCustomTabSelectedHandler(index);
    selTabBarIndex = index;
}

void QV_ZPMain_QVViewController::haveCustomTabSelectedHandler(int64_t index) {
    switch (index) {
    case 0: selectVC = msgVc; break;
    case 1: selectVC = addressbookVC; break;
    // Without a page controller the earlier selection stays.
    case 2: if (wkWebViewVC) selectVC = wkWebViewVC; break;
    case 3: selectVC = findVC; break;
    case 4: selectVC = mineVC; break;
    default: break;
    }
}

// ---- the sync -----------------------------------------------------------------------------------

void QV_ZPMain_QVViewController::loginSynchronizeFriends() {
    auto& server = ZPServer::sharedServer();
    // With nobody signed in, the shared user object is used to read the local friends.
    auto me = server.myself ? server.myself : QV_ZPUserObject::sharedUserInstance();
    friendArray = me->QV_fetchAllFriendsOrNotFromLocal().value_or(std::vector<std::shared_ptr<QV_ZPUserObject>>{});
    // An isupdate of 1 makes the stored friends count as none: with 120 friends stored and
    // isupdate 1 the whole list is fetched again, otherwise the chat login follows after a delay.
    const size_t stored = ZPInteger(me->profile().isupdate) == 1 ? 0 : friendArray.size();
    if (stored > 0) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // This method also runs on a notification; cancelling the earlier timer leaves a single
        // login pending.
        if (xmppLoginTimer_) xmppLoginTimer_->invalidate();
        xmppLoginTimer_ = platform::RunLoop::main().postAfter(kXmppLoginDelay, [weak] {
            if (weak.lock()) ZPXMPP::sharedInstance().login();
        });
    } else {
        startFriendSync();
    }
    // A run spans several replies that share blackIds_ and blackPage_, so a second call must not
    // reset them halfway.
    if (!blackSyncRunning_) {
        blackSyncRunning_ = true;
        blackIds_.clear();
        requestBlackPage(0);
    }
}

void QV_ZPMain_QVViewController::requestBlackPage(int page) {
    // Remembered for blackPageArrived, whose reply does not say which page it is. A failed page
    // clears the running flag, so a later sync can start again from page 0; what was stored stays.
    blackPage_ = page;
    ZPServer::sharedServer().friends().QV_listBlacklistWithPage(
        page, syncReply([this] { blackSyncRunning_ = false; })
                  .onOk([this](const nlohmann::json& dict, const nlohmann::json& array) {
                      blackPageArrived(mainScreenListOf(dict, array));
                  }));
}

void QV_ZPMain_QVViewController::startFriendSync() {
    // One pager is made on first use and kept for later syncs.
    if (!friendPager_) friendPager_ = ZPFriendListPager::create();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    friendPager_->start([weak](const nlohmann::json& list, bool complete) {
        if (auto self = weak.lock()) static_cast<QV_ZPMain_QVViewController&>(*self).friendListComplete(list, complete);
    });
}

void QV_ZPMain_QVViewController::friendListComplete(const nlohmann::json& list, bool complete) {
    progressVC = std::make_shared<QV_ZPProgress_QVVC>();
    // The count of local friends comes from the last loginSynchronizeFriends, which fills
    // friendArray before it starts the pager.
    progressVC->dbFriends = static_cast<int64_t>(friendArray.size());
    progressVC->dataArray = list;
    progressVC->listIsComplete = complete;
    progressVC->init();
    // The screen is shown only for a list above the threshold that init has not already finished;
    // otherwise the controller is just held by the member.
    if (list.size() > kProgressScreenThreshold && !progressVC->isDone())
        ZPNavigation::sharedInstance()->pushViewController(progressVC, true);
}

void QV_ZPMain_QVViewController::blackPageArrived(const nlohmann::json& list) {
    size_t fresh = 0;
    for (const auto& entry : list) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->QV_getDataFromDictSmall(entry);
        // Ids of five characters or fewer are left out: "10001" is skipped, "100001" is stored. An
        // id already seen in this run is skipped too and does not count as fresh.
        if (user->userId.size() <= 5 || !blackIds_.insert(user->userId).second) continue;
        user->insertFriend();
        ++fresh;
    }
    // A short page is taken as the last one. The test of fresh ends the run when a full page
    // brings nothing new, as when the same page comes back, and the page limit bounds it in any
    // case.
    if (list.size() >= kFriendPageSize && fresh > 0 && blackPage_ + 1 < kMaxListPages)
        requestBlackPage(blackPage_ + 1);
    else
        blackSyncRunning_ = false;
}

void QV_ZPMain_QVViewController::storeLabels(const nlohmann::json& list) {
    std::set<std::string> onServer;
    for (const auto& entry : list) {
        auto label = QV_ZPLabelObject::labelFromServerDictionary(entry);
        if (!label) continue;
        onServer.insert(label->groupId);
        label->insert();
    }
    // Runs after the whole reply has been read, because a stored label is dropped when its id was
    // not in it. An empty list therefore removes every stored label.
    for (const auto& stored : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal())
        if (stored && !onServer.contains(stored->groupId)) stored->delete_();
}

void QV_ZPMain_QVViewController::storeRooms(const nlohmann::json& list) {
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        auto room = std::make_shared<QV_ZPUserObject>();
        room->userNickname = ZPTextOrJson(ZPValueIn(entry, "name"));
        // A room is kept as a user row with its JID as userId, while the server's own id goes into
        // roomId. An entry without a JID has no key to be stored under and is skipped.
        room->userId = ZPTextOrJson(ZPValueIn(entry, "jid"));
        if (room->userId.empty()) continue;
        room->userDescription = ZPTextOrJson(ZPValueIn(entry, "desc"));
        room->roomId = ZPTextOrJson(ZPValueIn(entry, "id"));
        room->showRead = ZPRowNumberOf(ZPValueIn(entry, "showRead"));
        room->showMember = ZPRowNumberOf(ZPValueIn(entry, "showMember"));
        room->allowSendCard = ZPRowNumberOf(ZPValueIn(entry, "allowSendCard"));
        room->chatRecordTimeOut = ZPTextOrJson(ZPValueIn(entry, "chatRecordTimeOut"));
        room->offlineNoPushMsg = ZPRowNumberOf(ZPValueIn(ZPValueIn(entry, "member"), "offlineNoPushMsg"));
        room->talkTime = ZPRowNumberOf(ZPValueIn(entry, "talkTime"));
        room->allowInviteFriend = ZPRowNumberOf(ZPValueIn(entry, "allowInviteFriend"));
        room->allowUploadFile = ZPRowNumberOf(ZPValueIn(entry, "allowUploadFile"));
        room->allowConference = ZPRowNumberOf(ZPValueIn(entry, "allowConference"));
        room->allowSpeakCourse = ZPRowNumberOf(ZPValueIn(entry, "allowSpeakCourse"));
        room->category = ZPRowNumberOf(ZPValueIn(entry, "category"));
        // The entry's "userId" is whoever created the room, not the id of this row.
        room->createUserId = ZPTextOrJson(ZPValueIn(entry, "userId"));
        // A room already stored has only selected fields updated, so the rest of its row survives
        // the sync; a new one is inserted whole. Stored rooms that the reply does not list are
        // left alone.
        if (room->haveTheUser()) {
            room->QV_updateUserNickname();
            // The room's switches may have changed on the server too.
            room->QV_updateGroupSetting();
            room->QV_updateUserChatRecordTimeOut();
            room->updateOfflineNoPushMsg();
        } else {
            room->insertRoom();
        }
    }
}

void QV_ZPMain_QVViewController::postRoomSyncComplete() {
    // Posted after a failed request as well as a good one, so whoever waits for the end of the
    // sync hears of it either way.
    platform::post(zpconversations::kSyncRoomsCompleteNotification);
}

void QV_ZPMain_QVViewController::appDidEnterForeground() { ZPServer::sharedServer().getCurrentTimeToView(syncReply()); }

void QV_ZPMain_QVViewController::tongBuQuanZu() {
    ZPServer::sharedServer().rooms().QV_listHisRoomWithPage(
        0, kRoomPageSize,
        syncReply([this] { postRoomSyncComplete(); })
            .onOk([this](const nlohmann::json& dict, const nlohmann::json& array) {
                // Stored before the notification goes out, so its observers read the new rows.
                storeRooms(mainScreenListOf(dict, array));
                postRoomSyncComplete();
            }));
}

void QV_ZPMain_QVViewController::QV_onXmppLoginChanged() {
    if (ZPXMPP::sharedInstance().isLogined == 1) onAfterLogin();
}

void QV_ZPMain_QVViewController::hasLoginOther() {
    // shared_from_this gives a plain ViewController pointer, so the delegate side has to be
    // reached by a dynamic cast. The tag is how alertView recognises this alert.
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("ZPXMPP_Other"), std::dynamic_pointer_cast<AppAlertDelegate>(shared_from_this()),
        kLoginOtherAlertTag, true);
}

void QV_ZPMain_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    // Tested before the button index, so whichever button closes this alert leads to the login.
    // The delayed call captures nothing and runs even if this screen has gone by then.
    if (alert->tag == kLoginOtherAlertTag) {
        platform::RunLoop::main().postAfter(kShowLoginDelay, [] { ZPServer::sharedServer().showLogin(); });
        return;
    }
    // For any other alert, button 1 fetches the friend list again.
    if (buttonIndex == 1) startFriendSync();
}

// ---- results ------------------------------------------------------------------------------------

void QV_ZPMain_QVViewController::profileArrived(const nlohmann::json& dict) {
    if (!dict.is_object()) return;
    auto user = std::make_shared<QV_ZPUserObject>();
    user->QV_getDataFromDict(dict);
    // The signed-in user is updated in place, so holders of that object see the new values. The
    // separate user above supplies isAddFirend even when nobody is signed in.
    if (auto& me = ZPServer::sharedServer().myself) me->QV_getDataFromDict(dict);
    QV_ZPConstant::sharedConstant().setIsAddFriend(ZPInteger(user->profile().isAddFirend));
}
