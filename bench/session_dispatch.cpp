// The dispatch of received messages into the store: batches of 10,000
// stanzas, as the stream hands them to the session (what one 4 KB read of
// the socket holds, stored in one transaction), of a realistic mix:
//   40% one-to-one texts from 20 peers,
//   20% read receipts of the peers for messages of mine,
//   30% group texts from the members of 5 rooms,
//   10% room-control messages sent by a room itself (a new room name, a new
//       administrator), which become the room's notices and room events.
// Beside the mix, each kind alone in batches of the same size shows where
// the time goes. Each stanza goes straight to ZPXMPP::didReceiveMessage (no server: the
// session_receive benchmark measures the way through Prosody), so the time
// is the admission, the rules by type and the store writes with their
// notifications. Reported per message ("time/msg") and as messages per
// second; the stanzas are built outside the timed region.
//
// Paired with the texts and the group texts: a raw SQLite insert of the
// same rows into a table made by the same statement, in transactions of
// the same reads ("Raw/..."); the quotient is the session's cost per stored
// text over the bare write's.
//
// The database grows by one batch each iteration, in a temporary app home;
// the timers the store sets for each announced message run on the manual
// clock between batches.

#include "BenchRatios.h"

#include "AppHome.h"
#include "BuildSettings.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "XmlElement.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include "Database.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

constexpr int kMessages = 10000;
constexpr int kPeers = 20;
constexpr int kRooms = 5;
constexpr int kMembers = 10;
// Messages of mine per peer that the read receipts name.
constexpr int kMine = 50;
constexpr const char* kMe = "10050";
constexpr const char* kDomain = "localhost";
constexpr const char* kMucDomain = "muc.localhost";

std::string peer(int i) { return std::to_string(20000 + i % kPeers); }
std::string room(int i) { return "room" + std::to_string(i % kRooms); }
std::string member(int i) { return std::to_string(30000 + i % kMembers); }
std::string mine(int p, int k) { return "mine-" + peer(p) + "-" + std::to_string(k % kMine); }

// The signed-in user, the rooms with their members, and messages of mine
// to each peer, for the whole run.
struct Stack {
    TemporaryAppHome home;
    std::shared_ptr<platform::ManualClock> clock;
    int batch = 0;

    Stack() {
        clock = platform::RunLoop::main().useManualClock();
        auto& server = ZPServer::sharedServer();
        server.config->XMPPDomain = kDomain;
        platform::UserDefaults::standard().set("myUserId", kMe);
        server.myself = QV_ZPUserObject::sharedUserInstance();
        server.myself->userId = kMe;
        // The fixed rows a login writes, my other devices' among them.
        server.myself->QV_createSystemFriend();

        for (int r = 0; r < kRooms; ++r) {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = room(r);
            row->userNickname = "Room " + std::to_string(r);
            row->roomId = "rid-" + room(r);
            row->insertRoom();
            memberData::MemberList members;
            for (int i = 0; i <= kMembers; ++i) {
                auto m = std::make_shared<memberData>();
                m->roomId = row->roomId;
                m->userId = std::stoll(i < kMembers ? member(i) : std::string(kMe));
                m->cardName = "Member " + std::to_string(i);
                m->role = i == 0 ? 1 : 3;
                members.push_back(m);
            }
            memberData::storeRoomMembers(*row->roomId, members);
        }
        for (int p = 0; p < kPeers; ++p) {
            for (int k = 0; k < kMine; ++k) {
                Msg m;
                m.type = Msg::kTypeText;
                m.messageId = mine(p, k);
                m.fromUserId = kMe;
                m.toUserId = peer(p);
                m.content = "a message of mine";
                m.setTimeSend(1700000000.0 + k);
                m.insert();
            }
        }
        clock->advance(5);
    }

    ~Stack() { ZPXMPP::resetForTesting(); }

