#pragma once

#include "ZPWithdrawAccountForm.h"

#include <cstdint>
#include <memory>
#include <string>

class QV_AddWithdrawAccount_QVCell;

// Binds a new Alipay account or bank card as a withdrawal account: the
// form in one card, the "bind" button under it. The required fields are
// checked in order (name, then card number, then bank; name, then account),
// only for emptiness, and the first one missing is told in a toast; the
// account then goes to "user/withdrawMethodSet" with type "1" or "5" and
// the texts as typed. Bound, the screen closes; refused, it says "binding
// failed" for a second and keeps the form as typed.
//
// Create with std::make_shared, set titleName and withdrawAccountType, push.
// Main thread only.
class QV_AddWithdrawalAccount_QVVC : public zpwithdrawform::Screen {
public:
    QV_AddWithdrawalAccount_QVVC();
    ~QV_AddWithdrawalAccount_QVVC() override;

    std::string titleName;
    // 0 an Alipay account, 1 a bank card.
    int64_t withdrawAccountType = 0;

    // The form, made with the view.
    std::shared_ptr<QV_AddWithdrawAccount_QVCell> formCell;

    void viewDidLoad() override;
    void QV_bindWithdrawalAccountAction();

    int numberOfRows(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;

protected:
    void bindAction() override { QV_bindWithdrawalAccountAction(); }
};
