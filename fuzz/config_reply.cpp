// The configuration reply: the data of a "config" reply applied to the
// server configuration, and the storage credential it carries unwrapped as
// signing does.

#include "FuzzApp.h"

#include "QV_VersionManageTool.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::App app;
    const auto reply = nlohmann::json::parse(fuzz::asText(data, size), nullptr, false);
    if (reply.is_discarded()) return 0;
    auto& config = *ZPServer::sharedServer().config;
    config.didReceive(reply);
    for (const auto* wrapped : {&config.accessKeyId, &config.accessSecretKey})
        (void)QV_VersionManageTool::unwrapStorageCredential(QV_VersionManageTool::textOf(*wrapped));
    return 0;
}
