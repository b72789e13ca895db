/*
 * Reads one order from JSON and formats amounts for display. fromJson copies most fields directly
 * but passes zfje through setZfje, so parsing and later changes follow one rule for money.
 * yuanText stores nothing and leaves the fields as they came.
 */
#include "QV_PaySystemOrder.h"

#include "Log.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAmount.h"

#include <nlohmann/json.hpp>

#include <utility>

std::string QV_PaySystemOrder::yuanText(const std::string& amount) {
    const auto exact = ZPMoneyAmount::fromDecimalText(amount);
    if (!exact) {
        // An empty text is simply a missing amount, so only a non-empty one that fails to parse is
        // logged.
        if (!amount.empty()) ZPLOG_WARN("coin order: an amount that is no number; shown empty");
        return {};
    }
    return exact->shortest();
}

void QV_PaySystemOrder::setZfje(std::string value) {
    zfje = std::move(value);
    // A money already set wins: "30" stays when zfje becomes "50", while an empty money becomes
    // "50".
    if (money.empty()) money = zfje;
}

std::shared_ptr<QV_PaySystemOrder> QV_PaySystemOrder::fromJson(const nlohmann::json& dict) {
    auto order = std::make_shared<QV_PaySystemOrder>();
    const auto field = [&dict](const char* key) { return ZPTextOrEmpty(ZPEntry(dict, key)); };
    order->money = field("money");
    order->ordernum = field("ordernum");
    order->zhmc = field("zhmc");
    order->zhanghao = field("zhanghao");
    order->types = field("types");
    order->zfpic = field("zfpic");
    order->mobile = field("mobile");
    order->nickname = field("nickname");
    // money has to be read before this, because setZfje fills it only when it is empty.
    if (ZPEntry(dict, "zfje")) order->setZfje(field("zfje"));
    order->des = field("des");
    order->khdz = field("khdz");
    order->khyh = field("khyh");
    return order;
}
