// The friend-circle reminder list and its row.

#include "ZPBlogRemindVC.h"

#include "Button.h"
#include "Color.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "UIImageView+ZIDadaCache.h"
#include "UIView+QV_HeaderRadius.h"
#include "WeiboReplyData.h"
#include "ZPBlogRemind.h"
#include "ZPFeedStyle.h"
#include "ZPHouseStyle.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"
#include "ZPTableView.h"

#include <nlohmann/json.hpp>

namespace {

using platform::Color;
using platform::Rect;

// Shows feed reminders as table rows and opens the post behind a tapped one. The screen works out
// row count, heights, cells and taps from two things, qv_remindArray and the flag isHaveMore for
// one extra row after it, so a change to either must end in a table reload. heightForRow and
// QV_doRefresh both rest on ZPBlogRemindCell::commentHeight, which keeps the reserved height and
// the laid-out views in step. A cell is built once and refilled as it is reused. A tap asks the
// server for the post before pushing its detail.
const Color kRemindLineColor = ZPHouseStyle::kCardLine;
const Color kRemindNameColor = Color::fromRgb(0x576B94);
const Color kRemindCommentColor = ZPHouseStyle::kBodyText;
const Color kRemindReplyNameColor = Color::fromRgb(0x5B6998);
const Color kRemindTimeColor = ZPFeedStyle::kFeedDetailGrey;
const Color kRemindPreviewTextColor = Color::fromRgb(0x8E8E93);
constexpr double kRemindTextLeft = 70.5;
constexpr double kRemindPreviewSide = 65;
constexpr double kRemindPlaySide = 35;

double remindScreenWidth() { return platform::Screen::width(); }
double remindCommentWidth() { return remindScreenWidth() - 150; }
// Above 20 points the header is 88 high instead of 64 and the clear button sits at 50 instead of
// 26. Both steps are 24, so the two places must change together.
bool remindTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

std::shared_ptr<platform::Label> remindLabel(const Rect& frame, platform::Font font, Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clearColor());
    return label;
}

// A play mark centred on a preview; it takes no touches.
std::shared_ptr<platform::Button> remindPlayMark(const std::string& image, const std::string& pressed) {
    auto mark = std::make_shared<platform::Button>(
        Rect((kRemindPreviewSide - kRemindPlaySide) / 2, (kRemindPreviewSide - kRemindPlaySide) / 2, kRemindPlaySide,
             kRemindPlaySide));
    mark->setBackgroundImage(QV_SkinManage::imageNamed(image));
    if (!pressed.empty())
        mark->setBackgroundImage(QV_SkinManage::imageNamed(pressed), platform::ControlState::Highlighted);
    mark->setUserInteractionEnabled(false);
    return mark;
}

} // namespace

// ---- the row ------------------------------------------------------------------------------------

ZPBlogRemindCell::ZPBlogRemindCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

