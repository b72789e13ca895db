#include "GKDYVideoView.h"

#include "QV_GKDYVideoModel.h"
#include "QV_GKDYVideoViewModel_QV.h"

GKDYVideoView::GKDYVideoView() = default;
GKDYVideoView::~GKDYVideoView() = default;

void GKDYVideoView::initWithVC(const std::weak_ptr<platform::ViewController>& controller, bool pushed) {
    vc = controller;
    isPushed = pushed;
}

const std::shared_ptr<QV_GKDYVideoViewModel_QV>& GKDYVideoView::qv_viewModel() {
    if (!viewModel_) viewModel_ = std::make_shared<QV_GKDYVideoViewModel_QV>();
    return viewModel_;
}

void GKDYVideoView::setModels(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& models, int64_t index) {
    qv_videos = models;
    qv_index = index;
    qv_currentPlayIndex = index;
}
void GKDYVideoView::pause() {}
void GKDYVideoView::resume() {}
void GKDYVideoView::destoryPlayer() {}
void GKDYVideoView::scrollViewDidScroll(platform::ScrollView&) {}
void GKDYVideoView::scrollViewDidEndDecelerating(platform::ScrollView&) {}
void GKDYVideoView::playerStatusChanged(VB_GKDYVideoPlayer&, GKDYVideoPlayerStatus) {}
void GKDYVideoView::playerCurrentTime(VB_GKDYVideoPlayer&, float, float, float) {}
void GKDYVideoView::controlViewDidClickSelf(GKDYVideoControlView&) {}
void GKDYVideoView::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                                const nlohmann::json&) {}
