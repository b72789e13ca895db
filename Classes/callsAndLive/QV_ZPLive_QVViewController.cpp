/*
 * Shows the live rooms as a grid read page by page from the server, and takes the user from a
 * tapped, an own or a new room into its broadcast screen. Replies fill qv_livingArray, which the
 * grid, the taps and the deletes address by row; selectIndexPath is the row whose delete button is
 * out. Entering keeps its state in myLiveDict and chatRoom: the chat room is joined or created,
 * the server is asked, and its OK opens the anchor's or the viewer's screen, while a refusal
 * undoes the chat side. init must run on an object already owned by a shared_ptr, and it builds
 * the grid before the first request goes out.
 */
#include "QV_ZPLive_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "ListEmptyText.h"
#include "CollectionViewFlowLayout.h"
#include "ZPLiveNotifications.h"
#include "Log.h"
#include "LoadMoreControl.h"
#include "QV_AnchorNVViewController.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPLive_QVCell.h"
#include "QV_ZPPlayer_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "ZPGroupCreation.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Live.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include "LongPressGestureRecognizer.h"

using platform::Rect;
using Json = nlohmann::json;

namespace {

// How the profile screen is told it was opened from a live room.
constexpr int kProfileFromLiveRoom = 6;

std::string textOf(const Json& item, const char* key) { return ZPTextOrEmpty(ZPEntry(item, key)); }
// An absent id becomes empty text, so ids can be compared and sent without a null check.
std::string idOf(const Json& item, const char* key) { return ZPIdText(ZPEntry(item, key)).value_or(""); }
// A missing key reads as 0. Two missing ids would therefore look equal, which is why roomChanged
// and enterLiveRoom rule out the empty case before they compare.
int64_t integerOf(const Json& item, const char* key) {
    const Json* value = ZPEntry(item, key);
    return value ? ZPInteger(*value) : 0;
}

} // namespace

QV_ZPLive_QVViewController::QV_ZPLive_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPLive_QVViewController::~QV_ZPLive_QVViewController() = default;

// shared_from_this needs a living shared_ptr owner, so nothing that calls this may run in the
// constructor; that work sits in init.
std::shared_ptr<QV_ZPLive_QVViewController> QV_ZPLive_QVViewController::self() {
    return std::static_pointer_cast<QV_ZPLive_QVViewController>(shared_from_this());
}

// Empty while nobody is logged in; enterLiveRoom tests for that before it takes a room for the
// user's own.
std::string QV_ZPLive_QVViewController::myUserId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

// The cover takes half the width and the info band is added below it: a width of 320 gives 160 +
// 60 = 220. The registered cells and the layout both get their size here, so the two agree on the
// formula.
platform::Size QV_ZPLive_QVViewController::itemSizeForWidth(double width) {
    return {width, width / 2 + QV_ZPLive_QVCell::kInfoBandHeight};
}

void QV_ZPLive_QVViewController::init() {
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZPLiveVC_Live"));
    createHeadAndFoot();
    const double width = view()->bounds().width();
    const double top = standardHeaderHeight() == kHeaderHeightTall ? 54 : 30;
    createButton = std::make_shared<platform::Button>(
        Rect(width - kCreateButtonSide - 10, top, kCreateButtonSide, kCreateButtonSide));
    createButton->setImage(QV_SkinManage::imageNamed(kCreateImage));
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    createButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->createButtonAction();
    });
    qv_tableHeader->addSubview(createButton);
    // Built before the first request, so that its reply finds a grid to reload and a footer to
    // show or hide; showRooms passes over the ones that are null.
    buildGrid();
    qv_addObserver(zplive::kLiveListRefreshNotification, [weak] {
        if (auto screen = weak.lock()) screen->refreshAfterLeaving();
    });
    qv_addObserver(zpsession::kRoomChangedNotification, [weak](const ZPRoomChange& change) {
        if (auto screen = weak.lock()) screen->roomChanged(change);
    });
    QV_getServerData();
}

