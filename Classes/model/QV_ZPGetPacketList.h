#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One receipt of a red packet (QV_ZPPacketObject): who took how much, when,
// and the thank-you reply. The detail screen lists them.
//
//     for (const auto& receipt : QV_ZPGetPacketList::getPackList(reply)) add(receipt->userName);
//
// Plain record; any thread.
class QV_ZPGetPacketList {
public:
    std::string recodeId; // "id", the receipt's own id
    std::string redId;    // "redId", the red packet's id
    std::string userId;   // "userId", the receiver
    std::string userName; // "userName"
    ZPMoneyAmount money;  // "money", what this receiver took; exact in fen
    int64_t time = 0;     // "time", when it was taken, seconds since 1970
    std::string reply;    // "reply", the thank-you reply; empty until one is sent

    // The receipts of a red-packet reply, in the server's order: its "data"
    // -> "list", else its own "list". Empty when there is none or it is no
    // array; an element that is no dictionary is left out (logged). Fields
    // read as QV_ZPPacketObject::getPacketObject reads its own.
    static std::vector<std::shared_ptr<QV_ZPGetPacketList>> getPackList(const nlohmann::json& reply);
};
