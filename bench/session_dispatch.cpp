// The dispatch of received messages into the store: batches of 10,000
// stanzas, as the stream hands them to the session, of a realistic mix:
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
// The database grows by one batch each iteration, in a temporary app home;
// the timers the store sets for each announced message run on the manual
// clock between batches.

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

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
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

void dispatch(benchmark::State& state, int only) {
    Stack& s = stack();
    auto& session = ZPXMPP::sharedInstance();
    for (auto _ : state) {
        state.PauseTiming();
        const auto stanzas = s.makeBatch(only);
        state.ResumeTiming();
        for (const auto& stanza : stanzas) session.didReceiveMessage(stanza);
        state.PauseTiming();
        // The store's delayed announcements fall due.
        s.clock->advance(1);
        state.ResumeTiming();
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
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(name == std::string("Dispatch/mixed") ? 3 : 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    delete &stack();
    return 0;
}
