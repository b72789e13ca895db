#pragma once

// Fixture of the post row's tests: the chat fixture's signed-in user (10050,
// "Me") with a real per-user database for the friend rows, the API client on
// the loopback test server, the manual clock and the app's navigation on
// the headless window. A test builds a post record by hand (or from a
// server object), lays a row out for it over the home screen, and looks at
// its views, its host's fields and its pixels. The host is a feed screen
// that is made but never shown: the row writes its selection fields.

#include "../chat/QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Circle.h"
#include "Database.h"
#include "DevServer.h"
#include "Md5.h"

#include "QV_AudioPlayerTool.h"
#include "QV_WeiboCell.h"
#include "QV_WeiboCellLayout.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPImageView.h"
#include "QV_ZPTipBlackView.h"
#include "ReplyCell.h"
#include "TableView.h"
#include "UserDefaults.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "ZPServer+Blog.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FeedCellTest : public ChatScreenTest {
protected:
    using Post = std::shared_ptr<WeiboData>;
    using Reply = std::shared_ptr<WeiboReplyData>;
    static constexpr const char* kBob = "10060";

    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        platform::UserDefaults::standard().set("myUserId", std::string(kMe));
        host = std::make_shared<QV_WeiboViewControlle>();
    }
    void TearDown() override {
        ChatScreenTest::TearDown();
        cells.clear();
        host.reset();
        devDb.reset();
        dev.reset();
    }

    // A post of that kind by `author` with a one-line text, no reactions.
    static Post makePost(int type, const std::string& author = kBob, const std::string& nickname = "Bob") {
        auto p = std::make_shared<WeiboData>();
        p->messageId = "m-" + std::to_string(type);
        p->type = type;
        p->userId = author;
        p->userNickName = nickname;
        p->content = "Hello from the feed";
        p->createTime = 1.7e9;
        p->height = 20;
        p->heightOflimit = 20;
        p->numberOfLinesTotal = 1;
        p->numberOfLineLimit = 1;
        p->linesLimit = true;
        if (type == WeiboData::kTypeFile) p->fileHeight = WeiboData::kFileBoxHeight;
        if (type == WeiboData::kTypeLink) p->shareHeight = WeiboData::kShareBoxHeight;
        return p;
    }
    // A comment of that user (id `n` as its record id) with the body.
    static Reply makeComment(int n, const std::string& userId, const std::string& nickname, const std::string& body,
                             int height = 20) {
        auto r = std::make_shared<WeiboReplyData>();
        r->type = WeiboReplyData::kTypeComment;
        r->replyId = std::to_string(n);
        r->userId = userId;
        r->userNickName = nickname;
        r->body = body;
        r->title = platform::AttributedString(nickname);
        r->height = height;
        return r;
    }
    static Reply makeLike(const std::string& userId, const std::string& nickname) {
        auto r = std::make_shared<WeiboReplyData>();
        r->type = WeiboReplyData::kTypePraise;
        r->userId = userId;
        r->userNickName = nickname;
        return r;
    }
    // `count` comments by Bob, record ids from `first` on; the post's reply
    // height counts them as the records do (6 + each height + 4).
    static void addComments(WeiboData& p, int count, int first = 1) {
        for (int i = 0; i < count; ++i)
            p.replys.push_back(makeComment(first + i, kBob, "Bob", "Comment " + std::to_string(first + i)));
        p.replyHeight = p.replys.empty() ? 0 : 6 + 24.0F * static_cast<float>(p.replys.size());
    }

    // A row laid out for the post, placed in the window over the screens
    // at `y`.
    std::shared_ptr<QV_WeiboCell> show(const Post& p, double y = 20, int row = 0) {
        auto cell = std::make_shared<QV_WeiboCell>();
        cell->init();
        cell->setTag(row);
        cell->controller = host;
        cell->setWeibo(p);
        cell->setupData();
        cell->setFrame(platform::Rect(0, y, platform::Screen::width(), QV_WeiboCell::getHeightByContent(*p)));
        cell->setBackgroundColor(platform::Color::whiteColor());
        for (const auto& shown : cells) shown->removeFromSuperview();
        window->addSubview(cell);
        cells.push_back(cell);
        driver->layout();
        driver->settle();
        return cell;
    }

    // A friend row of the signed-in user.
    void storeFriend(const std::string& id, const std::string& nickname, const std::string& remark) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = nickname;
        row->remarkName = remark;
        row->status = 2;
        ASSERT_TRUE(row->insert()) << id;
    }

    // A post record made from a server object as the feed screen prepares
    // it: its layout, the text collapsed, the heights of its rows.
    static Post postFromObject(const nlohmann::json& object) {
        auto p = std::make_shared<WeiboData>();
        p->QV_getDataFromDict(object);
        p->setMatch();
        p->linesLimit = true;
        p->replyHeight = static_cast<float>(p->heightForReply());
        if (p->type == WeiboData::kTypeFile) p->fileHeight = WeiboData::kFileBoxHeight;
        if (p->type == WeiboData::kTypeLink) p->shareHeight = WeiboData::kShareBoxHeight;
        return p;
    }

    // The development server in this process as the API: the signed-in
    // user (its token known) and Bob, and a public post of Bob's with
    // `comments` comments of his ("Comment 1" oldest); the post's id.
    std::string startCircleServer(int comments) {
        const std::string folder = platform::AppPaths::home() + "/devserver";
        std::filesystem::create_directories(folder);
        devserver::Options o;
        o.dataFolder = folder;
        o.port = 0;
        o.apiKey = "devserver-test-key";
        o.logRequests = false;
        o.printSmsCodes = false;
        dev = std::make_unique<devserver::DevServer>(o);
        dev->start();
        auto opened = platform::Database::open(folder + "/devserver.sqlite");
        EXPECT_TRUE(opened) << opened.error;
        if (!opened) return {};
        devDb = std::move(opened.database);
        for (const auto& [id, phone, name] : {std::tuple{kMe, "8613700000601", "Me"}, std::tuple{kBob, "8613700000602", "Bob"}})
            EXPECT_TRUE(devDb->executeUpdate(
                "INSERT INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, createTime, "
                "modifyTime) VALUES (?, 0, ?, '-', '-', ?, 0, 0)",
                {std::stoll(id), std::string(phone), std::string(name)}));
        EXPECT_TRUE(devDb->executeUpdate(
            "INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, 0, 4e12)",
            {platform::md5Hex(kToken), std::stoll(kMe)}));
        EXPECT_TRUE(devDb->executeUpdate(
            "INSERT INTO circle_posts (userId, time, type, visible, text) VALUES (?, 1700000000, 1, 1, 'Busy week')",
            {std::stoll(kBob)}));
        const int64_t msgId = devDb->lastInsertRowId();
        for (int i = 1; i <= comments; ++i) addServerComment(msgId, "Comment " + std::to_string(i));
        BuildSettings::shared().set("apiKey", "devserver-test-key");
        server().config->apiUrl = dev->baseUrl();
        return std::to_string(msgId);
    }
    int64_t addServerComment(int64_t msgId, const std::string& body) {
        return devserver::addCircleComment(*devDb, msgId, std::stoll(kBob), body, 1700000000 + (++commentTime));
    }
    // The post object "b/circle/msg/get" answers, read through the client.
    Post fetchPost(const std::string& msgId) {
        auto caller = std::make_shared<RecordingCaller>();
        ZPServer::sharedServer().blog().QV_getMessageWithMsgIdToView(msgId, caller);
        EXPECT_TRUE(caller->waitForResults(1));
        if (caller->results().empty() || caller->results().front().kind != "success") return nullptr;
        return postFromObject(caller->results().front().dict);
    }
    static std::vector<std::string> bodies(const WeiboData& p) {
        std::vector<std::string> out;
        for (const auto& c : p.replys) out.push_back(c->body.value_or(""));
        return out;
    }

    // The black tips shown in the window now.
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }

    std::shared_ptr<QV_WeiboViewControlle> host;
    std::vector<std::shared_ptr<QV_WeiboCell>> cells;
    std::unique_ptr<devserver::DevServer> dev;
    std::shared_ptr<platform::Database> devDb;
    int commentTime = 0;
};
