// The post row: its views built once, the layout for one post (author,
// text and expand link, media, cards, time and buttons, the comment area),
// the row height from the record's cached heights, and the taps handed to
// the feed host. The likes line, the comment table and the further comment
// pages are in QV_WeiboCell+Comments.cpp.
#include "QV_WeiboCell.h"

#include "QV_WeiboCellLayout.h"
#include "QV_WeiboCellNotifications.h"
#include "QV_WeiboViewControlle.h"
#include "ReplyCell.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"

#include "Button.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "MatchParser.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "TimeUtil.h"
#include "UIImageView+ZIDadaCache.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::Rect;

namespace {

double weiboCellScreenWidth() { return platform::Screen::width(); }

platform::ImageRef weiboCellImage(const std::string& name) { return QV_SkinManage::imageNamed(name); }

// An action button of the row: its pictures plain and pressed (and chosen),
// its tag, and every tap going to qv_btnReplyTapped.
std::shared_ptr<platform::Button> weiboCellActionButton(QV_WeiboCell& cell, int kind, const char* plain,
                                                        const char* pressed, bool chosen) {
    auto button = std::make_shared<platform::Button>();
    button->setImage(weiboCellImage(plain));
    button->setImage(weiboCellImage(pressed), ControlState::Highlighted);
    // Buttons that can be chosen, the like and the collect button, keep the pressed picture while
    // selected; setIsPraise and setIsCollect switch that state.
    if (chosen) button->setImage(weiboCellImage(pressed), ControlState::Selected);
    // Holds row and action in one number: row 3 with kind 2 gives 3002. The kinds must stay below
    // 1000 for the two to be told apart.
    button->setTag(1000 * cell.tag() + kind);
    // Weak, because the cell owns the button and the button owns this handler; a strong pointer
    // would keep both alive for good.
    std::weak_ptr<QV_WeiboCell> weak = std::static_pointer_cast<QV_WeiboCell>(cell.shared_from_this());
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& sender) {
        if (auto self = weak.lock()) self->qv_btnReplyTapped(static_cast<platform::Button&>(sender));
    });
    return button;
}

// A tap anywhere on the view runs `action` on the cell.
void weiboCellOnTap(QV_WeiboCell& cell, platform::View& view, void (QV_WeiboCell::*action)()) {
    view.setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<QV_WeiboCell> weak = std::static_pointer_cast<QV_WeiboCell>(cell.shared_from_this());
    tap->addTarget([weak, action](platform::GestureRecognizer& r) {
        auto self = weak.lock();
        // Acting on the Ended state alone makes one tap run the action once. The locked pointer
        // keeps the cell alive until the action returns.
        if (self && r.state() == platform::GestureRecognizer::State::Ended) (self.get()->*action)();
    });
    view.addGestureRecognizer(tap);
}

double weiboCellTextWidth(const std::string& text, const Font& font) {
    // Rounded up, so that a text 41.2 wide gets 42 and its last letter is not cut off.
    return std::ceil(platform::TextLayout::measure(text, font, 0, 1).width);
}

} // namespace

namespace weibocell {

std::string mediaExtension(const std::string& name) {
    // The part after the last dot, without the dot: "a.tar.gz" gives "gz". A dot that lies before
    // a slash belongs to a folder, so "dir.v2/file" gives an empty string, as does a name without
    // a dot.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return {};
    return name.substr(dot + 1);
}

std::string fileCardTitle(const ObjUrlData& file) {
    // Without a name the title is the last part of the address, after the query, the fragment and
    // trailing slashes are cut off. "docs/a.pdf?x=1" gives "a.pdf" and "docs/" gives "docs"; an
    // empty address gives an empty title, for which setWeibo shows dashes.
    if (!file.name.empty()) return file.name;
    std::string path = file.url;
    const auto cut = path.find_first_of("?#");
    if (cut != std::string::npos) path.resize(cut);
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

double voiceBarWidth(int64_t seconds, double screenWidth) {
    // On a 375-wide screen a second is worth floor(249 / 30) = 8, so 10 seconds add 80 to the
    // minimum width. The addition is held between 0 and kVoiceBarMaxExtra, which also covers
    // negative lengths and very narrow screens.
    const double perSecond = std::floor((screenWidth - 126) / 30);
    return kVoiceBarMinWidth + std::min(std::max(static_cast<double>(seconds) * perSecond, 0.0), kVoiceBarMaxExtra);
}

} // namespace weibocell

QV_WeiboCell::QV_WeiboCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Playback is stopped here so that it does not go on after the row it belongs to.
QV_WeiboCell::~QV_WeiboCell() {
    if (qv_audioPlayer) qv_audioPlayer->qv_stop();
}

// Builds the views once, on the first setWeibo. It cannot move into the constructor, because
// shared_from_this needs a shared_ptr that already owns the cell. Many of the frames are
// provisional and are replaced when a post is laid out.
void QV_WeiboCell::init() {
    using namespace weibocell;
    const double W = weiboCellScreenWidth();
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& root = contentView();

    title = std::make_shared<platform::Label>(Rect(57, 17, W - 114, 21));
    title->setTextColor(kNameColor);
    title->setFont(Font::boldSystemFont(15));
    title->setText(localized("Quvo_WeiboCell_Star"));
    root->addSubview(title);

    mLogo = std::make_shared<QV_ZPImageView>(Rect(7, 17, 40, 40));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*mLogo, 5);
    weiboCellOnTap(*this, *mLogo, &QV_WeiboCell::actionUser);
    root->addSubview(mLogo);

