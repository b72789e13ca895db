#pragma once

#include "GKDYVideoControlView.h"
#include "ListEmptyText.h"
#include "ScrollView.h"
#include "VB_GKDYVideoPlayer.h"
#include "View.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ViewController;
}
class QV_GKDYVideoModel;
class QV_GKDYVideoViewModel_QV;

// The full-screen vertical pager of short videos: one screen per video,
// the resting page's video playing at once and looping. Three pages serve a
// list of any length (they swap videos and the offset jumps back to the
// middle); more videos are asked of "b/circle/msg/pureVideo" when the
// second-last one starts. Make with std::make_shared, then
// initWithVC(...). Main thread only.
class GKDYVideoView : public platform::View,
                      public platform::ScrollViewDelegate,
                      public GKDYVideoPlayerDelegate,
                      public GKDYVideoControlViewDelegate {
public:
    GKDYVideoView();
    ~GKDYVideoView() override;
    std::string className() const override { return "GKDYVideoView"; }

    void initWithVC(const std::weak_ptr<platform::ViewController>& vc, bool isPushed);

    std::shared_ptr<platform::ScrollView> scrollView;
    std::shared_ptr<GKDYVideoControlView> topView;
    std::shared_ptr<GKDYVideoControlView> ctrView;
    std::shared_ptr<GKDYVideoControlView> btmView;
    std::weak_ptr<platform::ViewController> vc;
    bool isPushed = false;
    std::shared_ptr<VB_GKDYVideoPlayer> player;
    std::string currentPlayId;
    bool isPlaying_beforeScroll = false;
    // The next page to ask for; -1 once a reply came back empty.
    int64_t page = 0;
    std::shared_ptr<GKDYVideoControlView> qv_currentPlayView;
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> qv_videos;
    int64_t qv_currentPlayIndex = 0;
    int64_t qv_index = 0;
    // The category asked for by load-more ("lable"); 0 under the home,
    // which asks without one.
    int64_t type = 0;

    // Created on first use; nothing in the pager calls it.
    const std::shared_ptr<QV_GKDYVideoViewModel_QV>& qv_viewModel();

    // A chosen page starts playing this much later.
    static constexpr double kPlayDelay = 0.2;

    void layoutSubviews() override;
    // The index in `videos` of the video `postId` names: the last one of
    // that id; 0 when none has it.
    static int64_t indexOfVideo(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& videos,
                                const std::string& postId);
    // An empty list clears the pages and says there are no videos yet.
    void setModels(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& models, int64_t index);
    const platform::ListEmptyText& emptyText() const { return emptyText_; }
    void pause();
    void resume();
    void destoryPlayer();

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void playerStatusChanged(VB_GKDYVideoPlayer& player, GKDYVideoPlayerStatus status) override;
    void playerCurrentTime(VB_GKDYVideoPlayer& player, float currentTime, float totalTime, float progress) override;
    void controlViewDidClickSelf(GKDYVideoControlView& controlView) override;

private:
    // The reply of the next page of videos: appended, or the list's end.
    void videoPageArrived(const nlohmann::json& array);
    void makeScrollView();
    std::shared_ptr<GKDYVideoControlView> makePage();
    void showVideo(GKDYVideoControlView& page, int64_t index);
    // The pages' height: the screen's.
    double pageHeight() const;
    void playPage(const std::shared_ptr<GKDYVideoControlView>& page);
    void loadMoreIfNeeded();
    // The pager as its pages', player's and scroll view's delegate.
    std::shared_ptr<GKDYVideoView> self();

    std::shared_ptr<QV_GKDYVideoViewModel_QV> viewModel_;
    platform::TimerToken playTimer_;
    platform::ListEmptyText emptyText_;
};
