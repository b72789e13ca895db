#pragma once

#include "DevServer.h"

#include <nlohmann/json_fwd.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class Database;
}

namespace devserver {

// Result codes of the replies. The client counts 0 and everything above
// 999999 as a failure; 1030101 and 1030102 send it back to its login screen.
namespace code {
constexpr int64_t kSuccess = 1;
constexpr int64_t kBadParameter = 1010101;
constexpr int64_t kBodyTooLarge = 1010102;
constexpr int64_t kBadRequest = 1010103;
constexpr int64_t kBadSignature = 1020101;
// A money request whose "time" is more than five minutes off the server's clock.
constexpr int64_t kStaleTime = 1020102;
// A money request (user, "time", "secret") the server took once already.
constexpr int64_t kReplayed = 1020103;
constexpr int64_t kTokenInvalid = 1030101;
constexpr int64_t kTokenExpired = 1030102;
constexpr int64_t kAccountExists = 1040101;
constexpr int64_t kWrongLogin = 1040102;
constexpr int64_t kNotFound = 1040201;
constexpr int64_t kNotPermitted = 1040301;
constexpr int64_t kConflict = 1040302;
// A WeChat code or QQ token the stack's vendor part did not issue, or one used already.
constexpr int64_t kExternalRefused = 1040304;
// A WeChat or QQ account bound to no account of this server.
constexpr int64_t kExternalNotBound = 1040305;
// No account has the phone number a binding names.
constexpr int64_t kNoAccount = 1040306;
// Too many checks of a secret (a security answer, a pay password) lately.
constexpr int64_t kTooManyAttempts = 1040307;
// The balance does not cover a payment.
constexpr int64_t kBalanceLow = 1040308;
constexpr int64_t kNotServed = 1050101;
constexpr int64_t kXmppAccount = 1050201;
constexpr int64_t kInternal = 1059999;
} // namespace code

// Thrown by endpoint handlers: the request fails with this code and message
// and nothing it wrote is kept (each request runs in one transaction).
struct ApiFailure {
    int64_t code;
    std::string message;
};

[[noreturn]] void fail(int64_t code, std::string message);
[[noreturn]] void failBadField(std::string_view name, std::string_view problem);

// JSON text from outside (a request's field, the XMPP server's archive feed,
// a message body) parsed with the client's nesting limit
// (platform::kMaxJsonNesting): a discarded value when it is no JSON or nests
// deeper, the latter logged with `what` it was. Nothing deeper ever reaches
// the code that walks or writes a value, which recurses once per level.
nlohmann::json parseOutsideJson(std::string_view text, std::string_view what);

// One uploaded file part.
struct UploadedFile {
    std::string name;     // the form field name
    std::string fileName; // as the client sent it (not yet checked)
    std::string contentType;
    std::string content;
};

class Service;

// One API request as a handler sees it: the form fields (query fields
// first, then the body's), the file parts, the signed-in user (for
// endpoints that take a token) and the server's services.
class ApiCall {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    ApiCall(Service& service, std::string path, Fields fields, std::vector<UploadedFile> files,
            double now);

    Service& service;
    const std::string path;
    // Seconds since 1970 at the start of the request.
    const double now;
    // The same in whole seconds, as rows store it.
    int64_t nowSeconds() const { return static_cast<int64_t>(std::floor(now)); }
    // The token's user; 0 when the endpoint takes no token.
    int64_t userId = 0;
    std::string token;
    // The reply's "resultMsg" when the request succeeds (a text the client
    // shows for some paths); empty by default.
    std::string successMessage;
    // When not empty, the JSON text of the reply's "data" should the
    // request be refused (what the client shows of a refusal).
    std::string refusalData;

    platform::Database& db() const;
    const Options& options() const;

    // The first value of a field, empty texts included.
    std::optional<std::string> field(std::string_view name) const;
    bool has(std::string_view name) const { return field(name).has_value(); }

    // A required, non-empty text of valid UTF-8 of at most maxLength bytes.
    std::string text(std::string_view name, std::size_t maxLength = 256) const;
    // The same when the field is there and not empty; nullopt otherwise.
    std::optional<std::string> optionalText(std::string_view name,
                                            std::size_t maxLength = 256) const;
    // Whole numbers written in decimal ("-12"), within [min, max].
    int64_t integer(std::string_view name, int64_t min = INT64_MIN, int64_t max = INT64_MAX) const;
    std::optional<int64_t> optionalInteger(std::string_view name, int64_t min = INT64_MIN,
                                           int64_t max = INT64_MAX) const;
    // Decimal numbers ("12.5", "-1").
    std::optional<double> optionalNumber(std::string_view name) const;
    // 0 or 1 (also "true" / "false").
    std::optional<bool> optionalFlag(std::string_view name) const;
    // A user id: a positive whole number.
    int64_t id(std::string_view name) const { return integer(name, 1); }
    // Positive whole numbers joined by ",".
    std::vector<int64_t> idList(std::string_view name) const;
    // Positive whole numbers given as a JSON array of numbers or texts.
    std::vector<int64_t> jsonIdList(std::string_view name) const;
    // A required text field (as text()) parsed by parseOutsideJson.
    nlohmann::json jsonField(std::string_view name, std::size_t maxLength) const;

    const std::vector<UploadedFile>& files() const { return files_; }

