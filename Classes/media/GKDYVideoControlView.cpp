/*
 * Shows one video page with its caption, progress line and button column, and handles likes,
 * sharing, reports and a comment sheet. Views are made by init, filled by setQv_model and placed
 * from the bottom edge upwards. The video model is the shared state: likes and sent comments
 * change it, and their server replies are bound to it, so a late answer reaches the right video
 * even when the page shows another. The sheet and the input bar hang in the window, not in the
 * page, so this code adds and removes them itself.
 */
#include "GKDYVideoControlView.h"

#include "ActivityIndicatorView.h"
#include "AppDelegateState.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "MatchParser.h"
#include "NotificationCenter.h"
#include "ProgressView.h"
#include "QV_GKDYVideoModel.h"
#include "QV_SkinManage.h"
#include "QV_WeiboCellLayout.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPReportUser_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ReplyCell.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "TextView.h"
#include "UIImageView+ZIDadaCache.h"
#include "WeiboReplyData.h"
#include "Window.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Blog.h"
#include "ZPServer+User.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace {

// The profile screen's "from" type for a person found on a short video.
constexpr int kControlViewProfileFrom = 6;
constexpr const char* kControlViewReplyCellId = "WeiboReplyCell";
constexpr double kControlViewTitleFontSize = 13;
constexpr double kControlViewCommentFontSize = 15;
// The sheet's bottom bar and the holder's closing strip.
constexpr double kControlViewBarHeight = 49;
// 34 more than the plain bar. The text field keeps the plain height at the top of the bar, so the
// extra space lies beneath it, and layoutPage lifts the progress line by the same 34.
constexpr double kControlViewTallBarHeight = 83;

// A design unit: the screen's width over 750.
double controlViewUnit() { return platform::Screen::width() / 750.0; }
// A status bar of exactly 20 counts as the ordinary screen; the taller layout starts above that.
bool controlViewTallBar() { return platform::Screen::statusBarHeight() > 20; }

// A decimal count, never below 0; anything that is no whole number counts
// as 0.
long controlViewCount(const std::string& text) {
    // The whole text must be consumed, so a partly numeric one is not cut short: "12" gives 12,
    // while "1.2w" stops after the 1 and gives 0. An empty text, a leading space or plus sign and
    // a number too large for a long give 0 as well, and "-3" is raised to 0.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::max(0L, value) : 0;
}

// Empty while nobody is signed in, so callers can compare or store the id without testing for a
// user first.
std::string controlViewMyId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}
std::string controlViewMyName() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userNickname : std::string();
}

// The first "%ld" of a format text replaced by the number.
std::string controlViewFormatCount(const std::string& format, long count) {
    // The number goes in by text replacement rather than through a printf call, so a translation
    // without the placeholder is returned unchanged instead of misreading arguments. "%ld
    // comments" with 5 becomes "5 comments".
    std::string text = format;
    const size_t at = text.find("%ld");
    if (at == std::string::npos) return text;
    return text.replace(at, 3, std::to_string(count));
}

// The friend record's remark (empty when none) and nickname of an id.
struct ControlViewFriend {
    std::string remarkName;
    std::string nickname;
};
std::optional<ControlViewFriend> controlViewFriendOf(const std::optional<std::string>& userId) {
    // A missing id, an empty id and an id without a friend record give the same empty result, so
    // getLabelText has one case to handle for people who are not friends.
    if (!userId || userId->empty()) return std::nullopt;
    const auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(*userId);
    if (!row) return std::nullopt;
    return ControlViewFriend{row->remarkName.value_or(""), row->userNickname};
}

platform::Window* controlViewKeyWindow() {
    // The application's own window comes first; the platform's key window is the fallback, and the
    // result can still be null, which both callers check before adding a view.
    if (auto window = AppDelegateState::window()) return window.get();
    return platform::Window::keyWindow();
}

} // namespace

// ---- the column's button ------------------------------------------------------------------------

GKDYVideoItemButton::GKDYVideoItemButton() = default;

// The natural size of an icon stacked on a title without a gap: the wider of the two by the sum of
// their heights. A 40 by 40 icon over a 52 by 16 title gives 52 by 56. A missing icon counts as
// zero size. layoutPage uses the width to make room for long titles.
platform::Size GKDYVideoItemButton::sizeThatFits(platform::Size) const {
    auto* self = const_cast<GKDYVideoItemButton*>(this);
    const auto icon = self->imageView()->image();
    const platform::Size iconSize = icon ? icon->size() : platform::Size{};
    const platform::Size title = self->titleLabel()->sizeThatFits({0, 0});
    return {std::max(iconSize.width, title.width), iconSize.height + title.height};
}

void GKDYVideoItemButton::layoutSubviews() {
    // The base class lays out first, so the frames set below replace its own arrangement of icon
    // and title.
    platform::Button::layoutSubviews();
    const platform::Rect b = bounds();
    const auto icon = imageView()->image();
    const platform::Size iconSize = icon ? icon->size() : platform::Size{};
    imageView()->setFrame(platform::Rect((b.width() - iconSize.height) / 2, 0, iconSize.width, iconSize.height));
    const platform::Size title = titleLabel()->sizeThatFits({0, 0});
    // The title is held to the bottom edge while the icon stays at the top, so spare height opens
    // up between them rather than around them. Titles therefore line up at the foot of the fixed
    // button height that layoutPage gives.
    titleLabel()->setFrame(
        platform::Rect((b.width() - title.width) / 2, b.height() - title.height, title.width, title.height));
}

// ---- the page -----------------------------------------------------------------------------------

GKDYVideoControlView::GKDYVideoControlView() = default;

GKDYVideoControlView::~GKDYVideoControlView() {
    // The sheet's holder and the input bar are subviews of the window, so they would stay on
    // screen after the page is gone unless they are taken out here.
    if (commentBackView) commentBackView->removeFromSuperview();
    if (inputView) inputView->removeFromSuperview();
}

