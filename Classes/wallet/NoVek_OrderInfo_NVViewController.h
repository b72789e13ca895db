#pragma once

#include "QV_OrderListModel.h"
#include "TGBaseViewController.h"

#include <functional>
#include <memory>

// One coin order's detail.
//
// Create with std::make_shared, set model (or none for the open order),
// push. Main thread only.
class NoVek_OrderInfo_NVViewController : public TGBaseViewController {
public:
    NoVek_OrderInfo_NVViewController();
    ~NoVek_OrderInfo_NVViewController() override;

    std::shared_ptr<QV_OrderListModel> model;
    std::function<void()> needRefreshOrderList;
};
