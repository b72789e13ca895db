#pragma once

#include "QV_GKDYBase_QVViewController.h"

#include <string>

// The author's placeholder page, opened by a left swipe on the short-video
// home: one fixed picture ("WechatIMG238") as its whole view. It keeps the
// author's id it was opened for but does not use it. Main thread only.
class QV_GKDYPersonal_QVViewController : public QV_GKDYBase_QVViewController {
public:
    static constexpr const char* kPicture = "WechatIMG238";
    std::string qv_uid;
    void loadView() override;
};
