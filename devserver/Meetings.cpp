// "user/openMeet": where a one-to-one call meets. With clustering on
// (Options::openCluster, the configuration's "isOpenCluster" 1) the caller's
// chat asks it before the call and the invitation carries the address; the
// stack has one meeting server, the conference service, so every call gets
// its address. With clustering off no client asks, and the endpoint refuses.
#include "ApiCall.h"
#include "DevServer.h"
#include "Model.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <string>

namespace devserver {

namespace {

nlohmann::json openMeet(ApiCall& call) {
    const int64_t toUserId = call.id("toUserId");
    if (!call.options().openCluster) fail(code::kNotServed, "Meeting servers are not handed out here");
    if (!model::userExists(call.db(), toUserId)) fail(code::kNotFound, "No such user");
    const std::string& url = call.service.conferenceUrl();
    if (url.empty()) fail(code::kNotServed, "No meeting server runs");
    return {{"meetUrl", url}};
}

} // namespace

void addMeetingEndpoints(EndpointTable& table) { table["user/openMeet"] = {Access::Token, openMeet}; }

} // namespace devserver
