// The rich-text parser on chat texts: 1,000 texts of mixed Chinese and
// English with face codes, mentions, web links and mobile numbers, parsed
// and laid out at 220 points in the 15-point system font, beside a bare
// layout of the same text as a plain string. The ratio of the two per-text
// times is the parser's cost over laying the text out.

#include "MatchParser.h"

#include "Font.h"
#include "TextLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kTexts = 1000;
constexpr float kWidth = 220;

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> texts = [] {
        const std::vector<std::string> words = {
            "你好", "今天", "晚上", "一起", "吃饭", "吗", "好的", "没问题", "我们", "明天", "见",
            "meeting", "at", "3pm", "OK", "thanks", "see", "you", "文件", "已经", "发送", "了",
            "收到", "请", "查看", "这个", "项目", "进度", "hello", "world", "周末", "愉快",
        };
        const std::vector<std::string> faces = {"[微笑]", "[大笑]", "[强]", "[爱心]", "[玫瑰]", "[不存在]"};
        const std::vector<std::string> mentions = {"@小明", "@Amy", "@王经理", "@bob_2"};
        const std::vector<std::string> links = {"https://example.com/a/b?id=42", "www.example.org/path",
                                                "13812345678", "(86)15912345678"};
        std::vector<std::string> out;
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kTexts; ++i) {
            std::string text;
            int count = 3 + static_cast<int>(next(40)); // short and long messages
            for (int w = 0; w < count; ++w) {
                const std::string& word = words[next(static_cast<uint32_t>(words.size()))];
                text += static_cast<unsigned char>(word[0]) < 0x80 ? word + " " : word;
                if (next(4) == 0) text += faces[next(static_cast<uint32_t>(faces.size()))];
                if (next(12) == 0) text += " " + mentions[next(static_cast<uint32_t>(mentions.size()))] + " ";
                if (next(20) == 0) text += " " + links[next(static_cast<uint32_t>(links.size()))] + " ";
            }
            out.push_back(std::move(text));
        }
        return out;
    }();
    return texts;
}

void perText(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["per_text"] = benchmark::Counter(
        static_cast<double>(kTexts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What a feed record does: a parser per text, parsed with a mention block,
// its heights read.
void BM_ParseAndLayOutRichTexts(benchmark::State& state) {
    const std::vector<std::string>& texts = corpus();
    MatchParser::getFaceMap(); // read once, as the app does
    for (auto _ : state) {
        double total = 0;
        for (const std::string& text : texts) {
            MatchParser parser;
            parser.width = kWidth;
            parser.setNumberOfLimitLines(5);
            parser.matchAtCallBack(text, [](const std::string& name) { return name.size() > 3; });
            total += parser.height + parser.heightOflimit() + static_cast<double>(parser.links().size());
        }
        benchmark::DoNotOptimize(total);
    }
    perText(state);
}
BENCHMARK(BM_ParseAndLayOutRichTexts)->Unit(benchmark::kMillisecond);

// The same texts as plain strings, laid out and measured.
void BM_LayOutPlainTexts(benchmark::State& state) {
    const std::vector<std::string>& texts = corpus();
    TextLayout::Options options;
    options.font = Font::systemFont(15);
    options.maxWidth = kWidth;
    for (auto _ : state) {
        double total = 0;
        for (const std::string& text : texts) {
            TextLayout layout(text, options);
            total += layout.size().height;
        }
        benchmark::DoNotOptimize(total);
    }
    perText(state);
}
BENCHMARK(BM_LayOutPlainTexts)->Unit(benchmark::kMillisecond);

// Only the layout of the first: the parsed attributed strings laid out.
void BM_LayOutParsedTexts(benchmark::State& state) {
    std::vector<AttributedString> parsed;
    for (const std::string& text : corpus()) {
        MatchParser parser;
        parser.width = kWidth;
        parser.matchAtCallBack(text, [](const std::string& name) { return name.size() > 3; });
        parsed.push_back(parser.attrString);
    }
    TextLayout::Options options;
    options.font = Font::systemFont(15);
    options.maxWidth = kWidth;
    for (auto _ : state) {
        double total = 0;
        for (const AttributedString& text : parsed) {
            TextLayout layout(text, options);
            total += layout.size().height;
        }
        benchmark::DoNotOptimize(total);
    }
    perText(state);
}
BENCHMARK(BM_LayOutParsedTexts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
