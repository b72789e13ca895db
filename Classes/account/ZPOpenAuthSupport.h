#pragma once

// What the two open-authorisation screens (QV_AuthViewController,
// QV_ZPAuth_QVViewController) share: the check of a partner's URL scheme
// and the log secrets a screen holds while it lives.

#include "Log.h"
#include "PercentEncoding.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace zpopenauth {

// RFC 3986: a letter, then letters, digits, "+", "-" or ".".
inline bool isUrlScheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// Values masked in every log line while the holder lives, each also in its
// percent-encoded form (as it stands in a query string).
class LogSecrets {
public:
    LogSecrets() = default;
    LogSecrets(const LogSecrets&) = delete;
    LogSecrets& operator=(const LogSecrets&) = delete;
    ~LogSecrets() {
        for (const auto& secret : held_) platform::unregisterSecret(secret);
    }
    void hold(const std::string& value) {
        if (value.empty()) return;
        for (const std::string& form : {value, platform::PercentEncoding::encode(value)}) {
            if (std::find(held_.begin(), held_.end(), form) != held_.end()) continue;
            platform::registerSecret(form);
            held_.push_back(form);
        }
    }

private:
    std::vector<std::string> held_;
};

} // namespace zpopenauth
