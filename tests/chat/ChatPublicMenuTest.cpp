// The public account's menu on the chat screen: the "public/menu/list"
// reply (real HTTP to the loopback server) rebuilds the footer with the key
// to the menu bar; the bar's buttons share the width beside its key; a
// button with sub-items drops down their list, one without opens its page
// over the screen; a sub-item's path, or a full address of the API server,
// is called with the login token, an address on another host without it;
// pages open with spaces and tabs taken out of their address.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "QV_ZP_DownListView.h"
#include "QV_webpage_QVVC.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ChatPublicMenuTest : public ChatScreenTest {
protected:
    // Asks for the menu as the screen does for a public account and waits
    // for the reply to be taken in.
    void loadMenu(const std::shared_ptr<Chat>& chat, const nlohmann::json& menu) {
        http.reply("POST", "/public/menu/list",
                   TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", menu}}.dump()));
        server().users().QV_getPublicMenuListWithUserId(kFriend, chat->publicMenuReply());
        ASSERT_TRUE(runUntil([&] { return !chat->menuList.empty(); }));
        settle();
    }
    // The bar's menu buttons, in order (every button but the key).
    static std::vector<std::shared_ptr<platform::Button>> menuButtons(const Chat& chat) {
        std::vector<std::shared_ptr<platform::Button>> buttons;
        for (const auto& v : chat.publicMenuBar->subviews()) {
            auto b = std::dynamic_pointer_cast<platform::Button>(v);
            if (b && b->frame().x() >= 52) buttons.push_back(b);
        }
        return buttons;
    }
    // The first key of the input bar or the menu bar at x 10.
    static std::shared_ptr<platform::Button> keyAt10(const platform::View& bar) {
        for (const auto& v : bar.subviews()) {
            auto b = std::dynamic_pointer_cast<platform::Button>(v);
            if (b && b->frame().x() == 10) return b;
        }
        return nullptr;
    }
    std::shared_ptr<Chat> openWithMenu(const nlohmann::json& menu) {
        auto chat = openChat(friendRow());
        loadMenu(chat, menu);
        // The menu bar in the footer.
        EXPECT_TRUE(chat->composer().inputBar && driver->tap(keyAt10(*chat->composer().inputBar)));
        settle(0.5);
        return chat;
    }
    // Opens the drop-down of menu button `button` and taps its row `row`.
    void chooseSubItem(Chat& chat, size_t button, size_t row) {
        auto buttons = menuButtons(chat);
        ASSERT_LT(button, buttons.size());
        ASSERT_TRUE(driver->tap(buttons[button]));
        settle(0.3);
        auto list = std::dynamic_pointer_cast<QV_ZP_DownListView>(driver->findByClass("QV_ZP_DownListView"));
        ASSERT_TRUE(list);
        ASSERT_LT(row, list->optionButtons().size());
        ASSERT_TRUE(driver->tap(list->optionButtons()[row]));
        settle(0.3);
    }
};

