#pragma once

#include "Color.h"
#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TextView;
class View;
} // namespace platform
class QV_ZPGetPacketList;
class QV_ZPPacketObject;

// One red packet after it was opened, or when it can no longer be opened:
// the sender and greeting on the red top, the user's own amount with the
// thank-you reply line, a status line (shares taken, what is left, why the
// packet is closed) and its receivers, newest first, with the best-luck
// mark. It asks nothing when it opens; its one request is the thank-you
// reply ("redPacket/reply"). The record button opens the red-packet lists.
//
// Create with std::make_shared, set qv_dataDict (the data of a
// "redPacket/getRedPacket" or "redPacket/openRedPacket" reply, holding
// "packet" and "list", or a whole failure reply with "resultCode",
// "resultMsg" and "data") and isGroup, init(), push. A list screen without
// bars or pull controls: it draws its own top. Main thread only.
//
// Status part of the status line, n receivers of N shares: all taken (n ==
// N) says so whatever the reply's message; else a top-level "resultMsg"
// holding "未领完" (a server text) is shown itself, any other "resultMsg"
// means the packet expired and the return line replaces the status line;
// else n < N waits for the rest. A failure reply without "data" shows its
// "resultMsg" alone as the status line. Amounts compare in whole fen.
class QV_ZPredPacketDetail_QVVC : public QV_ZPTableViewController {
public:
    static constexpr const char* kTopImage = "QV_redPacket_top_bg";
    static constexpr const char* kReturnImage = "QV_redPacket_back";
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";
    // The server's word for a packet not yet taken up.
    static constexpr const char* kNotAllTakenText = "未领完";
    // Receivers' times, in the device's zone.
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr double kTopHeight = 150;
    static constexpr double kContentHeightWithAmount = 210;
    static constexpr double kContentHeight = 150;
    static constexpr double kAvatarSide = 50;
    static constexpr double kStatusHeaderHeight = 41;
    static constexpr double kReturnHeaderHeight = 30;
    // The thank-you reply: at most this many UTF-16 units; the box grows
    // with its text up to kReplyBoxMaxHeight, then scrolls.
    static constexpr size_t kReplyMaxUnits = 10;
    static constexpr double kReplyBoxMaxHeight = 66;
    static constexpr double kReplyBoxHeight = 35.5;
    static constexpr double kReplyButtonRowHeight = 44;

    QV_ZPredPacketDetail_QVVC();
    ~QV_ZPredPacketDetail_QVVC() override;

    // ---- set before the screen loads
    nlohmann::json qv_dataDict;
    // A group's packet: only the best-luck mark reads it.
    bool isGroup = false;
    // No bars, no pull controls.
    void init();

    // ---- derived when the view loads
    std::shared_ptr<QV_ZPPacketObject> qv_packetObj;
    // The receivers, newest first (equal times keep the server's order).
    std::vector<std::shared_ptr<QV_ZPGetPacketList>> qv_OpenMember;
    // The user's own amount ("¥%.2f " with the blank), empty when the user
    // took nothing.
    std::string money;
    // The user's own reply, empty when none.
    std::string replyContent;
    // The reply box's text colour while it shows its hint.
    platform::Color watermarkColor = platform::Color::rgba(0.75, 0.75, 0.75);
    // The row carrying the best-luck mark, -1 for none.
    int bestLuckRow = -1;

    // ---- the top and the content area
    std::shared_ptr<platform::ImageView> topImageView;
    std::shared_ptr<platform::Button> backButton;
    std::shared_ptr<platform::Button> listButton;
    std::shared_ptr<platform::Label> topTitleLabel;
    std::shared_ptr<platform::View> contentView;
    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> senderLabel;
    std::shared_ptr<platform::Label> greetLabel;
    // Only when the user took a share.
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> replyLabel;
    // The table's header: the status line, or in the expired case the
    // return line instead.
    std::shared_ptr<platform::View> statusHeader;
    std::shared_ptr<platform::Label> statusLabel;
    std::shared_ptr<platform::Label> returnLabel;

    // ---- the thank-you reply overlay (on the window, hidden until used)
    std::shared_ptr<platform::View> replyOverlay;
    std::shared_ptr<platform::View> replyPanel;
    std::shared_ptr<platform::Label> replyTitleLabel;
    // "n/10": the units typed against the reply's limit, under the box.
    std::shared_ptr<platform::Label> replyCountLabel;
    std::shared_ptr<platform::TextView> replyBox;
    std::shared_ptr<platform::View> replyButtonRow;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Button> sendButton;
    // The box shows its hint, not the user's text.
    bool replyHintMode = false;

    void viewDidLoad() override;
    // The avatar, the sender line, the greeting and the status (or return)
    // line from the records.
    void QV_setViewData();
    // The status part (see above).
    std::string statusPart() const;
    // The expired case: the return line replaces the status line.
    bool showsReturnLine() const;

    // The back button.
    void QV_closeBtnAction();
    // The record button: the red-packet lists.
    void listBtnAction();
    // The reply line: the overlay with the box in hint mode, focused.
    void replyToTheRedPacket();
    // Cancel: the overlay goes, editing ends, the panel's first frames.
    void hideBigView();
    // Send: nothing in hint mode or with an empty box; else
    // "redPacket/reply" with the box's text and the overlay closes.
    void onRelease();

    // The best-luck row of receivers sorted newest first: the largest
    // amount (compared in fen); of several, the one who opened first (the
    // first row of that user). -1 without receivers.
    static int bestLuckRowOf(const std::vector<std::shared_ptr<QV_ZPGetPacketList>>& receivers);
    // "yyyy-MM-dd HH:mm:ss" in the device's zone.
    static std::string timeText(int64_t seconds);
    // The text cut to kReplyMaxUnits UTF-16 units, never inside a
    // character.
    static std::string cutReply(const std::string& text);

    // The overlay leaves the window too.
    void actionQuit() override;

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void loadRecords();
    void buildTop(double top);
    void buildContent();
    void buildStatusHeader();
    void buildReplyOverlay();
    void removeReplyOverlay();
    // Hint mode with replyContent (or the hint) as the hint, caret at 0.
    void enterHintMode();
    bool replyShouldChange(const std::string& replacement);
    // The cut, the hint when emptied, the growing frames.
    void replyTextChanged();
    void layoutReplyPanel(double boxHeight);
    void replySucceeded(const std::string& text);
    void replyFailed();
    // The best-luck mark shows at all: a group's packet, every share taken
    // (status 2) and less than a fen left.
    bool bestLuckShown() const;
    std::string hintText() const;
};
