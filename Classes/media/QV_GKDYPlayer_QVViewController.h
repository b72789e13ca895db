#pragma once

#include "QV_GKDYBase_QVViewController.h"

#include <cstdint>
#include <memory>

class GKDYVideoView;

// The short-video player screen: black, the status bar hidden, the pager
// filling it. The home holds it as its container's one page; the grid
// reaches the pager through it. The pager goes with the screen: its player
// is destroyed when the screen is. Main thread only.
class QV_GKDYPlayer_QVViewController : public QV_GKDYBase_QVViewController {
public:
    QV_GKDYPlayer_QVViewController();
    ~QV_GKDYPlayer_QVViewController() override;

    // Made on first use with this screen, not pushed (it loads more).
    const std::shared_ptr<GKDYVideoView>& qv_videoView();
    // The category the pager asks its further pages of.
    int64_t type() const { return type_; }
    void setType(int64_t type);

    void viewDidLoad() override;

private:
    std::shared_ptr<GKDYVideoView> videoView_;
    int64_t type_ = 0;
};
