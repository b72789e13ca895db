// Parsing incoming chat stanzas: XmlElement::parse plus reading id, from,
// type and body, beside bare libstrophe on the same text.
#include "XmlElement.h"
#include "XmppContext.h"

#include <benchmark/benchmark.h>
#include <strophe.h>

#include <string>
#include <vector>

namespace {

constexpr int kStanzas = 10000;

const std::vector<std::string>& stanzas() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        out.reserve(kStanzas);
        for (int i = 0; i < kStanzas; ++i) {
            const std::string n = std::to_string(i);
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
            total += e->id().size() + e->from().size() + e->type().size() + e->body().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStanzas);
}
BENCHMARK(BM_XmlElementParse)->Unit(benchmark::kMillisecond);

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
                xmpp_free(ctx, text);
            }
            xmpp_stanza_release(st);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kStanzas);
}
BENCHMARK(BM_BareStropheParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
