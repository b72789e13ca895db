// The two ways messages reach the session besides the XMPP stream: the
// server-sent-events message feed of the API server, and the reply of the
// API's message sync request. Both hand dictionaries that mirror a message
// stanza to dealEventSourceMessageWithDict(); a feed event that is no JSON
// object is read as an XML message stanza instead. Nothing in the app starts
// either path yet: eventSource() makes the feed client on first use, and its
// connect() opens the stream.
//
// Message contents never reach the log: only their sizes do.

#include "ZPXMPP.h"

#include "Log.h"
#include "QVL_EventSource.h"
#include "QV_VersionManageTool.h"
#include "RunLoop.h"
#include "TextUtf8.h"
#include "XmlElement.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFeedPortSuffix = ":8095";

std::vector<std::string> splitAtColons(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        if (colon == std::string::npos) {
            pieces.push_back(text.substr(from));
            return pieces;
        }
        pieces.push_back(text.substr(from, colon - from));
        from = colon + 1;
    }
}

std::string joinWithColons(const std::vector<std::string>& pieces) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) joined += ':';
        joined += pieces[i];
    }
    return joined;
}

} // namespace

struct ZPXMPP::Feed {
    std::shared_ptr<QVL_EventSource> client;
};

std::string ZPXMPP::backUrl() {
    const auto& config = ZPServer::sharedServer().config;
    std::string address = config ? config->apiUrl : std::string();
    if (!address.empty() && address.back() == '/') address.pop_back();
    if (address.find(':') == std::string::npos) return address;
    // "scheme://host:port" loses its port, and so does "host:port"; a
    // "scheme://host" stays as it is.
    std::vector<std::string> pieces = splitAtColons(address);
    const std::string lower = platform::asciiLowercase(address);
    const bool hasScheme = lower.starts_with("http://") || lower.starts_with("https://");
    if (!hasScheme || pieces.size() > 2) pieces.pop_back();
    return joinWithColons(pieces);
}

QVL_EventSource& ZPXMPP::eventSource() {
    if (!feed_) feed_ = std::make_shared<Feed>();
    if (feed_->client) return *feed_->client;

    auto client = QVL_EventSource::create();
    const auto& token = ZPServer::sharedServer().access_token;
    client->creatEventSourceWithHostUid(backUrl() + kFeedPortSuffix, token.value_or(std::string()));
    // The feed state goes with the session: an event that is still on its
    // way to the main loop then finds nobody and is dropped.
    std::weak_ptr<Feed> alive = feed_;
    client->onMessage([this, alive](std::optional<std::string>, std::optional<std::string>,
                                    std::optional<std::string> data) {
        if (!data) {
            ZPLOG_DEBUG("message feed: an event without data; nothing to dispatch");
            return;
        }
        platform::RunLoop::main().post([this, alive, data = std::move(*data)] {
            if (alive.expired()) return;
            onEventSourceMessage(data);
        });
    });
    feed_->client = std::move(client);
    return *feed_->client;
}

void ZPXMPP::onEventSourceMessage(const std::string& data) {
    // The server's own answers to the feed's requests.
    if (data == "ok" || data == "fail") return;

    const nlohmann::json dict = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (dict.is_object() && !dict.empty()) {
        dealEventSourceMessageWithDict(dict);
        return;
    }
    // Anything else is a message stanza as the stream would carry it. The
    // element parser refuses document type declarations, so no entity the
    // text declares is ever expanded.
    auto stanza = platform::XmlElement::parse(data);
    if (!stanza) {
        ZPLOG_WARN("message feed: an event of {} bytes is neither a JSON object nor an XML element; dropped",
                   data.size());
        return;
    }
    didReceiveMessage(*stanza);
}

void ZPXMPP::didReceiveSyncReply(const nlohmann::json& data) {
    if (!data.is_array()) {
        ZPLOG_WARN("messages/sync: the reply holds no list of messages; nothing dispatched");
        return;
    }
    // The whole reply is stored as one batch.
    beginReceiveBatch();
    for (const auto& element : data) {
        if (!element.is_string()) {
            ZPLOG_WARN("messages/sync: an element that is no text; dropped");
            continue;
        }
        const auto& text = element.get_ref<const std::string&>();
        const nlohmann::json dict = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!dict.is_object()) {
            ZPLOG_WARN("messages/sync: an element of {} bytes is no JSON object; dropped", text.size());
            continue;
        }
        dealEventSourceMessageWithDict(dict);
    }
    endReceiveBatch();
}