// Builds the views once the object is owned by a shared pointer. This cannot move into the
// constructor: weak_from_this gives an empty pointer there, and the tap handlers made from it
// would never find their page.
void GKDYVideoControlView::init() {
    const double u = controlViewUnit();
    setClipsToBounds(true);
    qv_coverImgView = std::make_shared<platform::ImageView>();
    qv_coverImgView->setContentMode(platform::ImageContentMode::AspectFill);
    qv_coverImgView->setClipsToBounds(true);
    addSubview(qv_coverImgView);

    std::weak_ptr<platform::View> weak = weak_from_this();
    // Wraps an action so that its handler holds the page weakly. The recognisers belong to views
    // the page owns, so a strong pointer would form a cycle and keep the page alive; with a weak
    // one, a tap after the page is gone does nothing.
    auto onTap = [weak](auto&& action) {
        return [weak, action](auto&...) {
            if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) action(*self);
        };
    };

    iconView = std::make_shared<platform::ImageView>();
    // Half of the 100-unit avatar that layoutPage places, which makes the picture a circle. The
    // two numbers have to change together: on a 375-wide screen they are 25 and 50.
    iconView->setCornerRadius(50 * u);
    iconView->setClipsToBounds(true);
    iconView->setBorderWidth(1);
    iconView->setBorderColor(platform::Color::whiteColor());
    iconView->setUserInteractionEnabled(true);
    auto iconTap = std::make_shared<platform::TapGestureRecognizer>();
    iconTap->addTarget(onTap([](GKDYVideoControlView& self) { self.iconDidClick(); }));
    iconView->addGestureRecognizer(iconTap);
    addSubview(iconView);

    buildColumn();

    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setTextColor(platform::Color::whiteColor());
    nameLabel->setFont(platform::Font::boldSystemFont(15));
    nameLabel->setUserInteractionEnabled(true);
    auto nameTap = std::make_shared<platform::TapGestureRecognizer>();
    nameTap->addTarget(onTap([](GKDYVideoControlView& self) { self.iconDidClick(); }));
    nameLabel->addGestureRecognizer(nameTap);
    addSubview(nameLabel);

    contentLabel = std::make_shared<platform::Label>();
    contentLabel->setNumberOfLines(0);
    contentLabel->setTextColor(platform::Color::whiteColor());
    contentLabel->setFont(platform::Font::systemFont(14));
    addSubview(contentLabel);

    sliderView = std::make_shared<platform::ProgressView>();
    sliderView->setTrackTintColor(platform::Color::grayColor());
    sliderView->setProgressTintColor(platform::Color::whiteColor());
    addSubview(sliderView);

    loadingView = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::White);
    loadingView->setHidesWhenStopped(true);
    addSubview(loadingView);

    playBtn = std::make_shared<platform::Button>();
    playBtn->setImage(QV_SkinManage::imageNamed("ss_icon_pause"));
    // The button is used as a picture. With interaction off, a tap on it is left to the page's own
    // recogniser, which reports it to the delegate like a tap elsewhere on the video.
    playBtn->setUserInteractionEnabled(false);
    playBtn->setHidden(true);
    addSubview(playBtn);

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(onTap([](GKDYVideoControlView& self) {
        // The delegate is held weakly and may be gone, so it is locked for the length of the call.
        auto listener = self.delegate.lock();
        if (listener) listener->controlViewDidClickSelf(self);
    }));
    addGestureRecognizer(tap);
    layoutPage();
}

void GKDYVideoControlView::buildColumn() {
    std::weak_ptr<platform::View> weak = weak_from_this();
    // Makes one column button with the shared look and ties its tap to a member function. The page
    // is locked before the call, so it cannot be destroyed while the action runs.
    auto make = [&](const char* icon, void (GKDYVideoControlView::*action)()) {
        auto button = std::make_shared<GKDYVideoItemButton>();
        button->setImage(QV_SkinManage::imageNamed(icon));
        button->titleLabel()->setFont(platform::Font::systemFont(kControlViewTitleFontSize));
        button->setTitleColor(platform::Color::whiteColor());
        button->titleLabel()->setShadow(platform::Color::blackColor(), {0.5, 1}, 0, 1);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) ((*self).*action)();
        });
        addSubview(button);
        return button;
    };
    praiseBtn = make("QV_PraiseNormal_QVIcon", &GKDYVideoControlView::praiseBtnClick);
    // With a second image for the selected state, praiseBtnClick and setQv_model change the heart
    // by setSelected alone.
    praiseBtn->setImage(QV_SkinManage::imageNamed("QV_PraiseSelect_QVIcon"), platform::ControlState::Selected);
    commentBtn = make("QV_Comment_QVIcon", &GKDYVideoControlView::commentBtnClick);
    shareBtn = make("QV_TransferToOther_Icon", &GKDYVideoControlView::shareBtnClick);
    reportBtn = make("QV_Report_QVIcon", &GKDYVideoControlView::reportBtnClick);
}

void GKDYVideoControlView::layoutSubviews() {
    platform::View::layoutSubviews();
    layoutPage();
}

