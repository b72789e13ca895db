// The small value helpers every endpoint operation uses to fill its form.

#include "ZPServer.h"

#include "DeviceInfo.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {
// Beyond this a double no longer converts to a 64-bit integer.
constexpr double kLargestWhole = 9.2e18;
} // namespace

// Turns client state and optional arguments into form values, with JSON null standing for a field
// that has no value. The text helpers differ in what they count as absent: textValue keeps an
// empty string, nonEmptyText drops it, and presentText leaves the decision to ZPIsMissing.
// Swapping one for another therefore changes what an operation sends.
nlohmann::json ZPServer::token() const {
    return access_token ? nlohmann::json(*access_token) : nlohmann::json();
}

nlohmann::json ZPServer::myId() const {
    if (!myself || myself->userId.empty()) return nullptr;
    return myself->userId;
}

std::string ZPServer::vendorId() {
    std::string id = platform::DeviceInfo::installIdentifier();
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

nlohmann::json ZPServer::locationArea() {
    auto area = platform::UserDefaults::standard().string("kLocationArea");
    return area ? nlohmann::json(*area) : nlohmann::json();
}

// The area is given only when a configuration is loaded and its cluster switch reads as 1;
// otherwise the stored area is not even looked up.
nlohmann::json ZPServer::clusterArea() const {
    if (!config || integerValue(config->isOpenCluster) != 1) return nullptr;
    return locationArea();
}

nlohmann::json ZPServer::textValue(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json();
}

nlohmann::json ZPServer::nonEmptyText(const std::optional<std::string>& text) {
    return text && !text->empty() ? nlohmann::json(*text) : nlohmann::json();
}

nlohmann::json ZPServer::presentText(const std::optional<std::string>& text) {
    return ZPIsMissing(text) ? nlohmann::json() : nlohmann::json(*text);
}

nlohmann::json ZPServer::presentValue(const nlohmann::json& value) {
    return ZPIsMissing(value) ? nlohmann::json() : value;
}

nlohmann::json ZPServer::finiteValue(double value) {
    // NaN and infinity have no JSON number form, so they become null like an absent value.
    if (!std::isfinite(value) || std::fabs(value) >= kLargestWhole) return nullptr;
    return value;
}

nlohmann::json ZPServer::valueIn(const nlohmann::json& dict, const char* key) { return ZPValueIn(dict, key); }

std::optional<std::string> ZPServer::textOf(const nlohmann::json& value) { return ZPIdText(&value); }

int64_t ZPServer::integerValue(const nlohmann::json& value) { return ZPInteger(value); }

int64_t ZPServer::wholeSeconds(double seconds) {
    // The range check must come before the cast, since converting an out-of-range double to
    // int64_t is undefined behaviour. In range, 1.9 gives 1 and -1.9 gives -1.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= kLargestWhole) return 0;
    return static_cast<int64_t>(std::trunc(seconds));
}

std::string ZPServer::jsonText(const nlohmann::json& value) {
    // Compact output; invalid UTF-8 is replaced, where the default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ZPServer::joined(const std::vector<std::string>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) out += ',';
        out += ids[i];
    }
    return out;
}
