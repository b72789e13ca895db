#pragma once

// How the user records bind their fields to statements and read them back
// from table rows. Values that came from outside are read by the readers of
// ZPJsonRead.h.

#include "SqlValue.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

// A number column of the friend table as a record holds it: unset (NULL)
// or an integer. It is a std::optional<std::int64_t> made from C++ numbers
// only: a value that came as JSON (a server reply, a dictionary) is read
// by ZPRowNumberOf, never converted by accident.
class ZPRowNumber : public std::optional<std::int64_t> {
public:
    ZPRowNumber() = default;
    ZPRowNumber(std::nullopt_t) {}
    template <typename T>
        requires((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
    ZPRowNumber(T v) : std::optional<std::int64_t>(static_cast<std::int64_t>(v)) {}
    ZPRowNumber(const std::optional<std::int64_t>& v) : std::optional<std::int64_t>(v) {}
    ZPRowNumber(const nlohmann::json&) = delete;
};

// The role list of a friend-table record: a JSON value as it was set (from
// a reply, a dictionary or code), or the role column's text as a row holds
// it, which is parsed only when asked: the JSON text of an array reads as
// that array, any other text as that text. Written back, a column's text
// goes as it was read.
class ZPRoleList {
public:
    ZPRoleList() = default;
    ZPRoleList(nlohmann::json value) : value_(std::move(value)) {}
    // The role column's text, kept unparsed.
    static ZPRoleList columnText(std::string text);

    // The JSON form (parsed here for a column's text).
    nlohmann::json json() const;
    bool isNull() const { return value_.is_null(); }
    // The value as the role column holds it.
    platform::SqlValue sqlValue() const;

private:
    nlohmann::json value_;
    bool columnText_ = false;
};

// A value as received: an integer as it is, a real toward zero, a boolean
// as 0 / 1, a text that is wholly an integer ("1", as the column's integer
// affinity stores it) as its number; unset for null and anything else (a
// text holding no integer is logged).
ZPRowNumber ZPRowNumberOf(const nlohmann::json& value);
// The number, 0 when unset (as ZPInteger reads a null).
inline std::int64_t ZPInteger(const ZPRowNumber& value) { return value.value_or(0); }
// The same held within 32 bits.
std::int32_t ZPInteger32(const ZPRowNumber& value);
// The JSON form: null when unset.
nlohmann::json ZPJsonOf(const ZPRowNumber& value);
platform::SqlValue ZPSqlValue(const ZPRowNumber& value);

// A record's field as the statement binds it: null as NULL, numbers and
// booleans as numbers, texts as texts, arrays and dictionaries as their
// JSON text.
platform::SqlValue ZPSqlValue(const nlohmann::json& value);
// A column's value as a record field holds it ("the value stored"); a blob
// reads as null.
nlohmann::json ZPJsonFromSql(const platform::SqlValue& value);
// A LIKE pattern that finds `text` anywhere, taken literally: "%", "_" and
// the escape character itself match only themselves (with ESCAPE '\').
std::string ZPSqlLikeContaining(const std::string& text);
