#pragma once

#include "AttributedString.h"
#include "NotificationCenter.h"
#include "QV_ZPBadgeView.h"
#include "QV_ZPImageView.h"
#include "TableViewCell.h"
#include "ZPLabel.h"
#include "ZPSelector.h"

#include <any>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QV_ZPUserObject;
struct ZPGroupHeadImage;

// A method of a row's delegate that the row sends at once, with one
// argument: the row itself (didReplay) or the owner's payload (didTouch).
// Named by a member function of the delegate's class; the delegate answers
// it when it is of that class, and a method that takes a class derived from
// the argument's is called only with an argument of that class. Main
// thread only: the row calls it on the main thread and goes on once it has
// returned.
//
//     cell->didReplay = &QV_ZPMsg_QVViewController::onQuickReply;
template <class Argument>
class QV_ZPRowCellSelector {
public:
    QV_ZPRowCellSelector() = default;
    template <class Target, class Parameter>
        requires std::derived_from<Target, ZPSelectorTarget> &&
                 (std::same_as<Parameter, Argument> || std::derived_from<Parameter, Argument>)
    QV_ZPRowCellSelector(void (Target::*method)(Parameter&))
        : answers_([](ZPSelectorTarget& target) { return dynamic_cast<Target*>(&target) != nullptr; }),
          call_([method](ZPSelectorTarget& target, Argument& argument) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (!receiver) return;
              if constexpr (std::same_as<Parameter, Argument>) {
                  (receiver->*method)(argument);
              } else if (auto* passed = dynamic_cast<Parameter*>(&argument)) {
                  (receiver->*method)(*passed);
              }
          }) {}

    // Whether a method was named.
    explicit operator bool() const { return static_cast<bool>(call_); }
    // Whether the delegate answers it (false for no delegate).
    bool isAnsweredBy(const std::shared_ptr<ZPSelectorTarget>& delegate) const {
        return delegate && answers_ && answers_(*delegate);
    }
    // Calls it now; false when the delegate does not answer it. The delegate
    // is kept alive while it runs.
    bool perform(const std::shared_ptr<ZPSelectorTarget>& delegate, Argument& argument) const {
        if (!isAnsweredBy(delegate)) return false;
        call_(*delegate, argument);
        return true;
    }

private:
    std::function<bool(ZPSelectorTarget&)> answers_;
    std::function<void(ZPSelectorTarget&, Argument&)> call_;
};

// What the conversation-list card (QV_ZP_QV2Cell) and the flat list row
// (QV_ZP_QVCell) share: their properties and views, the rich preview with
// emoji pictures and red marks, the unread badge's rules, the avatar load,
// the avatar tap and the quick reply, and the group-avatar announcement.
// Each cell builds, places and colours its own views; this class fills
// them.
//
// Rich preview (setContentLabelStr): the text is cut into pieces
// (getMessageRange); of the first kMaxRichPieces pieces each "[name]" whose
// name is an emoji's "english" name in the constants database becomes an
// inline picture (the emoji's "filename" picture; an empty slot of the same
// size when the picture is missing), every other piece stays text, and
// after each text piece the first occurrence of each mark of the cell
// (previewMarks(): the draft mark, the mention mark, and in the flat row
// the search text) in the preview built so far is coloured red. The text
// after those pieces follows unstyled, with no pictures or marks. Only the
// text's first kMaxPreviewCodePoints code points are split, and the preview
// holds about kMaxPreviewLength characters (cut where a character ends,
// then "…"): more never shows in its two lines.
//
// Delegate calls (didTouch with dataObj, didReplay with the cell) are made
// at once, on the main thread. Cells are made by their initWithStyle(),
// reused by the table and refilled by their owner for every row shown.
// Main thread only.
class QV_ZPRowCell : public platform::TableViewCell, public ZPSelectorTarget {
public:
    // Pieces of a preview that may become pictures or marks.
    static constexpr size_t kMaxRichPieces = 15;
    // The most code points of a text the preview is made of, and about the
    // most characters it shows (a picture counts one).
    static constexpr size_t kMaxPreviewCodePoints = 1000;
    static constexpr size_t kMaxPreviewLength = 200;
    // The payment-notice account: no quick reply, its icon invisible.
    static constexpr const char* kPaymentNoticeAccount = "1100";
    // The emoji picture's box: (0, kEmojiOffsetY, h + 1, h + 1) with h the
    // line height of the preview font.
    static constexpr double kEmojiOffsetY = -4;
    // The grey of the selected background and of the separator.
    static constexpr double kLineGrey = 0.9;

