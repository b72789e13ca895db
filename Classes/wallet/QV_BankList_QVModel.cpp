/*
 * Turns server JSON into account records, singly or as a list, and shortens a card number for
 * display; input of the wrong JSON type gives an empty record or list.
 */
#include "QV_BankList_QVModel.h"

#include "Utf16.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

QV_BankList_QVModel QV_BankList_QVModel::fromDict(const nlohmann::json& dict) {
    QV_BankList_QVModel model;
    if (!dict.is_object()) return model;
    const auto text = [&](const char* key) { return ZPTextOrEmpty(ZPEntry(dict, key)); };
    model.bankName = text("bankName");
    model.accountName = text("accountName");
    model.bankNumber = text("bankNumber");
    model.accountAddr = text("accountAddr");
    model.bankUserName = text("bankUserName");
    model.bankId = text("bankId");
    model.idNum = text("id");
    model.payType = text("payType");
    model.name = text("name");
    model.status = text("status");
    return model;
}

std::vector<QV_BankList_QVModel> QV_BankList_QVModel::listFromArray(const nlohmann::json& array) {
    std::vector<QV_BankList_QVModel> list;
    if (!array.is_array()) return list;
    for (const auto& entry : array)
        if (entry.is_object()) list.push_back(fromDict(entry));
    return list;
}

std::string QV_BankList_QVModel::cardTail(const std::string& number) {
    constexpr size_t kTailStart = 9;
    // Lengths here are UTF-16 units: "123456789" comes back whole, "1234567890" gives "0".
    if (platform::utf16Length(number) < kTailStart + 1) return number;
    // substr counts bytes, so the unit index is first turned into a UTF-8 offset.
    return number.substr(platform::utf8OffsetForUtf16(number, kTailStart));
}
