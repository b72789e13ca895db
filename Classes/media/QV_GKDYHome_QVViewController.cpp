/*
 * Builds a full-screen home for short videos: one player page inside a paging container, with
 * back, title, shoot and topics controls laid over it. The player's pager is filled from two
 * sides, the server's first page and a list handed over by an opener, and keepsOpenersList_
 * decides which one stays. init makes the container and the controls and sends the first request;
 * a posted video sends it again. Playback follows the screen's visibility, resuming when it has
 * appeared and pausing as it leaves.
 */
#include "QV_GKDYHome_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "Color.h"
#include "Font.h"
#include "GKDYScrollView.h"
#include "GKDYVideoView.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NavigationController.h"
#include "PanGestureRecognizer.h"
#include "QV_GKDYPersonal_QVViewController.h"
#include "QV_GKDYPlayer_QVViewController.h"
#include "QV_GKDYSearch_QVViewController.h"
#include "QV_GKDYVideoModel.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRecordVideo_QVVC.h"
#include "Screen.h"
#include "UIButton+QV_Button.h"
#include "ZPSmallVideoViewController.h"
#include "ZPMediaNotifications.h"
#include "ZPNavigation.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cmath>

using platform::Rect;

namespace {

// Picks between two sets of vertical positions in init: on a status bar higher than 20 points the
// back button and the title both sit 24 points lower (29 against 5, 54 against 30).
bool gkdyHomeTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

} // namespace

QV_GKDYHome_QVViewController::QV_GKDYHome_QVViewController() = default;
QV_GKDYHome_QVViewController::~QV_GKDYHome_QVViewController() = default;

const std::shared_ptr<QV_GKDYSearch_QVViewController>& QV_GKDYHome_QVViewController::searchVC() {
    if (!searchVC_) searchVC_ = std::make_shared<QV_GKDYSearch_QVViewController>();
    return searchVC_;
}

// The type is handed over on each call, not just at creation, so a change of type reaches an
// existing player the next time it is asked for.
const std::shared_ptr<QV_GKDYPlayer_QVViewController>& QV_GKDYHome_QVViewController::qv_playerVC() {
    if (!playerVC_) playerVC_ = std::make_shared<QV_GKDYPlayer_QVViewController>();
    playerVC_->setType(type);
    return playerVC_;
}

// The label exists only once init has run; a title set earlier is kept in qv_titleStr and picked
// up there.
void QV_GKDYHome_QVViewController::setQv_titleStr(std::string title) {
    qv_titleStr = std::move(title);
    setTitle(qv_titleStr);
    if (titleLabel) titleLabel->setText(qv_titleStr);
}

