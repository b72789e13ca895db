/*
 * Runs the form for binding a withdrawal account, from building it to handing over the record.
 * viewDidLoad() creates a single form cell, which the table callbacks then return and measure. The
 * bind action walks the cell's inputs alongside a constant field table, stops at the first
 * required text that is missing, and otherwise passes a JSON record to postAccount().
 */
#include "QV_AddWithdrawalAccount_QVVC.h"

#include "AppDelegateHooks.h"
#include "QV_AddWithdrawAccount_QVCell.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "ZPWithdrawAccountForm.h"

#include <nlohmann/json.hpp>

#include <array>
#include <span>
#include <utility>

namespace {

struct AddWithdrawalField {
    const char* key;
    // The toast when the field is empty; null: it may be.
    const char* emptyMessage;
};

// Entry i belongs to input i of the form cell, so the order must match the one in its
// loadContent(). The key is the name used in the record.
constexpr std::array<AddWithdrawalField, 5> kAddWithdrawalBankFields = {{{"bankUserName", "ZPWithdrawAcc_EnterName"},
                                                                           {"bankCardNo", "ZPWithdrawAcc_EnterCardNumber"},
                                                                           {"bankName", "ZPWithdrawAcc_EnterBankName"},
                                                                           {"subBankName", nullptr},
                                                                           {"remarks", nullptr}}};
constexpr std::array<AddWithdrawalField, 2> kAddWithdrawalAlipayFields = {
    {{"alipayName", "ZPWithdrawAcc_EnterName"}, {"alipayNumber", "ZPWithdrawAcc_EnterAccount"}}};

} // namespace

QV_AddWithdrawalAccount_QVVC::QV_AddWithdrawalAccount_QVVC() = default;

QV_AddWithdrawalAccount_QVVC::~QV_AddWithdrawalAccount_QVVC() = default;

void QV_AddWithdrawalAccount_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(titleName);
    QV_createHeadAndFoot();
    styleFormTable();
    formCell = std::make_shared<QV_AddWithdrawAccount_QVCell>();
    // The type has to be copied before loadContent(), which reads it only once.
    formCell->withdrawAccountType = withdrawAccountType;
    formCell->loadContent();
}

std::shared_ptr<platform::TableViewCell> QV_AddWithdrawalAccount_QVVC::cellForRow(platform::TableView&,
                                                                                const platform::IndexPath&) {
    // The same cell is returned each time instead of a reused one, so the typed texts survive a
    // table reload.
    return formCell;
}

double QV_AddWithdrawalAccount_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    // Gives 0 if the table asks before viewDidLoad() has made the form.
    return formCell ? formCell->formHeight() : 0;
}

void QV_AddWithdrawalAccount_QVVC::QV_bindWithdrawalAccountAction() {
    if (!formCell || formCell->qv_textFieldArray.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPWithdrawAcc_FillIn"));
        return;
    }
    const bool bankCard = withdrawAccountType != 0;
    // The two arrays differ in type because of their lengths; a span lets one loop serve both.
    const auto fields = bankCard ? std::span<const AddWithdrawalField>(kAddWithdrawalBankFields)
                                 : std::span<const AddWithdrawalField>(kAddWithdrawalAlipayFields);
    const auto& inputs = formCell->qv_textFieldArray;
    // The sort number of the way, not the screen's own type.
    nlohmann::json record = {{"type", bankCard ? "5" : "1"}};
    // Bounded by both lengths, so a mismatch cannot read past either end.
    for (size_t i = 0; i < fields.size() && i < inputs.size(); ++i) {
        const std::string& text = inputs[i]->text();
        // An Alipay form with a name but no account stops at i = 1 with that field's message, and
        // nothing is posted. An empty optional field passes and goes into the record as an empty
        // string.
        if (text.empty() && fields[i].emptyMessage) {
            AppDelegateHooks::shared().showAlert(localized(fields[i].emptyMessage));
            return;
        }
        record[fields[i].key] = text;
    }
    postAccount(record, true);
}
