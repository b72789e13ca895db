// Load on the whole local server stack (tests/support/stack): 100 clients
// on loopback, each registered through the development API server (which
// mirrors the account into Prosody), each sending 100 one-to-one text
// messages with receipt requests to the next client through Prosody, with
// the server's receipts, message archiving and the archive feed into the
// API server's history all on. StackLoad/1000x10: a thousand clients, all
// connecting at once, ten messages each (the stack's ceiling: one
// Prosody, on one core), as bare clients (BareXmppClient): the app's stream
// waits with libstrophe's select(), which ends at descriptor 1023.
//
// Each client keeps at most `window` of its messages on the way at once (the
// benchmark's argument: 1, each client waits for its last message to
// arrive; 10, a thousand on the way). Reported per run: messages per second (first send to last delivery), delivery and
// receipt latency percentiles (milliseconds, send to arrival at the peer,
// send to the receipt's arrival back at the sender) and the seconds until
// the API server's archive holds every message. A run that does not finish
// within its time bounds fails instead of reporting.

#include "BareXmppClient.h"
#include "LocalStack.h"
#include "Md5.h"
#include "RunLoop.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Starts a local server stack, arranges chat clients in a ring and times the traffic between them
// from the main run loop. Load brings up the servers, signs the clients up over HTTP, connects
// them and waits until each is available; the benchmarks then share that instance through load().
// In a chat run runLoad sends the first messages and received() keeps things going: a delivery at
// one client triggers the next send of the client before it. The red packet benchmark uses the
// same accounts over HTTP, one thread per client. A failed setup is kept as text in error, which
// has to be checked before the clients are used.
constexpr int kClients = 100;
constexpr int kMessagesEach = 100;
constexpr int kCrowdClients = 1000;
constexpr int kCrowdMessagesEach = 10;
// Applied separately to logging in and to presence, so these two waits can take up to 240 seconds
// together.
constexpr double kConnectBound = 120.0;  // seconds
constexpr double kDeliveryBound = 180.0;
constexpr double kArchiveBound = 120.0;
constexpr const char* kApiKey = "stack-load-key";