    content = std::make_shared<QV_HBCoreLabel>(Rect(57, 32, W - 120, 21));
    content->setTextColor(kTextColor);
    content->qv_delegate = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    root->addSubview(content);

    qv_imageContent = std::make_shared<platform::View>(Rect(57, 32, W - 70, 21));
    root->addSubview(qv_imageContent);
    // The recognizer sits on the container shared by voice, video and pictures; startAudioPlay
    // ignores taps on posts without a voice clip.
    weiboCellOnTap(*this, *qv_imageContent, &QV_WeiboCell::startAudioPlay);
    qv_audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(qv_imageContent, Rect(), true);
    qv_audioPlayer->setQv_isOpenProximityMonitoring(true);

    fileView = std::make_shared<platform::View>(Rect(57, 40, W - 100, kFileCardHeight));
    fileView->setBackgroundColor(kFileCardColor);
    fileView->setHidden(true);
    weiboCellOnTap(*this, *fileView, &QV_WeiboCell::fileUrlCopy);
    typeView = std::make_shared<platform::ImageView>(Rect(10, 20, 60, 60));
    typeView->setCornerRadius(3);
    typeView->setClipsToBounds(true);
    fileView->addSubview(typeView);
    const double fileCardWidth = W - 100;
    // Centred beside the icon: that spans 20 to 80, so a label 25 high starts at 37.5.
    qv_fileTitleLabel = std::make_shared<platform::Label>(Rect(75, 20 + (60 - 25) / 2.0, fileCardWidth - 80, 25));
    qv_fileTitleLabel->setText("--.--");
    qv_fileTitleLabel->setFont(Font::systemFont(15));
    qv_fileTitleLabel->setTextColor(Color::blackColor());
    qv_fileTitleLabel->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    qv_fileTitleLabel->setTextAlignment(platform::TextAlignment::Left);
    fileView->addSubview(qv_fileTitleLabel);
    root->addSubview(fileView);

    shareView = std::make_shared<platform::View>(Rect(57, 25, W - 100, kShareCardHeight));
    shareView->setBackgroundColor(kShareCardColor);
    shareView->setHidden(true);
    weiboCellOnTap(*this, *shareView, &QV_WeiboCell::shareUrlAction);
    shareIcon = std::make_shared<QV_ZPImageView>(Rect(10, 10, 50, 50));
    shareIcon->setImage(weiboCellImage("appLogo"));
    shareView->addSubview(shareIcon);
    shareTitle = std::make_shared<platform::Label>(Rect(65, 10, (W - 100) - 75, 50));
    shareTitle->setNumberOfLines(0);
    shareTitle->setFont(Font::systemFont(14));
    shareView->addSubview(shareTitle);
    root->addSubview(shareView);

    qv_replyContent = std::make_shared<platform::View>(Rect(57, 67, W - 70, 30));
    qv_replyContent->setBackgroundColor(Color::clearColor());
    root->addSubview(qv_replyContent);

    time = std::make_shared<platform::Label>(Rect(0, 4, 130, 21));
    time->setFont(Font::systemFont(12));
    time->setTextColor(kTimeColor);
    qv_replyContent->addSubview(time);

