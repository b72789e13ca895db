/*
 * Copies a notice's JSON object into a plain record, one key per field; any other JSON value gives
 * the default record, and an amount that fromServer rejects becomes a default ZPMoneyAmount.
 */
#include "QV_BankCardTrans_QVModel.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

QV_BankCardTrans_QVModel QV_BankCardTrans_QVModel::fromDict(const nlohmann::json& dict) {
    QV_BankCardTrans_QVModel model;
    if (!dict.is_object()) return model;
    model.amount = ZPMoneyAmount::fromServer(ZPValueIn(dict, "amount")).value_or(ZPMoneyAmount());
    model.statusMsg = ZPTextOrEmpty(ZPEntry(dict, "statusMsg"));
    model.title = ZPTextOrEmpty(ZPEntry(dict, "title"));
    model.payStatus = ZPInteger(ZPValueIn(dict, "payStatus"));
    model.drawee = ZPTextOrEmpty(ZPEntry(dict, "drawee"));
    return model;
}
