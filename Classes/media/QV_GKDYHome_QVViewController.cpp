#include "QV_GKDYHome_QVViewController.h"

#include "Log.h"
#include "ZPMediaNotifications.h"

void QV_GKDYHome_QVViewController::init() {
    setTitle(qv_titleStr);
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
    qv_addObserver(zpmedia::kPostVideoSuccess, [this] { postVideoSuccess(); });
}

void QV_GKDYHome_QVViewController::postVideoSuccess() {
    ++postedVideos;
    ZPLOG_INFO("short videos: a video post went out; the list follows with the video pages");
}
