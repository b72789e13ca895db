#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPFriendObject;
class QV_ZPImageScroll_QVVC;
class QV_ZPImageView;
class QV_ZPMessageObject;
class QV_ZPUserObject;
class ZPFriendRemarkSave;

// A person's profile page: the header card (avatar, names, account,
// region, and a QR icon that pushes the person's QR card), the
// remark-and-labels card, the details card (life circle,
// birthday, last online, phone) and one action button whose meaning
// follows the relation (add friend, send message, take off the black list);
// the more button in the header opens the person's settings.
//
// The relation changes in two steps: an API request, then a friend-request
// message (500, 508 or 509 from here; 505 and 507 from the settings page);
// the page applies the change when that message's receipt arrives
// (QV_ZPUserInfo_QVVC+Relations.cpp). The remark, the avatar viewer, the
// life circle, the more button and the location-and-call card live in
// QV_ZPUserInfo_QVVC+Remark.cpp.
//
// The page writes only the columns it means to the person's friend row
// (display name, status), so the conversation's summary (last message,
// time, unread count) stays as the chat left it.
//
// Create it with std::make_shared, set `qv_userId` or `qv_user` and the
// other inputs, call init(), then push it. Main thread only.
class QV_ZPUserInfo_QVVC : public TGBaseViewController {
public:
    QV_ZPUserInfo_QVVC();
    ~QV_ZPUserInfo_QVVC() override;

    // ---- inputs, set before init()
    std::string qv_userId;
    std::shared_ptr<QV_ZPUserObject> qv_user;
    // Show-only: no more button, and no action button until the reply.
    bool qv_isJustShow = false;
    // The account's add-friend permission as the opener saw it; stored only
    // (the rules read QV_ZPConstant::isAddFriend()).
    int64_t isAddFriend = 0;
    // How the person was found: 1 a scanned code, 2 a card message, 3 a
    // group, 4 or 5 a search (5: by the nickname), 6 anywhere else.
    int qv_fromAddType = 0;

    // ---- page state
    // The relation (zpfriend::Relation): 2 friends, 1 following, 0 none, -1
    // blocked by me, -2 blocked by the person.
    int32_t friendStatus = 0;
    double _latitude = 0;
    double _longitude = 0;
    // The id of the last greeting sent.
    std::string _xmppMsgId;

    void init();
    // The id shown and asked for: qv_userId, else qv_user's.
    std::string shownUserId() const;
    // Whether the page is the signed-in user's own (ids compared as integers).
    bool isMyOwnPage() const;

    // Applies a profile record: names, rows, card heights, the button.
    void setUserInfo(const std::shared_ptr<QV_ZPUserObject>& user);
    // The header texts and the remark row's title.
    void setLabelAndDescribe();
    // The action button's title from friendStatus and isBeenBlack.
    void showAddFriend();
    // The key of that title; empty: leave the title as it is.
    static std::string actionTitleKey(int32_t friendStatus, bool isBeenBlack);
    // "%d%@" seconds, then minutes, hours, days, months (30 days) and years
    // (360 days) before `now`.
    static std::string dateTimeDifferenceWithStartTime(double start, double now);

    // ---- views
    std::shared_ptr<platform::View> qv_headView;
    std::shared_ptr<QV_ZPImageView> qv_head;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::ImageView> sexIcon;
    std::shared_ptr<platform::Label> nickNameLabel;
    std::shared_ptr<platform::Label> accountLabel;
    std::shared_ptr<platform::Label> regionLabel;
    // The header card's QR icon: the person's QR card.
    std::shared_ptr<platform::Button> qrButton;
    // Not on the own page.
    std::shared_ptr<platform::Button> qv_markAndTagView;
    std::shared_ptr<platform::Label> markTitleLabel;
    std::shared_ptr<platform::View> qv_cView;
    std::shared_ptr<platform::Button> lifeCircleRow;
    std::shared_ptr<platform::View> birthdayRow;
    std::shared_ptr<platform::View> lastOnlineRow;
    std::shared_ptr<platform::View> phoneRow;
    std::shared_ptr<platform::Label> birthdayLabel;
    std::shared_ptr<platform::Label> lastOnlineLabel;
    std::shared_ptr<platform::Label> phoneLabel;
    // The action button (not in show-only mode until the reply).
    std::shared_ptr<platform::Button> _btn;
    std::shared_ptr<platform::Button> moreButton;
    double cViewOrginY = 0;
    // The location-and-call card: kept up to date, not placed on the page.
    std::shared_ptr<platform::View> locationCallView;
    std::shared_ptr<platform::Button> locationRow;
    std::shared_ptr<platform::Button> callRow;
    std::shared_ptr<platform::Label> callLabel;

    // ---- relation actions (QV_ZPUserInfo_QVVC+Relations.cpp)
    void QV_actionWithAddFriendAction();
    void doSayHello();
    void doMakeFriend();
    // The server made a public account (userType 2) followed: stored,
    // toasted ("ZPUserInfo_Followed"), no friend message sent.
    void followedPublicAccount();
    void onDelBlack();
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    void QV_onSendTimeout(const std::shared_ptr<QV_ZPMessageObject>& message);
    void friendPassNotif(const std::shared_ptr<QV_ZPFriendObject>& request);
    void newRequest();

    // ---- the remark, avatar, posts, more button, location and call
    // (QV_ZPUserInfo_QVVC+Remark.cpp)
    void onRemark();
    // The remark screen's hand-back: the edited remark and description are
    // shown and sent.
    void QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    std::shared_ptr<ZPFriendRemarkSave> remarkSave;
    void QV_on_QVHeadImage();
    void onQRCode();
    // The viewer last presented.
    std::weak_ptr<QV_ZPImageScroll_QVVC> avatarViewer;
    void onMyBlog();
    void onMore();
    void onLocation();
    void onCall();
    void onCallLongPress();
    // The number the call row dials for a telephone: without a leading "86";
    // empty unless it is digits with an optional leading "+".
    static std::string dialNumber(const std::string& telephone);
    // The call row's text for the person's telephone.
    std::string callText() const;

    // ---- shared with the alternative profile
    // The record of a "user/get" reply about `userId`, stored with
    // insertFriend; null (and a log line naming `page`) for a reply that is
    // no object or names someone else.
    static std::shared_ptr<QV_ZPUserObject> storedProfileReply(const nlohmann::json& dict, const std::string& userId,
                                                               const char* page);
    // Pushes the person's posts / the chat with the person.
    static void openPosts(const std::shared_ptr<QV_ZPUserObject>& user);
    static void openChat(const std::shared_ptr<QV_ZPUserObject>& user);

private:
    void createViews();
    void createLocationAndCall();
    void refreshCallLabel();
    void makeActionButton();
    void layoutCards();
    void requestProfile();
    void profileArrived(const nlohmann::json& dict);
    void attentionAdded(const nlohmann::json& dict);
    void sendMessage(int type, const std::string& content = {});
    std::shared_ptr<QV_ZPUserObject> person();
    // A detail row of the card: a title and a right-aligned value.
    std::shared_ptr<platform::Label> addDetailRow(const std::shared_ptr<platform::View>& row, const std::string& key,
                                                  bool arrow);
    bool detailsShown_ = false;
};
