// Incoming chat stanzas: XmlElement::parse plus reading id, from, type and
// body, beside bare libstrophe on the same text; and the whole way in, from a
// loopback server over TLS through the stream to its onMessage handler.
#include "RunLoop.h"
#include "ScriptedXmppServer.h"
#include "XmlElement.h"
#include "XmppContext.h"
#include "XmppStream.h"

#include <benchmark/benchmark.h>
#include <strophe.h>

#include <string>
#include <vector>

namespace {

// Both the number of stanzas built and the items counted per iteration, so the items-per-second
// figures of the three benchmarks share one unit: a stanza.
constexpr int kStanzas = 10000;

// Built on the first call and kept for the process. Each benchmark takes its reference before its
// timed loop, so building the texts is not measured, and all of them read identical input.
const std::vector<std::string>& stanzas() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        out.reserve(kStanzas);
        for (int i = 0; i < kStanzas; ++i) {
            const std::string n = std::to_string(i);
            // The body is itself JSON, with quotes, <ok>, & and multi-byte text, so the stanza
            // carries characters that XML must escape and the parse has to turn back. In the raw
            // literal the \" stays a backslash and a quote, as JSON wants it inside a string.
            std::string json = R"({"msgType":1,"msgId":")" + n +
                               R"(","fromName":"张三","fromAvatar":"https://img.example.com/a/)" + n +
                               R"(.jpg","content":"今天下午三点在会议室开会，请大家准时参加，谢谢！\"好的\" <ok> & 😀",)"
                               R"("time":1700000000,"groupId":"g-20240101","extra":{"atUsers":["u1","u2"],"quote":null}})";
            platform::XmlElement m = platform::XmlElement::message(
                "chat", "user" + n + "@example.com/phone", "msg-" + n);
            m.setFrom("friend@example.com/phone");
            m.setBody(json);
            m.addChild("request", "urn:xmpp:receipts");
            out.push_back(m.toString());
        }
        return out;
    }();
    return all;
}

void BM_XmlElementParse(benchmark::State& state) {
    const auto& input = stanzas();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& s : input) {
            auto e = platform::XmlElement::parse(s);
            // Summing the lengths gives every field read a use, so the reads are not optimized
            // away.
            total += e->id().size() + e->from().size() + e->type().size() + e->body().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStanzas);
}
BENCHMARK(BM_XmlElementParse)->Unit(benchmark::kMillisecond);

// The same four reads through libstrophe's C calls. Id, from and type come back as pointers into
// the stanza, so only their presence is counted; the body text is a fresh allocation, whose length
// is added.
void BM_BareStropheParse(benchmark::State& state) {
    const auto& input = stanzas();
    xmpp_ctx_t* ctx = platform::XmppContext::shared();
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& s : input) {
            xmpp_stanza_t* st = xmpp_stanza_new_from_string(ctx, s.c_str());
            const char* id = xmpp_stanza_get_id(st);
            const char* from = xmpp_stanza_get_from(st);
            const char* type = xmpp_stanza_get_type(st);
            total += (id ? 1 : 0) + (from ? 1 : 0) + (type ? 1 : 0);
            xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(st, "body");
            char* text = body ? xmpp_stanza_get_text(body) : nullptr;
            if (text) {
                total += std::char_traits<char>::length(text);
                // The text was allocated through the context, so it goes back through the same
                // context.
                xmpp_free(ctx, text);
            }
            // Releases the whole tree; body is borrowed from it and needs no release of its own.
            xmpp_stanza_release(st);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStanzas);
}
BENCHMARK(BM_BareStropheParse)->Unit(benchmark::kMillisecond);

// The stream path: the server writes the 10,000 stanzas into the session and
// the run loop drives libstrophe until every one reached onMessage.
void BM_StreamDispatch(benchmark::State& state) {
    const auto& input = stanzas();
    std::string batch;
    // Joined once, outside the timing, so an iteration makes a single send.
    for (const auto& s : input) batch += s;

    ScriptedXmppServer server;
    platform::XmppStream::Config config;
    config.host = server.host();
    config.port = server.port();
    config.domain = server.domain();
    config.jid = server.jid("bench") + "/phone";
    config.password = "bench-secret";
    config.caFile = server.caFile();
    platform::XmppStream stream(config);
    std::size_t received = 0;
    std::size_t bodyBytes = 0;
    stream.onMessage = [&](const platform::XmlElement& m) {
        ++received;
        bodyBytes += m.body().size();
    };
    stream.connect();
    if (!server.waitForSession(10.0) ||
        !platform::RunLoop::main().runUntil([&] { return stream.isConnected(); }, 10.0)) {
        state.SkipWithError("no session with the loopback server");
        return;
    }
    for (auto _ : state) {
        // Without this reset the count from the round before, already 10,000, would end the next
        // wait at once.
        received = 0;
        server.sendRaw(batch);
        if (!platform::RunLoop::main().runUntil([&] { return received >= input.size(); }, 60.0)) {
            state.SkipWithError("stanzas did not all arrive");
            // SkipWithError does not leave the loop by itself; a break, not a return, still
            // reaches the disconnect below.
            break;
        }
    }
    benchmark::DoNotOptimize(bodyBytes);
    state.SetItemsProcessed(state.iterations() * kStanzas);
    stream.disconnect();
}
// Wall time, because waiting on the loopback socket uses no CPU time that the default measure
// would count.
BENCHMARK(BM_StreamDispatch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
