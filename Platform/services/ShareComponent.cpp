#include "ShareComponent.h"

#include <map>

namespace platform {

namespace {

std::map<int, ShareComponent::Registration>& shareRegistrations() {
    static std::map<int, ShareComponent::Registration> registrations;
    return registrations;
}

} // namespace

void ShareComponent::setPlatform(int platform, const std::string& appKey, const std::string& appSecret,
                                 const std::string& redirectUrl) {
    (void)appSecret;
    shareRegistrations()[platform] = {appKey, redirectUrl};
}

std::optional<ShareComponent::Registration> ShareComponent::registration(int platform) {
    const auto& registrations = shareRegistrations();
    const auto it = registrations.find(platform);
    if (it == registrations.end()) return std::nullopt;
    return it->second;
}

void ShareComponent::resetForTesting() { shareRegistrations().clear(); }

} // namespace platform
