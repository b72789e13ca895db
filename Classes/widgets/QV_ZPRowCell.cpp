/*
 * Holds the behaviour shared by list rows that show an avatar, a title, a message preview, a time
 * and an unread badge. build() has the views made, then connects taps and group picture
 * announcements to the cell; the setters fill the views afterwards. The subtitle takes the longest
 * path: setContentLabelStr() shortens the text, getMessageRange() splits it at bracketed runs, and
 * the pieces become emoji pictures or text with red marks, with the last result kept for reuse.
 * Taps end in the delegate, which gets either the row's data object or the cell itself.
 */
#include "QV_ZPRowCell.h"

#include "Font.h"
#include "Graphemes.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TapGestureRecognizer.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <algorithm>

namespace {

using platform::AttributedString;

bool rowCellIsBracketed(const std::string& piece) {
    // The size test guards front() and back(), which must not be called on an empty piece. "[]"
    // passes, with an empty name.
    return piece.size() >= 2 && piece.front() == '[' && piece.back() == ']';
}

// Colours red the first occurrence of each mark in the preview as built so
// far.
void rowCellMarkFirstOccurrences(AttributedString& preview, const std::vector<std::string>& marks) {
    const std::string& text = preview.string();
    for (const std::string& mark : marks) {
        const size_t at = text.find(mark);
        if (at == std::string::npos) continue;
        platform::TextAttributes red;
        red.foregroundColor = platform::Color::redColor();
        // find() counts UTF-8 bytes while attributes use UTF-16 units. For a mark after a single
        // "é" the byte offset is 2 but the attribute range starts at 1.
        preview.addAttributes(red, {platform::utf16OffsetForUtf8(text, at), platform::utf16Length(mark)});
    }
}

} // namespace

QV_ZPRowCell::QV_ZPRowCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // Each cell draws its own separator (lineView).
    setShowsSeparator(false);
}

QV_ZPRowCell::~QV_ZPRowCell() = default;

// Must be called once a shared_ptr owns the cell, as shared_from_this() fails in the constructor.
// buildViews() comes first because the lines after it use the avatar, badge and reply views
// without a null check.
void QV_ZPRowCell::build() {
    buildViews();
    setSelectionStyle(platform::TableViewCellSelectionStyle::Default);
    setSelectedBackgroundColor(platform::Color::white(kLineGrey));

    const auto self = std::static_pointer_cast<QV_ZPRowCell>(shared_from_this());
    // The observer and the badge's recognizer capture the cell weakly, so neither keeps a
    // discarded cell alive.
    const std::weak_ptr<QV_ZPRowCell> weak = self;
    groupHeadImageObserver_ = platform::observe(
        ZPServer::kGroupHeadImageModifyNotifaction, [weak](const std::shared_ptr<const ZPGroupHeadImage>& announced) {
            if (auto cell = weak.lock()) cell->headImageNotification(announced);
        });

    headImageView->qv_delegate = self;
    headImageView->setDidTouch(&QV_ZPRowCell::avatarTapped);

    auto badgeTap = std::make_shared<platform::TapGestureRecognizer>();
    badgeTap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->QV_didQuickReply();
    });
    bageNumber->addGestureRecognizer(badgeTap);

    // The reply button and the badge are two ways to the same action, QV_didQuickReply().
    replayView->qv_delegate = self;
    replayView->setDidTouch(&QV_ZPRowCell::replayTapped);

    // Applies the stored count to the newly made badge. The argument is bage_ itself, so setBage()
    // ends up assigning it to itself, which is harmless.
    setBage(bage_);
}

// ---- views the cells make alike --------------------------------------------------------------

std::shared_ptr<ZPLabel> QV_ZPRowCell::makeRowLabel(const platform::Rect& frame, const platform::Font& font,
                                                    platform::Color color) {
    auto label = std::make_shared<ZPLabel>(frame);
    label->setFont(font);
    label->setTextColor(color);
    // A clear background lets the row's own colour, including the selection grey, show behind the
    // text.
    label->setBackgroundColor(platform::Color::clearColor());
    return label;
}

