// A favourite's card: the views made once, the layout by the record's kind
// (text, pictures, voice, video cover, file), the name-and-time line and the
// taps handed to the list.
#include "QV_Collect_QVTableViewCell.h"

#include "QV_WeiboCell.h"
#include "QV_WeiboCellLayout.h"
#include "WeiboData.h"

#include "Button.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "MatchParser.h"
#include "QV_AudioPlayerTool.h"
#include "QV_HBCoreLabel.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "UIImageView+QV_FileType.h"
#include "UIImageView+ZIDadaCache.h"
#include "WorkerPool.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kCollectTextColor = ZPHouseStyle::kBodyText;
const Color kCollectGreyColor = Color::rgba(150 / 255.0, 150 / 255.0, 150 / 255.0);
constexpr const char* kCollectFont = "PingFangSC-Regular";

double collectScreenWidth() { return platform::Screen::width(); }
double collectEdge() { return UIFactory::sharedUIFactory().globelEdgeInset; }

} // namespace

// Makes no subviews: init() needs shared_from_this(), which works only once a shared_ptr owns the
// card.
QV_Collect_QVTableViewCell::QV_Collect_QVTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// Stops a voice that is still playing, so it does not go on after its card has gone.
QV_Collect_QVTableViewCell::~QV_Collect_QVTableViewCell() {
    if (qv_audioPlayer) qv_audioPlayer->qv_stop();
}

void QV_Collect_QVTableViewCell::init() {
    const double W = collectScreenWidth();
    const double E = collectEdge();
    auto& root = contentView();
    // The handlers below are kept by views that the card itself owns. A strong pointer in them
    // would form a cycle, and the card would never be destroyed.
    std::weak_ptr<QV_Collect_QVTableViewCell> weak = std::static_pointer_cast<QV_Collect_QVTableViewCell>(shared_from_this());
    // Ties a tap on a view to one of the card's methods, given as a member pointer. The card is
    // locked when the tap comes, so a tap after its end does nothing.
    const auto onTap = [weak](platform::View& view, void (QV_Collect_QVTableViewCell::*action)()) {
        view.setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget([weak, action](platform::GestureRecognizer& r) {
            auto self = weak.lock();
            // A recognizer can report several states for one gesture; acting on Ended alone runs
            // the action once for a tap.
            if (self && r.state() == platform::GestureRecognizer::State::Ended) (self.get()->*action)();
        });
        view.addGestureRecognizer(tap);
    };

    // The height of 40 is a start value: layoutText() sets the frame again from the record's
    // measured height.
    qv_hcLabel = std::make_shared<QV_HBCoreLabel>(Rect(kInset, kTop, W - 2 * E - 40, 40));
    qv_hcLabel->setTextColor(kCollectTextColor);
    qv_hcLabel->setFont(Font::named(kCollectFont, 15));
    qv_hcLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    qv_hcLabel->setNumberOfLines(0);
    root->addSubview(qv_hcLabel);

    qv_imageContent = std::make_shared<platform::View>(Rect(kInset, kTop, kMediaSide, kMediaSide));
    root->addSubview(qv_imageContent);
    onTap(*qv_imageContent, &QV_Collect_QVTableViewCell::voiceTapped);
    // The player starts with an empty frame and is kept for the life of the card; layoutVoice()
    // gives it its size and its clip.
    qv_audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeftIsCollect(qv_imageContent, Rect(), true, true);
    qv_audioPlayer->setQv_isOpenProximityMonitoring(true);

    qv_fileView = std::make_shared<platform::View>(Rect(kInset, kTop, W - 40, kFileRowHeight));
    qv_fileView->setBackgroundColor(Color::whiteColor());
    qv_fileView->setHidden(true);
    onTap(*qv_fileView, &QV_Collect_QVTableViewCell::fileTapped);
    qv_typeView = std::make_shared<platform::ImageView>(Rect(0, 20, 60, 60));
    qv_typeView->setCornerRadius(3);
    qv_typeView->setClipsToBounds(true);
    qv_fileView->addSubview(qv_typeView);
    const Rect icon = qv_typeView->frame();
    // Centres the 25-high title on the icon: the icon's middle is at 20 + 30 = 50, so the title
    // starts at 50 - 12.5 = 37.5. It begins 5 past the icon's right edge, at 65.
    qv_fileTitleLabel = std::make_shared<platform::Label>(
        Rect(icon.maxX() + 5, icon.midY() - 25 / 2.0, qv_fileView->frame().width() - 75, 25));
    qv_fileTitleLabel->setText("--.--");
    qv_fileTitleLabel->setFont(Font::systemFont(15));
    qv_fileTitleLabel->setTextColor(Color::blackColor());
    qv_fileTitleLabel->setBackgroundColor(Color::clearColor());
    // Cutting in the middle keeps the end of a long name in view, and with it the extension.
    qv_fileTitleLabel->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    qv_fileTitleLabel->setTextAlignment(platform::TextAlignment::Left);
    qv_fileView->addSubview(qv_fileTitleLabel);
    root->addSubview(qv_fileView);

    qv_nameAndTimeLabel = std::make_shared<platform::Label>(Rect(kInset, kTop, W - 2 * E, 15));
    qv_nameAndTimeLabel->setTextColor(kCollectGreyColor);
    qv_nameAndTimeLabel->setFont(Font::named(kCollectFont, 11));
    root->addSubview(qv_nameAndTimeLabel);

    qv_delBtn = std::make_shared<platform::Button>(Rect(W - 2 * E - 60, kTop, kDeleteSide, kDeleteSide));
    qv_delBtn->setTitle(localized("ZP_Delete"));
    qv_delBtn->setTitle(localized("ZP_Delete"), platform::ControlState::Highlighted);
    qv_delBtn->setTitleColor(kCollectGreyColor);
    qv_delBtn->titleLabel()->setFont(Font::named(kCollectFont, 11));
    qv_delBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->delBtnAction();
    });
    root->addSubview(qv_delBtn);
}

