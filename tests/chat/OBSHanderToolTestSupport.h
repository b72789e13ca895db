#pragma once

// Chat uploads against the development server in this process: object
// storage turned on as a configuration that enables it leaves it, with the
// server's object store stand-in as the storage endpoint.

#include "BuildSettings.h"
#include "CosServices.h"
#include "DevServer.h"
#include "OBSHanderTool.h"
#include "QV_VersionManageTool.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <memory>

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
    storage.signatureProvider = std::move(signer);
    platform::CosServices::shared().registerDefaultService(storage);
    ASSERT_TRUE(OBSHanderTool::isObjectStorageConfigured());
}
