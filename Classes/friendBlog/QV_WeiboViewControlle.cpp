/*
 * Shows a scrolling list of posts: one user's feed, or a single post when isDetail is set. Both
 * user and isDetail have to be set before init, because the title, the bar and the table's top
 * edge are settled from them once. Requests start in QV_getServerData and come back through
 * pageReply to takePage, which fills datas, the list that the row methods index. Notifications
 * about changes made elsewhere edit that list or read it again. The flags quietReload_,
 * firstPageAgain_ and _isLoading keep overlapping reads from disturbing each other, so the order
 * in which they are set and cleared matters.
 */
#include "QV_WeiboViewControlle.h"

#include "AppDelegateState.h"
#include "Application.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "QV_HBShowImageControl.h"
#include "QV_SkinManage.h"
#include "QV_WeiboCellNotifications.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TypedNotification.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "ZPFeedStyle.h"
#include "Window.h"
#include "ZPAccountNotifications.h"
#include "ZPAppShellNotifications.h"
#include "ZPBlogRemind.h"
#include "ZPChatNotifications.h"
#include "ZPEndpoints.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPTableView.h"
#include "ZPTextView.h"

#include <algorithm>
#include <utility>

namespace {

// The test is strict: a status bar of exactly 20 points gives the 64-point bar, one of 44 points
// the 88-point bar. buildBar uses the same test to move its title and buttons down by the same 24
// points.
bool weiboVcTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }
double weiboVcBarHeight() { return weiboVcTallStatusBar() ? 88 : 64; }

// The id of the last post serves as the paging cursor. An empty list or a null last entry gives an
// empty id, the same value that stands for the first page in getLastMessageId.
std::string weiboVcLastMessageId(const std::vector<std::shared_ptr<WeiboData>>& datas) {
    return datas.empty() || !datas.back() ? std::string() : datas.back()->messageId;
}

} // namespace

QV_WeiboViewControlle::QV_WeiboViewControlle() : QV_ZPTableViewController(kScreenDefaults) {}
QV_WeiboViewControlle::~QV_WeiboViewControlle() = default;

// Compares ids rather than pointers, so a separately loaded object for the signed-in user still
// counts. With no user, nobody signed in or an empty id the answer is false, so two empty ids
// never match.
bool QV_WeiboViewControlle::isMyFeed() const {
    const auto& me = ZPServer::sharedServer().myself;
    return user && me && !user->userId.empty() && user->userId == me->userId;
}

// A url can be non-empty and still count as missing for ZPIsMissing, so both tests have to pass
// before showCoverUrl fetches it. Otherwise the large avatar takes the cover's place.
bool QV_WeiboViewControlle::isUsableCoverUrl(const std::string& url) {
    return !url.empty() && !ZPIsMissing(std::optional<std::string>(url));
}

// Without a user set beforehand, the screen becomes the signed-in user's own feed.
void QV_WeiboViewControlle::init() {
    if (!user) user = ZPServer::sharedServer().myself;
    setTitle(localized(isDetail ? "ZP_Detail" : "ZP_LifeCircle"));
    // My own circle offers the camera at the top right. (The detail says
    // its post is gone once the server has answered.)
    if (!isDetail) setEmptyText("ZPEmpty_Feed", isMyFeed() ? "ZPEmpty_FeedHint" : nullptr);
    // In detail mode the table starts below the opaque bar, at 64 or 88 points. In the feed it
    // starts at 0, so the cover runs up behind the transparent bar.
    qv_heightHeader = isDetail ? static_cast<int32_t>(weiboVcBarHeight()) : 0;
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    isFrom = 0;
    wait = QV_ZPProgressIndicator::sharedInstance();
    qv_replyDataTemp = std::make_shared<WeiboReplyData>();
    // The state above has to be in place before view() is first asked for, since viewDidLoad and
    // the methods it calls read user, isDetail and the header and footer heights.
    datas.clear();
    (void)view();
}

