#pragma once

#include "Button.h"
#include "TableView.h"
#include "View.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class ImageView;
class Label;
class ProgressView;
class ScrollView;
class TableView;
class TextField;
class TextView;
} // namespace platform
class GKDYVideoControlView;
class QV_GKDYVideoModel;
class QV_ZPUserObject;
class WeiboReplyData;

// What a page of the short-video pager tells the pager; only the tap on the
// page itself is sent.
class GKDYVideoControlViewDelegate {
public:
    virtual ~GKDYVideoControlViewDelegate() = default;
    virtual void controlViewDidClickSelf(GKDYVideoControlView& controlView) = 0;
    virtual void controlViewDidClickIcon(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickPriase(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickComment(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickShare(GKDYVideoControlView& controlView) { (void)controlView; }
};

// A button of the page's right-hand column: its icon at the top, centred,
// its title (a count or a word) at the bottom, centred.
class GKDYVideoItemButton : public platform::Button {
public:
    GKDYVideoItemButton();
    std::string className() const override { return "GKDYVideoItemButton"; }
    void layoutSubviews() override;
    // The icon's side (its height) and the title's height with the gap.
    platform::Size sizeThatFits(platform::Size size) const override;
};

// One page of the short-video pager: the video's cover (the player draws
// into it) with the author's avatar and name, the caption, a thin progress
// bar, a loading indicator, the play symbol while paused, and the column of
// praise, comment, share and report. The comment sheet lists the post's
// comments and writes new comments and replies. Make with
// std::make_shared, then init(). Main thread only.
class GKDYVideoControlView : public platform::View,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    GKDYVideoControlView();
    ~GKDYVideoControlView() override;
    std::string className() const override { return "GKDYVideoControlView"; }

    void init();

    std::weak_ptr<GKDYVideoControlViewDelegate> delegate;
    // The pager's scroll view: it stops scrolling while the comment sheet
    // is open.
    std::weak_ptr<platform::ScrollView> qv_scrollView;
    // The cover; the player renders the video into it.
    std::shared_ptr<platform::ImageView> qv_coverImgView;

    // ---- the page's views (made by init)
    std::shared_ptr<platform::ImageView> iconView;
    std::shared_ptr<GKDYVideoItemButton> praiseBtn;
    std::shared_ptr<GKDYVideoItemButton> commentBtn;
    std::shared_ptr<GKDYVideoItemButton> shareBtn;
    std::shared_ptr<GKDYVideoItemButton> reportBtn;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> contentLabel;
    std::shared_ptr<platform::ProgressView> sliderView;
    std::shared_ptr<platform::ActivityIndicatorView> loadingView;
    std::shared_ptr<platform::Button> playBtn;

    // ---- the comment sheet: in the key window while open, null otherwise
    std::shared_ptr<platform::View> commentBackView;
    std::shared_ptr<platform::View> commentView;
    std::shared_ptr<platform::TableView> commentTable;
    std::shared_ptr<platform::Label> commentNum;
    std::shared_ptr<platform::TextField> commentTextField;
    // The comment being written; a fresh one after each accepted comment.
    std::shared_ptr<WeiboReplyData> replyDataTemp;
    // The input bar over the keyboard (made once, kept with the page).
    std::shared_ptr<platform::View> inputView;
    std::shared_ptr<platform::TextView> chatTextView;
    std::shared_ptr<platform::Label> placeHolder;

    // Shows a video: progress 0, cover, name, caption, counts.
    void setQv_model(const std::shared_ptr<QV_GKDYVideoModel>& model);
    const std::shared_ptr<QV_GKDYVideoModel>& qv_model() const { return model_; }
    void setProgress(float progress);
    void startLoading();
    void stopLoading();
    void showPlayBtn();
    void hidePlayBtn();

    // ---- actions
    // The avatar or the name: the author's profile.
    void iconDidClick();
    // Praise or unpraise at once; undone when the server refuses.
    void praiseBtnClick();
    // Opens the comment sheet, or closes it when open.
    void commentBtnClick();
    // The video as a video message through the forward picker.
    void shareBtnClick();
    // The report screen for the author.
    void reportBtnClick();
    // The sheet's bottom bar: write a comment on the video.
    void commentBarClick();
    // A comment row: answer it (not one's own).
    void commentRowClick(int row);
    // The return key of the input: sends a non-empty text.
    void textViewReturn();
    // From the report screen.
    void report(const std::shared_ptr<QV_ZPUserObject>& user, int reasonId);

    bool isCommentSheetOpen() const;
    // The holder's top area: ends editing, else closes the sheet.
    void closeCommentSheet();
    // Whether a comment is on its way to the server.
    bool isSendingComment() const { return sendingComment_; }

    // The text line of a comment row: "title:body", the title with the
    // friends' remark names.
    std::string getLabelText(WeiboReplyData& comment) const;

    // The sheet's slide (seconds), its top when open and the holder's
    // closing strip.
    static constexpr double kSheetSlideSeconds = 0.5;
    static constexpr double kSheetTop = 200;
    static constexpr double kInputBarHeight = 44;

    // ---- the comment table
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

    void layoutSubviews() override;

private:
    void buildColumn();
    void layoutPage();
    void openCommentSheet();
    void slideSheetDown();
    void buildInputBar();
    void putInputBarInWindow();
    void focusInput();
    void updatePlaceholder();
    void sendComment(const std::string& text);
    void commentAccepted(const nlohmann::json& dict);
    void commentFailed();
    void showColumnTitle(GKDYVideoItemButton& button, const std::string& text);
    void showCommentCounts();
    std::string commentsHeaderText() const;
    // The numbers shown on the comment button: the server's count plus
    // the comments accepted since the video was loaded.
    std::string commentButtonText() const;

    std::shared_ptr<QV_GKDYVideoModel> model_;
    bool sendingComment_ = false;
    bool sheetClosing_ = false;
};
