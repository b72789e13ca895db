#pragma once

// One member of a live room: an item of the member-list reply, the reply
// for one member, or a record the live room makes from a user id alone (an
// arrival, a chat line's sender, the anchor before the list has come; its
// roomId stays empty, which tells the room to fetch the full record). Held
// only in memory by the room's member list, the member strip and the
// member card. Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QV_ZPLiveMem_QVObject {
public:
    // The member's role (type).
    static constexpr std::int64_t kTypeAnchor = 1;
    static constexpr std::int64_t kTypeAdmin = 2;
    static constexpr std::int64_t kTypeMember = 3;
    // state while the member is muted.
    static constexpr std::int64_t kStateMuted = 1;

    // A new record filled by initWith.
    static std::shared_ptr<QV_ZPLiveMem_QVObject> liveMemObjectWith(const nlohmann::json& dict);
    // Fills each field from its key when the key is present; a missing key
    // (or a dictionary that is none) leaves the field empty. A key of an
    // unusable shape (a list where a number belongs) is left empty with a
    // log line.
    void initWith(const nlohmann::json& dict);

    // Kept as the server sent them (a number or a text; null when absent).
    nlohmann::json createTime;
    nlohmann::json memId; // "id": the membership record's own id
    nlohmann::json number;
    nlohmann::json online;
    std::string nickName;
    std::string roomId;
    // 1 while muted; empty when the dictionary had none.
    std::optional<std::int64_t> state;
    // 1 the anchor, 2 an admin, 3 an ordinary member; empty when none came.
    std::optional<std::int64_t> type;
    // Always text: a number becomes its decimal text.
    std::string userId;

    bool isMuted() const { return state == kStateMuted; }
    bool isAnchor() const { return type == kTypeAnchor; }
    bool isAdmin() const { return type == kTypeAdmin; }
};
