#pragma once

// Fixture of the wallet's list screens: the chat side screens' fixture (the
// development API server in this process with a signed-in account and its
// per-user database open, the phone58 window with the app's navigator over
// a plain home screen, Chinese texts from the built constants database,
// toasts recorded, waits that move the manual clock on), the loopback HTTP
// server `http` for scripted replies, and times shown in Shanghai's zone.

#include "chat/QV_ZPChatSideScreensTestSupport.h"

#include "DateFormatter.h"
#include "QV_ZPMessageObject.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class WalletScreensTest : public QV_ZPChatSideScreensTest {
protected:
    void SetUp() override {
        QV_ZPChatSideScreensTest::SetUp();
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    }
    void TearDown() override {
        platform::DateFormatter::setDefaultTimeZone("");
        QV_ZPChatSideScreensTest::TearDown();
    }

    std::string me() const { return std::to_string(account.userId); }

    // A message of the payment account "1100" to me, stored as the session
    // stores one.
    std::shared_ptr<QV_ZPMessageObject> storeNotice(const std::string& id, int type, const std::string& content,
                                                    double timeSend) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = "1100";
        m->toUserId = me();
        m->timeSend = timeSend;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    std::shared_ptr<QV_ZPMessageObject> storeNotice(const std::string& id, int type, const nlohmann::json& content,
                                                    double timeSend) {
        return storeNotice(id, type, content.dump(), timeSend);
    }
};
