#include "QV_ZPCourseList_QVVC.h"

QV_ZPCourseList_QVVC::QV_ZPCourseList_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPCourseList_QVVC::~QV_ZPCourseList_QVVC() = default;

void QV_ZPCourseList_QVVC::init() { createHeadAndFoot(); }
