#pragma once

#include "QV_WeiboCell.h"
#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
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

// The friend-circle screen. In list mode it shows the friend circle of the
// signed-in user, newest first, 12 posts a page, under the cover picture
// with the avatar, the name, the unread-reminder button and the camera
// button; in detail mode it shows one post fetched by its id. Every row is a
// post cell that calls back here for every action.
//
// Create, set `user` (and `isDetail` with `qv_detailMsgId` for detail mode,
// `isNotShowRemind` for one user's feed), then init() and push. Main thread
// only.
class QV_WeiboViewControlle : public QV_ZPTableViewController, public QV_WeiboCellDelegate, public ZPServerResult {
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

    // ---- the actions' least forms (the pop-over, comments, collecting,
    // reporting, deleting and the cover change come later)
    void likeAction();
    void commentAction();
    void collectAction();
    void reportAction();
    void showPopupMenu(platform::Button& button);
    void coverTapped();
    void composeMenu();
    void reminderButtonTapped();
    void avatarTapped();
    void cellTouchUrl(const std::string& url);
    void cellTouchPhone(const std::string& number);
    // The comment input's send key.
    void onInputText(const std::string& text);
    // Hides the comment input and the keyboard; the table back in place.
    void hideCommentInput();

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

    // ---- replies
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;
    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) override;

protected:
    // Whether the request of that path shows the loading indicator.
    virtual bool showsLoadingFor(const std::string& path) const;
    // The posts of a list reply, one record per object.
    void takePage(const nlohmann::json& dict, const nlohmann::json& array, bool isGet);

private:
    void buildBar();
    void buildCommentInput();
    void keyboardWillShow(const platform::Notification& notification);
    void showCoverUrl(const std::string& url);
    // The web-page screen for an http(s) address; others are not opened.
    void openWebPage(const std::string& url, const std::string& pageTitle);
    bool barWhite_ = false;
    bool onScreen_ = false;
    bool videoOpened_ = false;
    std::shared_ptr<QV_ZPVideoPlayer> qv_videoPlayer;
};
