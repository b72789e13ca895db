// A page of 12 and of 60 friend-circle posts (every kind, long and short
// texts with links and mentions, 8 likes and 6 comments each, some of them
// replies) prepared as the feed screens prepare a page before it shows,
// beside a bare reference doing the same work the plain way:
//
//   Page/cold   the post objects parsed into records (each reaction laid out
//               as it is parsed), the page's friend names read in one query,
//               then for every record setMatch(nil) and setMatch, the
//               collapsed flag, the grid height
//               (QV_HBShowImageControl::QV_heightForFileStr), the likes and
//               comments height (heightForReply) and the file and link
//               boxes; both layout caches emptied before each page.
//   Page/warm   the same with the caches holding the page's layouts (a page
//               shown again, or the same posts in another feed).
//   Layouts     only the layouts of the cold page: every post text, reaction
//               and likes line laid out anew on records parsed beforehand;
//               over Page/cold it is the layouts' share of the time.
//   Page/raw    the same objects read with plain JSON access and every text
//               the records lay out (the post text at the screen width less
//               67 points in the 15-point font, "name:text" and the likes
//               line at the width less 110 in 14 points) laid out once with
//               a bare TextLayout.
//   Likes/page  the likes lines of the 60-post page with the friend names
//               read once for the page (WeiboFriendNames::forPosts) / the
//               same lines with one friend-table query per name.
//
// The signed-in user has 100 friends, half of them with a remark, among
// the likers and commenters. Before timing, the program checks once that
// the cold and warm pages give every record the same heights and laid-out
// texts, that those are the texts the bare reference lays out, and that
// both likes variants give the same lines, and stops with a message when
// they do not. Each benchmark runs 10 interleaved repetitions by default;
// at the end the program prints each measured time over its reference.

#include "BenchRatios.h"
#include "Cache.h"
#include "Font.h"
#include "MatchParser.h"
#include "QV_HBShowImageControl.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TestPaths.h"
#include "TextLayout.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Records = std::vector<std::shared_ptr<WeiboData>>;

constexpr int kSizes[] = {12, 60};
constexpr int kFriends = 100;
constexpr int kLikes = 8;
constexpr int kComments = 6;
constexpr const char* kMe = "10050";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "feed_page: %s\n", what.c_str());
    std::exit(1);
}

std::string friendId(int i) { return std::to_string(40000 + i % (kFriends + 40)); }

std::string postText(int i) {
    static const std::vector<std::string> sentences = {
        "今天天气很好，我们去海边走了走。", "Lunch with the team at the new place on 5th street.",
        "看看这个 https://example.com/trip?id=42 的照片", "@小明 明天见", "Call me on 13812345678 after six.",
        "周末愉快！", "The build finally passed after three days of flaky tests, time for a long walk.",
    };
    std::string text;
    const int count = i % 3 == 0 ? 14 : 1 + i % 4;
    for (int s = 0; s < count; ++s) text += (s == 0 ? "" : s % 4 == 0 ? "\n" : " ") + sentences[(i + s) % sentences.size()];
    return text;
}

json postObject(int i) {
    const int type = 1 + i % 6;
    json body = {{"type", type}, {"text", postText(i)}, {"title", ""}};
    const json clip = {{"oUrl", "http://media.example/v/" + std::to_string(i) + ".mp4"}, {"size", 123456}, {"length", 12}};
    switch (type) {
    case 2:
        for (int k = 0; k < 1 + i % 9; ++k)
            body["images"].push_back({{"tUrl", "http://media.example/t/" + std::to_string(k) + ".jpg"},
                                      {"oUrl", "http://media.example/o/" + std::to_string(k) + ".jpg"}});
        break;
    case 3: body["audios"] = json::array({clip}); break;
    case 4: body["videos"] = json::array({clip}); break;
    case 5:
        body["files"] = json::array({{{"oUrl", "http://media.example/f/report" + std::to_string(i) + ".pdf"},
                                      {"size", 4096},
                                      {"length", 0}}});
        break;
    case 6:
        body["sdkUrl"] = "https://news.example/a/" + std::to_string(i);
        body["sdkTitle"] = "A shared page";
        break;
    default: break;
    }
    json post = {{"msgId", "m" + std::to_string(100000 + i)}, {"userId", friendId(i)}, {"nickname", "Author" + std::to_string(i)},
                 {"time", 1700000000 + i}, {"visible", 1}, {"body", body},
                 {"count", {{"praise", kLikes}, {"comment", kComments}}}};
    for (int k = 0; k < kLikes; ++k)
        post["praises"].push_back({{"userId", friendId(i * 7 + k)}, {"nickname", "fan" + std::to_string(i * 7 + k)},
                                   {"time", 1700001000 + k}, {"praiseId", "p" + std::to_string(k)}});
    for (int k = 0; k < kComments; ++k) {
        json c = {{"userId", friendId(i * 5 + k)}, {"nickname", "friend" + std::to_string(i * 5 + k)},
                  {"time", 1700002000 + i * 10 + k}, {"commentId", "c" + std::to_string(k)},
                  {"body", k % 2 ? "哈哈，太好了" : "Looks great, see you there next week!"}};
        if (k % 3 == 2) {
            c["toUserId"] = friendId(i * 5 + k - 1);
            c["toNickname"] = "friend" + std::to_string(i * 5 + k - 1);
        }
        post["comments"].push_back(c);
    }
    return post;
}

