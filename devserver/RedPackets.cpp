// Red packets: "redPacket/sendRedPacket/v1" debits the sender in one
// journal entry and splits the amount into shares at once;
// "redPacket/getRedPacket" shows a packet to whoever may open it (and to
// its sender and receivers) until what was left went back; "redPacket/openRedPacket" gives the caller one share, once:
// a repeated open answers the same share and moves nothing. Requests are
// served one at a time, so the last share goes to one opener only.
// "redPacket/reply" keeps a receiver's thank-you; the two lists page the
// caller's receipts and packets. A packet signs itself with the money
// digest, as a transfer does (Wallet.h).
//
// A password packet's word (its greeting) is said in the chat, and the open
// request carries only the packet's id: a share goes to one whose text in
// the packet's chat, as the XMPP server's archive feed recorded it, was
// that word (letters in either case), sent since the packet.

#include "RedPackets.h"

#include "ApiCall.h"
#include "Database.h"
#include "DevServer.h"
#include "Ledger.h"
#include "Model.h"
#include "Service.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>

namespace devserver {

namespace {

// Keeps a packet as one red_packets row plus one red_packet_shares row for each share; a share is
// free while its userId is NULL. Sending debits the sender and writes these rows, opening fills in
// the free share with the lowest seq and credits its fen, and returnOverdue closes packets past
// their lifetime and credits the sum of the free shares back. A packet's status goes from open to
// all taken or to returned and does not change after that. Money is counted in whole fen and
// becomes yuan text only for replies and messages. open() must have created the tables before the
// other functions run.
constexpr const char* kRedPacketSchema = R"sql(
CREATE TABLE IF NOT EXISTS red_packets (
  id TEXT PRIMARY KEY,
  seq INTEGER NOT NULL UNIQUE,
  userId INTEGER NOT NULL,
  type INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  count INTEGER NOT NULL,
  greetings TEXT NOT NULL,
  roomJid TEXT NOT NULL DEFAULT '',
  toUserId INTEGER NOT NULL DEFAULT 0,
  toUserIds TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL,
  sendTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS red_packets_open ON red_packets (status, sendTime);
CREATE INDEX IF NOT EXISTS red_packets_by_sender ON red_packets (userId, seq);
CREATE TABLE IF NOT EXISTS red_packet_shares (
  redId TEXT NOT NULL,
  seq INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  userId INTEGER,
  time INTEGER NOT NULL DEFAULT 0,
  reply TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (redId, seq),
  UNIQUE (redId, userId)
);
CREATE INDEX IF NOT EXISTS red_packet_shares_by_receiver ON red_packet_shares (userId, time);
)sql";

constexpr int kRedPacketNormal = 1;
constexpr int kRedPacketLucky = 2;
// Splits into equal shares like a normal packet; only the check in redPacketOpen sets it apart.
constexpr int kRedPacketPassword = 3;

// The state a packet is stored with. anyOverdue and returnOverdue look only at packets in it, so
// one that is all taken is not closed a second time.
constexpr int kRedPacketOpen = 1;
constexpr int kRedPacketAllTaken = 2;
constexpr int kRedPacketReturned = -1;

// Bounds the work of one send, since redPacketSend inserts a row for each share.
constexpr int64_t kRedPacketMostShares = 100000;
constexpr int64_t kRedPacketPage = 20;
constexpr std::size_t kRedPacketReplyBytes = 256;

// One red_packets row in memory. A one-to-one packet has an empty roomJid and a toUserId; a room
// packet has a roomJid and toUserId 0, and its toUserIds, when not empty, narrow who may open it.
struct RedPacket {
    std::string id;
    int64_t userId = 0;
    int type = 0;
    int64_t fen = 0;
    int64_t count = 0;
    std::string greetings;
    std::string roomJid;
    int64_t toUserId = 0;
    std::vector<int64_t> toUserIds;
    int status = 0;
    int64_t sendTime = 0;
};

// Reads back the comma-joined list that redPacketSend stores: "7,12" gives 7 and 12, and an empty
// text gives an empty list, which means that nobody in particular was chosen. std::stoll throws on
// a part that does not start with a number, so the column must hold ids only.
std::vector<int64_t> redPacketIdsOf(const std::string& joined) {
    std::vector<int64_t> ids;
    std::stringstream in(joined);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) ids.push_back(std::stoll(part));
    return ids;
}

// Reads the packet's own row without its shares; an unknown id gives nullopt, which redPacketNamed
// turns into the request's failure.
std::optional<RedPacket> redPacketOf(platform::Database& db, const std::string& id) {
    auto rs = model::query(db, "SELECT * FROM red_packets WHERE id = ?", id);
    if (!rs.next()) return std::nullopt;
    RedPacket p;
    p.id = rs.stringForColumn("id");
    p.userId = rs.int64ForColumn("userId");
    p.type = static_cast<int>(rs.int64ForColumn("type"));
    p.fen = rs.int64ForColumn("fen");
    p.count = rs.int64ForColumn("count");
    p.greetings = rs.stringForColumn("greetings");
    p.roomJid = rs.stringForColumn("roomJid");
    p.toUserId = rs.int64ForColumn("toUserId");
    p.toUserIds = redPacketIdsOf(rs.stringForColumn("toUserIds"));
    p.status = static_cast<int>(rs.int64ForColumn("status"));
    p.sendTime = rs.int64ForColumn("sendTime");
    return p;
}

// A room's JID as the client may send it: the room's name alone or with
// its conference domain.
std::string redPacketRoomName(const std::string& jid) { return jid.substr(0, jid.find('@')); }

// The packet as the client's records read it, with its receipts (the
// taken shares, in the order they were taken).
nlohmann::json redPacketData(platform::Database& db, const RedPacket& p) {
    nlohmann::json list = nlohmann::json::array();
    // Summed from the taken shares rather than stored, so "over" below agrees with the receipts:
    // of 1000 fen with shares of 334 and 333 taken, 333 are left. Once a packet is returned,
    // "over" still shows what went back.
    int64_t takenFen = 0;
    // The LEFT JOIN keeps a receipt whose user has no row in users, with an empty name; an inner
    // join would drop it and make "over" too large. Shares are handed out by rising seq, so seq
    // orders those taken at the same time.
    auto rs = model::query(db,
                           "SELECT s.seq, s.fen, s.userId, s.time, s.reply, COALESCE(u.nickname, '') "
                           "FROM red_packet_shares s LEFT JOIN users u ON u.userId = s.userId "
                           "WHERE s.redId = ? AND s.userId IS NOT NULL ORDER BY s.time, s.seq",
                           p.id);
    while (rs.next()) {
        const int64_t receiver = rs.int64ForColumn(2);
        takenFen += rs.int64ForColumn(1);
        list.push_back({{"id", p.id + "-" + std::to_string(rs.int64ForColumn(0))},
                        {"redId", p.id},
                        {"userId", std::to_string(receiver)},
                        {"userName", rs.stringForColumn(5)},
                        {"money", ledger::yuan(rs.int64ForColumn(1))},
                        {"time", rs.int64ForColumn(3)},
                        {"reply", rs.stringForColumn(4)}});
    }
    rs.close();
    nlohmann::json userIds = nlohmann::json::array();
    for (int64_t id : p.toUserIds) userIds.push_back(std::to_string(id));
    // Built while the list is still intact: "receiveCount" reads its size, and the list is moved
    // away only in the return below.
    nlohmann::json packet = {{"id", p.id},
                             {"userId", std::to_string(p.userId)},
                             {"userName", model::nicknameOf(db, p.userId)},
                             {"greetings", p.greetings},
                             {"type", p.type},
                             {"money", ledger::yuan(p.fen)},
                             {"count", p.count},
                             {"receiveCount", static_cast<int64_t>(list.size())},
                             {"over", ledger::yuan(p.fen - takenFen)},
                             {"status", p.status},
                             {"sendTime", p.sendTime},
                             {"outTime", p.sendTime + static_cast<int64_t>(redpackets::kLifetime)},
                             {"userIds", std::move(userIds)}};
    // The reply carries either the room or the peer, so a reader can tell the two sorts of chat by
    // which key is there.
    if (!p.roomJid.empty()) packet["roomJid"] = p.roomJid;
    else packet["toUserId"] = std::to_string(p.toUserId);
    return {{"packet", std::move(packet)}, {"list", std::move(list)}};
}

// Refuses the request; the reply's "data" still shows the packet, as the
// client's detail reads a refusal.
[[noreturn]] void redPacketRefuse(ApiCall& call, const RedPacket& p, int64_t code, std::string message) {
    // Read afresh from the tables, so a refused caller sees the receipts as they stand now.
    nlohmann::json data = redPacketData(call.db(), p);
    // Where the open card reads why.
    data["resultMsg"] = message;
    // Must be set before fail, which does not return. The message is copied into the data first
    // because fail then takes it by move.
    call.refusalData = data.dump();
    fail(code, std::move(message));
}

// The JID is cut to the room's name before the lookup, so rooms.jid is matched without a
// conference domain. An unknown room gives false, just as a missing membership does.
bool redPacketInRoom(platform::Database& db, const std::string& roomJid, int64_t userId) {
    auto rs = model::query(db,
                           "SELECT 1 FROM room_members m JOIN rooms r ON r.id = m.roomId "
                           "WHERE r.jid = ? AND m.userId = ?",
                           redPacketRoomName(roomJid), userId);
    return rs.next();
}

// Who may open the packet: in a room, its members (only the chosen ones
// when there are); one-to-one, the peer.
void redPacketRequireReceiver(ApiCall& call, const RedPacket& p) {
    const int64_t me = call.userId;
    // In a one-to-one chat the peer alone passes. The sender is tested first only to get a message
    // of his own.
    if (p.roomJid.empty()) {
        if (me == p.userId) redPacketRefuse(call, p, code::kNotPermitted, "The sender of a one-to-one red packet cannot open it");
        if (me != p.toUserId) redPacketRefuse(call, p, code::kNotPermitted, "This red packet is for someone else");
        return;
    }
    // Membership is looked up at the time of the request, not at the time of sending: someone who
    // joined later may open the packet, and someone who left may not. The sender is not shut out
    // of his own room packet.
    if (!redPacketInRoom(call.db(), p.roomJid, me))
        redPacketRefuse(call, p, code::kNotPermitted, "This red packet is for the members of its group");
    // An empty list means every member. Being chosen does not replace membership, which was tested
    // just above.
    if (!p.toUserIds.empty() && std::find(p.toUserIds.begin(), p.toUserIds.end(), me) == p.toUserIds.end())
        redPacketRefuse(call, p, code::kNotPermitted, "This red packet is for chosen members only");
}

RedPacket redPacketNamed(ApiCall& call) {
    auto p = redPacketOf(call.db(), call.text("id", 64));
    if (!p) fail(code::kNotFound, "No such red packet");
    return *p;
}

// How long before its packet a word may have been said: the time a client
// gives its message may be off the server's clock by as much as a money
// request's.
constexpr double kRedPacketWordSkew = 5 * 60;

// Whether the user said the packet's word in its chat: in its room, or to
// its sender one-to-one.
bool redPacketWordSaid(platform::Database& db, const RedPacket& p, int64_t userId) {
    // The message type looked for in history; messages of other types do not count as saying the
    // word.
    constexpr int64_t kTextType = 1;
    // A packet sent at second 10000 accepts a word with a timeSend from 9700 on.
    const double since = static_cast<double>(p.sendTime) - kRedPacketWordSkew;
    // The whole message must equal the greeting apart from case; a longer text that contains the
    // word does not match. Encrypted messages are left out, since their content cannot be compared
    // with the word. The room branch compares the bare room name, the one-to-one branch needs an
    // empty roomJid so that room messages do not count.
    auto rs = p.roomJid.empty()
                  ? model::query(db,
                                 "SELECT 1 FROM history WHERE fromUserId = ? AND toUserId = ? AND roomJid = '' "
                                 "AND type = ? AND isEncrypt = 0 AND timeSend >= ? AND lower(content) = lower(?) "
                                 "LIMIT 1",
                                 userId, p.userId, kTextType, since, p.greetings)
                  : model::query(db,
                                 "SELECT 1 FROM history WHERE fromUserId = ? AND roomJid = ? AND type = ? "
                                 "AND isEncrypt = 0 AND timeSend >= ? AND lower(content) = lower(?) LIMIT 1",
                                 userId, redPacketRoomName(p.roomJid), kTextType, since, p.greetings);
    return rs.next();
}

// Looks at the shares alone, so it stays true after the packet is closed or the receiver has left
// the room.
bool redPacketTakenBy(platform::Database& db, const RedPacket& p, int64_t userId) {
    auto rs = model::query(db, "SELECT 1 FROM red_packet_shares WHERE redId = ? AND userId = ?", p.id, userId);
    return rs.next();
}

// ---- the endpoints ----------------------------------------------------------------------------

nlohmann::json redPacketSend(ApiCall& call) {
    auto& db = call.db();
    // From here on the amount is whole fen, so that splitting and summing are exact: "12.5" yuan
    // is 1250 fen.
    const auto fen = ledger::fenOfYuan(call.text("moneyStr", 32));
    if (!fen || *fen <= 0) failBadField("moneyStr", "must be a positive amount in yuan with at most two decimals");
    const int64_t type = call.integer("type", kRedPacketNormal, kRedPacketPassword);
    const int64_t count = call.integer("count", 1, kRedPacketMostShares);
    const std::string greetings = call.text("greetings", 256);
    const int64_t time = call.integer("time", 0);
    const std::string secret = wallet::moneySecretField(call);
    const std::string roomJid = call.optionalText("roomJid", 128).value_or(std::string());
    const std::vector<int64_t> toUserIds = call.has("toUserIds") ? call.idList("toUserIds") : std::vector<int64_t>();
    int64_t toUserId = 0;
    // An empty roomJid makes the packet one-to-one, which has a single receiver and hence a single
    // share; there is nothing to draw lots over, so the lucky type is refused too.
    if (roomJid.empty()) {
        toUserId = call.id("toUserId");
        if (toUserId == call.userId) fail(code::kNotPermitted, "A one-to-one red packet goes to someone else");
        if (!model::userExists(db, toUserId)) fail(code::kNotFound, "The receiver is no user of this server");
        if (count != 1) failBadField("count", "must be 1 in a one-to-one chat");
        if (type == kRedPacketLucky) failBadField("type", "a lucky red packet is for a group");
    } else {
        if (!redPacketInRoom(db, roomJid, call.userId))
            fail(code::kNotPermitted, "Only a member of the group can send it a red packet");
        // Each chosen id must be a member now, or part of the packet might be kept for somebody
        // who could not open it.
        for (int64_t id : toUserIds)
            if (!redPacketInRoom(db, roomJid, id)) failBadField("toUserIds", "must name members of the group");
    }
    // split relies on this: it gives every share at least one fen. Five fen for six shares are
    // refused here.
    if (*fen < count) fail(code::kBadParameter, "Each share must be at least 0.01 yuan");
    const std::string most = call.options().wallet.maxSendRedPacketAmount;
    // The cap applies only when the configured text parses as an amount; otherwise no limit is
    // checked here. An amount equal to the cap passes.
    if (const auto max = ledger::fenOfYuan(most); max && *fen > *max)
        fail(code::kNotPermitted, "A red packet holds at most " + most + " yuan");
    // Comes after the checks of the fields and before anything is written, so a wrong secret
    // leaves no booking and no rows behind.
    wallet::checkMoneySecret(call, time, secret, *fen);

    RedPacket p;
    p.id = model::randomHex(12);
    p.userId = call.userId;
    p.type = static_cast<int>(type);
    p.fen = *fen;
    p.count = count;
    p.greetings = greetings;
    p.roomJid = roomJid;
    p.toUserId = toUserId;
    p.toUserIds = toUserIds;
    p.status = kRedPacketOpen;
    p.sendTime = call.nowSeconds();
    // The next number in sending order, 1 for an empty table. It orders the lists and feeds the
    // seed of the split, and the column is UNIQUE, so reading the maximum and inserting must not
    // interleave with another send.
    auto last = model::query(db, "SELECT COALESCE(MAX(seq), 0) + 1 FROM red_packets");
    const int64_t seq = last.next() ? last.int64ForColumn(0) : 1;
    last.close();
    // The amount is negative because it leaves the sender's balance. The entry carries the
    // packet's id, as the later receipts and the return do, which ties a packet's bookings
    // together.
    ledger::book(call, {call.userId, -p.fen, ledger::Kind::RedPacketSent, toUserId, p.id, "Red packet sent"},
                 "this red packet");
    std::string joined;
    for (int64_t id : toUserIds) joined += (joined.empty() ? "" : ",") + std::to_string(id);
    model::exec(db,
                "INSERT INTO red_packets (id, seq, userId, type, fen, count, greetings, roomJid, toUserId, toUserIds, "
                "status, sendTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                p.id, seq, p.userId, type, p.fen, p.count, p.greetings, p.roomJid, p.toUserId, joined,
                static_cast<int64_t>(p.status), p.sendTime);
    // Adding seq gives each packet a seed of its own, while the same configured seed and the same
    // seq draw the same shares again.
    const auto shares = redpackets::split(p.fen, p.count, p.type == kRedPacketLucky,
                                          call.options().wallet.luckySeed + static_cast<uint64_t>(seq));
    // Shares are numbered from 1 to count with no gap. redPacketOpen needs this: it takes them in
    // that order and knows the last one by its seq being equal to count.
    for (std::size_t i = 0; i < shares.size(); ++i)
        model::exec(db, "INSERT INTO red_packet_shares (redId, seq, fen) VALUES (?, ?, ?)", p.id,
                    static_cast<int64_t>(i + 1), shares[i]);
    // Only the packet part is answered, as nobody can have taken a share yet.
    return redPacketData(db, p)["packet"];
}

nlohmann::json redPacketGet(ApiCall& call) {
    auto& db = call.db();
    const RedPacket p = redPacketNamed(call);
    // The sender and those who took a share skip the receiver check, so they can still look after
    // leaving the group, and after the last share is gone.
    const bool own = p.userId == call.userId || redPacketTakenBy(db, p, call.userId);
    if (!own) redPacketRequireReceiver(call, p);
    // Once the rest went back, every look is told so, the sender's too: the
    // refusal's data is what the detail's return line reads.
    if (p.status == kRedPacketReturned)
        redPacketRefuse(call, p, code::kConflict, "This red packet is overdue: what was left went back to the sender");
    if (own) return redPacketData(db, p);
    // Reached only by callers who may receive but got nothing; the refusal still carries the
    // packet and its receipts.
    if (p.status == kRedPacketAllTaken) redPacketRefuse(call, p, code::kConflict, "Every share of this red packet is taken");
    return redPacketData(db, p);
}

nlohmann::json redPacketOpen(ApiCall& call) {
    auto& db = call.db();
    // Stands ahead of the retry's early return, so a repeated open goes through it as well.
    wallet::userBoundSecret(call);
    RedPacket p = redPacketNamed(call);
    // A retry (its reply was lost): the same share again.
    if (redPacketTakenBy(db, p, call.userId)) return redPacketData(db, p);
    // Comes after the retry on purpose: a receiver who has since left the group still gets the
    // answer for the share already his.
    redPacketRequireReceiver(call, p);
    // The stored status decides, not the packet's age. After a return the untaken shares still
    // have a NULL userId, so without this test the query below would hand out money already given
    // back.
    if (p.status == kRedPacketReturned)
        redPacketRefuse(call, p, code::kConflict, "This red packet is overdue: what was left went back to the sender");
    // The lowest free seq is taken, so the taken shares are always the first ones without gaps.
    // For a lucky packet the chance lies in the split made at sending, not in this choice.
    auto rs = model::query(db, "SELECT seq, fen FROM red_packet_shares WHERE redId = ? AND userId IS NULL "
                               "ORDER BY seq LIMIT 1", p.id);
    if (!rs.next()) redPacketRefuse(call, p, code::kConflict, "Every share of this red packet is taken");
    const int64_t seq = rs.int64ForColumn(0);
    const int64_t fen = rs.int64ForColumn(1);
    rs.close();
    // Asked only once a free share is found, so a latecomer is told that the packet is empty
    // rather than sent off to say the word.
    if (p.type == kRedPacketPassword && !redPacketWordSaid(db, p, call.userId))
        redPacketRefuse(call, p, code::kNotPermitted,
                        "This red packet opens for its word: send the word in the chat first, "
                        "with message scrambling off");
    // Marks the share before the money is booked. UNIQUE (redId, userId) backs the one share a
    // person; free shares do not collide there because NULLs count as distinct.
    model::exec(db, "UPDATE red_packet_shares SET userId = ?, time = ? WHERE redId = ? AND seq = ?", call.userId,
                call.nowSeconds(), p.id, seq);
    // With count 3, the open that takes seq 3 closes the packet. p.status is changed along with
    // the row because the reply below is built from p.
    if (seq == p.count) {
        p.status = kRedPacketAllTaken;
        model::exec(db, "UPDATE red_packets SET status = ? WHERE id = ?", static_cast<int64_t>(p.status), p.id);
    }
    // Books exactly the fen stored with the share, so the credits of a fully taken packet add up
    // to the sender's debit.
    ledger::book(call,
                 {call.userId, fen, ledger::Kind::RedPacketReceived, p.userId, p.id,
                  "Red packet from " + model::nicknameOf(db, p.userId)},
                 "this share");
    return redPacketData(db, p);
}

nlohmann::json redPacketReply(ApiCall& call) {
    auto& db = call.db();
    const RedPacket p = redPacketNamed(call);
    const std::string reply = call.text("reply", kRedPacketReplyBytes);
    // Also guarantees that the update below finds a row. The packet's status is not tested, so a
    // receiver may still reply after it closed, and a second reply replaces the first.
    if (!redPacketTakenBy(db, p, call.userId))
        fail(code::kNotPermitted, "Only a receiver of this red packet can reply to it");
    model::exec(db, "UPDATE red_packet_shares SET reply = ? WHERE redId = ? AND userId = ?", reply, p.id,
                call.userId);
    return nullptr;
}

// The caller's receipts, newest first: the sender's name, the kind and
// the times of sending and taking, the share.
nlohmann::json redPacketReceivedList(ApiCall& call) {
    const int64_t index = call.pageIndex();
    // Index 0 gives the newest 20 receipts and index 2 skips 40. When receipts have the same time,
    // the packet sent later comes first.
    auto rs = model::query(call.db(),
                           "SELECT p.id, p.userId, p.type, p.sendTime, s.fen, s.time FROM red_packet_shares s "
                           "JOIN red_packets p ON p.id = s.redId WHERE s.userId = ? "
                           "ORDER BY s.time DESC, p.seq DESC LIMIT ? OFFSET ?",
                           call.userId, kRedPacketPage, index * kRedPacketPage);
    nlohmann::json rows = nlohmann::json::array();
    while (rs.next())
        rows.push_back({{"redId", rs.stringForColumn(0)},
                        {"sendId", std::to_string(rs.int64ForColumn(1))},
                        {"sendName", model::nicknameOf(call.db(), rs.int64ForColumn(1))},
                        {"type", rs.int64ForColumn(2)},
                        {"sendTime", rs.int64ForColumn(3)},
                        {"money", ledger::yuan(rs.int64ForColumn(4))},
                        {"time", rs.int64ForColumn(5)}});
    return rows;
}

// The caller's packets, newest first.
nlohmann::json redPacketSentList(ApiCall& call) {
    const int64_t index = call.pageIndex();
    auto rs = model::query(call.db(), "SELECT id FROM red_packets WHERE userId = ? ORDER BY seq DESC LIMIT ? OFFSET ?",
                           call.userId, kRedPacketPage, index * kRedPacketPage);
    // The ids are collected and the query is closed first, because building each row runs further
    // queries of its own.
    std::vector<std::string> ids;
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    rs.close();
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& id : ids)
        if (auto p = redPacketOf(call.db(), id)) rows.push_back(redPacketData(call.db(), *p)["packet"]);
    return rows;
}

} // namespace