void QV_ZPLive_QVViewController::buildGrid() {
    const Rect bounds = view()->bounds();
    // Both the top and the height are held at 0 or more, so a header taller than the view gives an
    // empty grid instead of a negative rectangle. With a view 568 high and a header of 64 the grid
    // starts at 64 and is 504 high.
    const double top = std::max(0, qv_heightHeader);
    platform::CollectionViewFlowLayout layout;
    layout.setMinimumLineSpacing(kItemSpacing);
    layout.setMinimumInteritemSpacing(kItemSpacing);
    collectionView = QV_ZPCollectionView::initWithFrameCollectionViewLayout(
        Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)), layout);
    collectionView->setBackgroundColor(platform::Color::fromRgb(kBackground));
    collectionView->setEmptyText(localized("ZPEmpty_Live"), localized("ZPEmpty_LiveHint"));
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    const platform::Size item = itemSizeForWidth(bounds.width());
    // The long press and the delete target are attached where a cell is made, not where it is
    // filled: a reused cell would otherwise gather one more of each with every fill.
    collectionView->registerCellClass(kCellIdentifier, [weak, item] {
        auto cell = std::make_shared<QV_ZPLive_QVCell>(Rect(0, 0, item.width, item.height), kCellIdentifier);
        std::weak_ptr<QV_ZPLive_QVCell> weakCell = cell;
        // The avatar's tag is the cell's position (set at every fill).
        auto press = std::make_shared<platform::LongPressGestureRecognizer>();
        // The cell's view keeps the recognizer, so a strong reference to the cell in this handler
        // would make a circle and neither would be freed.
        press->addTarget([weak, weakCell](platform::GestureRecognizer& r) {
            auto screen = weak.lock();
            auto shown = weakCell.lock();
            // A long press reports several states while the finger is down; acting on Began alone
            // brings out the delete button once per press.
            if (screen && shown && r.state() == platform::GestureRecognizer::State::Began)
                screen->longPressAt(shown->headImg->tag());
        });
        cell->contentView()->addGestureRecognizer(press);
        cell->qv_btnDelete->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& button) {
            auto screen = weak.lock();
            auto* pressed = dynamic_cast<platform::Button*>(&button);
            if (screen && pressed) screen->btnDelete(*pressed);
        });
        return cell;
    });
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self()));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self()));
    view()->addSubview(collectionView);

    emptyCreateButton = std::make_shared<platform::Button>();
    emptyCreateButton->setTitle(localized("ZPLiveVC_CreatLiveRoom"));
    emptyCreateButton->setTitleColor(platform::Color::whiteColor());
    emptyCreateButton->titleLabel()->setFont(platform::Font::systemFont(15));
    emptyCreateButton->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    emptyCreateButton->setCornerRadius(kEmptyCreateHeight / 2);
    emptyCreateButton->setClipsToBounds(true);
    // Hidden and without a frame until placeEmptyCreateButton finds the list empty and gives it a
    // place.
    emptyCreateButton->setHidden(true);
    emptyCreateButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->createButtonAction();
    });
    collectionView->addSubview(emptyCreateButton);

    refreshHeader = std::make_shared<platform::RefreshControl>([weak] {
        if (auto screen = weak.lock()) screen->QV_scrollToPageUp();
    });
    collectionView->setRefreshHeader(refreshHeader);
    refreshFooter = std::make_shared<platform::LoadMoreControl>([weak] {
        if (auto screen = weak.lock()) screen->QV_scrollToPageDown();
    });
    collectionView->setRefreshFooter(refreshFooter);
}

// ---- paging ------------------------------------------------------------------------------------

void QV_ZPLive_QVViewController::QV_getServerData() {
    // The page is noted when the request is sent, because page may have moved on when the reply
    // comes. The noted number decides whether the rooms replace the list or are added to it, and
    // whether a failure takes the page back.
    const int asked = page;
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this, asked](const Json&, const Json& rooms) { listCame(asked, rooms); })
                      .onFail([this, asked] { return listFailed(asked); })
                      .onError([this, asked] { return listFailed(asked); });
    ZPServer::sharedServer().live().listLiveRoom(page, kListStatusLive, answer);
}

