/*
 * Turns one JSON record into plain fields, resetting the whole model first, so that input that is
 * no object leaves just the defaults.
 */
#include "QV_ZPRecordModel.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

void QV_ZPRecordModel::getDataWithDict(const nlohmann::json& dict) {
    *this = QV_ZPRecordModel();
    if (!dict.is_object()) return;
    money = ZPMoneyAmount::fromServer(ZPValueIn(dict, "money")).value_or(ZPMoneyAmount());
    desc = ZPTextOrEmpty(ZPEntry(dict, "desc"));
    payType = ZPInteger32(ZPValueIn(dict, "payType"));
    time = ZPInteger(ZPValueIn(dict, "time"));
    status = ZPInteger32(ZPValueIn(dict, "status"));
}