    delBtn = std::make_shared<platform::Button>();
    delBtn->setTitle(localized("ZP_Delete"));
    delBtn->setTitle(localized("ZP_Delete"), ControlState::Highlighted);
    delBtn->setTitleColor(kNameColor);
    delBtn->titleLabel()->setFont(Font::systemFont(12));
    delBtn->setHidden(true);
    {
        std::weak_ptr<QV_WeiboCell> weak = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
        delBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) self->delBtnAction();
        });
    }
    qv_replyContent->addSubview(delBtn);

    qv_moreMenu = weiboCellActionButton(*this, kActionMore, "newicon_moreMenu", "newicon_moreMenu", false);
    qv_moreMenu->setFrame(Rect(W - 100, 4, 30, 18));
    qv_btnReport = weiboCellActionButton(*this, kActionReport, "weibo_report", "weibo_reported", false);
    qv_btnReport->setFrame(Rect(W - 100, 1, 25, 25));
    qv_btnCollection = weiboCellActionButton(*this, kActionCollect, "weibo_collection", "weibo_collected", true);
    // Each frame is derived from the button to its right, so moving one shifts those after it. At
    // a width of 375 the report button starts at 275, collect at 240, comment at 190 and like at
    // 140. setupData lays them out again for the post.
    qv_btnCollection->setFrame(Rect(qv_btnReport->frame().x() - 35, 0, 25, 25));
    qv_btnReply = weiboCellActionButton(*this, kActionComment, "weibo_comment", "weibo_commented", false);
    qv_btnReply->setFrame(Rect(qv_btnCollection->frame().x() - 50, 1, 50, 25));
    qv_btnLike = weiboCellActionButton(*this, kActionLike, "weibo_thumb", "weibo_thumbed", true);
    qv_btnLike->setFrame(Rect(qv_btnReply->frame().x() - 50, 1, 50, 25));
    for (const auto& button : {qv_btnReply, qv_btnLike}) {
        button->titleLabel()->setFont(Font::systemFont(13));
        button->setTitleColor(kActionTitleColor);
    }
    // Hidden at first. For posts of other users setupData shows the report button.
    for (const auto& button : {qv_btnReport, qv_btnCollection, qv_btnReply, qv_btnLike}) button->setHidden(true);
    // The report button lies under the more menu.
    for (const auto& button : {qv_btnLike, qv_btnReply, qv_btnCollection, qv_btnReport, qv_moreMenu})
        qv_replyContent->addSubview(button);

    back = std::make_shared<platform::ImageView>(Rect(0, 25, W - 75, 0));
    back->setUserInteractionEnabled(true);
    qv_replyContent->addSubview(back);

    qv_tableReply = std::make_shared<platform::TableView>(Rect(10, 31, W - 65, 0));
    auto self = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    // The cell itself supplies the comment rows and their heights; those methods are in the
    // comment area's file.
    qv_tableReply->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    qv_tableReply->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    qv_tableReply->setBackgroundColor(Color::clearColor());
    qv_tableReply->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    qv_tableReply->registerCellClass(kReplyCellIdentifier,
                                     [] { return std::make_shared<ReplyCell>(kReplyCellIdentifier); });
    qv_replyContent->addSubview(qv_tableReply);
    // The table does not scroll, so it takes no touches itself: a tap on a
    // comment row is found here.
    {
        auto tapRow = std::make_shared<platform::TapGestureRecognizer>();
        std::weak_ptr<QV_WeiboCell> weak = self;
        tapRow->addTarget([weak](platform::GestureRecognizer& r) {
            auto cell = weak.lock();
            if (!cell || r.state() != platform::GestureRecognizer::State::Ended) return;
            // The point is taken in the table's own coordinates. A tap that hits no row, such as
            // one on the likes line, yields nothing and is ignored.
            const auto row = cell->qv_tableReply->indexPathForRowAtPoint(r.locationInView(cell->qv_tableReply.get()));
            if (row) cell->didSelectRow(*cell->qv_tableReply, *row);
        });
        qv_tableReply->addGestureRecognizer(tapRow);
    }

    // Made once and kept. It shows when layoutCommentArea sets it as the table's footer.
    moreLabel = std::make_shared<platform::Label>(Rect(0, 0, qv_tableReply->frame().width(), kMoreFooterHeight));
    moreLabel->setTextAlignment(platform::TextAlignment::Center);
    moreLabel->setFont(Font::systemFont(13));
    moreLabel->setTextColor(kNameColor);
    moreLabel->setText(localized("ZP_SeeMoreComments"));
    weiboCellOnTap(*this, *moreLabel, &QV_WeiboCell::getMoreData);

    suSeparateLine = std::make_shared<platform::View>(Rect(0, 32, 2, 0));
    suSeparateLine->setBackgroundColor(kSeparateLineColor);
    qv_replyContent->addSubview(suSeparateLine);

    // Sits in the content view, not in qv_replyContent, so its position is counted from the row's
    // edge. layoutCommentArea moves it below the comments.
    locLabel = std::make_shared<platform::Label>(Rect(57, qv_replyContent->frame().maxY() + 5, W - 70, 14));
    locLabel->setFont(Font::systemFont(11));
    locLabel->setTextColor(kNameColor);
    locLabel->setHidden(true);
    root->addSubview(locLabel);
}

