#pragma once

// Red packets on the stack's ledger (RedPackets.cpp): sent into a chat,
// split at once into shares, opened one share a person, the rest given
// back to the sender after a day.

#include "ApiCall.h"

#include <cstdint>
#include <vector>

namespace platform {
class Database;
}

namespace devserver::redpackets {

// A red packet's shares not taken after this long go back to the sender.
constexpr double kLifetime = 24 * 3600;

// The red packets' tables. Throws std::runtime_error.
void open(platform::Database& db);

// `fen` split into `count` shares (count >= 1, fen >= count): equal ones,
// the remainder fen to the first shares; or, `lucky`, random ones of at
// least one fen drawn from `seed`. The shares sum to `fen`.
std::vector<int64_t> split(int64_t fen, int64_t count, bool lucky, uint64_t seed);

// Whether a red packet waits longer than kLifetime at `now`.
bool anyOverdue(platform::Database& db, double now);
// Closes every such red packet and books what is left back to its sender,
// in one journal entry each.
void returnOverdue(ApiCall& call);

} // namespace devserver::redpackets
