#include "QV_GKDYVideoViewModel_QV.h"

#include "QV_GKDYVideoModel.h"

void QV_GKDYVideoViewModel_QV::Vornel_refreshNewList_VornelWithSuccess(Success, Failure) {}
void QV_GKDYVideoViewModel_QV::Vornel_refreshMoreList_VornelWithSuccess(Success, Failure) {}
void QV_GKDYVideoViewModel_QV::videoListRequestWithSuccess(Success, Failure) {}
