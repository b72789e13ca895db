// Configuring the friend circle's post rows for a page of 12 posts, each
// with 20 likes and 20 comments by friends of the signed-in user, whose
// 500 friend rows (a third with remarks) are in the per-user store:
//
// - PageNames: the friend rows of everyone the page names read once
//   (WeiboFriendNames::forPosts, as the feed screen does when a page
//   arrives), then each row laid out (setWeibo, setupData) and its comment
//   table's rows made, every remark name looked up in what was read.
// - QueryPerName: the same rows with no names read for the page: every
//   remark name of the author, the likes line and the comment titles is a
//   query of the friend table.
//
// Both check the texts the rows show (the author, the likes line, every
// comment line) against the same expected texts. The printed ratio: page
// names over a query per name.
//
// No server is started: nothing is asked of one. The store lives in a
// temporary app home ($TMPDIR, else /dev/shm when there is one).

#include "BenchRatios.h"
#include "ScreenBenchWorld.h"

#include "Label.h"
#include "QV_WeiboCell.h"
#include "QV_ZPUserObject.h"
#include "ReplyCell.h"
#include "TableView.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kMe = "10050";
constexpr int kFriends = 500;
constexpr int kFirstFriend = 300000;
constexpr int kPagePosts = 12;
constexpr int kReactions = 20;

std::string feedRowFriendId(int i) { return std::to_string(kFirstFriend + i % kFriends); }

// A post object of friend `n` as the server sends it: 20 likes and 20
// comments (every fourth answering another friend) by other friends.
nlohmann::json feedRowPostObject(int n) {
    nlohmann::json praises = nlohmann::json::array();
    nlohmann::json comments = nlohmann::json::array();
    for (int i = 0; i < kReactions; ++i) {
        const int liker = n * 37 + i * 11;
        praises.push_back({{"praiseId", std::to_string(n * 100 + i)},
                           {"userId", std::stoll(feedRowFriendId(liker))},
                           {"nickname", "Friend " + feedRowFriendId(liker)}});
        const int writer = n * 53 + i * 7;
        nlohmann::json c = {{"commentId", std::to_string(n * 100 + i)},
                            {"userId", std::stoll(feedRowFriendId(writer))},
                            {"nickname", "Friend " + feedRowFriendId(writer)},
                            {"body", "Comment " + std::to_string(i) + " on post " + std::to_string(n)},
                            {"time", 1700000000 + i}};
        if (i % 4 == 3) {
            c["toUserId"] = std::stoll(feedRowFriendId(writer + 1));
            c["toNickname"] = "Friend " + feedRowFriendId(writer + 1);
        }
        comments.push_back(std::move(c));
    }
    return {{"msgId", std::to_string(900 + n)},
            {"userId", std::stoll(feedRowFriendId(n * 41))},
            {"nickname", "Friend " + feedRowFriendId(n * 41)},
            {"time", 1700000000},
            {"visible", 1},
            {"body", {{"type", 1}, {"text", "Post " + std::to_string(n) + " of the page"}}},
            {"count", {{"praise", kReactions}, {"comment", kReactions}}},
            {"praises", std::move(praises)},
            {"comments", std::move(comments)}};
}

struct FeedRowBenchWorld : ScreenBenchWorld {
    std::vector<std::shared_ptr<WeiboData>> page;
    std::shared_ptr<QV_WeiboCell> cell;
    std::vector<std::string> expected;

    FeedRowBenchWorld() : ScreenBenchWorld("zpchat-feed-row", kMe) {
        {
            auto tx = db->beginTransaction();
            for (int i = 0; i < kFriends; ++i) {
                auto row = std::make_shared<QV_ZPUserObject>();
                row->userId = feedRowFriendId(i);
                row->userNickname = "Friend " + row->userId;
                if (i % 3 == 0) row->remarkName = "Remark " + row->userId;
                row->status = 2;
                if (!row->insert()) std::abort();
            }
            if (!tx.commit()) std::abort();
        }
        showHome();
        for (int n = 0; n < kPagePosts; ++n) {
            auto post = std::make_shared<WeiboData>();
            post->QV_getDataFromDict(feedRowPostObject(n));
            post->setMatch();
            post->linesLimit = true;
            post->replyHeight = static_cast<float>(post->heightForReply());
            page.push_back(post);
        }
        drain();
        cell = std::make_shared<QV_WeiboCell>();
        cell->init();
        cell->setFrame(platform::Rect(0, 0, platform::Screen::width(), 2000));
        home->view()->addSubview(cell);
        expected = configurePage(false);
        if (expected.size() != static_cast<size_t>(kPagePosts * (2 + kReactions))) std::abort();
    }

    ~FeedRowBenchWorld() {
        cell.reset();
        page.clear();
    }

    // Lays the row out for each post of the page (the names read once for
    // the page, or none read), its comment rows made; the texts shown.
    std::vector<std::string> configurePage(bool pageNames) {
        const auto names = pageNames ? WeiboFriendNames::forPosts(page) : nullptr;
        std::vector<std::string> shown;
        for (const auto& post : page) {
            post->friendNames = names;
            cell->setWeibo(post);
            cell->setupData();
            cell->qv_tableReply->layoutIfNeeded();
            shown.push_back(cell->title->text());
            shown.push_back(cell->praiseLabel ? cell->praiseLabel->text() : std::string());
            for (int row = 0; row < kReactions; ++row) {
                auto reply = std::dynamic_pointer_cast<ReplyCell>(cell->qv_tableReply->cellForRowAtIndexPath({0, row}));
                shown.push_back(reply ? reply->label()->text() : std::string());
            }
        }
        return shown;
    }
};

std::unique_ptr<FeedRowBenchWorld>& worldSlot() {
    static std::unique_ptr<FeedRowBenchWorld> w;
    return w;
}

FeedRowBenchWorld& world() {
    auto& w = worldSlot();
    if (!w) w = std::make_unique<FeedRowBenchWorld>();
    return *w;
}

void perRow(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPagePosts);
    state.counters["per_row"] = benchmark::Counter(
        kPagePosts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void configure(benchmark::State& state, bool pageNames) {
    auto& w = world();
    for (auto _ : state) {
        auto shown = w.configurePage(pageNames);
        state.PauseTiming();
        if (shown != w.expected) state.SkipWithError("the rows showed other texts");
        state.ResumeTiming();
    }
    perRow(state);
}

void PageNames(benchmark::State& state) { configure(state, true); }
void QueryPerName(benchmark::State& state) { configure(state, false); }

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    benchmark::RegisterBenchmark("PageNames", PageNames)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QueryPerName", QueryPerName)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);

    bench::RatioReporter reporter("post rows / a query per name", "",
                                  {{"names read once a page / a query per name", "PageNames", "QueryPerName"}});
    const int status = bench::runRepeated(argc, argv, reporter);
    worldSlot().reset();
    return status;
}
