// The live room screen: its properties, overlay, chat lines, comment bar,
// member card and leaving. The room-control events and the requests are in
// QV_ZPLiveRoom_QVViewController+Events.cpp.

#include "QV_ZPLiveRoom_QVViewController.h"

#include "Application.h"
#include "BulletSettingDic.h"
#include "ZPLiveNotifications.h"
#include "Button.h"
#include "CollectionViewFlowLayout.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_BulletGroupView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLiveChat_QVCell.h"
#include "QV_ZPLive_QVCell.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPLiveMember_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "TextView.h"
#include "UIView+QV_HeaderRadius.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Live.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <cstdio>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

constexpr const char* kChatCellId = "QV_ZPLiveChat_QVCell";
constexpr const char* kMemberCellId = "QV_ZPLiveMember_QVCell";
constexpr double kBadgeWidth = 100;
constexpr double kBadgeHeight = 39;
constexpr double kBadgeRadius = 19;
// The sizes fit together: the avatar's 33 plus its inset of 3 on both sides gives the badge's 39,
// and a radius of 19 is about half that, so the badge has round ends. The strip's 110 starts 10
// beyond the badge's width.
constexpr double kAnchorAvatarSide = 33;
constexpr double kStripX = 110;
constexpr double kStripWidth = 300;
constexpr double kCloseSide = 33;
constexpr double kToolButtonSide = 40;
constexpr double kBulletSeconds = 5;

} // namespace

// Empty when the server object holds no user; the id comparisons in the events code then match
// nobody.
std::string QV_ZPLiveRoom_QVViewController::myUserId() {
    auto me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

std::string QV_ZPLiveRoom_QVViewController::myNickname() {
    auto me = ZPServer::sharedServer().myself;
    return me ? me->userNickname : std::string();
}

QV_ZPLiveRoom_QVViewController::QV_ZPLiveRoom_QVViewController() {
    // No header and no footer bar, no back button, not freed on close.
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isGotoBack = false;
    qv_isFreeOnClose = false;
}

QV_ZPLiveRoom_QVViewController::~QV_ZPLiveRoom_QVViewController() = default;

// Setting the jid also enters it in the shared list of live jids; quitLiveRoom takes it out again
// through afterDelaySetLiveJidNil. An empty jid is not entered.
void QV_ZPLiveRoom_QVViewController::setQv_jid(const std::string& jid) {
    qv_jid_ = jid;
    if (!jid.empty()) QV_ZPLiveJid_QVManager::shareArray().add(jid);
}

// The screen must already be held by a shared_ptr, or shared_from_this throws; so this cannot be
// used in the constructor. Handlers that may outlive the screen keep this weak pointer and do
// nothing once it has gone.
std::weak_ptr<QV_ZPLiveRoom_QVViewController> QV_ZPLiveRoom_QVViewController::weakSelf() {
    return std::dynamic_pointer_cast<QV_ZPLiveRoom_QVViewController>(shared_from_this());
}

bool QV_ZPLiveRoom_QVViewController::isTall() const { return platform::Screen::statusBarHeight() > 20; }

// ---- opening -----------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    auto weak = weakSelf();
    // The observers hold the screen weakly, so a registration does not keep it alive after
    // leaving. They are registered before joinChatRoom, so nothing the join brings is missed.
    qv_addObserver(zpstore::kNewMsgNotification, [weak](const std::shared_ptr<QV_ZPMessageObject>& msg) {
        if (auto self = weak.lock()) self->newMsgCome(msg);
    });
    qv_addObserver(zpsession::kRoomChangedNotification, [weak](const ZPRoomChange& change) {
        if (auto self = weak.lock()) self->receiveRoomNotification(change);
    });
    qv_addObserver(platform::kKeyboardWillHideNotification, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self || !self->commentBar) return;
        const auto& end = n.userInfo().is_object() ? n.userInfo().value("frameEnd", nlohmann::json()) : nlohmann::json();
        // Without a keyboard frame the screen's height stands in. Hiding puts the bar 10 below the
        // keyboard's final top: on a screen 800 high, with the keyboard gone to 800, the bar goes
        // to 810, out of sight.
        const double top = end.is_object() ? end.value("y", platform::Screen::height()) : platform::Screen::height();
        self->commentBar->setFrame(Rect(0, top + 10, platform::Screen::width(), 50));
    });
    qv_addObserver(platform::kKeyboardWillShowNotification, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self || !self->commentBar) return;
        const auto& end = n.userInfo().is_object() ? n.userInfo().value("frameEnd", nlohmann::json()) : nlohmann::json();
        const double top = end.is_object() ? end.value("y", platform::Screen::height()) : platform::Screen::height();
        // While the keyboard is up, the bar sits right on its upper edge: its own height above the
        // keyboard's final top. Nothing happens before commentButtonAction has built the bar.
        self->commentBar->setFrame(Rect(0, top - kCommentBarHeight, platform::Screen::width(), kCommentBarHeight));
    });

    view()->setFrame(Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    view()->setBackgroundColor(Color::darkGrayColor());
    settingLive();
    // The overlay has to stand before the room is joined and the lists are asked for: the welcome
    // line, the member list and the counter all write into its views.
    buildOverlay();
    joinChatRoom();
    ZPServer::sharedServer().live().liveRoomGiftList(
        qv_liveRoomId, roomReply(true).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            giftListReply(array);
        }));
    ZPServer::sharedServer().live().liveRoomMembers(
        qv_liveRoomId, roomReply(true).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            memberListReply(array);
        }));
    requestBalance();
}

