#pragma once

// Which partners are system accounts: the one place the rules are written.
//
// Two ideas, each with its own test:
// - By id: the reserved ids 10000 to 10099 are the system accounts (built-in
//   avatars, titled by their nickname); every id below 10100 (the first
//   ordinary user's) is a fixed one, whose row cannot be deleted. The
//   sending pipeline's black-list test and the chat settings' remark card
//   count the bound 10100 itself as a system account too.
// - By setting: the accounts of the build setting "systemAccounts" may speak
//   for others (relay a message for a third party, act on a relation).
//   ZPXMPP::isSystemAccount adds the server's own domain.
//
// The id tests take the id's integer value as the caller reads it (each
// caller keeps its own reading of an id text).

#include <cstdint>
#include <string>

namespace zpaccount {

inline constexpr std::int64_t kFirstSystemId = 10000;
inline constexpr std::int64_t kLastSystemId = 10099;
// The first id of an ordinary user; every id below it is a fixed one.
inline constexpr std::int64_t kFirstUserId = kLastSystemId + 1;

// 10000 to 10099.
constexpr bool isSystemId(std::int64_t id) { return id >= kFirstSystemId && id <= kLastSystemId; }
// 10000 to 10100: the system ids and the bound itself.
constexpr bool isSystemIdOrFirstUserId(std::int64_t id) { return id >= kFirstSystemId && id <= kFirstUserId; }
// Below 10100: a fixed row's id (system messages, payment notices, new
// friends, business messages) or no number at all.
constexpr bool isFixedId(std::int64_t id) { return id < kFirstUserId; }

// The build setting that lists the accounts that may speak for others.
inline constexpr const char* kSystemAccountsSetting = "systemAccounts";
// Whether the id (a non-empty text) is listed in "systemAccounts", as text
// or as a number.
bool isListedSystemAccount(const std::string& id);

} // namespace zpaccount