void QV_ZPRowCell::makeReplayButton(platform::View& parent, const platform::Rect& frame,
                                    const platform::Rect& iconFrame) {
    replayView = std::make_shared<QV_ZPImageView>(frame);
    // Hidden until setIsMsgVCCome() turns it on. The icon is a separate subview, so it can be made
    // transparent on its own.
    replayView->setHidden(true);
    replayImgV = std::make_shared<platform::ImageView>(iconFrame);
    replayImgV->setImage(QV_SkinManage::imageNamed("msg_replay_icon"));
    replayView->addSubview(replayImgV);
    parent.addSubview(replayView);
}

std::shared_ptr<QV_ZPImageView> QV_ZPRowCell::makeIconView(const platform::Rect& frame, const char* name) {
    auto view = std::make_shared<QV_ZPImageView>(frame);
    view->setImage(QV_SkinManage::imageNamed(name));
    // Starts hidden; the code that knows the row's state has to show it.
    view->setHidden(true);
    return view;
}

void QV_ZPRowCell::makeBadge(const platform::Rect& frame) {
    bageNumber = QV_ZPBadgeView::initWithFrame(frame);
    bageNumber->qv_lb->setFont(platform::Font::systemFont(12));
    bageNumber->setBorderColor(platform::Color::whiteColor());
    bageNumber->setBorderWidth(1);
    // Taps on the badge ask for a quick reply, drags out of it are the
    // owner's.
    bageNumber->setUserInteractionEnabled(true);
    // The delegate and didDragout are read at this moment, so both must be set on the cell before
    // the badge is made; later changes do not reach it.
    bageNumber->qv_delegate = delegate;
    bageNumber->qv_didDragout = didDragout;
}

// ---- properties ---------------------------------------------------------------------------------

void QV_ZPRowCell::setTitle(const std::string& title) {
    // title_ also goes into the avatar request, so the title should be set before getHeadImage()
    // is called.
    title_ = title;
    lbTitle->setText(title);
    setNeedsLayout();
}

void QV_ZPRowCell::setSubtitle(const std::optional<std::string>& text) {
    // subtitle_ keeps the full text, while the label gets the shortened preview.
    subtitle_ = text;
    setContentLabelStr(text);
}

void QV_ZPRowCell::setSuLabel(const std::optional<std::string>& text) { setSubtitle(text); }

void QV_ZPRowCell::setForTimeLabel(const std::string& text) {
    bottomTitle = text;
    timeLabel->setText(text);
}

void QV_ZPRowCell::setBage(const std::optional<std::string>& count) {
    bageNumber->setQv_badgeString(count);
    // The font shrinks as the number gets longer: 5 is drawn at 13 points, 42 at 12 and 100 at 9.
    // A missing count or one that reads as 0 leaves the font as it was.
    const int64_t value = count ? ZPIntegerOfText(*count) : 0;
    if (value >= 100) bageNumber->qv_lb->setFont(platform::Font::systemFont(9));
    else if (value >= 10) bageNumber->qv_lb->setFont(platform::Font::systemFont(12));
    else if (value >= 1) bageNumber->qv_lb->setFont(platform::Font::systemFont(13));
    bage_ = count;
    // Comes last, when the badge's text and font and bage_ are all up to date.
    placeBadge();
}

void QV_ZPRowCell::setPositionTitle(const std::string& text) { positionTitle_ = text; }

void QV_ZPRowCell::setIsNotPush(bool muted) {
    isNotPush_ = muted;
    notPushImageView->setHidden(!muted);
}

void QV_ZPRowCell::setIsMsgVCCome(bool on) {
    isMsgVCCome_ = on;
    replayView->setHidden(!on);
    // The icon depends on userId at this moment, so userId has to be set first. For the payment
    // notice account the view is shown but its icon is transparent, and QV_didQuickReply() ignores
    // the tap.
    replayImgV->setAlpha(userId == kPaymentNoticeAccount ? 0 : 1);
}

void QV_ZPRowCell::setIsSmall(bool on) { isSmall_ = on; }

void QV_ZPRowCell::setIndex(int32_t index) {
    index_ = index;
    // The tags have to follow the index, or a reused cell would carry the previous row's number.
    headImageView->setTag(index);
    lbTitle->setTag(index);
}