const std::vector<json>& page(int n) {
    static std::map<int, std::vector<json>> made;
    auto& objects = made[n];
    if (objects.empty())
        for (int i = 0; i < n; ++i) objects.push_back(postObject(i));
    return objects;
}

void emptyCaches() {
    WeiboData::shareCacheForWeibo().removeAllObjects();
    WeiboReplyData::shareCacheForReply().removeAllObjects();
}

// ---- the records' side

Records parsePage(int n) {
    Records records;
    for (const json& object : page(n)) {
        auto post = std::make_shared<WeiboData>();
        post->QV_getDataFromDict(object);
        records.push_back(std::move(post));
    }
    return records;
}

// What the feed screens do with a page before it shows.
Records preparePage(int n) {
    Records records = parsePage(n);
    QV_WeiboViewControlle::loadWeboData(records);
    return records;
}

// Only the layouts of a page, on records parsed beforehand.
double layOutPage(const Records& records) {
    double total = 0;
    for (const auto& post : records) {
        post->setMatch(nullptr);
        total += post->createMatch(static_cast<float>(platform::Screen::width()) - WeiboData::kTextInset)->height;
        for (const auto& reply : post->replys) {
            reply->match.reset();
            total += reply->createMatchType1()->height;
        }
        for (const auto& like : post->praises) like->match.reset();
        WeiboReplyData likesLine;
        likesLine.type = WeiboReplyData::kTypePraise;
        likesLine.body = post->getAllPraiseUsers();
        total += likesLine.createMatchType1()->height;
    }
    return total;
}

// Per record: its heights and the texts it laid out.
struct PreparedPost {
    std::vector<float> heights;
    std::vector<std::string> texts;
    bool operator==(const PreparedPost&) const = default;
};

std::vector<PreparedPost> outputsOf(const Records& records) {
    std::vector<PreparedPost> out;
    for (const auto& post : records) {
        PreparedPost p;
        p.heights = {post->height,      post->heightOflimit, static_cast<float>(post->shouldExtend),
                     post->imageHeight, post->replyHeight,   post->fileHeight,
                     post->shareHeight, static_cast<float>(post->storedHeightPraise)};
        auto parser = post->match.lock();
        if (!parser) fail("a post has no layout");
        p.texts.push_back(parser->attrString.string());
        for (const auto& reply : post->replys) {
            auto layout = reply->match.lock();
            if (!layout) fail("a comment has no layout");
            p.heights.push_back(static_cast<float>(reply->height));
            p.texts.push_back(layout->attrString.string());
        }
        p.texts.push_back(post->getAllPraiseUsers().value_or(""));
        out.push_back(std::move(p));
    }
    return out;
}

// ---- the bare reference

std::string textOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The texts of a page as the records lay them out, with the widths and
// fonts; laid out with a bare TextLayout.
struct BareText {
    std::string text;
    bool post;
};

std::vector<BareText> bareTexts(int n) {
    std::vector<BareText> texts;
    for (const json& object : page(n)) {
        texts.push_back({textOf(object["body"], "text"), true});
        for (const json& c : object["comments"]) {
            std::string name = textOf(c, "nickname");
            if (c.contains("toNickname")) name += localized("ZP_Reply") + textOf(c, "toNickname");
            texts.push_back({name + ":" + textOf(c, "body"), false});
        }
        std::string line;
        for (const json& like : object["praises"]) line += (line.empty() ? "" : "，") + textOf(like, "nickname");
        texts.push_back({line, false});
    }
    return texts;
}

double layOutBare(int n) {
    platform::TextLayout::Options post, reaction;
    post.font = platform::Font::systemFont(15);
    post.maxWidth = platform::Screen::width() - WeiboData::kTextInset;
    reaction.font = platform::Font::systemFont(14);
    reaction.maxWidth = platform::Screen::width() - WeiboReplyData::kTextInset;
    double total = 0;
    for (const BareText& t : bareTexts(n)) {
        platform::TextLayout layout(t.text, t.post ? post : reaction);
        total += layout.size().height;
    }
    return total;
}

// ---- the world and the checks

