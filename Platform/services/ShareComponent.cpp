/*
 * Keeps the platform registrations and the current share screen in function-local statics, and
 * passes each share to that screen. share() wraps the caller's completion, so the screen may
 * answer at any moment, even after being replaced. Registrations are stored for lookup and play no
 * part in sharing.
 */
#include "ShareComponent.h"

#include "Log.h"
#include "RunLoop.h"

#include <map>
#include <memory>

namespace platform {

namespace {

std::map<int, ShareComponent::Registration>& shareRegistrations() {
    static std::map<int, ShareComponent::Registration> registrations;
    return registrations;
}

ShareComponent::ShareScreen& shareScreenSlot() {
    static ShareComponent::ShareScreen screen;
    return screen;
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

void ShareComponent::setShareScreen(ShareScreen screen) { shareScreenSlot() = std::move(screen); }

bool ShareComponent::hasShareScreen() { return static_cast<bool>(shareScreenSlot()); }

void ShareComponent::share(const ShareRequest& request, ShareCompletion completion) {
    // The answer reaches the sharer once and on a turn of its own, however
    // the screen answers.
    auto pending = std::make_shared<ShareCompletion>(std::move(completion));
    // Copies of this function share one `pending`, so the first answer through any copy empties it
    // for all the others.
    ShareCompletion answer = [pending](ShareResult result, const std::string& error) {
        if (!*pending) return;
        // A moved-from std::function is in an unspecified state, so it is also set to null for the
        // check above.
        auto done = std::move(*pending);
        *pending = nullptr;
        RunLoop::main().post([done = std::move(done), result, error] {
            if (done) done(result, error);
        });
    };
    // A copy, so the screen may replace or clear the slot while it is running.
    const ShareScreen screen = shareScreenSlot();
    if (!screen) {
        ZPLOG_INFO("share: no share screen on this machine");
        answer(ShareResult::Failed, "no share screen");
        return;
    }
    screen(request, std::move(answer));
}

void ShareComponent::resetForTesting() {
    shareRegistrations().clear();
    shareScreenSlot() = nullptr;
}

} // namespace platform
