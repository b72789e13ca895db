#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

// One gift of a live room's catalogue, as one entry of the gift-list reply
// gives it. A key that is missing (or null) leaves its field empty; texts
// are kept as they came, numbers are written in decimal (the price 10
// becomes "10"), so price and type read the same whatever JSON type the
// server used.
class QV_ZPLiveGift_QVObject {
public:
    std::optional<std::string> qv_giftId; // "giftId": sent when the gift is given
    std::optional<std::string> qv_name;   // "name": shown in the banners
    std::optional<std::string> qv_photo;  // "photo": the picture's address
    std::optional<std::string> price;     // "price": in wallet units, as text
    std::optional<std::string> type;      // "type", as text

    // A new record filled from the dictionary (initWith); anything that is
    // no dictionary gives a record with every field empty.
    static std::shared_ptr<QV_ZPLiveGift_QVObject> liveGiftObjectWith(const nlohmann::json& dict);
    void initWith(const nlohmann::json& dict);
};

using QV_ZPLiveGiftRef = std::shared_ptr<QV_ZPLiveGift_QVObject>;
