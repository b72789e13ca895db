#include "QV_PaySystemOrder.h"

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <utility>

void QV_PaySystemOrder::setZfje(std::string value) {
    zfje = std::move(value);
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
    if (ZPEntry(dict, "zfje")) order->setZfje(field("zfje"));
    order->des = field("des");
    order->khdz = field("khdz");
    order->khyh = field("khyh");
    return order;
}
