#pragma once

#include "QV_HBCoreLabel.h"
#include "QV_HBShowImageControl.h"
#include "TableView.h"
#include "TableViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TableView;
} // namespace platform
class QV_AudioPlayerTool;
class QV_WeiboCell;
class QV_WeiboViewControlle;
class QV_ZPConnection;
class QV_ZPImageView;
class QV_ZPVideoPlayer;
class QV_ZPUserInfo_QVVC;
class WeiboData;
class WeiboReplyData;

// What a post row hands to the screen that shows it, besides the calls on
// its feed host.
class QV_WeiboCellDelegate {
public:
    virtual ~QV_WeiboCellDelegate() = default;
    // A link post's card: its page.
    virtual void QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell& cell, const std::string& url,
                                                   const std::string& title) = 0;
    // A video post's play button; `index` is the cell's row.
    virtual void QV_WeiboCellClickVideoWithIndex(QV_WeiboCell& cell, int index) = 0;
};

// The row of one friend-circle post: the author's avatar and name, the text
// with its expand link, the media (picture grid, voice bar, video cover, file
// or link card), the time with the delete button, the action buttons, the
// likes line and the loaded comments with "see more comments". The row acts
// on nothing itself: every action goes to its feed host (`controller`) or
// its delegate; it only loads further comment pages. The host sets the tag
// to the row. Main thread only.
class QV_WeiboCell : public platform::TableViewCell,
                     public QV_HBCoreLabelDelegate,
                     public QV_HBShowImageControlDelegate,
                     public platform::TableViewDataSource,
                     public platform::TableViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "QV_WeiboCell";
    static constexpr const char* kReplyCellIdentifier = "WeiboReplyCell";
    // Tags: the five action buttons are 1000 × the row + one of these.
    enum ActionKind { kActionLike = 1, kActionComment = 2, kActionCollect = 3, kActionReport = 4, kActionMore = 5 };
    static constexpr int kExpandLinkTag = 191;
    // The "see more comments" footer.
    static constexpr double kMoreFooterHeight = 23;
    // Comments come in pages of this many.
    static constexpr int kCommentPageSize = 20;

    explicit QV_WeiboCell(std::string reuseIdentifier = kReuseIdentifier);
    ~QV_WeiboCell() override;
    std::string className() const override { return "QV_WeiboCell"; }
    // Builds the subviews once; call after making the cell.
    void init();

    const std::shared_ptr<WeiboData>& weibo() const { return weibo_; }
    // Lays the row out for the post.
    void setWeibo(const std::shared_ptr<WeiboData>& post);
    // Places the collect, comment and like buttons for own or other posts and
    // writes the counts.
    void setupData();
    bool isPraise() const { return isPraise_; }
    void setIsPraise(bool praise);
    bool isCollect() const { return isCollect_; }
    void setIsCollect(bool collect);
    // Reloads the row in the host's table.
    void refresh();
    // The comment area's vertical line takes the comment table's content
    // height whenever that is not 0.
    void layoutSubviews() override;

    // The row height the post needs (without the host's separator gap).
    static float getHeightByContent(const WeiboData& post);
    // "99+" from 100 on, else the number.
    static std::string getMaxValue(int count);
    // The file-type number of a file extension.
    static int fileTypeWithExt(const std::string& ext);
    // The text of a comment row: the title with remark names, ":" and the body.
    std::string getLabelText(WeiboReplyData& comment) const;
    // Whether the row shows "see more comments": the post has a full page
    // of comments loaded and the last page asked for came full.
    static bool showsMoreFooter(const WeiboData& post);
    // The likes line's height as the last layout measured it (0: none).
    int praiseHeaderHeight() const { return praiseHeaderHeight_; }

    // ---- taps (also what the views call)
    void fileUrlCopy();
    void delBtnAction();
    // Any of the five action buttons.
    void qv_btnReplyTapped(platform::Button& button);
    void shareUrlAction();
    void showTheVideo();
    void startAudioPlay();
    void limitAction();
    void actionUser();
    // "see more comments": the post's next comment page.
    void getMoreData();
    void didSelectCommentRow(int row);

    // ---- hosts
    std::weak_ptr<QV_WeiboViewControlle> controller;
    std::weak_ptr<QV_WeiboCellDelegate> delegate;
    std::weak_ptr<platform::TableView> qv_tableViewP;

    // ---- views
    std::shared_ptr<QV_ZPImageView> mLogo;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<QV_HBCoreLabel> content;
    std::shared_ptr<platform::View> qv_imageContent;
    std::shared_ptr<QV_AudioPlayerTool> qv_audioPlayer;
    std::shared_ptr<QV_ZPVideoPlayer> qv_videoPlayer;
    std::shared_ptr<QV_ZPImageView> qv_imagePlayer;
    std::shared_ptr<QV_HBShowImageControl> imageControl;
    std::shared_ptr<platform::View> fileView;
    std::shared_ptr<platform::ImageView> typeView;
    std::shared_ptr<platform::Label> qv_fileTitleLabel;
    std::shared_ptr<platform::View> shareView;
    std::shared_ptr<QV_ZPImageView> shareIcon;
    std::shared_ptr<platform::Label> shareTitle;
    std::shared_ptr<platform::View> qv_replyContent;
    std::shared_ptr<platform::Label> time;
    std::shared_ptr<platform::Button> delBtn;
    std::shared_ptr<platform::Button> qv_btnLike;
    std::shared_ptr<platform::Button> qv_btnReply;
    std::shared_ptr<platform::Button> qv_btnCollection;
    std::shared_ptr<platform::Button> qv_btnReport;
    std::shared_ptr<platform::Button> qv_moreMenu;
    std::shared_ptr<platform::ImageView> back;
    std::shared_ptr<platform::TableView> qv_tableReply;
    std::shared_ptr<platform::Label> moreLabel;
    std::shared_ptr<platform::Label> praiseLabel;
    std::shared_ptr<platform::View> suSeparateLine;
    std::shared_ptr<platform::Label> locLabel;
    std::shared_ptr<platform::Button> expandLink;

    // ---- comment table
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // ---- the label and the grid
    void coreLabelLinkClick(QV_HBCoreLabel& label, const std::string& link) override;
    void coreLabelPhoneClick(QV_HBCoreLabel& label, const std::string& link) override;
    void QV_showImageControlFinishLoad(QV_HBShowImageControl& control) override;

    // ---- the comment page reply
    void commentPageArrived(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& array);