void QV_WeiboViewControlle::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    // The pull-up comes with a full page; detail mode never pages.
    setQv_isShowFooterPull(false);
    buildBar();
    buildCommentInput();

    qv_addObserver(zpaccount::kUpdateUserNotification, [this](const auto&) { updateUserNotif(); });
    qv_addObserver(zpsession::kBlogRemindNotification, [this](const auto&) { remindNotif(); });
    qv_addObserver(zpserver::kFeedChangedNotification, [this](const ZPFeedChange& change) { feedChanged(change); });
    qv_addObserver(zpfeedcell::kCellTouchUrlNotification, [this](const std::string& url) { cellTouchUrl(url); });
    qv_addObserver(zpfeedcell::kCellTouchPhoneNotification, [this](const std::string& number) { cellTouchPhone(number); });
    // Stops sound in the rows when the application leaves the foreground. A row without a cell
    // gives a null pointer and is passed over.
    qv_addObserver(zpappshell::kApplicationDidEnterBackground, [this] {
        if (!tableView) return;
        for (int row = 0; row < static_cast<int>(datas.size()); ++row)
            if (auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(tableView->cellForRowAtIndexPath({0, row})))
                if (cell->qv_audioPlayer) cell->qv_audioPlayer->qv_stop();
    });
    // Back to the feed from other windows or the background: what changed
    // meanwhile (a friend's post, a deletion, a reply made elsewhere) shows.
    qv_addObserver(zpappshell::kApplicationWillEnterForeground, [this] { ownerReturned(); });
    qv_addObserver(platform::kWindowDidBecomeKeyNotification, [this](const platform::Notification&) { ownerReturned(); });
    qv_addObserver(platform::kKeyboardWillShowNotification,
                   [this](const platform::Notification& n) { keyboardWillShow(n); });
    // The keyboard can be closed by other means than this screen's own methods; the input goes
    // away with it then too.
    qv_addObserver(platform::kKeyboardWillHideNotification, [this](const platform::Notification&) {
        hideCommentInput();
    });

    // Read before the header is built, because buildTableHeader takes the count and the front
    // entry from this array.
    remindArray = ZPBlogRemind::sharedInstance().doFetchUnread();
    if (!isDetail) buildTableHeader();
    // buildTableHeader has set the badge once already; this sets it again after
    // kBadgeAgainSeconds. The weak pointer lets the screen be closed in the meantime, in which
    // case the delayed call does nothing.
    if (!isDetail && !remindArray.empty() && !isNotShowRemind) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().postAfter(kBadgeAgainSeconds, [weak] {
            if (auto self = weak.lock()) static_cast<QV_WeiboViewControlle&>(*self).setDiscoverBadge();
        });
    }
    // The profile is asked for alongside the first page. Its answer goes to userAnswered, which
    // supplies the cover, and showsLoadingFor keeps this request from raising the indicator.
    if (user)
        ZPServer::sharedServer().getUser(user->userId,
                                         feedReply().onOk([this](const nlohmann::json& dict) { userAnswered(dict); }));
    QV_scrollToPageUp();
}

// ---- the bar ------------------------------------------------------------------------------------

void QV_WeiboViewControlle::buildBar() {
    // The bar starts in its look for lying over the cover: clear background, shade image, white
    // icons, title and line hidden. updateBarForOffset later switches it to white and back.
    const double width = view()->bounds().width();
    const double screenWidth = platform::Screen::width();
    const bool tall = weiboVcTallStatusBar();
    const double barHeight = weiboVcBarHeight();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The screen owns the bar and the bar owns its buttons, so a strong pointer in a button's
    // handler would form a cycle that keeps the screen alive. The weak pointer is locked at the
    // moment of the tap, and a tap after the screen has gone gets null and is ignored.
    auto self = [weak]() -> QV_WeiboViewControlle* {
        auto screen = weak.lock();
        return screen ? static_cast<QV_WeiboViewControlle*>(screen.get()) : nullptr;
    };

    view_bar = std::make_shared<platform::View>(platform::Rect(0, 0, width, barHeight));
    view_bar->setBackgroundColor(platform::Color::clearColor());
    bar_bgImageV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, barHeight));
    bar_bgImageV->setImage(QV_SkinManage::imageNamed(kBarShadeImage));
    bar_bgImageV->setContentMode(platform::ImageContentMode::ScaleToFill);
    view_bar->addSubview(bar_bgImageV);

    titleL = std::make_shared<ZPLabel>(platform::Rect(40, tall ? 56 : 32, width - 80, 20));
    titleL->setText(title());
    titleL->setTextAlignment(platform::TextAlignment::Center);
    titleL->setTextColor(UIFactory::sharedUIFactory().navigatorTitleColor);
    titleL->setFont(UIFactory::sharedUIFactory().navigatorTitleFont());
    titleL->setHidden(true);
    view_bar->addSubview(titleL);

    bar_leftBtn = std::make_shared<platform::Button>(platform::Rect(4, tall ? 46 : 22, 40, 40));
    bar_leftBtn->setImage(QV_SkinManage::imageNamed(kWhiteBackImage));
    bar_leftBtn->setTitleColor(platform::Color::whiteColor());
    bar_leftBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    bar_leftBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->actionQuit();
    });
    view_bar->addSubview(bar_leftBtn);

    // Lies just under the bar's own frame, at 64 to 64.5 points for the lower bar. Clipping
    // view_bar to its bounds would therefore make the line disappear.
    separateLine = std::make_shared<platform::View>(platform::Rect(0, barHeight, screenWidth, 0.5));
    separateLine->setBackgroundColor(platform::Color::rgba(219 / 255.0, 224 / 255.0, 232 / 255.0));
    separateLine->setHidden(true);
    view_bar->addSubview(separateLine);

    // The camera exists only on the signed-in user's own feed. Elsewhere bar_rightBtn stays null,
    // which is why updateBarForOffset tests it.
    if (!isDetail && isMyFeed()) {
        bar_rightBtn = std::make_shared<platform::Button>(platform::Rect(screenWidth - 38, tall ? 52 : 28, 28, 28));
        bar_rightBtn->setImage(QV_SkinManage::imageNamed(kWhiteCameraImage));
        bar_rightBtn->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
            if (auto* screen = self()) screen->composeMenu();
        });
        view_bar->addSubview(bar_rightBtn);
    }
    view()->addSubview(view_bar);

    // A detail has no cover behind the bar, so the white look is set here once and for good;
    // updateBarForOffset returns early in this mode.
    if (isDetail) {
        titleL->setHidden(false);
        separateLine->setHidden(false);
        view_bar->setBackgroundColor(platform::Color::whiteColor());
        bar_bgImageV->setHidden(true);
        bar_leftBtn->setImage(QV_SkinManage::imageNamed(kDarkBackImage));
        barWhite_ = true;
    }
}

