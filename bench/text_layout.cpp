// Laying out and measuring chat messages: 1,000 attributed texts of mixed
// Chinese and English with links and inline emoticons, at a bubble width of
// 220 points in the 15 point system font.

#include "AttributedString.h"
#include "Font.h"
#include "TextLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kTexts = 1000;
constexpr double kWidth = 220;

// The two vectors run in parallel: index i holds the same message with attributes and as plain
// text, so the benchmarks work on matching content.
struct Corpus {
    std::vector<AttributedString> attributed;
    std::vector<std::string> plain;
};

// Built once, on the first call, and then shared read-only. The fixed seed makes the messages the
// same on every run, so timings can be compared; adding, dropping or reordering a call to next()
// changes the messages that follow.
const Corpus& corpus() {
    static const Corpus c = [] {
        const std::vector<std::string> words = {
            "你好", "今天", "晚上", "一起", "吃饭", "吗", "好的", "没问题", "我们", "明天", "见",
            "meeting", "at", "3pm", "OK", "thanks", "see", "you", "文件", "已经", "发送", "了",
            "收到", "请", "查看", "这个", "项目", "进度", "hello", "world", "周末", "愉快",
        };
        const std::vector<std::string> links = {"https://example.com/a/b?id=42", "www.example.org/path",
                                                "https://m.example.cn/s/8fK2x"};
        auto emoticon = std::make_shared<TextAttachment>();
        emoticon->bounds = Rect(0, -4, 20, 20);
        emoticon->name = "[微笑]";

        TextAttributes body;
        body.font = Font::systemFont(15);
        body.foregroundColor = Color::fromRgb(0x333333);
        TextAttributes link = body;
        link.foregroundColor = Color::fromRgb(0x2A6BE2);
        link.underline = UnderlineStyle::Single;

        Corpus out;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The low bits of
            // such a sequence repeat quickly, so the lowest eight are dropped before the remainder
            // is taken. The result lies in 0 to n - 1, and n must not be zero.
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kTexts; ++i) {
            AttributedString s;
            std::string plain;
            // next(40) gives 0 to 39, so a message has 3 to 42 words.
            int count = 3 + static_cast<int>(next(40)); // short and long messages
            for (int w = 0; w < count; ++w) {
                const std::string& word = words[next(static_cast<uint32_t>(words.size()))];
                // A first byte below 0x80 is ASCII in UTF-8. Without the cast, a signed char would
                // make the Chinese words pass this test too. Latin words get a space after them,
                // Chinese ones run together.
                bool latin = static_cast<unsigned char>(word[0]) < 0x80;
                std::string piece = latin ? word + " " : word;
                s.append(piece, body);
                plain += piece;
                if (next(4) == 0) {
                    s.append(AttributedString::withAttachment(emoticon, body));
                    // Plain text can't carry the attachment, so U+FFFC, the object replacement
                    // character, holds its place.
                    plain += "\xEF\xBF\xBC";
                }
                if (next(25) == 0) {
                    const std::string& l = links[next(static_cast<uint32_t>(links.size()))];
                    // A copy, since each link sets its own target on the shared style.
                    TextAttributes a = link;
                    a.link = l;
                    s.append(l, a);
                    s.append(" ", body);
                    plain += l + " ";
                }
            }
            out.attributed.push_back(std::move(s));
            out.plain.push_back(std::move(plain));
        }
        return out;
    }();
    return c;
}

// Call this after the timing loop, when iterations() is final. The items processed are a total
// over the run, but the counter takes the count for one iteration and the library scales it;
// inverted, it reads as time per message: 50 ms an iteration gives 50 µs.
void perItem(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(kTexts), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

// A message bubble: lay the text out and take its size.
void BM_LayoutAndMeasureMessages(benchmark::State& state) {
    // Fetched before the loop so that building the corpus is not timed.
    const Corpus& c = corpus();
    TextLayout::Options options;
    options.font = Font::systemFont(15);
    options.maxWidth = kWidth;
    for (auto _ : state) {
        double total = 0;
        for (const AttributedString& s : c.attributed) {
            TextLayout layout(s, options);
            total += layout.size().height;
        }
        benchmark::DoNotOptimize(total);
    }
    perItem(state);
}
BENCHMARK(BM_LayoutAndMeasureMessages)->Unit(benchmark::kMillisecond);

// The same texts as plain strings through the convenience measure.
void BM_MeasurePlainMessages(benchmark::State& state) {
    const Corpus& c = corpus();
    const Font font = Font::systemFont(15);
    for (auto _ : state) {
        double total = 0;
        // Links and emoticons are measured here as ordinary characters in the one font.
        for (const std::string& s : c.plain) total += TextLayout::measure(s, font, kWidth).height;
        benchmark::DoNotOptimize(total);
    }
    perItem(state);
}
BENCHMARK(BM_MeasurePlainMessages)->Unit(benchmark::kMillisecond);

// A conversation-list preview: two lines at most, truncated at the tail.
void BM_LayoutTruncatedPreviews(benchmark::State& state) {
    const Corpus& c = corpus();
    TextLayout::Options options;
    options.font = Font::systemFont(15);
    options.maxWidth = kWidth;
    options.maxLines = 2;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    for (auto _ : state) {
        // Starts again at zero on each pass; with two lines at most per text, the sum stays within
        // 2 x 1000 = 2000.
        int lines = 0;
        for (const AttributedString& s : c.attributed) {
            TextLayout layout(s, options);
            lines += layout.lineCount();
        }
        benchmark::DoNotOptimize(lines);
    }
    perItem(state);
}
BENCHMARK(BM_LayoutTruncatedPreviews)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
