#pragma once

#include "HZPopupView.h"
#include "Image.h"
#include "QV_WeiboCell.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPTableViewController.h"
#include "QV_ZP_SelectMenuView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class AlertController;
class Button;
class ImageView;
class Label;
struct Notification;
class ScrollView;
class View;
} // namespace platform
class QV_ZPVideoPlayer;
class QV_ZPImageView;
class QV_ZPUserObject;
class WeiboData;
class WeiboReplyData;
class ZPBlogRemind;
class ZPLabel;
class ZPTextView;
struct ZPFeedChange;

// The friend-circle screen. In list mode it shows the friend circle of the
// signed-in user, newest first, 12 posts a page, under the cover picture
// with the avatar, the name, the unread-reminder button and the camera
// button; in detail mode it shows one post fetched by its id. Every row is a
// post cell that calls back here for every action.
//
// Create, set `user` (and `isDetail` with `qv_detailMsgId` for detail mode,
// `isNotShowRemind` for one user's feed), then init() and push. Main thread
// only.
class QV_WeiboViewControlle : public QV_ZPTableViewController,
                              public QV_WeiboCellDelegate,
                              public HZPopupDelegate,
                              public QV_ZPActionSheet_QVVCDelegate,
                              public ZPSelectMenuViewDelegate,
                              public QV_ZPCamera_QVVCDelegate {
public:
    // Posts a page of the friend circle holds.
    static constexpr int kPageSize = 12;
    // A reply of more than this many posts turns the pull-up on.
    static constexpr size_t kFullPageThreshold = 11;
    // The row's bottom separator, kept across reuse by this tag.
    static constexpr int kSeparatorTag = 1200;
    // The gap under every post row.
    static constexpr double kRowGap = 20;
    // The bar turns white once the table has scrolled this share of the
    // view's height (plus kBarSwitchExtra points).
    static constexpr double kBarSwitchShare = 0.3;
    static constexpr double kBarSwitchExtra = 20;
    // The comment input bar's height.
    static constexpr double kInputBarHeight = 30;
    static constexpr double kSendButtonWidth = 64;
    static constexpr double kSendButtonGap = 5;
    // The header's extra height while unread reminders show.
    static constexpr double kRemindExtraHeight = 100;
    // How long after creation the discover badge is set again.
    static constexpr double kBadgeAgainSeconds = 2;
    static constexpr const char* kBarShadeImage = "newicon_nav_shawder";
    static constexpr const char* kWhiteBackImage = "newicon_nav_whiteback";
    static constexpr const char* kDarkBackImage = "title_back";
    static constexpr const char* kWhiteCameraImage = "newicon_nav_whiteCamera";
    static constexpr const char* kBlueCameraImage = "newicon_nav_blueCamera";

    QV_WeiboViewControlle();
    ~QV_WeiboViewControlle() override;
    void init();

    // ---- set before init()
    std::shared_ptr<QV_ZPUserObject> user;
    bool isDetail = false;
    std::string qv_detailMsgId;
    bool isNotShowRemind = false;

    // ---- state
    std::vector<std::shared_ptr<WeiboData>> datas;
    std::vector<std::shared_ptr<ZPBlogRemind>> remindArray;
    std::string topImageUrl;
    bool isFirstGoin = false;
    // What the actions work on.
    std::shared_ptr<WeiboData> qv_selectWeiboData;
    std::shared_ptr<QV_WeiboCell> qv_selectQV_WeiboCell;
    std::shared_ptr<QV_WeiboCell> lastCell;
    std::shared_ptr<WeiboReplyData> qv_replyDataTemp;

    // ---- views
    std::shared_ptr<platform::View> view_bar;
    std::shared_ptr<platform::ImageView> bar_bgImageV;
    std::shared_ptr<platform::Button> bar_leftBtn;
    std::shared_ptr<platform::Button> bar_rightBtn;
    std::shared_ptr<ZPLabel> titleL;
    std::shared_ptr<platform::View> separateLine;
    // The table header and its parts (list mode only).
    std::shared_ptr<platform::View> qv_headerView;
    std::shared_ptr<QV_ZPImageView> qv_coverImageView;
    // Over the cover: my feed's changes the cover, another's shows his album.
    std::shared_ptr<platform::Button> qv_coverButton;
    std::shared_ptr<platform::View> qv_avatarFrame;
    std::shared_ptr<QV_ZPImageView> qv_avatarImageView;
    std::shared_ptr<platform::Label> qv_nameLabel;
    std::shared_ptr<platform::Button> qv_remindButton;
    std::shared_ptr<QV_ZPImageView> qv_remindAvatar;
    std::shared_ptr<platform::Label> qv_remindLabel;
    // The comment input: the clear full-screen background, the bar, the text.
    std::shared_ptr<platform::Button> clearBackGround;
    std::shared_ptr<platform::View> qv_inputBar;
    std::shared_ptr<ZPTextView> qv_inputView;
    // Sends what the input holds, as its return key does.
    std::shared_ptr<platform::Button> qv_sendButton;
    // Profiles opened from here, kept until the screen goes.
    std::vector<std::shared_ptr<platform::ViewController>> qv_openedProfiles;

    // ---- the bar and the header
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    // The bar's look for the table's offset `y` (list mode only).
    void updateBarForOffset(double y);
    // Whether the bar shows white (title and separator shown).
    bool isBarWhite() const { return barWhite_; }
    // The cover, the avatar, the name and, with unread reminders, the button.
    void buildTableHeader();
    // The cover picture: the own cover from the user defaults
    // (zpblog::kFeedCoverDefaultsKey, own feed only) or from the profile
    // reply, else the large avatar of `user`.
    void showTopImage();
    // Whether `user` is the signed-in user.
    bool isMyFeed() const;
    // Whether the cover text is an address to load.
    static bool isUsableCoverUrl(const std::string& url);
    // The discover tab's badge: the unread reminders' count.
    void setDiscoverBadge();
    // A new reminder (or a changed user): see the notifications table.
    void remindNotif();
    void updateUserNotif();

    // ---- the actions (QV_WeiboViewControlle+Actions.cpp)
    // The sheets' tags and the pop-over's.
    static constexpr int kPhoneSheetTag = 102;
    static constexpr int kLinkSheetTag = 105;
    static constexpr int kCoverSheetTag = 111;
    static constexpr int kPopupTag = 91;
    static constexpr double kPopupWidth = 160;
    // High enough for each icon with its word under it.
    static constexpr double kPopupHeight = 52;
    static constexpr double kPopupWordFontSize = 12;
    static constexpr double kPopupWordGap = 2;
    // An item's margins beside its word, and the bubble's distance from the
    // window's left edge.
    static constexpr double kPopupItemPadding = 12;
    static constexpr double kPopupMargin = 8;
    // The pop-over's arrow direction (a platform::PopoverArrowDirection).
    static constexpr int kPopupArrowDirection = 5;
    // A post shows at most this many comments after one is added.
    static constexpr size_t kShownComments = 20;
    // The side of the square a new cover is scaled to fill.
    static constexpr double kCoverSide = 640;
    static constexpr double kClosedCommentsToastSeconds = 0.5;
    static constexpr double kAlbumEmptyToastSeconds = 1.5;
    static constexpr double kCollectToastSeconds = 1.3;
    static constexpr double kOpenLinkDelay = 0.5;
    static constexpr double kMenuRowHeight = 45;
    // The pop-over's item pictures.
    static constexpr const char* kPraiseIcon = "newicon_friendCircle_praise";
    static constexpr const char* kPraisedIcon = "newicon_friendCircle_praise_sel";
    static constexpr const char* kCommentIcon = "newicon_friendCircle_comment";
    static constexpr const char* kCollectIcon = "newicon_friendCircle_collection_nor";
    static constexpr const char* kCollectedIcon = "newicon_friendCircle_collection_sel";
    static constexpr const char* kReportIcon = "newicon_friendCircle_jubao";
    // What a pop-over item does.
    enum class PopupItem { Praise, Comment, Collect, Report };

    // Like when the selected post is not liked, else unlike.
    void likeAction();
    void commentAction();
    void collectAction();
    void reportAction();
    void showPopupMenu(platform::Button& button);
    // The pop-over's items for a post, in order (comment without closed
    // comments, report on others' posts only).
    std::vector<PopupItem> popupItemsFor(const WeiboData& post) const;
    // The favourite a post is collected as: "msg", "type" and the media
    // item's fields; missing values are left out.
    static nlohmann::json collectItemFor(const WeiboData& post);
    // The address a tapped link, a file or a link card opens: an http(s)
    // address as it is, a text without a scheme with "http://" before it;
    // empty (nothing opens) for any other scheme.
    static std::string webAddressFor(const std::string& text);
    void coverTapped();
    // A picked or taken picture becomes the cover: scaled to fill
    // kCoverSide square, saved as a JPEG, shown and uploaded.
    void coverImageChosen(const platform::ImageRef& image);
    void composeMenu();
    void reminderButtonTapped();
    void avatarTapped();
    // Another user's album ("user/photo/list") in the pager; an empty one
    // says so.
    void showAlbum();
    void cellTouchUrl(const std::string& url);
    void cellTouchPhone(const std::string& number);
    // The comment input's send key.
    void onInputText(const std::string& text);
    // Hides the comment input and the keyboard; the table back in place.
    void hideCommentInput();
    // The report screen's answer.
    void report(const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId);
    // The delete alert's answer (1: confirm).
    void deleteAlertAnswered(int64_t button);
    // The cover file last written and sent.
    std::string qv_coverFile;
    std::shared_ptr<HZPopupView> qv_popupView;
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionVC;
    std::shared_ptr<QV_ZP_SelectMenuView> qv_menuView;
    std::shared_ptr<platform::AlertController> qv_deleteAlert;
    // The address or number of the open link or phone sheet.
    std::string urlStr;
    std::string qv_phoneStr;

    void popupView(HZPopupView& popup, int index, const std::string& userName, const std::string& text,
                   const std::string& feedId, const std::string& commentId, platform::Button& btn,
                   const std::shared_ptr<QV_WeiboCell>& cell) override;
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    void didMenuView(QV_ZP_SelectMenuView& menu, int index) override;
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;

    // ---- paging
    void QV_getServerData() override;
    void QV_scrollToPageUp() override;
    // The id of the last shown post for a page after the first, else "".
    std::string getLastMessageId() const;
    // Lays out every post of `posts` (layouts, heights) for its row.
    static void loadWeboData(const std::vector<std::shared_ptr<WeiboData>>& posts);

    // ---- what the post cell calls
    void btnReplyActionWithCell(platform::Button& button, QV_WeiboCell& cell);
    void delBtnAction(const std::shared_ptr<WeiboData>& post);
    void fileAction(const std::shared_ptr<WeiboData>& post);
    // Opens the comment input (placeholder: the default one when empty).
    void QV_doShowAddMyCustomComment(const std::optional<std::string>& placeholder);
    // A row loaded more comments: the table grows by `height` and reloads it.
    void setupTableViewHeight(float height, int row);
    void QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell& cell, const std::string& url,
                                           const std::string& title) override;
    void QV_WeiboCellClickVideoWithIndex(QV_WeiboCell& cell, int index) override;

    // ---- the table
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // ---- replies
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;