    // A write that stands even when the request is refused (a captcha used
    // up, a wrong code counted, a verified external login remembered): run
    // now, within the request's transaction, and once more on its own
    // after a refusal has rolled that back. It must give the same result
    // when run twice.
    void keepEvenIfRefused(std::function<void()> write);
    const std::vector<std::function<void()>>& keptWrites() const { return keptWrites_; }
    // Something to do once the request's changes are committed (never for
    // a refused request).
    void afterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }
    const std::vector<std::function<void()>>& afterCommitActions() const { return afterCommit_; }

    // Paging from "pageIndex" / "pageSize" (defaults when absent).
    int64_t pageIndex() const;
    int64_t pageSize(int64_t fallback, int64_t max = 20000) const;

private:
    Fields fields_;
    std::vector<UploadedFile> files_;
    std::vector<std::function<void()>> keptWrites_;
    std::vector<std::function<void()>> afterCommit_;
};

enum class Access {
    Open,  // no token needed (sign-in, registration, uploads as the client sends them)
    Token, // "access_token" must be valid; its user becomes ApiCall::userId
    Vendor, // a vendor's server that the stack plays (Vendors.h): no API signature, the vendor's answer form
    Page,   // a page a browser opens (the payment gateway's): no API signature; the answer is {"html": page}
};

// An endpoint answers with its reply's "data" (null for none).
using Handler = std::function<nlohmann::json(ApiCall&)>;

struct Endpoint {
    Access access;
    Handler handler;
    // A refusal also carries its message as the reply's "data"."resultMsg"
    // (where the client reads it for that endpoint).
    bool messageInData = false;
    // The endpoint checks a signature of its own, or none, instead of the
    // API's: the open authorisation's consent page calls it straight over
    // HTTP, without the API key; the money requests carry a digest of
    // their amount and pay password, or the user-bound double digest.
    bool ownSignature = false;
    // The form field of the login token (Access::Token); the coin portal's
    // requests carry it as "accessToken".
    std::string_view tokenField = "access_token";
};

using EndpointTable = std::map<std::string, Endpoint, std::less<>>;

// The endpoint families, one file each.
void addAccountEndpoints(EndpointTable& table);
void addProfileEndpoints(EndpointTable& table);
void addFriendEndpoints(EndpointTable& table);
void addAddressBookEndpoints(EndpointTable& table);
void addRoomEndpoints(EndpointTable& table);
// The stack command "reports" (no fields): the reports kept ("user/report").
void addRoomCommands(EndpointTable& table);
// Those reports one a line, as the command line prints them.
std::string reportLines(const nlohmann::json& data);
void addSignInEndpoints(EndpointTable& table);
// The invitation code, pass cards and invited users ("invite/"), Invites.cpp.
void addInviteEndpoints(EndpointTable& table);
// The stack commands "set-level" ({"user", "vip"}) and "make-pass-cards"
// ({"user", "count"}).
void addInviteCommands(EndpointTable& table);
void addRoomFileEndpoints(EndpointTable& table);
void addHistoryEndpoints(EndpointTable& table);
void addUploadEndpoints(EndpointTable& table);
void addVendorEndpoints(EndpointTable& table);
void addPushEndpoints(EndpointTable& table);
void addVerificationEndpoints(EndpointTable& table);
void addPasswordEndpoints(EndpointTable& table);
void addOpenAuthEndpoints(EndpointTable& table);
void addQrLoginEndpoints(EndpointTable& table);
void addStickerEndpoints(EndpointTable& table);
void addPublicAccountEndpoints(EndpointTable& table);
void addUserSearchEndpoints(EndpointTable& table);
// The table of the people's last positions, and the position a login or
// logout carries kept as the user's last (UserSearch.cpp).
void openUserPositions(platform::Database& db);
void recordUserPosition(ApiCall& call, int64_t userId);
void addFaceRoomEndpoints(EndpointTable& table);
void addCourseEndpoints(EndpointTable& table);
void addLiveRoomEndpoints(EndpointTable& table);
// The stack's own commands (Service::runStackCommand) of the live rooms.
void addLiveRoomCommands(EndpointTable& table);
void addMeetingEndpoints(EndpointTable& table);
// The wallet (Wallet.cpp): balance, pay password, transfers, records; and
// the stack's money command.
void addWalletEndpoints(EndpointTable& table);
void addWalletCommands(EndpointTable& table);
// Red packets (RedPackets.cpp), on the wallet's ledger.
void addRedPacketEndpoints(EndpointTable& table);
// Top-ups from outside (Recharges.cpp), on the wallet's ledger.
void addRechargeEndpoints(EndpointTable& table);
// Payments by QR code (CodePayments.cpp), on the wallet's ledger.
void addCodePaymentEndpoints(EndpointTable& table);
// Partner apps' orders paid from the balance (OutsideOrders.cpp), and the
// stack's command that makes one.
void addOutsideOrderEndpoints(EndpointTable& table);
void addOutsideOrderCommands(EndpointTable& table);
namespace outsideorders {
// Their tables. Throws std::runtime_error.
void open(platform::Database& db);
}
// Top-ups by bank transfer (BankOrders.cpp), and the stack's command that
// confirms one.
void addBankEndpoints(EndpointTable& table);
void addBankCommands(EndpointTable& table);
// The withdrawal ways and each user's withdrawal accounts
// (WithdrawAccounts.cpp).
void addWithdrawAccountEndpoints(EndpointTable& table);
// Withdrawals to the vendor apps (Withdrawals.cpp), on the wallet's ledger.
void addWithdrawalEndpoints(EndpointTable& table);
// Every family's endpoints: what the service serves (Service.cpp).
void addAllEndpoints(EndpointTable& table);

} // namespace devserver
