/*
 * Writes log lines to stderr, or to a memory buffer while capture is on, with sensitive text
 * replaced by its length. The logger's one sink, MaskingSink, passes each message through
 * maskSecrets(), which first masks the values that follow registered field names and then the
 * registered secrets wherever they occur. Names and secrets share one mutex, and the captured text
 * has another. A secret must be registered before a line containing it is logged, since text
 * already written is not changed.
 */
#include "Log.h"

#include "TextUtf8.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

std::mutex& secretsMutex() {
    // A local static is built on first use, so logging and registering work even while other
    // files' globals are still being set up.
    static std::mutex m;
    return m;
}

// The registered sensitive field names.
std::vector<std::string>& sensitiveNames() {
    static std::vector<std::string> s;
    return s;
}

// One entry per registration: a value stays masked until every holder has
// let go of it.
std::multiset<std::string>& secrets() {
    static std::multiset<std::string> s;
    return s;
}

std::mutex& captureMutex() {
    static std::mutex m;
    return m;
}
std::string& captureBuffer() {
    static std::string s;
    return s;
}
bool& captureOn() {
    static bool b = false;
    return b;
}

bool isNameChar(char c) {
    // isalnum() is undefined for negative values, which the bytes of non-ASCII text can be where
    // char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Caller holds secretsMutex().
bool isSensitiveName(std::string_view name) {
    for (const std::string& s : sensitiveNames())
        if (equalIgnoringCase(name, s)) return true;
    return false;
}

// Masks the values that follow sensitive names. Caller holds secretsMutex().
std::string maskFields(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A name is taken only from its first character and as a whole, so a registered "token"
        // does not match inside "tokens".
        if (!isNameChar(text[i]) || (i > 0 && isNameChar(text[i - 1]))) {
            out.push_back(text[i++]);
            continue;
        }
        size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        std::string_view name = text.substr(start, i - start);
        out.append(name);
        if (!isSensitiveName(name)) continue;
        // Separator: '=', ':', optionally after a closing quote and spaces.
        size_t j = i;
        if (j < text.size() && text[j] == '"') ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j >= text.size() || (text[j] != '=' && text[j] != ':')) continue;
        ++j;
        while (j < text.size() && text[j] == ' ') ++j;
        bool quoted = j < text.size() && text[j] == '"';
        if (quoted) ++j;
        size_t vstart = j;
        if (quoted) {
            while (j < text.size() && text[j] != '"') {
                // Steps over an escaped character, so \" does not end the value early; the bounds
                // check keeps j within the text when it ends in a backslash.
                if (text[j] == '\\' && j + 1 < text.size()) ++j;
                ++j;
            }
        } else {
            while (j < text.size() && text[j] != '&' && text[j] != ' ' && text[j] != ',' &&
                   text[j] != ';' && text[j] != '}' && text[j] != '\n' && text[j] != '"')
                ++j;
        }
        // The separator is copied unchanged and only the value is replaced. With "token"
        // registered, token=abc&x=1 becomes token=<secret:3>&x=1, and the scan goes on at the '&'.
        out.append(text.substr(i, vstart - i));
        out.append(maskSecret(text.substr(vstart, j - vstart)));
        i = j;
    }
    return out;
}

class MaskingSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    MaskingSink() : stderr_(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string masked = maskSecrets(std::string_view(msg.payload.data(), msg.payload.size()));
        // The copy only refers to the masked string, which therefore has to live until the message
        // is written.
        spdlog::details::log_msg copy(msg.time, msg.source, msg.logger_name, msg.level, masked);
        if (captureOn()) {
            spdlog::memory_buf_t formatted;
            formatter_->format(copy, formatted);
            std::lock_guard<std::mutex> lock(captureMutex());
            captureBuffer().append(formatted.data(), formatted.size());
            return;
        }
        stderr_->log(copy);
    }
    void flush_() override { stderr_->flush(); }

private:
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> stderr_;
};

std::shared_ptr<spdlog::logger> makeLogger() {
    auto sink = std::make_shared<MaskingSink>();
    auto l = std::make_shared<spdlog::logger>("zpchat", sink);
    l->set_level(spdlog::level::info);
    // The variable overrides the info level; a name spdlog does not know turns logging off.
    if (const char* lvl = std::getenv("ZPCHAT_LOG_LEVEL")) l->set_level(spdlog::level::from_str(lvl));
    return l;
}

} // namespace

spdlog::logger& logger() {
    static std::shared_ptr<spdlog::logger> l = makeLogger();
    return *l;
}

std::string maskSecret(std::string_view secret) {
    if (secret.empty()) return "<empty>";
    return "<secret:" + std::to_string(secret.size()) + ">";
}

std::string maskSecrets(std::string_view text) {
    std::lock_guard<std::mutex> lock(secretsMutex());
    std::string out = maskFields(text);
    for (const auto& s : secrets()) {
        size_t pos = 0;
        const std::string mask = maskSecret(s);
        while ((pos = out.find(s, pos)) != std::string::npos) {
            out.replace(pos, s.size(), mask);
            // Searching on after the mask is what ends the loop: the secret "secret" becomes
            // "<secret:6>", which contains it again.
            pos += mask.size();
        }
    }
    return out;
}

void registerSensitiveField(std::string_view name) {
    if (name.empty()) return;
    std::lock_guard<std::mutex> lock(secretsMutex());
    if (!isSensitiveName(name)) sensitiveNames().emplace_back(name);
}

void registerSecret(std::string_view secret) {
    // Secrets are replaced wherever they occur, and values under 6 characters would too easily
    // match ordinary text, so they are not registered.
    if (secret.size() < 6) return;
    std::lock_guard<std::mutex> lock(secretsMutex());
    secrets().insert(std::string(secret));
}

void unregisterSecret(std::string_view secret) {
    std::lock_guard<std::mutex> lock(secretsMutex());
    auto& all = secrets();
    // Erases by iterator to remove one registration; erasing by value would drop those of all
    // other holders too.
    if (auto it = all.find(std::string(secret)); it != all.end()) all.erase(it);
}

void setLogCapture(bool capture) {
    std::lock_guard<std::mutex> lock(captureMutex());
    // Switching capture off keeps the text collected so far until clearCapturedLog().
    captureOn() = capture;
}

std::string capturedLog() {
    std::lock_guard<std::mutex> lock(captureMutex());
    return captureBuffer();
}

void clearCapturedLog() {
    std::lock_guard<std::mutex> lock(captureMutex());
    captureBuffer().clear();
}

void resetLoggingForTesting() {
    {
        std::lock_guard<std::mutex> lock(secretsMutex());
        // Drops every registration of every secret; the sensitive field names and the capture
        // switch stay as they were.
        secrets().clear();
    }
    clearCapturedLog();
}

} // namespace platform
