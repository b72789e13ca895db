// The fan-out of the stack's conference service (devserver/Conference.h,
// run by the local server stack of tests/support/stack) against a bare
// loopback relay copying the same bytes.
//
// 2, 4 or 8 participants in one meeting room, each with its events stream
// open on a reading thread. One round: every participant sends what a
// client sends in a fifth of a second, a picture of ~10 KB and two 100 ms
// chunks of 16 kHz mono audio, and the round ends when every other
// participant's stream has brought all of them. The bare relay is an HTTP
// server of the same library with the same shape (a POST per item, one
// chunked stream per participant), that copies each posted body, framed by
// its length, into the queues of the others' streams: no token, no room
// rule, no event text, no base64. Streams are opened one at a time, each
// begun before the next (the library's listen queue is short), and every
// round starts with all of them open.
//
// Reported per run: relayed items per second (one item reaching one
// stream) and the process's CPU time per relayed item, server and readers
// together; the ratios are the service's times over the relay's.

#include "BenchRatios.h"
#include "ConferenceMedia.h"
#include "ListenAlone.h"
#include "LocalStack.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kRoundBound = 30.0; // seconds
constexpr int kAudioChunksPerPicture = 2;


double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Items all readers took, and a wait for a count.
struct Delivered {
    std::mutex mutex;
    std::condition_variable changed;
    long long count = 0;
    // Streams that began (their "joined" came).
    int opened = 0;

    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        ++opened;
        changed.notify_all();
    }
    bool waitForOpened(int streams) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(kRoundBound), [&] { return opened >= streams; });
    }
    void add(long long n) {
        if (n == 0) return;
        std::lock_guard<std::mutex> lock(mutex);
        count += n;
        changed.notify_all();
    }
    bool waitFor(long long target) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(kRoundBound), [&] { return count >= target; });
    }
};

// One long GET on a thread of its own, each chunk handed to `take`, which
// answers how many items it completed.
class StreamReader {
public:
    StreamReader(int port, std::string target, Delivered& delivered,
                 std::function<long long(std::string_view)> take)
        : client_("127.0.0.1", port), take_(std::move(take)) {
        client_.set_read_timeout(60);
        client_.set_tcp_nodelay(true);
        thread_ = std::thread([this, target = std::move(target), &delivered] {
            client_.Get(target.c_str(), [&](const char* data, std::size_t length) {
                delivered.add(take_(std::string_view(data, length)));
                return !stopping_;
            });
        });
    }
    ~StreamReader() {
        stopping_ = true;
        client_.stop();
        thread_.join();
    }

private:
    httplib::Client client_;
    std::function<long long(std::string_view)> take_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Counts the picture and audio events of a server-sent event stream.
struct EventCounter {
    Delivered* delivered;
    std::string pending;
    long long operator()(std::string_view bytes) {
        pending += bytes;
        long long items = 0;
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find("\n\n", start)) != std::string::npos; start = end + 2) {
            const std::string_view block(pending.data() + start, end - start);
            if (block.starts_with("event: picture") || block.starts_with("event: audio")) ++items;
            if (block.starts_with("event: joined")) delivered->open();
        }
        pending.erase(0, start);
        return items;
    }
};

// Counts the length-framed items of the bare relay ("<length>\n<bytes>").
struct FrameCounter {
    std::string pending;
    long long operator()(std::string_view bytes) {
        pending += bytes;
        long long items = 0;
        std::size_t start = 0;
        for (;;) {
            const std::size_t newline = pending.find('\n', start);
            if (newline == std::string::npos) break;
            const std::size_t length = std::stoul(pending.substr(start, newline - start));
            if (pending.size() < newline + 1 + length) break;
            start = newline + 1 + length;
            ++items;
        }
        pending.erase(0, start);
        return items;
    }
};

// ---- the bare relay ----------------------------------------------------------------