void QV_ZPLiveRoom_QVViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    platform::Application::shared().setStatusBarHidden(true);
    // Anything added to the view since, such as a member card, would cover the button, so it is
    // raised each time the screen appears.
    if (closeButton && closeButton->superview()) closeButton->superview()->bringSubviewToFront(closeButton);
    if (bulletView) bulletView->startBullet();
}

void QV_ZPLiveRoom_QVViewController::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    platform::Application::shared().setStatusBarHidden(false);
}

void QV_ZPLiveRoom_QVViewController::buildOverlay() {
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    const bool tall = isTall();
    auto weak = weakSelf();

    // The scroller is two screens wide and opens on the right page, where the overlay's parts sit
    // from x = w. Swiping to the empty left page moves them all aside and leaves the view
    // underneath uncovered.
    bgScrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, w, h));
    bgScrollView->setContentSize({2 * w, h});
    bgScrollView->setContentOffset({w, 0});
    bgScrollView->setPagingEnabled(true);
    bgScrollView->setBounces(false);
    bgScrollView->setShowsHorizontalScrollIndicator(false);
    bgScrollView->setShowsVerticalScrollIndicator(false);
    bgScrollView->setBackgroundColor(Color::clearColor());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The tap only observes: touches still go on to the buttons and lists inside the scroller.
    tap->cancelsTouchesInView = false;
    tap->shouldReceiveTouch = [weak](platform::GestureRecognizer&, const platform::Touch& touch) {
        auto self = weak.lock();
        if (!self) return false;
        // While the user types or the gift view is up, a tap anywhere counts. Otherwise taps
        // inside the top bar and the chat table are left to those views, each tested in its own
        // coordinates.
        if (self->editing || self->isGiftViewShow) return true;
        for (const auto& area : {std::static_pointer_cast<platform::View>(self->topView),
                                 std::static_pointer_cast<platform::View>(self->chatTableView)}) {
            if (!area) continue;
            const auto p = touch.locationIn(*area);
            if (area->bounds().contains(p)) return false;
        }
        return true;
    };
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->bgSCrollViewTapAction();
    });
    bgScrollView->addGestureRecognizer(tap);
    view()->addSubview(bgScrollView);

    // The top bar: the anchor badge and the strip.
    topView = std::make_shared<platform::View>(Rect(w, tall ? 24 : 0, w, tall ? kTopBarHeightTall : kTopBarHeight));
    topView->setBackgroundColor(Color::clearColor());
    bgScrollView->addSubview(topView);
    anchorBadge = std::make_shared<platform::View>(Rect(0, 5, kBadgeWidth, kBadgeHeight));
    anchorBadge->setBackgroundColor(Color::rgba(0.2, 0.2, 0.2, 0.6));
    anchorBadge->setCornerRadius(kBadgeRadius);
    topView->addSubview(anchorBadge);
    anchorImgView = std::make_shared<platform::ImageView>(Rect(3, 3, kAnchorAvatarSide, kAnchorAvatarSide));
    anchorImgView->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*anchorImgView, 16);
    anchorImgView->setBorderColor(Color::darkGrayColor());
    anchorImgView->setBorderWidth(1);
    anchorImgView->setUserInteractionEnabled(true);
    auto avatarTap = std::make_shared<platform::TapGestureRecognizer>();
    avatarTap->addTarget([weak](platform::GestureRecognizer&) {
        auto self = weak.lock();
        if (!self) return;
        if (!self->anchorMember)
            self->anchorMember = QV_ZPLiveMem_QVObject::liveMemObjectWith({{"userId", self->userId}});
        self->showMemDetail(self->anchorMember);
    });
    anchorImgView->addGestureRecognizer(avatarTap);
    if (!userId.empty()) ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(userId, nickName, anchorImgView);
    anchorBadge->addSubview(anchorImgView);
    const Font small = Font::systemFont(12);
    titleLabel = std::make_shared<platform::Label>(Rect(anchorImgView->frame().maxX() + 5, 3, 80, 18));
    titleLabel->setFont(small);
    titleLabel->setTextColor(Color::whiteColor());
    titleLabel->setText(name);
    anchorBadge->addSubview(titleLabel);
    countLabel = std::make_shared<platform::Label>(Rect(titleLabel->frame().x(), titleLabel->frame().maxY(), 80, 18));
    countLabel->setFont(small);
    countLabel->setTextColor(Color::whiteColor());
    anchorBadge->addSubview(countLabel);
    // The label has just been made; without this call it would stay blank until the first member
    // reply.
    refreshCount();

    platform::CollectionViewFlowLayout layout;
    layout.setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
    layout.setMinimumLineSpacing(0);
    layout.setMinimumInteritemSpacing(0);
    layout.setItemSize({kStripItemSide, kStripItemSide});
    memberCollectionView = std::make_shared<platform::CollectionView>(Rect(kStripX, 5, kStripWidth, kBadgeHeight), layout);
    memberCollectionView->setBackgroundColor(Color::clearColor());
    memberCollectionView->setAlwaysBounceHorizontal(true);
    memberCollectionView->setShowsHorizontalScrollIndicator(false);
    memberCollectionView->registerCellClass(kMemberCellId, [] { return std::make_shared<QV_ZPLiveMember_QVCell>(kMemberCellId); });
    auto self = std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weak.lock());
    memberCollectionView->setDataSource(std::weak_ptr<platform::CollectionViewDataSource>(self));
    memberCollectionView->setDelegate(std::weak_ptr<platform::CollectionViewDelegate>(self));
    topView->addSubview(memberCollectionView);

    // Bullets, chat, hearts.
    bulletView = QV_BulletGroupView::initWithFrame(Rect(w, topView->frame().maxY() + 5, w, kBulletAreaHeight),
                                                   kBulletRowHeight, kBulletRows);
    BulletSettingDic settings;
    settings.setBulletTextColor(Color::whiteColor());
    settings.setBulletAnimationDuration(kBulletSeconds);
    bulletView->setBulletDic(settings);
    bgScrollView->addSubview(bulletView);

    const double footer = tall ? kFooterHeightTall : kFooterHeight;
    const double chatTop = bulletView->frame().maxY();
    // The page is laid out from the top down: the chat begins where the bullet area ends and stops
    // 20 above the tool bar. With h 800, a footer of 50 and chatTop 300, its height is 430. A
    // column of kSideColumn is left free on the right for the hearts.
    chatTableView = std::make_shared<ZPTableView>(Rect(w, chatTop, w - kSideColumn, h - footer - 20 - chatTop));
    chatTableView->setBackgroundColor(Color::clearColor());
    chatTableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    chatTableView->registerCellClass(kChatCellId, [] { return std::make_shared<QV_ZPLiveChat_QVCell>(kChatCellId); });
    chatTableView->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    chatTableView->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    bgScrollView->addSubview(chatTableView);

    // The hearts take the column the chat leaves free, at the right edge of the second page, hence
    // 2 * w.
    heartView = std::make_shared<platform::View>(Rect(2 * w - kSideColumn, chatTop, kSideColumn, h - chatTop - 49));
    heartView->setBackgroundColor(Color::clearColor());
    heartView->setUserInteractionEnabled(false);
    bgScrollView->addSubview(heartView);

    toolBar = std::make_shared<platform::View>(Rect(w, h - footer, w, footer));
    toolBar->setBackgroundColor(Color::clearColor());
    bgScrollView->addSubview(toolBar);
    commentButton = std::make_shared<platform::Button>(Rect(10, 0, kToolButtonSide, kToolButtonSide));
    commentButton->setImage(QV_SkinManage::imageNamed(kCommentImage));
    commentButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->commentButtonAction();
    });
    toolBar->addSubview(commentButton);

    // The button is placed on the view itself, not on the scroller, so it stays reachable when the
    // overlay is swiped away. Its 33 from x = w - 38 leaves 5 at the edge.
    closeButton = std::make_shared<platform::Button>(Rect(w - 38, tall ? 34 : 10, kCloseSide, kCloseSide));
    closeButton->setImage(QV_SkinManage::imageNamed(kCloseImage));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->quitLiveRoom();
    });
    view()->addSubview(closeButton);
}