protected:
    // A reply for this feed's requests: the loading indicator while out
    // (showsLoadingFor), a failure stops it and the pull and shows the
    // server's message.
    ZPReplyBuilder feedReply();
    // The reply of a page of posts ("b/circle/msg/get" when isGet: one post).
    ZPReplyBuilder pageReply(bool isGet);
    // The actions' replies, by the request sent.
    void praiseAnswered(const QV_ZPConnection& connection, bool added);
    void commentAnswered(const QV_ZPConnection& connection, const nlohmann::json& dict);
    void collectAnswered(const QV_ZPConnection& connection);
    void uncollectAnswered(const QV_ZPConnection& connection);
    void deleteAnswered(const QV_ZPConnection& connection);
    // The cover's upload answered: its address is saved on the profile.
    void coverUploaded(const nlohmann::json& dict);
    void coverSaved(const nlohmann::json& dict);
    // The feed owner's profile: the cover.
    void userAnswered(const nlohmann::json& dict);
    // Whether the request of that path shows the loading indicator.
    virtual bool showsLoadingFor(const std::string& path) const;
    // A friend-circle write another screen had accepted: a deleted post
    // leaves, a changed one shown here is read again, a new one of mine
    // brings the first page again (the own feeds only).
    void feedChanged(const ZPFeedChange& change);
    // The post of that id leaves the rows (and the selection).
    void removePost(const std::string& messageId);
    // The post of that id read again ("b/circle/msg/get") and put in its
    // row; one no longer there or no longer visible leaves.
    void reloadPost(const std::string& messageId);
    // The posts of a list reply, one record per object.
    void takePage(const nlohmann::json& dict, const nlohmann::json& array, bool isGet);

