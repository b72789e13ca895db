/*
 * Checks how a group member travels from server JSON into its room's own SQLite table and back out
 * through the fetch functions. The tests build members with the fixture's member(), write them
 * with the memberData operations, and then compare either the stored row, read by row(), or the
 * fetched ids. Rooms are told apart by table name, so the room id is part of the SQL itself and
 * has its own test of quoting. Filling, inserting and updating follow different rules for unset or
 * unreadable values, which the expected rows spell out.
 */
#include "memberData.h"

#include "RoomTestSupport.h"

#include <nlohmann/json.hpp>

#include <tuple>

namespace {

using MemberTest = RoomStoreTest;

constexpr const char* kMemberRoom = "5f1e2d3c4b5a";

TEST_F(MemberTest, TableHasTheDeclaredColumns) {
    ASSERT_TRUE(memberData().checkTableCreatedInDb(kMemberRoom));
    auto rs = db()->executeQuery("PRAGMA table_info(" + table(kMemberRoom) + ")");
    // name, type, not null, primary key
    std::vector<std::tuple<std::string, std::string, int, int>> columns;
    while (rs.next())
        columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"), rs.intForColumn("notnull"),
                             rs.intForColumn("pk"));
    // The comparison includes the order, so adding, moving or retyping a column needs a change
    // here too. createTime is VARCHAR, which is why later tests expect it as text and sorted as
    // text. There is no column for sub, talkTime or updateTime, which the server object also
    // fills.
    const std::vector<std::tuple<std::string, std::string, int, int>> expected = {
        {"userId", "INTEGER", 1, 1},    {"roomId", "VARCHAR", 0, 0},      {"userName", "VARCHAR", 0, 0},
        {"cardName", "VARCHAR", 0, 0},  {"role", "INTEGER", 0, 0},        {"createTime", "VARCHAR", 0, 0},
        {"remarkName", "VARCHAR", 0, 0}, {"vip", "INTEGER", 0, 0},        {"active", "INTEGER", 0, 0},
        {"offlineTime", "INTEGER", 0, 0}, {"onLineState", "INTEGER", 0, 0}, {"isAddFirend", "INTEGER", 0, 0},
    };
    EXPECT_EQ(columns, expected);
}

TEST_F(MemberTest, FillsFromTheServerMemberObject) {
    memberData m;
    m.roomId = kMemberRoom;
    // Three entries change form on the way in: active loses its fraction (1700000400.7 becomes
    // 1700000400), updateTime is turned from text into a number, and offlineNoPushMsg goes from
    // true to 1.
    m.QV_getDataFromDict(nlohmann::json::parse(R"({
        "userId": 10086, "nickname": "Alice", "remarkName": "Boss's pick", "sub": 1, "role": 2,
        "talkTime": 1700000500, "active": 1700000400.7, "offlineTime": 1700000300,
        "createTime": 1700000000, "updateTime": "1700000100", "offlineNoPushMsg": true,
        "vip": 3, "onLineState": 1, "isAddFirend": 1})"));
    EXPECT_EQ(m.userId, 10086);
    EXPECT_EQ(m.userNickName, "Alice");
    EXPECT_EQ(m.lordRemarkName, "Boss's pick");
    EXPECT_EQ(m.sub, 1);
    EXPECT_EQ(m.role, 2);
    EXPECT_EQ(m.talkTime, 1700000500.0);
    EXPECT_EQ(m.active, 1700000400.0);
    EXPECT_EQ(m.offlineTime, 1700000300);
    EXPECT_EQ(m.createTime, 1700000000.0);
    EXPECT_EQ(m.updateTime, 1700000100.0);
    EXPECT_EQ(m.offlineNoPushMsg, 1);
    EXPECT_EQ(std::make_tuple(m.vip, m.onLineState, m.isAddFirend), std::make_tuple(3, 1, 1));
    EXPECT_EQ(m.roomId, kMemberRoom); // the caller's

    // Filling again from an object without those entries clears them.
    m.QV_getDataFromDict(nlohmann::json::parse(R"({"userId": 7, "nickname": null, "role": "x"})"));
    EXPECT_EQ(m.userId, 7);
    EXPECT_EQ(m.userNickName, std::nullopt);
    EXPECT_EQ(m.lordRemarkName, std::nullopt);
    EXPECT_EQ(std::make_tuple(m.role, m.vip, m.createTime, m.talkTime), std::make_tuple(0, 0, 0.0, 0.0));

    // Anything but an object reads as an empty one.
    m.QV_getDataFromDict(nlohmann::json::array({1, 2}));
    EXPECT_EQ(m.userId, 0);
}

