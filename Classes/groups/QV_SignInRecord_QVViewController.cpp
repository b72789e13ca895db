#include "QV_SignInRecord_QVViewController.h"

QV_SignInRecord_QVViewController::QV_SignInRecord_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_SignInRecord_QVViewController::~QV_SignInRecord_QVViewController() = default;

void QV_SignInRecord_QVViewController::init() {
    setTitle("签到记录");
    createHeadAndFoot();
}