// Places the views from the bottom up, each from the frame set just before it, so the order of the
// steps matters. On a 375 by 667 page with a 20-high status bar a unit is 0.5: the progress line
// ends at 647, a 34-high caption spans 598 to 632, an 18-high name 570 to 588, and the report
// button 500 to 555. The like button then starts at 265 and the avatar at 180.
void GKDYVideoControlView::layoutPage() {
    // The platform may ask for layout before init has made the views; the cover is the first one
    // created and stands for the rest, as nothing lays the page out halfway through init.
    if (!qv_coverImgView) return;
    const double u = controlViewUnit();
    const platform::Rect b = bounds();
    qv_coverImgView->setFrame(b);

    const double sliderBottom = b.height() - 40 * u - (controlViewTallBar() ? 34 : 0);
    sliderView->setFrame(platform::Rect(0, sliderBottom - 2 * u, b.width(), 2 * u));

    const double captionWidth = 504 * u;
    // The height follows the wrapped text at this fixed width, so a longer caption pushes the
    // name, the column and the avatar upwards.
    const double captionHeight = contentLabel->sizeThatFits({captionWidth, 0}).height;
    const double captionBottom = sliderBottom - 30 * u;
    contentLabel->setFrame(platform::Rect(30 * u, captionBottom - captionHeight, captionWidth, captionHeight));

    const platform::Size name = nameLabel->sizeThatFits({0, 0});
    const double nameBottom = contentLabel->frame().minY() - 20 * u;
    // The name is cut at the caption's width, which keeps a long nickname from running under the
    // button column.
    nameLabel->setFrame(platform::Rect(30 * u, nameBottom - name.height, std::min(name.width, captionWidth),
                                       name.height));

    // The column from the bottom up, each button centred on the report
    // button's middle.
    const double right = b.width() - 20 * u;
    const double buttonHeight = 110 * u;
    auto place = [&](GKDYVideoItemButton& button, double centreX, double bottom) {
        // A button is at least as wide as it is high, and a longer title widens it evenly on both
        // sides of the shared centre, so the icons stay in one line.
        const double width = std::max(buttonHeight, button.sizeThatFits({0, 0}).width);
        button.setFrame(platform::Rect(centreX - width / 2, bottom - buttonHeight, width, buttonHeight));
    };
    const double reportWidth = std::max(buttonHeight, reportBtn->sizeThatFits({0, 0}).width);
    // The report button alone sets the column's axis, with its right edge 20 units from the
    // page's. On a 375-wide page and a 55-wide button the edge is at 365 and the centre at 337.5.
    const double centreX = right - reportWidth / 2;
    place(*reportBtn, centreX, nameLabel->frame().minY() - 30 * u);
    place(*shareBtn, centreX, reportBtn->frame().minY() - 50 * u);
    place(*commentBtn, centreX, shareBtn->frame().minY() - 45 * u);
    place(*praiseBtn, centreX, commentBtn->frame().minY() - 45 * u);
    const double avatar = 100 * u;
    iconView->setFrame(platform::Rect(centreX - avatar / 2, praiseBtn->frame().minY() - 70 * u - avatar, avatar, avatar));

    const platform::Size spinner = loadingView->sizeThatFits({0, 0});
    loadingView->setFrame(platform::Rect(b.midX() - spinner.width / 2, b.midY() - spinner.height / 2, spinner.width,
                                         spinner.height));
    const auto play = playBtn->imageView()->image();
    // Without an image the button still gets a 60 by 60 frame, so it keeps a place in the middle
    // of the page.
    const platform::Size playSize = play ? play->size() : platform::Size{60, 60};
    playBtn->setFrame(platform::Rect(b.midX() - playSize.width / 2, b.midY() - playSize.height / 2, playSize.width,
                                     playSize.height));
}

// ---- showing a video ----------------------------------------------------------------------------

void GKDYVideoControlView::showColumnTitle(GKDYVideoItemButton& button, const std::string& text) {
    // Font and colour travel inside the attributed text, so they have to be given again with each
    // new title.
    platform::TextAttributes attributes;
    attributes.font = platform::Font::named("PingFangSC-Medium", kControlViewTitleFontSize);
    attributes.foregroundColor = platform::Color::whiteColor();
    button.setAttributedTitle(platform::AttributedString(text, attributes));
    button.setNeedsLayout();
}

void GKDYVideoControlView::setQv_model(const std::shared_ptr<QV_GKDYVideoModel>& model) {
    // The model is stored before the check for views, so one given before init is kept although
    // there is nothing to fill yet.
    model_ = model;
    if (!qv_coverImgView) return;
    setProgress(0);
    if (!model) return;
    UIImageView_ZIDadaCache::setImageWithURL(qv_coverImgView, model->thumbnail_url);
    const std::string portrait = model->author ? model->author->qv_portrait : std::string();
    const std::string shown = model->author ? model->author->qv_name_show : std::string();
    nameLabel->setText("@" + shown);
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(iconView, portrait, 0,
                                                                   QV_SkinManage::imageNamed("avatar_normal"));
    contentLabel->setText(model->title);
    // The count arrives as text and passes through controlViewCount, so an empty or malformed one
    // is shown as 0.
    showColumnTitle(*praiseBtn, fmt::format("{}", controlViewCount(model->agree_num)));
    showColumnTitle(*shareBtn, localized("ZP_small_share"));
    showColumnTitle(*reportBtn, localized("Quvo_ZPUserInfo_QuvoVC_Report"));
    praiseBtn->setSelected(model->isPraise);
    showCommentCounts();
    // Caption and name heights depend on the new texts, and the column stands on top of them, so
    // the whole page has to be placed again.
    setNeedsLayout();
}

std::string GKDYVideoControlView::commentsHeaderText() const {
    // Counts the comments held in the model, which are the rows of the table. The column's button
    // shows a different number, the server's total.
    const long count = model_ ? static_cast<long>(model_->replys.size()) : 0;
    return controlViewFormatCount(localized("ZP_%ldComments"), count);
}

std::string GKDYVideoControlView::commentButtonText() const {
    if (!model_) return "0";
    // Adds the comments sent from here to the total that came with the video, since that text is
    // not rewritten. With "20" from the server, 3 loaded comments and one just sent, the button
    // says 21 and the sheet's header 4.
    return std::to_string(controlViewCount(model_->comment_num) + model_->qv_commentsAdded);
}

