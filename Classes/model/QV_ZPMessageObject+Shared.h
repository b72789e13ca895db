#pragma once

// What the message model's files share and no caller needs.

#include "JsonNesting.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QV_ZPMessageObject;

namespace platform {
class Database;
}

namespace msgshared {

// Times beyond this (about three million years) are not times.
inline constexpr double kMaxAbsTime = 1e14;
// Bodies, notice objects and JSON values inside them nest no deeper than this.
inline constexpr std::size_t kMaxNesting = platform::kMaxJsonNesting;

// The signed-in user's store (the messages' own idea of who that is); null
// when nobody is signed in.
std::shared_ptr<platform::Database> myDatabase();

// Read-once messages of the peer's conversation whose time is up: their
// rows go (by messageNo when the record has one, else by id) with their
// bytes overwritten, their ids are remembered as burnt, a preview of the
// conversation that showed one of them is taken from the newest message
// left (or emptied), and the extensions' copy of the database follows.
void burn(const std::shared_ptr<platform::Database>& db, const std::string& peerId,
          const std::vector<std::shared_ptr<QV_ZPMessageObject>>& burnt);

// A condition on the type column of a message table, as SQL text made from
// the enum's number at compile time: typeIs<QV_ZPMessageObject::kTypeText>
// is "type=" and the number, typeIsNot<...> "type<>" and the number. The
// numbers are written, not bound: a partial index's condition is matched
// word for word, and the statements' plans stay those of a constant.
// Drops the queued height of the row (QV_ZPMessageObject::queueChatMsgHeight)
// of the peer's table and message id: a height written since wins.
void dropQueuedHeight(const std::string& peerId, const std::string& messageId);
// What a bubble height's UPDATE sets, and of which row (values: the height,
// the message id, the type).
inline constexpr const char* kChatMsgHeightSet = "chatMsgHeight=? WHERE messageId=? AND type=?";

template <bool Equal, int Type>
struct TypeCondition {
    static_assert(Type >= 0, "a type number in SQL text is not negative");
    static constexpr std::array<char, 20> text = [] {
        std::array<char, 20> out{};
        std::size_t n = 0;
        for (const char c : std::string_view(Equal ? "type=" : "type<>")) out[n++] = c;
        char digits[12] = {};
        std::size_t count = 0;
        int rest = Type;
        do {
            digits[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        while (count > 0) out[n++] = digits[--count];
        return out;
    }();
};
template <int Type>
inline constexpr const char* typeIs = TypeCondition<true, Type>::text.data();
template <int Type>
inline constexpr const char* typeIsNot = TypeCondition<false, Type>::text.data();

} // namespace msgshared
