/*
 * Sends the vendor components' requests and brings their answers back as URLs, with one base
 * address and one opener as shared state. post() and get() build the request and leave the check
 * for an address to startVendorRequest(); openAnswer() goes through the main loop.
 */
#include "VendorServices.h"

#include "HttpClient.h"
#include "Log.h"
#include "QQLoginComponent.h"
#include "RunLoop.h"
#include "ShareComponent.h"
#include "VendorConsent.h"
#include "WeChatComponent.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace platform {

namespace {

struct VendorLinkState {
    std::string baseUrl;
    VendorServices::UrlOpener opener;
};

VendorLinkState& vendorLink() {
    static VendorLinkState state;
    return state;
}

void startVendorRequest(HttpRequest request, const VendorServices::Completion& done) {
    if (vendorLink().baseUrl.empty()) {
        // Posted rather than called, so without an address `done` never runs inside post() or
        // get().
        RunLoop::main().post([done] { done(false, nullptr); });
        return;
    }
    HttpClient::shared().start(std::move(request), [done](const HttpResponse& response) {
        // The status code itself is not examined: an error status with a JSON object as its body
        // still counts as reached.
        if (response.error != HttpError::None || !response.hasStatus()) {
            ZPLOG_INFO("vendor: the vendor's server was not reached ({})", httpErrorName(response.error));
            return done(false, nullptr);
        }
        // With exceptions turned off, malformed text gives a discarded value, which is no object
        // and so becomes null, as an array does.
        auto answer = nlohmann::json::parse(response.body, nullptr, false);
        done(true, answer.is_object() ? answer : nlohmann::json());
    });
}

} // namespace

void VendorServices::setBaseUrl(std::string url) { vendorLink().baseUrl = std::move(url); }
std::string VendorServices::baseUrl() { return vendorLink().baseUrl; }

void VendorServices::setUrlOpener(UrlOpener opener) { vendorLink().opener = std::move(opener); }

void VendorServices::openAnswer(const std::string& scheme, const HttpFields& fields, const std::string& host) {
    RunLoop::main().post([url = scheme + "://" + host + "?" + PercentEncoding::encodeForm(fields)] {
        // Read when the task runs, not when it was posted: an opener set in between gets the URL,
        // and one removed in between does not.
        const auto opener = vendorLink().opener;
        if (!opener) {
            ZPLOG_WARN("vendor: an answer for the app was dropped, nothing opens URLs");
            return;
        }
        opener(url);
    });
}

void VendorServices::post(const std::string& path, HttpFields fields, Completion done) {
    startVendorRequest(HttpRequest::postForm(vendorLink().baseUrl + path, std::move(fields)), done);
}

void VendorServices::get(const std::string& path, HttpFields fields, Completion done) {
    startVendorRequest(HttpRequest::get(PercentEncoding::appendQuery(vendorLink().baseUrl + path, fields)), done);
}

void VendorServices::resetForTesting() {
    vendorLink() = {};
    VendorConsent::resetForTesting();
    WeChatComponent::resetForTesting();
    QQOAuth::resetForTesting();
    ShareComponent::resetForTesting();
}

} // namespace platform