// ---- avatar --------------------------------------------------------------------------------------

void QV_ZPRowCell::QV_headImageViewImageWithUserId(const std::string& user, const std::optional<std::string>& room) {
    ZPServer& server = ZPServer::sharedServer();
    // A room takes precedence: its picture is requested and neither headImage nor the user's
    // picture is considered.
    if (!ZPIsAbsentText(room)) {
        server.avatars().QV_getRoomHeadImageSmallWithUserId(user, room, headImageView);
        return;
    }
    // headImage does not end the method: after it is applied, the user's picture is still
    // requested below.
    if (!headImage.empty()) {
        if (headImage.find("http://") == std::string::npos)
            headImageView->setImage(QV_SkinManage::imageNamed(headImage));
        else
            server.avatars().QV_getImageWithUrl(headImage, headImageView);
    }
    server.avatars().QV_getHeadImageSmallWIthUserId(user, title_, headImageView);
}

void QV_ZPRowCell::getHeadImage() { QV_headImageViewImageWithUserId(userId, std::nullopt); }

void QV_ZPRowCell::headImageNotification(const std::shared_ptr<const ZPGroupHeadImage>& announced) {
    if (!announced) {
        ZPLOG_WARN("row cell: a group picture announcement without its picture");
        return;
    }
    // Each cell hears of all announced groups and picks its own by comparing with userId. The
    // empty test stops a cell without a userId from matching an announcement without a room.
    if (announced->roomJid.empty() || announced->roomJid != userId) return;
    headImageView->setImage(announced->groupHeadImage);
}

// ---- rich preview ---------------------------------------------------------------------------

std::vector<std::string> QV_ZPRowCell::previewMarks() const {
    // Looked up on each call, so if the localized words change, the stored preview no longer
    // matches and is rebuilt.
    return {localized("ZP_Draft"), localized("ZP_Someone@Me")};
}

// Appends the parts of the text in order, so that joined they give it back: "hi [smile] you"
// becomes "hi ", "[smile]" and " you". A bracketed run reaches from the first "[" to the first
// "]", so "[[a]" is one piece. Empty text gives one empty piece.
void QV_ZPRowCell::getMessageRange(const std::string& text, std::vector<std::string>& pieces) {
    const std::string sticker = "[" + localized("emojiVC_Emoji") + "]";
    std::string_view rest = text;
    // The rest after each bracketed run is split the same way, until a rest
    // has no "[" before its first "]".
    while (true) {
        // Ends here with a single piece; the general path would add an empty one after it.
        if (rest == sticker) {
            pieces.emplace_back(rest);
            return;
        }
        const size_t open = rest.find('[');
        const size_t close = rest.find(']');
        // A "]" before the first "[" also stops the splitting, so "a] [b]" stays whole.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
            pieces.emplace_back(rest);
            return;
        }
        if (open > 0) pieces.emplace_back(rest.substr(0, open));
        pieces.emplace_back(rest.substr(open, close - open + 1));
        // If the bracket closes the text, close + 1 equals its length, which substr() accepts, and
        // the next round adds an empty piece and ends.
        rest = rest.substr(close + 1);
    }
}

