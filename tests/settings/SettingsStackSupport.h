#pragma once

// The settings screens against the local stack: its API with the object
// storage stand-in (off in the app's configuration until a test turns it
// on), its Prosody, a navigator in the window and the toasts kept. The
// user signs in as the login screen does; a second session of the same
// user is a raw XMPP client that keeps what reaches it.

#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "HttpClient.h"
#include "LocalStack.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "StackClientSetup.h"
#include "StackPeople.h"
#include "TGBaseViewController.h"
#include "UiTest.h"
#include "chat/OBSHanderToolTestSupport.h"
#include "ZPMultipleLogin.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A settings screen's fixture: a navigator in the window holding a plain
// screen, the toasts kept.
class SettingsScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ZPNavigation::resetForTesting();
        AppDelegateHooks::resetForTesting();
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            toasts.push_back(text);
        };
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        navigation = std::make_shared<ZPNavigation>();
        window->setRootViewController(navigation);
        home = std::make_shared<TGBaseViewController>();
        home->createHeadAndFoot();
        navigation->pushViewController(home, false);
        ZPNavigation::setAppNavigatorSource([this] { return navigation; });
    }
    void TearDown() override {
        ZPNavigation::setAppNavigatorSource(nullptr);
        window->setRootViewController(nullptr);
        navigation.reset();
        home.reset();
        AppDelegateHooks::resetForTesting();
        ZPNavigation::resetForTesting();
        UiTest::TearDown();
    }
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }
    bool toasted(const std::string& text) const {
        return std::find(toasts.begin(), toasts.end(), text) != toasts.end();
    }

    std::shared_ptr<ZPNavigation> navigation;
    std::shared_ptr<TGBaseViewController> home;
    std::vector<std::string> toasts;
};

class SettingsStackTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = "settings-stack-key";
        options.objectStorage = true;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client) << "no configuration";
        savedEndpoint = BuildSettings::shared().string("objectStorageEndpoint");
        BuildSettings::shared().set("objectStorageEndpoint", stack->api().objectStorageUrl());
        storageOff();
    }
    void TearDown() override {
        raw.reset();
        platform::CosServices::shared().resetForTesting();
        BuildSettings::shared().set("objectStorageEndpoint", savedEndpoint);
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        stack.reset();
        SettingsScreenTest::TearDown();
    }

    // Avatars go to the API's upload service.
    void storageOff() {
        if (auto& config = ZPServer::sharedServer().config) config->isOpenOSStatus = 0;
    }
    // Avatars go to the stack's object store, requests signed with its key
    // pair as the app's signing service would.
    struct Signer : platform::CosSignatureProvider {
        void signatureWithFields(const platform::CosSignatureFields&, const platform::CosRequest&,
                                 const platform::CosUrlRequest&, const platform::CosSignatureCompletion& done) override {
            done(platform::CosSignature{}, std::nullopt);
        }
    };
    void storageOn() {
        ASSERT_TRUE(ZPServer::sharedServer().config);
        obsHanderToolUseLocalObjectStorage(stack->api(), signer);
    }
    std::shared_ptr<Signer> signer = std::make_shared<Signer>();

    // Signed up and in on the stack, the chat session up; with `secondSession`
    // also a raw session of the same user.
    void signIn(const std::string& phone, const std::string& nickname, bool secondSession = false) {
        me = stack->signedInUser(phone, nickname);
        ASSERT_TRUE(client->signIn(phone, me.password).ok());
        ASSERT_TRUE(client->loginXmpp());
        if (secondSession) raw = StackRawClient::connect(*stack, *client, me);
        myself = ZPServer::sharedServer().myself;
        ASSERT_TRUE(myself);
    }
    // My profile as the stack has it.
    nlohmann::json stackProfile() {
        const auto got = client->request(
            [this](ZPServer& s, const auto& to) { s.getUser(std::to_string(me.userId), to); });
        EXPECT_TRUE(got.ok()) << got.dict.dump();
        return got.dict;
    }
    void settleScreens(double seconds = 0.6) {
        client->settle(seconds);
        driver->layout();
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::unique_ptr<StackRawClient> raw;
    LocalStack::SignedInUser me;
    std::shared_ptr<QV_ZPUserObject> myself;
    std::string savedEndpoint;
};