    // The stanzas of one batch, each with a fresh id: the mix, or only the
    // kind `only` (0 texts, 1 receipts, 2 group texts, 3 room control).
    std::vector<platform::XmlElement> makeBatch(int only) {
        ++batch;
        const std::string to = std::string(kMe) + "@" + kDomain + "/tolmar";
        std::vector<platform::XmlElement> stanzas;
        stanzas.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i) {
            const std::string id = "d" + std::to_string(batch) + "-" + std::to_string(i);
            static constexpr int kFirstOfKind[] = {0, 4, 6, 9};
            const int kind = only < 0 ? i % 10 : kFirstOfKind[only];
            nlohmann::json body = {{"timeSend", 1700000000.0 + batch * kMessages + i}, {"deleteTime", 0}};
            std::string from;
            std::string type = "chat";
            if (kind < 4) {
                from = peer(i) + "@" + kDomain + "/phone";
                body.update({{"type", Msg::kTypeText}, {"fromUserId", peer(i)}, {"fromUserName", "Peer"},
                             {"toUserId", kMe}, {"content", "message number " + std::to_string(i)}});
            } else if (kind < 6) {
                from = peer(i) + "@" + kDomain + "/phone";
                body.update({{"type", Msg::kTypeReadReceipt}, {"fromUserId", peer(i)}, {"toUserId", kMe},
                             {"content", mine(i, i / kPeers)}});
            } else if (kind < 9) {
                type = "groupchat";
                from = room(i) + "@" + kMucDomain + "/" + member(i / kRooms);
                body.update({{"type", Msg::kTypeText}, {"fromUserId", member(i / kRooms)},
                             {"fromUserName", "Member"}, {"toUserId", room(i)},
                             {"content", "group message " + std::to_string(i)}});
            } else {
                type = "groupchat";
                from = room(i) + "@" + kMucDomain;
                const bool rename = (i / 10) % 2 == 0;
                body.update({{"type", rename ? Msg::kTypeRoomName : Msg::kTypeRoomAdmin},
                             {"fromUserId", member(0)}, {"fromUserName", "Owner"},
                             {"toUserId", member(i)}, {"toUserName", "Member"},
                             {"content", rename ? "Room " + std::to_string(i) : std::string("1")},
                             {"objectId", room(i)}});
            }
            auto stanza = platform::XmlElement::message(type, to, id);
            stanza.setFrom(from);
            stanza.setBody(body.dump());
            stanzas.push_back(std::move(stanza));
        }
        return stanzas;
    }
};

Stack& stack() {
    static Stack* s = new Stack(); // lives to the end of main
    return *s;
}

// The stanzas of a batch in the groups one read of the stream would hand
// over together: consecutive stanzas up to 4 KB of their text.
constexpr std::size_t kReadBytes = 4096;
std::vector<std::size_t> readGroups(const std::vector<platform::XmlElement>& stanzas) {
    std::vector<std::size_t> ends;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < stanzas.size(); ++i) {
        const std::size_t size = stanzas[i].toString().size();
        if (bytes > 0 && bytes + size > kReadBytes) {
            ends.push_back(i);
            bytes = 0;
        }
        bytes += size;
    }
    ends.push_back(stanzas.size());
    return ends;
}