void QV_ZPLive_QVViewController::followFirstPage() {
    // Nobody asked: no busy indicator, and a failure leaves the list as it
    // was, told to nobody but the log.
    auto answer = reply()
                      .onOk([this](const Json&, const Json& rooms) {
                          // Tested again at the reply: if the user pulled up a further page
                          // meanwhile, putting page 0 in place of the list would drop the rows
                          // already added.
                          if (page == 0) showRooms(0, rooms);
                      })
                      .onFail([] {
                          ZPLOG_INFO("live rooms: the first page was not read again");
                          return 0;
                      })
                      .onError([] {
                          ZPLOG_INFO("live rooms: the first page was not read again");
                          return 0;
                      });
    ZPServer::sharedServer().live().listLiveRoom(0, kListStatusLive, answer);
}

void QV_ZPLive_QVViewController::QV_scrollToPageUp() {
    // Set before the request, which reads page; the reply for page 0 then replaces the whole list.
    page = 0;
    QV_getServerData();
}

void QV_ZPLive_QVViewController::QV_scrollToPageDown() {
    // Counted up before the page is there; listFailed takes the step back if it does not come.
    ++page;
    QV_getServerData();
}

void QV_ZPLive_QVViewController::refreshAfterLeaving() { QV_scrollToPageUp(); }

// Takes ended rooms out of the list on a chat event, without asking the server. A closed room goes
// by its JID alone; for a departure the one who left must also be the room's userId.
void QV_ZPLive_QVViewController::roomChanged(const ZPRoomChange& change) {
    using Msg = QV_ZPMessageObject;
    if (!change.remind || change.roomJid.empty() || !qv_livingArray.is_array()) return;
    if (change.type != Msg::kTypeLiveLeft && change.type != Msg::kTypeLiveClosed) return;
    // An absent id is passed on as empty text. An item without a userId reads as 0, so the test
    // for left != 0 below keeps an unknown leaver from matching such an item and removing a
    // running room.
    const int64_t left = ZPIntegerOfText(change.remind->toUserId.value_or(""));
    const auto ended = [&](const Json& item) {
        if (textOf(item, "jid") != change.roomJid) return false;
        // A viewer leaving ends nothing; the anchor leaving ends the broadcast.
        return change.type == Msg::kTypeLiveClosed || (left != 0 && left == integerOf(item, "userId"));
    };
    const auto before = qv_livingArray.size();
    Json kept = Json::array();
    for (const auto& item : qv_livingArray)
        if (!ended(item)) kept.push_back(item);
    // With nothing removed the rows still fit their numbers, so the grid is not reloaded and a
    // delete button that is out stays.
    if (kept.size() == before) return;
    qv_livingArray = std::move(kept);
    // Rows behind a removed room move up, and the remembered row would then mean another room: of
    // A, B, C with row 2 chosen, removing A leaves C at row 1 and nothing at row 2.
    selectIndexPath.reset();
    if (collectionView) collectionView->reloadData();
}

// The end of a request the user can see: the indicator and the pulls stop before the rooms are
// shown. The silent followFirstPage goes straight to showRooms, since it started neither.
void QV_ZPLive_QVViewController::listCame(int asked, const Json& rooms) {
    stopWaiting();
    endPulls();
    showRooms(asked, rooms);
}

// Page 0 replaces the list, a later page is added behind it. A null reply counts as an empty page
// without a warning; anything else that is no list is logged and also counts as empty, which for
// page 0 clears the grid.
void QV_ZPLive_QVViewController::showRooms(int asked, const Json& rooms) {
    const bool isList = rooms.is_array();
    if (!isList && !rooms.is_null()) ZPLOG_WARN("live rooms: the list reply is no list, nothing shown of it");
    const size_t count = isList ? rooms.size() : 0;
    if (asked == 0) {
        qv_livingArray = isList ? rooms : Json::array();
        selectIndexPath.reset();
    } else if (count > 0) {
        // Earlier rows keep their numbers when rooms are added behind them, so selectIndexPath
        // stays valid here, unlike in the branch above.
        for (const auto& item : rooms) qv_livingArray.push_back(item);
    }
    // A page shorter than kFullPage is taken for the last one. If the rooms fill a page exactly,
    // the footer stays, the next pull brings an empty page, and that one hides it.
    if (refreshFooter) refreshFooter->setHidden(count < static_cast<size_t>(kFullPage));
    if (collectionView) collectionView->reloadData();
    placeEmptyCreateButton();
}