void QV_ZPLiveRoom_QVViewController::joinChatRoom() {
    auto& xmpp = ZPXMPP::sharedInstance();
    // Without a chat connection the room is not joined: the user sees the offline alert and
    // chatRoom stays empty, which quitLiveRoom allows for.
    if (xmpp.isLogined != 1) {
        xmpp.showXmppOfflineAlert();
        return;
    }
    auto& pool = xmpp.roomPool();
    const bool isNew = pool.getRoom(qv_jid_) == nullptr;
    chatRoom = pool.joinRoom(qv_jid_, "", isNew);
    if (!chatRoom) {
        ZPLOG_WARN("live room: its chat room could not be joined");
        return;
    }
    // A room already connected gets its welcome here; one that still has to connect gets it from
    // roomDidJoin.
    if (chatRoom->isConnected) showWelcome();
    // The delegate is set before the join, so that roomDidJoin is heard even when it comes at
    // once.
    chatRoom->delegate = std::weak_ptr<QV_ZPRoomObjectDelegate>(std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weakSelf().lock()));
    chatRoom->joinRoom(true);
}

void QV_ZPLiveRoom_QVViewController::roomDidJoin(QV_ZPRoomObject&) { showWelcome(); }

// ---- chat lines --------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::showWelcome() {
    // The welcome is a made-up line shown on this device only; it is not sent. It has no sender
    // id, so a tap on it opens no card: showMemDetail turns away an empty id.
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = QV_ZPMessageObject::kTypeText;
    msg->setTimeSend(platform::wallNow());
    msg->fromUserName = localized("ZPLiveVC_SystemMessage");
    msg->fromUserId.reset();
    msg->toUserId = qv_jid_;
    msg->isGroup = true;
    msg->content = localized("ZPLiveVC_Welcome");
    msg->setMsgId();
    QV_show_QVOneMsg(msg);
}