// Takes away what the previous post added, so a reused cell starts empty. Dropping qv_imagePlayer
// also makes a late cover callback of the old post fail its comparison.
void QV_WeiboCell::prepare() {
    // Loops over a copy, since each removal changes the container's own list. The voice bar's tap
    // view is removed as well, and layoutVoiceBar adds it back.
    for (const auto& view : std::vector<std::shared_ptr<platform::View>>(qv_imageContent->subviews()))
        view->removeFromSuperview();
    // The link lies in the content view, outside the container emptied above, so it is removed on
    // its own.
    if (expandLink) expandLink->removeFromSuperview();
    expandLink.reset();
    imageControl.reset();
    qv_imagePlayer.reset();
    // Undoes the rounding and clipping set by layoutVoiceBar, which would otherwise cut the
    // corners of the next post's pictures.
    qv_imageContent->setCornerRadius(0);
    qv_imageContent->setClipsToBounds(false);
    linesLimit_ = false;
}

// Lays out the whole row from top to bottom, each step starting where the one before ended: text,
// media or card, then comments. The steps must keep this order. A null post changes nothing and
// leaves the earlier one showing.
void QV_WeiboCell::setWeibo(const std::shared_ptr<WeiboData>& post) {
    using namespace weibocell;
    if (!post) return;
    if (!title) init();
    const double W = weiboCellScreenWidth();
    WeiboData& P = *post;
    // 1. A voice of the post shown before stops with it.
    if (weibo_ != post && qv_audioPlayer) qv_audioPlayer->qv_stop();
    // Set before any deferred work starts, because the callbacks for the text and the picture grid
    // give up when it is false.
    P.willDisplay = true;
    // Assigned before the layout helpers run, as they read the post from weibo_ and not from a
    // parameter.
    weibo_ = post;
    prepare();
    linesLimit_ = P.linesLimit;

    // 2. The author's name.
    title->setText(authorName(P));
    // 3.
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(P.userId, P.userNickName, mLogo);

    // 4. The text.
    content->QV_registerCopyAction();
    content->qv_linesLimit = P.linesLimit;
    std::weak_ptr<QV_HBCoreLabel> weakLabel = content;
    std::weak_ptr<QV_WeiboCell> weakCell = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    std::weak_ptr<WeiboData> weakPost = post;
    // The label takes the returned match at once and may get another through the callback. By then
    // the cell may have been reused, so the callback compares the post and drops a result meant
    // for a different one.
    content->setQv_match(P.getMatchData(
        [weakLabel, weakCell, weakPost](std::shared_ptr<MatchParser> parser, std::any) {
            auto label = weakLabel.lock();
            auto cell = weakCell.lock();
            auto shown = weakPost.lock();
            if (!label || !cell || !shown || !shown->willDisplay || cell->weibo() != shown) return;
            label->setQv_match(std::move(parser));
        },
        {}));

    // 5. The time and the delete button.
    time->setText(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(P.createTime)));
    Rect timeFrame = time->frame();
    // The delete button follows the time text, so its place depends on this width. A text 61.3
    // wide gives 62 + 10 = 72, and the button starts at 77.
    timeFrame.size.width = weiboCellTextWidth(time->text(), time->font()) + 10;
    time->setFrame(timeFrame);
    const double delWidth = weiboCellTextWidth(delBtn->title(), delBtn->titleLabel()->font()) + 10;
    delBtn->setFrame(Rect(timeFrame.maxX() + 5, timeFrame.y(), delWidth, timeFrame.height()));

    // 6. The location.
    locLabel->setText(P.location);
    locLabel->setHidden(P.location.empty());
    // The comment table is made as tall as its content and scrolls along with the feed; scrolling
    // of its own would compete with that.
    qv_tableReply->setScrollEnabled(false);

    // 7. The text frame and its expand link.
    double e = 0;
    // The link appears when the text has more lines than the limit allows, say 9 against 6. It
    // stays once the text is expanded, with the title for folding it again.
    if (P.numberOfLineLimit < P.numberOfLinesTotal) {
        expandLink = std::make_shared<platform::Button>();
        expandLink->setTag(kExpandLinkTag);
        expandLink->setTitleColor(kNameColor);
        expandLink->setTitleColor(Color::lightGrayColor(), ControlState::Highlighted);
        expandLink->titleLabel()->setFont(Font::systemFont(15));
        // The inset of 16 on the right is added to the link's width below: a title 48 wide gives
        // 64, while one 20 wide stays at the minimum of 50.
        expandLink->setTitleEdgeInsets(platform::EdgeInsets{0, 0, 0, 16});
        expandLink->addTarget(platform::ControlEvent::TouchUpInside, [weakCell](platform::Control&) {
            if (auto cell = weakCell.lock()) cell->limitAction();
        });
        const std::string linkTitle = localized(P.linesLimit ? "Quvo_WeiboCell_AllText" : "Quvo_WeiboCell_Stop");
        expandLink->setTitle(linkTitle);
        content->setFrame(Rect(57, 42, W - 20, P.linesLimit ? P.heightOflimit : P.height));
        // 50 wide, or as wide as a longer title needs ("Full text").
        const double linkWidth =
            std::max(50.0, platform::TextLayout::measure(linkTitle, Font::systemFont(15), 0).width + 16);
        expandLink->setFrame(Rect(57, content->frame().maxY() + 6, linkWidth, 20));
        contentView()->addSubview(expandLink);
        // getHeightByContent adds the same constant for an extended text, so the two have to
        // change together.
        e = kExpandLinkSpace;
    } else {
        content->setFrame(Rect(57, 42, W - 20, P.height));
    }
    // A text 60 high starting at 42 ends at 102, which puts the media at 107 without a link. The
    // cards further down use the same position.
    const double mediaY = content->frame().maxY() + e + 5;

    // 8. The media.
    if (P.isVideo()) {
        layoutVideoCover(mediaY);
    } else if (!P.audios.empty()) {
        layoutVoiceBar(mediaY);
    } else {
        layoutImageGrid(mediaY);
    }

    // 9. The link card.
    if (P.type == WeiboData::kTypeLink) {
        shareView->setFrame(Rect(57, mediaY, W - 100, kShareCardHeight));
        shareView->setHidden(false);
        shareTitle->setText(P.sdkTitle);
        const auto placeholder = weiboCellImage("appLogo");
        if (FileInfo::isWebAddress(P.sdkIcon))
            UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(shareIcon, P.sdkIcon, HBImageLayoutNormal,
                                                                           placeholder);
        else
            shareIcon->setImage(placeholder);
    } else {
        // The frame is emptied as well as hidden, since layoutCommentArea adds up the heights of
        // both cards without asking whether they show.
        shareView->setFrame(Rect());
        shareView->setHidden(true);
    }

    // 10. The file card.
    if (P.type == WeiboData::kTypeFile) {
        fileView->setFrame(Rect(57, mediaY, W - 100, kFileCardHeight));
        fileView->setHidden(false);
        // A file post without files gets an empty entry, which leads to the dashes as title and
        // the icon for unknown types.
        const ObjUrlData file = P.files.empty() ? ObjUrlData() : P.files.front();
        const std::string name = fileCardTitle(file);
        qv_fileTitleLabel->setText(name.empty() ? "--.--" : name);
        QV_ZPSearchFileLog_QVCell::setFileType(*typeView, fileTypeWithExt(mediaExtension(name)));
    } else {
        fileView->setFrame(Rect());
        fileView->setHidden(true);
    }

    // 11. to 13. The comment area.
    layoutCommentArea();

    // 14.
    qv_btnReply->setEnabled(!P.local);
    // Last, so that the rows are built for the new post and in a table that already has its final
    // size.
    qv_tableReply->reloadData();
}

