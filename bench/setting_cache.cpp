// The settings screen's two heavy actions, each beside a bare baseline:
//
// - Size/N: the cache size text of a tree of N small files (1,000, 10,000
//   and 100,000, in folders of 100), as the screen computes it
//   (QV_ZPSetting_QVVC::folderSizeAtPath); Walk/N: a bare
//   std::filesystem::recursive_directory_iterator summing the sizes.
// - Clear: clearing 100 conversations of 1,000 messages each (with their
//   conversation rows) through the store, in its one transaction
//   (QV_ZPMessageObject::deleteAllChatRecordsExcept); BareDelete: plain
//   sqlite3 DELETEs of the same tables and the same row update in one
//   transaction, on a copy of the same database file. Each round first
//   fills its tables again from the template (not timed).
//
// The trees are made once per size, the database once, in a temporary app
// home ($TMPDIR, else /dev/shm when there is one: CPU cost is compared,
// not the disk). The printed ratios are Size over Walk and Clear over
// BareDelete.

#include "BenchRatios.h"
#include "Database.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingBenchUser = "10120";
constexpr int kSettingBenchConversations = 100;
constexpr int kSettingBenchMessages = 1000;
constexpr std::int64_t kSettingBenchTrees[] = {1000, 10000, 100000};

zpchat::testing::ScratchFolder& settingBenchHome() {
    static zpchat::testing::ScratchFolder folder{"zpchat-setting-cache",
                                                 zpchat::testing::TemporaryRoot::MemoryUnlessTmpdir};
    return folder;
}

// ---- the trees --------------------------------------------------------------------------------

// The folder of a tree of `files` files of 16 bytes, 100 to a folder.
const std::string& settingBenchTree(std::int64_t files) {
    static std::map<std::int64_t, std::string> made;
    auto it = made.find(files);
    if (it != made.end()) return it->second;
    const std::string root = settingBenchHome().pathOf("tree-" + std::to_string(files));
    for (std::int64_t i = 0; i < files; ++i) {
        const fs::path folder = fs::path(root) / ("d" + std::to_string(i / 1000)) / ("e" + std::to_string(i / 100));
        if (i % 100 == 0) fs::create_directories(folder);
        std::ofstream(folder / ("f" + std::to_string(i)), std::ios::binary) << "0123456789abcdef";
    }
    return made.emplace(files, root).first->second;
}

void Size(benchmark::State& state, std::int64_t files) {
    const std::string& root = settingBenchTree(files);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2fM", static_cast<double>(files * 16) / 1048576.0);
    for (auto _ : state) {
        auto text = QV_ZPSetting_QVVC::folderSizeAtPath(root);
        if (!text || *text != expected) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(text);
    }
}

void Walk(benchmark::State& state, std::int64_t files) {
    const std::string& root = settingBenchTree(files);
    for (auto _ : state) {
        std::uintmax_t total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file()) total += entry.file_size();
        if (total != static_cast<std::uintmax_t>(files * 16)) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(total);
    }
}

// ---- the conversations ------------------------------------------------------------------------

std::string settingBenchPeer(int i) { return std::to_string(200000 + i); }

struct SettingBenchStore {
    std::shared_ptr<platform::Database> db;
    std::string templateFile;
    sqlite3* bare = nullptr;