// Welcome, own and received lines all come through here. sendIt shows a line before sending it,
// and if the room returns it with the same id it is dropped.
void QV_ZPLiveRoom_QVViewController::QV_show_QVOneMsg(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    const std::string id = msg->messageId.value_or(std::string());
    // A line without an id is shown; one with the id of a shown line is not.
    if (!id.empty() && !shownMessageIds_.insert(id).second) return;
    // The array grows before the table is told, since numberOfRows and cellForRow read it. Before
    // the table exists, lines are only collected.
    chatMsgArray.push_back(msg);
    if (!chatTableView) return;
    const int row = static_cast<int>(chatMsgArray.size()) - 1;
    chatTableView->insertRows({platform::IndexPath(0, row)});
    chatTableView->scrollToRow(platform::IndexPath(0, row), platform::TableViewScrollPosition::Bottom, true);
}

// The width left for the text is the screen less the name, 15 and the heart column: for example,
// screen 400, name 60 and column 80 leave 245. A text 34 high then gives a row of 44; an empty one
// gives 10.
double QV_ZPLiveRoom_QVViewController::chatRowHeight(const QV_ZPMessageObject& msg) const {
    const Font font = Font::systemFont(kChatFontSize);
    const double nameWidth = platform::TextLayout::measure(msg.fromUserName.value_or("") + " :", font, 0).width;
    const double width = platform::Screen::width() - nameWidth - 15 - kSideColumn;
    const std::string text = msg.content.value_or("");
    const double textHeight = text.empty() ? 0 : platform::TextLayout::measure(text, font, width).height;
    return textHeight + 10;
}