// The point of change is a share of the view's height plus a fixed extra. Every property is set
// for both looks on each call, so it doesn't matter in which direction the list was scrolled or
// how often this runs.
void QV_WeiboViewControlle::updateBarForOffset(double y) {
    if (isDetail || !view_bar) return;
    const double h = view()->bounds().height();
    const bool white = y >= kBarSwitchShare * h + kBarSwitchExtra;
    barWhite_ = white;
    view_bar->setBackgroundColor(white ? platform::Color::whiteColor() : platform::Color::clearColor());
    bar_bgImageV->setHidden(white);
    separateLine->setHidden(!white);
    titleL->setHidden(!white);
    bar_leftBtn->setImage(QV_SkinManage::imageNamed(white ? kDarkBackImage : kWhiteBackImage));
    if (bar_rightBtn) bar_rightBtn->setImage(QV_SkinManage::imageNamed(white ? kBlueCameraImage : kWhiteCameraImage));
    // The status bar style belongs to the whole application, not to this screen, so
    // viewWillDisappear has to put it back to Default.
    platform::Application::shared().setStatusBarStyle(white ? platform::StatusBarStyle::Default
                                                            : platform::StatusBarStyle::LightContent);
}

void QV_WeiboViewControlle::scrollViewDidScroll(platform::ScrollView& scrollView) {
    updateBarForOffset(scrollView.contentOffset().y);
}

void QV_WeiboViewControlle::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    // Has to be true before ownerReturned is called below, which does nothing while the screen
    // counts as covered.
    onScreen_ = true;
    if (!isDetail && tableView) {
        // The negative top inset pulls the content up so that part of the square cover stays out
        // of sight until the list is pulled down. On a screen 375 points wide that is 375 / 5 *
        // 1.8 = 135 points.
        tableView->setContentInset(platform::EdgeInsets{-(platform::Screen::width() / 5 * 1.8), 0, 49, 0});
        // viewWillDisappear has reset the status bar style, so the look that fits the current
        // scroll position is applied again here.
        updateBarForOffset(tableView->contentOffset().y);
    }
    // Back from a screen opened over it.
    if (appeared_) ownerReturned();
    // Set after the test, so the first appearance does not count as a return: viewDidLoad has
    // already asked for the first page by then.
    appeared_ = true;
}

void QV_WeiboViewControlle::viewWillDisappear(bool animated) {
    QV_ZPTableViewController::viewWillDisappear(animated);
    // While this is false, ownerReturned reads nothing and keyboardWillShow leaves the bar alone,
    // so notifications raised on behalf of other screens have no effect through them.
    onScreen_ = false;
    // The cancel notification goes out only if a video was opened from here, and clearing the flag
    // keeps the next disappearance from sending it again.
    if (videoOpened_) {
        platform::post(zpchat::kCancelVideoPlayNotification);
        videoOpened_ = false;
    }
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
}

// ---- the table header ---------------------------------------------------------------------------

void QV_WeiboViewControlle::setDiscoverBadge() {
    // Without a tab index there is nowhere to put a badge. The count is read afresh from
    // ZPBlogRemind instead of from remindArray, so the delayed call in viewDidLoad shows the
    // number valid at that time; with nothing unread the text handed over is "0".
    const auto index = AppDelegateState::findTabIndex();
    if (!index) return;
    AppDelegateState::setMainTabBadge(*index, std::to_string(ZPBlogRemind::sharedInstance().countUnread()));
}

