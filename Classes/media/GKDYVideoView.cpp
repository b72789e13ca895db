/*
 * Pages vertically through short videos with three reused page views and one shared player.
 * setModels() fills the pages around the starting video and plays it. With four or more videos,
 * scrollViewDidScroll() then passes videos from page to page and jumps the offset back to the
 * middle, while shorter lists simply scroll. When scrolling comes to rest,
 * scrollViewDidEndDecelerating() finds the page at that offset, hands it to playPage() and may ask
 * the server for more. qv_index tracks how the pages are filled; currentPlayId and
 * qv_currentPlayIndex track what plays. initWithVC() must run before a list can be shown.
 */
#include "GKDYVideoView.h"

#include "ImageView.h"
#include "Log.h"
#include "QV_GKDYVideoModel.h"
#include "QV_GKDYVideoViewModel_QV.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ZPReply.h"
#include "ZPServer+Blog.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>

namespace {

// Offsets within half a point are the same page.
bool gkdyVideoViewAt(double offset, double y) { return std::abs(offset - y) < 0.5; }

} // namespace

GKDYVideoView::GKDYVideoView() = default;

GKDYVideoView::~GKDYVideoView() {
    // The scroll view is held by a shared pointer and can outlive the pager, so its delegate is
    // taken away here.
    if (scrollView) scrollView->setDelegate({});
}

// shared_from_this() throws unless a shared_ptr already owns the pager, which is why the delegates
// are set from initWithVC() and not in the constructor.
std::shared_ptr<GKDYVideoView> GKDYVideoView::self() {
    return std::static_pointer_cast<GKDYVideoView>(shared_from_this());
}

void GKDYVideoView::initWithVC(const std::weak_ptr<platform::ViewController>& controller, bool pushed) {
    vc = controller;
    isPushed = pushed;
    page = 0;
    player = std::make_shared<VB_GKDYVideoPlayer>();
    player->delegate = self();
    makeScrollView();
    // Pinning needs a superview, so the scroll view is added first.
    addSubview(scrollView);
    scrollView->pinEdgesToSuperview();
}

std::shared_ptr<GKDYVideoControlView> GKDYVideoView::makePage() {
    auto view = std::make_shared<GKDYVideoControlView>();
    view->init();
    view->qv_scrollView = scrollView;
    return view;
}

void GKDYVideoView::makeScrollView() {
    if (scrollView) return;
    scrollView = std::make_shared<platform::ScrollView>();
    scrollView->setPagingEnabled(true);
    scrollView->setBackgroundColor(platform::Color::clearColor());
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setDelegate(self());
    // The pages are made after scrollView, since makePage() gives each one a weak link to it.
    topView = makePage();
    ctrView = makePage();
    btmView = makePage();
    scrollView->addSubview(topView);
    scrollView->addSubview(ctrView);
    scrollView->addSubview(btmView);
    scrollView->setContentSize({0, 3 * pageHeight()});
}

double GKDYVideoView::pageHeight() const { return platform::Screen::height(); }

void GKDYVideoView::layoutSubviews() {
    platform::View::layoutSubviews();
    if (!scrollView) return;
    // The scroll view fills the pager (its edges pinned), and its own frame
    // may not be resolved yet on this pass.
    const auto size = bounds().size;
    // Frames follow the bounds while offsets are counted in pageHeight(), the screen's height; the
    // two agree only while the pager is as tall as the screen.
    topView->setFrame({0, 0, size.width, size.height});
    ctrView->setFrame({0, size.height, size.width, size.height});
    btmView->setFrame({0, 2 * size.height, size.width, size.height});
}

const std::shared_ptr<QV_GKDYVideoViewModel_QV>& GKDYVideoView::qv_viewModel() {
    if (!viewModel_) viewModel_ = std::make_shared<QV_GKDYVideoViewModel_QV>();
    return viewModel_;
}

// The index is not checked here, so callers must keep it within qv_videos.
void GKDYVideoView::showVideo(GKDYVideoControlView& view, int64_t index) { view.setQv_model(qv_videos[size_t(index)]); }