// Lays the views out for a one-line row; QV_doRefresh later moves those that depend on the
// comment's height. Each call adds a new set of views to the content view, so a second call would
// leave the first set showing underneath.
void ZPBlogRemindCell::init() {
    const double W = remindScreenWidth();
    auto& root = contentView();
    qv_toplineView = std::make_shared<platform::View>(Rect(0, 0, W, 0.5));
    qv_toplineView->setBackgroundColor(kRemindLineColor);
    qv_toplineView->setHidden(true);
    root->addSubview(qv_toplineView);

    headImageView = std::make_shared<QV_ZPImageView>(Rect(10, 10, 45, 45));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, 45.0 / 2);
    headImageView->setUserInteractionEnabled(false);
    root->addSubview(headImageView);

    suSeparateLine = std::make_shared<platform::View>(Rect(60, 0, 0.5, kBaseHeight - 0.5));
    suSeparateLine->setBackgroundColor(kRemindLineColor);
    root->addSubview(suSeparateLine);

    nameLabel = remindLabel(Rect(kRemindTextLeft, 10, 100, 20), platform::Font::named("PingFangSC-Medium", kFontSize),
                            kRemindNameColor);
    root->addSubview(nameLabel);

    // The width leaves a gap of 10 before the preview: 70.5 + W - 150.5 ends at W - 80, and the
    // preview starts at W - 70. On a screen 375 wide the comment ends at 295 and the preview
    // starts at 305.
    commentLabel = remindLabel(Rect(kRemindTextLeft, 35, W - 150.5, kCommentLineHeight),
                               platform::Font::systemFont(kFontSize), kRemindCommentColor);
    commentLabel->setNumberOfLines(0);
    commentLabel->setHidden(true);
    root->addSubview(commentLabel);

    praiseImageView = std::make_shared<platform::ImageView>(Rect(70, 37, 14, 14));
    praiseImageView->setImage(QV_SkinManage::imageNamed(kLikeImage));
    praiseImageView->setHidden(true);
    root->addSubview(praiseImageView);

    timeLabel = remindLabel(Rect(kRemindTextLeft, 35 + kCommentLineHeight + 5, 100, 20),
                            platform::Font::systemFont(kFontSize), kRemindTimeColor);
    root->addSubview(timeLabel);

    const Rect preview(W - 70, 10, kRemindPreviewSide, kRemindPreviewSide);
    descLabel = remindLabel(preview, platform::Font::systemFont(kFontSize), kRemindPreviewTextColor);
    descLabel->setNumberOfLines(0);
    descLabel->setHidden(true);
    root->addSubview(descLabel);
    descImageView = std::make_shared<QV_ZPImageView>(preview);
    descImageView->setClipsToBounds(true);
    descImageView->setUserInteractionEnabled(false);
    descImageView->setHidden(true);
    root->addSubview(descImageView);

    lineView = std::make_shared<platform::View>(Rect(0, kBaseHeight - 0.5, W, 0.5));
    lineView->setBackgroundColor(kRemindLineColor);
    root->addSubview(lineView);
}

// A like has no text, since the heart stands in for it; any type that is neither like nor comment,
// a missing one included, gets the fixed mention text. It needs no cell, so a row's height can be
// worked out before one exists.
platform::AttributedString ZPBlogRemindCell::commentText(const ZPBlogRemind& remind) {
    const int32_t type = remind.type.value_or(0);
    platform::TextAttributes plain;
    plain.font = platform::Font::systemFont(kFontSize);
    plain.foregroundColor = kRemindCommentColor;
    if (type == QV_ZPMessageObject::kTypeBlogLike) return {};
    if (type != QV_ZPMessageObject::kTypeBlogComment)
        return platform::AttributedString(localized("ZP_AndMentionYouAtTheAameTime"), plain);
    const std::string content = remind.content.value_or("");
    const std::string replied = remind.toUserName.value_or("");
    // Without a replied-to name the content stands alone. With the name Ann and the content
    // "thanks" the parts below are the reply word, "Ann" and ": thanks", and just the name takes
    // the other colour.
    if (replied.empty()) return platform::AttributedString(content, plain);
    platform::TextAttributes named = plain;
    named.foregroundColor = kRemindReplyNameColor;
    // "<reply><name>: <content>", the name coloured; a space after the
    // reply word where the language spaces its words.
    const std::string lead = localized("ZP_Reply") + (WeiboReplyData::languageSpacesWords() ? " " : "");
    return platform::AttributedString::concatenate({platform::AttributedString(lead, plain),
                                                    platform::AttributedString(replied, named),
                                                    platform::AttributedString(": " + content, plain)});
}

// Measures the same string and font the label gets, so the height follows the text shown. An empty
// text, as for a like, counts as 0, and rowHeight then falls back to the base height.
double ZPBlogRemindCell::commentHeight(const ZPBlogRemind& remind) {
    const auto text = commentText(remind);
    if (text.string().empty()) return 0;
    return platform::TextLayout::measure(text, remindCommentWidth(), 0, platform::Font::systemFont(kFontSize)).height;
}

