#include "NoVek_OrderInfo_NVViewController.h"

NoVek_OrderInfo_NVViewController::NoVek_OrderInfo_NVViewController() = default;
NoVek_OrderInfo_NVViewController::~NoVek_OrderInfo_NVViewController() = default;
