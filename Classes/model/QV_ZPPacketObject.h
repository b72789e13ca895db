#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

// One red packet as the server's red-packet replies describe it: its sender,
// kind, amounts, shares, state and times. The open card, the opened pop-up
// and the detail read it from the reply that the chat screen hands them;
// its receipts are QV_ZPGetPacketList.
//
//     if (auto packet = QV_ZPPacketObject::getPacketObject(reply)) show(packet->over);
//
// Plain record; any thread.
class QV_ZPPacketObject {
public:
    // `type`, the kind (the send screen sends the same numbers).
    static constexpr int64_t kTypeNormal = 1;   // every share the same amount
    static constexpr int64_t kTypeLucky = 2;    // random shares of the total
    static constexpr int64_t kTypePassword = 3; // `greetings` is the word a receiver sends to take a share
    // `status` once every share is taken; other values are kept as sent.
    static constexpr int64_t kStatusAllTaken = 2;

    std::string packetId;  // "id"
    std::string userId;    // "userId", the sender
    std::string userName;  // "userName", the sender's name as shown
    std::string greetings; // "greetings"; the password word for kTypePassword
    int64_t type = 0;      // "type"
    // "money", the total; exact in fen, whether the server sends a number or
    // a decimal text.
    ZPMoneyAmount money;
    int64_t count = 0;        // "count", shares the packet was split into
    int64_t receiveCount = 0; // "receiveCount", shares already taken
    ZPMoneyAmount over;       // "over", what is not yet taken
    int64_t status = 0;       // "status"
    int64_t sendTime = 0;     // "sendTime", seconds since 1970
    int64_t outTime = 0;      // "outTime", when it expires, seconds since 1970
    // "userIds" as the server sends it when that is an array; null otherwise.
    nlohmann::json userIds;

    // A new record from a red-packet reply: its "data" -> "packet", else its
    // own "packet" (callers hand over the whole reply or only its "data");
    // nullptr when there is none or it is no dictionary (logged). What the
    // packet lacks stays empty or 0; a value of the wrong shape reads as empty
    // or 0 too, logged.
    static std::shared_ptr<QV_ZPPacketObject> getPacketObject(const nlohmann::json& reply);
};
