#pragma once

// Fixture of the chat screen's side screens (chat settings, read list,
// profile page, video player): the sticker screens' fixture (the
// development API server in this process with a signed-in account, the
// phone58 window with the app's navigator over a plain home screen,
// Chinese texts from the built constants database, waits that move the
// manual clock on) with the account's per-user database open.

#include "chatCells/HZStickerScreensTestSupport.h"

#include "UserDefaults.h"
#include "ZPLabel.h"
#include "ZPXMPP.h"

#include <string>

class QV_ZPChatSideScreensTest : public HZStickerScreensTest {
protected:
    void SetUp() override {
        HZStickerScreensTest::SetUp();
        platform::UserDefaults::standard().set("myUserId", std::to_string(account.userId));
        ASSERT_TRUE(ZPXMPP::sharedInstance().openUserDb(std::to_string(account.userId)));
    }

    static std::string titleOf(const TGBaseViewController& screen) {
        return screen.qv_headerTitle ? screen.qv_headerTitle->text() : std::string();
    }
    static std::string text(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

    // Taps the screen's back button; true when the home screen is on top
    // again.
    bool backToHome(TGBaseViewController& screen) {
        if (!screen.qv_gotoBackBtn || !driver->tap(*screen.qv_gotoBackBtn)) return false;
        settle();
        return top<TGBaseViewController>() == home;
    }
};