TEST_F(ChatPublicMenuTest, AMenuReplyGivesTheInputBarItsKeyAndTheBarItsButtons) {
    auto chat = openChat(friendRow());
    auto& input = chat->composer();
    EXPECT_EQ(input.recordBtnLeft->frame().x(), 10) << "no menu yet";
    EXPECT_FALSE(chat->publicMenuBar);

    // An empty reply changes nothing.
    http.reply("POST", "/public/menu/list", TestReply::json(R"({"resultCode":1,"data":[]})"));
    server().users().QV_getPublicMenuListWithUserId(kFriend, chat->publicMenuReply());
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/public/menu/list").empty(); }));
    settle();
    EXPECT_FALSE(chat->publicMenuBar);

    loadMenu(chat, nlohmann::json::parse(R"([{"name":"News","url":"http://a/1"},
        {"name":"Shop","menuList":[{"name":"Cart","url":"http://a/2"}]},{"name":"Help","url":"http://a/3"}])"));
    const auto form = http.requestsTo("/public/menu/list").back();
    EXPECT_EQ(form.formValue("userId"), kFriend);
    EXPECT_EQ(form.formValue("access_token"), kToken);

    // The input bar: the menu key at 10, a line at 47, the voice key at 52.
    ASSERT_TRUE(input.inputBar);
    EXPECT_TRUE(keyAt10(*input.inputBar));
    EXPECT_EQ(input.recordBtnLeft->frame().x(), 52);
    EXPECT_EQ(input.messageText->frame().x(), 52 + 32 + 10);
    ASSERT_TRUE(chat->publicMenuBar);
    EXPECT_TRUE(chat->publicMenuBar->isHidden()) << "the footer starts with the input bar";

    // Three buttons of (375 - 52) / 3, edge to edge from 52, each with a line.
    const double width = (375.0 - 52) / 3;
    auto buttons = menuButtons(*chat);
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(buttons[i]->frame().x(), 52 + width * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(buttons[i]->frame().width(), width, 1e-9);
        EXPECT_EQ(buttons[i]->frame().height(), 48);
        EXPECT_EQ(buttons[i]->tag(), static_cast<int>(i));
        bool line = false;
        for (const auto& v : chat->publicMenuBar->subviews())
            line = line || (!std::dynamic_pointer_cast<platform::Button>(v) &&
                            std::abs(v->frame().x() - buttons[i]->frame().x()) < 1e-9 && v->frame().width() == 0.5);
        EXPECT_TRUE(line);
    }

    // The key shows the menu bar; its pixels: the buttons' marks and titles.
    ASSERT_TRUE(driver->tap(keyAt10(*input.inputBar)));
    settle(0.5);
    EXPECT_FALSE(chat->publicMenuBar->isHidden());
    EXPECT_TRUE(input.inputBar->isHidden());
    EXPECT_EQ(chat->publicMenuBar->frame().y(), 0);
    EXPECT_EQ(chat->qv_tableFooter->frame().height(), 49);
    const std::string path = driver->writeSnapshot("chat_public_menu_bar");
    EXPECT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());
    for (const auto& b : buttons) {
        const auto frame = b->frameInWindow();
        const int ink = probe.count(frame, [](platform::Color c) { return c.red < 0.6 && c.green < 0.6 && c.blue < 0.6; });
        EXPECT_GT(ink, 30) << "no title or mark on " << b->tag();
        std::shared_ptr<platform::View> mark;
        for (const auto& v : b->subviews())
            if (std::dynamic_pointer_cast<platform::ImageView>(v) && v->frame().width() == 15) mark = v;
        ASSERT_TRUE(mark);
        const auto m = mark->frameInWindow();
        EXPECT_GT(probe.count(m, [](platform::Color c) { return c.red < 0.7; }), 5) << "the mark is drawn";
    }

    // Its own key brings the input bar back.
    auto back = keyAt10(*chat->publicMenuBar);
    ASSERT_TRUE(back);
    ASSERT_TRUE(driver->tap(back));
    settle(0.5);
    EXPECT_TRUE(chat->publicMenuBar->isHidden());
    EXPECT_FALSE(input.inputBar->isHidden());
    EXPECT_EQ(input.inputBar->frame().y(), 0);
}