// Builds the whole header anew on each call and replaces the former one, so it can run again
// whenever the user or the reminders change. Views added later lie above earlier ones, which is
// how the avatar's button wins over the cover's button where the two overlap.
void QV_WeiboViewControlle::buildTableHeader() {
    if (isDetail || !tableView) return;
    setDiscoverBadge();
    const double w = platform::Screen::width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak]() -> QV_WeiboViewControlle* {
        auto screen = weak.lock();
        return screen ? static_cast<QV_WeiboViewControlle*>(screen.get()) : nullptr;
    };
    // The cover is a square of the screen's width, with a white strip of 40 points below it. For w
    // = 375 the header is 415 high; the avatar frame starts at x 289, y 335 and ends at 415, flush
    // with the bottom. The name label spans x 128 to 278 and y 335 to 365, so its white text still
    // lies on the cover.
    double height = w + 40;
    qv_headerView = std::make_shared<platform::View>(platform::Rect(0, 0, w, height));
    qv_headerView->setBackgroundColor(platform::Color::whiteColor());

    qv_coverImageView = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, w, w));
    qv_coverImageView->setBackgroundColor(platform::Color::lightGrayColor());
    qv_coverImageView->setClipsToBounds(true);
    qv_coverImageView->setContentMode(platform::ImageContentMode::AspectFill);
    qv_headerView->addSubview(qv_coverImageView);
    qv_coverButton = std::make_shared<platform::Button>(platform::Rect(0, 0, w, w));
    qv_coverButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->coverTapped();
    });
    qv_headerView->addSubview(qv_coverButton);
    // Needs qv_coverImageView to exist already, as showCoverUrl returns without doing anything
    // when it is null.
    showTopImage();

    const double radius = UIFactory::sharedUIFactory().headViewCornerRadius;
    qv_avatarFrame = std::make_shared<platform::View>(platform::Rect(w - 86, w - 40, 80, 80));
    qv_avatarFrame->setBackgroundColor(platform::Color::white(254 / 255.0));
    qv_avatarFrame->setCornerRadius(radius);
    qv_avatarFrame->setBorderColor(platform::Color::whiteColor());
    qv_avatarFrame->setBorderWidth(4);
    qv_avatarImageView = std::make_shared<QV_ZPImageView>(platform::Rect(2, 2, 74, 74));
    qv_avatarImageView->setCornerRadius(radius);
    qv_avatarImageView->setClipsToBounds(true);
    qv_avatarFrame->addSubview(qv_avatarImageView);
    auto avatarTap = std::make_shared<platform::Button>(platform::Rect(0, 0, 80, 80));
    avatarTap->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* screen = self()) screen->avatarTapped();
    });
    qv_avatarFrame->addSubview(avatarTap);
    if (user)
        ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(user->userId, user->userNickname,
                                                                          qv_avatarImageView);
    qv_headerView->addSubview(qv_avatarFrame);

    const platform::Rect avatar = qv_avatarFrame->frame();
    qv_nameLabel = std::make_shared<platform::Label>(platform::Rect(avatar.x() - 161, avatar.y(), 150, 30));
    qv_nameLabel->setFont(platform::Font::named("PingFangSC-Semibold", 17));
    qv_nameLabel->setTextColor(platform::Color::whiteColor());
    qv_nameLabel->setTextAlignment(platform::TextAlignment::Right);
    qv_nameLabel->setText(user ? user->userNickname : std::string());
    qv_headerView->addSubview(qv_nameLabel);

    // On a rebuild these still point to views of the former header. They are dropped first, so
    // that they stay null if there is no reminder to show this time.
    qv_remindButton.reset();
    qv_remindAvatar.reset();
    qv_remindLabel.reset();
    if (!remindArray.empty() && remindArray.front()) {
        // The header grows before the button is placed, because the button's top is counted from
        // the new bottom edge: it starts 50 points above it and, being 38 high, ends 12 points
        // above it.
        height += kRemindExtraHeight;
        qv_headerView->setFrame(platform::Rect(0, 0, w, height));
        qv_remindButton = std::make_shared<platform::Button>(platform::Rect((w - 140) / 2, height - 50, 140, 38));
        qv_remindButton->setBackgroundColor(platform::Color::white(0.2));
        qv_remindButton->setCornerRadius(19);
        qv_remindButton->setClipsToBounds(true);
        qv_remindButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
            if (auto* screen = self()) screen->reminderButtonTapped();
        });
        const auto& newest = *remindArray.front();
        qv_remindAvatar = std::make_shared<QV_ZPImageView>(platform::Rect(5, 4, 30, 30));
        qv_remindAvatar->setCornerRadius(15);
        qv_remindAvatar->setClipsToBounds(true);
        // The picture and the label lie on top of the button, so both must refuse touches for a
        // tap on them to reach the button.
        qv_remindAvatar->setUserInteractionEnabled(false);
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(
            newest.fromUserId.value_or(""), newest.fromUserName.value_or(""), qv_remindAvatar);
        qv_remindButton->addSubview(qv_remindAvatar);
        // The text starts after the left margin, the picture and a gap, at 45. Its width is then
        // 140 - 10 - 45 = 85, so it ends at 130 and leaves 10 points free at the button's right
        // edge.
        const double labelX = 5 + 30 + 10;
        qv_remindLabel = std::make_shared<platform::Label>(platform::Rect(labelX, 0, 140 - 10 - labelX, 38));
        qv_remindLabel->setFont(platform::Font::systemFont(16));
        qv_remindLabel->setTextColor(platform::Color::whiteColor());
        qv_remindLabel->setTextAlignment(platform::TextAlignment::Center);
        qv_remindLabel->setUserInteractionEnabled(false);
        qv_remindLabel->setText(std::to_string(remindArray.size()) + localized("ZP_PieceNewMessage"));
        qv_remindButton->addSubview(qv_remindLabel);
        qv_headerView->addSubview(qv_remindButton);
    }
    // Handed over last, once the height including the reminder strip is final, since the table
    // lays its rows out below the header by the height it finds.
    tableView->setTableHeaderView(qv_headerView);
}

// With neither a usable url nor a user the image view keeps what it shows.
void QV_WeiboViewControlle::showCoverUrl(const std::string& url) {
    if (!qv_coverImageView) return;
    if (isUsableCoverUrl(url)) {
        ZPServer::sharedServer().avatars().QV_getImageWithUrl(url, qv_coverImageView);
    } else if (user) {
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(user->userId, user->userNickname,
                                                                          qv_coverImageView);
    }
}

// isFirstGoin turns true when the profile has been answered. From then on topImageUrl holds the
// server's value and the stored one is no longer read over it.
void QV_WeiboViewControlle::showTopImage() {
    // The stored cover is the signed-in user's own: another person's feed
    // shows his own cover once his profile has come, the avatar until then.
    if (isMyFeed() && !isFirstGoin)
        topImageUrl = platform::UserDefaults::standard().string(zpblog::kFeedCoverDefaultsKey).value_or("");
    showCoverUrl(topImageUrl);
}

