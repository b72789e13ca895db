#pragma once

// The vendors' servers of the external logins, as the local stack plays
// them (Vendors.cpp): what the API's external logins ask of them.

#include "ApiCall.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::vendor {

// The external kinds as the API names them ("otherType", "type").
constexpr int64_t kQQ = 1;
constexpr int64_t kWeChat = 2;

// The open id that a login or binding request proves for this server's own
// app at the vendor: a WeChat code, which is exchanged and so used up, or a
// QQ open id with its access token, which may serve one login or binding
// (QQ itself keeps it valid until it expires). Fails the request with
// code::kExternalRefused when the vendor part did not issue it, it expired
// or it was used, and with code::kNotServed when that login is not set up.
// A request that fails later gives the use back with everything else.
std::string verifiedOpenId(ApiCall& call, int64_t type, const std::string& proof,
                           const std::optional<std::string>& token);

// A failed request of a vendor endpoint, in that vendor's answer form.
nlohmann::json failureAnswer(std::string_view path, const ApiFailure& failure);

} // namespace devserver::vendor