// The user's own posts carry the name in the record. For others the remark name comes first, then
// the friend's nickname, and the record's name is used when there is no friend row.
std::string QV_WeiboCell::authorName(const WeiboData& post) const {
    if (post.userId == QV_ZPUserObject::sharedUserInstance()->userId) return post.userNickName;
    const auto row = post.friendOf(post.userId);
    if (!row) return post.userNickName;
    // friendOf reads a remark of "(null)" and the like as none.
    return row->remarkName.empty() ? row->userNickname : row->remarkName;
}

void QV_WeiboCell::layoutImageGrid(double y) {
    const WeiboData& P = *weibo_;
    Rect frame(57, y, weiboCellScreenWidth() - 70, P.imageHeight);
    // The hidden container keeps its y with a height of 0, because layoutCommentArea measures from
    // its lower edge even when nothing is shown.
    if (P.imageHeight == 0) {
        frame.size.height = 0;
        qv_imageContent->setFrame(frame);
        qv_imageContent->setHidden(true);
        return;
    }
    qv_imageContent->setFrame(frame);
    qv_imageContent->setHidden(false);
    // The grid is made a main-loop turn later, so configuring the row does
    // not wait for it; it is dropped when the row shows another post by then.
    std::weak_ptr<QV_WeiboCell> weakCell = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    std::weak_ptr<WeiboData> weakPost = weibo_;
    platform::RunLoop::main().post([weakCell, weakPost] {
        auto cell = weakCell.lock();
        auto post = weakPost.lock();
        if (!cell || !post || !post->willDisplay || cell->weibo() != post) return;
        cell->makeImageGrid();
    });
}

