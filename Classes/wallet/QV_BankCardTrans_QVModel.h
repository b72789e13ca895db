#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// A top-up by bank transfer or through the web payment gateway as the
// payment account's notice tells it (message types 98 and 99): the amount,
// the order's state and the server's words on it.
//
// Plain value; any thread.
class QV_BankCardTrans_QVModel {
public:
    // `payStatus`.
    static constexpr int64_t kPayProcessing = 0;
    static constexpr int64_t kPayCredited = 1;
    static constexpr int64_t kPayTimedOut = 6;

    // "amount", the yuan credited; 0 when missing or unreadable.
    ZPMoneyAmount amount;
    std::string statusMsg;
    std::string title;
    int64_t payStatus = 0;
    std::string drawee;

    // The record of a notice object, keyed by the field names; what the
    // object lacks stays empty.
    static QV_BankCardTrans_QVModel fromDict(const nlohmann::json& dict);
};
