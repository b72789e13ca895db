#pragma once

#include "ApiCall.h"

#include <optional>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

// The web pages' block list ("user/checkReportUrl") and the stack's sample
// web pages (WebPages.cpp).
//
// The block list holds addresses exactly as they are given: the check
// refuses an address only when that very text is listed. The stack command
// "block-url" (field "url") adds one; "unblock-url" takes one out.
void openWebPages(platform::Database& db);
void addWebPageEndpoints(EndpointTable& table);
void addWebPageCommands(EndpointTable& table);

// The host of the web-login links of the sample pages: the client's
// default setting "webAuthLinkHost" (Resources/settings.json).
inline constexpr const char* kWebSampleAuthHost = "webauth";
// Where the sample pages lie under the server's base address.
inline constexpr const char* kWebSamplePrefix = "samples/web/";

// A sample page served on loopback, for a GET of `path` (no leading "/"),
// with the server's base address ("http://127.0.0.1:8092/") and the app id
// and callback of the web-login link (the first partner app's, if any).
struct WebSamplePage {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string location; // a redirect's target
};
std::optional<WebSamplePage> webSamplePage(const std::string& path, const std::string& baseUrl,
                                           const std::string& authAppId, const std::string& authCallback);

} // namespace devserver
