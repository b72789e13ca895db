#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

// A bank account of the bank-transfer top-up: one of the operator's
// receiving accounts ("pay/getPayMethod") or one of the user's bound paying
// cards ("bank/getBankInfoByUserId"). Every field is the text of the key of
// the same name, except idNum, from "id"; a key that is missing or holds no
// text or number leaves its field empty.
//
// Plain value; any thread.
class QV_BankList_QVModel {
public:
    std::string bankName;
    std::string accountName;
    std::string bankNumber;
    std::string accountAddr;
    std::string bankUserName;
    std::string bankId;
    std::string idNum;
    std::string payType;
    std::string name;
    std::string status;

    static QV_BankList_QVModel fromDict(const nlohmann::json& dict);
    // The dictionaries of a list, in order; anything else in it is skipped.
    static std::vector<QV_BankList_QVModel> listFromArray(const nlohmann::json& array);

    // The shown tail of a card number: from its tenth character on when it
    // has ten or more, else the whole number.
    static std::string cardTail(const std::string& number);
};