double ZPBlogRemindCell::rowHeight(const ZPBlogRemind& remind) {
    const double measured = commentHeight(remind);
    // The extra 65 is the row without its comment: 35 above it, 5 to the time, 20 for the time,
    // 4.5 to the line and 0.5 for the line. A comment 48 high gives 113. At 20 or less the row is
    // 85, which is 20 + 65, so the two cases meet without a jump. If a gap in QV_doRefresh
    // changes, this sum must follow.
    return measured > kCommentLineHeight ? measured + kTallExtra : kBaseHeight;
}

bool ZPBlogRemindCell::isLoadablePreview(const std::string& url) { return FileInfo::isWebAddress(url); }

// Resets also the views this reminder leaves blank, because a reused cell still carries the last
// reminder's state. The top line is left to cellForRow, as it depends on the row's position and
// not on the reminder.
void ZPBlogRemindCell::QV_doRefresh(const ZPBlogRemind& remind) {
    if (!commentLabel) init();
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(remind.fromUserId.value_or(""),
                                                                      remind.fromUserName.value_or(""), headImageView);
    nameLabel->setText(remind.fromUserName.value_or(""));

    const bool like = remind.type.value_or(0) == QV_ZPMessageObject::kTypeBlogLike;
    praiseImageView->setHidden(!like);
    commentLabel->setHidden(like);
    commentLabel->setAttributedText(commentText(remind));
    const double measured = commentHeight(remind);
    // The same threshold as in rowHeight: a shorter text, or none for a like, still takes 20,
    // which keeps the time at 60 and the bottom line at 84.5.
    const double commentH = measured > kCommentLineHeight ? measured : kCommentLineHeight;
    const double W = remindScreenWidth();
    commentLabel->setFrame(Rect(kRemindTextLeft, 35, W - 150.5, commentH));
    // Placed from the comment's new bottom edge, so the comment's frame has to be set first; the
    // bottom line and the separator follow in the same chain.
    timeLabel->setFrame(Rect(kRemindTextLeft, commentLabel->frame().maxY() + 5, 100, 20));
    timeLabel->setText(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(remind.timeSend.value_or(0))));
    // The line closes the row: its last half point (84.5 in a row of 85).
    lineView->setFrame(Rect(0, timeLabel->frame().maxY() + 4.5, W, 0.5));
    suSeparateLine->setFrame(Rect(60, 0, 0.5, lineView->frame().y()));

    // The preview, from nothing the row showed before.
    descLabel->setHidden(true);
    descLabel->setText("");
    descImageView->setHidden(true);
    descImageView->setImage(nullptr);
    if (pauseBtn) pauseBtn->setHidden(true);
    if (videoPlayBtn) videoPlayBtn->setHidden(true);
    if (audioPlayer) audioPlayer->qv_stop();
    const std::string url = remind.url.value_or("");
    // What url holds depends on msgType: the text to show for 1, an address for 2, 3 and 4. Any
    // other value, or none, leaves the preview hidden as reset above.
    switch (remind.msgType.value_or(0)) {
    case 1:
        descLabel->setText(url);
        descLabel->setHidden(false);
        break;
    case 2:
        descImageView->setHidden(false);
        // Pictures only from the web: a stored text naming a local file or
        // another scheme shows the placeholder.
        if (isLoadablePreview(url)) {
            UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(
                descImageView, url, HBImageLayoutNormal, QV_SkinManage::imageNamed(kPlaceholderImage));
        } else {
            ZPLOG_DEBUG("feed reminders: a picture preview that is no web address is not loaded");
            descImageView->setImage(QV_SkinManage::imageNamed(kPlaceholderImage));
        }
        break;
    case 3:
        showVoicePreview(url);
        break;
    case 4:
        showVideoPreview(url);
        break;
    default:
        break;
    }
}