void GKDYVideoControlView::showCommentCounts() {
    showColumnTitle(*commentBtn, commentButtonText());
    // The header label and the table exist while a sheet does, so without one the button alone is
    // refreshed.
    if (commentNum) commentNum->setText(commentsHeaderText());
    if (commentTable) commentTable->reloadData();
}

void GKDYVideoControlView::setProgress(float progress) {
    // This setter and the four after it test their view, so a player may report progress or
    // loading before init has run; such calls have no effect.
    if (sliderView) sliderView->setProgress(progress);
}
void GKDYVideoControlView::startLoading() {
    if (loadingView) loadingView->startAnimating();
}
void GKDYVideoControlView::stopLoading() {
    if (loadingView) loadingView->stopAnimating();
}
void GKDYVideoControlView::showPlayBtn() {
    if (playBtn) playBtn->setHidden(false);
}
void GKDYVideoControlView::hidePlayBtn() {
    if (playBtn) playBtn->setHidden(true);
}

// ---- the column's actions -----------------------------------------------------------------------

void GKDYVideoControlView::iconDidClick() {
    // The profile is found by the user id, so a video without one opens nothing. The name label's
    // tap comes through here too.
    if (!model_ || model_->userId.empty()) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = model_->userId;
    profile->qv_fromAddType = kControlViewProfileFrom;
    // The id and the source type are set before init, so they are in place when the screen builds
    // itself.
    profile->init();
    ZPNavigation::push(profile);
}

// Shows the new like state at once and sends the request afterwards. The old values are kept aside
// first, because the model is overwritten before the server has answered.
void GKDYVideoControlView::praiseBtnClick() {
    if (!model_) return;
    // A strong copy: model_ may point to another video by the time the answer comes, and the undo
    // has to work on the one that was tapped.
    const auto model = model_;
    const bool wasPraise = model->isPraise;
    const std::string countBefore = model->agree_num;
    const bool praise = !praiseBtn->isSelected();
    praiseBtn->setSelected(praise);
    const long count = controlViewCount(model->agree_num);
    // An unlike stops at 0, so a count that was missing or unreadable does not turn negative. From
    // "12" a like writes "13" and an unlike "11".
    model->agree_num = fmt::format("{}", praise ? count + 1 : std::max(0L, count - 1));
    model->isPraise = praise;
    showColumnTitle(*praiseBtn, model->agree_num);

    // A refused request puts back what the tap changed, while the video
    // still shows what this tap left.
    std::weak_ptr<platform::View> weak = weak_from_this();
    const std::string shownAfter = model->agree_num;
    auto undo = [weak, model, wasPraise, countBefore, praise, shownAfter]() {
        // A later tap has precedence over an earlier failure. If "12" became "13" by a like and
        // "12" again by an unlike, the failed like finds the flag no longer set and leaves the
        // model alone.
        if (model->isPraise != praise || model->agree_num != shownAfter) return;
        model->isPraise = wasPraise;
        model->agree_num = countBefore;
        auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock());
        // The model is put right in either case; the button is touched when the page still shows
        // this video, as it would otherwise change the next video's like.
        if (self && self->model_ == model && self->praiseBtn) {
            self->praiseBtn->setSelected(wasPraise);
            self->showColumnTitle(*self->praiseBtn, fmt::format("{}", controlViewCount(countBefore)));
        }
    };
    // The reply's owner is the model: the request is answered even when
    // the page has been reused for another video meanwhile.
    auto reply = zpreply(model).onFail([undo] {
        undo();
        return 1;
    });
    // A refusal and a request error arrive through separate callbacks, and both must undo the tap
    // or the like would stay shown without having been taken.
    reply.onError([undo] {
        undo();
        return 1;
    });
    if (praise)
        ZPServer::sharedServer().blog().QV_addPraiseWithMsgId(model->msgId, reply);
    else
        ZPServer::sharedServer().blog().QV_delPraiseWithMsgId(model->msgId, reply);
}

void GKDYVideoControlView::shareBtnClick() {
    // The link is the whole content of the forwarded message, so without one there is nothing to
    // send.
    if (!model_ || model_->video_url.empty()) return;
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->setTimeSend(platform::wallNow());
    message->fromUserId = controlViewMyId();
    message->fromUserName = controlViewMyName();
    message->type = QV_ZPMessageObject::kTypeVideo;
    message->isRead = 0;
    // The same link serves as content and as file name. The message is written in the signed-in
    // user's name, not in that of the video's author.
    message->content = model_->video_url;
    message->setFileName(model_->video_url);
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->relayMsgArray = {message};
    ZPNavigation::push(picker);
}

void GKDYVideoControlView::reportBtnClick() {
    if (!model_ || model_->userId.empty()) return;
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = model_->userId;
    auto screen = std::make_shared<QV_ZPReportUser_QVVC>();
    screen->user = user;
    std::weak_ptr<platform::View> weak = weak_from_this();
    // The report screen calls back later, so the page is held weakly. The user and this callback
    // are set before init, which lets the screen find both when it builds itself.
    screen->onReport = [weak](const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId) {
        if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) self->report(reported, reasonId);
    };
    screen->init();
    ZPNavigation::push(screen);
}

