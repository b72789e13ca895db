/*
 * Turns a JSON array into pay type values, with listFromArray choosing the entries and fromJson
 * reading each one. fromJson tests for an object again because it can be called directly.
 */
#include "QV_PayTypeModel.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

QV_PayTypeModel QV_PayTypeModel::fromJson(const nlohmann::json& dict) {
    QV_PayTypeModel model;
    if (!dict.is_object()) return model;
    model.zfid = ZPTextOrEmpty(ZPEntry(dict, "zfid"));
    model.zfmc = ZPTextOrEmpty(ZPEntry(dict, "zfmc"));
    return model;
}

std::vector<QV_PayTypeModel> QV_PayTypeModel::listFromArray(const nlohmann::json& array) {
    std::vector<QV_PayTypeModel> list;
    if (!array.is_array()) return list;
    // Entries that are no objects are skipped, so positions may shift: an object, a 5 and an
    // object give two pay types.
    for (const auto& entry : array)
        if (entry.is_object()) list.push_back(fromJson(entry));
    return list;
}