// The user's own avatar is the backdrop of a voice preview. With no user set the backdrop stays
// empty, but the play mark still shows.
void ZPBlogRemindCell::showVoicePreview(const std::string& url) {
    descImageView->setHidden(false);
    const auto& me = ZPServer::sharedServer().myself;
    if (me)
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(me->userId, me->userNickname,
                                                                          descImageView);
    if (!audioPlayer) {
        audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(descImageView, Rect(), true);
        audioPlayer->setQv_isOpenProximityMonitoring(false);
        // Only the play mark shows over the avatar: the player's own bar
        // (wave, length) stays hidden.
        if (audioPlayer->qv_tapView) audioPlayer->qv_tapView->setHidden(true);
    }
    // Replaced on each refresh, since the player is kept with the cell and may still hold the
    // former reminder's file. An address that is not remote is passed on as an empty one.
    audioPlayer->setQv_audioFile(QV_AudioPlayerTool::isRemoteAddress(url) ? url : std::string());
    if (!pauseBtn) {
        pauseBtn = remindPlayMark(kVoiceImage, kVoicePressedImage);
        descImageView->addSubview(pauseBtn);
    }
    pauseBtn->setHidden(false);
}

void ZPBlogRemindCell::showVideoPreview(const std::string& url) {
    descImageView->setHidden(false);
    if (isLoadablePreview(url)) FileInfo::getFirstImageFromVideoImageView(url, descImageView);
    if (!videoPlayBtn) {
        videoPlayBtn = remindPlayMark(kVideoImage, "");
        descImageView->addSubview(videoPlayBtn);
    }
    videoPlayBtn->setHidden(false);
}

// ---- the screen ---------------------------------------------------------------------------------

ZPBlogRemindVC::ZPBlogRemindVC() : QV_ZPTableViewController(kScreenDefaults) {}
ZPBlogRemindVC::~ZPBlogRemindVC() = default;

// Sets the heights and then asks for the view, which leads to viewDidLoad, where the header is
// built and qv_isShowAll is read. What the opener sets must therefore be in place before this
// call. A repeated call does nothing.
void ZPBlogRemindVC::init() {
    if (initialised_) return;
    initialised_ = true;
    qv_heightHeader = remindTallStatusBar() ? 88 : 64;
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    isFrom = 2; // the pull-down only, which reloads nothing
    wait = QV_ZPProgressIndicator::sharedInstance();
    (void)view();
}

void ZPBlogRemindVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized("ZP_NewMessage"));
    setEmptyText("ZPEmpty_FeedNotices", "ZPEmpty_FeedNoticesHint");
    isHaveMore = true;
    setQv_isShowFooterPull(false);
    QV_createHeadAndFoot();

    // In the header title's colour: this app's list header is light, and
    // a white title would not be seen on it.
    const Color titleColor = qv_headerTitle ? qv_headerTitle->textColor() : Color::whiteColor();
    qv_clearButton = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        localized("ZP_Clear"), platform::Font::systemFont(15), titleColor, std::nullopt, std::nullopt);
    qv_clearButton->setFrame(Rect(remindScreenWidth() - 55, remindTallStatusBar() ? 50 : 26, kClearButtonWidth,
                                  kClearButtonHeight));
    // The screen owns the button, so a handler holding the screen strongly would keep both alive
    // for good. The cast below holds because the pointer comes from this very object.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_clearButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<ZPBlogRemindVC&>(*self).onClear();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(qv_clearButton);

    if (qv_isShowAll) showAll();
    else if (tableView)
        tableView->reloadData();
}

// Replaces the array instead of adding to it, so unread reminders already listed do not appear
// twice. The flag falls with it, as nothing is left for the extra row to load.
void ZPBlogRemindVC::showAll() {
    qv_remindArray = ZPBlogRemind::sharedInstance().doFetch();
    isHaveMore = false;
    if (tableView) tableView->reloadData();
}

void ZPBlogRemindVC::onClear() {
    // Without asking: the list is a log of what happened, not content.
    ZPBlogRemind::sharedInstance().deleteAllMsg();
    qv_remindArray.clear();
    isHaveMore = false;
    if (tableView) tableView->reloadData();
}

