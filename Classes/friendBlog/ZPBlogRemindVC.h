#pragma once

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"
#include "AttributedString.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_AudioPlayerTool;
class QV_ZPImageView;
class ZPBlogRemind;

// One row of the reminder list: the sender's avatar and name, what they did
// (the comment, the heart of a like, the mention text), when, and a small
// preview of the post (its text, picture, the own avatar with a play mark
// for a voice post, the first frame with a play mark for a video). Nothing
// of the row takes touches but the row itself.
class ZPBlogRemindCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPBlogRemindCell";
    static constexpr const char* kLikeImage = "newicon_heart_praise";
    static constexpr const char* kVoiceImage = "feeds_play_btn_u";
    static constexpr const char* kVoicePressedImage = "feeds_play_btn_h_u";
    static constexpr const char* kVideoImage = "playvideo";
    static constexpr const char* kPlaceholderImage = "avatar_normal";
    // The row's height for one line of comment (and for likes).
    static constexpr double kBaseHeight = 85;
    // A taller comment: its measured height plus this.
    static constexpr double kTallExtra = 65;
    static constexpr double kCommentLineHeight = 20;
    static constexpr double kFontSize = 13;

    ZPBlogRemindCell();
    // Builds the views; call once after creation.
    void init();
    std::string className() const override { return "ZPBlogRemindCell"; }

    // Fills the row from the reminder alone, whatever it showed before.
    void QV_doRefresh(const ZPBlogRemind& remind);

    // The comment text of a reminder (empty for a like), the reply's name
    // coloured.
    static platform::AttributedString commentText(const ZPBlogRemind& remind);
    // The measured height of that text in the comment label's width.
    static double commentHeight(const ZPBlogRemind& remind);
    // The row's height for the reminder.
    static double rowHeight(const ZPBlogRemind& remind);
    // Whether a preview address is loaded: http(s) only.
    static bool isLoadablePreview(const std::string& url);

    std::shared_ptr<platform::View> qv_toplineView;
    std::shared_ptr<QV_ZPImageView> headImageView;
    std::shared_ptr<platform::View> suSeparateLine;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> commentLabel;
    std::shared_ptr<platform::ImageView> praiseImageView;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Label> descLabel;
    std::shared_ptr<QV_ZPImageView> descImageView;
    std::shared_ptr<platform::View> lineView;
    // The play mark of a video preview (made once per row) and of a voice
    // preview.
    std::shared_ptr<platform::Button> pauseBtn;
    std::shared_ptr<platform::Button> videoPlayBtn;
    std::shared_ptr<QV_AudioPlayerTool> audioPlayer;

private:
    void showVoicePreview(const std::string& url);
    void showVideoPreview(const std::string& url);
};

// The friend-circle reminders, newest first, opened by the feed screen:
// either with `qv_remindArray` set to the unread reminders (a last row
// "ZP_GetPreviousMessage" then loads every stored reminder) or with
// `qv_isShowAll` (every reminder at once). "ZP_Clear" in the header deletes
// them all without asking. A tap asks for the post ("b/circle/msg/get") and
// opens it in the feed screen's detail mode; a post the server no longer
// gives shows "ZP_FriendCircleDeleted". Opening the list marks nothing read
// (the feed does that when it opens it).
//
// Create, set `qv_remindArray` or `qv_isShowAll`, init(), push. Main thread
// only.
class ZPBlogRemindVC : public QV_ZPTableViewController {
public:
    static constexpr const char* kMoreCellIdentifier = "cellName";
    static constexpr double kMoreRowHeight = 85;
    static constexpr double kClearButtonWidth = 50;
    static constexpr double kClearButtonHeight = 30;

    ZPBlogRemindVC();
    ~ZPBlogRemindVC() override;
    void init();

    // ---- set before init()
    std::vector<std::shared_ptr<ZPBlogRemind>> qv_remindArray;
    bool qv_isShowAll = false;

    // ---- state
    // The "ZP_GetPreviousMessage" row follows the reminders.
    bool isHaveMore = true;
    // The post of the reminder tapped last.
    std::string detailMsgId;
    std::shared_ptr<platform::Button> qv_clearButton;

    void viewDidLoad() override;
    // Deletes every reminder and empties the list.
    void onClear();
    // Whether the row is the "ZP_GetPreviousMessage" row.
    bool isMoreRow(int row) const;

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    // Every stored reminder, no "ZP_GetPreviousMessage" row.
    void showAll();
    void openDetail();
    bool initialised_ = false;
};