private:
    // Clears what the last post left: the media area's subviews, the expand
    // link, the grid and the cover.
    void prepare();
    std::string authorName(const WeiboData& post) const;
    void layoutImageGrid(double y);
    void makeImageGrid();
    void layoutVoiceBar(double y);
    void layoutVideoCover(double y);
    void coverDidLoad();
    void writeCounts();
    // Steps 11 to 13 of the layout: the footer, the likes line, the action
    // row and the comment table's frames.
    void layoutCommentArea();
    // The likes line as the comment table's header (none without likes).
    void buildPraiseHeader();
    void openLikerProfile(size_t index);
    // The display name of a person named in a comment: the friend row's
    // remark, else its nickname, else what the comment carries.
    std::string displayName(const std::optional<std::string>& userId,
                            const std::optional<std::string>& carried) const;
    // Appends a page of comments (those not shown yet) to the post.
    void appendCommentPage(const nlohmann::json& array);
    // The page asked for did not come: the post's counter goes back.
    void commentPageFailed(const std::shared_ptr<QV_ZPConnection>& aDownload);
    // The post whose further comment page is on the way, while this row
    // still shows it (else null).
    std::shared_ptr<WeiboData> pagePostShown() const;

    std::shared_ptr<WeiboData> weibo_;
    bool linesLimit_ = false;
    int praiseHeaderHeight_ = 0;
    // The post and the page of the comment request on the way.
    std::weak_ptr<WeiboData> pagePost_;
    int pagePage_ = 0;
    bool isPraise_ = false;
    bool isCollect_ = false;
    // The profile opened last from the avatar.
    std::vector<std::shared_ptr<QV_ZPUserInfo_QVVC>> userPool_;
};
