/*
 * Turns the fields of a red-packet reply into plain values. replyMember finds a member; text,
 * integer and money each convert one field, giving an empty or zero value where it cannot be read.
 * The file keeps no state.
 */
#include "ZPRedPacketReply.h"

#include "Log.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

namespace zpredpacket {

const nlohmann::json* replyMember(const nlohmann::json& reply, std::string_view key) {
    // A "data" without the key does not end the search: the reply itself is tried next. When both
    // hold the key, the one in "data" wins.
    if (const auto* data = ZPEntry(reply, "data"))
        if (const auto* member = ZPEntry(*data, key)) return member;
    return ZPEntry(reply, key);
}

std::string text(const nlohmann::json& dict, std::string_view key, std::string_view what) {
    const auto* entry = ZPEntry(dict, key);
    if (!entry) return {};
    auto value = ZPText(entry);
    if (!value) ZPLOG_WARN("red packet: the {}'s \"{}\" is no text; read as empty", what, key);
    return value.value_or(std::string());
}

int64_t integer(const nlohmann::json& dict, std::string_view key, std::string_view what) {
    const auto& entry = ZPValueIn(dict, key);
    if (ZPIsMissing(entry)) return 0;
    // A text such as "12abc" is logged here and still read as 12 below.
    if (!entry.is_number() && !ZPWholeNumber(entry))
        ZPLOG_WARN("red packet: the {}'s \"{}\" is no number; read as its leading integer or 0", what, key);
    return ZPInteger(entry);
}

ZPMoneyAmount money(const nlohmann::json& dict, std::string_view key, std::string_view what) {
    const auto& entry = ZPValueIn(dict, key);
    if (ZPIsMissing(entry)) return {};
    const auto amount = ZPMoneyAmount::fromServer(entry);
    if (!amount) ZPLOG_WARN("red packet: the {}'s \"{}\" is no amount; read as 0", what, key);
    return amount.value_or(ZPMoneyAmount());
}

} // namespace zpredpacket
