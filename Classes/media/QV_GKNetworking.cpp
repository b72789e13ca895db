/*
 * Sends requests to one outside service and turns each answer into parsed JSON or an error text.
 * get and post both lead to requestWithType, which lays the client fields over the caller's
 * parameters, writes them all as text fields, starts the request and sorts the reply. The fields
 * come from one shared settings object that is read while the request is built, so it must be
 * filled in before the call.
 */
#include "QV_GKNetworking.h"

#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Log.h"
#include "PercentEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

QV_GKNetworking::Settings& gkNetworkingSettings() {
    static QV_GKNetworking::Settings settings;
    return settings;
}

// Strings go out bare, since dump() would put quotes round them. Null keeps its key with an empty
// value; anything else goes as JSON text, so the number 20 becomes 20 and a list becomes [1,2].
std::string gkNetworkingFieldText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

} // namespace

QV_GKNetworking::Settings& QV_GKNetworking::settings() { return gkNetworkingSettings(); }

// Assigns over the one object, so references already handed out by settings() stay valid and see
// the cleared values.
void QV_GKNetworking::resetForTesting() { gkNetworkingSettings() = Settings{}; }

bool QV_GKNetworking::acceptsContentType(const std::string& contentType) {
    // Without a ';' find gives npos and substr takes the whole text. "Text/HTML; charset=utf-8"
    // ends up as "text/html"; an empty type is refused.
    std::string kind = contentType.substr(0, contentType.find(';'));
    kind.erase(std::remove_if(kind.begin(), kind.end(), [](unsigned char c) { return std::isspace(c); }), kind.end());
    std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<const char*, 5> kAccepted = {"application/json", "text/html", "text/json",
                                                            "text/javascript", "application/x-javascript"};
    return std::find(kAccepted.begin(), kAccepted.end(), kind) != kAccepted.end();
}

nlohmann::json QV_GKNetworking::withClientParams(const nlohmann::json& params) {
    // Anything but an object is replaced by an empty one, because writing by key into an array or
    // a number throws.
    nlohmann::json all = params.is_object() ? params : nlohmann::json::object();
    const Settings& s = settings();
    const std::pair<const char*, const std::string*> fields[] = {
        {"_client_type", &s.clientType}, {"_client_version", &s.clientVersion}, {"_os_version", &s.osVersion},
        {"brand", &s.brand},             {"brand_type", &s.brandType},          {"model", &s.model},
        {"from", &s.from},               {"subapp_type", &s.subappType},        {"_phone_imei", &s.phoneImei},
        {"_phone_newimei", &s.phoneImei}, {"cuid", &s.phoneImei},               {"diuc", &s.diuc},
        {"nani_idfa", &s.naniIdfa},      {"z_id", &s.zId},                      {"tbs", &s.tbs},
    };
    // A set field replaces the caller's value under the same key; an empty one leaves it standing.
    for (const auto& [key, value] : fields)
        if (!value->empty()) all[key] = *value;
    return all;
}

void QV_GKNetworking::get(const std::string& url, const nlohmann::json& params, Success success, Failure failure) {
    requestWithType(RequestType::Get, url, params, std::move(success), std::move(failure));
}

void QV_GKNetworking::post(const std::string& url, const nlohmann::json& params, Success success, Failure failure) {
    requestWithType(RequestType::Post, url, params, std::move(success), std::move(failure));
}

void QV_GKNetworking::requestWithType(RequestType type, const std::string& url, const nlohmann::json& params,
                                      Success success, Failure failure) {
    platform::HttpFields fields;
    const nlohmann::json all = withClientParams(params);
    // The merged object needs a name of its own: items() only refers to it, so looping over a
    // temporary would read a destroyed object.
    for (const auto& [key, value] : all.items()) fields.emplace_back(key, gkNetworkingFieldText(value));
    platform::HttpRequest request = type == RequestType::Post
                                        ? platform::HttpRequest::postForm(url, fields)
                                        : platform::HttpRequest::get(platform::PercentEncoding::appendQuery(url, fields));
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    platform::HttpClient::shared().start(
        std::move(request), [success = std::move(success), failure = std::move(failure)](const platform::HttpResponse& r) {
            std::string error;
            nlohmann::json reply;
            if (r.error != platform::HttpError::None) {
                // The test further down takes a non-empty text as the sign of failure, so an empty
                // message is replaced by the error's name.
                error = r.errorMessage.empty() ? platform::httpErrorName(r.error) : r.errorMessage;
            } else if (!r.isSuccess()) {
                error = "HTTP " + std::to_string(r.status);
            } else if (!acceptsContentType(r.contentType())) {
                error = "a reply of kind \"" + r.contentType() + "\"";
            } else {
                // The false argument turns a parse exception into a discarded value, which becomes
                // an error text like the other failures.
                reply = nlohmann::json::parse(r.body, nullptr, false);
                if (reply.is_discarded()) error = "a reply that is no JSON";
            }
            if (!error.empty()) {
                ZPLOG_WARN("outside video list: the request failed: {}", error);
                if (failure) failure(error);
                return;
            }
            if (success) success(reply);
        });
}
