/*
 * Holds the process-wide object-storage set-ups and passes signing requests on to the signer of
 * the default service. One mutex guards both configurations and their counters, and readers get
 * copies, so nothing they hold changes under a later registration. The transfer manager's
 * configuration is only stored and handed back here; signing looks at the default service alone.
 */
#include "CosServices.h"

#include "Log.h"

namespace platform {

CosServices& CosServices::shared() {
    // Allocated once and never deleted, so code still running during static destruction can use
    // it.
    static CosServices* instance = new CosServices();
    return *instance;
}

void CosServices::resetForTesting() {
    auto& s = shared();
    std::lock_guard lock(s.mutex_);
    s.service_.reset();
    s.transferManager_.reset();
    s.serviceRegistrations_ = 0;
    s.transferManagerRegistrations_ = 0;
}

void CosServices::registerDefaultService(const CosServiceConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    service_ = configuration;
    ++serviceRegistrations_;
    ZPLOG_INFO("object storage: default service registered (region {})",
               configuration.endpoint.regionName);
}

void CosServices::registerDefaultTransferManager(const CosServiceConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    transferManager_ = configuration;
    ++transferManagerRegistrations_;
}

std::optional<CosServiceConfiguration> CosServices::defaultService() const {
    std::lock_guard lock(mutex_);
    return service_;
}

std::optional<CosServiceConfiguration> CosServices::defaultTransferManager() const {
    std::lock_guard lock(mutex_);
    return transferManager_;
}

int CosServices::defaultServiceRegistrations() const {
    std::lock_guard lock(mutex_);
    return serviceRegistrations_;
}

int CosServices::defaultTransferManagerRegistrations() const {
    std::lock_guard lock(mutex_);
    return transferManagerRegistrations_;
}

void CosServices::requestSignature(const CosSignatureFields& fields, const CosRequest& request,
                                   const CosUrlRequest& urlRequest,
                                   const CosSignatureCompletion& completion) const {
    std::shared_ptr<CosSignatureProvider> provider;
    // Kept apart from the provider pointer, so that a missing registration and a signer that no
    // longer exists get different error codes.
    bool registered = false;
    {
        std::lock_guard lock(mutex_);
        if (service_) {
            registered = true;
            // The shared pointer taken here keeps the signer alive through the call below, even if
            // its owner lets go of it meanwhile.
            provider = service_->signatureProvider.lock();
        }
    }
    if (!registered) {
        if (completion) completion(std::nullopt, CosError{CosError::kNotRegistered, "no object storage service is registered"});
        return;
    }
    if (!provider) {
        if (completion) completion(std::nullopt, CosError{CosError::kNoSignatureProvider, "the object storage signer is gone"});
        return;
    }
    // Runs after the lock is released, as do the error completions above: the mutex is not
    // recursive, so a signer or completion that calls back into this registry would otherwise
    // deadlock.
    provider->signatureWithFields(fields, request, urlRequest, completion);
}

} // namespace platform
