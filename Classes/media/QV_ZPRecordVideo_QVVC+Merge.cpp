#include "QV_ZPRecordVideo_QVVC.h"

#include "QV_ZPVideoPlayer.h"

void QV_ZPRecordVideo_QVVC::buildExportOverlay() {}
void QV_ZPRecordVideo_QVVC::mergeAndExportVideos(const std::vector<std::string>&, const std::string&) {}
void QV_ZPRecordVideo_QVVC::exportTimerAction() {}
void QV_ZPRecordVideo_QVVC::synthesizeClick(const std::string&, const std::string&) {}
void QV_ZPRecordVideo_QVVC::showPreview(const std::string&) {}
void QV_ZPRecordVideo_QVVC::didSendBtn(QV_ZPVideoPlayer&) {}
void QV_ZPRecordVideo_QVVC::didExitBtn(QV_ZPVideoPlayer&) {}