// Existing tables are kept as they are by IF NOT EXISTS, so a column added to the schema text does
// not reach a database that already has the table.
void redpackets::open(platform::Database& db) {
    if (!db.executeStatements(kRedPacketSchema))
        throw std::runtime_error("cannot create the red packets' tables: " + db.lastErrorMessage());
}

// Both ways start from at least one fen a share and add up to fen. The caller must ensure count >=
// 1, as it is a divisor, and fen >= count.
std::vector<int64_t> redpackets::split(int64_t fen, int64_t count, bool lucky, uint64_t seed) {
    std::vector<int64_t> shares(static_cast<std::size_t>(count), fen / count);
    if (!lucky) {
        // 100 fen for 3 shares start as 33 each, and the one fen left over makes them 34, 33, 33.
        for (int64_t i = 0; i < fen % count; ++i) ++shares[static_cast<std::size_t>(i)];
        return shares;
    }
    // One fen each, then every other fen to a share drawn at random in
    // proportion to random weights: shares of every size, never empty.
    std::mt19937_64 random(seed);
    // A weight's part of the total sets its share's part of the fen beyond the first. The standard
    // leaves the distributions' algorithms to the library, so one seed may split differently with
    // another standard library.
    std::vector<double> weights(shares.size());
    std::uniform_real_distribution<double> weight(0.0, 1.0);
    double total = 0;
    for (auto& w : weights) total += (w = weight(random));
    int64_t left = fen - count;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        // Rounded down, so the parts may fall short of the whole. For 10 fen, 3 shares and weights
        // 0.5, 0.3 and 0.2, the 7 spare fen give 3, 2 and 1, hence shares of 4, 3 and 2, with 1
        // fen left.
        shares[i] = 1 + static_cast<int64_t>(std::floor(static_cast<double>(fen - count) * weights[i] / total));
        left -= shares[i] - 1;
    }
    std::uniform_int_distribution<std::size_t> anyShare(0, shares.size() - 1);
    // Deals out what rounding left, one fen at a time, so that the sum is exactly fen: the
    // example's last fen goes to any of the three, each as likely.
    for (; left > 0; --left) ++shares[anyShare(random)];
    return shares;
}