// Puts the button for creating a room under the grid's text for an empty list, or hides it when
// the grid does not say it is empty. It must run after reloadData, because it goes by what the
// grid shows then.
void QV_ZPLive_QVViewController::placeEmptyCreateButton() {
    if (!emptyCreateButton || !collectionView) return;
    // The labels' frames are read below, so the layout is brought up to date first; otherwise the
    // button would be placed by old positions.
    collectionView->layoutIfNeeded();
    const auto& empty = collectionView->emptyText();
    // The hint stands under the main text, so the button goes below the hint when there is one and
    // below the main text when there is not.
    const auto& below = empty.hintLabel() ? empty.hintLabel() : empty.label();
    const bool show = collectionView->saysItIsEmpty() && below;
    emptyCreateButton->setHidden(!show);
    if (!show) return;
    const double width = collectionView->bounds().width();
    // The title's width plus 48, cut down if the grid less its two margins is narrower, then
    // centred. A title of 100 in a grid 320 wide gives 148, starting at (320 - 148) / 2 = 86.
    const double wanted = emptyCreateButton->titleLabel()->sizeThatFits({width, kEmptyCreateHeight}).width + 48;
    const double buttonWidth = std::min(width - 2 * platform::ListEmptyText::kMargin, wanted);
    emptyCreateButton->setFrame(Rect((width - buttonWidth) / 2, below->frame().maxY() + kEmptyCreateGap, buttonWidth,
                                     kEmptyCreateHeight));
    collectionView->bringSubviewToFront(emptyCreateButton);
}

// ---- following the rooms while on screen -------------------------------------------------------

void QV_ZPLive_QVViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    followRooms();
}

void QV_ZPLive_QVViewController::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    // followRooms arms itself anew in each round, so the chain goes on until its handle is given
    // up here or the screen is gone. viewDidAppear starts a new one.
    followTimer_.reset();
}

// One delayed call that posts the next one. The weak reference lets the screen go away between two
// rounds, which ends the chain.
void QV_ZPLive_QVViewController::followRooms() {
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    followTimer_ = platform::RunLoop::main().postAfter(kFollowInterval, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // Further pages stay as they are: asking again would drop them.
        if (screen->page == 0 && !screen->selected) screen->followFirstPage();
        // Armed again even after a round that asked nothing, so following resumes by itself once
        // page is back at 0 and the tap guard is off.
        screen->followRooms();
    });
}

// The page is taken back only if it is still the one that failed. Page 2 failing while page is 2
// gives 1; if the user has refreshed to page 0 meanwhile, the late failure of page 2 changes
// nothing.
int QV_ZPLive_QVViewController::listFailed(int asked) {
    // A page that did not come is the one the next pull-up asks for.
    if (asked > 0 && asked == page) --page;
    return failed();
}

// Both controls are ended together, because the callers do not know which pull, if any, started
// the request.
void QV_ZPLive_QVViewController::endPulls() {
    if (refreshHeader) refreshHeader->endRefreshing();
    if (refreshFooter) refreshFooter->endRefreshing();
}

// The shared end of refused and failed requests. The 1 goes back through onFail and onError;
// followFirstPage, whose failure is told to nobody, gives 0 there instead.
int QV_ZPLive_QVViewController::failed() {
    stopBusy();
    endPulls();
    return 1;
}

// Shows the indicator and limits it to kBusyLimit, so a reply that stays out does not leave it
// standing. The limit takes away the indicator alone: the request goes on, and a late OK still
// opens the room. A second call puts a new limit in place of the first.
void QV_ZPLive_QVViewController::startBusy(const std::string& caption) {
    if (wait) wait->start(caption);
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    busyLimit_ = platform::RunLoop::main().postAfter(kBusyLimit, [weak] {
        if (auto screen = weak.lock()) screen->stopWaiting();
    });
}

void QV_ZPLive_QVViewController::stopBusy() {
    // Given up together with the wait, so that a limit left from this one does not cut short the
    // next.
    busyLimit_.reset();
    stopWaiting();
}

// ---- entering a listed room --------------------------------------------------------------------

std::optional<Json> QV_ZPLive_QVViewController::itemAt(int row) const {
    // A row outside the list gives nothing: with 3 rooms, rows 0 to 2 are valid. The item is
    // returned as a copy, so it outlives a reload that replaces the list while an alert or a
    // request is open.
    if (row < 0 || !qv_livingArray.is_array() || static_cast<size_t>(row) >= qv_livingArray.size()) return std::nullopt;
    return qv_livingArray[static_cast<size_t>(row)];
}

