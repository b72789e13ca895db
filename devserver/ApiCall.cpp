/*
 * Turns a request's form fields into checked values and refuses the request by exception when one
 * is malformed. The readers build on field(): the optional ones give nullopt for an absent or
 * empty field, and the required ones turn that into a refusal. Lists and JSON go through text()
 * first, so its length and UTF-8 checks hold for them as well. Refusals leave through fail() as an
 * ApiFailure, so a handler can use what a reader returns without checking it again.
 */
#include "ApiCall.h"

#include "JsonNesting.h"
#include "Log.h"
#include "Service.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace devserver {

void fail(int64_t resultCode, std::string message) { throw ApiFailure{resultCode, std::move(message)}; }

void failBadField(std::string_view name, std::string_view problem) {
    fail(code::kBadParameter, "Field \"" + std::string(name) + "\" " + std::string(problem));
}

ApiCall::ApiCall(Service& s, std::string p, Fields fields, std::vector<UploadedFile> files, double n)
    : service(s), path(std::move(p)), now(n), fields_(std::move(fields)), files_(std::move(files)) {}

// The write runs before it is stored, so one that throws here is not kept for a second run.
void ApiCall::keepEvenIfRefused(std::function<void()> write) {
    write();
    keptWrites_.push_back(std::move(write));
}

platform::Database& ApiCall::db() const { return service.db(); }
const Options& ApiCall::options() const { return service.options(); }

// The first match wins, so a query field hides a body field of the same name.
std::optional<std::string> ApiCall::field(std::string_view name) const {
    for (const auto& [k, v] : fields_)
        if (k == name) return v;
    return std::nullopt;
}

std::optional<std::string> ApiCall::optionalText(std::string_view name, std::size_t maxLength) const {
    auto value = field(name);
    if (!value || value->empty()) return std::nullopt;
    if (value->size() > maxLength)
        failBadField(name, "is longer than " + std::to_string(maxLength) + " bytes");
    // A NUL byte is valid UTF-8, so it needs its own test; C string functions would stop at it.
    if (!platform::isValidUtf8(*value) || value->find('\0') != std::string::npos)
        failBadField(name, "is not valid UTF-8 text");
    return value;
}

std::string ApiCall::text(std::string_view name, std::size_t maxLength) const {
    auto value = optionalText(name, maxLength);
    if (!value) failBadField(name, "is missing");
    return *value;
}

// Accepts an optional "-" and digits only, so "+5", " 5" and "5.0" are refused, as is a lone "-".
std::optional<int64_t> ApiCall::optionalInteger(std::string_view name, int64_t min, int64_t max) const {
    auto value = field(name);
    if (!value || value->empty()) return std::nullopt;
    const std::string& s = *value;
    std::size_t i = s[0] == '-' ? 1 : 0;
    // 20 characters are just enough for the lowest 64-bit value, -9223372036854775808.
    bool digits = i < s.size() && s.size() <= 20;
    for (std::size_t j = i; digits && j < s.size(); ++j)
        digits = s[j] >= '0' && s[j] <= '9';
    if (!digits) failBadField(name, "must be a whole number");
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // strtoll clamps on overflow and tells so only through errno, which is why errno is cleared
    // first. Without this test 99999999999999999999 would pass as the highest 64-bit value.
    if (errno == ERANGE || v < min || v > max)
        failBadField(name, "is out of range");
    return static_cast<int64_t>(v);
}

int64_t ApiCall::integer(std::string_view name, int64_t min, int64_t max) const {
    auto value = optionalInteger(name, min, max);
    if (!value) failBadField(name, "is missing");
    return *value;
}

std::optional<double> ApiCall::optionalNumber(std::string_view name) const {
    auto value = field(name);
    if (!value || value->empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value->c_str(), &end);
    // The end pointer must reach the full size, which refuses "12abc" and text after a NUL byte.
    // strtod also reads "inf", "nan" and hexadecimal such as "0x10", so these are ruled out
    // separately; "1e3" passes as 1000.
    if (end != value->c_str() + value->size() || errno == ERANGE || !std::isfinite(v) ||
        value->find_first_of("xXpP") != std::string::npos)
        failBadField(name, "must be a number");
    return v;
}

std::optional<bool> ApiCall::optionalFlag(std::string_view name) const {
    auto value = field(name);
    if (!value || value->empty()) return std::nullopt;
    if (*value == "1" || *value == "true") return true;
    if (*value == "0" || *value == "false") return false;
    failBadField(name, "must be 0 or 1");
}

std::vector<int64_t> ApiCall::idList(std::string_view name) const {
    const std::string list = text(name, 64 * 1024);
    std::vector<int64_t> ids;
    std::size_t start = 0;
    // The <= lets an empty last item be seen: for "12," start becomes 3, the size of the list, and
    // the empty item is refused. For "12,34" start becomes 6 and the loop ends.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        // 18 digits always fit in 64 bits, so strtoll cannot overflow and errno need not be
        // checked.
        bool digits = !item.empty() && item.size() <= 18;
        for (char c : item) digits = digits && c >= '0' && c <= '9';
        if (!digits || std::strtoll(item.c_str(), nullptr, 10) <= 0)
            failBadField(name, "must be user ids joined by \",\"");
        ids.push_back(std::strtoll(item.c_str(), nullptr, 10));
        start = end + 1;
    }
    return ids;
}

nlohmann::json parseOutsideJson(std::string_view text, std::string_view what) {
    // Nesting is checked on the raw text, before the parser builds any value from it.
    if (!platform::jsonTextWithinNesting(text)) {
        ZPLOG_WARN("devserver: {} nests deeper than {} levels; refused", what, platform::kMaxJsonNesting);
        return nlohmann::json::value_t::discarded;
    }
    // With exceptions off, malformed text gives a discarded value, so callers must test the type
    // of what they get.
    return nlohmann::json::parse(text, nullptr, false);
}

nlohmann::json ApiCall::jsonField(std::string_view name, std::size_t maxLength) const {
    return parseOutsideJson(text(name, maxLength), "the field \"" + std::string(name) + "\" of " + path);
}

std::vector<int64_t> ApiCall::jsonIdList(std::string_view name) const {
    const auto parsed = jsonField(name, 64 * 1024);
    if (!parsed.is_array() || parsed.empty()) failBadField(name, "must be a JSON list of user ids");
    std::vector<int64_t> ids;
    for (const auto& item : parsed) {
        // Stays 0 for any item that is neither a whole number nor a text of digits, such as 5.0,
        // null or "abc", and the check below then refuses it.
        int64_t id = 0;
        if (item.is_number_integer()) {
            // An unsigned number above the signed range turns negative here, for example
            // 18446744073709551615 into -1, and is refused as well.
            id = item.get<int64_t>();
        } else if (item.is_string()) {
            const auto& s = item.get_ref<const std::string&>();
            bool digits = !s.empty() && s.size() <= 18;
            for (char c : s) digits = digits && c >= '0' && c <= '9';
            if (digits) id = std::strtoll(s.c_str(), nullptr, 10);
        }
        if (id <= 0) failBadField(name, "must be a JSON list of user ids");
        ids.push_back(id);
    }
    return ids;
}

int64_t ApiCall::pageIndex() const { return optionalInteger("pageIndex", 0, 1000000).value_or(0); }

// A size outside 1 to max is refused, not clamped. The fallback itself is not checked against max.
int64_t ApiCall::pageSize(int64_t fallback, int64_t max) const {
    return optionalInteger("pageSize", 1, max).value_or(fallback);
}

} // namespace devserver
