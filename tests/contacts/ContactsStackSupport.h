#pragma once

// The local server stack for the contacts tests that run against it: the
// stack with its own API key, the app's settings pointed at it (the key,
// its XMPP certificate authority, a loopback reachability probe) and a
// client that fetched its configuration as the login screen does; and the
// session, the multiple-login state and the HTTP client reset before the
// stack goes.

#include "Clock.h"
#include "HttpClient.h"
#include "LocalStack.h"
#include "StackClientSetup.h"
#include "ZPMultipleLogin.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct ContactsStack {
    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;

    ::testing::AssertionResult start(const std::string& apiKey, std::shared_ptr<platform::ManualClock> clock,
                                     const std::string& xmppLogLevel = {}) {
        LocalStack::Options options;
        options.apiKey = apiKey;
        if (!xmppLogLevel.empty()) options.xmppLogLevel = xmppLogLevel;
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, std::move(clock));
        if (!client) return ::testing::AssertionFailure() << "no configuration";
        return ::testing::AssertionSuccess();
    }
    void stop() {
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
    }
};
