#pragma once

#include "CosSignatureProvider.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Where a bucket's service lives: its region ("ap-guangzhou").
struct CosEndpoint {
    std::string regionName;
    bool useHttps = true;
};

// One object-storage service set-up: the application id, the endpoint, and
// the signer of its requests (held weakly: the signer is owned elsewhere).
struct CosServiceConfiguration {
    std::string appId;
    CosEndpoint endpoint;
    std::weak_ptr<CosSignatureProvider> signatureProvider;
};

// The object-storage client's registry: the default service (plain
// requests) and the default transfer manager (uploads and downloads), each
// built from a service configuration. Registering again replaces the
// previous one. Thread-safe.
class CosServices {
public:
    static CosServices& shared();
    // Forgets both registrations and their counts.
    static void resetForTesting();

    void registerDefaultService(const CosServiceConfiguration& configuration);
    void registerDefaultTransferManager(const CosServiceConfiguration& configuration);

    // The configuration last registered, if any.
    std::optional<CosServiceConfiguration> defaultService() const;
    std::optional<CosServiceConfiguration> defaultTransferManager() const;
    // How many times each was registered since start (or the last reset).
    int defaultServiceRegistrations() const;
    int defaultTransferManagerRegistrations() const;

    // Asks the default service's signer for the signature of a request. The
    // completion gets an error when no service is registered or its signer
    // is gone.
    void requestSignature(const CosSignatureFields& fields, const CosRequest& request,
                          const CosUrlRequest& urlRequest, const CosSignatureCompletion& completion) const;

    CosServices(const CosServices&) = delete;
    CosServices& operator=(const CosServices&) = delete;

private:
    CosServices() = default;

    mutable std::mutex mutex_;
    std::optional<CosServiceConfiguration> service_;
    std::optional<CosServiceConfiguration> transferManager_;
    int serviceRegistrations_ = 0;
    int transferManagerRegistrations_ = 0;
};

} // namespace platform