int QV_Collect_QVTableViewCell::fileTypeForName(const std::string& name) {
    std::string ext = weibocell::mediaExtension(name);
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which the bytes of a non-ASCII name can have where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return QV_WeiboCell::fileTypeWithExt(ext);
}

void QV_Collect_QVTableViewCell::setQv_weibo(const std::shared_ptr<WeiboData>& data) {
    // A null record leaves the card as it was, with its old record and layout.
    if (!data) return;
    // The text label stands for all the subviews here: if it is missing, init() has not run yet.
    // The card must already be owned by a shared_ptr at this point.
    if (!qv_hcLabel) init();
    // A voice shown before stops with its record.
    if (qv_weibo_ != data && qv_audioPlayer) qv_audioPlayer->qv_stop();
    // The late callbacks of the text and the picture grid test this flag and give up when it is
    // false, so it is set before the layout starts them.
    data->willDisplay = true;
    qv_weibo_ = data;
    // Walks a copy of the list, because removing a view changes the parent's own list during the
    // loop.
    for (const auto& view : std::vector<std::shared_ptr<platform::View>>(qv_imageContent->subviews()))
        view->removeFromSuperview();
    // Forgetting the old media views matters beyond memory: coverDidLoad() stops when a play
    // button exists, and a late cover callback is recognised by its view no longer being
    // qv_imagePlayer.
    qv_imageControl.reset();
    qv_imagePlayer.reset();
    qv_playBtn.reset();
    linesLimit = false;
    linesLimit = data->linesLimit;

    qv_hcLabel->setHidden(data->type != WeiboData::kTypeText);
    // Folds away the row left by an earlier file record. layoutFile() sets both the frame and the
    // visibility again when it is needed.
    if (data->type != WeiboData::kTypeFile || data->files.empty()) {
        qv_fileView->setFrame(Rect());
        qv_fileView->setHidden(true);
    }
    // Text and pictures are chosen by type, the rest by the first list that holds something. A
    // video record from the favourites list has no audios, so it passes the voice test and reaches
    // the cover.
    if (data->type == WeiboData::kTypeText) {
        layoutText();
    } else if (data->type == WeiboData::kTypeImages) {
        layoutImages();
    } else if (!data->audios.empty()) {
        layoutVoice();
    } else if (!data->videos.empty()) {
        layoutVideoCover();
    } else if (!data->files.empty()) {
        layoutFile();
    } else {
        // A record with nothing to show, such as one of an unknown type, still gets its name line
        // and delete button, at the top of the card.
        qv_imageContent->setHidden(true);
        placeLine(kTop, collectScreenWidth() - 2 * collectEdge());
    }
    qv_nameAndTimeLabel->setText(data->userNickName + "  " +
                                 TimeUtil::getTimeStrStyle1(static_cast<int64_t>(data->createTime)));
}

