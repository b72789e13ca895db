#pragma once

#include "QV_ZPTableViewController.h"

// The user's coin orders, by state tab.
//
// Create with std::make_shared, push. Main thread only.
class QV_MyOrderList_QVViewController : public QV_ZPTableViewController {
public:
    QV_MyOrderList_QVViewController();
    ~QV_MyOrderList_QVViewController() override;
};
