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

// Prints each record benchmark's time over the raw one of its group, from the
// fastest and the median repetition (noise on a shared machine only adds
// time, so the fastest repetitions compare the work itself).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate) continue;
            if (run.aggregate_name == "min" || run.aggregate_name == "median")
                times_[run.aggregate_name][run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& mins = times_["min"];
        const auto& medians = times_["median"];
        if (mins.empty()) return;
        std::printf("\nrecord / bare nlohmann-json, CPU time   fastest  median\n");
        for (const auto& [name, t] : mins) {
            const auto slash = name.find('/');
            if (slash == std::string::npos || name.substr(slash + 1) == "raw") continue;
            const std::string raw = name.substr(0, slash) + "/raw";
            if (!mins.contains(raw) || !medians.contains(raw) || !medians.contains(name)) continue;
            std::printf("  %-36s %.3f   %.3f\n", name.c_str(), t / mins.at(raw), medians.at(name) / medians.at(raw));
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

double minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Encode/raw", EncodeRaw},       {"Encode/record", EncodeRecord},       {"Decode/raw", DecodeRaw},
        {"Decode/record", DecodeRecord}, {"RoundTrip/raw", RoundTripRaw},      {"RoundTrip/record", RoundTripRecord},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", minimum)->Unit(benchmark::kNanosecond);

    // Repeated and interleaved unless the command line says otherwise (its
    // flags come later and win), so that the ratios are stable.
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args = {argv[0], repetitions, interleave, aggregates};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