// Runs from the deferred call in layoutImageGrid, after it has checked the post. The tiles and the
// zoomed pictures come from the same list, so a tile's index fits both.
void QV_WeiboCell::makeImageGrid() {
    auto grid = std::make_shared<QV_HBShowImageControl>(qv_imageContent->bounds());
    grid->qv_controller = controller;
    grid->qv_larges = weibo_->larges;
    // The delegate is set before the pictures are handed over, because the grid reports through it
    // once its tiles exist.
    grid->delegate = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    grid->QV_setImagesFileStr(weibo_->larges);
    imageControl = grid;
    qv_imageContent->addSubview(grid);
}

void QV_WeiboCell::layoutVoiceBar(double y) {
    using namespace weibocell;
    WeiboData& P = *weibo_;
    if (!qv_audioPlayer) {
        qv_audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(qv_imageContent, Rect(), true);
        qv_audioPlayer->setQv_isOpenProximityMonitoring(true);
    }
    ObjUrlData& clip = P.audios.front();
    // A missing or negative length becomes 1 in the record itself, so the bar shows at least one
    // second.
    if (clip.timeLen <= 0) clip.timeLen = 1;
    const double W = weiboCellScreenWidth();
    qv_imageContent->setFrame(Rect(57, y, W - 70, kVoiceBarHeight));
    qv_imageContent->setHidden(false);
    qv_imageContent->setCornerRadius(3);
    qv_imageContent->setClipsToBounds(true);
    // Needed on each layout, since prepare has emptied the container.
    qv_imageContent->addSubview(qv_audioPlayer->qv_tapView);
    const auto seconds = static_cast<int64_t>(clip.timeLen);
    qv_audioPlayer->setQv_frame(Rect(0, 0, voiceBarWidth(seconds, W), kVoiceBarHeight));
    // Voice plays only from a web address.
    qv_audioPlayer->setQv_audioFile(clip.hasWebUrl() ? clip.url : std::string());
    qv_audioPlayer->setQv_timeLen(seconds);
    qv_audioPlayer->qv_timeLenView->setTextColor(Color::darkGrayColor());
    qv_audioPlayer->qv_tapView->setBackgroundColor(kFileCardColor);
}

// Puts a cover into the media container and leaves the first frame and the play button to
// coverDidLoad. The cover's alpha change is switched off.
void QV_WeiboCell::layoutVideoCover(double y) {
    WeiboData& P = *weibo_;
    const double W = weiboCellScreenWidth();
    qv_imageContent->setFrame(Rect(57, y, W - 70, P.imageHeight));
    qv_imageContent->setHidden(false);
    auto cover = std::make_shared<QV_ZPImageView>(Rect(0, 0, 67.5, 120));
    cover->qv_changeAlpha = false;
    qv_imagePlayer = cover;
    qv_imageContent->addSubview(cover);

    std::string coverUrl;
    if (!P.larges.empty() && P.larges.front().hasWebUrl()) coverUrl = P.larges.front().url;
    // The author's avatar stands in when the post has no picture at all. If the first picture
    // exists but has no web address, the cover address stays empty.
    if (coverUrl.empty() && P.larges.empty()) coverUrl = ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId(P.userId);
    const auto placeholder = weiboCellImage("avatar_normal");
    std::weak_ptr<QV_WeiboCell> weakCell = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    std::weak_ptr<WeiboData> weakPost = weibo_;
    std::weak_ptr<QV_ZPImageView> weakCover = cover;
    // A cover that could not be loaded still gets the video's first frame
    // and the play button: the video plays without one.
    UIImageView_ZIDadaCache::setCoverImage(cover, coverUrl, placeholder, [weakCell, weakPost, weakCover] {
        auto cell = weakCell.lock();
        auto post = weakPost.lock();
        auto view = weakCover.lock();
        // The same post may have been laid out again in the meantime, with a new cover view, so
        // the view is compared as well as the post.
        if (!cell || !post || !view || cell->weibo() != post || cell->qv_imagePlayer != view) return;
        cell->coverDidLoad();
    });
}

// Expects weibo_ and qv_imagePlayer to be set, which the callback in layoutVideoCover has checked.
void QV_WeiboCell::coverDidLoad() {
    qv_imagePlayer->setContentMode(platform::ImageContentMode::AspectFit);
    if (!weibo_->isVideo()) return;
    // The first frame and the play button only for a video at a web address.
    const auto video = weibo_->getMediaURL();
    // The front of the list is read after isVideo has held and an address was found, so the post
    // is known to be a video by then.
    if (!video || !weibo_->videos.front().hasWebUrl()) return;
    FileInfo::getFullFirstImageFromVideo(*video, qv_imagePlayer);
    auto play = std::make_shared<platform::Button>();
    play->setBackgroundImage(weiboCellImage("playvideo"));
    const Rect coverFrame = qv_imagePlayer->bounds();
    // Centred on the cover: at 67.5 by 120 the button of 35 starts at 16.25 and 42.5.
    play->setFrame(Rect((coverFrame.width() - 35) / 2, (coverFrame.height() - 35) / 2, 35, 35));
    std::weak_ptr<QV_WeiboCell> weakCell = std::static_pointer_cast<QV_WeiboCell>(shared_from_this());
    play->addTarget(platform::ControlEvent::TouchUpInside, [weakCell](platform::Control&) {
        if (auto cell = weakCell.lock()) cell->showTheVideo();
    });
    // A button inside the cover can be tapped just while the cover itself accepts touches.
    qv_imagePlayer->setUserInteractionEnabled(true);
    qv_imagePlayer->addSubview(play);
}

