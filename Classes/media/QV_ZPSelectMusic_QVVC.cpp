#include "QV_ZPSelectMusic_QVVC.h"

#include "QV_ZPSelectMusicModel.h"

QV_ZPSelectMusic_QVVC::QV_ZPSelectMusic_QVVC() = default;
QV_ZPSelectMusic_QVVC::~QV_ZPSelectMusic_QVVC() = default;

void QV_ZPSelectMusic_QVVC::init() {}
