#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

// One coin order as the portal's order list sends it.
//
// Plain value; any thread.
class QV_OrderListModel {
public:
    std::string ID;
    std::string zfje;
    std::string skzh;
    std::string ordernum;
    std::string zhifu;

    // Takes the text fields of one element of the list's data; what it
    // lacks stays empty. Numbers are taken as their text.
    static std::shared_ptr<QV_OrderListModel> fromJson(const nlohmann::json& dict);
};