void GKDYVideoView::setModels(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& models, int64_t index) {
    qv_videos = models;
    const auto n = static_cast<int64_t>(qv_videos.size());
    // An index outside the list starts at its nearest end.
    index = n == 0 ? 0 : std::clamp<int64_t>(index, 0, n - 1);
    qv_index = index;
    qv_currentPlayIndex = index;
    // Before initWithVC() the list and index are stored, but there are no pages to fill.
    if (!scrollView) return;
    if (n == 0) {
        playTimer_.reset();
        if (player) player->removeVideo();
        for (const auto& view : {topView, ctrView, btmView})
            view->removeFromSuperview();
        scrollView->setContentSize({0, 0});
        scrollView->setContentOffset({0, 0});
        emptyText_.set(localized("ZPEmpty_ShortVideos"), {});
        emptyText_.update(*this, true, bounds().height() / 3);
        return;
    }
    emptyText_.update(*this, false, 0);
    const double h = pageHeight();
    // Brings back pages that an earlier, shorter list took out.
    for (const auto& view : {topView, ctrView, btmView})
        if (!view->superview()) scrollView->addSubview(view);
    if (n == 1) {
        ctrView->removeFromSuperview();
        btmView->removeFromSuperview();
        scrollView->setContentSize({0, h});
        scrollView->setContentOffset({0, 0});
        showVideo(*topView, 0);
        playPage(topView);
        return;
    }
    if (n == 2) {
        btmView->removeFromSuperview();
        scrollView->setContentSize({0, 2 * h});
        showVideo(*topView, 0);
        showVideo(*ctrView, 1);
        scrollView->setContentOffset({0, index == 1 ? h : 0});
        playPage(index == 1 ? ctrView : topView);
        return;
    }
    scrollView->setContentSize({0, 3 * h});
    // With 5 videos, index 0 fills the pages with 0, 1, 2 and rests on the top one; index 4 gives
    // 2, 3, 4 and the bottom; index 2 gives 1, 2, 3 and the middle. qv_index is already set, so
    // none of these resting offsets counts as a swap in scrollViewDidScroll().
    const int64_t first = index == 0 ? 0 : index == n - 1 ? n - 3 : index - 1;
    showVideo(*topView, first);
    showVideo(*ctrView, first + 1);
    showVideo(*btmView, first + 2);
    if (index == 0) {
        scrollView->setContentOffset({0, 0});
        playPage(topView);
    } else if (index == n - 1) {
        scrollView->setContentOffset({0, 2 * h});
        playPage(btmView);
    } else {
        scrollView->setContentOffset({0, h});
        playPage(ctrView);
    }
}

void GKDYVideoView::pause() {
    // Remembers whether the video was running, so that resume() does not start one the user had
    // paused.
    isPlaying_beforeScroll = player && player->isPlaying();
    if (player) player->pause();
}

void GKDYVideoView::resume() {
    if (isPlaying_beforeScroll && player) player->resume();
}

void GKDYVideoView::destoryPlayer() {
    // The delegate goes first, so that later scrolling cannot start a video again through
    // playPage().
    if (scrollView) scrollView->setDelegate({});
    playTimer_.reset();
    if (player) player->removeVideo();
}

void GKDYVideoView::scrollViewDidScroll(platform::ScrollView& scroll) {
    const auto n = static_cast<int64_t>(qv_videos.size());
    // Up to three videos have a page each, so nothing needs swapping.
    if (n < 4) return;
    const double y = scroll.contentOffset().y;
    const double h = pageHeight();
    // A reference, so the steps below change qv_index itself. It is not always the visible video:
    // resting on the middle page next to the first video leaves it at 0, although video 1 shows.
    int64_t& i = qv_index;
    // At the two ends the three pages scroll as they are.
    if ((i == 0 && y <= h) || (i == n - 1 && y > h)) return;
    // Moving the offset ends the scroll view's settling on a page: the page
    // reached is where it comes to rest.
    const bool settling = scroll.isDecelerating();
    if (y >= 2 * h) {
        // The bottom page is reached.
        player->removeVideo();
        playTimer_.reset();
        // From index 0 the pages hold videos 0, 1 and 2, and passing video 1 did not change the
        // index, so the bottom page is video 2.
        if (i == 0) {
            i = 2;
        } else {
            ++i;
            if (i == n - 1) {
                showVideo(*ctrView, n - 2);
                return; // the end of the list: the offset stays
            }
        }
        // The middle offset meets neither branch of this method, so a scroll callback for the jump
        // itself swaps nothing.
        scroll.setContentOffset({0, h});
        // The top page must take the middle one's video before the middle one is overwritten.
        topView->setQv_model(ctrView->qv_model());
        ctrView->setQv_model(btmView->qv_model());
        if (i < n - 1) showVideo(*btmView, i + 1);
        // The jump cut the settling short, so the resting step is run by hand to start the video
        // now in the middle.
        if (settling) scrollViewDidEndDecelerating(scroll);
    } else if (y <= 0) {
        // The top page is reached.
        player->removeVideo();
        playTimer_.reset();
        if (i == 1) {
            showVideo(*topView, 0);
            showVideo(*ctrView, 1);
            showVideo(*btmView, 2);
            i = 0;
            return; // the start of the list: the offset stays
        }
        // At the end of the list the pages hold n-3, n-2 and n-1, so the top page is two back:
        // with 10 videos, 9 becomes 7. Elsewhere it is one back.
        i = i == n - 1 ? i - 2 : i - 1;
        scroll.setContentOffset({0, h});
        // Copies in the opposite order to the downward case, again so that no video is overwritten
        // before it is passed on.
        btmView->setQv_model(ctrView->qv_model());
        ctrView->setQv_model(topView->qv_model());
        if (i >= 1) showVideo(*topView, i - 1);
        if (settling) scrollViewDidEndDecelerating(scroll);
    }
}

