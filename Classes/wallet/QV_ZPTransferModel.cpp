/*
 * Turns a server transfer dictionary into a display-ready record, each value going through the
 * ZPJsonRead helpers and the three times through getTime(), which the payment notice record calls
 * as well.
 */
#include "QV_ZPTransferModel.h"

#include "Log.h"
#include "TimeUtil.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

void QV_ZPTransferModel::getTransferDataWithDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("transfer: a transfer that is no dictionary; kept the record as it was");
        return;
    }
    // From here every field is assigned, so a reused record keeps nothing of an earlier transfer.
    userId = ZPInteger(ZPValueIn(dict, "userId"));
    toUserId = ZPInteger(ZPValueIn(dict, "toUserId"));
    userName = ZPTextOrEmpty(ZPEntry(dict, "userName"));
    reamrk = ZPTextOrEmpty(ZPEntry(dict, "reamrk"));
    const auto amount = ZPMoneyAmount::fromServer(ZPValueIn(dict, "money"));
    if (!amount) ZPLOG_WARN("transfer: a transfer without a readable amount; shown as 0");
    money = amount.value_or(ZPMoneyAmount());
    status = ZPInteger32(ZPValueIn(dict, "status"));
    createTime = getTime(ZPValueIn(dict, "createTime"));
    outTime = getTime(ZPValueIn(dict, "outTime"));
    receiptTime = getTime(ZPValueIn(dict, "receiptTime"));
}

std::string QV_ZPTransferModel::moneyDisplay() const { return money.display(); }

std::string QV_ZPTransferModel::getTime(const nlohmann::json& seconds) {
    // A missing value is sorted out before ZPDate reads it; both failures end in the empty text.
    const auto date = ZPIsMissing(seconds) ? std::nullopt : ZPDate(&seconds);
    if (!date) return {};
    return TimeUtil::formatDate(*date, kTimeFormat);
}
