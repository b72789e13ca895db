#include "QV_AddWithdrawalAccount_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "QV_AddWithdrawAccount_QVCell.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "ZPServer+Wallet.h"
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

constexpr std::array<AddWithdrawalField, 5> kAddWithdrawalBankFields = {{{"bankUserName", "ZPWithdrawAcc_EnterName"},
                                                                           {"bankCardNo", "ZPWithdrawAcc_EnterCardNumber"},
                                                                           {"bankName", "ZPWithdrawAcc_EnterBankName"},
                                                                           {"subBankName", nullptr},
                                                                           {"remarks", nullptr}}};
constexpr std::array<AddWithdrawalField, 2> kAddWithdrawalAlipayFields = {
    {{"alipayName", "ZPWithdrawAcc_EnterName"}, {"alipayNumber", "ZPWithdrawAcc_EnterAccount"}}};

} // namespace

QV_AddWithdrawalAccount_QVVC::QV_AddWithdrawalAccount_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    // No pull controls.
    isFrom = 3;
}

QV_AddWithdrawalAccount_QVVC::~QV_AddWithdrawalAccount_QVVC() = default;

void QV_AddWithdrawalAccount_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(titleName);
    QV_createHeadAndFoot();
    zpwithdrawform::styleTable(*tableView);
    formCell = std::make_shared<QV_AddWithdrawAccount_QVCell>();
    formCell->withdrawAccountType = withdrawAccountType;
    formCell->loadContent();
}

std::shared_ptr<platform::TableViewCell> QV_AddWithdrawalAccount_QVVC::cellForRow(platform::TableView&,
                                                                                const platform::IndexPath&) {
    return formCell;
}

double QV_AddWithdrawalAccount_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return formCell ? formCell->formHeight() : 0;
}

double QV_AddWithdrawalAccount_QVVC::heightForHeader(platform::TableView&, int) {
    return zpwithdrawform::kSectionHeaderHeight;
}

double QV_AddWithdrawalAccount_QVVC::heightForFooter(platform::TableView&, int) {
    return zpwithdrawform::kSectionFooterHeight;
}

std::shared_ptr<platform::View> QV_AddWithdrawalAccount_QVVC::viewForHeader(platform::TableView& table, int) {
    return zpwithdrawform::sectionHeader(table.bounds().width());
}

std::shared_ptr<platform::View> QV_AddWithdrawalAccount_QVVC::viewForFooter(platform::TableView& table, int) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    return zpwithdrawform::bindFooter(
        table.bounds().width(),
        [weak] {
            if (auto self = std::static_pointer_cast<QV_AddWithdrawalAccount_QVVC>(weak.lock()))
                self->QV_bindWithdrawalAccountAction();
        },
        &bindButton);
}

void QV_AddWithdrawalAccount_QVVC::QV_bindWithdrawalAccountAction() {
    if (!formCell || formCell->qv_textFieldArray.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPWithdrawAcc_FillIn"));
        return;
    }
    if (binding_) return;
    const bool bankCard = withdrawAccountType != 0;
    const auto fields = bankCard ? std::span<const AddWithdrawalField>(kAddWithdrawalBankFields)
                                 : std::span<const AddWithdrawalField>(kAddWithdrawalAlipayFields);
    const auto& inputs = formCell->qv_textFieldArray;
    // The sort number of the way, not the screen's own type.
    nlohmann::json record = {{"type", bankCard ? "5" : "1"}};
    for (size_t i = 0; i < fields.size() && i < inputs.size(); ++i) {
        const std::string& text = inputs[i]->text();
        if (text.empty() && fields[i].emptyMessage) {
            AppDelegateHooks::shared().showAlert(localized(fields[i].emptyMessage));
            return;
        }
        record[fields[i].key] = text;
    }
    binding_ = true;
    startWaiting();
    ZPServer::sharedServer().wallet().QV_addWithdrawalAccountWithParam(
        record, reply()
                    .onOk([this] {
                        binding_ = false;
                        stopWaiting();
                        QV_stopLoading();
                        actionQuit();
                    })
                    .onFail([this] {
                        binding_ = false;
                        stopWaiting();
                        QV_stopLoading();
                        zpwithdrawform::showBindFailed();
                        return 0;
                    })
                    .onError([this] {
                        binding_ = false;
                        stopWaiting();
                        return 1;
                    }));
}
