#pragma once

// Chat uploads against the development server in this process: object
// storage turned on as a configuration that enables it leaves it, with the
// server's object store stand-in as the storage endpoint.

#include "BuildSettings.h"
#include "CosServices.h"
#include "CosSignature.h"
#include "DevServer.h"
#include "OBSHanderTool.h"
#include "QV_VersionManageTool.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <memory>

// Signs when `inner` (held weakly, as the service holds its signer) does,
// with the development server's own key pair at the server's time.
class OBSHanderToolLocalSigner : public platform::CosSignatureProvider {
public:
    OBSHanderToolLocalSigner(const devserver::DevServer& dev, std::shared_ptr<platform::CosSignatureProvider> inner)
        : dev_(dev), inner_(std::move(inner)) {}
    void signatureWithFields(const platform::CosSignatureFields& fields, const platform::CosRequest& request,
                             const platform::CosUrlRequest& urlRequest,
                             const platform::CosSignatureCompletion& done) override {
        const auto inner = inner_.lock();
        if (!inner) {
            done(std::nullopt, platform::CosError{platform::CosError::kNoSignatureProvider, "the test's signer is gone"});
            return;
        }
        inner->signatureWithFields(fields, request, urlRequest,
                                    [this, urlRequest, done](std::optional<platform::CosSignature> signature,
                                                             std::optional<platform::CosError> error) {
                                        if (signature) {
                                            const auto [id, secret] = dev_.objectStorageCredential();
                                            const auto start = static_cast<int64_t>(dev_.now());
                                            signature = platform::CosV5SignatureCreator({id, secret}).signatureForRequest(
                                                urlRequest, start,
                                                start + platform::CosV5SignatureCreator::kDefaultValiditySeconds);
                                        }
                                        done(signature, error);
                                    });
    }

private:
    const devserver::DevServer& dev_;
    std::weak_ptr<platform::CosSignatureProvider> inner_;
};

inline void obsHanderToolUseLocalObjectStorage(const devserver::DevServer& dev,
                                               std::shared_ptr<platform::CosSignatureProvider> signer) {
    auto& config = *ZPServer::sharedServer().config;
    config.isOpenOSStatus = 1;
    config.osType = "2";
    config.bucketName = devserver::kObjectStorageBucket;
    config.location = devserver::kObjectStorageRegion;
    BuildSettings::shared().set("objectStorageEndpoint", dev.objectStorageUrl());
    platform::CosServiceConfiguration storage;
    storage.appId = "local";
    storage.endpoint.regionName = devserver::kObjectStorageRegion;
    // The service holds its signer weakly; this one stays until the next registration.
    static std::shared_ptr<platform::CosSignatureProvider> localSigner;
    localSigner = std::make_shared<OBSHanderToolLocalSigner>(dev, std::move(signer));
    storage.signatureProvider = localSigner;
    platform::CosServices::shared().registerDefaultService(storage);
    ASSERT_TRUE(OBSHanderTool::isObjectStorageConfigured());
}