// The array is refreshed first, because the header is built from it. Unlike ownerReturned, this
// goes back to the first page even while a comment is being written, and QV_scrollToPageUp closes
// the input.
void QV_WeiboViewControlle::remindNotif() {
    remindArray = ZPBlogRemind::sharedInstance().doFetchUnread();
    if (!remindArray.empty() && !isNotShowRemind)
        buildTableHeader();
    else
        showTopImage();
    QV_scrollToPageUp();
}

void QV_WeiboViewControlle::updateUserNotif() {
    // The header, then the first page again, replacing the list: asking
    // for "the current page" under the last-id rule would append the next
    // older page instead.
    buildTableHeader();
    QV_scrollToPageUp();
}

// ---- paging -------------------------------------------------------------------------------------

std::string QV_WeiboViewControlle::getLastMessageId() const {
    // On page 0 the cursor is empty even if datas still holds posts, because the old list stays
    // until the reply arrives. On a later page with 20 posts held, the id of the twentieth is sent
    // and the reply continues after it.
    return _page > 0 ? weiboVcLastMessageId(datas) : std::string();
}

void QV_WeiboViewControlle::QV_scrollToPageUp() {
    // Besides closing the input this restores the table's frame, so the reload starts from the
    // normal layout.
    hideCommentInput();
    QV_ZPTableViewController::QV_scrollToPageUp();
}

// Marks the screen as loading before either request goes out, because ownerReturned relies on the
// flag to avoid a second read.
void QV_WeiboViewControlle::QV_getServerData() {
    _isLoading = true;
    if (isDetail) {
        // No request goes out without an id, so no reply would ever end the loading state; it has
        // to be ended here.
        if (qv_detailMsgId.empty()) {
            QV_stopLoading();
            return;
        }
        ZPServer::sharedServer().blog().QV_getMessageWithMsgIdToView(qv_detailMsgId, pageReply(true));
        return;
    }
    ZPServer::sharedServer().blog().QV_getMessageWithMsgIdMessageIdToView(0, getLastMessageId(), pageReply(false));
}

// Prepares posts before the table sees them: the heights for pictures, replies and boxes are
// worked out once and stored on the post. Posts that reach datas without passing through here
// would lack them. Null entries are skipped.
void QV_WeiboViewControlle::loadWeboData(const std::vector<std::shared_ptr<WeiboData>>& posts) {
    // Friend names are read once for the page, not once per row.
    auto names = WeiboFriendNames::forPosts(posts);
    for (const auto& post : posts) {
        if (!post) continue;
        // All posts of the page share one set of names, assigned ahead of the setMatch calls so
        // that it is in place when they run.
        post->friendNames = names;
        post->setMatch(nullptr);
        post->setMatch();
        post->linesLimit = true;
        post->imageHeight = QV_HBShowImageControl::QV_heightForFileStr(post->smalls);
        post->replyHeight = static_cast<float>(post->heightForReply());
        if (post->type == WeiboData::kTypeFile) post->fileHeight = WeiboData::kFileBoxHeight;
        if (post->type == WeiboData::kTypeLink) post->shareHeight = WeiboData::kShareBoxHeight;
    }
}

// Takes either a list of posts in array or, for a single-post request, one post in dict. The old
// list is given up only now, so it stays visible while the request is out.
void QV_WeiboViewControlle::takePage(const nlohmann::json& dict, const nlohmann::json& array, bool isGet) {
    const size_t count = array.is_array() ? array.size() : 0;
    // Counts the raw entries, before those that are no objects are dropped, so a bad entry in a
    // full page doesn't end the paging. A count equal to the threshold does not offer another
    // page.
    if (!isDetail) setQv_isShowFooterPull(count > kFullPageThreshold);
    if (isDetail) setEmptyText("ZP_FriendCircleDeleted");
    // Page 0 replaces and later pages append. With 12 posts held and 10 arriving, the list ends up
    // with 10 on page 0 and with 22 on a later page.
    if (_page == 0) datas.clear();
    std::vector<std::shared_ptr<WeiboData>> page;
    if (array.is_array()) {
        for (const auto& item : array) {
            if (!item.is_object()) {
                ZPLOG_WARN("friend circle: a list entry that is no post; dropped");
                continue;
            }
            auto post = std::make_shared<WeiboData>();
            post->QV_getDataFromDict(item);
            page.push_back(post);
        }
    } else if (isGet && dict.is_object() && !dict.empty()) {
        // One post; an empty success means it is gone or may not be seen.
        auto post = std::make_shared<WeiboData>();
        post->QV_getDataFromDict(dict);
        page.push_back(post);
    }
    if (!page.empty()) {
        loadWeboData(page);
        datas.insert(datas.end(), page.begin(), page.end());
    }
    // Needed for an empty page as well: datas may just have been cleared, and the table must not
    // go on with rows that no longer exist.
    if (tableView) tableView->reloadData();
}

// feedReply asks this at the start of a request. The profile request and a quiet reload run
// without the indicator; other paths show it.
bool QV_WeiboViewControlle::showsLoadingFor(const std::string& path) const {
    return path != zpendpoints::kUserGet && !quietReload_;
}

// Reached from the foreground notification, the key window notification and viewWillAppear, which
// can come close together for a single return. The first call sets the loading flag, and the
// others stop at the test for it.
void QV_WeiboViewControlle::ownerReturned() {
    // Only the first page is read again: pages further down stay as they
    // are, and a comment being written is not taken away.
    if (!onScreen_ || _isLoading || _page != 0) return;
    if (qv_inputBar && !qv_inputBar->isHidden()) return;
    // Has to be set before the request is built, because pageReply copies the flag at that moment.
    quietReload_ = true;
    QV_scrollToPageUp();
    // If no request is under way, no reply will come to clear the flag. Left set, it would make
    // the next ordinary load silent.
    if (!_isLoading) quietReload_ = false;
}

