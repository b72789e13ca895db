// The resolver of indirect image addresses (how an answer is read is told in
// ZIDadaRequest.h). The downloader (ZIDadaImageDownloader.cpp) downloads
// what it answers.

#include "ZIDadaRequest.h"

#include "HttpClient.h"
#include "Log.h"
#include "RunLoop.h"
#include "SharedSlot.h"
#include "TextUtf8.h"
#include "Url.h"
#include "ZIDadaImageDownloaderOperation.h"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace zidada_resolve {

using Op = ZIDadaImageDownloaderOperation;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The address a reference names, resolved against the indirect address;
// empty unless it is an http or https URL.
std::string resolvedAddress(const std::string& base, const std::string& reference) {
    // Blanks inside the text rule it out as an address. Without this check a plain sentence such
    // as "not found" could be resolved as a relative path and pass for an image address.
    if (reference.empty() || reference.find_first_of(" \t\r\n") != std::string::npos) return {};
    const auto parsedBase = platform::Url::parse(base);
    if (!parsedBase) return {};
    const auto resolved = parsedBase->resolve(reference);
    if (!resolved) return {};
    std::string address = resolved->string();
    // Checked after resolving, because an absolute reference brings its own scheme: "/img/a.png"
    // keeps the scheme and host of the base, while an "ftp:" reference replaces them and is turned
    // down.
    return Op::isFetchableURL(address) ? address : std::string();
}

// The address a 2xx body names: a JSON object's "url" (or its "data"
// object's), else the body as plain text.
std::string addressInBody(const std::string& base, std::string_view body) {
    const std::string text = trimmed(body);
    if (text.empty()) return {};
    if (text.front() == '{') {
        // The last argument turns exceptions off: text that doesn't parse gives a discarded value,
        // which is no object. Broken JSON therefore names no address and isn't tried as plain
        // text.
        const auto json = nlohmann::json::parse(text, nullptr, false);
        if (!json.is_object()) return {};
        // The outer object comes first, and the first "url" that is a string decides, even when it
        // resolves to nothing. With {"url": 5, "data": {"url": "/a.png"}} the number is passed
        // over and "/a.png" is used. The contains() test is needed because [] on a const object
        // requires the key to exist.
        for (const auto* holder : {&json, json.contains("data") ? &json["data"] : nullptr}) {
            if (holder && holder->is_object() && holder->contains("url") && (*holder)["url"].is_string())
                return resolvedAddress(base, (*holder)["url"].get<std::string>());
        }
        return {};
    }
    return resolvedAddress(base, text);
}

bool isImageType(const std::string& contentType) {
    // A test of the prefix only, so the case and any parameters after the type don't matter:
    // "Image/PNG; q=1" counts as an image.
    return platform::asciiLowercase(trimmed(contentType)).rfind("image/", 0) == 0;
}

} // namespace zidada_resolve

// Keeps one entry per address, with one transfer and everyone who waits for it. An entry leaves
// the map through answer() when there is a result, or through ZIDadaRequest::cancel() when nobody
// waits any more. The transfer's handlers hold only a weak pointer, so they don't keep the
// resolver alive.
struct ZIDadaRequest::Impl : std::enable_shared_from_this<ZIDadaRequest::Impl> {
    using Op = zidada_resolve::Op;

    struct Waiting {
        uint64_t id = 0;
        ResolveBlock complete;
    };
    // One address being resolved, and who waits for it.
    struct Pending {
        // The id of the request that opened this entry. An address can be cancelled and asked for
        // again: an event of the old transfer with serial 3 then finds an entry with serial 7 and
        // is ignored.
        uint64_t serial = 0;
        platform::HttpRequestId transfer = 0;
        long status = 0;
        std::string body;
        std::vector<Waiting> callBackBlocks;
    };
    std::map<std::string, Pending> pending;
    uint64_t nextId = 1;

    // The pointer holds until the entry is erased. answer() and fail() erase it, so the handlers
    // must not touch the entry after calling either.
    Pending* current(const std::string& url, uint64_t serial) {
        const auto it = pending.find(url);
        return it != pending.end() && it->second.serial == serial ? &it->second : nullptr;
    }

    // Ends the resolution of the address and tells everyone who waits.
    void answer(const std::string& url, const std::string& realUrl, const std::optional<ZIDadaError>& error) {
        const auto it = pending.find(url);
        if (it == pending.end()) return;
        // Taken out of the map before anyone is told, so a completion may ask for the same address
        // again, which opens a new entry, or cancel another request, without disturbing the loop
        // below.
        Pending done = std::move(it->second);
        pending.erase(it);
        // Still set when the headers or an overlong body decided the answer; the rest of the reply
        // isn't needed then.
        if (done.transfer) platform::HttpClient::shared().cancel(done.transfer);
        for (auto& waiting : done.callBackBlocks)
            if (waiting.complete) waiting.complete(realUrl, error);
    }

    void fail(const std::string& url, int64_t code, const char* key) {
        answer(url, {}, Op::errorWithKey(code, key));
    }

    void start(const std::string& url, Pending& entry) {
        platform::HttpRequest request = platform::HttpRequest::get(url);
        request.timeout = kTimeout;
        // A redirect is itself an answer: didReceiveResponse() reads the target from "Location".
        // Followed here, it would fetch the picture instead of naming it.
        request.followRedirects = false;
        std::weak_ptr<Impl> weak = weak_from_this();
        const uint64_t serial = entry.serial;
        platform::HttpHandlers handlers;
        handlers.onResponse = [weak, url, serial](const platform::HttpResponse& response) {
            if (auto self = weak.lock()) self->didReceiveResponse(url, serial, response);
        };
        handlers.onData = [weak, url, serial](std::string_view chunk) {
            if (auto self = weak.lock()) self->didReceiveData(url, serial, chunk);
        };
        handlers.onComplete = [weak, url, serial](const platform::HttpResponse& response) {
            if (auto self = weak.lock()) self->didFinish(url, serial, response);
        };
        entry.transfer = platform::HttpClient::shared().start(std::move(request), std::move(handlers));
    }