// Each layout method calls this last or once its media frame is known, since y comes from the part
// above. The button's right edge stays 20 inside the card: with a screen of 375 and an edge of 10,
// the card is 355 wide and the button runs from 295 to 335.
void QV_Collect_QVTableViewCell::placeLine(double y, double lineWidth) {
    const double W = collectScreenWidth();
    const double E = collectEdge();
    qv_nameAndTimeLabel->setFrame(Rect(kInset, y, lineWidth, 40));
    qv_delBtn->setFrame(Rect(W - 2 * E - 60, y, kDeleteSide, kDeleteSide));
}

void QV_Collect_QVTableViewCell::layoutText() {
    WeiboData& r = *qv_weibo_;
    const double W = collectScreenWidth();
    const double E = collectEdge();
    qv_imageContent->setHidden(true);
    qv_hcLabel->QV_registerCopyAction();
    qv_hcLabel->qv_linesLimit = r.linesLimit;
    // The match callback may run after the card or the record has gone. Weak pointers let it find
    // that out without keeping either alive.
    std::weak_ptr<QV_HBCoreLabel> weakLabel = qv_hcLabel;
    std::weak_ptr<WeiboData> weakData = qv_weibo_;
    // The label takes the match returned now, and the callback replaces it if a parser is
    // delivered later.
    qv_hcLabel->setQv_match(r.getMatchData(
        [weakLabel, weakData](std::shared_ptr<MatchParser> parser, std::any) {
            auto label = weakLabel.lock();
            auto shown = weakData.lock();
            if (!label || !shown || !shown->willDisplay) return;
            label->setQv_match(std::move(parser));
        },
        {}));
    // The short height applies when the text has more lines than the limit and limiting is on.
    // With a limit of 5, 12 lines give heightOflimit and 3 lines give height. The favourites list
    // turns linesLimit off, so its texts show in full.
    const double h = r.numberOfLineLimit < r.numberOfLinesTotal && r.linesLimit ? r.heightOflimit : r.height;
    qv_hcLabel->setFrame(Rect(kInset, kTop, W - 2 * E - 40, h));
    // The width ends the line where the delete button begins: 20 + (W - 2E - 80) equals the
    // button's x, W - 2E - 60. A text of height 40 puts the line at 12 + 40 + 8 = 60.
    placeLine(qv_hcLabel->frame().maxY() + kLineGap, W - 2 * E - 80);
}

void QV_Collect_QVTableViewCell::layoutImages() {
    const WeiboData& r = *qv_weibo_;
    const double W = collectScreenWidth();
    const double E = collectEdge();
    // imageHeight must have been worked out before the card is filled; the list does so in
    // prepareLayout(). Zero means no picture area, and the line moves up to the top.
    if (r.imageHeight == 0) {
        qv_imageContent->setHidden(true);
        placeLine(kTop, W - 2 * E);
        return;
    }
    // A single picture gets the fixed square of 68, while two or more take the height measured for
    // the grid.
    qv_imageContent->setFrame(Rect(kInset, kTop, kMediaSide, r.larges.size() >= 2 ? r.imageHeight : kMediaSide));
    qv_imageContent->setHidden(false);
    // The grid comes a moment later, through a worker and back, so filling
    // the card does not wait for it; dropped when the card or the record
    // has gone, or the record is no longer shown.
    std::weak_ptr<QV_Collect_QVTableViewCell> weakCell =
        std::static_pointer_cast<QV_Collect_QVTableViewCell>(shared_from_this());
    std::weak_ptr<WeiboData> weakData = qv_weibo_;
    platform::WorkerPool::shared().run([] {}, [weakCell, weakData] {
        auto cell = weakCell.lock();
        auto data = weakData.lock();
        if (!cell || !data || !data->willDisplay || cell->qv_weibo() != data) return;
        cell->makeImageGrid();
    });
    // The area's frame is already final for this layout, so the line can be placed before the grid
    // exists. For one picture it sits at 12 + 68 + 8 = 88.
    placeLine(qv_imageContent->frame().maxY() + kLineGap, W - 2 * E);
}