// The object must already be owned by a shared_ptr, because shared_from_this is used here; calling
// this from a constructor would fail.
void QV_GKDYHome_QVViewController::init() {
    setTitle(qv_titleStr);
    const auto root = view();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    const bool tall = gkdyHomeTallStatusBar();
    // The views held by this screen keep these handlers, so a strong pointer in them would form a
    // cycle and the screen would never be freed.
    std::weak_ptr<QV_GKDYHome_QVViewController> weak =
        std::static_pointer_cast<QV_GKDYHome_QVViewController>(shared_from_this());

    // The container with the player screen as its one page.
    mainScrolView = std::make_shared<GKDYScrollView>(Rect(0, 0, width, height));
    mainScrolView->setPagingEnabled(true);
    mainScrolView->setShowsHorizontalScrollIndicator(false);
    mainScrolView->setShowsVerticalScrollIndicator(false);
    mainScrolView->setBounces(false);
    mainScrolView->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(weak.lock()));
    // With a single page the content is exactly as wide as the container, so there is nothing to
    // scroll to sideways; the container's pan is watched instead to catch a left swipe.
    mainScrolView->panGestureRecognizer()->addTarget([weak](platform::GestureRecognizer&) {
        if (auto home = weak.lock()) home->containerPanned();
    });
    root->addSubview(mainScrolView);
    childVCs = {qv_playerVC()};
    mainScrolView->setContentSize(platform::Size(width * static_cast<double>(childVCs.size()), height));
    for (size_t i = 0; i < childVCs.size(); ++i) {
        const auto& child = childVCs[i];
        addChildViewController(child);
        child->view()->setFrame(Rect(static_cast<double>(i) * width, 0, width, height));
        mainScrolView->addSubview(child->view());
        child->didMoveToParentViewController(this);
    }
    mainScrolView->setContentOffset(platform::Point(0, 0));

    Quvo_getServerData();

    // Back.
    exitBtn = std::make_shared<platform::Button>(Rect(0, tall ? 29 : 5, 100, 100));
    auto backPicture = std::make_shared<platform::ImageView>(Rect(10, 18, 31, 31));
    backPicture->setImage(QV_SkinManage::imageNamed(kBackImage));
    exitBtn->addSubview(backPicture);
    exitBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto home = weak.lock()) home->exitVideoPlayer();
    });
    root->addSubview(exitBtn);
    root->bringSubviewToFront(exitBtn);

    // Title.
    titleLabel = std::make_shared<platform::Label>(Rect(0, tall ? 54 : 30, width, 20));
    titleLabel->setTextColor(platform::Color::whiteColor());
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setText(qv_titleStr);
    root->addSubview(titleLabel);

    // Shoot: right edge 10 points in, centred on the title.
    const Rect titleFrame = titleLabel->frame();
    // With a tall status bar the title spans 54 to 74, its middle is 64, and the button runs from
    // 51.5 to 76.5. The topics button then starts 12 points lower, at 88.5.
    shootBtn = std::make_shared<platform::Button>(
        Rect(width - 10 - 65, titleFrame.midY() - 25.0 / 2, 65, 25));
    shootBtn->setImage(QV_SkinManage::imageNamed(kShootImage));
    shootBtn->setTitle(localized(kShootTitleKey));
    shootBtn->setTitleColor(platform::Color::whiteColor());
    shootBtn->titleLabel()->setFont(platform::Font::named("PingFangSC-Semibold", 15));
    shootBtn->layoutIfNeeded();
    // A title wider than the button (English) widens it leftwards.
    UIButton_QV_Button::widenKeepingRightEdge(
        *shootBtn, UIButton_QV_Button::fittingWidth(*shootBtn, UIButton_QV_Button::kImageLeftTitleRight, 8) + 4);
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*shootBtn, UIButton_QV_Button::kImageLeftTitleRight, 8);
    shootBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto home = weak.lock()) home->clickShotBtn();
    });
    root->addSubview(shootBtn);

    // Under the shoot button: the videos by topic, as a grid.
    topicsBtn = std::make_shared<platform::Button>(
        Rect(width - 10 - 65, shootBtn->frame().maxY() + 12, 65, 25));
    topicsBtn->setTitle(localized("ZPSmallVideo_Topics"));
    topicsBtn->setTitleColor(platform::Color::whiteColor());
    topicsBtn->titleLabel()->setFont(platform::Font::named("PingFangSC-Semibold", 15));
    const double topicsWidth =
        UIButton_QV_Button::fittingWidth(*topicsBtn, UIButton_QV_Button::kImageLeftTitleRight, 0) + 4;
    // The width follows the title while the right edge stays 10 points from the screen's: on a
    // 375-point screen a width of 80 gives x = 285.
    topicsBtn->setFrame(Rect(width - 10 - topicsWidth, topicsBtn->frame().y(), topicsWidth, 25));
    topicsBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto home = weak.lock()) home->openTopics();
    });
    root->addSubview(topicsBtn);

    qv_addObserver(zpmedia::kPostVideoSuccess, [this] { postVideoNotification(); });
}

void QV_GKDYHome_QVViewController::openTopics() {
    auto grid = std::make_shared<ZPSmallVideoViewController>();
    grid->init();
    ZPNavigation::push(grid, true);
}

// A non-empty list sets the flag that makes firstPageCame leave the pager alone once, so a server
// answer arriving later does not replace what the opener chose. An empty list clears it, and the
// first page fills the pager as usual.
void QV_GKDYHome_QVViewController::showVideos(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos,
                                              int64_t index) {
    const auto& pager = qv_playerVC()->qv_videoView();
    pager->setModels(videos, index);
    pager->qv_index = index;
    keepsOpenersList_ = !videos.empty();
}

// ---- the first page ------------------------------------------------------------------------------

void QV_GKDYHome_QVViewController::Quvo_getServerData() {
    // Only this screen's own list is emptied at once; the pager is not touched until an answer
    // comes. After a failed request smallVideos therefore stays empty, with no message shown.
    smallVideos.clear();
    auto answer = reply()
                      .onOk([this](const nlohmann::json&, const nlohmann::json& list) { firstPageCame(list); })
                      .onFail([] { return 0; })
                      .onError([] { return 0; });
    ZPServer::sharedServer().blog().QV_circleMsgPureVideoPageIndex(0, nullptr, answer);
}

