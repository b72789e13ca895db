#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// One transfer between two users as the server describes it
// ("zinTransfer/getTransferInfo"): who paid whom, the amount and note, its
// state, and its three times already formatted for display. The transfer
// detail and the payment notices read it.
//
//     QV_ZPTransferModel model;
//     model.getTransferDataWithDict(dict);
//
// Plain value; any thread.
class QV_ZPTransferModel {
public:
    // `status` as the server gives it.
    static constexpr int32_t kStatusWaiting = 1;
    static constexpr int32_t kStatusReceived = 2;
    static constexpr int32_t kStatusReturned = -1;
    // The pattern of the three times, in the device's time zone.
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // The payer's and the payee's user ids ("userId", "toUserId").
    int64_t userId = 0;
    int64_t toUserId = 0;
    // A user name as the server gives it ("userName").
    std::string userName;
    // The note; the server's key is spelled "reamrk".
    std::string reamrk;
    // The amount ("money", yuan as a number or a decimal text); 0 when the
    // server sent none or no amount (logged).
    ZPMoneyAmount money;
    // 1 waiting for the payee, 2 received, -1 returned; anything else is no
    // known state (0 when absent).
    int32_t status = 0;
    // The transfer's, the return's and the receipt's time through getTime().
    std::string createTime;
    std::string outTime;
    std::string receiptTime;

    // Takes every field from a transfer dictionary; what the dictionary
    // lacks is left empty. Anything but a dictionary leaves the record as it
    // was (logged).
    void getTransferDataWithDict(const nlohmann::json& dict);

    // The amount as the money screens show it: "¥8.00".
    std::string moneyDisplay() const;

    // Seconds since 1970 (a number or a numeric text) as kTimeFormat in the
    // device's time zone; the empty text for a missing or unreadable time.
    static std::string getTime(const nlohmann::json& seconds);
};