// Starts entering a tapped room: the chat is joined at once, and the server is asked after
// kEnterDelay. A second tap within kTapGuard is ignored.
void QV_ZPLive_QVViewController::enterRoomAt(int row) {
    if (selected) return;
    const auto item = itemAt(row);
    if (!item || !item->is_object()) return;
    // Set once the row is known to hold a room, so a tap that leads nowhere does not lock the
    // list. The timer below releases it, not the reply, so it also comes free when entering fails.
    // While it is set, followRooms does not read the list again.
    selected = true;
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    tapGuard_ = platform::RunLoop::main().postAfter(kTapGuard, [weak] {
        if (auto screen = weak.lock()) screen->selected = false;
    });
    // Kept as a copy, because the delay and the reply come later and the list may be replaced
    // before then.
    myLiveDict = *item;
    // Tested before the chat is joined, so a disabled room leaves nothing to undo.
    if (integerOf(myLiveDict, "currentState") == kStateDisabled) {
        AppDelegateHooks::shared().showAlert(localized("ZP_TheStudioHasBeenDisabled"));
        return;
    }
    startBusy(localized("ZPAlert_AddLiveRoomIng"));
    joinChatRoom();
    enterTimer_ = platform::RunLoop::main().postAfter(kEnterDelay, [weak] {
        if (auto screen = weak.lock()) screen->enterMyLiveRoom();
    });
}

// Fills chatRoom for the room in myLiveDict. When the pool gives no room, chatRoom stays null and
// entering goes on with the server; leaveChatRoom then has nothing to leave.
void QV_ZPLive_QVViewController::joinChatRoom() {
    const std::string jid = textOf(myLiveDict, "jid");
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    // A room new to the pool is joined by the pool itself, without history;
    // a pooled one joins again.
    const bool pooled = pool.getRoom(jid) != nullptr;
    // Whether the room was pooled has to be read before this call, which puts a new room into the
    // pool; asked afterwards, a new room would look like an old one and be joined twice.
    chatRoom = pool.joinRoom(jid, textOf(myLiveDict, "name"), true);
    if (!chatRoom) {
        ZPLOG_WARN("live rooms: the room item has no usable chat JID");
        return;
    }
    // Set before a pooled room joins again, so that the events of that join reach this screen.
    chatRoom->delegate = std::static_pointer_cast<QV_ZPRoomObjectDelegate>(self());
    if (pooled) chatRoom->joinRoom(true);
}

void QV_ZPLive_QVViewController::leaveChatRoom() {
    if (!chatRoom) return;
    // The member is emptied first, so a further call during the leaving finds nothing to do. The
    // delegate is cut next, and the screen hears no events of a room it gave up.
    auto left = std::move(chatRoom);
    left->delegate.reset();
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    // The pool may hold no room under this JID, or another object. It is told to remove the room
    // only when it holds this very one; otherwise the room leaves by itself and the pool's entry
    // is untouched.
    if (pool.getRoom(left->roomJid) == left) {
        pool.delRoom(left->roomJid);
    } else {
        left->leave();
    }
}

// Asks the server to let the user into the room in myLiveDict. The chat room is joined by then, so
// both failure paths leave it again.
void QV_ZPLive_QVViewController::enterMyLiveRoom() {
    startBusy(localized("ZPAlert_AddLiveRoomIng"));
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    auto answer = reply()
                      .onOk([this, weak] {
                          stopBusy();
                          // The screen is opened in a later turn of the run loop, after the reply
                          // handler has returned. The weak reference covers the case that this
                          // screen goes away in between.
                          platform::RunLoop::main().post([weak] {
                              if (auto screen = weak.lock()) screen->enterLiveRoom(screen->myLiveDict);
                          });
                      })
                      .onFail([this] {
                          leaveChatRoom();
                          // Refused (the room no longer broadcasts, say):
                          // the list shows what is live now.
                          const int shown = failed();
                          // After failed(), not before: failed() stops the indicator and the
                          // pulls, and would stop those of this new request too.
                          QV_scrollToPageUp();
                          return shown;
                      })
                      .onError([this] {
                          leaveChatRoom();
                          return failed();
                      });
    ZPServer::sharedServer().live().enterLiveRoom(idOf(myLiveDict, "roomId"), answer);
}

