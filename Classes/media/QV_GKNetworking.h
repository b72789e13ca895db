#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

// The request wrapper of the outside video-recommendation service
// (QV_GKDYVideoViewModel_QV). Every value that would name a client to that
// service -- its address, the client, version, system, brand and model
// fields, and its device identity and signature values -- is a setting,
// empty by default: an empty value is not sent, and with no address
// nothing is requested at all (the failure callback hears why). Nothing in
// the app sets them. Main thread only.
class QV_GKNetworking {
public:
    // The service's settings. `address` is the base the list path is put
    // on (scheme, host, port).
    struct Settings {
        std::string address;
        // The list request's signature values.
        std::string dl;
        std::string sign;
        // The 13-digit millisecond time sent as "_timestamp" and "timestamp".
        std::string timestamp;
        // The client fields ("_client_type", "_client_version", "_os_version",
        // "brand", "brand_type", "model", "from", "subapp_type").
        std::string clientType;
        std::string clientVersion;
        std::string osVersion;
        std::string brand;
        std::string brandType;
        std::string model;
        std::string from;
        std::string subappType;
        // The device identity: one value for "_phone_imei", "_phone_newimei"
        // and "cuid"; then "diuc", "nani_idfa", "z_id", "tbs".
        std::string phoneImei;
        std::string diuc;
        std::string naniIdfa;
        std::string zId;
        std::string tbs;
    };
    static Settings& settings();
    static void resetForTesting();

    enum class RequestType { Get = 0, Post = 1 };
    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    // The reply kinds taken as a parsed reply.
    static bool acceptsContentType(const std::string& contentType);
    // The caller's parameters with the set client fields put over them.
    static nlohmann::json withClientParams(const nlohmann::json& params);

    static void get(const std::string& url, const nlohmann::json& params, Success success, Failure failure);
    static void post(const std::string& url, const nlohmann::json& params, Success success, Failure failure);
    // A form-encoded request (GET: in the query); success hears the parsed
    // JSON reply, failure the transport error, an HTTP status, a reply of
    // another kind or one that is no JSON.
    static void requestWithType(RequestType type, const std::string& url, const nlohmann::json& params,
                                Success success, Failure failure);
};
