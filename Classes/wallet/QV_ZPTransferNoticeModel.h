#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// A payment or receipt by QR code as the payment account's notice tells it
// (message types 90 to 93): who paid whom, how much, the kind of code
// payment and when.
//
//     QV_ZPTransferNoticeModel model;
//     model.getTransferNoticeWithDict(noticeObject);
//
// Plain value; any thread.
class QV_ZPTransferNoticeModel {
public:
    // `type`: the payer showed a payment code (1) or paid a receiving code (2).
    static constexpr int32_t kTypePaymentCode = 1;
    static constexpr int32_t kTypeReceivingCode = 2;

    // The payer ("userId", "userName") and the payee ("toUserId",
    // "toUserName"); ids as decimal texts.
    std::string userId;
    std::string userName;
    std::string toUserId;
    std::string toUserName;
    // "money", in yuan as the server sends it; 0 when missing or unreadable.
    ZPMoneyAmount money;
    int32_t type = 0;
    // "createTime" as QV_ZPTransferModel::getTime writes it; empty when missing.
    std::string createTime;

    // Takes every field from the notice's object; what it lacks stays empty.
    void getTransferNoticeWithDict(const nlohmann::json& dict);
};
