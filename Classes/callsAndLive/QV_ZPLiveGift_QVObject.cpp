/*
 * Fills a gift record from one JSON entry; initWith assigns all five fields, so refilling a record
 * leaves nothing of the earlier entry behind.
 */
#include "QV_ZPLiveGift_QVObject.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_ZPLiveGift_QVObject> QV_ZPLiveGift_QVObject::liveGiftObjectWith(const nlohmann::json& dict) {
    auto gift = std::make_shared<QV_ZPLiveGift_QVObject>();
    gift->initWith(dict);
    return gift;
}

void QV_ZPLiveGift_QVObject::initWith(const nlohmann::json& dict) {
    qv_giftId = ZPText(ZPEntry(dict, "giftId"));
    qv_name = ZPText(ZPEntry(dict, "name"));
    qv_photo = ZPText(ZPEntry(dict, "photo"));
    price = ZPText(ZPEntry(dict, "price"));
    type = ZPText(ZPEntry(dict, "type"));
}
