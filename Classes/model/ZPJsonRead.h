#pragma once

// The readers of values that came from outside: server replies, message
// bodies, saved documents and rows held as JSON. Every reader takes a value
// only in the shapes its rule names and gives a fixed answer for anything
// else, so a malformed reply never ends up in the store. The line above a
// reader is its whole rule; a field that needs another rule gets a reader
// of its own here, never a copy in its file.
//
// Shared rules: a number beyond 64 bits is held at the nearest end, a real
// without a finite value reads as no number, and "missing" is ZPIsMissing.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ---- presence -------------------------------------------------------------------------------

// Missing: null, and the texts "NULL", "<null>", "(null)"; the empty text is present.
bool ZPIsMissing(const nlohmann::json& value);
bool ZPIsMissing(const std::optional<std::string>& value);
// Missing, or the empty text (salts, passwords).
bool ZPIsAbsentText(const std::optional<std::string>& text);

// ---- entries --------------------------------------------------------------------------------

// The entry `key` as it came (nil texts included); null when absent or `dict` is no dictionary.
const nlohmann::json& ZPValueIn(const nlohmann::json& dict, std::string_view key);
// The entry `key`; nullptr when absent, missing or `dict` is no dictionary.
const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view key);
// The entry `inner` of the dictionary under `outer` ("friends" / "remarkName").
const nlohmann::json* ZPEntry(const nlohmann::json& dict, std::string_view outer, std::string_view inner);

// ---- texts ----------------------------------------------------------------------------------

// A text, a number or a boolean as it came; null for anything else.
nlohmann::json ZPScalar(const nlohmann::json* value);
// A text as it is, a number in decimal (7 -> "7", 0.5 -> "0.5"), a boolean as "1" / "0"; nullopt otherwise.
std::optional<std::string> ZPText(const nlohmann::json* value);
// ZPText, with the empty text for anything that is no text value.
std::string ZPTextOrEmpty(const nlohmann::json* value);
// A text as it is, an integer in decimal; nullopt for anything else (0.5, true).
std::optional<std::string> ZPIdText(const nlohmann::json* value);
// A text as it is, a number by its integer part (3.7 -> "3"), a boolean as "1" / "0"; empty otherwise.
std::string ZPIntegerText(const nlohmann::json* value);
// Only a text; empty for anything else.
std::string ZPStringOrEmpty(const nlohmann::json& value);
// A scalar as ZPTextOrEmpty writes it, a list or dictionary as its JSON text; empty for null.
std::string ZPTextOrJson(const nlohmann::json& value);
// A text as it is, an integer in decimal, anything else as JSON writes it (2.0 -> "2.0", a list as
// its JSON text); nullopt for null and booleans.
std::optional<std::string> ZPTextAsWritten(const nlohmann::json& value);

// ---- numbers --------------------------------------------------------------------------------

// The leading decimal integer of a text (white space and a sign before it allowed); 0 when there is none.
std::int64_t ZPIntegerOfText(std::string_view text);
// Integers as they are, reals toward zero (3.7 -> 3), booleans 0 / 1, texts by ZPIntegerOfText; 0 otherwise.
std::int64_t ZPInteger(const nlohmann::json& value);
// ZPInteger held within 32 bits.
std::int32_t ZPInteger32(const nlohmann::json& value);
// A text that is wholly a decimal integer (white space around it and one "+" allowed); nullopt otherwise.
std::optional<std::int64_t> ZPWholeNumberOfText(std::string_view text);
// An integer, a real without a fraction (3.0, not 3.7) or a ZPWholeNumberOfText text; nullopt otherwise.
std::optional<std::int64_t> ZPWholeNumber(const nlohmann::json& value);
// A text that is wholly a decimal number ("0.04", " 7 "; one "+" allowed); nullopt otherwise.
std::optional<double> ZPNumberOfText(const std::optional<std::string>& text);
// A number, or a text that starts with one ("1.5e3", " 12 days"); nullopt otherwise (times).
std::optional<double> ZPDate(const nlohmann::json* value);
// ZPDate, a boolean as 0 / 1, and 0 for anything else (coordinates).
double ZPReal(const nlohmann::json* value);

// ---- truth ----------------------------------------------------------------------------------

// Booleans, numbers not 0, texts starting with Y, y, T, t or a non-zero integer ("yes", " -3"; not
// "0.5"); false otherwise.
bool ZPTruth(const nlohmann::json* value);
// Booleans, numbers not 0, and the texts "true" and ZPNumberOfText not 0 ("0.5"; not "yes"); false otherwise.
bool ZPStrictTruth(const nlohmann::json& value);

// ---- JSON texts -----------------------------------------------------------------------------

// Whether JSON text nests objects and arrays no deeper than `max` (checked
// before parsing, so hostile nesting never reaches the parser's recursion).
bool ZPTextWithinNesting(std::string_view text, std::size_t max);