void dispatch(benchmark::State& state, int only) {
    Stack& s = stack();
    auto& session = ZPXMPP::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        const auto stanzas = s.makeBatch(only);
        const auto ends = readGroups(stanzas);
        state.ResumeTiming();
        std::size_t i = 0;
        for (const std::size_t end : ends) {
            session.beginReceiveBatch();
            for (; i < end; ++i) session.didReceiveMessage(stanzas[i]);
            session.endReceiveBatch();
        }
        state.PauseTiming();
        // The store's delayed announcements fall due.
        s.clock->advance(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["time/msg"] = benchmark::Counter(
        kMessages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The bare write of the same stored rows: a database of its own made like
// the user's (WAL, synchronous=NORMAL), each conversation's table with its
// indexes made by the statements the store made the first conversation's
// with, and per stanza one insert of the row's message id, parties, type,
// text and send time into its conversation's table, the reads' groups in
// one transaction each.
class RawStore {
public:
    RawStore(const std::string& path, std::vector<std::string> schema, std::string model)
        : schema_(std::move(schema)), model_(std::move(model)) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    ~RawStore() {
        for (auto& [name, statement] : inserts_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    sqlite3* db() const { return db_; }

    // The insert into a conversation's table, the table made on first use.
    sqlite3_stmt* insertInto(const std::string& conversation) {
        auto it = inserts_.find(conversation);
        if (it != inserts_.end()) return it->second;
        const std::string table = "msg_" + conversation;
        for (std::string sql : schema_) {
            for (auto at = sql.find(model_); at != std::string::npos; at = sql.find(model_, at + table.size()))
                sql.replace(at, model_.size(), table);
            sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        }
        const std::string insert = "INSERT INTO \"" + table +
                                   "\" (messageId, fromUserId, toUserId, type, content, timeSend, isRead) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0)";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, insert.c_str(), -1, &statement, nullptr);
        inserts_.emplace(conversation, statement);
        return statement;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<std::string> schema_;
    std::string model_;
    std::map<std::string, sqlite3_stmt*> inserts_;
};

void rawInsert(benchmark::State& state, int only) {
    Stack& s = stack();
    auto user = ZPXMPP::sharedInstance().openUserDb(kMe);
    const std::string model = "msg_" + peer(0);
    std::vector<std::string> schema;
    if (user) {
        auto rs = user->executeQuery(
            "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL ORDER BY type DESC", model);
        while (rs.next()) schema.emplace_back(rs.textForColumn(0));
    }
    if (schema.empty()) {
        state.SkipWithError("no message table to copy");
        return;
    }
    RawStore raw(s.home.path() + "/raw-" + std::to_string(only) + ".db", schema, model);
    for (auto _ : state) {
        state.PauseTiming();
        const auto stanzas = s.makeBatch(only);
        const auto ends = readGroups(stanzas);
        std::vector<nlohmann::json> bodies;
        bodies.reserve(stanzas.size());
        for (const auto& stanza : stanzas) bodies.push_back(nlohmann::json::parse(stanza.body()));
        state.ResumeTiming();
        std::size_t i = 0;
        for (const std::size_t end : ends) {
            sqlite3_exec(raw.db(), "BEGIN", nullptr, nullptr, nullptr);
            for (; i < end; ++i) {
                const auto& b = bodies[i];
                const std::string id = stanzas[i].id();
                const std::string from = b.value("fromUserId", "");
                const std::string to = b.value("toUserId", "");
                const std::string content = b.value("content", "");
                // A one-to-one text is filed under its sender, a group text under its room.
                sqlite3_stmt* insert = raw.insertInto(stanzas[i].type() == "groupchat" ? to : from);
                sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, from.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 3, to.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 4, b.value("type", 0));
                sqlite3_bind_text(insert, 5, content.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 6, b.value("timeSend", 0.0));
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_exec(raw.db(), "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["time/msg"] = benchmark::Counter(
        kMessages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, int> runs[] = {
        {"Dispatch/mixed", -1},        {"Dispatch/texts", 0},         {"Dispatch/readReceipts", 1},
        {"Dispatch/groupTexts", 2},    {"Dispatch/roomControl", 3},
    };
    for (const auto& [name, only] : runs) {
        benchmark::RegisterBenchmark(name, [only = only](benchmark::State& state) { dispatch(state, only); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    for (const auto& [name, only] : {std::pair{"Raw/texts", 0}, std::pair{"Raw/groupTexts", 2}}) {
        benchmark::RegisterBenchmark(name, [only = only](benchmark::State& state) { rawInsert(state, only); })
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    bench::RatioReporter reporter("dispatch / raw insert", "",
                                  {{"texts", "Dispatch/texts", "Raw/texts"},
                                   {"groupTexts", "Dispatch/groupTexts", "Raw/groupTexts"}});
    const int rc = bench::runRepeated(argc, argv, reporter);
    std::fflush(stdout);
    delete &stack();
    return rc;
}
