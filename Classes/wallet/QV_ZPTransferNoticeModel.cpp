/*
 * Fills a code payment notice's record from its JSON object, sharing the time format of
 * QV_ZPTransferModel.
 */
#include "QV_ZPTransferNoticeModel.h"

#include "QV_ZPTransferModel.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

void QV_ZPTransferNoticeModel::getTransferNoticeWithDict(const nlohmann::json& dict) {
    *this = QV_ZPTransferNoticeModel();
    // The reset above comes first, so anything but an object leaves a blank record, whereas
    // QV_ZPTransferModel keeps its old values.
    if (!dict.is_object()) return;
    userId = ZPIdText(ZPEntry(dict, "userId")).value_or("");
    userName = ZPTextOrEmpty(ZPEntry(dict, "userName"));
    toUserId = ZPIdText(ZPEntry(dict, "toUserId")).value_or("");
    toUserName = ZPTextOrEmpty(ZPEntry(dict, "toUserName"));
    money = ZPMoneyAmount::fromServer(ZPValueIn(dict, "money")).value_or(ZPMoneyAmount());
    type = ZPInteger32(ZPValueIn(dict, "type"));
    createTime = QV_ZPTransferModel::getTime(ZPValueIn(dict, "createTime"));
}
