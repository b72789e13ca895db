#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The vendors whose apps authorise this app's external logins.
enum class Vendor { QQ, WeChat };

// The vendor app's consent screen for one authorisation or payment, as a
// plain object with no views: the vendor component shows it through the
// registered presenter, and whoever shows it (a test, the desktop window)
// answers it once: allow (as the vendor account that consents; for a
// payment: pay), refuse, or cancel. Later answers are ignored. Main thread
// only.
class VendorConsent {
public:
    enum class Purpose { Authorization, Payment };
    enum class Answer { Allowed, Refused, Cancelled };
    using AnswerHandler = std::function<void(Answer answer, const std::string& account)>;
    using Presenter = std::function<void(const std::shared_ptr<VendorConsent>& consent)>;

    // An authorisation.
    VendorConsent(Vendor vendor, std::string appId, std::vector<std::string> permissions, std::string state,
                  AnswerHandler onAnswer);
    VendorConsent(Purpose purpose, Vendor vendor, std::string appId, std::vector<std::string> permissions,
                  std::string state, AnswerHandler onAnswer);

    const Purpose purpose;
    const Vendor vendor;
    // The asking app's id at the vendor.
    const std::string appId;
    // What it asks for: QQ's permission list, or WeChat's scopes.
    const std::vector<std::string> permissions;
    // The request's state text that WeChat hands back (empty for QQ); for a
    // payment the vendor's order (WeChat's prepay id).
    const std::string state;

    // `account`: the vendor account signed in to the vendor app.
    void allow(const std::string& account);
    void refuse();
    void cancel();
    bool isAnswered() const { return answered_; }

    // The function that shows consents; nullptr removes it. Without one no
    // authorisation starts.
    static void setPresenter(Presenter presenter);
    // Shows the consent; false when no presenter is registered.
    static bool present(const std::shared_ptr<VendorConsent>& consent);
    static void resetForTesting();

private:
    void answer(Answer answer, const std::string& account);

    AnswerHandler onAnswer_;
    bool answered_ = false;
};

} // namespace platform
