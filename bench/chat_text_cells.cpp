// Text bubbles as the chat screen makes them: 1,000 chat texts with emoji
// codes (English and Chinese), links and mobile numbers, each configured
// in a text cell (avatar, data, bubble image, time line) and measured by
// the cell's height rule, beside a bare layout and measure of the same
// texts as plain strings at the bubble's width in the chat font. The
// ratio of the per-text times is what the cell adds to laying text out.

#include "AppDelegate.h"
#include "BenchRatios.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMessage_QVCell.h"
#include "Screen.h"
#include "TextLayout.h"
#include "ZPChatCellTable.h"
#include "emojiViewController.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTexts = 1000;

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> texts = [] {
        const std::vector<std::string> words = {
            "你好", "今天", "晚上", "一起", "吃饭", "吗", "好的", "没问题", "我们", "明天", "见",
            "meeting", "at", "3pm", "OK", "thanks", "see", "you", "文件", "已经", "发送", "了",
            "收到", "请", "查看", "这个", "项目", "进度", "hello", "world", "周末", "愉快",
        };
        const std::vector<std::string> faces = {"[grinning face]", "[嘿嘿]", "[哈哈]", "[大笑]",
                                                "[grinning face with big eyes]", "[不存在]"};
        const std::vector<std::string> links = {"https://example.com/a/b?id=42", "www.example.org/path"};
        std::vector<std::string> out;
        uint32_t seed = 4242;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kTexts; ++i) {
            std::string text;
            const int count = 2 + static_cast<int>(next(30));
            for (int w = 0; w < count; ++w) {
                const std::string& word = words[next(static_cast<uint32_t>(words.size()))];
                text += static_cast<unsigned char>(word[0]) < 0x80 ? word + " " : word;
                if (next(3) == 0) text += faces[next(static_cast<uint32_t>(faces.size()))];
                if (next(25) == 0) text += " " + links[next(2)] + " ";
            }
            if (next(10) == 0) text += " 13812345678";
            out.push_back(std::move(text));
        }
        return out;
    }();
    return texts;
}

std::vector<std::shared_ptr<QV_ZPMessageObject>> messages() {
    std::vector<std::shared_ptr<QV_ZPMessageObject>> out;
    int n = 0;
    for (const std::string& text : corpus()) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->messageId = "bench" + std::to_string(n);
        m->type = QV_ZPMessageObject::kTypeText;
        m->content = text;
        m->fromUserId = n % 2 ? "10060" : "10061";
        m->isSend = 1;
        m->isRead = 1;
        m->isNotUpdateHeight = true;
        out.push_back(std::move(m));
        ++n;
    }
    return out;
}

void perText(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["per_text"] = benchmark::Counter(
        static_cast<double>(kTexts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Once per process, as in the app: the emoji panel of the login, whose
// code lists the labels read.
void prepareCells() {
    static const bool ready = [] {
        AppDelegate::shared().faceView = emojiViewController::initWithFrame(emojiViewController::standardFrame());
        return true;
    }();
    (void)ready;
}

// One cell reused for every row, as a table reuses it: configured in the
// chat screen's order, then its height measured afresh.
void CellsConfigured(benchmark::State& state) {
    prepareCells();
    auto list = messages();
    auto cell = std::static_pointer_cast<QV_ZPMessage_QVCell>(
        ZPChatCellTable::makeCell(QV_ZPMessageObject::kTypeText, "QV_ZPMessage_QVCell"));
    for (auto _ : state) {
        double total = 0;
        for (const auto& m : list) {
            m->chatMsgHeight = "0";
            cell->msg = m;
            cell->setHeaderImage();
            cell->setCellData();
            cell->setBackgroundImage();
            cell->isShowSendTime();
            total += QV_ZPMessage_QVCell::getChatCellHeight(*m) + cell->bubbleBg->frame().width();
        }
        benchmark::DoNotOptimize(total);
    }
    perText(state);
}

// The same texts, codes and all, laid out bare at the bubble's widest and
// measured.
void CellsBare(benchmark::State& state) {
    platform::TextLayout::Options options;
    options.font = platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont());
    options.maxWidth = platform::Screen::width() - 146;
    for (auto _ : state) {
        double total = 0;
        for (const std::string& text : corpus()) total += platform::TextLayout(text, options).size().height;
        benchmark::DoNotOptimize(total);
    }
    perText(state);
}

} // namespace

int main(int argc, char** argv) {
    // No avatar loader runs here: its warning once per cell is noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"Cells/raw", CellsBare},
        {"Cells/configured", CellsConfigured},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);

    bench::RatioReporter reporter("text cell / bare text layout", "raw");
    return bench::runRepeated(argc, argv, reporter);
}
