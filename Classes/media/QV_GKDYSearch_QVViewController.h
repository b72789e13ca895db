#pragma once

#include "QV_GKDYBase_QVViewController.h"

// A placeholder page of the short videos: one fixed picture
// ("WechatIMG240") as its whole view. Nothing opens it yet. Main thread only.
class QV_GKDYSearch_QVViewController : public QV_GKDYBase_QVViewController {
public:
    static constexpr const char* kPicture = "WechatIMG240";
    void loadView() override;
};
