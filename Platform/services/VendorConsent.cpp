/*
 * Carries one consent from the component that asks to whoever shows it, and its answer back
 * through a stored handler. present() hands the shared consent to the one registered presenter;
 * allow(), refuse() and cancel() all end in answer(), which lets the first through.
 */
#include "VendorConsent.h"

#include <utility>

namespace platform {

namespace {

VendorConsent::Presenter& consentPresenter() {
    static VendorConsent::Presenter presenter;
    return presenter;
}

} // namespace

VendorConsent::VendorConsent(Vendor vendor, std::string appId, std::vector<std::string> permissions,
                             std::string state, AnswerHandler onAnswer)
    : VendorConsent(Purpose::Authorization, vendor, std::move(appId), std::move(permissions), std::move(state),
                    std::move(onAnswer)) {}

VendorConsent::VendorConsent(Purpose purpose, Vendor vendor, std::string appId, std::vector<std::string> permissions,
                             std::string state, AnswerHandler onAnswer)
    : purpose(purpose), vendor(vendor), appId(std::move(appId)), permissions(std::move(permissions)), state(std::move(state)),
      onAnswer_(std::move(onAnswer)) {}

void VendorConsent::allow(const std::string& account) { answer(Answer::Allowed, account); }
void VendorConsent::refuse() { answer(Answer::Refused, {}); }
void VendorConsent::cancel() { answer(Answer::Cancelled, {}); }

void VendorConsent::answer(Answer answer, const std::string& account) {
    if (answered_) return;
    // Set before the handler runs, so an answer given from inside the handler is ignored too. An
    // empty handler still leaves the consent answered.
    answered_ = true;
    // The handler may drop the last owner of this consent.
    auto handler = std::move(onAnswer_);
    if (handler) handler(answer, account);
}

void VendorConsent::setPresenter(Presenter presenter) { consentPresenter() = std::move(presenter); }

bool VendorConsent::present(const std::shared_ptr<VendorConsent>& consent) {
    // A copy, so the presenter may register another or remove itself during the call.
    const auto presenter = consentPresenter();
    if (!presenter) return false;
    presenter(consent);
    return true;
}

void VendorConsent::resetForTesting() { consentPresenter() = nullptr; }

} // namespace platform