// Picks the anchor's screen when the room belongs to the user and the player for anyone else,
// fills it from the room item and pushes it last, so that it has its data when it appears.
void QV_ZPLive_QVViewController::enterLiveRoom(const Json& item) {
    if (!item.is_object()) return;
    // Without a login the user's id is empty and a room without a userId reads as 0; the test for
    // empty keeps such a pair from passing for the user's own room.
    const bool anchor = !myUserId().empty() && integerOf(item, "userId") == ZPIntegerOfText(myUserId());
    std::shared_ptr<QV_ZPLiveRoom_QVViewController> screen;
    if (anchor) {
        auto own = std::make_shared<QV_AnchorNVViewController>();
        // The own-room and create replies carry the publish address; a room
        // tapped in the list does not, and the anchor screen asks for it.
        own->qv_publishUrl = textOf(item, QV_AnchorNVViewController::kPublishUrlKey);
        screen = own;
    } else {
        screen = std::make_shared<QV_ZPPlayer_QVViewController>();
    }
    screen->qv_liveUrl = textOf(item, "url");
    screen->userId = idOf(item, "userId");
    screen->name = textOf(item, "name");
    screen->nickName = textOf(item, "nickName");
    screen->notice = textOf(item, "notice");
    screen->setQv_jid(textOf(item, "jid"));
    screen->qv_liveRoomId = idOf(item, "roomId");
    screen->count = integerOf(item, "numbers");
    ZPNavigation::push(screen);
}

void QV_ZPLive_QVViewController::QV_on_QVHeadImage(QV_ZPImageView& view) {
    // The avatar's tag is the row, set by cellForItem. A row the list no longer has opens nothing.
    const auto item = itemAt(view.tag());
    if (!item) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = idOf(*item, "userId");
    profile->qv_fromAddType = kProfileFromLiveRoom;
    profile->init();
    ZPNavigation::push(profile);
}

// ---- the own room ------------------------------------------------------------------------------

void QV_ZPLive_QVViewController::createButtonAction() {
    // The create button and the one in the empty list both come here. The server is first asked
    // whether the user has a room; ownRoomCame then offers the form or a restart.
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this](const Json& dict) { ownRoomCame(dict); })
                      .onFail([this] { return failed(); })
                      .onError([this] { return failed(); });
    ZPServer::sharedServer().live().liveRoomGetLiveRoom(ZPIntegerOfText(myUserId()), answer);
}

// A reply without a roomId means there is no room yet: the form opens, and its entries come back
// through createLiveRoomDelegate. An existing room that is not disabled is offered for a restart,
// answered in alertView.
void QV_ZPLive_QVViewController::ownRoomCame(const Json& reply) {
    stopWaiting();
    if (!ZPEntry(reply, "roomId")) {
        auto form = std::make_shared<QV_CreateLiveRoomNVVC>();
        form->qv_userId = myUserId();
        form->delegate = std::static_pointer_cast<ZPCreateLiveRoomDelegate>(self());
        form->init();
        ZPNavigation::push(form);
        return;
    }
    if (integerOf(reply, "currentState") == kStateDisabled) {
        AppDelegateHooks::shared().showAlert(localized("ZPLiveVC_OwnRoomDisabled"));
        return;
    }
    // The alert's answer brings back a tag and a button but no room, so the room waits here for
    // alertView.
    myLiveDict = reply;
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("ZPLive_createexistRoom"), std::static_pointer_cast<AppAlertDelegate>(self()), kRestartAlertTag,
        false);
}

