#pragma once

#include "ZIDadaOperationDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Turns an indirect image address (one that names an image without being
// its download address) into the image's real address. The indirect
// address is fetched without following redirects (17 s at most):
//   - a redirect (3xx) with a Location: the Location, resolved against the
//     indirect address;
//   - a 2xx reply of an image type ("image/..."): the indirect address is
//     itself the image's address (the transfer stops at the headers);
//   - another 2xx reply: its body, at most kMaxBodyBytes, either a JSON
//     object with a "url" text (at its top or in its "data" object) or the
//     address as plain text, resolved against the indirect address;
// the result must be an http or https URL. Anything else fails: status 400
// or more, a redirect without a Location, or a body that names no address
// (code = the status, "ZP_ImageIsNull"); a failed transfer (code 1,
// "ZP_ImageDownloadFiled").
//
// Requests for an address already being resolved share its answer. Main
// thread only; answers arrive on the main loop, never inside the call.
class ZIDadaRequest {
public:
    // The real address, or an empty one with the error.
    using ResolveBlock = std::function<void(const std::string& realUrl, const std::optional<ZIDadaError>& error)>;

    static constexpr double kTimeout = 17.0;
    static constexpr size_t kMaxBodyBytes = 16 * 1024;

    // The shared resolver, created on first use.
    static ZIDadaRequest& newIntance();

    // Resolves the indirect address; `complete` runs once (an address that
    // is no http or https URL fails with code 0, "ZP_ContionCreatFiled").
    // The number names the request for cancel().
    uint64_t getBitmapURL(const std::string& indirectUrl, ResolveBlock complete);
    // Forgets the request: its callback is not called. The transfer stops
    // when no other request waits for the same address.
    void cancel(uint64_t request);
    // Whether an address is being resolved.
    bool isResolving(const std::string& indirectUrl) const;

    ZIDadaRequest();
    ~ZIDadaRequest();
    ZIDadaRequest(const ZIDadaRequest&) = delete;
    ZIDadaRequest& operator=(const ZIDadaRequest&) = delete;

    // Stops every transfer and forgets the shared resolver.
    static void resetForTesting();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};
