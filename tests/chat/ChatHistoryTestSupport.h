#pragma once

// Fixture of a conversation's history screens (the text search, the media
// grid, the file, link and trade lists): the chat screen's fixture (a
// signed-in user's real database, loopback HTTP as the API, the manual
// clock, the window with the navigation stack) with the friend's stored
// row and messages stored as the chat stores them.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "ZPLabel.h"
#include "ZPChatTapRoutes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChatHistoryTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        ZPChatTapRoutes::resetForTesting();
        server().config->apiUrl = http.url("/");
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& a) { alerts.push_back(a); };
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
    }
    void TearDown() override {
        ZPChatTapRoutes::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // A stored message of that type between me and `peer`, `sentAgo`
    // seconds before now; `more` sets further fields before the insert.
    MsgRef storeMsg(const std::string& id, int type, const std::string& content, bool mine, double sentAgo,
                    const std::function<void(Msg&)>& more = {}) {
        return storeText(id, content, mine, sentAgo, kFriend, type, more);
    }

    // Pushes a screen as its opener does and lets it load.
    template <class Screen>
    std::shared_ptr<Screen> show(const std::shared_ptr<Screen>& screen) {
        navigation->pushViewController(screen, false);
        (void)screen->view();
        settle();
        return screen;
    }
    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    static std::vector<std::string> idsOf(const std::vector<MsgRef>& list) {
        std::vector<std::string> ids;
        for (const auto& m : list) ids.push_back(m && m->messageId ? *m->messageId : "");
        return ids;
    }

    std::vector<std::shared_ptr<AppAlert>> alerts;
    std::vector<std::string> toasts;
};