TEST_F(MemberTest, UserIdIsAWholeSixtyFourBitNumber) {
    // Unlike ZPInteger, which stops at the limit, an id beyond 64 bits becomes 0, as does text
    // with anything but a whole number in it. So 9223372036854775807 is kept and
    // 9223372036854775808 gives 0. The value 0 stands for no usable id, and insert() refuses it.
    const std::vector<std::pair<nlohmann::json, int64_t>> cases = {
        {10086, 10086},
        {"10086", 10086},
        {" 10086 ", 10086},
        {4294967301LL, 4294967301LL},
        {"4294967301", 4294967301LL},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", 0}, // out of range
        {18446744073709551615ULL, 0},
        {42.0, 42},
        {42.5, 0},
        {"12\"3", 0},
        {"12'; DROP TABLE sentinel; --", 0},
        {"12abc", 0},
        {"", 0},
        {"(null)", 0},
        {nullptr, 0},
        {true, 0},
        {nlohmann::json::object(), 0},
    };
    for (const auto& [value, expected] : cases) {
        memberData m;
        m.QV_getDataFromDict({{"userId", value}});
        EXPECT_EQ(m.userId, expected) << value.dump();
    }
}

TEST_F(MemberTest, InsertKeepsTheFirstRowAndUpdateRewritesIt) {
    // Role 0 is stored as 3, and the fraction of the creation time is dropped.
    auto m = member(kMemberRoom, 10086, "Alice", /*role=*/0, 1700000000.9);
    m->cardName = "ignored on insert";
    m->lordRemarkName = "remark";
    ASSERT_TRUE(m->insert());
    // insert() also writes the replaced role back into the object, not just into the row.
    EXPECT_EQ(m->role, 3);
    // The card name is taken from the nickname, whatever cardName held before the insert.
    EXPECT_EQ(row(kMemberRoom, 10086), (Row{kMemberRoom, "Alice", "Alice", "remark", 3, "1700000000"}));

    auto again = member(kMemberRoom, 10086, "Alice renamed", 2);
    // The id is the primary key; a second insert reports false and leaves the stored name as it
    // was.
    EXPECT_FALSE(again->insert());
    EXPECT_EQ(row(kMemberRoom, 10086)->userName, "Alice");

    again->cardName = "Ally";
    ASSERT_TRUE(again->update());
    // update() writes the remark even when the object has none, so "remark" is replaced by an
    // empty text. Load or set the remark first if it is to survive.
    EXPECT_EQ(row(kMemberRoom, 10086), (Row{kMemberRoom, "Alice renamed", "Ally", "", 2, "1700000000"}));

    // Id 0 is refused before it can become a row, as the count after it shows.
    EXPECT_FALSE(member(kMemberRoom, 0, "nobody")->insert());
    EXPECT_EQ(rowCount(kMemberRoom), 1);
}

