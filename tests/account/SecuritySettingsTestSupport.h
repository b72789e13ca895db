#pragma once

// Fixture of the security settings' tests: the registration fixture (the app
// launched on its window with the sign-in screen at the bottom of the stack,
// the API client on a loopback test server, the manual clock) with a user
// signed in, the Chinese texts, the configuration switches of the settings' rows, and the
// screens on top of the stack.

#include "RegisterTestSupport.h"

#include "QV_AddFriend_QVCell.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "TableView.h"
#include "UserDefaults.h"

#include <memory>
#include <string>

class SecuritySettingsTest : public RegisterFlowTest {
protected:
    void SetUp() override {
        RegisterFlowTest::SetUp();
        auto& me = *server().myself;
        me.userId = kMe;
        me.profile().telephone = "13900139000";
        server().access_token = kToken;
        server().isLogin = true;
        // The screens' texts in Chinese, as the tests name them.
        platform::UserDefaults::standard().set("kLocalLanguage", "zh");
        QV_ZPConstant::resetForTesting();
    }

    // The configuration's switches of the rows, as the server sends them.
    void configure(const nlohmann::json& wechat, const nlohmann::json& qq, const nlohmann::json& questions) {
        auto& config = *server().config;
        config.wechatLoginStatus = wechat;
        config.qqLoginStatus = qq;
        config.isQestionOpen = questions;
    }

    // The security settings, pushed and laid out.
    std::shared_ptr<QV_ZPSecuritySetting_QVVC> openSettings() {
        auto screen = std::make_shared<QV_ZPSecuritySetting_QVVC>();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }

    static std::shared_ptr<QV_AddFriend_QVCell> rowCell(QV_ZPSecuritySetting_QVVC& screen, int section, int row) {
        return std::dynamic_pointer_cast<QV_AddFriend_QVCell>(
            screen.tableView->cellForRowAtIndexPath(platform::IndexPath{section, row}));
    }

    // Lets an animated push or pop finish.
    void settleSlide() {
        advance(0.35);
        driver->settle();
        driver->layout();
    }

    size_t stackDepth() const { return AppDelegate::shared().navigation->subViews().size(); }
};