void QV_Collect_QVTableViewCell::makeImageGrid() {
    // The grid takes its size from the media area, so layoutImages() must have set that frame
    // first.
    auto grid = std::make_shared<QV_HBShowImageControl>(qv_imageContent->bounds());
    grid->qv_larges = qv_weibo_->larges;
    grid->qv_isCollect = true;
    // The delegate and the flags are set before the pictures are handed over, so they are in place
    // for the loading that follows.
    grid->delegate = std::static_pointer_cast<QV_Collect_QVTableViewCell>(shared_from_this());
    grid->QV_setImagesFileStr(qv_weibo_->larges);
    qv_imageControl = grid;
    qv_imageContent->addSubview(grid);
}

void QV_Collect_QVTableViewCell::layoutVoice() {
    WeiboData& r = *qv_weibo_;
    const double W = collectScreenWidth();
    const double E = collectEdge();
    ObjUrlData& clip = r.audios.front();
    // A missing or negative length becomes 1. The change is made in the record itself, so later
    // layouts of the same record see it too.
    if (clip.timeLen <= 0) clip.timeLen = 1;
    qv_imageContent->setFrame(Rect(kInset, kTop, kMediaSide, kVoiceHeight));
    qv_imageContent->setHidden(false);
    qv_audioPlayer->setQv_frame(Rect(0, 0, kVoiceWidth, kVoiceHeight));
    // Voice plays only from a web address.
    qv_audioPlayer->setQv_audioFile(clip.hasWebUrl() ? clip.url : std::string());
    qv_audioPlayer->setQv_isCollect(true);
    qv_audioPlayer->setQv_timeLen(static_cast<int64_t>(clip.timeLen));
    // The player's inner views may be absent, so each is tested before it is styled.
    if (qv_audioPlayer->qv_timeLenView) {
        qv_audioPlayer->qv_timeLenView->setTextColor(kCollectTextColor);
        qv_audioPlayer->qv_timeLenView->setFont(Font::named(kCollectFont, 15));
    }
    if (qv_audioPlayer->qv_tapView) qv_audioPlayer->qv_tapView->setBackgroundColor(Color::whiteColor());
    // With the player 45 high, the line comes at 12 + 45 + 8 = 65.
    placeLine(qv_imageContent->frame().maxY() + kLineGap, W - 2 * E);
}

void QV_Collect_QVTableViewCell::layoutVideoCover() {
    const WeiboData& r = *qv_weibo_;
    const double W = collectScreenWidth();
    const double E = collectEdge();
    qv_imageContent->setFrame(Rect(kInset, kTop, kMediaSide, kMediaSide));
    qv_imageContent->setHidden(false);
    auto cover = std::make_shared<QV_ZPImageView>(Rect(0, 0, kMediaSide, kMediaSide));
    cover->qv_changeAlpha = false;
    // Stored before the load starts, because the callback compares its view with this member and
    // would otherwise drop its own result.
    qv_imagePlayer = cover;
    qv_imageContent->addSubview(cover);
    // The cover's size is fixed, so the line does not wait for the picture.
    placeLine(qv_imageContent->frame().maxY() + kLineGap, W - 2 * E);

    // The favourites list puts a video's thumbnail in smalls and leaves larges empty, so its cards
    // take the avatar address here.
    const std::string coverUrl = !r.larges.empty()
                                     ? r.larges.front().url
                                     : ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId(r.userId);
    const auto placeholder = QV_SkinManage::imageNamed(kCoverPlaceholderImage);
    std::weak_ptr<QV_Collect_QVTableViewCell> weakCell =
        std::static_pointer_cast<QV_Collect_QVTableViewCell>(shared_from_this());
    std::weak_ptr<WeiboData> weakData = qv_weibo_;
    std::weak_ptr<QV_ZPImageView> weakCover = cover;
    // Loaded or not, the cover ends with the video's first frame and the
    // play button.
    UIImageView_ZIDadaCache::setCoverImage(cover, coverUrl, placeholder, [weakCell, weakData, weakCover] {
        auto cell = weakCell.lock();
        auto data = weakData.lock();
        auto view = weakCover.lock();
        // Both checks are needed. The record test drops a load for a card that now shows something
        // else; the view test drops one from an earlier layout of the same record, which has since
        // got a new cover.
        if (!cell || !data || !view || cell->qv_weibo() != data || cell->qv_imagePlayer != view) return;
        cell->coverDidLoad();
    });
}

