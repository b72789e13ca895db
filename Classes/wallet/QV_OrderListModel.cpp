/*
 * Copies five entries of a JSON object into the strings of a new order. Only ID has a key spelled
 * otherwise, the lower-case "id"; nothing is checked or converted beyond reading text.
 */
#include "QV_OrderListModel.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_OrderListModel> QV_OrderListModel::fromJson(const nlohmann::json& dict) {
    auto model = std::make_shared<QV_OrderListModel>();
    model->ID = ZPTextOrEmpty(ZPEntry(dict, "id"));
    model->zfje = ZPTextOrEmpty(ZPEntry(dict, "zfje"));
    model->skzh = ZPTextOrEmpty(ZPEntry(dict, "skzh"));
    model->ordernum = ZPTextOrEmpty(ZPEntry(dict, "ordernum"));
    model->zhifu = ZPTextOrEmpty(ZPEntry(dict, "zhifu"));
    return model;
}