struct World {
    zpchat::testing::ScratchFolder folder{"zpchat-bench-feed", zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    World() {
        ::setenv("ZPCHAT_HOME", folder.path().c_str(), 1);
        auto& server = ZPServer::sharedServer();
        server.myself = QV_ZPUserObject::sharedUserInstance();
        server.myself->userId = kMe;
        if (!ZPXMPP::sharedInstance().openUserDb(kMe)) fail("the user's store does not open");
        for (int i = 0; i < kFriends; ++i) {
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = friendId(i);
            row->userNickname = "stored" + std::to_string(i);
            if (i % 2 == 0) row->remarkName = "Remark " + std::to_string(i);
            row->status = 2;
            if (!row->insert()) fail("a friend row was not stored");
        }
    }
    ~World() { ZPXMPP::resetForTesting(); }
};

std::string likesLines(const Records& records, bool pageNames) {
    std::string lines;
    const auto names = pageNames ? WeiboFriendNames::forPosts(records) : nullptr;
    for (const auto& post : records) {
        post->friendNames = names;
        lines += post->getAllPraiseUsers().value_or("") + "\n";
    }
    return lines;
}

void checkOnce(int n) {
    static std::map<int, bool> checked;
    if (checked[n]) return;
    checked[n] = true;
    emptyCaches();
    const Records cold = preparePage(n);
    const Records warm = preparePage(n);
    if (outputsOf(cold) != outputsOf(warm)) fail("the cold and warm pages differ for " + std::to_string(n));
    // The bare side lays out the same texts (the likers' own names: no
    // friend names for this check).
    emptyCaches();
    Records plain = parsePage(n);
    std::vector<std::string> recordTexts, bare;
    for (const auto& post : plain) {
        post->friendNames = std::make_shared<WeiboFriendNames>();
        post->setMatch();
    }
    for (const auto& p : outputsOf(plain)) recordTexts.insert(recordTexts.end(), p.texts.begin(), p.texts.end());
    for (const BareText& t : bareTexts(n)) bare.push_back(t.text);
    if (recordTexts != bare) fail("the bare reference lays out other texts for " + std::to_string(n));
    const Records likes = parsePage(n);
    if (likesLines(likes, true) != likesLines(likes, false)) fail("the likes lines differ");
}

void Page(benchmark::State& state, bool warm) {
    const int n = static_cast<int>(state.range(0));
    checkOnce(n);
    emptyCaches();
    Records shown = preparePage(n);
    for (auto _ : state) {
        state.PauseTiming();
        shown.clear();
        if (!warm) emptyCaches();
        state.ResumeTiming();
        shown = preparePage(n);
        benchmark::DoNotOptimize(shown.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void PageCold(benchmark::State& state) { Page(state, false); }
void PageWarm(benchmark::State& state) { Page(state, true); }

void Layouts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    checkOnce(n);
    emptyCaches();
    const Records records = preparePage(n);
    for (auto _ : state) {
        state.PauseTiming();
        emptyCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(layOutPage(records));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void Raw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    checkOnce(n);
    for (auto _ : state) benchmark::DoNotOptimize(layOutBare(n));
    state.SetItemsProcessed(state.iterations() * n);
}

void Likes(benchmark::State& state, bool pageNames) {
    constexpr int n = 60;
    checkOnce(n);
    const Records records = parsePage(n);
    for (auto _ : state) {
        auto lines = likesLines(records, pageNames);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void LikesPage(benchmark::State& state) { Likes(state, true); }
void LikesPerName(benchmark::State& state) { Likes(state, false); }

} // namespace

int main(int argc, char** argv) {
    // No avatar loader and no server run here: their warnings are noise.
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    World world;
    const std::pair<const char*, void (*)(benchmark::State&)> paged[] = {
        {"Page/cold", PageCold},
        {"Page/warm", PageWarm},
        {"Layouts", Layouts},
        {"Page/raw", Raw},
    };
    for (const auto& [name, function] : paged) {
        auto* b = benchmark::RegisterBenchmark(name, function);
        for (const int n : kSizes) b->Arg(n);
        b->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    }
    const std::pair<const char*, void (*)(benchmark::State&)> likes[] = {
        {"Likes/page", LikesPage},
        {"Likes/perName", LikesPerName},
    };
    for (const auto& [name, function] : likes)
        benchmark::RegisterBenchmark(name, function)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);

    std::vector<bench::Ratio> ratios;
    for (const int n : kSizes) {
        const std::string arg = "/" + std::to_string(n);
        ratios.push_back({"cold page " + std::to_string(n) + " / bare", "Page/cold" + arg, "Page/raw" + arg});
        ratios.push_back({"warm page " + std::to_string(n) + " / bare", "Page/warm" + arg, "Page/raw" + arg});
        ratios.push_back({"warm / cold page " + std::to_string(n), "Page/warm" + arg, "Page/cold" + arg});
        ratios.push_back({"layouts' share, page " + std::to_string(n), "Layouts" + arg, "Page/cold" + arg});
    }
    ratios.push_back({"likes, names per page / per name", "Likes/page", "Likes/perName"});
    bench::RatioReporter reporter("feed page / bare", "", std::move(ratios));
    return bench::runRepeated(argc, argv, reporter);
}