int QV_ZPLiveRoom_QVViewController::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(chatMsgArray.size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPLiveRoom_QVViewController::cellForRow(platform::TableView& table,
                                                                                  const platform::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QV_ZPLiveChat_QVCell>(table.dequeueReusableCell(kChatCellId));
    if (!cell) cell = std::make_shared<QV_ZPLiveChat_QVCell>(kChatCellId);
    if (path.row >= 0 && path.row < static_cast<int>(chatMsgArray.size())) cell->setLiveChatCellData(chatMsgArray[path.row]);
    return cell;
}

double QV_ZPLiveRoom_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(chatMsgArray.size())) return 0;
    return chatRowHeight(*chatMsgArray[path.row]);
}

void QV_ZPLiveRoom_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(chatMsgArray.size())) return;
    // The list takes no touches for a moment.
    table.setUserInteractionEnabled(false);
    std::weak_ptr<platform::View> weakTable = std::static_pointer_cast<platform::View>(table.shared_from_this());
    // The pause follows each valid tap, also one on a line that opens no card. The table is held
    // weakly, as it may be gone when the timer fires.
    chatPause_ = platform::RunLoop::main().postAfter(kTapGuardSeconds, [weakTable] {
        if (auto t = weakTable.lock()) t->setUserInteractionEnabled(true);
    });
    const auto& msg = chatMsgArray[path.row];
    if (msg->isRoomControlMsg()) return;
    // The record is new and knows only the sender's id, so showMemDetail fetches the rest for any
    // id it accepts, even if the strip has the same person.
    showMemDetail(QV_ZPLiveMem_QVObject::liveMemObjectWith({{"userId", msg->fromUserId.value_or("")}}));
}

// ---- the strip ---------------------------------------------------------------------------------

int QV_ZPLiveRoom_QVViewController::numberOfItems(platform::CollectionView&, int) {
    return static_cast<int>(membersArray.size());
}

std::shared_ptr<platform::CollectionViewCell> QV_ZPLiveRoom_QVViewController::cellForItem(
    platform::CollectionView& collection, const platform::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QV_ZPLiveMember_QVCell>(collection.dequeueReusableCell(kMemberCellId));
    if (!cell) cell = std::make_shared<QV_ZPLiveMember_QVCell>(kMemberCellId);
    if (path.item() >= 0 && path.item() < static_cast<int>(membersArray.size()))
        cell->setLiveMemberCelldata(membersArray[path.item()]);
    return cell;
}

std::optional<platform::Size> QV_ZPLiveRoom_QVViewController::sizeForItem(platform::CollectionView&,
                                                                         const platform::IndexPath&) {
    return platform::Size{kStripItemSide, kStripItemSide};
}

