#pragma once

#include "Button.h"
#include "View.h"
#include "ZPServerResult.h"

#include <memory>
#include <string>

namespace platform {
class ActivityIndicatorView;
class ImageView;
class Label;
class ScrollView;
class TableView;
class TextField;
class TextView;
} // namespace platform
class GKDYVideoControlView;
class QV_GKDYVideoModel;
class WeiboReplyData;

// What a page of the short-video pager tells the pager; only the tap on the
// page itself is sent.
class GKDYVideoControlViewDelegate {
public:
    virtual ~GKDYVideoControlViewDelegate() = default;
    virtual void controlViewDidClickSelf(GKDYVideoControlView& controlView) = 0;
    virtual void controlViewDidClickIcon(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickPriase(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickComment(GKDYVideoControlView& controlView) { (void)controlView; }
    virtual void controlViewDidClickShare(GKDYVideoControlView& controlView) { (void)controlView; }
};

// A button of the page's right-hand column: its icon at the top, centred,
// its title (a count or a word) at the bottom, centred.
class GKDYVideoItemButton : public platform::Button {
public:
    GKDYVideoItemButton();
    std::string className() const override { return "GKDYVideoItemButton"; }
    void layoutSubviews() override;
};

// One page of the short-video pager: the video's cover (the player draws
// into it) with the author's avatar and name, the caption, a thin progress
// bar, a loading indicator, the play symbol while paused, and the column of
// praise, comment, share and report. The comment sheet lists the post's
// comments and writes new comments and replies. Make with
// std::make_shared, then init(). Main thread only.
class GKDYVideoControlView : public platform::View, public ZPServerResult {
public:
    GKDYVideoControlView();
    ~GKDYVideoControlView() override;
    std::string className() const override { return "GKDYVideoControlView"; }

    void init();

    std::weak_ptr<GKDYVideoControlViewDelegate> delegate;
    // The pager's scroll view: it stops scrolling while the comment sheet
    // is open.
    std::weak_ptr<platform::ScrollView> qv_scrollView;
    // The cover; the player renders the video into it.
    std::shared_ptr<platform::ImageView> qv_coverImgView;

    // Shows a video: progress 0, cover, name, caption, counts.
    void setQv_model(const std::shared_ptr<QV_GKDYVideoModel>& model);
    const std::shared_ptr<QV_GKDYVideoModel>& qv_model() const { return model_; }
    void setProgress(float progress);
    void startLoading();
    void stopLoading();
    void showPlayBtn();
    void hidePlayBtn();

private:
    std::shared_ptr<QV_GKDYVideoModel> model_;
};
