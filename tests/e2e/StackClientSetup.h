#pragma once

// The client side of a screen test against the local stack: this process's
// settings pointed at the stack (its API key, the chat server's certificate
// authority, a loopback reachability probe) and the StackClient that signs
// in there, with the stack's configuration already applied.

#include "BuildSettings.h"
#include "LocalStack.h"
#include "StackClient.h"

#include <memory>

namespace platform {
class ManualClock;
}

// Null when the stack's configuration could not be fetched.
inline std::unique_ptr<StackClient> makeStackClient(LocalStack& stack, std::shared_ptr<platform::ManualClock> clock) {
    auto& settings = BuildSettings::shared();
    settings.set("apiKey", stack.api().options().apiKey);
    settings.set("xmppCaFile", stack.caFile());
    settings.set("reachabilityProbeHost", "127.0.0.1");
    auto client = std::make_unique<StackClient>(std::move(clock));
    if (!client->fetchConfig(stack.configUrl()).ok()) return nullptr;
    return client;
}
