#include "QV_ZPFaceCreateRoom_QVVC.h"

QV_ZPFaceCreateRoom_QVVC::QV_ZPFaceCreateRoom_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPFaceCreateRoom_QVVC::~QV_ZPFaceCreateRoom_QVVC() = default;

void QV_ZPFaceCreateRoom_QVVC::init() { createHeadAndFoot(); }
