#pragma once

// The chat screen against the whole local server stack: the stack on free
// ports, this process's client pointed at it (signed in by the test), and
// the session and servers taken down in the order the app would see them go.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "HttpClient.h"
#include "LocalStack.h"
#include "StackClientSetup.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>

#include <memory>

class ChatStackTest : public ChatScreenTest {
protected:
    static constexpr const char* kChatStackKey = "chat-stack-key";

    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kChatStackKey;
        options.xmppLogLevel = "info";
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        // The session goes before the servers, so it never sees them die.
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }

    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
};
