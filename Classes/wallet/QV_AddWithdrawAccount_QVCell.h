#pragma once

#include "ZPWithdrawAccountForm.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class TextField;
class View;
} // namespace platform

// The whole add form of a withdrawal account in one card cell: a row per
// field (title, text field, a thin line under it), the bank card's five
// fields or the Alipay account's two. Main thread only.
class QV_AddWithdrawAccount_QVCell : public zpwithdrawform::Cell {
public:
    static constexpr const char* kReuseIdentifier = "AddWithdrawAccountCell";

    QV_AddWithdrawAccount_QVCell();
    ~QV_AddWithdrawAccount_QVCell() override;
    std::string className() const override { return "QV_AddWithdrawAccount_QVCell"; }

    // 0 an Alipay account, any other value a bank card; set before
    // loadContent().
    int64_t withdrawAccountType = 0;
    std::vector<std::string> qv_titleArray;
    std::vector<std::string> qv_placeholderArray;
    // Field i of the form.
    std::vector<std::shared_ptr<platform::TextField>> qv_textFieldArray;

    // Builds the form's fields (once).
    void loadContent();
    // The cell's height for the form built.
    double formHeight() const;

    void layoutSubviews() override;

private:
    std::vector<zpwithdrawform::Field> fields_;
    std::vector<std::shared_ptr<platform::View>> separators_;
};
