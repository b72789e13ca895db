#pragma once

// How the user records bind their fields to statements and read them back
// from table rows. Values that came from outside are read by the readers of
// ZPJsonRead.h.

#include "SqlValue.h"

#include <nlohmann/json.hpp>

#include <string>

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
