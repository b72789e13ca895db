#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

// One coin order as the portal's order and order-detail replies send it:
// twelve texts, the payee's account by the payment kind in `types`.
//
// Plain value; any thread.
class QV_PaySystemOrder {
public:
    // The amount to pay in yuan, the same number of coins.
    std::string money;
    std::string ordernum;
    // The payee's account name.
    std::string zhmc;
    // The WeChat or Alipay account, or the bank card number.
    std::string zhanghao;
    // Holds "微信" or "支付宝" for those kinds; anything else is a bank card.
    std::string types;
    // The address of the payee's receiving QR picture.
    std::string zfpic;
    // The seller's phone number as the server sent it.
    std::string mobile;
    std::string nickname;
    std::string zfje;
    std::string des;
    // The bank branch and the bank.
    std::string khdz;
    std::string khyh;

    // An amount in yuan as the order screens show it, through the exact
    // money type ("30", "12.5"); empty for a text that is no amount.
    static std::string yuanText(const std::string& amount);

    // Sets zfje, and money too while money is still empty.
    void setZfje(std::string value);

    // Every field from the keys of the same names, in the order above
    // (texts as they are, numbers as their text); what the object lacks
    // stays empty, and anything but an object gives an empty order.
    static std::shared_ptr<QV_PaySystemOrder> fromJson(const nlohmann::json& dict);
};
