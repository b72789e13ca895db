#pragma once

// The screen of one live room, shared by its viewers and its anchor: never
// shown by itself, the viewer (QV_ZPPlayer_QVViewController) and the anchor
// (QV_AnchorNVViewController) derive from it and put the video underneath
// (settingLive). This class owns the rest: the overlay (anchor badge, strip
// of viewers, count, bullet comments, chat lines, hearts, gift banners,
// close button, comment bar), the member list, the room's group chat, the
// gift catalogue, the balance as far as the room spends it, and the member
// card.
//
// The room's chat lines are type-1 group messages to qv_jid; everything
// else (bullets, gifts, likes, members coming and going, mutes, admins)
// arrives as the server's room-control messages (the live commands) in the
// same chat, as the session announces them once applied
// (zpsession::kRoomChangedNotification; QV_ZPLiveRoom_QVViewController+Events.cpp). A bullet, a like or a gift
// is requested over the API and becomes visible only when its
// announcement arrives.
//
// The live-room list makes the screen (viewer or anchor), fills the
// properties below (setQv_jid registers the jid), then pushes it. Main
// thread only.

#include "AppDelegateHooks.h"
#include "QV_ChooseGiftView.h"
#include "QV_ZPLiveGift_QVObject.h"
#include "QV_ZPLiveMemDetail_QVView.h"
#include "QV_ZPLiveMem_QVObject.h"
#include "QV_ZPRoomObject.h"
#include "RunLoop.h"
#include "QV_ZPRecharge_QVViewController.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPMoneyAmount.h"
#include "CollectionView.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
} // namespace platform
class QV_BulletGroupView;
class QV_ZPMessageObject;
class ZPTableView;
struct ZPRoomChange;

