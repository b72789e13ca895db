// API replies: a reply body through the API client's result dispatch to a
// caller of the core: the session (a profile it fetched, the logout, the
// message sync), the signed-in user's own profile, the version check, or a
// caller that only listens (for the paths whose dispatch differs).
//
// Input: one byte picks the request, the rest is the reply body.

#include "FuzzApp.h"

#include "networkRequest/ApiTestSupport.h"

#include "QV_AppVersionUpdate.h"
#include "QV_ZPConnection.h"
#include "QV_ZPUserObject.h"
#include "TextUtf8.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

enum class Caller { Session, Profile, VersionCheck, Listener };

struct Request {
    const char* path;
    Caller caller;
};

// The seeds (corpus/api_reply) name their request by its place here: add
// new ones at the end.
constexpr Request kRequests[] = {
    {"user/get", Caller::Session},
    {"user/logout", Caller::Session},
    {"messages/sync", Caller::Session},
    {"user/get", Caller::Profile},
    {"newVersion", Caller::VersionCheck},
    {"config", Caller::Listener},
    {"getCurrentTime", Caller::Listener},
    {"mobile/chongzhi/xlsubmit", Caller::Listener},
    {"user/transferToAdmin", Caller::Listener},
    {"question/check", Caller::Listener},
    {"pay/getOrderDetails", Caller::Listener},
    {"room/members/delete", Caller::Listener},
    {"user/login/auto", Caller::Listener},
    {"user/outtime", Caller::Listener},
    {"vornel/getLastChatList", Caller::Listener},
};

std::shared_ptr<ZPServerResult> callerFor(Caller caller) {
    switch (caller) {
    case Caller::Session:
        return ZPXMPP::sharedInstance().apiResultReceiver().lock();
    case Caller::Profile:
        return QV_ZPUserObject::sharedUserInstance();
    case Caller::VersionCheck:
        return QV_AppVersionUpdate::shared()->versionReply().reply();
    case Caller::Listener:
        break;
    }
    return std::make_shared<RecordingCaller>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const Request& request = kRequests[in.byte() % std::size(kRequests)];
    const std::string body(in.rest());

    fuzz::App app;
    ZPServer& server = ZPServer::sharedServer();
    const auto caller = callerFor(request.caller);
    // The request as an endpoint operation makes it, never sent: the reply
    // arrives as the transfer hands it over (the body when it is UTF-8).
    const auto connection = server.addTask(request.path, std::nullopt, caller);
    if (!connection) return 0;
    if (platform::isValidUtf8(body)) connection->responseData = body;
    server.requestSuccess(connection);
    return 0;
}