private:
    void buildBar();
    void buildCommentInput();
    void keyboardWillShow(const platform::Notification& notification);
    // Where the comment bar's top goes with a keyboard of that height.
    double inputBarTop(double keyboardHeight);
    // The person came back to the window or the app: the first page again.
    void ownerReturned();
    void showCoverUrl(const std::string& url);
    // The post of that id in `datas`, or the selected one when none is.
    std::shared_ptr<WeiboData> actionPostFor(const std::string& messageId) const;
    // Refreshes the row of that post.
    void refreshRowOf(const std::shared_ptr<WeiboData>& post);
    void showActionSheet(int tag, std::vector<std::string> titles);
    void runPopupItem(PopupItem item);
    static void stackPopupItem(platform::Button& item, const platform::Font& font);
    // Pushes the reminder list (ZPBlogRemindVC) with the unread reminders
    // (showAll: every stored one).
    void openRemindList(bool showAll);
    // The web-page screen for an http(s) address; others are not opened.
    void openWebPage(const std::string& url, const std::string& pageTitle);
    bool barWhite_ = false;
    bool onScreen_ = false;
    bool appeared_ = false;
    // The first page read again without the wait indicator or an alert.
    bool quietReload_ = false;
    // A post was published while a page was out: the first page again after.
    bool firstPageAgain_ = false;
    bool videoOpened_ = false;
    std::shared_ptr<QV_ZPVideoPlayer> qv_videoPlayer;
};
