// Push registration: the device tokens and push channels a signed-in
// client binds to its user (the stack's push service, PushGateway, sends
// to them).

#include "ApiCall.h"
#include "Model.h"

#include <nlohmann/json.hpp>

namespace devserver {

namespace {

// What the client calls its device: the kind of device ("2" for the phone
// app), at most one binding of each kind per user.
std::string pushDeviceOf(const ApiCall& call) { return call.optionalText("deviceId", 64).value_or(""); }

// "user/apns/setToken": {token, deviceId, isVoip, appId}. A token belongs
// to the user who bound it last.
nlohmann::json setPushToken(ApiCall& call) {
    const std::string token = call.text("token", 256);
    const bool voip = call.optionalFlag("isVoip").value_or(false);
    auto& db = call.db();
    model::exec(db, "DELETE FROM push_tokens WHERE token = ? AND isVoip = ? AND userId <> ?", token, voip ? 1 : 0,
                call.userId);
    model::exec(db,
                "INSERT OR REPLACE INTO push_tokens (userId, deviceId, isVoip, token, appId, updateTime) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                call.userId, pushDeviceOf(call), voip ? 1 : 0, token, call.optionalText("appId").value_or(""),
                call.nowSeconds());
    return nullptr;
}

// "user/channelId/set": {channelId, deviceId, appId}. A channel belongs to
// the user who bound it last.
nlohmann::json setPushChannel(ApiCall& call) {
    const std::string channel = call.text("channelId", 128);
    auto& db = call.db();
    model::exec(db, "DELETE FROM push_channels WHERE channelId = ? AND userId <> ?", channel, call.userId);
    model::exec(db,
                "INSERT OR REPLACE INTO push_channels (userId, deviceId, channelId, appId, updateTime) "
                "VALUES (?, ?, ?, ?, ?)",
                call.userId, pushDeviceOf(call), channel, call.optionalText("appId").value_or(""),
                call.nowSeconds());
    return nullptr;
}

} // namespace

void addPushEndpoints(EndpointTable& table) {
    table["user/apns/setToken"] = {Access::Token, setPushToken};
    table["user/channelId/set"] = {Access::Token, setPushChannel};
}

} // namespace devserver