// Arranges the action buttons for the post's owner and writes the counts. It needs setWeibo to
// have run, otherwise it does nothing.
void QV_WeiboCell::setupData() {
    if (!weibo_ || !qv_btnLike) return;
    const double W = weiboCellScreenWidth();
    const bool mine = weibo_->userId == QV_ZPUserObject::sharedUserInstance()->userId;
    // The user's own posts have no report button, so the others move right into its place: at a
    // width of 375 collect starts at 275 instead of 240. Both branches set every frame, because a
    // reused cell may come from the other kind of post.
    if (mine) {
        qv_btnCollection->setFrame(Rect(W - 100, 0, 25, 25));
        qv_btnReport->setHidden(true);
        qv_btnReply->setFrame(Rect(qv_btnCollection->frame().x() - 50, 1, 50, 25));
        qv_btnLike->setFrame(Rect(qv_btnReply->frame().x() - 50, 1, 50, 25));
    } else {
        qv_btnReport->setHidden(false);
        qv_btnReport->setFrame(Rect(W - 100, 1, 25, 25));
        qv_btnCollection->setFrame(Rect(qv_btnReport->frame().x() - 35, 0, 25, 25));
        qv_btnReply->setFrame(Rect(qv_btnCollection->frame().x() - 50, 1, 50, 25));
        qv_btnLike->setFrame(Rect(qv_btnReply->frame().x() - 50, 1, 50, 25));
    }
    writeCounts();
}

// Reads weibo_ without a test, so callers check it first.
void QV_WeiboCell::writeCounts() {
    qv_btnLike->setTitle(getMaxValue(weibo_->praiseCount));
    qv_btnReply->setTitle(getMaxValue(weibo_->commentCount));
}

// Changes the flag and the button's look; the post's record and its count are left as they are.
void QV_WeiboCell::setIsPraise(bool praise) {
    isPraise_ = praise;
    if (qv_btnLike) qv_btnLike->setSelected(praise);
}

void QV_WeiboCell::setIsCollect(bool collect) {
    isCollect_ = collect;
    if (qv_btnCollection) qv_btnCollection->setSelected(collect);
}

// Reloads this one row through the feed table, so its height is worked out again along with its
// content. The tag serves as the row number and is checked against the table, which may have fewer
// rows by now.
void QV_WeiboCell::refresh() {
    auto table = qv_tableViewP.lock();
    if (!table) return;
    const platform::IndexPath row{0, tag()};
    if (row.row < 0 || row.row >= table->numberOfRows(0)) return;
    table->beginUpdates();
    table->reloadRows({row});
    table->endUpdates();
}

void QV_WeiboCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    if (!qv_tableReply || !suSeparateLine) return;
    // Brings the table's content size up to date before it is read; an older value would belong to
    // earlier comments.
    qv_tableReply->layoutIfNeeded();
    const double contentHeight = qv_tableReply->contentSize().height;
    // An empty table leaves the line at the height layoutCommentArea gave it.
    if (contentHeight == 0) return;
    Rect line = suSeparateLine->frame();
    line.size.height = contentHeight;
    suSeparateLine->setFrame(line);
}

// Predicts from the record alone what setWeibo will draw, so it works before a cell exists. A
// change to the spacing there needs one here, or rows would overlap or leave gaps. Text 60 high
// with no pictures, cards, location or comments gives 60 + 80 = 140.
float QV_WeiboCell::getHeightByContent(const WeiboData& post) {
    using namespace weibocell;
    float T = post.height;
    // Replaces the plain text height by the folded or full one and adds the room for the link.
    if (post.shouldExtend) T = (post.linesLimit ? post.heightOflimit : post.height) + kExpandLinkSpace;
    if (!post.location.empty()) T += 15;
    const bool voice = post.type == WeiboData::kTypeVoice;
    const float media = voice ? post.imageHeight : post.imageHeight + 80;
    // A file post's card is drawn taller than its record's file box.
    const float file = post.type == WeiboData::kTypeFile && post.fileHeight > 0
                           ? std::max(post.fileHeight, static_cast<float>(kFileCardHeight))
                           : post.fileHeight;
    // Likes alone are enough for a comment area, since they are drawn as the table's header.
    const bool commentArea = !post.local && (!post.replys.empty() || !post.praises.empty());
    if (!commentArea) return T + media + file + post.shareHeight;
    const float footer = showsMoreFooter(post) ? static_cast<float>(kMoreFooterHeight) : 0.0F;
    return T + media + 6 + post.replyHeight + footer + file + post.shareHeight;
}

