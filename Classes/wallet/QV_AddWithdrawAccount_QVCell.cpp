/*
 * Builds one of two forms from a list of localization key pairs and stacks its fields in equal
 * rows. loadContent() chooses the list by account type and fills several vectors in step, so index
 * i means the same row in each of them. The height and the layout follow from the number of fields
 * built.
 */
#include "QV_AddWithdrawAccount_QVCell.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "TextField.h"

#include <algorithm>
#include <utility>

using platform::Rect;

namespace {

const platform::Color kAddWithdrawCellSeparator = platform::Color::rgba(248 / 255.0, 248 / 255.0, 247 / 255.0);

} // namespace

QV_AddWithdrawAccount_QVCell::QV_AddWithdrawAccount_QVCell() : zpwithdrawform::Cell(kReuseIdentifier) {}

QV_AddWithdrawAccount_QVCell::~QV_AddWithdrawAccount_QVCell() = default;

void QV_AddWithdrawAccount_QVCell::loadContent() {
    // The first build is final: changing withdrawAccountType and calling again has no effect.
    if (!fields_.empty()) return;
    std::vector<std::pair<const char*, const char*>> keys;
    // The order of these pairs fixes each input's index in qv_textFieldArray. The screen that
    // submits the form matches its record keys by that index, so a field added or moved here must
    // change there too.
    if (withdrawAccountType != 0)
        keys = {{"ZPWithdrawAcc_CardHolder", "ZPWithdrawAcc_NameHint"},
                {"ZPWithdrawAcc_CardNumber", "ZPWithdrawAcc_CardNumberHint"},
                {"ZPWithdrawAcc_BankName", "ZPWithdrawAcc_BankHint"},
                {"ZPWithdrawAcc_Branch", "ZPWithdrawAcc_BranchHint"},
                {"ZPWithdrawAcc_Remarks", "ZPWithdrawAcc_RemarksHint"}};
    else
        keys = {{"ZPWithdrawAcc_AlipayName", "ZPWithdrawAcc_NameHint"},
                {"ZPWithdrawAcc_AlipayNumber", "ZPWithdrawAcc_AccountHint"}};
    qv_titleArray.clear();
    qv_placeholderArray.clear();
    qv_textFieldArray.clear();
    auto& content = *contentView();
    for (const auto& [title, placeholder] : keys) {
        qv_titleArray.push_back(localized(title));
        qv_placeholderArray.push_back(localized(placeholder));
        fields_.push_back(zpwithdrawform::addField(content, qv_titleArray.back(), qv_placeholderArray.back()));
        qv_textFieldArray.push_back(fields_.back().input);
        auto separator = std::make_shared<platform::View>();
        separator->setBackgroundColor(kAddWithdrawCellSeparator);
        content.addSubview(separator);
        separators_.push_back(separator);
    }
    setNeedsLayout();
}

double QV_AddWithdrawAccount_QVCell::formHeight() const {
    // Zero before loadContent(), then five field heights for a bank card or two for Alipay.
    return zpwithdrawform::kFieldHeight * static_cast<double>(fields_.size());
}

void QV_AddWithdrawAccount_QVCell::layoutSubviews() {
    zpwithdrawform::Cell::layoutSubviews();
    const double width = contentView()->bounds().width();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const double top = zpwithdrawform::kFieldHeight * static_cast<double>(i);
        zpwithdrawform::layoutField(fields_[i], top, width);
        // The index fits separators_ too, since loadContent() adds one line for each field.
        separators_[i]->setFrame(
            Rect(0, top + zpwithdrawform::kTitleHeight, width, zpwithdrawform::kSeparatorHeight));
    }
}
