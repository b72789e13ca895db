#pragma once

#include <spdlog/spdlog.h>

#include <string>
#include <string_view>

namespace platform {

// The app's logger. Every line passes through a filter that masks secrets:
// the values of the fields registered with registerSensitiveField()
// ("access_token=...", "\"password\":\"...\"") and every value registered
// with registerSecret(), wherever they appear.
spdlog::logger& logger();

// Masks one known secret for printing: "<secret:N>" (N its length), or
// "<empty>"; never any of its characters.
std::string maskSecret(std::string_view secret);

// Returns `text` with every sensitive value masked.
std::string maskSecrets(std::string_view text);

// A field name whose values are masked in "name=value", "name: value" and
// JSON "\"name\":\"value\"" forms, compared case-insensitively. The app
// registers its names once at start-up; they stay registered for the
// process (resetLoggingForTesting keeps them).
void registerSensitiveField(std::string_view name);

// Values that must never be printed (the current token, password digest).
// Each registration counts: a value stays masked until it has been
// unregistered as often as it was registered.
// Values shorter than 6 characters are ignored: they would mask ordinary
// text.
void registerSecret(std::string_view secret);
void unregisterSecret(std::string_view secret);

// With capture on, log lines go to an in-memory buffer that tests read
// instead of stderr.
void setLogCapture(bool capture);
std::string capturedLog();
void clearCapturedLog();

void resetLoggingForTesting();

} // namespace platform

#define ZPLOG_DEBUG(...) ::platform::logger().debug(__VA_ARGS__)
#define ZPLOG_INFO(...) ::platform::logger().info(__VA_ARGS__)
#define ZPLOG_WARN(...) ::platform::logger().warn(__VA_ARGS__)
#define ZPLOG_ERROR(...) ::platform::logger().error(__VA_ARGS__)