    ~QV_ZPRowCell() override;

    // ---- properties with effects ---------------------------------------------------------
    const std::string& title() const { return title_; }
    // The name, shown in lbTitle.
    void setTitle(const std::string& title);
    const std::optional<std::string>& subtitle() const { return subtitle_; }
    // Both store the preview text and show the rich preview of it (none
    // shows nothing).
    void setSubtitle(const std::optional<std::string>& text);
    void setSuLabel(const std::optional<std::string>& text);
    // Stores bottomTitle and shows it in the time label.
    void setForTimeLabel(const std::string& text);
    const std::optional<std::string>& bage() const { return bage_; }
    // The unread count as decimal text: the badge shows it (hidden for 0 or
    // less or none, "99+" from 100), in the system font at 13 points for 1
    // to 9, 12 for 10 to 99 and 9 from 100.
    void setBage(const std::optional<std::string>& count);
    const std::string& positionTitle() const { return positionTitle_; }
    // The tag beside the name (each cell places it); an empty text hides it.
    virtual void setPositionTitle(const std::string& text);
    bool isNotPush() const { return isNotPush_; }
    // Muted: the mute icon shows exactly then.
    virtual void setIsNotPush(bool muted);
    bool isMsgVCCome() const { return isMsgVCCome_; }
    // The quick-reply button shows exactly when on; its icon is invisible
    // for the payment-notice account.
    void setIsMsgVCCome(bool on);
    bool isSmall() const { return isSmall_; }
    // The compact layout (each cell's own geometry).
    virtual void setIsSmall(bool on);
    int32_t index() const { return index_; }
    // The row number, also the tag of the avatar and of the name label.
    void setIndex(int32_t index);

    // ---- plain properties -----------------------------------------------------------------
    // The time text (setForTimeLabel shows it).
    std::string bottomTitle;
    // A picture of the app by name, or an address containing "http://":
    // the avatar of a row without a room id, before the user's own.
    std::string headImage;
    // The server room id of a group conversation.
    std::optional<std::string> roomId;
    // The partner's user id, or the room JID of a group.
    std::string userId;
    std::weak_ptr<ZPSelectorTarget> delegate;
    // Sent to the delegate with dataObj when the avatar is tapped.
    QV_ZPRowCellSelector<std::any> didTouch;
    // The badge's drag-out: the badge takes delegate and selector when the
    // cell is built; the owner sets both on the badge again when it fills
    // the cell.
    ZPDelegateSelector didDragout;
    // Sent to the delegate with the cell when quick reply is asked for.
    QV_ZPRowCellSelector<QV_ZPRowCell> didReplay;
    std::any dataObj;
    // The row shown; kept for the owner, the cell does not read it.
    std::shared_ptr<QV_ZPUserObject> user;

    // ---- views ------------------------------------------------------------------------------
    std::shared_ptr<QV_ZPImageView> headImageView;
    std::shared_ptr<ZPLabel> lbTitle;
    // The time label; lbBottomTitle is the same label as timeLabel.
    std::shared_ptr<ZPLabel> lbBottomTitle;
    std::shared_ptr<ZPLabel> lbSubTitle;
    std::shared_ptr<ZPLabel> timeLabel;
    std::shared_ptr<platform::Label> positionLabel;
    std::shared_ptr<QV_ZPBadgeView> bageNumber;
    std::shared_ptr<QV_ZPImageView> notPushImageView;
    std::shared_ptr<QV_ZPImageView> replayView;
    std::shared_ptr<platform::ImageView> replayImgV;
    std::shared_ptr<platform::View> lineView;