// Uses the same condition as returnOverdue, and the two must stay alike, or a packet would be
// announced and not closed. One sent at second 1000 is overdue from 87400 on, that second
// included.
bool redpackets::anyOverdue(platform::Database& db, double now) {
    auto rs = db.executeQuery("SELECT 1 FROM red_packets WHERE status = ? AND sendTime <= ? LIMIT 1",
                              static_cast<int64_t>(kRedPacketOpen), static_cast<int64_t>(std::floor(now - kLifetime)));
    return rs && rs.next();
}

void redpackets::returnOverdue(ApiCall& call) {
    auto& db = call.db();
    std::vector<std::pair<std::string, int64_t>> due;
    // Sums the free shares for each packet, which leaves out what receivers took: of 1000 fen with
    // 334 taken, 666 go back. COALESCE gives 0 where no share is free.
    auto rs = model::query(db,
                           "SELECT p.id, p.userId, (SELECT COALESCE(SUM(s.fen), 0) FROM red_packet_shares s "
                           "WHERE s.redId = p.id AND s.userId IS NULL) FROM red_packets p "
                           "WHERE p.status = ? AND p.sendTime <= ? ORDER BY p.seq",
                           static_cast<int64_t>(kRedPacketOpen), static_cast<int64_t>(std::floor(call.now - kLifetime)));
    // Runs parallel to due: the same index means the same packet.
    std::vector<int64_t> senders;
    while (rs.next()) {
        due.emplace_back(rs.stringForColumn(0), rs.int64ForColumn(2));
        senders.push_back(rs.int64ForColumn(1));
    }
    // The rows are read out in full first, since the loop below changes the status that the query
    // selects by.
    rs.close();
    for (std::size_t i = 0; i < due.size(); ++i) {
        // Leaving the open state is what makes the return happen once: the next call no longer
        // selects this packet, and redPacketOpen refuses its remaining shares.
        model::exec(db, "UPDATE red_packets SET status = ? WHERE id = ?", static_cast<int64_t>(kRedPacketReturned),
                    due[i].first);
        // Avoids an entry of zero fen; the packet is closed either way.
        if (due[i].second > 0)
            ledger::book(call,
                         {senders[i], due[i].second, ledger::Kind::RedPacketReturned, 0, due[i].first,
                          "Red packet returned"},
                         "the return");
    }
}

void addRedPacketEndpoints(EndpointTable& table) {
    // Sending and opening, the two requests here that book money, are the rows with the last flag
    // set; the others keep the defaults.
    table["redPacket/sendRedPacket/v1"] = {Access::Token, redPacketSend, false, true};
    table["redPacket/getRedPacket"] = {Access::Token, redPacketGet};
    table["redPacket/openRedPacket"] = {Access::Token, redPacketOpen, true, true};
    table["redPacket/reply"] = {Access::Token, redPacketReply};
    table["redPacket/getRedReceiveList"] = {Access::Token, redPacketReceivedList};
    table["redPacket/getSendRedPacketList"] = {Access::Token, redPacketSentList};
}

} // namespace devserver
