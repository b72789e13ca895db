#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// One pay type of the coin portal ("portal/index/GetZhxx"): its id and its
// name, each read as text whatever JSON type it came as.
struct QV_PayTypeModel {
    std::string zfid;
    std::string zfmc;

    // An entry of the reply: "zfid" and "zfmc" (absent or not scalar: empty).
    static QV_PayTypeModel fromJson(const nlohmann::json& dict);
    // The dictionaries of an array, in its order; anything else gives none.
    static std::vector<QV_PayTypeModel> listFromArray(const nlohmann::json& array);
};
