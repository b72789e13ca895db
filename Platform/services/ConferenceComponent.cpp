/*
 * Keeps one set of conference options and one URL handler for the whole process, each in a
 * function-local static built on first use. The options are read and replaced whole, as copies,
 * under one mutex. The handler takes no lock and relies on being set and called from a single
 * thread.
 */
#include "ConferenceComponent.h"

#include "Log.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& optionsMutex() {
    static std::mutex m;
    return m;
}

ConferenceOptions& options() {
    static ConferenceOptions o;
    return o;
}

ConferenceComponent::OpenUrlHandler& conferenceUrlHandler() {
    static ConferenceComponent::OpenUrlHandler handler;
    return handler;
}

} // namespace

ConferenceOptions ConferenceComponent::defaultConferenceOptions() {
    std::lock_guard lock(optionsMutex());
    return options();
}

void ConferenceComponent::setDefaultConferenceOptions(const ConferenceOptions& value) {
    std::lock_guard lock(optionsMutex());
    options() = value;
}

void ConferenceComponent::setDefaultServer(const std::string& url) {
    setDefaultConferenceOptions(ConferenceOptions{url, false});
    ZPLOG_INFO("conference: default server {}", url.empty() ? std::string("(none)") : url);
}

void ConferenceComponent::setOpenUrlHandler(OpenUrlHandler handler) { conferenceUrlHandler() = std::move(handler); }

bool ConferenceComponent::openURL(const std::string& url) {
    // Calls a copy, so a handler that registers another one while it runs does not destroy the
    // function being executed.
    const OpenUrlHandler handler = conferenceUrlHandler();
    return handler && handler(url);
}

void ConferenceComponent::resetForTesting() {
    setDefaultConferenceOptions(ConferenceOptions{});
    conferenceUrlHandler() = nullptr;
}

} // namespace platform