    SettingBenchStore() {
        ::setenv("ZPCHAT_HOME", settingBenchHome().path().c_str(), 1);
        platform::UserDefaults::standard().set("myUserId", kSettingBenchUser);
        ZPServer::sharedServer();
        QV_ZPUserObject::sharedUserInstance()->userId = kSettingBenchUser;
        db = ZPXMPP::sharedInstance().openUserDb(kSettingBenchUser);
        if (!db) std::abort();
        auto tx = db->beginTransaction();
        for (int c = 0; c < kSettingBenchConversations; ++c) {
            const std::string peer = settingBenchPeer(c);
            auto row = std::make_shared<QV_ZPUserObject>();
            row->userId = peer;
            row->userNickname = "Friend " + std::to_string(c);
            row->status = 2;
            row->content = std::string("the last text");
            if (!row->insert()) std::abort();
            // One message through the store makes the table; the rest copy it.
            auto m = std::make_shared<QV_ZPMessageObject>();
            m->messageId = peer + "-0";
            m->type = QV_ZPMessageObject::kTypeText;
            m->content = std::string("a text of about forty characters, number 0");
            m->fromUserId = peer;
            m->toUserId = std::string(kSettingBenchUser);
            m->timeSend = 1700000000.0;
            m->isTimeSendCorrected = true;
            if (!m->insert()) std::abort();
            const std::string table = platform::Database::quoteIdentifier("msg_" + peer);
            if (!db->executeStatements(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kSettingBenchMessages - 1) + ") INSERT INTO " + table +
                    " (messageId, type, content, fromUserId, toUserId, timeSend, isSend, isUpload) SELECT '" + peer +
                    "-' || i, " + std::to_string(QV_ZPMessageObject::kTypeText) + ", 'a text of about forty characters, number ' || i, fromUserId, toUserId, timeSend + i, "
                    "1, 1 FROM n, (SELECT * FROM " + table + " LIMIT 1)"))
                std::abort();
        }
        if (!tx.commit()) std::abort();
        templateFile = settingBenchHome().pathOf("template.sqlite");
        const std::string bareFile = settingBenchHome().pathOf("bare.sqlite");
        if (!db->executeStatements("VACUUM INTO '" + templateFile + "'")) std::abort();
        fs::copy_file(templateFile, bareFile);
        if (sqlite3_open(bareFile.c_str(), &bare) != SQLITE_OK) std::abort();
        // The store's own journal settings, so that both write alike.
        if (sqlite3_exec(bare, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            std::abort();
        const std::string attach = "ATTACH DATABASE '" + templateFile + "' AS tpl";
        if (!db->executeStatements(attach)) std::abort();
        if (sqlite3_exec(bare, attach.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    }
    ~SettingBenchStore() {
        if (bare) sqlite3_close(bare);
    }

    // The statements that put every table back as the template has it.
    static std::string refill() {
        std::string sql = "BEGIN; DELETE FROM main.friend; INSERT INTO main.friend SELECT * FROM tpl.friend;";
        for (int c = 0; c < kSettingBenchConversations; ++c) {
            const std::string table = platform::Database::quoteIdentifier("msg_" + settingBenchPeer(c));
            sql += "DELETE FROM main." + table + "; INSERT INTO main." + table + " SELECT * FROM tpl." + table + ";";
        }
        return sql + "COMMIT;";
    }
};

SettingBenchStore& settingBenchStore() {
    static SettingBenchStore store;
    return store;
}

void Clear(benchmark::State& state) {
    auto& store = settingBenchStore();
    const std::string refill = SettingBenchStore::refill();
    for (auto _ : state) {
        state.PauseTiming();
        if (!store.db->executeStatements(refill)) state.SkipWithError("refill");
        state.ResumeTiming();
        if (!QV_ZPMessageObject::deleteAllChatRecordsExcept({"10000", "10001"})) state.SkipWithError("clear");
    }
    state.SetItemsProcessed(state.iterations() * kSettingBenchConversations * kSettingBenchMessages);
}

void BareDelete(benchmark::State& state) {
    auto& store = settingBenchStore();
    const std::string refill = SettingBenchStore::refill();
    std::string clear = "BEGIN IMMEDIATE;";
    for (int c = 0; c < kSettingBenchConversations; ++c)
        clear += "DELETE FROM main." + platform::Database::quoteIdentifier("msg_" + settingBenchPeer(c)) + ";";
    clear += "UPDATE main.friend SET newMsgs=0, content=NULL, type=NULL, timeSend=NULL "
             "WHERE userId NOT IN ('10000', '10001') AND content IS NOT NULL; COMMIT;";
    for (auto _ : state) {
        state.PauseTiming();
        if (sqlite3_exec(store.bare, refill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("refill");
        state.ResumeTiming();
        if (sqlite3_exec(store.bare, clear.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("delete");
    }
    state.SetItemsProcessed(state.iterations() * kSettingBenchConversations * kSettingBenchMessages);
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("ZPCHAT_LOG_LEVEL", "error", 0);
    std::vector<bench::Ratio> ratios;
    for (const std::int64_t files : kSettingBenchTrees) {
        const std::string n = std::to_string(files);
        benchmark::RegisterBenchmark(("Size/" + n).c_str(), Size, files)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Walk/" + n).c_str(), Walk, files)
            ->ComputeStatistics("min", bench::minimum)
            ->Unit(benchmark::kMillisecond);
        ratios.push_back({"cache size of " + n + " files / bare walk", "Size/" + n, "Walk/" + n});
    }
    benchmark::RegisterBenchmark("Clear", Clear)->ComputeStatistics("min", bench::minimum)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareDelete", BareDelete)
        ->ComputeStatistics("min", bench::minimum)
        ->Unit(benchmark::kMillisecond);
    ratios.push_back({"clear 100 x 1,000 messages / bare DELETEs", "Clear", "BareDelete"});
    bench::RatioReporter reporter("settings screen", "", ratios);
    return bench::runRepeated(argc, argv, reporter);
}