// ---- changes made elsewhere ---------------------------------------------------------------------

void QV_WeiboViewControlle::feedChanged(const ZPFeedChange& change) {
    // What this screen asked for it has shown already.
    const std::weak_ptr<const void> mine = weak_from_this();
    // Compares who owns the two pointers: if neither comes before the other, they share an owner
    // and the change was caused by this screen. An empty change.by belongs to no one, so such a
    // change is handled as somebody else's.
    if (!change.by.owner_before(mine) && !mine.owner_before(change.by)) return;
    using Kind = ZPFeedChange::Kind;
    switch (change.kind) {
    case Kind::PostDeleted: removePost(change.messageId); break;
    case Kind::PostAdded:
        if (!isDetail && isMyFeed()) {
            // A page already out was asked before the post existed: the
            // first page is asked again once it has come.
            if (QV_isLoading()) firstPageAgain_ = true;
            else QV_scrollToPageUp();
        }
        break;
    case Kind::PostChanged:
        // A changed post is asked for only if it is in the list; for others no request is made.
        if (std::any_of(datas.begin(), datas.end(),
                        [&](const auto& post) { return post && post->messageId == change.messageId; }))
            reloadPost(change.messageId);
        break;
    }
}

// An unknown id leaves both list and table alone. The string passed in must not be the one inside
// the post being removed, because it is compared again after the erase.
void QV_WeiboViewControlle::removePost(const std::string& messageId) {
    const auto at = std::find_if(datas.begin(), datas.end(),
                                 [&](const auto& post) { return post && post->messageId == messageId; });
    if (at == datas.end()) return;
    datas.erase(at);
    // The selected post and its cell are let go together, so that a later action doesn't work on a
    // post that has left the list.
    if (qv_selectWeiboData && qv_selectWeiboData->messageId == messageId) {
        qv_selectWeiboData.reset();
        qv_selectQV_WeiboCell.reset();
    }
    if (tableView) tableView->reloadData();
}

// Builds on reply() rather than pageReply(), so the loading state, the page number and the quiet
// flag stay untouched and it can run beside a page request.
void QV_WeiboViewControlle::reloadPost(const std::string& messageId) {
    // Read in the background: no indicator, and a failure keeps the row.
    const auto quiet = [] { return 0; };
    ZPServer::sharedServer().blog().QV_getMessageWithMsgIdToView(
        messageId, reply().onFail(quiet).onError(quiet).onOk([this, messageId](const nlohmann::json& dict) {
            // A success without content means the post is gone, so its row goes too.
            if (!dict.is_object() || dict.empty()) {
                removePost(messageId);
                return;
            }
            auto fresh = std::make_shared<WeiboData>();
            fresh->QV_getDataFromDict(dict);
            loadWeboData({fresh});
            // The list is searched again when the answer arrives, since it may have been replaced
            // in the meantime. If the post is no longer there, the fresh copy is simply dropped.
            for (auto& post : datas) {
                if (!post || post->messageId != messageId) continue;
                // The selection is compared by pointer, so this has to happen before the entry is
                // overwritten. It moves the selection to the new object along with the list.
                if (qv_selectWeiboData == post) qv_selectWeiboData = fresh;
                post = fresh;
            }
            if (tableView) tableView->reloadData();
        }));
}

// The common handlers for this screen's requests: the indicator at the start, and the end of
// waiting and loading on failure. What happens on success is left to the caller's onOk.
ZPReplyBuilder QV_WeiboViewControlle::feedReply() {
    using Request = ZPReply::Request;
    const auto failed = [this] {
        stopWaiting();
        QV_stopLoading();
        return 1;
    };
    return reply()
        .onStart([this](const Request& request) {
            if (request && showsLoadingFor(request->action)) startWaiting();
        })
        .onFail(failed)
        .onError(failed);
}

ZPReplyBuilder QV_WeiboViewControlle::pageReply(bool isGet) {
    // A reading of its own fails silently: the list keeps what it had.
    const bool quiet = quietReload_;
    const auto failed = [this, quiet] {
        quietReload_ = false;
        stopWaiting();
        QV_stopLoading();
        // Tests and clears the flag in one step, before the repeat starts, so one new post leads
        // to one repeat and not to a chain of them. It follows QV_stopLoading because the failed
        // request has to be over before the next begins.
        if (std::exchange(firstPageAgain_, false)) QV_scrollToPageUp();
        return quiet ? 0 : 1;
    };
    return feedReply().onFail(failed).onError(failed).onOk([this, isGet](const nlohmann::json& dict,
                                                                         const nlohmann::json& array) {
        quietReload_ = false;
        stopWaiting();
        QV_stopLoading();
        // takePage reads _page to choose between replacing and appending, so the received page
        // goes in before the line below sends the list back to the first page.
        takePage(dict, array, isGet);
        if (std::exchange(firstPageAgain_, false)) QV_scrollToPageUp();
    });
}