void GKDYVideoControlView::report(const std::shared_ptr<QV_ZPUserObject>&, int reasonId) {
    // Checked again although the button has done so, because the model can change while the report
    // screen is open.
    if (!model_ || model_->userId.empty()) return;
    ZPServer::sharedServer().users().QV_reportUserWithToUserId(
        model_->userId, std::nullopt, std::nullopt, reasonId, zpreply(weak_from_this()).onOk([] {
            ZPServer::sharedServer().showMsg(localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess"));
        }));
}

// ---- the comment sheet --------------------------------------------------------------------------

bool GKDYVideoControlView::isCommentSheetOpen() const { return commentBackView && !commentBackView->isHidden(); }

void GKDYVideoControlView::commentBtnClick() {
    // A sheet that is sliding away still counts as open, since its holder is hidden at the end of
    // the animation. A tap during that time goes to closeCommentSheet, which ignores it.
    if (!isCommentSheetOpen())
        openCommentSheet();
    else
        closeCommentSheet();
}

// Builds a new sheet for each opening: a full-screen clear holder with a closing strip at the top
// and, below it, the dark panel with table and bar. slideSheetDown drops these views again.
void GKDYVideoControlView::openCommentSheet() {
    platform::Window* window = controlViewKeyWindow();
    if (!window) {
        ZPLOG_INFO("short video: no key window for the comment sheet");
        return;
    }
    // An earlier holder has to leave the window before its pointer is overwritten, or it would
    // stay there and cover the page with no way to reach it.
    if (commentBackView) commentBackView->removeFromSuperview();
    sheetClosing_ = false;
    // A new draft, so a reply target chosen in an earlier sheet does not carry over into this one.
    replyDataTemp = std::make_shared<WeiboReplyData>();
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    std::weak_ptr<platform::View> weak = weak_from_this();

    commentBackView = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
    commentBackView->setBackgroundColor(platform::Color::clearColor());
    auto closer = std::make_shared<platform::Button>(platform::Rect(0, 0, w, kSheetTop));
    closer->setBackgroundColor(platform::Color::clearColor());
    closer->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) self->closeCommentSheet();
    });
    commentBackView->addSubview(closer);

    const double sheetHeight = h - 190;
    // The panel starts just below the screen and the animation at the end moves it up, so its
    // height is fixed here and only its top changes.
    commentView = std::make_shared<platform::View>(platform::Rect(0, h, w, sheetHeight));
    commentView->setBackgroundColor(platform::Color::rgba(42 / 255.0, 41 / 255.0, 42 / 255.0));
    commentView->setCornerRadius(10);
    commentView->setClipsToBounds(true);
    commentBackView->addSubview(commentView);

    // The bar's height is taken off the table's. On an 812-high tall-bar screen the panel is 622
    // high, the bar 83 and the table 539, so the last row is not hidden behind the bar.
    const double barHeight = controlViewTallBar() ? kControlViewTallBarHeight : kControlViewBarHeight;
    auto bar = std::make_shared<platform::View>(platform::Rect(0, sheetHeight - barHeight, w, barHeight));
    bar->setBackgroundColor(platform::Color::rgba(1 / 255.0, 0, 2 / 255.0));
    auto barTap = std::make_shared<platform::TapGestureRecognizer>();
    barTap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) self->commentBarClick();
    });
    bar->addGestureRecognizer(barTap);
    commentTextField = std::make_shared<platform::TextField>(platform::Rect(10, 0, w - 20, kControlViewBarHeight));
    // This field is a picture of an input box. With interaction off the tap reaches the bar's
    // recogniser, and the typing happens in the separate bar that rides on the keyboard.
    commentTextField->setUserInteractionEnabled(false);
    commentTextField->setFont(platform::Font::systemFont(16));
    commentTextField->setTextColor(platform::Color::whiteColor());
    commentTextField->setPlaceholder(localized("ZP_LoveToComment"));
    commentTextField->setPlaceholderColor(platform::Color::white(0.6));
    bar->addSubview(commentTextField);
    commentView->addSubview(bar);

    commentTable = std::make_shared<platform::TableView>(platform::Rect(0, 0, w, sheetHeight - barHeight));
    commentTable->setBackgroundColor(platform::Color::clearColor());
    commentTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    commentNum = std::make_shared<platform::Label>(platform::Rect(0, 0, w, 30));
    commentNum->setTextAlignment(platform::TextAlignment::Center);
    commentNum->setTextColor(platform::Color::whiteColor());
    commentNum->setFont(platform::Font::systemFont(16));
    commentNum->setText(commentsHeaderText());
    commentTable->setTableHeaderView(commentNum);
    auto self = std::static_pointer_cast<GKDYVideoControlView>(shared_from_this());
    // Source and delegate are set before reloadData, which asks them for the rows. This page plays
    // both roles, so the table reads model_ directly.
    commentTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    commentTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    commentView->addSubview(commentTable);
    commentTable->reloadData();

    window->addSubview(commentBackView);
    // Sideways paging stops while the sheet is up, so the video under it cannot be swiped away.
    // slideSheetDown turns it on again, and a new way of closing the sheet must do so too.
    if (auto scroll = qv_scrollView.lock()) scroll->setScrollEnabled(false);
    platform::View::animate(kSheetSlideSeconds, [this, w, sheetHeight] {
        commentView->setFrame(platform::Rect(0, kSheetTop, w, sheetHeight));
    });
}

void GKDYVideoControlView::closeCommentSheet() {
    if (!commentBackView || sheetClosing_) return;
    // Closing takes two steps while the keyboard is up: the first tap ends the typing and leaves
    // the sheet open, the next one slides it down.
    if (chatTextView && chatTextView->isFirstResponder()) {
        chatTextView->resignFirstResponder();
        return;
    }
    slideSheetDown();
}

