#pragma once

// Chat uploads against the development server in this process: object
// storage turned on as a configuration that enables it leaves it, with the
// server's object store stand-in as the storage endpoint.

#include "BuildSettings.h"
#include "CosServices.h"
#include "Clock.h"
#include "CosSignature.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "RunLoop.h"
#include "DevServer.h"
#include "OBSHanderTool.h"
#include "QV_VersionManageTool.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// How the local signer signs: as the client would with the stack's key
// pair, with a secret the store does not know, or with a time window that
// has ended.
enum class OBSHanderToolSigning { Valid, WrongSecret, Expired };

// Signs when `inner` (held weakly, as the service holds its signer) does,
// with the development server's own key pair at the server's time.
class OBSHanderToolLocalSigner : public platform::CosSignatureProvider {
public:
    OBSHanderToolSigning signing = OBSHanderToolSigning::Valid;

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
                                            auto [id, secret] = dev_.objectStorageCredential();
                                            if (signing == OBSHanderToolSigning::WrongSecret) secret += "0";
                                            constexpr int64_t kValidity =
                                                platform::CosV5SignatureCreator::kDefaultValiditySeconds;
                                            int64_t start = static_cast<int64_t>(dev_.now());
                                            if (signing == OBSHanderToolSigning::Expired) start -= 2 * kValidity;
                                            signature = platform::CosV5SignatureCreator({id, secret}).signatureForRequest(
                                                urlRequest, start, start + kValidity);
                                        }
                                        done(signature, error);
                                    });
    }

private:
    const devserver::DevServer& dev_;
    std::weak_ptr<platform::CosSignatureProvider> inner_;
};

// The signer the last obsHanderToolUseLocalObjectStorage registered.
inline std::shared_ptr<OBSHanderToolLocalSigner>& obsHanderToolLocalSigner() {
    // The service holds its signer weakly; this one stays until the next registration.
    static std::shared_ptr<OBSHanderToolLocalSigner> signer;
    return signer;
}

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
    auto& localSigner = obsHanderToolLocalSigner();
    localSigner = std::make_shared<OBSHanderToolLocalSigner>(dev, std::move(signer));
    storage.signatureProvider = localSigner;
    platform::CosServices::shared().registerDefaultService(storage);
    ASSERT_TRUE(OBSHanderTool::isObjectStorageConfigured());
}

// Runs the main loop until `done`, the manual clock moving meanwhile;
// false when the patience ran out first.
inline bool obsHanderToolWaitUntil(platform::ManualClock& clock, const std::function<bool()>& done,
                                   double patienceSeconds) {
    return platform::RunLoop::main().runUntil(
        [&] {
            clock.advance(0.05);
            return done();
        },
        patienceSeconds);
}

// The body the server gives back at an address, nullopt without one.
inline std::optional<std::string> obsHanderToolFetched(const std::string& url, platform::ManualClock& clock,
                                                       double patienceSeconds) {
    std::optional<std::string> body;
    bool done = false;
    platform::HttpClient::shared().start(platform::HttpRequest::get(url), [&](const platform::HttpResponse& r) {
        if (r.isSuccess()) body = r.body;
        done = true;
    });
    EXPECT_TRUE(obsHanderToolWaitUntil(clock, [&] { return done; }, patienceSeconds));
    return body;
}
