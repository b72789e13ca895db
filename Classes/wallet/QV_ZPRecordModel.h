#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// One money record between the user and a friend as "friend/consumeRecordList"
// lists it.
//
// Plain value; any thread.
class QV_ZPRecordModel {
public:
    // `status`, the trade's state.
    static constexpr int32_t kStatusCreated = 0;
    static constexpr int32_t kStatusPaid = 1;
    static constexpr int32_t kStatusCompleted = 2;
    static constexpr int32_t kStatusClosed = -1;

    // "money" in yuan as the server sends it; 0 when missing or unreadable.
    ZPMoneyAmount money;
    std::string desc;
    // The server's payment kind, kept and not shown.
    int32_t payType = 0;
    // Seconds since 1970.
    int64_t time = 0;
    int32_t status = 0;

    // Takes every field from one element of the reply's "pageData"; what it
    // lacks stays empty.
    void getDataWithDict(const nlohmann::json& dict);
};