TEST_F(MemberTest, SingleColumnWritesTouchOnlyTheirColumn) {
    ASSERT_TRUE(member(kMemberRoom, 10086, "Alice")->insert());
    const Row before = *row(kMemberRoom, 10086);
    struct Case {
        const char* what;
        std::function<bool(memberData&)> write;
        // Applied to a copy of the first row, so the expected row differs from it in one column.
        std::function<void(Row&)> expectedChange;
    };
    const std::vector<Case> cases = {
        {"updateCardName", [](memberData& m) { m.cardName = "Ally"; return m.updateCardName(); },
         [](Row& r) { r.cardName = "Ally"; }},
        {"updateRole", [](memberData& m) { m.role = 2; return m.updateRole(); }, [](Row& r) { r.role = 2; }},
        {"QV_updateUserNickname", [](memberData& m) { m.userNickName = "Alice B"; return m.QV_updateUserNickname(); },
         [](Row& r) { r.userName = "Alice B"; }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(member(kMemberRoom, 10086, "Alice")->update()); // back to the first row
        // Puts the card name back directly, so that the "Ally" written by the first case cannot
        // spill into the comparison of the next.
        db()->executeUpdate("UPDATE " + table(kMemberRoom) + " SET cardName='Alice'");
        // Name, role and card name all differ from the stored row, so a write that touched more
        // than its own column would show up in the comparison.
        auto m = member(kMemberRoom, 10086, "other name", 4);
        m->cardName = "other card";
        EXPECT_TRUE(c.write(*m)) << c.what;
        Row expected = before;
        c.expectedChange(expected);
        EXPECT_EQ(row(kMemberRoom, 10086), expected) << c.what;
    }
}

TEST_F(MemberTest, RemoveAndDeleteRoomMemeber) {
    for (int64_t id : {1, 2, 3}) ASSERT_TRUE(member(kMemberRoom, id, "m" + std::to_string(id))->insert());
    // The member is found by id; the empty name plays no part in which row goes.
    ASSERT_TRUE(member(kMemberRoom, 2, "")->remove());
    EXPECT_EQ(ids(memberData::fetchAllMembers(kMemberRoom)), (std::vector<int64_t>{1, 3}));

    // This works on the room, not on the member, so id 0 is enough. The rows go but the table
    // stays, and a later insert succeeds. An empty table is fetched as nullopt, not as an empty
    // list.
    ASSERT_TRUE(member(kMemberRoom, 0, "")->deleteRoomMemeber());
    EXPECT_TRUE(tableExists(kMemberRoom));
    EXPECT_EQ(memberData::fetchAllMembers(kMemberRoom), std::nullopt);
    EXPECT_TRUE(member(kMemberRoom, 1, "back")->insert());
    EXPECT_EQ(ids(memberData::fetchAllMembers(kMemberRoom)), (std::vector<int64_t>{1}));
}

TEST_F(MemberTest, FetchesSortAndFilterAsTheTableSays) {
    // The expected lists hold only while this is the id of the signed-in user, because the fetches
    // treat that member differently.
    const int64_t me = 100200;
    // id, card name, role, createTime. 900 and 1000 sort as text: "1000" first.
    const std::vector<std::tuple<int64_t, std::string, int, double>> stored = {
        {40, "delta", 3, 900},  {10, "alpha", 1, 500}, {30, "Zed", 3, 1000}, {me, "me", 5, 100},
        {20, "张三", 2, 700},   {50, "echo", 4, 200},  {60, "bravo", 5, 300},
    };
    for (const auto& [id, card, role, time] : stored) {
        auto m = member(kMemberRoom, id, "nick", role, time);
        ASSERT_TRUE(m->insert());
        // The card name is written in a second step because insert() would replace it with "nick".
        m->cardName = card;
        ASSERT_TRUE(m->updateCardName());
    }
    struct Case {
        const char* what;
        std::optional<memberData::MemberList> list;
        std::vector<int64_t> expected;
    };
    // Names sort by bytes: "Zed" comes before "alpha" because capitals precede small letters, and
    // "张三" comes last. Within role 3, id 30 precedes 40 because "1000" sorts before "900" as text.
    // Hiding monitors drops roles 4 and 5, so 50 and 60 go, but by role the user's own row stays
    // although its role is 5.
    const std::vector<Case> cases = {
        {"all, table order", memberData::fetchAllMembers(kMemberRoom), {10, 20, 30, 40, 50, 60, me}},
        {"by name, without me", memberData::fetchAllMembersSortByName(kMemberRoom, true), {30, 10, 60, 40, 50, 20}},
        {"by role then createTime", memberData::fetchAllMembersSortByName(kMemberRoom, false), {10, 20, 30, 40, 50, me, 60}},
        {"hidden monitors, by name", memberData::fetchAllMembersAndHideMonitor(kMemberRoom, true), {30, 10, 40, 20}},
        {"hidden monitors, by role, me kept", memberData::fetchAllMembersAndHideMonitor(kMemberRoom, false),
         {10, 20, 30, 40, me}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.list), c.expected) << c.what;

    // The owner is the member with role 1, here id 10.
    auto owner = memberData::searchGroupOwner(kMemberRoom);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->userId, 10);
    EXPECT_EQ(owner->cardName, "alpha");
    EXPECT_EQ(owner->roomId, kMemberRoom);
    EXPECT_EQ(owner->createTime, 500.0);

    const char* empty = "emptyroom";
    // A room with no members gives nullopt or a null pointer, so callers must check before using
    // the result.
    EXPECT_EQ(memberData::fetchAllMembers(empty), std::nullopt);
    EXPECT_EQ(memberData::fetchAllMembersSortByName(empty, false), std::nullopt);
    EXPECT_EQ(memberData::searchGroupOwner(empty), nullptr);
}

TEST_F(MemberTest, GetCardNameByIdTakesSixtyFourBitIds) {
    const int64_t big = 4294967301LL; // 5 when cut to 32 bits
    ASSERT_TRUE(member(kMemberRoom, 5, "five")->insert());
    ASSERT_TRUE(member(kMemberRoom, big, "big")->insert());
    memberData lookup;
    lookup.roomId = kMemberRoom;
    // The id text must be a whole number, with outer spaces allowed. "5 OR 1=1" therefore finds
    // nobody, rather than member 5.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"4294967301", "big"}, {"5", "five"},    {" 5 ", "five"},        {"6", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"5'--", std::nullopt}, {"5 OR 1=1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto found = lookup.getCardNameById(text);
        // A null result is turned into nullopt first, so that unknown and unreadable ids compare
        // like the others. Despite the method's name, it hands back a member, and the nickname is
        // what is compared.
        EXPECT_EQ(found ? found->userNickName : std::nullopt, expected) << text;
    }
    EXPECT_EQ(rowCount(kMemberRoom), 2);
}

