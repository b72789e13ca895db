#pragma once

#include "ZPMoneyAmount.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

// The readers behind the red-packet records (QV_ZPPacketObject and its
// receipts, QV_ZPGetPacketList): where a red-packet reply keeps its members
// and how one field of a packet or receipt dictionary is read. A key that is
// absent or missing gives the empty value quietly; a value of a shape the
// field cannot hold gives the empty value too, with a log line naming the key
// (never the value). `what` names the dictionary in that line ("red packet").
namespace zpredpacket {

// The member `key` of the reply's "data" dictionary, else of the reply itself
// (callers hand over either the whole reply or its "data"); nullptr when
// neither holds it.
const nlohmann::json* replyMember(const nlohmann::json& reply, std::string_view key);

// A text as it is, a number in decimal ("id" 7 -> "7").
std::string text(const nlohmann::json& dict, std::string_view key, std::string_view what);
// A number by its integer part, a text by its leading integer.
int64_t integer(const nlohmann::json& dict, std::string_view key, std::string_view what);
// Yuan as a number or a decimal text ("12.5"), exact to the fen.
ZPMoneyAmount money(const nlohmann::json& dict, std::string_view key, std::string_view what);

} // namespace zpredpacket