void QV_GKDYHome_QVViewController::firstPageCame(const nlohmann::json& list) {
    if (!list.is_array()) {
        ZPLOG_WARN("short videos: the first page is no list, the pager keeps what it shows");
        return;
    }
    // The server's list is stored even when the opener's videos stay in the pager, so smallVideos
    // and the pager can hold different videos.
    smallVideos = QV_GKDYVideoModel::modelsFromArray(list);
    if (keepsOpenersList_) {
        // The opener's list and video stay; later reloads replace them.
        keepsOpenersList_ = false;
        return;
    }
    qv_playerVC()->qv_videoView()->setModels(smallVideos, 0);
}

// Clearing the flag first lets the reload reach the pager even if the opener's list is still being
// kept.
void QV_GKDYHome_QVViewController::postVideoNotification() {
    keepsOpenersList_ = false;
    Quvo_getServerData();
}

// ---- buttons and gestures ------------------------------------------------------------------------

void QV_GKDYHome_QVViewController::clickShotBtn() {
    // The recorder is made only when there is a camera to record with; otherwise the user gets a
    // toast and stays here.
    if (platform::CaptureDevices::shared().cameraCount() >= 1) {
        auto recorder = std::make_shared<QV_ZPRecordVideo_QVVC>();
        recorder->init();
        ZPNavigation::push(recorder);
        return;
    }
    AppDelegateHooks::shared().toast(localized(kNoCameraKey));
}

void QV_GKDYHome_QVViewController::exitVideoPlayer() { actionQuit(); }

void QV_GKDYHome_QVViewController::pushToNextViewController() {
    auto* navigator = navigationController();
    if (!navigator) return;
    auto personal = std::make_shared<QV_GKDYPersonal_QVViewController>();
    const auto& pager = qv_playerVC()->qv_videoView();
    const auto& videos = pager->qv_videos;
    const int64_t playing = pager->qv_currentPlayIndex;
    // The index may lie outside the list, for instance when it is empty, and a video or its author
    // may be null. In those cases the personal screen still opens, with qv_uid left at its
    // default.
    if (playing >= 0 && playing < static_cast<int64_t>(videos.size()) && videos[static_cast<size_t>(playing)] &&
        videos[static_cast<size_t>(playing)]->author)
        personal->qv_uid = videos[static_cast<size_t>(playing)]->author->qv_user_id;
    navigator->pushViewController(personal, true);
}

void QV_GKDYHome_QVViewController::containerPanned() {
    const auto& pan = mainScrolView->panGestureRecognizer();
    // Acting only on the end of the pan gives one push per swipe, judged by the whole distance
    // moved.
    if (pan->state() != platform::GestureRecognizer::State::Ended) return;
    const platform::Point moved = pan->translationInView(mainScrolView.get());
    // Leftward movement is negative, hence the minus sign. The swipe must pass the set share of
    // the screen's width and be more sideways than vertical: (-200, 50) meets the second
    // condition, (-200, -250) does not and counts as vertical movement.
    if (moved.x < -platform::Screen::width() * kLeftSwipeShare && std::abs(moved.x) > std::abs(moved.y))
        pushToNextViewController();
}

// ---- appearance ----------------------------------------------------------------------------------

void QV_GKDYHome_QVViewController::viewWillAppear(bool animated) {
    QV_GKDYBase_QVViewController::viewWillAppear(animated);
    // Repeated on each appearance, so a screen that hid the status bar does not leave it hidden
    // here.
    platform::Application::shared().setStatusBarHidden(false);
}

void QV_GKDYHome_QVViewController::viewDidAppear(bool animated) {
    QV_GKDYBase_QVViewController::viewDidAppear(animated);
    // The member is read directly because qv_playerVC() would create a player merely to resume it.
    if (playerVC_) playerVC_->qv_videoView()->resume();
}

void QV_GKDYHome_QVViewController::viewWillDisappear(bool animated) {
    QV_GKDYBase_QVViewController::viewWillDisappear(animated);
    // Pausing as the screen starts to leave keeps the video from playing on under a pushed screen
    // such as the recorder or the topics grid; viewDidAppear resumes it on return.
    if (playerVC_) playerVC_->qv_videoView()->pause();
}
