// The message body, per message, beside bare nlohmann-json on the same text:
//   Encode/record    a record's body as JSON text (toBodyText: the body
//                    dictionary built from the fields, then written);
//   Encode/raw       the same body, already a JSON value, written (dump);
//   Decode/record    the JSON text into a new record (fromBodyText: parse,
//                    then every key read into its field);
//   Decode/raw       the same text parsed into a JSON value;
//   RoundTrip/...    both, as a received message that is forwarded.
// The body is a group text with a mention list, as the chat screen sends
// it. Each benchmark runs 10 interleaved repetitions by default; at the end
// the program prints each record benchmark's CPU time over its raw one.

#include "BenchRatios.h"
#include "QV_ZPMessageObject.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::shared_ptr<QV_ZPMessageObject> sampleMessage() {
    auto m = std::make_shared<QV_ZPMessageObject>();
    m->messageId = "5d41402abc4b2a76b9719d911017c592";
    m->fromUserId = "10000123";
    m->fromUserName = "Ann Lee";
    m->toUserId = "64f0c2a9e4b0a1b2c3d4e5f6@muc.im.example";
    m->toUserName = "Project room";
    m->timeSend = 1700000000.123456;
    m->type = 1;
    m->content = "@Bob @Cid the build is green again, see you at the 10 o'clock stand-up 👍";
    m->objectId = "10000456 10000789";
    m->isShowTime = true;
    return m;
}

const std::string& sampleText() {
    static const std::string text = sampleMessage()->toBodyText();
    return text;
}

void EncodeRecord(benchmark::State& state) {
    auto m = sampleMessage();
    for (auto _ : state) benchmark::DoNotOptimize(m->toBodyText());
}

void EncodeRaw(benchmark::State& state) {
    const auto value = nlohmann::json::parse(sampleText());
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
}

void DecodeRecord(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        benchmark::DoNotOptimize(m->fromBodyText(text));
        benchmark::DoNotOptimize(m);
    }
}

void DecodeRaw(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

void RoundTripRecord(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->fromBodyText(text);
        benchmark::DoNotOptimize(m->toBodyText());
    }
}

void RoundTripRaw(benchmark::State& state) {
    const std::string& text = sampleText();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text).dump());
}


} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Encode/raw", EncodeRaw},       {"Encode/record", EncodeRecord},       {"Decode/raw", DecodeRaw},
        {"Decode/record", DecodeRecord}, {"RoundTrip/raw", RoundTripRaw},      {"RoundTrip/record", RoundTripRecord},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kNanosecond);

    bench::RatioReporter reporter("record / bare nlohmann-json", "raw");
    return bench::runRepeated(argc, argv, reporter);
}
