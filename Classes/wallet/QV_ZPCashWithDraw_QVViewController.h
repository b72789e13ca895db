#pragma once

#include "TGBaseViewController.h"

// The withdrawal to a vendor app (Alipay or WeChat): an amount typed in
// yuan, a channel, the pay password on the sheet, then the payee's id from
// the server and the signed withdrawal request.
//
// Create with std::make_shared, push. Main thread only.
class QV_ZPCashWithDraw_QVViewController : public TGBaseViewController {
public:
    QV_ZPCashWithDraw_QVViewController();
    ~QV_ZPCashWithDraw_QVViewController() override;
};