// Only the first answer is used. Later ones return at once, so the cover is not set twice.
void QV_WeiboViewControlle::userAnswered(const nlohmann::json& dict) {
    if (isFirstGoin) return;
    isFirstGoin = true;
    // An answer that is no object, or one without the key, ends up as an empty url; showCoverUrl
    // then falls back to the avatar.
    topImageUrl = ZPStringOrEmpty(dict.is_object() ? dict.value("msgBackGroundUrl", nlohmann::json()) : nullptr);
    if (ZPIsMissing(std::optional<std::string>(topImageUrl))) topImageUrl.clear();
    // The key is not tied to a user id, so storing another person's cover would make it appear on
    // the user's own feed. An empty url is stored as well, so a cover that the server no longer
    // has does not come back from the defaults.
    if (isMyFeed()) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.set(zpblog::kFeedCoverDefaultsKey, topImageUrl);
        defaults.synchronize();
    }
    showCoverUrl(topImageUrl);
}

// ---- rows ---------------------------------------------------------------------------------------

int QV_WeiboViewControlle::numberOfRows(platform::TableView&, int) { return static_cast<int>(datas.size()); }

std::shared_ptr<platform::TableViewCell> QV_WeiboViewControlle::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_WeiboCell>(table.dequeueReusableCell(QV_WeiboCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<QV_WeiboCell>();
        cell->init();
        if (tableView) tableView->QV_addToPool(cell);
    }
    // For a row without a post the cell is returned unfilled instead of null, and heightForRow
    // gives such a row a height of 0.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(datas.size()) || !datas[indexPath.row]) return cell;
    const auto& post = datas[static_cast<size_t>(indexPath.row)];
    auto self = std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this());
    // A reused cell still carries the links, row number and post of its former row. They are all
    // assigned again, and before setupData, which comes last so that it finds them in place.
    cell->delegate = std::static_pointer_cast<QV_WeiboCellDelegate>(self);
    cell->controller = self;
    cell->qv_tableViewP = std::static_pointer_cast<platform::TableView>(table.shared_from_this());
    cell->setTag(indexPath.row);
    cell->setIsPraise(post->isPraise);
    cell->setIsCollect(post->isCollect);
    cell->setWeibo(post);
    cell->setupData();
    const auto& me = ZPServer::sharedServer().myself;
    // Set in both directions, because a reused cell may have belonged to a post by someone else.
    // With nobody signed in the button is hidden on every row.
    if (cell->delBtn) cell->delBtn->setHidden(!me || post->userId != me->userId);

    const double rowHeight = heightForRow(table, indexPath);
    // Looked up by its tag, so a reused cell keeps its one line instead of gaining another. The
    // frame is still set each time, as rows differ in height: in a row of 200 points the line lies
    // at 199.5.
    auto separator = cell->contentView()->viewWithTag(kSeparatorTag);
    if (!separator) {
        separator = std::make_shared<platform::View>();
        separator->setTag(kSeparatorTag);
        separator->setBackgroundColor(platform::Color::white(0.9));
        cell->contentView()->addSubview(separator);
    }
    separator->setFrame(platform::Rect(0, rowHeight - 0.5, platform::Screen::width(), 0.5));
    QV_doAutoScroll(indexPath);
    return cell;
}

// The content's height plus a fixed gap. cellForRow uses the same value to put the separator at
// the very bottom, below the gap.
double QV_WeiboViewControlle::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(datas.size()) || !datas[indexPath.row]) return 0;
    return QV_WeiboCell::getHeightByContent(*datas[static_cast<size_t>(indexPath.row)]) + kRowGap;
}

void QV_WeiboViewControlle::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    hideCommentInput();
}

// The row is given by number, and the list may have shrunk since that number was assigned, so one
// outside the list is ignored. The height passed in plays no part.
void QV_WeiboViewControlle::setupTableViewHeight(float, int row) {
    if (tableView && row >= 0 && row < static_cast<int>(datas.size())) tableView->QV_reloadRow(row, 0);
}

// ---- the comment input --------------------------------------------------------------------------