// Answers both of this screen's alerts, told apart by their tag. Button 1 agrees; for the restart
// another button does nothing, for the delete it puts the delete button away.
void QV_ZPLive_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    if (alert->tag == kRestartAlertTag && buttonIndex == 1) {
        std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
        auto answer = reply()
                          .onStart([this] { startWaiting(); })
                          .onOk([this, weak] {
                              // The order differs from a tap in the list: the server restarts the
                              // room first, and the chat is joined after its OK, so a refusal has
                              // no chat room to leave.
                              stopWaiting();
                              joinChatRoom();
                              enterTimer_ = platform::RunLoop::main().postAfter(kRestartEnterDelay, [weak] {
                                  if (auto screen = weak.lock()) screen->enterMyLiveRoom();
                              });
                          })
                          .onFail([this] { return failed(); })
                          .onError([this] { return failed(); });
        ZPServer::sharedServer().live().liveRoomStatus(1, idOf(myLiveDict, "roomId"), answer);
    } else if (alert->tag == kDeleteAlertTag) {
        if (buttonIndex == 1) {
            // Looked up when the answer comes, not when the question was put. A list that changed
            // in between has reset selectIndexPath, and then nothing is deleted instead of a wrong
            // room.
            if (const auto item = selectIndexPath ? itemAt(*selectIndexPath) : std::nullopt) deleteRoom(*item);
        } else {
            hideDeleteButton();
        }
    }
}

// ---- a new room --------------------------------------------------------------------------------

void QV_ZPLive_QVViewController::createLiveRoomDelegate(const std::string& name, const std::string& notice) {
    createRoom(name, notice);
}

// Makes a room on both sides under one JID chosen here: the chat room first, then the server's
// entry, which is given the same JID. If the server does not agree, the chat room is destroyed
// again.
void QV_ZPLive_QVViewController::createRoom(const std::string& name, const std::string& desc) {
    const std::string jid = ZPGroupCreation::newRoomJid();
    const auto& me = ZPServer::sharedServer().myself;
    const std::string nickName = me ? me->userNickname : std::string();
    room = std::make_shared<QV_RoomData>();
    room->roomJid = jid;
    room->name = name;
    room->desc = desc;
    room->userId = ZPIntegerOfText(myUserId());
    room->userNickName = nickName;

    chatRoom = ZPXMPP::sharedInstance().roomPool().createRoom(jid, name);
    if (chatRoom) chatRoom->delegate = std::static_pointer_cast<QV_ZPRoomObjectDelegate>(self());
    startBusy(localized("ZPAlert_CreatRoomIng"));
    std::weak_ptr<QV_ZPLive_QVViewController> weak = self();
    auto answer = reply()
                      .onOk([this, weak](const Json& dict) {
                          stopBusy();
                          // The reply is copied into the posted task, because the reference ends
                          // with the handler. The new room is entered from this reply and not from
                          // myLiveDict.
                          platform::RunLoop::main().post([weak, dict] {
                              if (auto screen = weak.lock()) screen->enterLiveRoom(dict);
                          });
                      })
                      .onFail([this] {
                          destroyChatRoom();
                          return failed();
                      })
                      .onError([this] {
                          destroyChatRoom();
                          return failed();
                      });
    ZPServer::sharedServer().live().createLiveRoom(myUserId(), nickName, name, desc, jid, answer);
}

// Undoes createRoom's chat side. Unlike leaveChatRoom it destroys the room, since nobody else is
// meant to find it without the server's entry. Without an XMPP handle it is just taken out of the
// pool.
void QV_ZPLive_QVViewController::destroyChatRoom() {
    if (!chatRoom) return;
    auto made = std::move(chatRoom);
    made->delegate.reset();
    if (auto* handle = made->xmppRoom()) handle->destroyRoom();
    // Out of the pool without the leave: the room is on its way out.
    ZPXMPP::sharedInstance().roomPool().onQuitRoom(made);
}

// ---- deleting ----------------------------------------------------------------------------------

void QV_ZPLive_QVViewController::longPressAt(int row) {
    if (!itemAt(row) || !collectionView) return;
    // Must come before the new row is stored: it finds the old cell through selectIndexPath, and
    // one delete button at a time is out.
    hideDeleteButton();
    selectIndexPath = row;
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(collectionView->cellForItem(platform::IndexPath(0, row)));
    // A row without a cell at the moment keeps its choice in selectIndexPath, and cellForItem
    // brings out the button when the row is filled.
    if (!cell) return;
    cell->qv_btnDelete->setTag(row);
    cell->qv_btnDelete->setHidden(false);
}