void GKDYVideoControlView::slideSheetDown() {
    // Paging comes back at the start of the slide, not at its end, so it does not depend on the
    // animation finishing.
    if (auto scroll = qv_scrollView.lock()) scroll->setScrollEnabled(true);
    // The bar leaves the window but stays in memory with its text box, so unsent text is still
    // there when the bar is next shown.
    if (inputView) inputView->removeFromSuperview();
    sheetClosing_ = true;
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    // Own copies of both views keep them alive through the animation and let its end tell this
    // sheet from a newer one.
    const auto holder = commentBackView;
    const auto sheet = commentView;
    std::weak_ptr<platform::View> weak = weak_from_this();
    platform::View::animate(
        kSheetSlideSeconds, [sheet, w, h] { sheet->setFrame(platform::Rect(0, h, w, sheet->frame().height())); },
        [weak, holder](bool) {
            holder->setHidden(true);
            holder->removeFromSuperview();
            auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock());
            // If another sheet was opened during the slide, the members belong to that one now.
            // Clearing them would leave a visible sheet that the page no longer knows.
            if (!self || self->commentBackView != holder) return;
            self->commentBackView.reset();
            self->commentView.reset();
            self->commentTable.reset();
            self->commentNum.reset();
            self->commentTextField.reset();
            self->sheetClosing_ = false;
        });
}

// ---- writing ------------------------------------------------------------------------------------

void GKDYVideoControlView::buildInputBar() {
    // Built once for the page's life. The early return also keeps the two keyboard observers below
    // from being registered twice.
    if (inputView) return;
    const double w = platform::Screen::width();
    // Parked 10 points below the screen's edge; the keyboard's notification brings it into view.
    inputView = std::make_shared<platform::View>(platform::Rect(0, platform::Screen::height() + 10, w, kInputBarHeight));
    inputView->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.6));
    inputView->setBackdropBlur(20);
    chatTextView = std::make_shared<platform::TextView>(platform::Rect(10, 5, w - 25, 39));
    chatTextView->setBackgroundColor(platform::Color::clearColor());
    chatTextView->setFont(platform::Font::systemFont(14));
    chatTextView->setTextColor(platform::Color::whiteColor());
    chatTextView->setReturnKeyType(platform::ReturnKeyType::Send);
    std::weak_ptr<platform::View> weak = weak_from_this();
    chatTextView->delegate().shouldChangeTextInRange = [weak](platform::TextView&, platform::TextRange,
                                                              const std::string& replacement) {
        // The return key arrives as a replacement that is exactly one line break; it sends the
        // comment and is kept out of the text. Pasted text that merely contains a break is let
        // through as typing.
        if (replacement != "\n") return true;
        if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) self->textViewReturn();
        return false;
    };
    chatTextView->delegate().didChange = [weak](platform::TextView&) {
        if (auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock())) self->updatePlaceholder();
    };
    inputView->addSubview(chatTextView);
    placeHolder = std::make_shared<platform::Label>(platform::Rect(4, 4, w - 33, 22));
    placeHolder->setTextColor(platform::Color::white(1, 0.7));
    placeHolder->setFont(platform::Font::systemFont(14));
    placeHolder->setText(localized("ZP_LoveToComment"));
    // The label lies on top of the text box, so it must not take the taps meant to put the cursor
    // there.
    placeHolder->setUserInteractionEnabled(false);
    chatTextView->addSubview(placeHolder);

    // The bar rides on the keyboard: above it while it is up, below the
    // screen's edge when it goes.
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(weak, platform::kKeyboardWillShowNotification, [weak](const platform::Notification& n) {
        auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock());
        // Keyboard notifications are broadcast, and other pages or screens have text boxes too.
        // Without the focus test this page's bar would move for their keyboards.
        if (!self || !self->chatTextView || !self->chatTextView->isFirstResponder()) return;
        double keyboard = 0;
        const auto& info = n.userInfo();
        if (info.is_object() && info.contains("frameEnd") && info["frameEnd"].is_object())
            keyboard = info["frameEnd"].value("height", 0.0);
        // The bar's lower edge meets the keyboard's upper one: on an 812-high screen with a
        // 300-high keyboard it ends at 512. Without a usable height in the notification, 0 is used
        // and the bar stands at the bottom of the screen.
        self->inputView->setFrame(platform::Rect(0, platform::Screen::height() - keyboard - kInputBarHeight,
                                                 platform::Screen::width(), kInputBarHeight));
    });
    center.addObserver(weak, platform::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
        auto self = std::static_pointer_cast<GKDYVideoControlView>(weak.lock());
        // Focus is not tested here, as the text box may have given it up already, and parking a
        // bar that is parked changes nothing.
        if (!self || !self->inputView) return;
        self->inputView->setFrame(
            platform::Rect(0, platform::Screen::height() + 10, platform::Screen::width(), kInputBarHeight));
    });
}

void GKDYVideoControlView::putInputBarInWindow() {
    buildInputBar();
    platform::Window* window = controlViewKeyWindow();
    if (!window) return;
    // Added when it is not in this window yet, then raised in either case: the sheet's holder may
    // have been added later and would cover the bar.
    if (inputView->superview().get() != window) window->addSubview(inputView);
    window->bringSubviewToFront(inputView);
}

void GKDYVideoControlView::focusInput() {
    // The text box may refuse focus, for one when its bar is in no window. The bar is then put
    // into the window and focus is asked for a second time. Callers must have built the bar
    // before, as chatTextView is not tested here.
    if (chatTextView->becomeFirstResponder()) return;
    putInputBarInWindow();
    chatTextView->becomeFirstResponder();
}

void GKDYVideoControlView::updatePlaceholder() {
    if (placeHolder && chatTextView) placeHolder->setHidden(chatTextView->hasText());
}

void GKDYVideoControlView::commentBarClick() {
    if (!replyDataTemp) replyDataTemp = std::make_shared<WeiboReplyData>();
    // Clearing the target turns the draft back into a plain comment after a row had been picked
    // for a reply. Text already typed stays in the box.
    replyDataTemp->toUserId.reset();
    replyDataTemp->toNickName.reset();
    putInputBarInWindow();
    placeHolder->setText(localized("ZP_LoveToComment"));
    updatePlaceholder();
    focusInput();
}