void QV_ZPLiveRoom_QVViewController::didSelectItem(platform::CollectionView&, const platform::IndexPath& path) {
    // A second tap within kTapGuardSeconds is ignored, so quick taps do not stack two cards. The
    // timer clears the flag through a weak pointer.
    if (selected || path.item() < 0 || path.item() >= static_cast<int>(membersArray.size())) return;
    selected = true;
    auto weak = weakSelf();
    tapGuard_ = platform::RunLoop::main().postAfter(kTapGuardSeconds, [weak] {
        if (auto self = weak.lock()) self->selected = false;
    });
    showMemDetail(membersArray[path.item()]);
}

// Also called by the member handlers, after they set count. Before buildOverlay has made the label
// it does nothing; the overlay calls it again.
void QV_ZPLiveRoom_QVViewController::refreshCount() {
    if (!countLabel) return;
    countLabel->setText(QV_ZPLive_QVCell::countText(count));
}

// ---- the comment bar ---------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::commentButtonAction() {
    // The bar is built on the first use and kept: later calls put the same bar back in the window,
    // with any unsent text and the chosen mode still in it.
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    auto weak = weakSelf();
    if (!commentBar) {
        commentBar = std::make_shared<platform::View>(Rect(0, h + 10, w, kCommentBarHeight));
        auto blur = std::make_shared<platform::View>(commentBar->bounds());
        blur->setBackdropBlur(20);
        blur->setBackgroundColor(Color::rgba(0, 0, 0, 0.6));
        blur->setUserInteractionEnabled(false);
        commentBar->addSubview(blur);
        commentTextView = std::make_shared<platform::TextView>(Rect(70, 5, w - 85, 39));
        commentTextView->setBackgroundColor(Color::clearColor());
        commentTextView->setTextColor(Color::whiteColor());
        commentTextView->setFont(Font::systemFont(14));
        commentTextView->delegate().shouldChangeTextInRange = [weak](platform::TextView& tv, platform::TextRange,
                                                                     const std::string& replacement) {
            // The return key sends: the line break is refused in each case, so it never enters the
            // text. When sendIt refuses, as for a muted user, the text stays for later.
            if (replacement != "\n") return true;
            auto self = weak.lock();
            if (!self) return false;
            const std::string text = tv.text();
            if (!text.empty() && self->sendIt(text)) {
                tv.setText("");
                self->placeholderLabel->setHidden(false);
                tv.resignFirstResponder();
            }
            return false;
        };
        commentTextView->delegate().didChange = [weak](platform::TextView& tv) {
            if (auto self = weak.lock()) self->placeholderLabel->setHidden(!tv.text().empty());
        };
        commentTextView->delegate().didBeginEditing = [weak](platform::TextView&) {
            // The scroller's tap reads this flag: it decides whether a tap is taken and whether it
            // closes the keyboard.
            if (auto self = weak.lock()) self->editing = true;
        };
        commentTextView->delegate().didEndEditing = [weak](platform::TextView&) {
            if (auto self = weak.lock()) self->editing = false;
        };
        commentBar->addSubview(commentTextView);
        placeholderLabel = std::make_shared<platform::Label>(Rect(4, 4, commentTextView->bounds().width(), 22));
        placeholderLabel->setTextColor(Color::white(1, 0.7));
        placeholderLabel->setFont(Font::systemFont(14));
        placeholderLabel->setText(localized("ZPLiveVC_ChatPlaceHolder"));
        placeholderLabel->setUserInteractionEnabled(false);
        commentTextView->addSubview(placeholderLabel);
        barrageButton = std::make_shared<platform::Button>(Rect(5, 5, 50, 34));
        barrageButton->setTitle(localized("ZPLiveVC_Barrage"));
        barrageButton->setTitleColor(Color::whiteColor());
        barrageButton->setTitleColor(Color::rgba(1, 0.8, 0.2), platform::ControlState::Selected);
        barrageButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& c) {
            auto self = weak.lock();
            if (!self) return;
            // The button's selected state is the only record of the mode; sendIt reads it to
            // choose between a barrage and a chat line.
            c.setSelected(!c.isSelected());
            self->placeholderLabel->setText(localized(c.isSelected() ? "ZPLiveVC_BarragePlaceHolder" : "ZPLiveVC_ChatPlaceHolder"));
        });
        commentBar->addSubview(barrageButton);
    }
    // The bar goes on the key window, not on this screen's view, so removing the screen does not
    // take it away; quitLiveRoom does that. It is in the window before the text view asks for the
    // keyboard.
    if (auto* window = platform::Window::keyWindow()) window->addSubview(commentBar);
    commentTextView->becomeFirstResponder();
}

