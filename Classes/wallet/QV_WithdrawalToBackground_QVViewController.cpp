#include "QV_WithdrawalToBackground_QVViewController.h"

QV_WithdrawalToBackground_QVViewController::QV_WithdrawalToBackground_QVViewController() = default;

QV_WithdrawalToBackground_QVViewController::~QV_WithdrawalToBackground_QVViewController() = default;

void QV_WithdrawalToBackground_QVViewController::init() {}