void GKDYVideoView::scrollViewDidEndDecelerating(platform::ScrollView& scroll) {
    const double y = scroll.contentOffset().y;
    const double h = pageHeight();
    std::shared_ptr<GKDYVideoControlView> resting;
    if (gkdyVideoViewAt(y, 0)) resting = topView;
    else if (gkdyVideoViewAt(y, h)) resting = ctrView;
    else if (gkdyVideoViewAt(y, 2 * h)) resting = btmView;
    if (resting) {
        const auto& model = resting->qv_model();
        // Coming back to rest on the video already chosen must not restart it; this also skips the
        // load-more check.
        if (model && model->post_id == currentPlayId) return;
        if (model) playPage(resting);
    }
    loadMoreIfNeeded();
}

void GKDYVideoView::playPage(const std::shared_ptr<GKDYVideoControlView>& view) {
    player->removeVideo();
    // Only the chosen page keeps the pager as its delegate, so a tap on a page left behind does
    // not reach the player.
    if (qv_currentPlayView) qv_currentPlayView->delegate.reset();
    const auto model = view->qv_model();
    currentPlayId = model ? model->post_id : std::string();
    qv_currentPlayView = view;
    qv_currentPlayIndex = indexOfVideo(qv_videos, currentPlayId);
    view->delegate = self();
    if (!model) return;
    std::weak_ptr<GKDYVideoView> weak = self();
    std::weak_ptr<GKDYVideoControlView> weakView = view;
    // The start is delayed so that a page quickly scrolled past is not loaded: the swaps in
    // scrollViewDidScroll() reset this timer. The weak pointers let the pager and the page go away
    // meanwhile.
    playTimer_ = platform::RunLoop::main().postAfter(kPlayDelay, [weak, weakView, url = model->video_url] {
        auto pager = weak.lock();
        auto shown = weakView.lock();
        if (!pager || !shown) return;
        pager->player->playVideoWithView(shown->qv_coverImgView, url);
    });
}

int64_t GKDYVideoView::indexOfVideo(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos,
                                    const std::string& postId) {
    // Counts down from the end without the unsigned index wrapping inside the loop. For ids a, b,
    // a, looking for a gives 2.
    for (size_t k = videos.size(); k-- > 0;)
        if (videos[k] && videos[k]->post_id == postId) return static_cast<int64_t>(k);
    return 0;
}

void GKDYVideoView::loadMoreIfNeeded() {
    const auto n = static_cast<int64_t>(qv_videos.size());
    // With 10 videos this passes only at index 8. With one video n - 2 is -1, which no index
    // matches.
    if (isPushed || qv_currentPlayIndex != n - 2 || page < 0) return;
    // The home's list has no category: its next pages go without one too.
    const nlohmann::json lable = type == 0 ? nlohmann::json() : nlohmann::json(std::to_string(type));
    ZPServer::sharedServer().blog().QV_circleMsgPureVideoPageIndex(
        static_cast<int>(page), lable,
        zpreply(weak_from_this()).onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            videoPageArrived(array);
        }));
}

void GKDYVideoView::playerStatusChanged(VB_GKDYVideoPlayer&, GKDYVideoPlayerStatus status) {
    // No page has been chosen before the first playPage().
    if (!qv_currentPlayView) return;
    switch (status) {
    case GKDYVideoPlayerStatus::Loading:
        qv_currentPlayView->startLoading();
        qv_currentPlayView->hidePlayBtn();
        break;
    case GKDYVideoPlayerStatus::Playing:
        qv_currentPlayView->stopLoading();
        qv_currentPlayView->hidePlayBtn();
        break;
    case GKDYVideoPlayerStatus::Paused:
        qv_currentPlayView->stopLoading();
        qv_currentPlayView->showPlayBtn();
        break;
    default:
        break;
    }
}

void GKDYVideoView::playerCurrentTime(VB_GKDYVideoPlayer&, float, float, float progress) {
    if (qv_currentPlayView) qv_currentPlayView->setProgress(progress);
}

void GKDYVideoView::controlViewDidClickSelf(GKDYVideoControlView&) {
    if (player->isPlaying()) player->pause();
    else player->resume();
}

void GKDYVideoView::videoPageArrived(const nlohmann::json& array) {
    if (!array.is_array()) {
        ZPLOG_WARN("short videos: a page of videos that is no list was dropped");
        return;
    }
    auto models = QV_GKDYVideoModel::modelsFromArray(array);
    // The first page is the list the pager was handed.
    if (page != 0) qv_videos.insert(qv_videos.end(), models.begin(), models.end());
    // Even the dropped first page moves the number on, from 0 to 1; an empty reply makes it
    // negative, which loadMoreIfNeeded() refuses.
    page = array.empty() ? -1 : page + 1;
}
