#include "QV_NewRecharge_QVViewController.h"

QV_NewRecharge_QVViewController::QV_NewRecharge_QVViewController() = default;
QV_NewRecharge_QVViewController::~QV_NewRecharge_QVViewController() = default;

void QV_NewRecharge_QVViewController::init() {}
