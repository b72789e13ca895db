#pragma once

#include "TGBaseViewController.h"

#include <string>

// The short-video home in its least form: the header with qv_titleStr and
// a back button. It hears zpmedia::kPostVideoSuccess (a video post went
// out) and notes it in the log; the video pages come with the short-video
// screens. Create, set qv_titleStr, init(), push. Main thread only.
class QV_GKDYHome_QVViewController : public TGBaseViewController {
public:
    std::string qv_titleStr;
    void init();
    // The observer of zpmedia::kPostVideoSuccess.
    void postVideoSuccess();
    // How many video posts were heard of since init().
    int postedVideos = 0;
};
