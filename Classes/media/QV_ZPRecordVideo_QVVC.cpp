#include "QV_ZPRecordVideo_QVVC.h"

#include "FilterGraph.h"
#include "ProgressView.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPSelectMusicModel.h"
#include "QV_ZPVideoPlayer.h"

QV_ZPRecordVideo_QVVC::QV_ZPRecordVideo_QVVC() = default;
QV_ZPRecordVideo_QVVC::~QV_ZPRecordVideo_QVVC() = default;

void QV_ZPRecordVideo_QVVC::init() {}
void QV_ZPRecordVideo_QVVC::takePhoto() {}
void QV_ZPRecordVideo_QVVC::startPhoto() {}
void QV_ZPRecordVideo_QVVC::endRecording() {}
void QV_ZPRecordVideo_QVVC::recordTimerAction() {}
void QV_ZPRecordVideo_QVVC::completeBtnAction() {}
void QV_ZPRecordVideo_QVVC::Quvo_cancelBtnAction() {}
void QV_ZPRecordVideo_QVVC::switchBtnAction() {}
void QV_ZPRecordVideo_QVVC::selectMusicBtnAction() {}
void QV_ZPRecordVideo_QVVC::didEnterBackground() {}
void QV_ZPRecordVideo_QVVC::setFilterGroup() {}
void QV_ZPRecordVideo_QVVC::selectMusicVC(QV_ZPSelectMusic_QVVC&, const std::shared_ptr<QV_ZPSelectMusicModel>&) {}
void QV_ZPRecordVideo_QVVC::actionQuit() { TGBaseViewController::actionQuit(); }
