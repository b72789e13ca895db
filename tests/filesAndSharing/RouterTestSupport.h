#pragma once

// Fixture of the link router's tests: the app launched to its main screen
// on the shell's loopback API server (signed in, or not), the manual
// clock, and a real Prosody started only by the tests that log the chat
// session in (startChat()).

#include "ShellTestSupport.h"

#include "LiveRooms.h"
#include "LocalStack.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "ViewController.h"
#include "ZPShareManage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class RouterTest : public ShellTest {
protected:
    bool startServerInSetUp() const override { return false; }

    void SetUp() override {
        ShellTest::SetUp();
        ZPShareManage::resetForTesting();
        launchToMainScreen();
        // Alerts and the message overlay recorded (shell.alerts, shell.overlays).
        shell.install();
    }
    void TearDown() override {
        ZPShareManage::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        ShellTest::TearDown();
    }
    static void TearDownTestSuite() { stack_.reset(); }

    static constexpr const char* kStackKey = "router-stack-key";
    static constexpr const char* kPartnerId = "PartnerApp";
    // The local stack for the suite (without Prosody's use here), with one
    // partner app; the app's API client pointed at it.
    LocalStack& stack() {
        if (!stack_) {
            LocalStack::Options options;
            options.apiKey = kStackKey;
            options.xmppLogLevel = "info";
            options.openApps = {{kPartnerId, "secret-of-the-partner", "Partner", "", false}};
            stack_ = std::make_unique<LocalStack>(options);
        }
        server().config->apiUrl = stack_->configUrl();
        server().config->uploadUrl = stack_->api().baseUrl();
        BuildSettings::shared().set("apiKey", kStackKey);
        return *stack_;
    }
    // A stack command as scripts/run-server sends it; its data.
    nlohmann::json stackCommand(const std::string& name, std::vector<std::pair<std::string, std::string>> fields) {
        auto options = stack().api().options();
        options.port = stack().api().port();
        nlohmann::json data;
        std::string error;
        EXPECT_TRUE(devserver::sendStackCommand(options, {name, std::move(fields)}, &data, &error)) << error;
        return data;
    }

    static ZPShareManage& router() { return ZPShareManage::sharedManager(); }
    AppDelegate& app() { return AppDelegate::shared(); }

    // Prosody, and the chat session logged in on it.
    void startChat() {
        startServer();
        ASSERT_TRUE(loginAndWait()) << "the chat session did not log in";
    }
    // The chat session logged in again after a drop.
    void chatLogsInAgain() {
        session().logout();
        ASSERT_TRUE(runUntil([&] { return session().isLogined != 1; }));
        ASSERT_TRUE(loginAndWait());
    }
    // Lets a presentation slide in and the replies come, then lays out.
    void finishTransitions() {
        settle(0.3);
        clock->advance(2 * platform::ViewController::kTransitionDuration);
        driver->layout();
        driver->settle();
    }
    // The screen presented over everything, if it is a `Screen`.
    template <class Screen>
    std::shared_ptr<Screen> shown() {
        return std::dynamic_pointer_cast<Screen>(app().window->topViewController());
    }
    // The values the shown forward picker's one message carries; null
    // without a picker.
    nlohmann::json pickerValues() {
        auto picker = shown<QV_ZPRelay_QVVC>();
        if (!picker || picker->relayMsgArray.size() != 1) return nullptr;
        const auto& message = picker->relayMsgArray.front();
        EXPECT_EQ(message->typeValue(), QV_ZPMessageObject::kTypeShareLink);
        return nlohmann::json::parse(message->objectId.value_or(""), nullptr, false);
    }

private:
    static inline std::unique_ptr<LocalStack> stack_;
};