// Returns true when the text may be cleared. The barrage choice is tested before the mute, so a
// muted user can still send barrages. Without myMember, as before the member list has come, the
// user does not count as muted.
bool QV_ZPLiveRoom_QVViewController::sendIt(const std::string& text) {
    if (barrageButton && barrageButton->isSelected()) {
        sendBarrage(text);
        return true;
    }
    if (myMember && myMember->isMuted()) {
        AppDelegateHooks::shared().showAlert(localized("ZPLiveVC_GagToBarrage"));
        return false;
    }
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->type = QV_ZPMessageObject::kTypeText;
    msg->setTimeSend(platform::wallNow());
    msg->fromUserId = myUserId();
    msg->fromUserName = myNickname();
    msg->toUserId = qv_jid_;
    msg->isGroup = true;
    msg->content = text;
    msg->setMsgId();
    // Shown at once, without waiting for the server. The id is set just before, so
    // QV_show_QVOneMsg can recognise the line should the room send it back.
    QV_show_QVOneMsg(msg);
    ZPXMPP::sharedInstance().sendMessage(msg, qv_jid_);
    return true;
}

void QV_ZPLiveRoom_QVViewController::sendBarrage(const std::string& text) {
    // A balance equal to the price is enough. The price is taken off only when the server accepts;
    // the bullet itself appears when the room's barrage event arrives.
    if (AppDelegateHooks::shared().myMoney() >= kBulletPrice) {
        ZPServer::sharedServer().live().liveRoomBarrage(
            text, qv_liveRoomId,
            spendReply().onOk(
                [] { AppDelegateHooks::shared().setMyMoney(AppDelegateHooks::shared().myMoney() - kBulletPrice); }));
        return;
    }
    showAlert("ZP_NotEnough", kAlertRecharge, false);
}

void QV_ZPLiveRoom_QVViewController::bgSCrollViewTapAction() {
    if (editing) endEditingInKeyWindow();
}

// ---- the member card ---------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::showMemDetail(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member) {
    // An id of five characters or fewer opens no card: "10000" is turned away, "100001" goes on.
    // This also covers the empty id of a system line.
    if (!member || member->userId.size() <= 5) return;
    currentMember = member;
    if (member->roomId.empty()) {
        ZPServer::sharedServer().live().getLiveRoomMember(
            member->userId, qv_liveRoomId, roomReply(true).onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                getMemberReply(dict);
            }));
    }
    // The card opens at once with what is known; for a partial record the reply rebuilds it
    // through getMemberReply.
    openCard(member);
}

void QV_ZPLiveRoom_QVViewController::openCard(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member) {
    // 0 stands for a role not known yet, as before the member list has brought myMember.
    const std::int64_t myType = myMember && myMember->type ? *myMember->type : 0;
    auto card = QV_ZPLiveMemDetail_QVView::memDetailView(member, myType, true, view()->bounds());
    card->delegate = std::weak_ptr<ZPLiveMemDetailDelegate>(std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weakSelf().lock()));
    // Only a record with the anchor's type gets the room's name and notice. One made from an id
    // has no type, so its card gets them when the full record reopens it.
    if (member->isAnchor()) {
        card->setRoomName(name);
        card->setNotice(notice);
    }
    view()->addSubview(card);
    memDetailView = card;
}

void QV_ZPLiveRoom_QVViewController::rechargeButtonAction() {
    // A factory set through rechargeScreenFactory comes first; if there is none, or it gives
    // nothing, the built-in recharge screen is used with this screen as its delegate.
    auto& factory = rechargeScreenFactory();
    platform::ViewControllerRef screen = factory ? factory() : nullptr;
    if (!screen) {
        auto topUp = std::make_shared<QV_ZPRecharge_QVViewController>();
        topUp->rechargeDelegate = std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weakSelf().lock());
        topUp->init();
        screen = topUp;
    }
    ZPNavigation::push(screen);
}

