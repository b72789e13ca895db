#include "QV_MyOrderList_QVViewController.h"

QV_MyOrderList_QVViewController::QV_MyOrderList_QVViewController() = default;
QV_MyOrderList_QVViewController::~QV_MyOrderList_QVViewController() = default;
