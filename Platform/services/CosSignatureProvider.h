#pragma once

#include "CosSignature.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// What a request is about, as the object-storage client tells its signer.
struct CosSignatureFields {
    std::string appId;
    std::string bucket;
    std::string objectKey;
};

// The client operation being signed ("PutObject", "GetObject", ...).
struct CosRequest {
    std::string operation;
    std::string bucket;
    std::string regionName;
};

// Called exactly once: a signature and no error, or no signature and an
// error.
using CosSignatureCompletion =
    std::function<void(const std::optional<CosSignature>& signature, const std::optional<CosError>& error)>;

// The object-storage client's request signer: the client asks it for the
// signature of each request it is about to send. Implementations may be
// called from the client's own thread and must not change shared state
// there.
class CosSignatureProvider {
public:
    virtual ~CosSignatureProvider() = default;
    virtual void signatureWithFields(const CosSignatureFields& fields, const CosRequest& request,
                                     const CosUrlRequest& urlRequest,
                                     const CosSignatureCompletion& compelete) = 0;
};

} // namespace platform