void GKDYVideoControlView::commentRowClick(int row) {
    // The row comes from a table that may lag behind the model, and the list can hold null
    // entries, so range and entry are checked before the comment is used.
    if (!model_ || row < 0 || row >= static_cast<int>(model_->replys.size()) || !model_->replys[row]) return;
    const auto& comment = *model_->replys[static_cast<size_t>(row)];
    // A missing writer id is compared as an empty one. The tip is shown before the draft is
    // touched, so an earlier reply target survives this tap.
    if (comment.userId.value_or("") == controlViewMyId()) {
        ZPMyTools::showTipView(localized("ZP_NoReplyMyself"));
        return;
    }
    if (!replyDataTemp) replyDataTemp = std::make_shared<WeiboReplyData>();
    replyDataTemp->userId = controlViewMyId();
    replyDataTemp->userNickName = controlViewMyName();
    replyDataTemp->toUserId = comment.userId;
    replyDataTemp->toNickName = comment.userNickName;
    // Makes sure the hint label exists before the next line writes to it. The bar need not be in
    // the window yet; focusInput puts it there if the text box refuses focus.
    buildInputBar();
    placeHolder->setText(localized("Quvo_WeiboCell_Reply") + comment.userNickName.value_or(""));
    updatePlaceholder();
    focusInput();
}

void GKDYVideoControlView::textViewReturn() {
    if (!chatTextView) return;
    // Read before anything changes the box, since this copy is what gets sent. A text of blanks
    // and line breaks counts as empty and is cleared, which brings the hint back.
    const std::string text = chatTextView->text();
    const bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    // The text stays in the box until the server has taken it.
    if (blank) chatTextView->setText("");
    chatTextView->resignFirstResponder();
    updatePlaceholder();
    // One comment is on its way at a time. A return pressed meanwhile just lowers the keyboard,
    // and the text stays in the box to be sent later.
    if (!blank && !sendingComment_) sendComment(text);
}

void GKDYVideoControlView::sendComment(const std::string& text) {
    if (!model_) return;
    if (!replyDataTemp) replyDataTemp = std::make_shared<WeiboReplyData>();
    // The draft already carries the reply target, if one was picked; the remaining fields are
    // filled here from the video and the signed-in user.
    replyDataTemp->type = WeiboReplyData::kTypeComment;
    replyDataTemp->messageId = model_->msgId;
    replyDataTemp->body = text;
    replyDataTemp->userId = controlViewMyId();
    replyDataTemp->userNickName = controlViewMyName();
    sendingComment_ = true;
    const auto model = model_;
    // The callback keeps this comment itself, because replyDataTemp can point to a new draft
    // before the server answers, for example after the sheet has been reopened.
    const auto comment = replyDataTemp;
    std::weak_ptr<platform::View> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<GKDYVideoControlView>(weak.lock()); };
    auto reply = zpreply(model)
                     .onOk([self, model, comment](const nlohmann::json& dict) {
                         // The video keeps its comment whatever the page
                         // shows by now.
                         if (dict.is_object()) {
                             // The id may come as a string or as a number; dump turns the number
                             // 42 into "42". With neither, the comment is still kept, without an
                             // id from the server.
                             const auto id = dict.find("commentId");
                             if (id != dict.end() && id->is_string()) comment->replyId = id->get<std::string>();
                             else if (id != dict.end() && id->is_number()) comment->replyId = id->dump();
                         }
                         comment->font = platform::Font::systemFont(kControlViewCommentFontSize);
                         comment->textColor = platform::Color::whiteColor();
                         comment->setMatch();
                         // Newest first, so the comment becomes row 0. The list and
                         // qv_commentsAdded change together, because the header counts the one and
                         // the button adds the other.
                         model->replys.insert(model->replys.begin(), comment);
                         model->qv_commentsAdded += 1;
                         // The views are refreshed when the page still shows this video. Otherwise
                         // just the sending flag is released; left set, it would block further
                         // comments from this page.
                         if (auto page = self(); page && page->model_ == model) page->commentAccepted(nlohmann::json());
                         else if (page) page->sendingComment_ = false;
                     })
                     .onFail([self] {
                         if (auto page = self()) page->commentFailed();
                         return 0;
                     });
    // Same handling as a refusal: both ways of failing have to release the sending flag, or the
    // return key would stop sending.
    reply.onError([self] {
        if (auto page = self()) page->commentFailed();
        return 0;
    });
    ZPServer::sharedServer().blog().QV_addCommentWithData(*replyDataTemp, reply);
}

void GKDYVideoControlView::commentAccepted(const nlohmann::json&) {
    sendingComment_ = false;
    if (chatTextView) chatTextView->setText("");
    if (placeHolder) placeHolder->setText(localized("ZP_LoveToComment"));
    updatePlaceholder();
    // The draft just sent is now an entry in the video's list, shared by pointer. Writing the next
    // comment into it would change that row, so a new one takes its place.
    replyDataTemp = std::make_shared<WeiboReplyData>();
    showCommentCounts();
    if (commentTable && model_ && !model_->replys.empty())
        commentTable->scrollToRow({0, static_cast<int>(model_->replys.size()) - 1},
                                  platform::TableViewScrollPosition::Bottom, true);
}

void GKDYVideoControlView::commentFailed() {
    // Text box and draft are left as they are, reply target included, so pressing return again
    // repeats the same comment.
    sendingComment_ = false;
    updatePlaceholder();
    ZPServer::sharedServer().showMsg(localized("ZP_SmallVideoCommentFailed"));
}

// ---- the comment rows ---------------------------------------------------------------------------

