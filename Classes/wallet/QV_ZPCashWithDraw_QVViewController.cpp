#include "QV_ZPCashWithDraw_QVViewController.h"

QV_ZPCashWithDraw_QVViewController::QV_ZPCashWithDraw_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPCashWithDraw_QVViewController::~QV_ZPCashWithDraw_QVViewController() = default;
