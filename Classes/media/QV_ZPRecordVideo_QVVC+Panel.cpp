#include "QV_ZPRecordVideo_QVVC.h"

void QV_ZPRecordVideo_QVVC::beautyBtnAction() {}
void QV_ZPRecordVideo_QVVC::filterBtnAction() {}
void QV_ZPRecordVideo_QVVC::showBaseView() {}
void QV_ZPRecordVideo_QVVC::setupBeautyView(bool) {}
void QV_ZPRecordVideo_QVVC::hideBaseView() {}
void QV_ZPRecordVideo_QVVC::selectPhotoStyle(int) {}
void QV_ZPRecordVideo_QVVC::bilateralFilterChanged(double) {}
void QV_ZPRecordVideo_QVVC::brightnessFilterChanged(double) {}
void QV_ZPRecordVideo_QVVC::recoverFilterGroup() {}
double QV_ZPRecordVideo_QVVC::getBilValue(double value) { return value <= 0 ? 0 : 60000 / (value * 1024); }