    // ---- avatar --------------------------------------------------------------------------
    // With a room id (present and not empty): the group's picture through the API
    // client's room-avatar loader, for the room JID `user` and the id.
    // Without: headImage when set (a picture of the app, or loaded from its
    // address), then the user's small avatar by `user` and title().
    void QV_headImageViewImageWithUserId(const std::string& user, const std::optional<std::string>& room);
    // The branch without a room, for userId and title().
    void getHeadImage();

    // ---- rich preview -----------------------------------------------------------------------
    // Builds the rich preview of the text (see above), shows it in
    // lbSubTitle and returns it; none gives the empty text. The text it
    // shows, with the same marks and font, is not built again: the label
    // keeps its layout and is not drawn again.
    platform::AttributedString setContentLabelStr(const std::optional<std::string>& text);
    // Appends the pieces of `text` to `pieces`: the text "[" + the sticker
    // word ("emojiVC_Emoji") + "]" whole; else, while a "[" comes before
    // the first "]", the text before that "[" (when any), the bracketed run
    // and then the pieces of the rest (an empty rest is one empty piece);
    // else the text as one piece. The pieces put together give the text.
    static void getMessageRange(const std::string& text, std::vector<std::string>& pieces);

    // ---- actions -----------------------------------------------------------------------------
    // The avatar was tapped: didTouch with dataObj, when the delegate
    // answers it.
    void QV_headImageDidTouch();
    // Quick reply: nothing for the payment-notice account or without a
    // delegate; else didReplay with the cell, when the delegate answers it.
    void QV_didQuickReply();
    // The group-avatar announcement: shows its picture at once when its
    // room JID is userId.
    void headImageNotification(const std::shared_ptr<const ZPGroupHeadImage>& announced);

protected:
    QV_ZPRowCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    // Runs once the cell is owned: buildViews(), then the wiring every cell
    // has (selection style, avatar, badge and quick-reply taps, the
    // announcement, the current count).
    void build();
    // Makes the cell's views and places them.
    virtual void buildViews() = 0;
    // A built cell of the class, for the cells' initWithStyle().
    template <class Cell>
    static std::shared_ptr<Cell> makeBuilt(platform::TableViewCellStyle style, const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(style, reuseIdentifier);
        cell->build();
        return cell;
    }
    // Puts the badge in its place by the avatar (after each count, since
    // the badge sizes itself to it, and at each layout).
    virtual void placeBadge() = 0;
    // The texts coloured red in the preview, in the order they are marked.
    virtual std::vector<std::string> previewMarks() const;
    // A clear label that takes no touches.
    static std::shared_ptr<ZPLabel> makeRowLabel(const platform::Rect& frame, const platform::Font& font,
                                                 platform::Color color);
    // The quick-reply button (hidden) with its icon "msg_replay_icon" at
    // `iconFrame` inside it, added to `parent`.
    void makeReplayButton(platform::View& parent, const platform::Rect& frame, const platform::Rect& iconFrame);
    // A hidden view showing the app's picture `name`.
    static std::shared_ptr<QV_ZPImageView> makeIconView(const platform::Rect& frame, const char* name);
    // The badge (hidden) with its label in the system font at 12 points and
    // a white border of 1, taking the cell's delegate and didDragout.
    void makeBadge(const platform::Rect& frame);

private:
    // Adapters for the image views' taps, which name a method that takes
    // the view.
    void avatarTapped(QV_ZPImageView& view);
    void replayTapped(QV_ZPImageView& view);

    std::string title_;
    std::optional<std::string> subtitle_;
    std::optional<std::string> bage_;
    std::string positionTitle_;
    bool isNotPush_ = false;
    bool isMsgVCCome_ = false;
    bool isSmall_ = false;
    int32_t index_ = 0;
    platform::ObserverToken groupHeadImageObserver_;
    // The last rich preview built, and what it was built from: the text,
    // the marks and the picture size.
    struct ShownPreview {
        std::optional<std::string> text;
        std::vector<std::string> marks;
        double side = 0;
        platform::AttributedString preview;
    };
    std::optional<ShownPreview> lastPreview_;
};
