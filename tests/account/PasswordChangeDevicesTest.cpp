// A password change from the settings' password screen against a real
// Prosody, with raw clients of the same account as my other devices: each
// device known online gets the profile-changed notice (type 2000) at its
// own resource before the chat signs out, a device not online gets
// nothing, and afterwards no credential is left and a fresh sign-in screen
// is the root. The API side is the loopback HTTP test server.

#include "ShellTestSupport.h"

#include "DeviceNoticeTestSupport.h"

#include "Md5.h"
#include "QV_LoginViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "QV_forgetPwd_QVVC.h"
#include "SecureStore.h"
#include "TestRun.h"
#include "TextField.h"
#include "XMPPMessage+XEP_0184.h"
#include "ZPMultipleLogin.h"

#include <algorithm>
#include <memory>
#include <optional>

ZPCHAT_TEST_TIME_LIMIT("PasswordChangeDevicesTest", 90);

namespace {

using Msg = QV_ZPMessageObject;

class PasswordChangeDevicesTest : public ShellTest {
protected:
    // Another client of mine, online, answering my announcement so that
    // the session takes it as online.
    std::unique_ptr<SessionPeer> deviceKnownOnline(const std::string& kind) {
        auto device = connectPeer(kMe, kind);
        device->send(platform::XmlElement::presence());
        EXPECT_TRUE(device->sync());
        ZPMultipleLogin::sharedInstance()->sendOnlineMessage();
        EXPECT_TRUE(runUntil([&] { return noticeIndexOf(device->messages, Msg::kTypeDeviceOnline, "1") >= 0; }))
            << kind << " heard no announcement";
        const long announcement = noticeIndexOf(device->messages, Msg::kTypeDeviceOnline, "1");
        if (announcement >= 0)
            device->send(generateReceiptResponse(device->messages[static_cast<size_t>(announcement)]));
        EXPECT_TRUE(runUntil([&] { return noticeDeviceOnline(kMe, kind) == 1; })) << kind << " is not taken as online";
        return device;
    }
};

TEST_F(PasswordChangeDevicesTest, EachOnlineDeviceHearsTheNoticeBeforeTheSignOutAndNothingIsLeft) {
    launchToMainScreen();
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    server().myself->profile().telephone = "13800000003";
    server().myself->userNickname = "Paula";
    server().config->regeditPhoneOrName = 0;
    platform::SecureStore::app().set("myToken", kToken);
    platform::SecureStore::shared().set("myShareExtensionToken", kToken);
    platform::SecureStore::shared().set("myShareExtensionPassword", kPasswordValue);
    ASSERT_TRUE(loginAndWait());

    auto pc = deviceKnownOnline("pc");
    auto web = deviceKnownOnline("web");
    // Connected but never answering: not known online.
    auto android = connectPeer(kMe, "android");
    android->send(platform::XmlElement::presence());
    ASSERT_TRUE(android->sync());
    ASSERT_EQ(noticeDeviceOnline(kMe, "android"), 0);

    http.reply("POST", "/user/password/update", TestReply::json(R"({"resultCode":1,"data":{}})"));
    auto screen = std::make_shared<QV_forgetPwd_QVVC>();
    screen->qv_isModify = true;
    screen->init();
    AppDelegate::shared().navigation->pushViewController(screen, false);
    driver->layout();
    ASSERT_EQ(screen->sms.phone->text(), "13800000003");
    for (const auto& [field, text] : {std::pair{screen->oldPwd, "old-pw1"}, std::pair{screen->pwd, "new-pw1"},
                                      std::pair{screen->repeat, "new-pw1"}}) {
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->typeText(text));
    }
    TGBaseViewController::endEditingInKeyWindow();
    clock->advance(1.05);
    ASSERT_TRUE(driver->tap(screen->submitButton));

    // The sign-out: the chat's offline announcement reaches the devices.
    ASSERT_TRUE(runUntil([&] {
        return noticeIndexOf(pc->messages, Msg::kTypeDeviceOnline, "0") >= 0 &&
               noticeIndexOf(web->messages, Msg::kTypeDeviceOnline, "0") >= 0;
    })) << "no sign-out announcement";
    for (SessionPeer* device : {pc.get(), web.get()}) {
        SCOPED_TRACE(device->jid());
        const long notice = noticeIndexOf(device->messages, Msg::kTypeUserProfileChanged);
        ASSERT_GE(notice, 0) << "no profile-changed notice";
        EXPECT_LT(notice, noticeIndexOf(device->messages, Msg::kTypeDeviceOnline, "0"))
            << "the notice came after the sign-out";
        const auto& stanza = device->messages[static_cast<size_t>(notice)];
        EXPECT_EQ(stanza.type(), "chat");
        EXPECT_EQ(platform::xmppstanza::bareJid(stanza.from()), prosody().jid(kMe));
        const auto body = noticeBodyOf(stanza);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->fromUserId.value_or(""), kMe);
        EXPECT_EQ(body->toUserId.value_or(""), kMe);
        EXPECT_EQ(body->fromUserName.value_or(""), "Paula");
        EXPECT_FALSE(body->isGroup);
        // One copy each.
        size_t copies = 0;
        for (const auto& s : device->messages)
            if (const auto m = noticeBodyOf(s); m && m->typeValue() == Msg::kTypeUserProfileChanged) ++copies;
        EXPECT_EQ(copies, 1u);
    }
    ASSERT_TRUE(android->sync());
    EXPECT_EQ(noticeIndexOf(android->messages, Msg::kTypeUserProfileChanged), -1)
        << "a device not online got the notice";

    // Nothing of the login is left, and a fresh sign-in screen is the root.
    EXPECT_TRUE(loginCredentialsGone());
    EXPECT_FALSE(server().access_token);
    EXPECT_NE(ZPXMPP::sharedInstance().isLogined, 1);
    EXPECT_FALSE(AppDelegate::shared().mainVc);
    const auto& stack = AppDelegate::shared().navigation->subViews();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_LoginViewController>(stack.front()));
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZP_UpdatePassWordOK")), toasts.end());
}

} // namespace