void QV_WeiboViewControlle::buildCommentInput() {
    // The input bar lies inside a transparent button that covers the screen, so a tap beside the
    // bar closes the input instead of reaching the list. Both start hidden.
    const double w = platform::Screen::width();
    const double h = platform::Screen::height();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    clearBackGround = std::make_shared<platform::Button>(platform::Rect(0, 0, w, h));
    clearBackGround->setBackgroundColor(platform::Color::clearColor());
    clearBackGround->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_WeiboViewControlle&>(*self).hideCommentInput();
    });
    clearBackGround->setHidden(true);
    // The top of 200 is provisional. The first hideCommentInput, reached at the end of
    // viewDidLoad, moves the bar to its place, and keyboardWillShow moves it again.
    qv_inputBar = std::make_shared<platform::View>(platform::Rect(0, 200, w, kInputBarHeight));
    qv_inputBar->setBackgroundColor(platform::Color::whiteColor());
    qv_inputBar->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleTopMargin);
    // The field ends at 5 + (w - 10 - button - gap), which is w - 5 - button - gap. The send
    // button starts at w - 5 - button, so exactly kSendButtonGap lies between them.
    qv_inputView = ZPTextView::initWithFrame(
        platform::Rect(5, 0, w - 10 - kSendButtonWidth - kSendButtonGap, kInputBarHeight));
    qv_inputView->setAutoresizingMask(platform::kFlexibleWidth);
    qv_inputView->setBackgroundColor(platform::Color::whiteColor());
    qv_inputView->setBorderWidth(0.5);
    qv_inputView->setBorderColor(platform::Color::rgba(230 / 255.0, 230 / 255.0, 231 / 255.0));
    qv_inputView->setQv_placeHolder(localized("ZPAlert_InputSomething"));
    auto self = std::static_pointer_cast<QV_WeiboViewControlle>(shared_from_this());
    qv_inputView->setDidTouch({self, &QV_WeiboViewControlle::onInputText});
    qv_inputBar->addSubview(qv_inputView);
    // The send button beside the input, for a pointer as for the return key.
    qv_sendButton = std::make_shared<platform::Button>(
        platform::Rect(w - 5 - kSendButtonWidth, 2, kSendButtonWidth, kInputBarHeight - 4));
    // When the bar gets wider, the field takes up the extra width and the button keeps its
    // distance from the right edge.
    qv_sendButton->setAutoresizingMask(platform::kFlexibleLeftMargin);
    qv_sendButton->setTitle(localized("ZP_Send"));
    qv_sendButton->setTitleColor(platform::Color::whiteColor());
    qv_sendButton->titleLabel()->setFont(platform::Font::systemFont(14));
    // The title is localized; a longer word is made smaller instead of being cut off.
    qv_sendButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    qv_sendButton->setBackgroundColor(ZPFeedStyle::kFeedNameBlue);
    qv_sendButton->setCornerRadius(4);
    qv_sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) {
            auto& feed = static_cast<QV_WeiboViewControlle&>(*screen);
            if (feed.qv_inputView) feed.onInputText(feed.qv_inputView->text());
        }
    });
    qv_inputBar->addSubview(qv_sendButton);
    qv_inputBar->setHidden(true);
    clearBackGround->addSubview(qv_inputBar);
    view()->addSubview(clearBackGround);
}

// The placeholder is set on every call, because one from an earlier comment would otherwise
// remain. A missing or empty one gives the general text.
void QV_WeiboViewControlle::QV_doShowAddMyCustomComment(const std::optional<std::string>& placeholder) {
    if (!qv_inputView) return;
    qv_inputView->setQv_placeHolder(placeholder && !placeholder->empty() ? *placeholder
                                                                         : localized("ZPAlert_InputSomething"));
    // The bar is a child of this view, so both have to be shown for it to be seen.
    clearBackGround->setHidden(false);
    qv_inputBar->setHidden(false);
    view()->bringSubviewToFront(clearBackGround);
    // Comes last: it brings up the keyboard, and keyboardWillShow ignores the notification while
    // the bar is still hidden.
    qv_inputView->becomeFirstResponder();
}

double QV_WeiboViewControlle::inputBarTop(double keyboardHeight) {
    // On the keyboard, or without one (a hardware keyboard) above the
    // screen's bottom inset; within the view either way.
    const double height = view()->bounds().height();
    const double bottom = keyboardHeight > 0 ? platform::Screen::height() - keyboardHeight
                                             : height - platform::Screen::current().safeAreaInsets.bottom;
    // With screen and view 812 high, a keyboard of 336 gives a bottom edge of 476; without a
    // keyboard and with an inset of 34 it is 778. In a view only 700 high, a keyboard of 50 would
    // give 762, so the edge is held at 700. The bar's height is then taken off to get its top.
    return std::min(bottom, height) - kInputBarHeight;
}

void QV_WeiboViewControlle::keyboardWillShow(const platform::Notification& notification) {
    // Keyboards raised for other text fields send the same notification; they are ignored while
    // this bar is hidden or the screen is covered.
    if (!onScreen_ || !qv_inputBar || qv_inputBar->isHidden()) return;
    const auto& info = notification.userInfo();
    // Stays 0 if the notification carries no frame, which inputBarTop takes to mean that no
    // keyboard is on the screen.
    double keyboard = 0;
    if (info.is_object() && info.contains("frameEnd") && info["frameEnd"].is_object())
        keyboard = info["frameEnd"].value("height", 0.0);
    const platform::Rect bar = qv_inputBar->frame();
    qv_inputBar->setFrame(platform::Rect(0, inputBarTop(keyboard), bar.width(), bar.height()));
}

void QV_WeiboViewControlle::hideCommentInput() {
    // Without this view the input has not been built yet, and qv_inputBar, used further down
    // without a test, would be null as well.
    if (!clearBackGround) return;
    // Giving up the focus closes the keyboard, whose notification calls this method again. The
    // test keeps the nested call from giving up the focus a second time.
    if (qv_inputView && qv_inputView->isFirstResponder()) qv_inputView->resignFirstResponder();
    const double width = view()->bounds().width();
    const double screenHeight = platform::Screen::height();
    // Returns the table to the space between header and footer. In detail mode on a screen of 812
    // with the 88-point bar that is 724 points; in the feed it is the full height.
    if (tableView)
        tableView->setFrame(platform::Rect(0, qv_heightHeader, width, screenHeight - qv_heightHeader - qv_heightFooter));
    // Parks the bar at its place without a keyboard, so that it is already right the next time if
    // a hardware keyboard is used and no on-screen one appears.
    qv_inputBar->setFrame(platform::Rect(0, inputBarTop(0), width, kInputBarHeight));
    qv_inputBar->setHidden(true);
    clearBackGround->setHidden(true);
}
