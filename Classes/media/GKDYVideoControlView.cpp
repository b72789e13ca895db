#include "GKDYVideoControlView.h"

#include "ImageView.h"
#include "QV_GKDYVideoModel.h"

GKDYVideoItemButton::GKDYVideoItemButton() = default;
void GKDYVideoItemButton::layoutSubviews() { platform::Button::layoutSubviews(); }

GKDYVideoControlView::GKDYVideoControlView() = default;
GKDYVideoControlView::~GKDYVideoControlView() = default;

void GKDYVideoControlView::init() {
    qv_coverImgView = std::make_shared<platform::ImageView>();
    addSubview(qv_coverImgView);
}

void GKDYVideoControlView::setQv_model(const std::shared_ptr<QV_GKDYVideoModel>& model) { model_ = model; }
void GKDYVideoControlView::setProgress(float) {}
void GKDYVideoControlView::startLoading() {}
void GKDYVideoControlView::stopLoading() {}
void GKDYVideoControlView::showPlayBtn() {}
void GKDYVideoControlView::hidePlayBtn() {}