class BareRelay {
public:
    // Each stream that begins is counted in `delivered`.
    BareRelay(int participants, Delivered& delivered) : queues_(participants), delivered_(delivered) {
        // The transport as the conference service sets it.
        http_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        http_.set_tcp_nodelay(true);
        http_.set_keep_alive_max_count(1000);
        http_.set_payload_max_length(512 * 1024);
        http_.Post("/media", [this](const httplib::Request& req, httplib::Response& res) {
            const int from = std::stoi(req.get_param_value("from"));
            auto framed = std::make_shared<const std::string>(std::to_string(req.body.size()) + "\n" + req.body);
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < static_cast<int>(queues_.size()); ++i) {
                if (i == from) continue;
                queues_[i].waiting.push_back(framed);
                queues_[i].wake.notify_all();
            }
            res.status = 204;
        });
        http_.Get("/stream", [this](const httplib::Request& req, httplib::Response& res) {
            const int id = std::stoi(req.get_param_value("id"));
            delivered_.open();
            res.set_chunked_content_provider("application/octet-stream", [this, id](std::size_t,
                                                                                    httplib::DataSink& sink) {
                std::deque<std::shared_ptr<const std::string>> out;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    auto& queue = queues_[id];
                    queue.wake.wait(lock, [&] { return !queue.waiting.empty() || closing_; });
                    if (closing_) {
                        sink.done();
                        return true;
                    }
                    out.swap(queue.waiting);
                }
                for (const auto& text : out)
                    if (!sink.write(text->data(), text->size())) return false;
                return true;
            });
        });
        devserver::listenAlone(http_);
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BareRelay() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
            for (auto& queue : queues_) queue.wake.notify_all();
        }
        http_.stop();
        thread_.join();
    }
    int port() const { return port_; }

private:
    struct Queue {
        std::deque<std::shared_ptr<const std::string>> waiting;
        std::condition_variable wake;
    };
    httplib::Server http_;
    std::mutex mutex_;
    std::vector<Queue> queues_;
    Delivered& delivered_;
    bool closing_ = false;
    std::thread thread_;
    int port_ = 0;
};

// ---- the stack -----------------------------------------------------------------------

struct Stack {
    std::unique_ptr<LocalStack> stack;
    std::vector<LocalStack::SignedInUser> users;

    Stack() {
        LocalStack::Options o;
        o.apiKey = "conference-fanout-key";
        o.xmppLogLevel = "info";
        o.conference = true;
        stack = std::make_unique<LocalStack>(o);
        for (int i = 0; i < 8; ++i)
            users.push_back(stack->signedInUser(std::to_string(13900000400LL + i), "bench " + std::to_string(i)));
    }
};

// Made on first use; main() takes it down before the process ends.
std::unique_ptr<Stack> stackOfTheRun;
Stack& theStack() {
    if (!stackOfTheRun) stackOfTheRun = std::make_unique<Stack>();
    return *stackOfTheRun;
}
int roomsMade = 0;

std::unique_ptr<httplib::Client> senderClient(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    return client;
}

// One participant's way of sending: a keep-alive client and the address.
struct Sender {
    std::unique_ptr<httplib::Client> client;
    std::string pictureTarget;
    std::string audioTarget;
};

// Rounds until the benchmark is done; the counters of the run.
void runRounds(benchmark::State& state, std::vector<Sender>& senders, Delivered& delivered) {
    const int n = static_cast<int>(senders.size());
    std::vector<std::string> pictures, audio;
    for (int i = 0; i < n; ++i) {
        pictures.push_back(conferencePictureBytes(i));
        audio.push_back(conferenceAudioBytes(i));
    }
    const long long perRound = static_cast<long long>(n) * (n - 1) * (1 + kAudioChunksPerPicture);
    long long target = 0;
    {
        std::lock_guard<std::mutex> lock(delivered.mutex);
        target = delivered.count;
    }
    long long rounds = 0;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            auto& s = senders[i];
            auto r = s.client->Post(s.pictureTarget.c_str(), pictures[i], "application/octet-stream");
            for (int a = 0; a < kAudioChunksPerPicture && r && r->status == 204; ++a)
                r = s.client->Post(s.audioTarget.c_str(), audio[i], "application/octet-stream");
            if (!r || r->status != 204) {
                state.SkipWithError("a post was refused");
                return;
            }
        }
        target += perRound;
        if (!delivered.waitFor(target)) {
            state.SkipWithError("not everything was relayed in time");
            return;
        }
        ++rounds;
    }
    const double cpu = processCpuSeconds() - cpuStart;
    const double items = static_cast<double>(rounds * perRound);
    state.counters["items/s"] = benchmark::Counter(items, benchmark::Counter::kIsRate);
    state.counters["cpu_us/item"] = items > 0 ? cpu / items * 1e6 : 0;
}