    // Settles what the headers alone can tell: a redirect, a refusal, or a reply that is the image
    // itself. Any other reply leaves the entry open, and its body is collected for didFinish(). A
    // redirect status without a usable "Location" fails with that status as its code.
    void didReceiveResponse(const std::string& url, uint64_t serial, const platform::HttpResponse& response) {
        Pending* entry = current(url, serial);
        if (!entry) return;
        entry->status = response.status;
        if (response.status >= 300 && response.status < 400) {
            const std::string real = zidada_resolve::resolvedAddress(url, response.headers.value("Location"));
            if (real.empty())
                fail(url, response.status, "ZP_ImageIsNull");
            else
                answer(url, real, std::nullopt);
        } else if (response.status >= 400) {
            fail(url, response.status, "ZP_ImageIsNull");
        } else if (platform::HttpResponse::isSuccessStatus(response.status) &&
                   zidada_resolve::isImageType(response.contentType())) {
            answer(url, url, std::nullopt); // the address is the image's own
        }
    }

    void didReceiveData(const std::string& url, uint64_t serial, std::string_view chunk) {
        Pending* entry = current(url, serial);
        if (!entry) return;
        // Tested before the chunk is added, so the stored body never exceeds the limit. The code
        // reported is the status of the reply, which can well be 200.
        if (entry->body.size() + chunk.size() > kMaxBodyBytes) {
            ZPLOG_INFO("indirect image address: the reply is too long to name an address");
            fail(url, entry->status, "ZP_ImageIsNull");
            return;
        }
        entry->body.append(chunk);
    }

    void didFinish(const std::string& url, uint64_t serial, const platform::HttpResponse& response) {
        Pending* entry = current(url, serial);
        if (!entry) return;
        // The transfer has ended by itself; with 0 here answer() doesn't try to cancel it.
        entry->transfer = 0;
        if (response.error != platform::HttpError::None) {
            ZPLOG_INFO("indirect image address: the request failed ({})", platform::httpErrorName(response.error));
            fail(url, 1, "ZP_ImageDownloadFiled");
            return;
        }
        const std::string real = platform::HttpResponse::isSuccessStatus(response.status)
                                     ? zidada_resolve::addressInBody(url, entry->body)
                                     : std::string();
        if (real.empty()) {
            ZPLOG_INFO("indirect image address: the reply names no image address (HTTP {})", response.status);
            fail(url, response.status, "ZP_ImageIsNull");
            return;
        }
        answer(url, real, std::nullopt);
    }
};

ZIDadaRequest::ZIDadaRequest() : impl_(std::make_shared<Impl>()) {}

// Stops the transfers without telling those who wait: their completions are dropped uncalled.
ZIDadaRequest::~ZIDadaRequest() {
    for (const auto& [url, entry] : impl_->pending)
        if (entry.transfer) platform::HttpClient::shared().cancel(entry.transfer);
}

ZIDadaRequest& ZIDadaRequest::newIntance() {
    auto& slot = platform::sharedSlot<ZIDadaRequest>();
    if (!slot) slot = std::make_shared<ZIDadaRequest>();
    return *slot;
}

void ZIDadaRequest::resetForTesting() { platform::sharedSlot<ZIDadaRequest>().reset(); }

uint64_t ZIDadaRequest::getBitmapURL(const std::string& indirectUrl, ResolveBlock complete) {
    const uint64_t id = impl_->nextId++;
    // Has to be read before the [] below, which inserts the entry. Only the request that opens an
    // entry starts a transfer; later ones for the same address just join its list and share the
    // answer.
    const bool fresh = impl_->pending.count(indirectUrl) == 0;
    Impl::Pending& entry = impl_->pending[indirectUrl];
    entry.callBackBlocks.push_back({id, std::move(complete)});
    if (!fresh) return id;
    entry.serial = id;
    if (!ZIDadaImageDownloaderOperation::isFetchableURL(indirectUrl)) {
        // Answered from the loop, like every other answer.
        std::weak_ptr<Impl> weak = impl_;
        // The caller thus has its id before the completion runs and can still cancel. The check by
        // id finds nothing if everyone cancelled meanwhile; if others joined, the entry is still
        // there and they get the error.
        platform::RunLoop::main().post([weak, indirectUrl, id] {
            if (auto impl = weak.lock(); impl && impl->current(indirectUrl, id))
                impl->fail(indirectUrl, 0, "ZP_ContionCreatFiled");
        });
        return id;
    }
    impl_->start(indirectUrl, entry);
    return id;
}

// Drops one requester, whose completion then never runs; the others keep waiting, and the transfer
// stops only with the last of them. An id that is unknown or already answered changes nothing.
void ZIDadaRequest::cancel(uint64_t request) {
    for (auto it = impl_->pending.begin(); it != impl_->pending.end(); ++it) {
        auto& waiting = it->second.callBackBlocks;
        const auto found =
            std::find_if(waiting.begin(), waiting.end(), [&](const Impl::Waiting& w) { return w.id == request; });
        if (found == waiting.end()) continue;
        waiting.erase(found);
        if (waiting.empty()) {
            if (it->second.transfer) platform::HttpClient::shared().cancel(it->second.transfer);
            // Erasing invalidates the iterator, so the loop must not go on from here; the return
            // below sees to that.
            impl_->pending.erase(it);
        }
        return;
    }
}

bool ZIDadaRequest::isResolving(const std::string& indirectUrl) const { return impl_->pending.count(indirectUrl) > 0; }