TEST_F(MemberTest, AMemberReadBackKeepsItsLevel) {
    auto ranked = member(kMemberRoom, 7, "seven", 3);
    ranked->vip = 10;
    ASSERT_TRUE(ranked->insert());
    memberData lookup;
    lookup.roomId = kMemberRoom;
    auto found = lookup.getCardNameById("7");
    ASSERT_NE(found, nullptr);
    // The level has to pass through both the insert and the read; leaving it out of either would
    // lose the 10.
    EXPECT_EQ(found->vip, 10);
}

TEST_F(MemberTest, RoomIdsAreQuotedOrRefused) {
    ASSERT_TRUE(db()->executeUpdate("CREATE TABLE sentinel (a VARCHAR)"));
    // A table name cannot be bound as an SQL parameter, so the id has to be quoted inside the
    // statement. If the quote in the second id ended the name early, the rest would run as SQL and
    // drop the sentinel table.
    for (const std::string room : {"r\"1", "x\"; DROP TABLE sentinel; --", "it's", "[room]"}) {
        auto m = member(room, 7, "seven");
        EXPECT_TRUE(m->insert()) << room;
        EXPECT_EQ(ids(memberData::fetchAllMembers(room)), (std::vector<int64_t>{7})) << room;
        EXPECT_EQ(row(room, 7)->roomId, room);
    }
    EXPECT_TRUE(db()->tableExists("sentinel"));
    // Four ids make four tables: none is refused, and no two share a table.
    EXPECT_EQ(memberTableCount(), 4);

    // The length 3 keeps the zero byte inside the second string; without it the string would end
    // after "a". Both ids are refused by each operation below, and no table is added.
    for (const std::string& room : {std::string(), std::string("a\0b", 3)}) {
        auto m = member(room, 7, "seven");
        EXPECT_FALSE(m->checkTableCreatedInDb(room));
        EXPECT_FALSE(m->insert());
        EXPECT_FALSE(m->update());
        EXPECT_FALSE(m->deleteRoomMemeber());
        EXPECT_EQ(memberData::fetchAllMembers(room), std::nullopt);
        EXPECT_EQ(m->getCardNameById("7"), nullptr);
        EXPECT_FALSE(memberData::storeRoomMembers(room, {m}));
    }
    EXPECT_EQ(memberTableCount(), 4);
}

TEST_F(MemberTest, StoreRoomMembersIsOneSavepoint) {
    // Inside a caller's transaction: the caller decides.
    {
        auto tx = db()->beginTransaction();
        ASSERT_TRUE(tx);
        EXPECT_TRUE(memberData::storeRoomMembers(kMemberRoom, {member(kMemberRoom, 1, "a"), member(kMemberRoom, 2, "b")}));
        EXPECT_TRUE(db()->inTransaction());
        // The rows were written under the caller's transaction, so its rollback must take them
        // away even though the store reported success.
        ASSERT_TRUE(tx.rollback());
    }
    EXPECT_EQ(memberData::fetchAllMembers(kMemberRoom), std::nullopt);

    // A write that fails midway leaves none of the fill behind, and the
    // caller's transaction open.
    ASSERT_TRUE(member(kMemberRoom, 1, "a")->insert());
    // ABORT undoes just the failing statement. Taking back the rows written before it is up to the
    // savepoint.
    ASSERT_TRUE(db()->executeUpdate("CREATE TRIGGER refuse_three BEFORE INSERT ON " + table(kMemberRoom) +
                                    " WHEN NEW.userId = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    auto a = member(kMemberRoom, 1, "a renamed", 2);
    {
        auto tx = db()->beginTransaction();
        // Member 3 comes last, so member 2 and the change to member 1 are already written when the
        // trigger fires.
        EXPECT_FALSE(memberData::storeRoomMembers(kMemberRoom, {member(kMemberRoom, 2, "b"), a, member(kMemberRoom, 3, "c")}));
        EXPECT_TRUE(db()->inTransaction());
        // Committing makes anything the failed store left behind permanent, so the checks that
        // follow would find it.
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(ids(memberData::fetchAllMembers(kMemberRoom)), (std::vector<int64_t>{1}));
    EXPECT_EQ(row(kMemberRoom, 1)->userName, "a");

    // On its own it commits.
    ASSERT_TRUE(db()->executeUpdate("DROP TRIGGER refuse_three"));
    EXPECT_TRUE(memberData::storeRoomMembers(kMemberRoom, {member(kMemberRoom, 2, "b"), a, member(kMemberRoom, 3, "c")}));
    EXPECT_FALSE(db()->inTransaction());
    EXPECT_EQ(ids(memberData::fetchAllMembers(kMemberRoom)), (std::vector<int64_t>{1, 2, 3}));
    // A member already in the table is updated, not skipped: name and role are new, while the card
    // name "a" from the first insert remains.
    EXPECT_EQ(row(kMemberRoom, 1), (Row{kMemberRoom, "a renamed", "a", "", 2, "1700000000"}));
}

} // namespace
