// A password change from the settings' password screen against a real
// Prosody, with raw clients of the same account as my other devices: each
// device known online gets the profile-changed notice (type 2000) at its
// own resource before the chat signs out, a device not online gets
// nothing, and afterwards no credential is left and a fresh sign-in screen
// is the root. The API side is the loopback HTTP test server.

#include "ShellTestSupport.h"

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
#include "ZPDevice.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"

#include <algorithm>
#include <memory>
#include <optional>

ZPCHAT_TEST_TIME_LIMIT("PasswordChangeDevicesTest", 90);

namespace {

using Msg = QV_ZPMessageObject;

class PasswordChangeDevicesTest : public ShellTest {
protected:
    // The record in a stanza's body, when it is one.
    static std::optional<Msg> changeBodyOf(const platform::XmlElement& stanza) {
        Msg m;
        if (stanza.body().empty() || !m.fromBodyText(stanza.body())) return std::nullopt;
        return m;
    }
    // Where in what the client received the first message of that type
    // (and content, when given) is; -1 when none.
    static long changeIndexOf(const SessionPeer& peer, int type, const char* content = nullptr) {
        for (size_t i = 0; i < peer.messages.size(); ++i) {
            const auto m = changeBodyOf(peer.messages[i]);
            if (m && m->typeValue() == type && (!content || m->content == content)) return static_cast<long>(i);
        }
        return -1;
    }
    static int64_t changeOnline(const std::string& kind) {
        auto rows = ZPDevice::sharedInstance()->fetchAllDeviceFromLocal();
        if (!rows) return -1;
        for (const auto& d : *rows)
            if (d->userId == std::string(kMe) + "_" + kind) return ZPInteger(d->isOnLine);
        return -1;
    }
    // Another client of mine, online, answering my announcement so that
    // the session takes it as online.
    std::unique_ptr<SessionPeer> deviceKnownOnline(const std::string& kind) {
        auto device = connectPeer(kMe, kind);
        device->send(platform::XmlElement::presence());
        EXPECT_TRUE(device->sync());
        ZPMultipleLogin::sharedInstance()->sendOnlineMessage();
        EXPECT_TRUE(runUntil([&] { return changeIndexOf(*device, Msg::kTypeDeviceOnline, "1") >= 0; }))
            << kind << " heard no announcement";
        device->send(generateReceiptResponse(device->messages[changeIndexOf(*device, Msg::kTypeDeviceOnline, "1")]));
        EXPECT_TRUE(runUntil([&] { return changeOnline(kind) == 1; })) << kind << " is not taken as online";
        return device;
    }
};

TEST_F(PasswordChangeDevicesTest, EachOnlineDeviceHearsTheNoticeBeforeTheSignOutAndNothingIsLeft) {
    auto& app = launchToMainScreen();
    (void)app;
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    server().myself->telephone = "13800000003";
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
    ASSERT_EQ(changeOnline("android"), 0);

    http.reply("POST", "/user/password/update", TestReply::json(R"({"resultCode":1,"data":{}})"));
    auto screen = std::make_shared<QV_forgetPwd_QVVC>();
    screen->qv_isModify = true;
    screen->init();
    AppDelegate::shared().navigation->pushViewController(screen, false);
    driver->layout();
    ASSERT_EQ(screen->phone->text(), "13800000003");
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
        return changeIndexOf(*pc, Msg::kTypeDeviceOnline, "0") >= 0 &&
               changeIndexOf(*web, Msg::kTypeDeviceOnline, "0") >= 0;
    })) << "no sign-out announcement";
    for (SessionPeer* device : {pc.get(), web.get()}) {
        SCOPED_TRACE(device->jid());
        const long notice = changeIndexOf(*device, Msg::kTypeUserProfileChanged);
        ASSERT_GE(notice, 0) << "no profile-changed notice";
        EXPECT_LT(notice, changeIndexOf(*device, Msg::kTypeDeviceOnline, "0")) << "the notice came after the sign-out";
        const auto& stanza = device->messages[static_cast<size_t>(notice)];
        EXPECT_EQ(stanza.type(), "chat");
        EXPECT_EQ(platform::xmppstanza::bareJid(stanza.from()), prosody().jid(kMe));
        const auto body = changeBodyOf(stanza);
        ASSERT_TRUE(body);
        EXPECT_EQ(body->fromUserId.value_or(""), kMe);
        EXPECT_EQ(body->toUserId.value_or(""), kMe);
        EXPECT_EQ(body->fromUserName.value_or(""), "Paula");
        EXPECT_FALSE(body->isGroup);
        // One copy each.
        size_t copies = 0;
        for (const auto& s : device->messages)
            if (const auto m = changeBodyOf(s); m && m->typeValue() == Msg::kTypeUserProfileChanged) ++copies;
        EXPECT_EQ(copies, 1u);
    }
    ASSERT_TRUE(android->sync());
    EXPECT_EQ(changeIndexOf(*android, Msg::kTypeUserProfileChanged), -1) << "a device not online got the notice";

    // Nothing of the login is left, and a fresh sign-in screen is the root.
    EXPECT_FALSE(platform::SecureStore::app().get("myToken"));
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));
    EXPECT_FALSE(platform::SecureStore::shared().get("myShareExtensionToken"));
    EXPECT_FALSE(platform::SecureStore::shared().get("myShareExtensionPassword"));
    EXPECT_FALSE(server().access_token);
    EXPECT_NE(ZPXMPP::sharedInstance().isLogined, 1);
    EXPECT_FALSE(AppDelegate::shared().mainVc);
    const auto& stack = AppDelegate::shared().navigation->subViews();
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_LoginViewController>(stack.front()));
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), localized("ZP_UpdatePassWordOK")), toasts.end());
}

} // namespace