// The extra row's index equals the number of reminders: row 3 after three of them, row 0 when
// there are none. The table methods ask this before they index the array, where that row would be
// out of range.
bool ZPBlogRemindVC::isMoreRow(int row) const {
    return isHaveMore && row == static_cast<int>(qv_remindArray.size());
}

int ZPBlogRemindVC::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(qv_remindArray.size()) + (isHaveMore ? 1 : 0);
}

std::shared_ptr<platform::TableViewCell> ZPBlogRemindVC::cellForRow(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) {
    if (isMoreRow(indexPath.row)) {
        // The two kinds of row have separate reuse identifiers, so an extra-row cell is not handed
        // out for a reminder. Its text stays the same, so it is set just once, at creation.
        auto cell = table.dequeueReusableCell(kMoreCellIdentifier);
        if (!cell) {
            cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                             kMoreCellIdentifier);
            auto label = remindLabel(Rect(0, 0, remindScreenWidth(), 30), platform::Font::systemFont(14),
                                     Color::grayColor());
            label->setTextAlignment(platform::TextAlignment::Center);
            label->setText(localized("ZP_GetPreviousMessage"));
            cell->contentView()->addSubview(label);
            if (tableView) tableView->QV_addToPool(cell);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ZPBlogRemindCell>(table.dequeueReusableCell(ZPBlogRemindCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<ZPBlogRemindCell>();
        cell->init();
        if (tableView) tableView->QV_addToPool(cell);
    }
    const auto row = static_cast<size_t>(indexPath.row);
    // A negative row is caught by its signed value. A row past the end or a null entry returns the
    // cell without filling it, because the table still needs a cell; heightForRow makes the same
    // test and answers with the base height.
    if (indexPath.row < 0 || row >= qv_remindArray.size() || !qv_remindArray[row]) return cell;
    cell->qv_toplineView->setHidden(indexPath.row != 0);
    cell->QV_doRefresh(*qv_remindArray[row]);
    return cell;
}

double ZPBlogRemindVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (isMoreRow(indexPath.row)) return kMoreRowHeight;
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= qv_remindArray.size() || !qv_remindArray[row]) return ZPBlogRemindCell::kBaseHeight;
    return ZPBlogRemindCell::rowHeight(*qv_remindArray[row]);
}

void ZPBlogRemindVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    if (isMoreRow(indexPath.row)) {
        showAll();
        return;
    }
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= qv_remindArray.size() || !qv_remindArray[row]) return;
    // Kept in a field because the answer comes later: openDetail reads the id from here and not
    // from the row, which may have moved by then.
    detailMsgId = qv_remindArray[row]->objectId.value_or("");
    if (detailMsgId.empty()) {
        ZPLOG_INFO("feed reminders: a reminder without a post; nothing to open");
        return;
    }
    // A refusal or a lost connection shows nothing.
    const auto quiet = [this] {
        stopWaiting();
        return 0;
    };
    ZPServer::sharedServer().blog().QV_getMessageWithMsgIdToView(
        detailMsgId, reply()
                         .onOk([this](const nlohmann::json& dict, const nlohmann::json& array) {
                             stopWaiting();
                             // The reply serves as a yes or no: a filled list or a filled object
                             // means the post exists, and an accepted request with both empty
                             // means it is gone. The content is not passed on; openDetail hands
                             // over just the id.
                             const bool found = (array.is_array() && !array.empty()) ||
                                                (dict.is_object() && !dict.empty());
                             if (found)
                                 openDetail();
                             else
                                 ZPMyTools::showTipView(localized("ZP_FriendCircleDeleted"));
                         })
                         .onFail(quiet)
                         .onError(quiet));
}

void ZPBlogRemindVC::openDetail() {
    auto feed = std::make_shared<QV_WeiboViewControlle>();
    feed->qv_detailMsgId = detailMsgId;
    feed->isDetail = true;
    feed->init();
    ZPNavigation::push(feed);
}
