// The live-room member record from the dictionary shapes the room receives:
// the member-list item, the one-member reply, ids as numbers or texts, roles
// and mute states present or missing, and shapes that are no use.

#include "QV_ZPLiveMem_QVObject.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Every row must give a record, whatever is missing or of the wrong kind; the reader fills what it
// can and leaves the rest empty.
TEST(LiveMemberRecord, EveryDictionaryShapeGivesItsRecord) {
    struct Case {
        const char* name;
        json dict;
        std::string userId;
        // Optional, so that a missing or unusable value stays apart from a real 0: the row with no
        // state expects nullopt, not 0, though both count as not muted.
        std::optional<std::int64_t> type;
        std::optional<std::int64_t> state;
        bool muted;
    };
    // The userId ends up as text: 7 becomes "7", and "0012345" keeps its leading zeros, which a
    // trip through a number would lose. Roles and states go the other way, "2" becoming 2. A null
    // or a list is taken as missing.
    const std::vector<Case> cases = {
        {"a numeric userId, the anchor", {{"userId", 10000123}, {"type", 1}, {"state", 0}}, "10000123", 1, 0, false},
        {"a text userId kept as it is", {{"userId", "0012345"}, {"type", 2}, {"state", 0}}, "0012345", 2, 0, false},
        {"an ordinary member, muted", {{"userId", 10000124}, {"type", 3}, {"state", 1}}, "10000124", 3, 1, true},
        {"no state", {{"userId", 10000125}, {"type", 3}}, "10000125", 3, std::nullopt, false},
        {"no type", {{"userId", 10000126}, {"state", 1}}, "10000126", std::nullopt, 1, true},
        {"roles written as texts", {{"userId", 7}, {"type", "2"}, {"state", "1"}}, "7", 2, 1, true},
        {"a null role and a list for a state", {{"userId", 8}, {"type", nullptr}, {"state", json::array()}}, "8",
         std::nullopt, std::nullopt, false},
        {"no userId", {{"type", 3}}, "", 3, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith(c.dict);
        EXPECT_EQ(record->userId, c.userId);
        EXPECT_EQ(record->type, c.type);
        EXPECT_EQ(record->state, c.state);
        EXPECT_EQ(record->isMuted(), c.muted);
    }
}

TEST(LiveMemberRecord, AMemberListItemKeepsItsFieldsAsTheyCame) {
    const json item = {{"createTime", 1700000000}, {"id", "5f1e2d"}, {"nickName", "小明"}, {"number", 3},
                       {"online", 1},          {"roomId", "64a0b1"}, {"state", 0}, {"type", 3},
                       {"userId", 10000200}};
    const auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith(item);
    // These four stay as JSON values, so a number that had been turned into text would fail here.
    // The dictionary's id is kept as memId.
    EXPECT_EQ(record->createTime, json(1700000000));
    EXPECT_EQ(record->memId, json("5f1e2d"));
    EXPECT_EQ(record->number, json(3));
    EXPECT_EQ(record->online, json(1));
    EXPECT_EQ(record->nickName, "小明");
    EXPECT_EQ(record->roomId, "64a0b1");
    EXPECT_EQ(record->userId, "10000200");
}

TEST(LiveMemberRecord, ARecordFromAnIdAloneAndShapesThatAreNoDictionaryStayEmpty) {
    QV_ZPLiveMem_QVObject fromId;
    fromId.userId = "10000300";
    EXPECT_TRUE(fromId.roomId.empty());
    EXPECT_FALSE(fromId.type.has_value());
    EXPECT_FALSE(fromId.isMuted());
    // The text "userId" equals a key's name but is still no dictionary. For each of these shapes
    // the reader hands back a record, not a null pointer, with its fields empty.
    for (const json& shape : {json(nullptr), json::array({1, 2}), json("userId"), json(5)}) {
        SCOPED_TRACE(shape.dump());
        const auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith(shape);
        EXPECT_TRUE(record->userId.empty());
        EXPECT_TRUE(record->nickName.empty());
        EXPECT_TRUE(record->createTime.is_null());
        EXPECT_FALSE(record->state.has_value());
    }
}

} // namespace