std::string GKDYVideoControlView::getLabelText(WeiboReplyData& comment) const {
    // Uses the title stored in the comment when there is one, else the writer's nickname. The
    // steps below replace it where a friend's remark is known.
    std::string title = comment.title ? comment.title->string() : comment.userNickName.value_or("");
    std::string laidOut;
    if (const auto match = comment.getMatch()) laidOut = match->attrString.string();
    // Two signs mark a reply: a target name, or the reply word in the laid-out text, which also
    // catches a comment whose target name is missing.
    const bool reply = (comment.toNickName && !comment.toNickName->empty()) ||
                       laidOut.find(weibocell::kChineseReplyWord) != std::string::npos;
    const auto writer = controlViewFriendOf(comment.userId);
    if (reply) {
        const auto target = controlViewFriendOf(comment.toUserId);
        const bool writerRemark = writer && !writer->remarkName.empty();
        const bool targetRemark = target && !target->remarkName.empty();
        // Without a remark on either side the title from above stands. With one, both sides are
        // worked out anew: for a writer "moon" remarked as "sis" who answers "star", not a friend,
        // replyTitle gets "sis" and "star".
        if (writerRemark || targetRemark) {
            // Each side: its remark, else its friend record's nickname,
            // else the name the comment carries.
            auto side = [](const std::optional<ControlViewFriend>& row, const std::optional<std::string>& carried) {
                if (row && !row->remarkName.empty()) return row->remarkName;
                if (row && !row->nickname.empty()) return row->nickname;
                return carried.value_or("");
            };
            title = WeiboReplyData::replyTitle(side(writer, comment.userNickName), side(target, comment.toNickName));
        }
    } else if (writer && !writer->remarkName.empty()) {
        title = writer->remarkName;
    }
    // cellForRow shows this text and heightForRow measures it, so a change of the format reaches
    // both at once.
    return title + WeiboReplyData::kTitleSeparator + comment.body.value_or("");
}

int GKDYVideoControlView::numberOfRows(platform::TableView&, int) {
    // Null entries are counted as well, which keeps row numbers equal to list positions;
    // heightForRow gives such rows no height.
    return model_ ? static_cast<int>(model_->replys.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> GKDYVideoControlView::cellForRow(platform::TableView& tableView,
                                                                         const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ReplyCell>(tableView.dequeueReusableCell(kControlViewReplyCellId));
    const double w = platform::Screen::width();
    if (!cell) {
        // Avatar and name label are added when a cell is created; a reused cell has them already,
        // and adding them again would stack copies.
        cell = std::make_shared<ReplyCell>(kControlViewReplyCellId);
        cell->icon = std::make_shared<platform::ImageView>(platform::Rect(10, 0, 40, 40));
        cell->icon->setCornerRadius(20);
        cell->icon->setClipsToBounds(true);
        cell->contentView()->addSubview(cell->icon);
        cell->name = std::make_shared<platform::Label>(platform::Rect(60, 0, w - 60, 15));
        cell->name->setTextColor(platform::Color::white(0.6));
        cell->name->setFont(platform::Font::systemFont(13));
        cell->contentView()->addSubview(cell->name);
    }
    cell->setBackgroundColor(platform::Color::clearColor());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    if (!model_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(model_->replys.size())) return cell;
    const auto& comment = model_->replys[static_cast<size_t>(indexPath.row)];
    if (!comment) return cell;
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(comment->userId.value_or(""),
                                                                       comment->userNickName.value_or(""), cell->icon);
    cell->name->setText("@" + comment->userNickName.value_or(""));
    const std::string text = getLabelText(*comment);
    // 60 points on the left for the avatar and 20 on the right. heightForRow measures with the
    // same width and font size, and the rows would clip or gape if one of them changed alone.
    const double width = w - 80;
    const auto& label = cell->label();
    label->setNumberOfLines(0);
    label->setUserInteractionEnabled(false);
    label->setFont(platform::Font::systemFont(ReplyCell::kFontSize));
    label->setTextColor(platform::Color::whiteColor());
    label->setText(text);
    if (comment->body && !comment->body->empty()) {
        const size_t at = text.find(*comment->body);
        if (at != std::string::npos) {
            // Taken after setText, so the attributes are laid over the text now in the label.
            platform::AttributedString coloured = label->attributedText();
            // The body a shade under the names: light enough to read on
            // the dark sheet.
            platform::TextAttributes body;
            body.foregroundColor = platform::Color::white(0.8);
            // find counts UTF-8 bytes, while attribute ranges count UTF-16 units, so both start
            // and length are converted. With "é: " before the body, the byte offset is 4 but the
            // range starts at 3.
            const size_t from = platform::utf16Length(std::string_view(text).substr(0, at));
            coloured.addAttributes(body, platform::TextRange{from, platform::utf16Length(*comment->body)});
            label->setAttributedText(std::move(coloured));
        }
    }
    const double textHeight = ZPXMPP::getLabelHeightWithContent(text, width, ReplyCell::kFontSize);
    platform::Rect frame = label->frame();
    frame.origin = {60, 20};
    frame.size.width = width;
    frame.size.height = textHeight + 3;
    label->setFrame(frame);
    return cell;
}

double GKDYVideoControlView::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (!model_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(model_->replys.size()) ||
        !model_->replys[static_cast<size_t>(indexPath.row)])
        return 0;
    const std::string text = getLabelText(*model_->replys[static_cast<size_t>(indexPath.row)]);
    // The 46 covers the 20 points above the label, its 3 spare points and 23 points of space
    // below. For an 18-high text the label ends at 41 and the row at 64.
    return ZPXMPP::getLabelHeightWithContent(text, platform::Screen::width() - 80, ReplyCell::kFontSize) + 46;
}

void GKDYVideoControlView::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    commentRowClick(indexPath.row);
}

void GKDYVideoControlView::scrollViewWillBeginDragging(platform::ScrollView&) {
    // The page is the table's delegate, so dragging the comments puts the keyboard away; the hide
    // notification then parks the input bar. The text typed so far stays in the box.
    if (chatTextView && chatTextView->isFirstResponder()) chatTextView->resignFirstResponder();
}