void QV_Collect_QVTableViewCell::coverDidLoad() {
    // A second call for the same cover stops at the existing button, so buttons do not pile up.
    // Reading videos.front() below relies on setQv_weibo() having chosen this layout for a
    // non-empty list.
    if (!qv_weibo_->isVideo() || qv_playBtn) return;
    const auto& video = qv_weibo_->videos.front();
    // Frames are read only from a web address, never a local path a peer named.
    if (video.hasWebUrl()) FileInfo::getFullFirstImageFromVideo(video.url, qv_imagePlayer);
    // The button is added even when no frame can be read; whether the video may be played is
    // decided by the list when it is tapped.
    auto play = std::make_shared<platform::Button>();
    play->setImage(QV_SkinManage::imageNamed(kVideoPlayImage));
    const Rect bounds = qv_imagePlayer->bounds();
    // Centred on the cover, and of the same side, so it covers it fully: 34 - 34 = 0 in both
    // directions.
    play->setFrame(Rect(bounds.midX() - kMediaSide / 2, bounds.midY() - kMediaSide / 2, kMediaSide, kMediaSide));
    std::weak_ptr<QV_Collect_QVTableViewCell> weakCell =
        std::static_pointer_cast<QV_Collect_QVTableViewCell>(shared_from_this());
    play->addTarget(platform::ControlEvent::TouchUpInside, [weakCell](platform::Control&) {
        if (auto cell = weakCell.lock()) cell->playTapped();
    });
    // The button lies inside the cover and gets touches only if the cover accepts them.
    qv_imagePlayer->setUserInteractionEnabled(true);
    qv_imagePlayer->addSubview(play);
    qv_playBtn = play;
}

void QV_Collect_QVTableViewCell::layoutFile() {
    const WeiboData& r = *qv_weibo_;
    const double W = collectScreenWidth();
    const double E = collectEdge();
    qv_imageContent->setHidden(true);
    // Undoes the empty frame that setQv_weibo() gives the row for records of other kinds.
    qv_fileView->setFrame(Rect(kInset, kTop, W - 2 * E - 40, kFileRowHeight));
    qv_fileView->setHidden(false);
    const std::string name = weibocell::fileCardTitle(r.files.front());
    qv_fileTitleLabel->setText(name);
    // The icon follows the title shown, so name and icon agree.
    UIImageView_QV_FileType::setFileType(*qv_typeView, fileTypeForName(name));
    // The row ends at 12 + 100 = 112, and the line starts 12 above that, at 100, overlapping the
    // row's lower edge.
    placeLine(qv_fileView->frame().maxY() - kFileLineRise, W - 2 * E);
}

// ---- taps --------------------------------------------------------------------------------------

void QV_Collect_QVTableViewCell::delBtnAction() {
    // Hands over the record, not its index, so the list can still find it after other rows have
    // gone. Without a delegate or a record the tap does nothing.
    if (auto d = delegate.lock(); d && qv_weibo_) d->collectDelect(qv_weibo_);
}

void QV_Collect_QVTableViewCell::fileTapped() {
    if (auto d = delegate.lock(); d && qv_weibo_) d->fileAction(qv_weibo_);
}

void QV_Collect_QVTableViewCell::playTapped() {
    // Passes the place in the list, which the list sets anew whenever it fills the card and checks
    // against its range before use.
    if (auto d = delegate.lock()) d->QV_WeiboCellClickVideoWithIndex(*this, index);
}

void QV_Collect_QVTableViewCell::voiceTapped() {
    // The recognizer sits on the media area, which pictures and video covers use too. The test for
    // audios keeps taps on those from starting the player.
    if (qv_audioPlayer && qv_weibo_ && !qv_weibo_->audios.empty()) qv_audioPlayer->qv_switch();
}

void QV_Collect_QVTableViewCell::QV_showImageControlFinishLoad(QV_HBShowImageControl&) {
    qv_imageContent->setFrame(Rect(kInset, kTop, kMediaSide, kMediaSide));
}
