/*
 * Keeps the device's location settings, the prompt presenter and the live managers in one
 * process-wide state. A permission request reaches the presenter through presentPrompt(); the
 * prompt's answer is stored in the privacy settings first and then passed to the managers. A start
 * posts deliverUpdate(), which reports a fix or a failure, or waits for that answer. Posted work
 * holds weak pointers, so a manager destroyed in the meantime gets no report.
 */
#include "LocationService.h"

#include "Clock.h"
#include "Log.h"
#include "PrivacySettings.h"
#include "RunLoop.h"

#include <algorithm>

namespace platform {

namespace {

struct LocationDeviceState {
    LocationDeviceSettings settings;
    LocationService::PromptPresenter presenter;
    // Weak, so the prompt belongs to whoever shows it: once they drop it, even unanswered, a new
    // request can present another.
    std::weak_ptr<LocationAuthorizationPrompt> openPrompt;
    // Every live manager, to hear the prompt's answer.
    std::vector<LocationManager*> managers;
};

// Never freed, so a manager destroyed during exit can still take itself off the list.
LocationDeviceState& locationDevice() {
    static auto* state = new LocationDeviceState();
    return *state;
}

// What a person can choose in the prompt; Restricted is accepted only as a kept or configured
// status.
bool isAnswerStatus(LocationAuthorizationStatus status) {
    return status == LocationAuthorizationStatus::Denied ||
           status == LocationAuthorizationStatus::AuthorizedWhenInUse ||
           status == LocationAuthorizationStatus::AuthorizedAlways;
}

// The person's answer kept in the device's privacy settings.
std::optional<LocationAuthorizationStatus> keptLocationAnswer() {
    const auto kept = PrivacySettings::answer(PrivacySettings::kLocation);
    if (!kept) return std::nullopt;
    const auto status = static_cast<LocationAuthorizationStatus>(*kept);
    // A stored number outside these statuses, such as 9, counts as no answer.
    if (!isAnswerStatus(status) && status != LocationAuthorizationStatus::Restricted) return std::nullopt;
    return status;
}

void presentPrompt(LocationAuthorizationPrompt::Scope scope) {
    auto& device = locationDevice();
    if (LocationService::authorizationStatus() != LocationAuthorizationStatus::NotDetermined) return;
    if (!device.openPrompt.expired()) return;
    auto prompt = std::make_shared<LocationAuthorizationPrompt>(scope);
    // openPrompt is still unset here, so a request made after a presenter is installed can ask.
    if (!device.presenter) {
        ZPLOG_INFO("location: no one shows the authorisation prompt; the permission stays not determined");
        return;
    }
    // Recorded before the presenter runs, so a request made from inside it finds a prompt open and
    // does not present a second one.
    device.openPrompt = prompt;
    device.presenter(prompt);
}

} // namespace

void LocationAuthorizationPrompt::answer(LocationAuthorizationStatus status) {
    if (answered_) return;
    // A refused status leaves the prompt unanswered, so a valid answer can still follow.
    if (!isAnswerStatus(status)) {
        ZPLOG_WARN("location: {} is no answer to the authorisation prompt", static_cast<int>(status));
        return;
    }
    answered_ = true;
    auto& device = locationDevice();
    // Stored before the managers are told, because a waiting start reads the permission again
    // through authorizationStatus().
    PrivacySettings::setAnswer(PrivacySettings::kLocation, static_cast<int>(status));
    // authorizationAnswered() only posts, so no delegate runs during this loop and changes the
    // list under it.
    for (LocationManager* manager : device.managers) manager->authorizationAnswered(status);
}

void LocationService::configure(const LocationDeviceSettings& settings) { locationDevice().settings = settings; }

LocationDeviceSettings LocationService::settings() { return locationDevice().settings; }

bool LocationService::locationServicesEnabled() { return locationDevice().settings.servicesEnabled; }

LocationAuthorizationStatus LocationService::authorizationStatus() {
    const auto& device = locationDevice();
    const auto status = device.settings.authorizationStatus;
    // A configured status wins over the kept answer: with Denied configured and
    // AuthorizedWhenInUse kept, the result is Denied.
    if (status != LocationAuthorizationStatus::NotDetermined) return status;
    return keptLocationAnswer().value_or(status);
}

// Managers are not notified of this change; they see it when they next read the status.
void LocationService::setKeptAuthorizationStatus(LocationAuthorizationStatus status) {
    PrivacySettings::setAnswer(PrivacySettings::kLocation, status == LocationAuthorizationStatus::NotDetermined
                                                               ? std::nullopt
                                                               : std::optional<int>(static_cast<int>(status)));
}

void LocationService::setPromptPresenter(PromptPresenter presenter) {
    locationDevice().presenter = std::move(presenter);
}

// The managers stay listed, since they are still alive and remove themselves when destroyed.
void LocationService::relaunchForTesting() {
    auto& device = locationDevice();
    device.settings = {};
    device.presenter = nullptr;
    device.openPrompt.reset();
}

void LocationService::resetForTesting() {
    relaunchForTesting();
    setKeptAuthorizationStatus(LocationAuthorizationStatus::NotDetermined);
}

LocationManager::LocationManager() { locationDevice().managers.push_back(this); }

// The list holds raw pointers, so a manager must leave it before its memory goes.
LocationManager::~LocationManager() {
    auto& managers = locationDevice().managers;
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void LocationManager::requestWhenInUseAuthorization() { presentPrompt(LocationAuthorizationPrompt::Scope::WhenInUse); }

void LocationManager::requestAlwaysAuthorization() { presentPrompt(LocationAuthorizationPrompt::Scope::Always); }

void LocationManager::startUpdatingLocation() {
    updating_ = true;
    // Posted, so the delegate is never called from inside the start. A manager not owned by a
    // shared_ptr has an empty weak pointer here and would report nothing.
    RunLoop::main().post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->deliverUpdate();
    });
}

// A delivery already posted still runs, but finds updating_ false and reports nothing.
void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    waitingForAnswer_ = false;
}

void LocationManager::authorizationAnswered(LocationAuthorizationStatus status) {
    RunLoop::main().post([weak = weak_from_this(), status] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate.lock()) d->didChangeAuthorization(*self, status);
        // Tested after the delegate call, because the delegate may stop the updates there, which
        // clears the flag.
        if (self->waitingForAnswer_) self->deliverUpdate();
    });
}

void LocationManager::deliverUpdate() {
    waitingForAnswer_ = false;
    if (!updating_) return;
    const auto status = authorizationStatus();
    // Waits only while services are on; with them off no answer could help, so the start fails
    // with Denied at once.
    if (status == LocationAuthorizationStatus::NotDetermined && locationServicesEnabled()) {
        waitingForAnswer_ = true;
        return;
    }
    auto d = delegate.lock();
    if (!d) return;
    const auto position = LocationService::settings().position;
    // Permission is checked before position, so a denied device without a position reports Denied,
    // not LocationUnknown.
    if (!locationServicesEnabled() || status == LocationAuthorizationStatus::Denied ||
        status == LocationAuthorizationStatus::Restricted)
        d->didFailWithError(*this, {LocationErrorCode::Denied, "location services are off or not allowed"});
    else if (!position)
        d->didFailWithError(*this, {LocationErrorCode::LocationUnknown, "this device has no position"});
    else
        d->didUpdateLocations(*this, {Location{*position, wallNow()}});
}

} // namespace platform