platform::AttributedString QV_ZPRowCell::setContentLabelStr(const std::optional<std::string>& text) {
    std::vector<std::string> marks = previewMarks();
    // An empty mark would be found at position 0 of any text, so it is dropped before the search.
    std::erase_if(marks, [](const std::string& mark) { return mark.empty(); });
    // Emoji are scaled to the label's line height. The side is also part of the comparison below,
    // so a changed font leads to a new preview.
    const double side = lbSubTitle->font().lineHeight() + 1;
    // A cell refilled with the preview it shows (a reload of the list)
    // gives the label the same text and pictures: nothing is laid out or
    // drawn again.
    if (lastPreview_ && lastPreview_->text == text && lastPreview_->marks == marks && lastPreview_->side == side) {
        lbSubTitle->setAttributedText(lastPreview_->preview);
        return lastPreview_->preview;
    }
    AttributedString preview;
    if (text) {
        // This first limit bounds the work of splitting a very long message. The view points into
        // the caller's text, which must stay unchanged until the pieces are copied.
        const std::string_view source = platform::graphemePrefix(*text, kMaxPreviewCodePoints);
        // The text goes on after the source, or after what the preview holds.
        bool cut = source.size() < text->size();
        bool full = false;
        std::vector<std::string> pieces;
        getMessageRange(std::string(source), pieces);
        // Pieces past this count skip the emoji lookup. With a limit of 3 and five pieces, the
        // last two are added as plain text.
        const size_t rich = std::min(pieces.size(), kMaxRichPieces);
        // Appends what fits of a text into the preview's length; whether
        // all of it did.
        const auto appendFitting = [&preview](const std::string& part) {
            // The subtraction is unsigned: with a limit of 10 and a length of 12 it would wrap to
            // a huge number, so an overfull preview yields 0 instead.
            const size_t left = preview.length() < kMaxPreviewLength ? kMaxPreviewLength - preview.length() : 0;
            const std::string_view fitting = platform::graphemePrefix(part, left);
            preview.append(std::string(fitting));
            return fitting.size() == part.size();
        };

        size_t i = 0;
        for (; i < rich && !full; ++i) {
            const std::string& piece = pieces[i];
            // Emoji are appended without going through appendFitting(), so the length has to be
            // checked before each piece.
            if (preview.length() >= kMaxPreviewLength) {
                full = true;
                break;
            }
            if (rowCellIsBracketed(piece)) {
                // Looks up "smile" for the piece "[smile]". A bracketed word without a picture,
                // which a mark may be, falls through and is added as text.
                if (auto file = QV_ZPConstant::sharedConstant().emojiFileNamed(piece.substr(1, piece.size() - 2))) {
                    auto attachment = std::make_shared<platform::TextAttachment>();
                    attachment->image = QV_SkinManage::imageNamed(*file);
                    attachment->bounds = platform::Rect(0, kEmojiOffsetY, side, side);
                    // Keeps the bracketed form the picture stands for.
                    attachment->name = piece;
                    preview.append(AttributedString::withAttachment(std::move(attachment)));
                    continue;
                }
            }
            full = !appendFitting(piece);
            // Searches the whole preview instead of the new piece, so a mark split over two pieces
            // is found once its second part is in.
            rowCellMarkFirstOccurrences(preview, marks);
        }
        // The rest of the text as it stands.
        if (!full) {
            // This remainder is joined and added in one go, with neither emoji pictures nor a
            // search for marks.
            std::string rest;
            for (; i < pieces.size(); ++i) rest += pieces[i];
            if (!rest.empty()) full = !appendFitting(rest);
        }
        // Added once, whether the first limit or the preview's length cut the text. It is appended
        // directly, so it does not count against kMaxPreviewLength.
        if (cut || full) preview.append("\u2026");
    }
    // Kept together with all it was made from, for the comparison at the top. A null text is a key
    // of its own, different from an empty one.
    lastPreview_ = ShownPreview{text, std::move(marks), side, preview};
    lbSubTitle->setAttributedText(preview);
    return preview;
}

// ---- actions -------------------------------------------------------------------------------------

void QV_ZPRowCell::QV_headImageDidTouch() {
    const auto receiver = delegate.lock();
    if (!receiver) return;
    // Sends the row's data object, whereas a quick reply sends the cell. Without a living delegate
    // the tap is dropped.
    didTouch.perform(receiver, dataObj);
}

void QV_ZPRowCell::QV_didQuickReply() {
    // The payment notice account takes no replies, so taps on its badge or its transparent reply
    // icon end here.
    if (userId == kPaymentNoticeAccount) return;
    const auto receiver = delegate.lock();
    if (!receiver) return;
    // The delegate may let go of the cell meanwhile.
    const auto keep = shared_from_this();
    didReplay.perform(receiver, *this);
}

// These two adapt the image views' callback, which passes the tapped view, to the actions that
// need no argument.
void QV_ZPRowCell::avatarTapped(QV_ZPImageView&) { QV_headImageDidTouch(); }

void QV_ZPRowCell::replayTapped(QV_ZPImageView&) { QV_didQuickReply(); }