class QV_ZPLiveRoom_QVViewController : public TGBaseViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegate,
                                       public ZPLiveMemDetailDelegate,
                                       public QV_ZPRoomObjectDelegate,
                                       public AppAlertDelegate,
                                       public RechargeDelegate {
public:
    // Alert tags: the balance is short (confirm opens the recharge screen);
    // the anchor stopped or the room was disabled (any button leaves).
    static constexpr long kAlertRecharge = 2000;
    static constexpr long kAlertLeave = 2457;
    // Seconds: the strip's tap guard and the chat list's touch pause; the
    // exit after being removed; the jid leaving the registry.
    static constexpr double kTapGuardSeconds = 0.5;
    static constexpr double kKickedExitSeconds = 1.5;
    static constexpr double kJidReleaseSeconds = 30;
    // A bullet comment costs this much of the balance.
    static constexpr ZPMoneyAmount kBulletPrice = ZPMoneyAmount::fromFen(100);
    // Overlay geometry.
    static constexpr double kTopBarHeightTall = 93;
    static constexpr double kTopBarHeight = 59;
    static constexpr double kBulletAreaHeight = 160;
    static constexpr double kBulletRowHeight = 30;
    static constexpr unsigned kBulletRows = 5;
    static constexpr double kSideColumn = 110;
    static constexpr double kStripItemSide = 35;
    static constexpr double kCommentBarHeight = 44;
    static constexpr double kHeartSide = 36;
    static constexpr double kChatFontSize = 13;
    // Pictures of the overlay.
    static constexpr const char* kCommentImage = "livecomment";
    static constexpr const char* kCloseImage = "closeicon";
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";

    QV_ZPLiveRoom_QVViewController();
    ~QV_ZPLiveRoom_QVViewController() override;

    // ---- filled by the opener before the screen is shown
    std::string userId;   // the anchor's user id
    std::string name;     // the room's name (the anchor badge)
    std::string nickName; // the anchor's nickname
    std::string notice;
    const std::string& qv_jid() const { return qv_jid_; }
    // Stores the room chat's jid; a non-empty one joins the live-room jid
    // registry.
    void setQv_jid(const std::string& jid);
    std::string qv_liveRoomId; // sent with every liveRoom request
    std::string qv_liveUrl;    // the stream the viewer plays, the anchor publishes to
    std::string qv_imageUrl;   // the cover's path (viewer)
    // The viewer count at entry; the strip's size once the list came.
    std::int64_t count = 0;

    // ---- room state
    std::vector<std::shared_ptr<QV_ZPLiveMem_QVObject>> membersArray; // the strip, anchor excluded
    std::set<std::string> membersSet;                                  // present ids, anchor included
    std::shared_ptr<QV_ZPLiveMem_QVObject> anchorMember;
    std::shared_ptr<QV_ZPLiveMem_QVObject> myMember;
    std::shared_ptr<QV_ZPLiveMem_QVObject> currentMember;
    std::vector<std::shared_ptr<QV_ZPMessageObject>> chatMsgArray; // oldest first
    std::vector<QV_ZPLiveGiftRef> giftArray;
    std::map<std::string, QV_ZPLiveGiftRef> giftNameDict;
    std::function<void()> actionAfterRequestBlock;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    bool selected = false;
    bool editing = false;
    bool isGiftViewShow = false;

    // ---- overlay (built while the view loads)
    std::shared_ptr<platform::ScrollView> bgScrollView;
    std::shared_ptr<platform::View> topView;
    std::shared_ptr<platform::View> anchorBadge;
    std::shared_ptr<platform::ImageView> anchorImgView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> countLabel;
    std::shared_ptr<platform::CollectionView> memberCollectionView;
    std::shared_ptr<QV_BulletGroupView> bulletView;
    std::shared_ptr<ZPTableView> chatTableView;
    std::shared_ptr<platform::View> heartView;
    std::shared_ptr<platform::View> toolBar;
    std::shared_ptr<platform::Button> commentButton;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::View> commentBar; // built on first use
    std::shared_ptr<platform::TextView> commentTextView;
    std::shared_ptr<platform::Label> placeholderLabel;
    std::shared_ptr<platform::Button> barrageButton;
    std::shared_ptr<QV_ZPLiveMemDetail_QVView> memDetailView; // the last card built

    // ---- operations
    // The video underneath, run first while the view loads; empty here.
    virtual void settingLive() {}
    // Leaves the room and closes the screen; the subclasses stop their
    // video, then call this.
    virtual void quitLiveRoom();
    // A tap on the background: here it only ends editing.
    virtual void bgSCrollViewTapAction();
    // Opens the member card (nothing for a record of a system sender).
    void showMemDetail(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member);
    // Appends one chat line unless a line of the same message id is shown.
    void QV_show_QVOneMsg(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // Opens the screen rechargeScreenFactory makes, else the wallet's preset
    // top-up with this room as its delegate.
    virtual void rechargeButtonAction();
    static std::function<platform::ViewControllerRef()>& rechargeScreenFactory();
    // The comment button: the comment bar over the keyboard.
    void commentButtonAction();
    // The preset top-up paid: nothing to do here.
    void rechargeSuccessed() override {}
    // The comment bar's send: a bullet comment when the toggle is on, else
    // a chat line; false when the text stays (muted).
    bool sendIt(const std::string& text);
    void sendBarrage(const std::string& text);
    // The line with the welcome text.
    void showWelcome();
    // The viewer count from the strip.
    void refreshCount();

    // ---- events and requests (+Events.cpp)
    // One room command the session applied (zpsession::kRoomChangedNotification).
    void receiveRoomNotification(const ZPRoomChange& change);
    // xmppNewMsgNotifaction: chat lines and the room's notices.
    void newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg);
    // One gift banner for a sender.
    void showGiftAnimate(const std::string& senderId, const std::string& giftId, const std::string& fromUserName);
    // The first record in the strip of that user id (compared as integers).
    std::shared_ptr<QV_ZPLiveMem_QVObject> memArrayObjectWithUserId(const std::string& memberId) const;
    // A member entering (kTypeLiveEnter) and leaving (kTypeLiveLeft).
    void memberEntered(const std::string& memberId);
    void memberLeft(const std::string& memberId);
    // Replies.
    void giftListReply(const nlohmann::json& array);
    void memberListReply(const nlohmann::json& array);
    void getMemberReply(const nlohmann::json& dict);
    void requestBalance();
    // A gift the user chose (the viewer's chooser).
    void giveGift(const QV_ZPLiveGiftRef& gift);
    void sendPraise();

    // ---- delegates
    void memDetailViewDelegate(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member, std::int64_t actionType) override;
    void memDetailViewUpdateRoom(const std::string& roomName, const std::string& notice) override;
    void roomDidJoin(QV_ZPRoomObject& room) override;
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&,
                                                              const platform::IndexPath&) override;
    std::optional<platform::Size> sizeForItem(platform::CollectionView&, const platform::IndexPath&) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath&) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void actionQuit() override;

    // The chat row height of a message (the name, " :", the content in the
    // chat font within what is left of the list's width).
    double chatRowHeight(const QV_ZPMessageObject& msg) const;

    // The message ids of the shown lines (the duplicate check).
    const std::unordered_set<std::string>& shownMessageIds() const { return shownMessageIds_; }

protected:
    // A reply of the room's requests: the busy indicator runs while one
    // with `busy` is on its way; failures show the API client's alert.
    ZPReplyBuilder roomReply(bool busy);
    // A request that spends the balance: a refusal or an error asks the
    // server for the balance again.
    ZPReplyBuilder spendReply();
    static ZPReplyBuilder quitReply();
    bool quitting() const { return quitting_; }
    static std::string myUserId();
    static std::string myNickname();
    // The catalogue was replaced (the viewer's chooser takes it).
    virtual void giftCatalogueChanged() {}
    void openCard(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member);
    void buildOverlay();
    void joinChatRoom();
    void afterDelaySetLiveJidNil(const std::string& jid);
    // Alerts with this screen as delegate.
    void showAlert(const std::string& key, long tag, bool onlyConfirm);
    std::weak_ptr<QV_ZPLiveRoom_QVViewController> weakSelf();
    bool isTall() const;

private:
    std::string qv_jid_;
    std::unordered_set<std::string> shownMessageIds_;
    platform::TimerToken tapGuard_;
    platform::TimerToken chatPause_;
    platform::TimerToken kickedExit_;
    bool quitting_ = false;
};
