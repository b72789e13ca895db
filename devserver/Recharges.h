#pragma once

// Top-ups of the wallet from outside (Recharges.cpp): "user/recharge/getSign"
// places an order and hands the app what its payment channel needs, signed
// by the stack: a WeChat Pay order (payType 2) for the WeChat app, an
// Alipay order string (payType 1), which nothing here pays, or the payment
// gateway's order fields (payType 8). A WeChat Pay order is paid when the
// WeChat app's consent reports it to WeChat Pay (the stack's vendor part,
// Vendors.cpp): the order's user is credited once, in one journal entry.

#include "ApiCall.h"

#include <map>
#include <string>

namespace platform {
class Database;
}

namespace devserver::recharge {

// The pay types of "user/recharge/getSign".
constexpr int64_t kAliPay = 1;
constexpr int64_t kWeChatPay = 2;
constexpr int64_t kGateway = 8;

// The orders' table. Throws std::runtime_error.
void open(platform::Database& db);

// WeChat Pay's signature of an app payment: the upper-case hex MD5 of the
// fields sorted by name as "name=value" joined by "&", then "&key=" and the
// merchant's key.
std::string weChatPaySign(const std::map<std::string, std::string>& fields, const std::string& key);
// The gateway's signature of an order: the lower-case hex MD5 of its
// fields but "sign" sorted by name as "name=value" joined by "&", empty
// values left out, followed by the merchant's key.
std::string gatewaySign(const std::map<std::string, std::string>& fields, const std::string& key);

// A WeChat Pay order as the WeChat app reports its payment: the fields its
// pay request carried (appid, partnerid, prepayid, noncestr, timestamp,
// package, sign). Pays the order when the merchant's signature covers it
// and it is open: its user is credited and it is marked paid. An order
// paid already is left as it is (the report counts once). Fails the
// request (WeChat's refusal) for an order WeChat Pay did not make or a
// wrong signature.
void payWeChatOrder(ApiCall& call, const std::map<std::string, std::string>& fields);

} // namespace devserver::recharge
