#pragma once

#include "PushService.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// The app's side of pushes in a test: the registration delegate and the
// push handler of platform::PushService, recording what they are told.
struct RecordingPushApp : platform::PushRegistrationDelegate, platform::PushHandler {
    struct Delivered {
        nlohmann::json payload;
        platform::PushDelivery delivery;
    };

    std::vector<std::string> tokens; // raw bytes, as delivered
    std::vector<std::string> failures;
    std::vector<Delivered> delivered;

    void didRegisterForRemoteNotifications(const std::string& deviceToken) override { tokens.push_back(deviceToken); }
    void didFailToRegisterForRemoteNotifications(const std::string& error) override { failures.push_back(error); }
    void didReceiveRemoteNotification(const nlohmann::json& payload, platform::PushDelivery delivery) override {
        delivered.push_back({payload, delivery});
    }

    // A new one, made PushService's delegate and handler.
    static std::shared_ptr<RecordingPushApp> install() {
        auto app = std::make_shared<RecordingPushApp>();
        platform::PushService::shared().setRegistrationDelegate(app);
        platform::PushService::shared().setHandler(app);
        return app;
    }
};
