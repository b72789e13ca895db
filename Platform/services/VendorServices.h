#pragma once

#include "HttpRequest.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace platform {

// What the vendor login components share: the address of the vendors'
// servers (the local server stack plays them; a setting, empty until the
// app sets it) and the way the vendors' answers come back into the app, as
// URLs opened in it (the app wires the opener to its URL routing). Main
// thread only.
class VendorServices {
public:
    // The base address of the vendors' endpoints, ending in "/"
    // ("http://127.0.0.1:8092/"). Empty: nothing to reach, so every
    // authorisation ends as it does without a network.
    static void setBaseUrl(std::string url);
    static std::string baseUrl();

    using UrlOpener = std::function<void(const std::string& url)>;
    // Where answer URLs go; nullptr removes it.
    static void setUrlOpener(UrlOpener opener);
    // Hands the answer URL "<scheme>://<host>?<fields>" to the opener in a
    // later task of the main loop, as the switch back from the vendor app
    // would; without an opener it is dropped (logged without the URL, which
    // carries codes and tokens).
    static void openAnswer(const std::string& scheme, const HttpFields& fields, const std::string& host = "oauth");

    using Completion = std::function<void(bool reached, const nlohmann::json& answer)>;
    // A request to the vendor endpoint at `path` below the base address: a
    // form post, or a GET with the fields as its query. `reached` is false
    // when no server answered (no base address, no connection, a time-out);
    // `answer` is the reply's JSON object, null when it sent none.
    static void post(const std::string& path, HttpFields fields, Completion done);
    static void get(const std::string& path, HttpFields fields, Completion done);

    // No address, no opener, no consent presenter, and no registration or
    // running authorisation of the vendor components.
    static void resetForTesting();
};

} // namespace platform