TEST_F(ChatPublicMenuTest, SubItemsCallTheirPathWithTheTokenOnlyOnTheApiServer) {
    HttpTestServer other;
    other.reply("POST", "/collect", TestReply::json(R"({"resultCode":1})"));
    for (const char* path : {"/public/menu/hit", "/public/menu/full"})
        http.reply("POST", path, TestReply::json(R"({"resultCode":1,"data":{}})"));
    auto chat = openWithMenu(nlohmann::json::array(
        {{{"name", "Services"},
          {"menuList",
           {{{"name", "Hit"}, {"menuId", "public/menu/hit"}, {"url", "http://127.0.0.1:1/never"}},
            {{"name", "Full"}, {"menuId", http.url("/public/menu/full?from=menu")}},
            {{"name", "Elsewhere"}, {"menuId", other.url("/collect")}},
            // The API host's name in the user part: the request goes to the other host.
            {{"name", "Disguised"}, {"menuId", "http://" + http.baseUrl().substr(7) + "@" +
                                                   other.baseUrl().substr(7) + "/collect"}}}}}}));

    struct Case {
        size_t row;
        HttpTestServer* server;
        const char* path;
        bool withToken;
    };
    const Case cases[] = {{0, &http, "/public/menu/hit", true},
                          {1, &http, "/public/menu/full", true},
                          {2, &other, "/collect", false},
                          {3, &other, "/collect", false}};
    size_t otherCalls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const size_t before = c.server->requestsTo(c.path).size();
        chooseSubItem(*chat, 0, c.row);
        ASSERT_TRUE(runUntil([&] { return c.server->requestsTo(c.path).size() > before; }));
        const auto request = c.server->requestsTo(c.path).back();
        EXPECT_EQ(request.queryValue("access_token"), std::string(c.withToken ? kToken : ""));
        EXPECT_EQ(request.formValue("access_token"), "");
        if (c.row == 1) {
            EXPECT_EQ(request.queryValue("from"), "menu");
        }
        if (c.server == &other) ++otherCalls;
        EXPECT_FALSE(chat->publicMenuPage) << "a called item opens no page";
    }
    EXPECT_EQ(other.requestsTo("/collect").size(), otherCalls);

    // An API address without its trailing "/config": a path that would
    // name another host after it is not called at all.
    server().config->apiUrl = http.baseUrl();
    chat->menuList[0]["menuList"][0]["menuId"] = "@" + other.baseUrl().substr(7) + "/collect";
    chooseSubItem(*chat, 0, 0);
    // The next call, to the other host as it stands, arrives alone.
    chooseSubItem(*chat, 0, 2);
    ASSERT_TRUE(runUntil([&] { return other.requestsTo("/collect").size() > otherCalls; }));
    settle(0.5);
    EXPECT_EQ(other.requestsTo("/collect").size(), otherCalls + 1);
    for (const auto& r : other.requests()) EXPECT_EQ(r.target.find(kToken), std::string::npos) << r.target;
    EXPECT_TRUE(driver->alerts().empty()) << "the replies show nothing";
}

TEST_F(ChatPublicMenuTest, PagesOpenOverTheChatWithoutSpacesOrTabs) {
    auto chat = openWithMenu(nlohmann::json::parse(R"([
        {"name":"Shop","menuList":[{"name":"Cart page","url":" http://127.0.0.1:1/cart ?a=1\t&b=2 ","menuId":""}]},
        {"name":"About","url":"http://127.0.0.1:1/ab out","menuList":[]},
        {"name":"Empty"}])"));
    struct Case {
        size_t button;
        bool viaList;
        const char* title;
        const char* url;
    };
    const Case cases[] = {{0, true, "Cart page", "http://127.0.0.1:1/cart?a=1&b=2"},
                          {1, false, "About", "http://127.0.0.1:1/about"},
                          {2, false, "Empty", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.viaList) {
            chooseSubItem(*chat, c.button, 0);
        } else {
            ASSERT_TRUE(driver->tap(menuButtons(*chat)[c.button]));
            settle(0.3);
            EXPECT_FALSE(driver->findByClass("QV_ZP_DownListView")) << "no list without sub-items";
        }
        auto page = chat->publicMenuPage;
        ASSERT_TRUE(page);
        EXPECT_EQ(page->url, c.url);
        EXPECT_EQ(page->title(), c.title);
        EXPECT_TRUE(page->isSend);
        EXPECT_EQ(page->view()->superview(), navigation->navigationView()) << "over the screen, not pushed";
        EXPECT_EQ(navigation->subViews().back(), chat);
        // Its back button takes it away again.
        ASSERT_TRUE(page->qv_gotoBackBtn);
        ASSERT_TRUE(driver->tap(page->qv_gotoBackBtn));
        settle(0.6);
        EXPECT_FALSE(page->view()->superview());
        EXPECT_EQ(navigation->subViews().back(), chat);
    }
}

} // namespace
