#pragma once

// Fixture of the contacts tab's tests: the chat screen's fixture (a
// signed-in user, the real per-user database, the loopback API server, the
// manual clock, the window with the navigation stack) with the chat
// server's receipts switchable, friend rows and server friend lists made
// to measure, and the friend list opened as the contacts tab opens it.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "BMChineseSortSetting.h"
#include "Database.h"
#include "QV_Addressbook_QVController.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "ZPTabButton.h"
#include "ZPFriendListStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class ContactsTest : public ChatScreenTest {
protected:
    using Friends = QV_ZPFriend_QVViewController;

    void configureServer(ProsodyServer::Options& options) override {
        ChatScreenTest::configureServer(options);
        options.modules.push_back("zin_receipts");
    }
    void SetUp() override {
        ChatScreenTest::SetUp();
        ZPFriendListStore::resetForTesting();
        BMChineseSortSetting::resetForTesting();
    }
    void TearDown() override {
        ZPFriendListStore::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // While silenced the chat server answers no message with a receipt.
    void silenceReceipts(bool silent) {
        const std::string flag = prosody().dataFolder() + "/zin_receipts.off";
        if (silent)
            std::ofstream(flag) << "off\n";
        else
            std::remove(flag.c_str());
    }

    // A contact row of that kind stored directly.
    static void storeRow(const std::string& id, const std::string& name, int status = 2, int roomFlag = 0,
                         int isDevice = 0, int userType = 0, int companyId = 0) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = status;
        row->roomFlag = roomFlag;
        row->isDevice = isDevice;
        row->userType = userType;
        row->companyId = companyId;
        EXPECT_TRUE(roomFlag ? row->insertRoom() : row->insert()) << id;
        if (companyId != 0 || isDevice != 0) {
            EXPECT_TRUE(db()->executeUpdate("UPDATE friend SET companyId=?, isDevice=? WHERE userId=?",
                                            {companyId, isDevice, id}));
        }
    }
    static std::shared_ptr<platform::Database> db() { return ZPXMPP::sharedInstance().openUserDb(kMe); }
    static int64_t count(const std::string& sql) {
        auto rs = db()->executeQuery(sql);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    static bool hasRow(const std::string& id) {
        return count("SELECT count(*) FROM friend WHERE userId='" + id + "'") == 1;
    }

    // A friend-list item as "friends/attention/list" sends it.
    static nlohmann::json item(const std::string& id, const std::string& name) {
        return {{"userId", kMe}, {"toUserId", id}, {"toNickname", name}, {"status", 2}, {"toUserType", 0}};
    }
    // `n` friends with ids from `first` up.
    static nlohmann::json friendList(int n, int first = 300000) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < n; ++i) list.push_back(item(std::to_string(first + i), "Friend " + std::to_string(i)));
        return list;
    }
    // The server's friend list: `list` paged by the asked size, or whole on
    // every page (ignoresSize), or the first 12 on every page (ignoresIndex).
    void serveFriendList(nlohmann::json list, bool ignoresSize = false, bool ignoresIndex = false) {
        http.on("POST", "/friends/attention/list",
                [list, ignoresSize, ignoresIndex](const RecordedRequest& request, TestReply& reply) {
                    const size_t page = std::stoul("0" + request.queryValue("pageIndex"));
                    const size_t size = std::stoul("0" + request.queryValue("pageSize"));
                    size_t from = ignoresIndex ? 0 : page * size;
                    size_t to = std::min(list.size(), from + size);
                    if (ignoresSize) {
                        from = 0;
                        to = list.size();
                    }
                    nlohmann::json data = nlohmann::json::array();
                    for (size_t i = from; i < to; ++i) data.push_back(list[i]);
                    reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
                });
    }

    // The contacts tab as the main screen builds it, on screen; its friend
    // list grouped.
    std::shared_ptr<QV_Addressbook_QVController> openTab() {
        auto tab = std::make_shared<QV_Addressbook_QVController>();
        tab->init();
        navigation->pushViewController(tab, false);
        settle();
        return tab;
    }
    // The main screen's tab bar, whose tab 1 is the contacts tab, and the
    // badge it shows there.
    static void installTabBar() {
        auto main = std::make_shared<QV_ZPMain_QVViewController>();
        main->tb = std::make_shared<QV_ZPTabMenuView>();
        main->tb->qv_items = {"Chats", "Contacts", "Discover", "Me"};
        main->tb->qv_imagesNormal = main->tb->qv_imagesSelect = {"", "", "", ""};
        main->tb->initWithFrame({0, 0, platform::Screen::width(), 49});
        AppDelegate::shared().mainVc = main;
    }
    static std::string tabBadge() { return AppDelegate::shared().mainVc->tb->arrayBtns[1]->qv_bage(); }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }
    static std::vector<std::string> namesIn(const std::vector<Friends::UserRef>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(Friends::displayName(*row));
        return names;
    }
};