void conferenceFanout(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Stack& s = theStack();
    const int port = s.stack->api().conferencePort();
    const std::string room = "bench-fanout-" + std::to_string(++roomsMade);
    Delivered delivered;
    std::vector<Sender> senders;
    std::vector<std::unique_ptr<StreamReader>> readers;
    httplib::Client joiner("127.0.0.1", port);
    for (int i = 0; i < n; ++i) {
        const auto& user = s.users[i];
        const auto reply = joiner.Post("/conference/join", httplib::Params{{"userId", std::to_string(user.userId)},
                                                                         {"token", user.token},
                                                                         {"room", room},
                                                                         {"displayName", "bench"},
                                                                         {"email", ""},
                                                                         {"avatar", ""},
                                                                         {"audioMuted", "0"},
                                                                         {"videoMuted", "0"}});
        const auto joined = reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
        if (!reply || reply->status != 200 || !joined.is_object()) {
            state.SkipWithError("a join was refused");
            return;
        }
        const std::string who =
            "participant=" + joined.value("participant", std::string()) + "&key=" + joined.value("key", std::string());
        readers.push_back(
            std::make_unique<StreamReader>(port, "/conference/events?" + who, delivered, EventCounter{&delivered, {}}));
        // One connection at a time: the server's listen queue is short.
        if (!delivered.waitForOpened(i + 1)) {
            state.SkipWithError("an events stream did not begin in time");
            return;
        }
        senders.push_back({senderClient(port),
                           "/conference/media?kind=picture&" + who, "/conference/media?kind=audio&" + who});
    }
    runRounds(state, senders, delivered);
    readers.clear();
    s.stack->api().endConference(room);
}

void bareFanout(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Delivered delivered;
    BareRelay relay(n, delivered);
    std::vector<Sender> senders;
    std::vector<std::unique_ptr<StreamReader>> readers;
    for (int i = 0; i < n; ++i) {
        readers.push_back(std::make_unique<StreamReader>(relay.port(), "/stream?id=" + std::to_string(i), delivered,
                                                         FrameCounter()));
        if (!delivered.waitForOpened(i + 1)) {
            state.SkipWithError("a stream did not begin in time");
            return;
        }
        const std::string target = "/media?from=" + std::to_string(i);
        senders.push_back({senderClient(relay.port()), target, target});
    }
    runRounds(state, senders, delivered);
    readers.clear();
}

} // namespace

int main(int argc, char** argv) {
    for (const char* name : {"Fanout/conference", "Fanout/raw"}) {
        auto* b = benchmark::RegisterBenchmark(name, std::string(name) == "Fanout/raw" ? bareFanout : conferenceFanout);
        b->Arg(2)->Arg(4)->Arg(8)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
        b->ComputeStatistics("min", bench::minimum);
    }
    bench::RatioReporter reporter("conference service / bare relay", "",
                                  {{"2 participants", "Fanout/conference/2", "Fanout/raw/2"},
                                   {"4 participants", "Fanout/conference/4", "Fanout/raw/4"},
                                   {"8 participants", "Fanout/conference/8", "Fanout/raw/8"}});
    const int status = bench::runRepeated(argc, argv, reporter);
    stackOfTheRun.reset();
    return status;
}