// One function shared by all live rooms, empty until someone assigns through the returned
// reference.
std::function<platform::ViewControllerRef()>& QV_ZPLiveRoom_QVViewController::rechargeScreenFactory() {
    static std::function<platform::ViewControllerRef()> factory;
    return factory;
}

// ---- alerts ------------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::showAlert(const std::string& key, long tag, bool onlyConfirm) {
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized(key), std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weakSelf().lock()), tag, onlyConfirm);
}

void QV_ZPLiveRoom_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    // Recharging needs button 1, while kAlertLeave closes the room whichever button was pressed.
    if (alert->tag == kAlertRecharge && buttonIndex == 1) rechargeButtonAction();
    if (alert->tag == kAlertLeave) quitLiveRoom();
}

// ---- leaving -----------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::quitLiveRoom() {
    // The close button, the removal timer and the leave alert can all lead here, so only the first
    // call does the work.
    if (quitting_) return;
    quitting_ = true;
    // The reply may come after the screen has gone: it posts all the same.
    ZPServer::sharedServer().live().quitLiveRoom(qv_liveRoomId, quitReply());
    if (chatRoom) {
        // While leave runs, the room still reports to this screen; afterwards the delegate is
        // cleared, so that a room object that lives on no longer calls a closing screen.
        chatRoom->delegate = std::weak_ptr<QV_ZPRoomObjectDelegate>(std::static_pointer_cast<QV_ZPLiveRoom_QVViewController>(weakSelf().lock()));
        chatRoom->leave();
        memberData me;
        me.userId = memberData::userIdFromText(myUserId()).value_or(0);
        chatRoom->removeUser(me);
        chatRoom->delegate.reset();
    }
    endEditingInKeyWindow();
    if (commentBar) commentBar->removeFromSuperview();
    afterDelaySetLiveJidNil(qv_jid_);
    // Comes last, since it closes the screen after the room, the keyboard and the jid have been
    // dealt with.
    actionQuit();
}

// With busy set, the waiting indicator starts with the request, and the onOk given by the caller
// must call stopWaiting itself.
ZPReplyBuilder QV_ZPLiveRoom_QVViewController::roomReply(bool busy) {
    auto builder = reply();
    if (busy) builder.onStart([this] { startWaiting(); });
    return builder;
}

// For requests that cost money. When one is refused or fails, the balance is fetched again, since
// the local figure may no longer agree with the server.
ZPReplyBuilder QV_ZPLiveRoom_QVViewController::spendReply() {
    return roomReply(false)
        .onFail([this] {
            requestBalance();
            return 1;
        })
        .onError([this] {
            requestBalance();
            return 1;
        });
}

ZPReplyBuilder QV_ZPLiveRoom_QVViewController::quitReply() {
    // Held by no screen: leaving drops the screen's requests, and the list
    // still hears that the user left.
    static const auto owner = std::make_shared<int>(0);
    // The handler captures nothing, so it can run after the screen is destroyed.
    return zpreply(owner).onOk([] { platform::post(zplive::kLiveListRefreshNotification); });
}

void QV_ZPLiveRoom_QVViewController::afterDelaySetLiveJidNil(const std::string& jid) {
    if (jid.empty()) return;
    QV_ZPLiveJid_QVManager::shareArray().removeAfterLeaving(jid);
}

void QV_ZPLiveRoom_QVViewController::actionQuit() {
    // Dropping the timers first means that no delayed exit or tap release is still pending when
    // the screen closes. The card goes too, before the base class closes the screen.
    kickedExit_.reset();
    tapGuard_.reset();
    chatPause_.reset();
    if (memDetailView) {
        memDetailView->removeFromSuperview();
        memDetailView.reset();
    }
    TGBaseViewController::actionQuit();
}
