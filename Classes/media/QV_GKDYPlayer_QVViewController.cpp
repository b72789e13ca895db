/*
 * Shows the pager full screen and passes it the category, whether that is set before or after the
 * pager exists.
 */
#include "QV_GKDYPlayer_QVViewController.h"

#include "Application.h"
#include "Color.h"
#include "GKDYVideoView.h"
#include "View.h"

QV_GKDYPlayer_QVViewController::QV_GKDYPlayer_QVViewController() = default;

// Goes to the field rather than qv_videoView(), which would build a pager and call
// shared_from_this() on a dying object.
QV_GKDYPlayer_QVViewController::~QV_GKDYPlayer_QVViewController() {
    if (videoView_) videoView_->destoryPlayer();
}

// The screen must already be owned by a shared_ptr, so this can't be called from the constructor.
const std::shared_ptr<GKDYVideoView>& QV_GKDYPlayer_QVViewController::qv_videoView() {
    if (!videoView_) {
        videoView_ = std::make_shared<GKDYVideoView>();
        videoView_->initWithVC(std::static_pointer_cast<platform::ViewController>(shared_from_this()), false);
        videoView_->type = type_;
    }
    return videoView_;
}

void QV_GKDYPlayer_QVViewController::setType(int64_t type) {
    type_ = type;
    if (videoView_) videoView_->type = type;
}

void QV_GKDYPlayer_QVViewController::viewDidLoad() {
    QV_GKDYBase_QVViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::blackColor());
    platform::Application::shared().setStatusBarHidden(true);
    const auto& pager = qv_videoView();
    pager->setFrame(view()->bounds());
    view()->addSubview(pager);
    pager->pinEdgesToSuperview();
    pager->type = type_;
}