double secondsSince(SteadyClock::time_point t) {
    return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

// Takes a copy, because it sorts and the caller's vector should keep its order. The rank is
// rounded to the nearest index: 10000 values at 0.99 give 0.99 * 9999 + 0.5 = 9899.51, so index
// 9899. An empty list gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// An account and its one connection. connect() fills either stream or bare, and connected() and
// send() fall back to stream when bare is empty, so neither may be called before connect().
struct Client {
    std::string userId;
    std::string token;
    std::string xmppPassword;
    std::unique_ptr<platform::XmppStream> stream;
    // Instead of the stream, for a crowd (BareXmppClient).
    std::unique_ptr<BareXmppClient> bare;
    int sent = 0;
    // Messages sent that the peer has not received yet. A delivery lowers it; a receipt does not.
    int onTheWay = 0;
    // The server has taken its presence (it came back to it).
    bool available = false;

    bool connected() const { return bare ? bare->isConnected() : stream->isConnected(); }
    void send(const platform::XmlElement& stanza) {
        if (bare) bare->send(stanza);
        else stream->send(stanza);
    }
};

// The stack and its signed-up, connected clients, for the whole run.
struct Load {
    const int clientCount;
    const int messagesEach;
    const bool bareClients;
    std::shared_ptr<SSL_CTX> tls;
    std::unique_ptr<LocalStack> stack;
    std::vector<Client> clients;
    std::string error;

    // Of the current run.
    int run = 0;
    // Read by received() on each delivery, so it must be set before a run's first send.
    int window = 1;
    // Send times by message id. An entry stays after its delivery because the receipt for the same
    // id needs it too.
    std::unordered_map<std::string, SteadyClock::time_point> sentAt;
    // Both in milliseconds, one entry per arrival; their sizes also tell runLoad when a run is
    // finished.
    std::vector<double> delivery, receipts;

    // Does the whole setup in order: servers, accounts, connections, presence. An exception from
    // starting the stack is caught and, like the later failures, ends up in error, so a
    // constructed Load is not necessarily usable.
    Load(int count, int messages, bool bare) : clientCount(count), messagesEach(messages), bareClients(bare) {
        try {
            LocalStack::Options o;
            o.apiKey = kApiKey;
            o.xmppLogLevel = "info";
            stack = std::make_unique<LocalStack>(o);
            if (bareClients) tls = BareXmppClient::makeTlsContext(stack->caFile());
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        if (!signUpClients()) return;
        // Only starts the connections; the wait below lets them all log in side by side.
        for (int i = 0; i < clientCount; ++i) connect(i);
        const bool up = platform::RunLoop::main().runUntil(
            [&] {
                return std::all_of(clients.begin(), clients.end(),
                                   [](const Client& c) { return c.connected(); });
            },
            kConnectBound);
        if (!up) {
            const auto in = std::count_if(clients.begin(), clients.end(),
                                          [](const Client& c) { return c.connected(); });
            error = "not every client logged in to XMPP in time (" + std::to_string(in) + " of " +
                    std::to_string(clientCount) + ")";
            return;
        }
        // Messages to a user's bare JID before the server has the user's
        // presence would go to offline storage.
        for (auto& c : clients) c.send(platform::XmlElement::presence());
        // A second wait, because being logged in is not enough: the presence handlers set in
        // connect() must also have seen each client's own presence return.
        const bool available = platform::RunLoop::main().runUntil(
            [&] { return std::all_of(clients.begin(), clients.end(), [](const Client& c) { return c.available; }); },
            kConnectBound);
        if (!available) error = "not every client's presence came back in time";
    }

    // Drops the connections while the servers are still up, then takes the servers down.
    ~Load() {
        clients.clear();
        stack.reset();
    }

    // Registration and login as the client sends them (signed, before
    // sign-in): the login reply's salt gives the XMPP password.
    bool signUpClients() {
        // Signs the accounts up one after another over a single HTTP client and stops at the first
        // failure, with the reason in error. Clients are appended in order, so the index in the
        // vector matches the number in the phone and nickname.
        httplib::Client api("127.0.0.1", stack->api().port());
        api.set_read_timeout(30);
        // Signs each request with the MD5 of the key followed by the current time in seconds, and
        // sends that time along. A transport error, a body that is not a JSON object and a
        // resultCode other than 1 all come back as null, so callers have a single failure to test
        // for.
        auto post = [&](const std::string& path, httplib::Params fields) -> nlohmann::json {
            const std::string time = std::to_string(static_cast<long long>(std::time(nullptr)));
            fields.emplace("time", time);
            fields.emplace("secret", platform::md5Hex(std::string(kApiKey) + time));
            auto r = api.Post(("/" + path).c_str(), fields);
            if (!r) return nullptr;
            // With exceptions turned off, a malformed body yields a discarded value, which
            // is_object() then rejects.
            auto reply = nlohmann::json::parse(r->body, nullptr, false);
            if (!reply.is_object() || reply.value("resultCode", 0) != 1) return nullptr;
            return reply["data"];
        };
        for (int i = 0; i < clientCount; ++i) {
            // Client 42 gets 13800000042, and its password is derived from that number, so no two
            // accounts collide within a stack.
            const std::string phone = std::to_string(13800000000LL + i);
            const std::string digest = platform::md5Hex("load-" + phone);
            if (post("user/register", {{"telephone", phone}, {"password", digest}, {"areaCode", "86"},
                                       {"nickname", "load " + std::to_string(i)}})
                    .is_null()) {
                error = "registration " + std::to_string(i) + " failed";
                return false;
            }
            // Registration sends the phone number as it is, but login sends its MD5; the password
            // digest is the same in both.
            const auto login = post("user/login", {{"telephone", platform::md5Hex(phone)}, {"password", digest},
                                                   {"areaCode", "86"}, {"registerType", "0"}});
            if (!login.is_object()) {
                error = "login " + std::to_string(i) + " failed";
                return false;
            }
            const std::string salt = login.value("salt", "");
            Client c;
            c.userId = std::to_string(login.value("userId", int64_t{0}));
            c.token = login.value("access_token", "");
            // Must follow the server's derivation exactly: the digest with the salt after it is
            // hashed, the salt is put in front of that result, and the whole is hashed twice more.
            c.xmppPassword = platform::md5Hex(platform::md5Hex(salt + platform::md5Hex(digest + salt)));
            clients.push_back(std::move(c));
        }
        return true;
    }

    void connect(int i) {
        // The handlers capture the index and look the client up again when called. They are set
        // before connect(), so that no early stanza is missed.
        Client& c = clients[i];
        if (bareClients) {
            c.bare = std::make_unique<BareXmppClient>(
                BareXmppClient::Config{stack->xmpp().host(), stack->xmpp().port(), stack->xmpp().domain(), c.userId,
                                       "load", c.xmppPassword},
                tls);
            c.bare->onMessage = [this, i](const platform::XmlElement& m) { received(i, m); };
            // A presence without a type means available. The server sends a client's presence back
            // to it, so the sender is compared with the client itself, by bare JID because the
            // resource is no part of the account's address.
            c.bare->onPresence = [this, i](const platform::XmlElement& p) {
                if (p.type().empty() && platform::xmppstanza::bareJid(p.from()) ==
                                            platform::xmppstanza::bareJid(clients[i].bare->jid()))
                    clients[i].available = true;
            };
            c.bare->connect();
            return;
        }
        platform::XmppStream::Config config;
        config.host = stack->xmpp().host();
        config.port = stack->xmpp().port();
        config.domain = stack->xmpp().domain();
        config.jid = stack->xmpp().jid(c.userId) + "/load";
        config.password = c.xmppPassword;
        config.caFile = stack->caFile();
        // As long as the wait in the constructor, so that a slow login in the crowd is not cut off
        // by the stream's own timeout first.
        config.connectTimeout = kConnectBound;
        config.reconnectDelays = {};
        c.stream = std::make_unique<platform::XmppStream>(std::move(config));
        c.stream->onMessage = [this, i](const platform::XmlElement& m) { received(i, m); };
        c.stream->onPresence = [this, i](const platform::XmlElement& p) {
            const std::string& me = clients[i].stream->config().jid;
            if (p.type().empty() && platform::xmppstanza::bareJid(p.from()) == platform::xmppstanza::bareJid(me))
                clients[i].available = true;
        };
        c.stream->connect();
    }

    // Sends client i's next message to its neighbour; with 100 clients, client 99 writes to client
    // 0. The id holds run, client and message number, as in r2c5m0, so a straggler from an earlier
    // run matches nothing in the cleared sentAt.
    void sendNext(int i) {
        Client& c = clients[i];
        const Client& peer = clients[(i + 1) % clientCount];
        const std::string id = "r" + std::to_string(run) + "c" + std::to_string(i) + "m" + std::to_string(c.sent);
        auto m = platform::XmlElement::message("chat", stack->xmpp().jid(peer.userId), id);
        platform::xmppstanza::addReceiptRequest(m);
        m.setBody(nlohmann::json{{"type", 1},
                                 {"messageId", id},
                                 {"fromUserId", c.userId},
                                 {"toUserId", peer.userId},
                                 {"fromUserName", "load"},
                                 {"content", "message " + std::to_string(c.sent) + " of client " + std::to_string(i)},
                                 {"timeSend", static_cast<double>(std::time(nullptr))}}
                      .dump());
        // Taken after the message is built, so latency leaves out the JSON work, and stored before
        // sending, so the entry exists when the message arrives.
        sentAt[id] = SteadyClock::now();
        ++c.sent;
        ++c.onTheWay;
        c.send(m);
    }

    // Handles both directions. A receipt reaches the original sender and only adds a latency; a
    // message reaches the peer, adds a latency and may release the sender's next message.
    void received(int at, const platform::XmlElement& m) {
        if (const auto receipt = platform::xmppstanza::receiptReceived(m)) {
            const auto sent = sentAt.find(receipt->attribute("id"));
            if (sent != sentAt.end()) receipts.push_back(1000.0 * secondsSince(sent->second));
            return;
        }
        // Skips stanzas without text, which are not part of the load.
        if (m.body().empty()) return;
        const auto sent = sentAt.find(m.id());
        if (sent == sentAt.end()) return;
        delivery.push_back(1000.0 * secondsSince(sent->second));
        // The inverse of the peer choice in sendNext: a message arriving at client 0 of 100 came
        // from (0 + 99) % 100 = 99. Adding clientCount first keeps the result from going negative.
        const int from = (at + clientCount - 1) % clientCount;
        Client& sender = clients[from];
        --sender.onTheWay;
        // Keeps the window full: with a window of 10, a delivery brings the sender down to 9 and
        // it sends one more, until it has sent messagesEach.
        if (sender.sent < messagesEach && sender.onTheWay < window) sendNext(from);
    }
};

// Made on first use, one at a time (a benchmark of another size takes the
// last one down first); main() takes it down before the process ends.
Load* loadInstance = nullptr;

// The two sizes decide whether the instance is reused; bare only matters when a new one is made.
// The old stack is deleted before the next is built, so two never run side by side. A reference
// from an earlier call is dead once another size has been asked for.
Load& load(int clients = kClients, int messagesEach = kMessagesEach, bool bare = false) {
    if (loadInstance && (loadInstance->clientCount != clients || loadInstance->messagesEach != messagesEach)) {
        delete loadInstance;
        loadInstance = nullptr;
    }
    if (!loadInstance) loadInstance = new Load(clients, messagesEach, bare);
    return *loadInstance;
}

// One pass sends everything, waits for deliveries and receipts, then waits for the archive. Both
// chat benchmarks come to 10000 messages, as 100 * 100 or 1000 * 10.
void runLoad(benchmark::State& state, Load& l) {
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    const int total = l.clientCount * l.messagesEach;
    const int window = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ++l.run;
        l.sentAt.clear();
        l.delivery.clear();
        l.receipts.clear();
        for (auto& c : l.clients) c.sent = c.onTheWay = 0;
        l.window = window;
        // The archive keeps the messages of earlier runs on the same stack, so progress is
        // measured against this starting count.
        const int64_t archivedBefore = l.stack->archivedCount();

        const auto start = SteadyClock::now();
        // Opens each client's window; received() sends the rest. There is no check against
        // messagesEach here, so the window must not be larger than that.
        for (int i = 0; i < l.clientCount; ++i)
            for (int w = 0; w < window; ++w) l.sendNext(i);
        const auto all = static_cast<std::size_t>(total);
        // Ends when the last message and the last receipt are both in, so deliverySeconds, and the
        // rate computed from it, includes the wait for the receipts.
        const bool delivered = platform::RunLoop::main().runUntil(
            [&] { return l.delivery.size() >= all && l.receipts.size() >= all; }, kDeliveryBound);
        const double deliverySeconds = secondsSince(start);
        if (!delivered) {
            const std::string why = "not every message and receipt arrived in time (" +
                                    std::to_string(l.delivery.size()) + " messages, " +
                                    std::to_string(l.receipts.size()) + " receipts)";
            state.SkipWithError(why.c_str());
            break;
        }
        auto lastPoll = SteadyClock::now();
        int64_t archived = archivedBefore;
        const bool complete = platform::RunLoop::main().runUntil(
            [&] {
                // The condition may be evaluated very often, so the count is asked for at most
                // every 50 ms. The archive time is therefore only about that exact.
                if (secondsSince(lastPoll) < 0.05) return false;
                lastPoll = SteadyClock::now();
                archived = l.stack->archivedCount();
                return archived >= archivedBefore + total;
            },
            kArchiveBound);
        // Counted from the first send and not from the last delivery, so it includes
        // deliverySeconds.
        const double archiveSeconds = secondsSince(start);
        if (!complete) {
            state.SkipWithError("the archive did not get every message in time");
            break;
        }
        // This is the time the benchmark reports, since it is registered with UseManualTime; the
        // wait for the archive is left out.
        state.SetIterationTime(deliverySeconds);
        state.counters["msgs_per_s"] = total / deliverySeconds;
        state.counters["lat_p50_ms"] = percentile(l.delivery, 0.50);
        state.counters["lat_p90_ms"] = percentile(l.delivery, 0.90);
        state.counters["lat_p99_ms"] = percentile(l.delivery, 0.99);
        state.counters["lat_max_ms"] = percentile(l.delivery, 1.0);
        state.counters["receipt_p50_ms"] = percentile(l.receipts, 0.50);
        state.counters["receipt_p99_ms"] = percentile(l.receipts, 0.99);
        state.counters["archived_after_s"] = archiveSeconds;
    }
    state.SetItemsProcessed(state.iterations() * total);
}

void stackLoad(benchmark::State& state) { runLoad(state, load()); }

void crowdLoad(benchmark::State& state) { runLoad(state, load(kCrowdClients, kCrowdMessagesEach, true)); }

constexpr const char* kLoadPayPassword = "135790";

std::string loadNow() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// One signed request of each client at once, each over a connection of its
// own: the seconds until the last reply, how many succeeded and, when one
// did not, what the first failure was (the transport's error or the reply).
double loadRacing(Load& l, const std::string& path,
                  const std::function<httplib::Params(const Client&)>& fieldsOf, int& succeeded,
                  std::string& failure) {
    // Threads start as they are created and the clock starts before the first, so creating them is
    // part of the result. They borrow the locals by reference, which holds because all are joined
    // before the function returns.
    std::atomic<int> good{0};
    std::mutex failureMutex;
    std::vector<std::thread> threads;
    const auto start = SteadyClock::now();
    // The fields are built in the calling thread as each lambda is made, so fieldsOf never runs in
    // two threads at once.
    for (const Client& c : l.clients)
        threads.emplace_back([&, fields = fieldsOf(c)] {
            httplib::Client api("127.0.0.1", l.stack->api().port());
            api.set_read_timeout(30);
            auto r = api.Post(("/" + path).c_str(), fields);
            const auto reply = r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
            if (reply.is_object() && reply.value("resultCode", 0) == 1) {
                ++good;
                return;
            }
            // Threads can fail together, so the shared text is guarded, and only the first failure
            // is kept. A text already in failure from an earlier call also stays.
            std::lock_guard<std::mutex> lock(failureMutex);
            if (failure.empty())
                failure = path + ": " + (r ? "HTTP " + std::to_string(r->status) + " " + r->body.substr(0, 200)
                                           : "no reply (" + httplib::to_string(r.error()) + ")");
        });
    for (auto& t : threads) t.join();
    succeeded = good;
    return secondsSince(start);
}

// Posts fields that the caller has already signed and returns the reply's data, or null on any
// failure.
nlohmann::json loadPost(Load& l, const std::string& path, httplib::Params fields) {
    httplib::Client api("127.0.0.1", l.stack->api().port());
    api.set_read_timeout(30);
    auto r = api.Post(("/" + path).c_str(), fields);
    if (!r) return nullptr;
    auto reply = nlohmann::json::parse(r->body, nullptr, false);
    if (!reply.is_object() || reply.value("resultCode", 0) != 1) return nullptr;
    return reply["data"];
}

// Sends one red packet to a room with all clients in it, lets them all open it at once, then has
// them all ask for their balance as a yardstick under the same concurrency.
void redPacketOpen(benchmark::State& state) {
    Load& l = load();
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    const Client& sender = l.clients[0];
    const int64_t senderId = std::stoll(sender.userId);
    const std::string roomJid = "5e7a0c0d1e3b4a5c6d7e8f9011223344";
    // Adds the time and the basic signature, the same one that signUpClients uses. Requests that
    // also sign the user and token build their own below.
    const auto plain = [](httplib::Params fields) {
        const std::string t = loadNow();
        fields.emplace("time", t);
        fields.emplace("secret", platform::md5Hex(std::string(kApiKey) + t));
        return fields;
    };
    // Starts at 1 because client 0 creates the room; the other 99 are listed by numeric id.
    nlohmann::json members = nlohmann::json::array();
    for (std::size_t i = 1; i < l.clients.size(); ++i) members.push_back(std::stoll(l.clients[i].userId));
    if (loadPost(l, "room/add",
                 plain({{"access_token", sender.token}, {"jid", roomJid}, {"name", "load"}, {"text", members.dump()}}))
            .is_null() ||
        !l.stack->api().setPayPassword(senderId, kLoadPayPassword) ||
        !l.stack->api().changeBalance(senderId, 1000000)) {
        state.SkipWithError("the room or the sender's money could not be made");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // Another amount each round: the same one signed in the same second
        // would be a replay.
        const std::string money = "1.0" + std::to_string(++round % 10);
        const std::string t = loadNow();
        // The amount is inside the inner hash, so round 1 with 1.01 and round 2 with 1.02 sign
        // differently even within one second. The outer hash adds the sender's id, token and
        // hashed pay password, in this order.
        const std::string secret =
            platform::md5Hex(platform::md5Hex(std::string(kApiKey) + t + money) + sender.userId + sender.token +
                             platform::md5Hex(kLoadPayPassword));
        const auto packet = loadPost(l, "redPacket/sendRedPacket/v1",
                                     {{"access_token", sender.token}, {"roomJid", roomJid}, {"moneyStr", money},
                                      {"type", "2"}, {"count", std::to_string(kClients)},
                                      {"greetings", "load"}, {"time", t}, {"secret", secret}});
        if (!packet.is_object()) {
            state.SkipWithError("the red packet was not sent");
            break;
        }
        const std::string id = packet.value("id", std::string());
        int opened = 0;
        std::string failure;
        // The sender opens too, so the 100 shares meet 100 requests.
        const double openSeconds = loadRacing(l, "redPacket/openRedPacket", [&](const Client& c) {
            const std::string at = loadNow();
            return httplib::Params{
                {"access_token", c.token},
                {"id", id},
                {"time", at},
                {"secret", platform::md5Hex(platform::md5Hex(std::string(kApiKey) + at) + c.userId + c.token)}};
        }, opened, failure);
        int answered = 0;
        // Shares the failure text with the opens, so the message below shows whichever failed
        // first.
        const double balanceSeconds = loadRacing(
            l, "user/getUserMoeny", [&](const Client& c) { return plain({{"access_token", c.token}}); }, answered,
            failure);
        if (opened != kClients || answered != kClients) {
            const std::string why = "not every open or balance request succeeded (" + std::to_string(opened) +
                                    " opens, " + std::to_string(answered) + " balances; first: " + failure + ")";
            state.SkipWithError(why.c_str());
            break;
        }
        // Only the opening is reported as time; sending the packet and asking for balances are not
        // in it.
        state.SetIterationTime(openSeconds);
        state.counters["open_ms"] = 1000.0 * openSeconds;
        state.counters["balance_ms"] = 1000.0 * balanceSeconds;
        // Opening in 300 ms against balances in 200 ms gives 1.5.
        state.counters["ratio"] = openSeconds / balanceSeconds;
    }
}

} // namespace

int main(int argc, char** argv) {
    // A single iteration, because one already sends all messages; the two arguments are window
    // sizes and run on the same stack.
    benchmark::RegisterBenchmark("StackLoad/100x100", stackLoad)
        ->ArgName("window")
        ->Arg(1)
        ->Arg(10)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    // Stands between the two loads so that it still finds the 100-client stack; the crowd after it
    // replaces that stack.
    benchmark::RegisterBenchmark("StackLoad/RedPacketOpen100", redPacketOpen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("StackLoad/1000x10", crowdLoad)
        ->ArgName("window")
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Puts the results out before the servers are taken down.
    std::fflush(stdout);
    // Has no effect when no benchmark asked for a stack, since the pointer is then still null.
    delete loadInstance;
    return 0;
}