// Hides the button but leaves selectIndexPath alone; longPressAt overwrites it and deleteRoom
// resets it afterwards.
void QV_ZPLive_QVViewController::hideDeleteButton() {
    if (!selectIndexPath || !collectionView) return;
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(
        collectionView->cellForItem(platform::IndexPath(0, *selectIndexPath)));
    if (cell) cell->qv_btnDelete->setHidden(true);
}

// Goes by selectIndexPath, not by the button's tag. The user's own room is deleted at once; for
// another's the alert asks first, with button 1 as the one that deletes.
void QV_ZPLive_QVViewController::btnDelete(platform::Button&) {
    const auto item = selectIndexPath ? itemAt(*selectIndexPath) : std::nullopt;
    if (!item) return;
    if (idOf(*item, "userId") == myUserId()) {
        deleteRoom(*item);
        return;
    }
    auto alert = std::make_shared<AppAlert>();
    alert->title = localized("ZP_Tip");
    alert->message = localized("ZPLiveVC_NotRoomOwner");
    alert->buttons = {localized("ZP_Cencal"), localized("ZPLiveVC_StillDelete")};
    alert->tag = kDeleteAlertTag;
    alert->delegate = std::static_pointer_cast<AppAlertDelegate>(self());
    AppDelegateHooks::shared().presentAlert(alert);
}

void QV_ZPLive_QVViewController::deleteRoom(const Json& item) {
    const std::string roomId = idOf(item, "roomId");
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this, roomId] {
                          stopWaiting();
                          // By its id: the list may have changed meanwhile.
                          auto& rooms = qv_livingArray;
                          for (auto it = rooms.begin(); it != rooms.end(); ++it) {
                              if (idOf(*it, "roomId") != roomId) continue;
                              // Erasing makes the iterator invalid, so the loop has to end here.
                              rooms.erase(it);
                              break;
                          }
                          // Before the reset, since the row is needed to find the cell whose
                          // button is hidden.
                          hideDeleteButton();
                          selectIndexPath.reset();
                          if (collectionView) collectionView->reloadData();
                          ZPServer::sharedServer().showMsg(localized("ZPAlert_DeleteOK"));
                      })
                      .onFail([this] { return failed(); })
                      .onError([this] { return failed(); });
    ZPServer::sharedServer().live().deleteLiveRoom(roomId, answer);
}

// ---- grid --------------------------------------------------------------------------------------

int QV_ZPLive_QVViewController::numberOfItems(platform::CollectionView&, int) {
    return qv_livingArray.is_array() ? static_cast<int>(qv_livingArray.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> QV_ZPLive_QVViewController::cellForItem(
    platform::CollectionView& grid, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPLive_QVCell>(grid.dequeueReusableCell(kCellIdentifier));
    const auto item = itemAt(indexPath.row);
    // A row that is gone from the list gets its cell back unfilled.
    if (!cell || !item) return cell;
    cell->setBackgroundColor(platform::Color::whiteColor());
    // The target, the selector and the tag come before the fill, which hands the first two on to
    // the avatar. They are set anew for a reused cell, whose tag would still name its former row.
    cell->delegate = std::static_pointer_cast<ZPSelectorTarget>(self());
    cell->didTouch = &QV_ZPLive_QVViewController::QV_on_QVHeadImage;
    cell->headImg->setTag(indexPath.row);
    cell->headImg->setUserInteractionEnabled(true);
    cell->doRefreshNearExpert(*item);
    // After the fill, which sets the cell's views anew. An empty selectIndexPath equals no row, so
    // without a choice no button is shown.
    if (selectIndexPath == indexPath.row) {
        cell->qv_btnDelete->setTag(indexPath.row);
        cell->qv_btnDelete->setHidden(false);
    }
    return cell;
}

void QV_ZPLive_QVViewController::didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) {
    enterRoomAt(indexPath.row);
}

std::optional<platform::Size> QV_ZPLive_QVViewController::sizeForItem(platform::CollectionView&,
                                                                     const platform::IndexPath&) {
    return itemSizeForWidth(platform::Screen::width());
}

std::optional<platform::EdgeInsets> QV_ZPLive_QVViewController::insetForSection(platform::CollectionView&, int) {
    // An item is as wide as the screen, so an inset at the sides would leave it too little room.
    return platform::EdgeInsets{0, 0, 0, 0};
}