// 99 is written in full and 100 becomes "99+", which keeps the title within the button's fixed
// width.
std::string QV_WeiboCell::getMaxValue(int count) { return count >= 100 ? "99+" : std::to_string(count); }

// Maps an extension to the number setFileType takes to pick the card's picture. "docx" gives 6
// like "doc"; an unknown or empty extension gives 9, so a new kind needs an entry in the table.
int QV_WeiboCell::fileTypeWithExt(const std::string& ext) {
    struct Kind {
        const char* ext;
        int type;
    };
    static constexpr Kind kKinds[] = {
        {"jpg", 1}, {"jpeg", 1}, {"png", 1}, {"gif", 1}, {"bmp", 1}, {"amr", 2}, {"mp3", 2}, {"wav", 2},
        {"mp4", 3}, {"mov", 3},  {"ppt", 4}, {"pptx", 4}, {"xls", 5}, {"xlsx", 5}, {"doc", 6}, {"docx", 6},
        {"zip", 7}, {"rar", 7},  {"txt", 8}, {"pdf", 10},
    };
    for (const auto& kind : kKinds)
        if (ext == kind.ext) return kind.type;
    return 9;
}

// ---- taps --------------------------------------------------------------------------------------

void QV_WeiboCell::fileUrlCopy() {
    // The host is held weakly, so a tap that comes after it has gone does nothing.
    if (auto host = controller.lock(); host && weibo_) host->fileAction(weibo_);
}

void QV_WeiboCell::delBtnAction() {
    if (auto host = controller.lock(); host && weibo_) host->delBtnAction(weibo_);
}

void QV_WeiboCell::qv_btnReplyTapped(platform::Button& button) {
    // The titles are brought in line with the record before the host handles the tap. What the tap
    // means is left to the host, which gets the button and its tag.
    if (weibo_) writeCounts();
    if (auto host = controller.lock()) host->btnReplyActionWithCell(button, *this);
}

void QV_WeiboCell::shareUrlAction() {
    // Goes to the delegate, not to the controller that handles file cards and deletion.
    if (auto d = delegate.lock(); d && weibo_) d->QV_WeiboCellShareUrlActionWithUrl(*this, weibo_->sdkUrl, weibo_->sdkTitle);
}

void QV_WeiboCell::showTheVideo() {
    if (auto d = delegate.lock()) d->QV_WeiboCellClickVideoWithIndex(*this, tag());
}

void QV_WeiboCell::startAudioPlay() {
    // The container's recognizer also fires for pictures and videos, so the post must have a voice
    // clip for the player to switch.
    if (qv_audioPlayer && weibo_ && !weibo_->audios.empty()) qv_audioPlayer->qv_switch();
}

void QV_WeiboCell::limitAction() {
    if (!weibo_) return;
    // The state is kept in the record, not in the cell, so the text stays open or folded when the
    // row scrolls away and returns. The refresh then lays out the row and its height from it.
    weibo_->linesLimit = !weibo_->linesLimit;
    refresh();
}

void QV_WeiboCell::actionUser() {
    // The system account has no profile page to open.
    if (!weibo_ || weibo_->userId == weibocell::kSystemAccount) return;
    // Emptied first, so the cell holds on to the latest profile page and not to each one opened
    // before.
    userPool_.clear();
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = weibo_->userId;
    profile->qv_fromAddType = weibocell::kProfileFromFeed;
    profile->init();
    userPool_.push_back(profile);
    ZPNavigation::push(profile);
}

// ---- the label and the grid ------------------------------------------------------------------

void QV_WeiboCell::coreLabelLinkClick(QV_HBCoreLabel&, const std::string& link) {
    // Sent as a notification, so the cell need not know who opens the link.
    platform::post(zpfeedcell::kCellTouchUrlNotification, link);
}

void QV_WeiboCell::coreLabelPhoneClick(QV_HBCoreLabel&, const std::string& link) {
    platform::post(zpfeedcell::kCellTouchPhoneNotification, link);
}

void QV_WeiboCell::QV_showImageControlFinishLoad(QV_HBShowImageControl& control) {
    // The container was sized from the record's imageHeight; it now takes the height the grid
    // really has. The control passed in is used because imageControl may not be set yet when the
    // grid reports during makeImageGrid.
    Rect frame = qv_imageContent->frame();
    frame.size.height = control.frame().height();
    qv_imageContent->setFrame(frame);
}
