#pragma once

// How the user records read values that came from outside (server replies,
// saved documents, table rows) and how they bind them. A value is read only
// in a shape that makes sense for the field; anything else counts as missing,
// so a malformed reply never ends up in the store.

#include "SqlValue.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The entry `key` of a dictionary, or null when the value is no dictionary
// or the entry is missing (absent, null, "NULL", "<null>", "(null)").
const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view key);
// The entry `inner` of the dictionary under `outer` ("friends" / "remarkName").
const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view outer, std::string_view inner);

// A text, a number or a boolean as it came; null for anything else
// (dictionaries and arrays are not values of a scalar field).
nlohmann::json ZPScalar(const nlohmann::json* value);
// A text field's value: a text as it is, a number as its decimal text
// (7 -> "7", 0.5 -> "0.5"), a boolean as "1" or "0"; nullopt otherwise.
std::optional<std::string> ZPText(const nlohmann::json* value);
// The same, with the empty text for anything that is no text value.
std::string ZPTextOrEmpty(const nlohmann::json* value);
// A date as seconds since 1970: a number, or a text that is a number.
std::optional<double> ZPDate(const nlohmann::json* value);

// The integer value of a text, read as the leading decimal number (leading
// white space and a sign allowed; 0 when there is none; clamped to 64 bits).
std::int64_t ZPIntegerOfText(std::string_view text);
// The integer value of any value: numbers truncated, booleans 0 / 1, texts
// by their leading number, anything else 0.
std::int64_t ZPInteger(const nlohmann::json& value);
// The truth value of an entry: booleans as they are, numbers when not 0,
// texts starting with Y, y, T, t or a non-zero number; false otherwise.
bool ZPTruth(const nlohmann::json* value);

// A record's field as the statement binds it: null as NULL, numbers and
// booleans as numbers, texts as texts, arrays and dictionaries as their
// JSON text.
platform::SqlValue ZPSqlValue(const nlohmann::json& value);
// A column's value as a record field holds it ("the value stored"); a blob
// reads as null.
nlohmann::json ZPJsonFromSql(const platform::SqlValue& value);
